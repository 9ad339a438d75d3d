#pragma once

#include <QString>
#include <QStringList>

// quorix-cli invoice-run --date DD-MM-YYYY --short TEXT --long TEXT [--periods LETTERS]
//   [--selection NAME-OR-NUMBER] [--households] [--reference FIELD] [--fixed AMOUNT --account NUMBER]
//   [--no-backup] [--dry-run]
int RunInvoiceRunCommand(const QStringList &arguments, const QString &iniPath);
