#pragma once

#include <QString>
#include <QStringList>

// quorix-cli dbf-import FILE --map MAPFILE [--database FILE]
int RunDbfImportCommand(const QStringList &arguments, const QString &iniPath);
