#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class Connection;

// Whether a database may still receive a conversion or a dBase import: it
// holds no members and carries no conversion mark (the setting
// INSTALLATIE/CONVERSIE "1").
struct ConversionStartState
{
    bool readable = false;
    bool marked = false;
    qint64 members = 0;
    QString error;

    bool mayStart() const { return readable && !marked && members == 0; }
    // The text of the main window's status panel.
    QString statusText() const;
};
ConversionStartState CheckConversionStart(Connection &connection);

// Writes the conversion mark in its own transaction.
bool WriteConversionMark(Connection &connection, QString *error);

// "De database is niet leeg, ..." for a command that may not run.
QString DatabaseNotEmptyText();

// The log file of a conversion: "conversielog" + yyyyMMdd + ".log" in folder.
QString ConversionLogFileName(const QString &folder, const QDate &day);
// Writes the log lines (UTF-8); false with the reason.
bool SaveConversionLog(const QString &fileName, const QStringList &lines, QString *error);
