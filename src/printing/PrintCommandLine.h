#pragma once

#include <QString>
#include <QStringList>

// quorix-cli print --list NAME | --labels NAME | --report NAME
//     [--selection NAME-OR-NUMBER] [--from DATE --to DATE] --pdf FILE
int RunPrintCommand(const QStringList &arguments, const QString &iniPath);
