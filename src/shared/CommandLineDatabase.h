#pragma once

#include "Connection.h"

#include <QString>
#include <functional>

// Opens the database a command-line command works on: the one named with
// --database (databaseOption), else the INI file's, a relative name taken
// from the INI file's folder. Loads the INI file (iniPath as --ini gave it)
// first. Fills params with what was opened; false with a Dutch reason when
// there is no database, it does not exist or it cannot be opened.
bool OpenCommandLineDatabase(Connection &connection, const QString &iniPath, const QString &databaseOption,
                             ConnectionParams *params, QString *error);

// Runs a command on its database: opens it as OpenCommandLineDatabase does
// (a connection with this name), makes it the default connection while run
// works on it and gives back run's exit status. When the database cannot be
// opened the reason is printed and the status is 1.
int RunOnCommandLineDatabase(const QString &connectionName, const QString &iniPath, const QString &databaseOption,
                             const std::function<int(Connection &)> &run);
