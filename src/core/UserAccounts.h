#pragma once

#include <QString>
#include <QStringList>

// The writes of user management, each one unit of work on the default
// connection. Errors are shown (a name that exists as "BestaatAl") and
// rolled back; the result says whether the change was made.

// The administrator's name, recognised after trimming and upper-casing.
bool IsAdministrator(const QString &name);

// Adds the user with an initial password (empty: none) and every right
// that exists.
bool AddUser(const QString &name, const QString &password);
// Sets a new password; an empty one clears it.
bool SetUserPassword(const QString &name, const QString &password);
bool DeleteUser(const QString &name);
// Replaces the rights of the user by these right texts, all or nothing.
bool SaveUserRights(const QString &name, const QStringList &rights);
// Empties the log of failed logins.
bool ClearLoginLog();
