#pragma once

#include <QString>
#include <QStringList>

// quorix-cli tennis-export [--directory DIR]: the changed members to the
// tennis federation's export file, through the plug-in libzwaro.so.
int RunTennisExportCommand(const QStringList &arguments, const QString &iniPath);
// quorix-cli tennis-import FILE: the federation's return file.
int RunTennisImportCommand(const QStringList &arguments, const QString &iniPath);
