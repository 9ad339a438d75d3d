#pragma once

#include "Connection.h"

#include <QString>

// Opens the database a command-line command works on: the one named with
// --database (databaseOption), else the INI file's, a relative name taken
// from the INI file's folder. Loads the INI file (iniPath as --ini gave it)
// first. Fills params with what was opened; false with a Dutch reason when
// there is no database, it does not exist or it cannot be opened.
bool OpenCommandLineDatabase(Connection &connection, const QString &iniPath, const QString &databaseOption,
                             ConnectionParams *params, QString *error);
