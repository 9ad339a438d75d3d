#pragma once

#include <QString>
#include <QStringList>

// The send, receive and HTTP logs of the exchange. They hold members'
// personal data, so they live in the user's data folder
// ($QUORIX_LOG_DIR, else ~/.local/share/quorix/logs), readable by the owner
// only, and entries older than the retention are dropped when a log is
// opened.
inline constexpr int ExchangeLogRetentionDays = 90;

QString ExchangeLogFolder();

// Appends the lines to the log file ("Sendlog.txt", "ReceiveLog.txt",
// "httplog.txt"). Returns false when the log could not be written; the run
// goes on without it.
bool AppendExchangeLog(const QString &fileName, const QStringList &lines);

// Drops the entries older than the retention from every log (an entry
// starts with its "TimeStamp: dd-mm-yyyy ..." line).
void PruneExchangeLogs(int retentionDays = ExchangeLogRetentionDays);

// The dash line that ends every entry.
QString ExchangeLogSeparator();
