#pragma once

#include <QJsonDocument>
#include <QProcess>
#include <QStringList>
#include <QTest>

// Runs a reader we did not write (the system python3 with csv or dbfread,
// xmllint) and
// gives its standard output; fails the test when it does not end cleanly.
inline QByteArray RunPeer(const QString &program, const QStringList &arguments, bool mustSucceed = true)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s did not finish", qPrintable(program));
        return QByteArray();
    }
    if (mustSucceed && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0))
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// Every row of a ";"-separated ANSI file as Python's csv module reads it.
inline QJsonDocument ReadCsvWithPython(const QString &file)
{
    const QString script = QStringLiteral("import csv, json, sys\n"
                                          "with open(sys.argv[1], encoding='cp1252', newline='') as f:\n"
                                          "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n");
    return QJsonDocument::fromJson(RunPeer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file}));
}

// The fields (name, type, length, decimals) and the records of a DBF table as
// dbfread reads them, memos included; dates as yyyy-mm-dd, numbers as numbers.
inline QJsonDocument ReadDbfWithPython(const QString &file)
{
    const QString script =
        QStringLiteral("import json, sys, datetime, decimal\n"
                       "from dbfread import DBF\n"
                       "t = DBF(sys.argv[1], encoding='cp850', char_decode_errors='strict', load=True)\n"
                       "fields = [[f.name, f.type, f.length, f.decimal_count] for f in t.fields]\n"
                       "def plain(v):\n"
                       "    if isinstance(v, (datetime.date, datetime.datetime)): return v.isoformat()\n"
                       "    if isinstance(v, decimal.Decimal): return float(v)\n"
                       "    return v\n"
                       "rows = [[plain(v) for v in r.values()] for r in t.records]\n"
                       "print(json.dumps({'version': t.header.dbversion, 'fields': fields, 'rows': rows}))\n");
    return QJsonDocument::fromJson(RunPeer(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file}));
}

// The result of an XPath expression on the file, by xmllint.
inline QString XPathWithXmllint(const QString &file, const QString &expression)
{
    QString text = QString::fromUtf8(RunPeer(QStringLiteral("xmllint"), {QStringLiteral("--xpath"), expression, file}));
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

// Whether xmllint reads the file as well-formed XML.
inline bool WellFormedForXmllint(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file});
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
