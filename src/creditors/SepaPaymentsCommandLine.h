#pragma once

#include <QString>
#include <QStringList>

// quorix-cli sepa-payments --directory DIR --date DD-MM-YYYY [--description TEXT]
//   [--all-open] [--production] [--repeat] [--database FILE]
int RunSepaPaymentsCommand(const QStringList &arguments, const QString &iniPath);
