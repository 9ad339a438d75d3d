#pragma once

#include "Connection.h"

#include <QString>
#include <QStringList>

// Splits a Firebird script into statements, honouring SET TERM, comments and
// quoted text. SET TERM lines themselves are not returned.
QStringList SplitSqlScript(const QString &script);

// The scripts of the database definition, in the order they are applied.
QStringList DatabaseScriptNames();
QString DatabaseScriptText(const QString &name);

// Runs every statement of the script, each committed on its own so that
// later statements see the objects made by earlier ones.
bool RunSqlScript(Connection &connection, const QString &script, QString *error);

// Creates a new, empty UTF8 database file. Refuses an existing file.
bool CreateEmptyDatabase(const ConnectionParams &params, QString *error);

// Creates the database and applies the whole database definition to it.
bool CreateClubDatabase(const ConnectionParams &params, QString *error);
