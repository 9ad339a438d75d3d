#pragma once

#include <QString>
#include <QStringList>

// quorix-cli dbf-import FILE --map MAPFILE [--database FILE]
int RunDbfImportCommand(const QStringList &arguments, const QString &iniPath);

// conversie --batch --from DIR [--ini FILE] [--database FILE] [--doorgaan]:
// the conversion without windows, its log on standard output. Exit status 0
// when converted, 2 when the financial part was rolled back, 1 on an error
// (the database is then as it was).
int RunConversionBatch(const QStringList &arguments);
