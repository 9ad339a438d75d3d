#pragma once

#include <QString>
#include <QStringList>

// What one run of quorix-cli gave back.
struct CliRun
{
    int exitCode = -1; // -1 when it crashed or did not finish in time
    QString output;
    QString errors;
};

// Runs the built quorix-cli with its own INI file and no display, as cron
// runs it, and waits for it to end.
CliRun RunQuorixCli(const QString &iniPath, const QStringList &arguments);
