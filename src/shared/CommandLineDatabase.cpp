/*
 * Finds, checks and opens the database a command-line command works on, then runs the command
 * against it. OpenCommandLineDatabase loads the INI file, picks the database name, checks that a
 * local file exists and opens the connection. RunOnCommandLineDatabase wraps that, and makes the
 * connection the default only for the duration of run.
 */
#include "CommandLineDatabase.h"

#include "CommandLineOutput.h"
#include "IniSettings.h"

#include <QFileInfo>

bool OpenCommandLineDatabase(Connection &connection, const QString &iniPath, const QString &databaseOption,
                             ConnectionParams *params, QString *error)
{
    if (!LoadIniSettings(LocateIniFile(iniPath), error))
        return false;
    // The option wins only when it holds non-blank text, and it is used trimmed; an option of only
    // spaces falls back to the INI path.
    params->database = databaseOption.trimmed().isEmpty() ? IniDatabasePath() : databaseOption.trimmed();
    params->user = Ini().database.user;
    params->password = Ini().database.password;
    if (params->database.isEmpty()) {
        *error = QStringLiteral("er is geen database ingesteld ([Database] Database); geef --database BESTAND op");
        return false;
    }
    // Only local names are checked. For a server name such as "server:/data/club.fdb" the file
    // lives on the server, so a missing file is reported by open instead.
    if (!params->isServer() && !QFileInfo::exists(params->database)) {
        *error = QStringLiteral("de database %1 bestaat niet").arg(params->database);
        return false;
    }
    return connection.open(*params, error);
}

int RunOnCommandLineDatabase(const QString &connectionName, const QString &iniPath, const QString &databaseOption,
                             const std::function<int(Connection &)> &run)
{
    Connection connection(connectionName);
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, iniPath, databaseOption, &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    // The default is cleared again after run, because the connection lives on this function's
    // stack and is destroyed when it returns.
    Connection::setDefault(&connection);
    const int status = run(connection);
    Connection::setDefault(nullptr);
    return status;
}
