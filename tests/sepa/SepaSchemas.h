#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A file of this test's folder in the source tree (ctest names the tree).
inline QString testFile(const QString &name)
{
    const QString root = qEnvironmentVariable("QUORIX_SOURCE_DIR");
    if (!root.isEmpty())
        return root + QStringLiteral("/tests/sepa/") + name;
    return QFINDTESTDATA(name);
}

// xmllint's verdict on the document against one of the published schemas
// kept beside this test; empty when it validates.
inline QString schemaErrors(const QByteArray &document, const QString &schema)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("file.xml"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size())
        return QStringLiteral("cannot write %1").arg(path);
    file.close();
    const QString xsd = testFile(QStringLiteral("schemas/") + schema);
    if (!QFile::exists(xsd))
        return QStringLiteral("schema %1 not found").arg(schema);
    QProcess xmllint;
    xmllint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--schema"), xsd, path});
    if (!xmllint.waitForFinished(60000))
        return QStringLiteral("xmllint did not run");
    const QString output = QString::fromUtf8(xmllint.readAllStandardError());
    return xmllint.exitCode() == 0 ? QString() : output;
}
