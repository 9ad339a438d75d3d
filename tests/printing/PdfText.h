#pragma once

#include <QProcess>
#include <QString>
#include <QTest>

// The text of a PDF file as pdftotext (poppler, a reader we did not write)
// reads it, in layout order.
inline QString PdfText(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), file, QStringLiteral("-")});
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        qWarning("pdftotext failed on %s: %s", qPrintable(file), process.readAllStandardError().constData());
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}
