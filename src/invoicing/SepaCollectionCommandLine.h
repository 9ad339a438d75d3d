#pragma once

#include <QString>
#include <QStringList>

// quorix-cli sepa-collection --directory DIR --date DD-MM-YYYY --description TEXT
//   [--selection NAME-OR-NUMBER] [--production] [--database FILE]
int RunSepaCollectionCommand(const QStringList &arguments, const QString &iniPath);
