#pragma once

#include <QString>
#include <QStringList>

// quorix-cli collection-file --directory DIR --date DD-MM-YYYY --description TEXT
//   [--selection NAME-OR-NUMBER] [--production] [--duplicate] [--database FILE]
int RunCollectionFileCommand(const QStringList &arguments, const QString &iniPath);
