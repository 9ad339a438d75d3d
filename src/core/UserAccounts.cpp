#include "UserAccounts.h"

#include "PasswordHash.h"
#include "shared/Connection.h"
#include "shared/Procedures.h"
#include "shared/Prompter.h"

#include <QSqlQuery>
#include <optional>

namespace {

Connection *connectionOrComplain()
{
    Connection *connection = Connection::defaultConnection();
    if (!connection || !connection->isOpen()) {
        Prompter::current().plain(QStringLiteral("Er is geen verbinding met de database."));
        return nullptr;
    }
    return connection;
}

// The values that carry a password into SP_GEBRUIKERS_ADD and _UPD.
std::optional<QVariantList> passwordValues(const QString &password)
{
    const std::optional<StoredPassword> stored = MakeStoredPassword(password);
    if (!stored) {
        Prompter::current().plain(QStringLiteral("Het wachtwoord kon niet worden versleuteld."));
        return std::nullopt;
    }
    if (stored->isEmpty())
        return QVariantList{QString(), QVariant(), QVariant()};
    return QVariantList{stored->hash, stored->salt, stored->iterations};
}

// Every right that exists, in its display order.
std::optional<QStringList> allRights(Connection &connection)
{
    QSqlQuery query = connection.query();
    if (!query.prepare(QStringLiteral("SELECT OMSCHRIJVING FROM V_RECHTEN ORDER BY VOLGORDE, TAG")) || !query.exec())
        return std::nullopt;
    QStringList rights;
    while (query.next())
        rights << query.value(0).toString();
    return rights;
}

bool grantRights(const QString &name, const QStringList &rights, Transaction &transaction)
{
    for (const QString &right : rights)
        if (!ExecuteProcValues(QStringLiteral("SP_GEBR_RECHTEN_ADD"), {name, right}, &transaction))
            return false;
    return true;
}

bool commitOrComplain(Transaction &transaction)
{
    if (transaction.commit())
        return true;
    Prompter::current().plain(QStringLiteral("De wijziging kon niet worden vastgelegd."));
    return false;
}

} // namespace

bool IsAdministrator(const QString &name)
{
    return name.trimmed().toUpper() == QLatin1String("BEHEERDER");
}

bool AddUser(const QString &name, const QString &password)
{
    Connection *connection = connectionOrComplain();
    const std::optional<QVariantList> secret = passwordValues(password);
    if (!connection || !secret)
        return false;
    Transaction transaction(*connection);
    const std::optional<QStringList> rights = allRights(*connection);
    if (!rights) {
        Prompter::current().plain(QStringLiteral("De rechten konden niet worden gelezen."));
        return false;
    }
    return ExecuteProcValues(QStringLiteral("SP_GEBRUIKERS_ADD"), QVariantList{name} + *secret, &transaction) &&
           grantRights(name, *rights, transaction) && commitOrComplain(transaction);
}

bool SetUserPassword(const QString &name, const QString &password)
{
    Connection *connection = connectionOrComplain();
    const std::optional<QVariantList> secret = passwordValues(password);
    if (!connection || !secret)
        return false;
    Transaction transaction(*connection);
    return ExecuteProcValues(QStringLiteral("SP_GEBRUIKERS_UPD"), QVariantList{name} + *secret, &transaction) &&
           commitOrComplain(transaction);
}

bool DeleteUser(const QString &name)
{
    Connection *connection = connectionOrComplain();
    if (!connection)
        return false;
    Transaction transaction(*connection);
    return ExecuteProcValues(QStringLiteral("SP_GEBRUIKERS_DEL"), {name}, &transaction) &&
           commitOrComplain(transaction);
}

bool SaveUserRights(const QString &name, const QStringList &rights)
{
    Connection *connection = connectionOrComplain();
    if (!connection)
        return false;
    Transaction transaction(*connection);
    return ExecuteProcValues(QStringLiteral("SP_GEBR_RECHTEN_CLEAR"), {name}, &transaction) &&
           grantRights(name, rights, transaction) && commitOrComplain(transaction);
}

bool ClearLoginLog()
{
    Connection *connection = connectionOrComplain();
    if (!connection)
        return false;
    Transaction transaction(*connection);
    return ExecuteProcValues(QStringLiteral("SP_AUTH_CLEARLOG"), {}, &transaction) && commitOrComplain(transaction);
}
