/*
 * Runs the built quorix-cli and collects what it gives back. It finds the program in the folder
 * named by QUORIX_BIN_DIR, passes --ini with the given path ahead of the caller's arguments, and
 * strips display and INI variables from the inherited environment. It waits up to five minutes and
 * returns the exit code, standard output and standard error.
 */
#include "CliRunner.h"

#include <QProcess>
#include <QProcessEnvironment>

CliRun RunQuorixCli(const QString &iniPath, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing DISPLAY and QT_QPA_PLATFORM gives the child no display, and removing QUORIX_INI
    // keeps an INI path set in the caller's environment from reaching it.
    for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM", "QUORIX_INI"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    // ctest names the program folder; run by hand, set QUORIX_BIN_DIR=bin.
    const QString program = qEnvironmentVariable("QUORIX_BIN_DIR") + QStringLiteral("/quorix-cli");
    process.start(program, QStringList{QStringLiteral("--ini"), iniPath} + arguments);
    if (!process.waitForStarted())
        return {-1, QString(), program + QStringLiteral(" start niet: ") + process.errorString()};
    // 300000 ms is the five minutes of the message; on timeout the child is killed and reaped
    // before -1 is returned.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return {-1, QString(), QStringLiteral("quorix-cli is niet binnen vijf minuten klaar")};
    }
    // A crash reports -1, because exitCode() is not meaningful after QProcess::CrashExit.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}
