/*
 * Seeds a club database with its standard bookkeeping settings, and fills in the demonstration
 * club's VAT codes and collection account. Each function runs inside its own Transaction. Settings
 * are read and written only through the SP_INSTELLINGEN_GET and SP_INSTELLINGEN_UPD procedures,
 * wrapped by storedValue and store, and plain SQL goes through run. Seeding reads each setting
 * first and writes only the empty ones, so it can run again without overwriting choices, while the
 * demo fill writes unconditionally. Any failed step returns false at once with the reason in
 * *error, and the transaction is not committed.
 */
#include "ClubBookkeeping.h"

#include "BookkeepingSettings.h"

#include "shared/Procedures.h"

#include <QSqlError>

namespace {

// A settings key and the value to write while it is still empty, all given as Latin-1 literals.
struct Setting
{
    const char *category;
    const char *name;
    const char *value;
};

// A standard account of the chart; written only when not set yet.
struct ChartAccount
{
    StandardAccount account;
    const char *number;
};

// Each entry pairs a standard account with the account number it gets in a new database;
// SeedClubBookkeeping walks them in this order.
const ChartAccount chartAccounts[] = {
    {StandardAccount::BeginBalans, "199"},      {StandardAccount::EigenVermogen, "190"},
    {StandardAccount::Korvel, "110"},           {StandardAccount::Postbank, "120"},
    {StandardAccount::Betalingen, "110"},       {StandardAccount::Debiteuren, "130"},
    {StandardAccount::Crediteuren, "140"},      {StandardAccount::BTWKosten, "150"},
    {StandardAccount::BTWAfdrachten, "160"},    {StandardAccount::Contributie, "800"},
    {StandardAccount::Inschrijf, "810"},        {StandardAccount::Donatie, "820"},
    {StandardAccount::OverigeInkomsten, "830"}, {StandardAccount::Afrondingen, "490"},
};

// Reads one setting into *value, trimmed, so a value of only spaces counts as unset. On failure
// *error gets the shown database text when there is any, else the procedure's other error.
bool storedValue(Connection &connection, const QString &category, const QString &name, QString *value, QString *error)
{
    const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_GET"), {category, name});
    if (!result.ok) {
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
        return false;
    }
    *value = result.outputs.value(QStringLiteral("VWAARDE")).toString().trimmed();
    return true;
}

// Writes one setting and returns the procedure's ok flag, choosing the error text the same way as
// storedValue.
bool store(Connection &connection, const QString &category, const QString &name, const QString &value, QString *error)
{
    const ProcedureResult result =
        CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"), {category, name, value});
    if (!result.ok)
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
    return result.ok;
}

// Executes one statement on the connection; on failure *error gets the driver's error text.
bool run(Connection &connection, const QString &sql, QString *error)
{
    QSqlQuery query = connection.query();
    if (query.exec(sql))
        return true;
    *error = DatabaseErrorText(query.lastError());
    return false;
}

} // namespace

bool SeedClubBookkeeping(Connection &connection, QString *error)
{
    Transaction transaction(connection);
    const QString category = QStringLiteral("Boekhouding");
    for (const ChartAccount &chart : chartAccounts) {
        QString current;
        // A failed read aborts the whole seed, so no account is written from a half-read state.
        if (!storedValue(connection, category, StandardAccountKey(chart.account), &current, error))
            return false;
        // Only an empty current value is replaced, so a standard account a user already pointed
        // elsewhere is kept.
        if (current.isEmpty() &&
            !store(connection, category, StandardAccountKey(chart.account), QString::fromLatin1(chart.number), error))
            return false;
    }
    // Bookkeeping on and VAT off, each written only when unset, just like the accounts.
    const Setting switches[] = {{"Basis", "Boekhouding", "1"}, {"Basis", "BTW", "0"}};
    for (const Setting &setting : switches) {
        QString current;
        if (!storedValue(connection, QString::fromLatin1(setting.category), QString::fromLatin1(setting.name), &current,
                         error))
            return false;
        if (current.isEmpty() && !store(connection, QString::fromLatin1(setting.category),
                                        QString::fromLatin1(setting.name), QString::fromLatin1(setting.value), error))
            return false;
    }
    // The comma expression assigns the message and then yields false, so a failed commit returns
    // false with that text in *error.
    return transaction.commit() || (*error = QStringLiteral("De instellingen konden niet worden vastgelegd."), false);
}

bool FillDemoBookkeeping(Connection &connection, QString *error)
{
    Transaction transaction(connection);
    // The three VAT codes are upserted by CODE, so running this again updates them instead of
    // adding duplicates; code 3 gets no turnover account.
    if (!run(connection,
             QStringLiteral("UPDATE OR INSERT INTO BTWCODES (CODE, OMSCHR, INCL_EXCL, PERC, OMZ_REKNR) "
                            "VALUES (1, 'Hoog tarief', 'I', 21, '160') MATCHING (CODE)"),
             error) ||
        !run(connection,
             QStringLiteral("UPDATE OR INSERT INTO BTWCODES (CODE, OMSCHR, INCL_EXCL, PERC, OMZ_REKNR) "
                            "VALUES (2, 'Laag tarief', 'I', 9, '160') MATCHING (CODE)"),
             error) ||
        !run(connection,
             QStringLiteral("UPDATE OR INSERT INTO BTWCODES (CODE, OMSCHR, INCL_EXCL, PERC, OMZ_REKNR) "
                            "VALUES (3, 'Vrijgesteld', 'I', 0, NULL) MATCHING (CODE)"),
             error))
        return false;
    // Unlike the seed, these two settings are written even when already set, which turns VAT on
    // for the demo club.
    if (!store(connection, QStringLiteral("Basis"), QStringLiteral("BTW"), QStringLiteral("1"), error) ||
        !store(connection, QStringLiteral("Licentie"), QStringLiteral("RekNrLic"), QStringLiteral("0123456789"), error))
        return false;
    if (!transaction.commit()) {
        *error = QStringLiteral("De boekhouding van de voorbeeldvereniging kon niet worden vastgelegd.");
        return false;
    }
    return true;
}
