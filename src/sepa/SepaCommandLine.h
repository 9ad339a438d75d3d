#pragma once

#include <QString>
#include <QStringList>

// quorix-cli iban-import FILE [--dry-run] [--no-giro] [--database FILE]
int RunIbanImportCommand(const QStringList &arguments, const QString &iniPath);
