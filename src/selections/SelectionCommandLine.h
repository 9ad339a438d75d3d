#pragma once

#include <QString>
#include <QStringList>

// quorix-cli mark --selection S [--clear]
int RunMarkCommand(const QStringList &arguments, const QString &iniPath);
// quorix-cli count --selection S
int RunCountCommand(const QStringList &arguments, const QString &iniPath);
// quorix-cli change --selection S --field NAME --value V [--dry-run]
int RunChangeCommand(const QStringList &arguments, const QString &iniPath);
// quorix-cli cancel --selection S --date DD-MM-YYYY [--history]
int RunCancelCommand(const QStringList &arguments, const QString &iniPath);
