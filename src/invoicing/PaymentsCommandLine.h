#pragma once

#include <QString>
#include <QStringList>

// quorix-cli payments-import FILE [--dry-run]: books a bank's file of
// received payments (VerwInfo, giro or telebanking, recognised from the
// file) in one transaction, or with --dry-run shows what it would book.
// Exit status 0 when booked (or checked), 1 when the file is refused, 2 for
// wrong options.
int RunPaymentsImportCommand(const QStringList &arguments, const QString &iniPath);
