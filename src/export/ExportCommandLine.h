#pragma once

#include <QString>
#include <QStringList>

// quorix-cli export --definition NAME --format csv|xml|txt|dbf --output FILE [--selection NAME-OR-NUMBER]
int RunExportCommand(const QStringList &arguments, const QString &iniPath);
// quorix-cli changes write FOLDER-OR-FILE [--all] [--personal] [--selection ...]
// quorix-cli changes read FILE [--apply]
int RunChangesCommand(const QStringList &arguments, const QString &iniPath);
