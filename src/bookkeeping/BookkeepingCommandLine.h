#pragma once

#include <QString>
#include <QStringList>

// quorix-cli ledger-check [--repair] [--database FILE]
int RunLedgerCheckCommand(const QStringList &arguments, const QString &iniPath);
// quorix-cli year-end --year YYYY [--keep-invoices] [--include-donations] [--keep-purchase-invoices]
//   [--backup FILE] [--database FILE]
int RunYearEndCommand(const QStringList &arguments, const QString &iniPath);
