#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// The XSD files of tests/federation/schemas. Relative source names are taken
// from the build folder (the parent of the program folder), where the
// compiler ran.
inline QString schemaFixture(const QString &name)
{
    const QFileInfo source(QString::fromUtf8(__FILE__));
    const QString folder =
        source.isAbsolute()
            ? source.absolutePath()
            : QDir(qEnvironmentVariable("QUORIX_BIN_DIR") + QStringLiteral("/..")).absoluteFilePath(source.path());
    return QDir(folder).absoluteFilePath(QStringLiteral("schemas/") + name);
}
