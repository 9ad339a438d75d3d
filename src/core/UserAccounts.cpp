/*
 * Performs the user-management writes on the default connection. Each public function checks for
 * an open connection, prepares any password values before it opens a transaction, runs one or more
 * stored procedures in that transaction and commits only when all of them succeeded; the first
 * failure stops the chain and leaves its text in error. AddUser and SaveUserRights both hand their
 * rights to grantRights, which makes one SP_GEBR_RECHTEN_ADD call per right.
 */
#include "UserAccounts.h"

#include "PasswordHash.h"
#include "shared/Connection.h"
#include "shared/Procedures.h"

#include <QSqlQuery>
#include <optional>

namespace {

// Fills error when the caller asked for it; always false.
bool fail(QString *error, const QString &text)
{
    // error may be null, for callers that only want the result.
    if (error)
        *error = text;
    return false;
}

Connection *openConnection()
{
    Connection *connection = Connection::defaultConnection();
    return connection && connection->isOpen() ? connection : nullptr;
}

const QString noConnection = QStringLiteral("Er is geen verbinding met de database.");

// The values that carry a password into SP_GEBRUIKERS_ADD and _UPD.
std::optional<QVariantList> passwordValues(const QString &password)
{
    const std::optional<StoredPassword> stored = MakeStoredPassword(password);
    if (!stored)
        return std::nullopt;
    if (stored->isEmpty())
        return QVariantList{QString(), QVariant(), QVariant()};
    // Hash, salt and count follow the user name in the procedures' parameter list.
    return QVariantList{stored->hash, stored->salt, stored->iterations};
}

const QString notEncrypted = QStringLiteral("Het wachtwoord kon niet worden versleuteld.");

// Every right that exists, in its display order.
std::optional<QStringList> allRights(Connection &connection)
{
    QSqlQuery query = connection.query();
    // Rights are handed on by their OMSCHRIJVING text, which is what SP_GEBR_RECHTEN_ADD receives.
    if (!query.prepare(QStringLiteral("SELECT OMSCHRIJVING FROM V_RECHTEN ORDER BY VOLGORDE, TAG")) || !query.exec())
        return std::nullopt;
    QStringList rights;
    while (query.next())
        rights << query.value(0).toString();
    return rights;
}

bool grantRights(const QString &name, const QStringList &rights, Transaction &transaction, QString *error)
{
    // Stops at the first failed right; the rights added before it stay uncommitted in the
    // transaction.
    for (const QString &right : rights)
        if (!RunProcedure(QStringLiteral("SP_GEBR_RECHTEN_ADD"), {name, right}, &transaction, error))
            return false;
    return true;
}

bool commit(Transaction &transaction, QString *error)
{
    // A failed commit gets its own message.
    return transaction.commit() || fail(error, QStringLiteral("De wijziging kon niet worden vastgelegd."));
}

} // namespace

bool IsAdministrator(const QString &name)
{
    // e.g. " beheerder " matches.
    return name.trimmed().toUpper() == QLatin1String("BEHEERDER");
}

bool AddUser(const QString &name, const QString &password, QString *error)
{
    Connection *connection = openConnection();
    if (!connection)
        return fail(error, noConnection);
    // The password is hashed before any transaction opens, so a hashing failure never starts one.
    const std::optional<QVariantList> secret = passwordValues(password);
    if (!secret)
        return fail(error, notEncrypted);
    Transaction transaction(*connection);
    // The rights are read before the user is added, so a failed read changes nothing.
    const std::optional<QStringList> rights = allRights(*connection);
    if (!rights)
        return fail(error, QStringLiteral("De rechten konden niet worden gelezen."));
    // && stops at the first failure: a failed add skips the rights and the commit.
    return RunProcedure(QStringLiteral("SP_GEBRUIKERS_ADD"), QVariantList{name} + *secret, &transaction, error) &&
           grantRights(name, *rights, transaction, error) && commit(transaction, error);
}

bool SetUserPassword(const QString &name, const QString &password, QString *error)
{
    Connection *connection = openConnection();
    if (!connection)
        return fail(error, noConnection);
    const std::optional<QVariantList> secret = passwordValues(password);
    if (!secret)
        return fail(error, notEncrypted);
    Transaction transaction(*connection);
    return RunProcedure(QStringLiteral("SP_GEBRUIKERS_UPD"), QVariantList{name} + *secret, &transaction, error) &&
           commit(transaction, error);
}

bool DeleteUser(const QString &name, QString *error)
{
    Connection *connection = openConnection();
    if (!connection)
        return fail(error, noConnection);
    Transaction transaction(*connection);
    return RunProcedure(QStringLiteral("SP_GEBRUIKERS_DEL"), {name}, &transaction, error) && commit(transaction, error);
}

bool SaveUserRights(const QString &name, const QStringList &rights, QString *error)
{
    Connection *connection = openConnection();
    if (!connection)
        return fail(error, noConnection);
    Transaction transaction(*connection);
    // Clearing and granting in one transaction makes the replacement all or nothing; an empty list
    // leaves the user with no rights.
    return RunProcedure(QStringLiteral("SP_GEBR_RECHTEN_CLEAR"), {name}, &transaction, error) &&
           grantRights(name, rights, transaction, error) && commit(transaction, error);
}

bool ClearLoginLog(QString *error)
{
    Connection *connection = openConnection();
    if (!connection)
        return fail(error, noConnection);
    Transaction transaction(*connection);
    return RunProcedure(QStringLiteral("SP_AUTH_CLEARLOG"), {}, &transaction, error) && commit(transaction, error);
}
