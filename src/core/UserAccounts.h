#pragma once

#include <QString>
#include <QStringList>

// The writes of user management, each one unit of work on the default
// connection. A failure is rolled back and reported in error (a name that
// exists as the stored "BestaatAl"), for the caller to show; the result
// says whether the change was made.

// The administrator's name, recognised after trimming and upper-casing.
bool IsAdministrator(const QString &name);

// Adds the user with an initial password (empty: none) and every right
// that exists.
bool AddUser(const QString &name, const QString &password, QString *error = nullptr);
// Sets a new password; an empty one clears it.
bool SetUserPassword(const QString &name, const QString &password, QString *error = nullptr);
bool DeleteUser(const QString &name, QString *error = nullptr);
// Replaces the rights of the user by these right texts, all or nothing.
bool SaveUserRights(const QString &name, const QStringList &rights, QString *error = nullptr);
// Empties the log of failed logins.
bool ClearLoginLog(QString *error = nullptr);
