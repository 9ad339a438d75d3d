/*
 * Maps the bookkeeping's standard accounts to keys in category "Boekhouding" of the settings store
 * and reads them into a BookkeepingSettings snapshot, which complete and IsStandaardRekening then
 * check. It also offers small lookups on the ledger tables DEBIBOEK, DEBIMUT, NOTA and BTWCODES.
 * Those lookups share singleValue, which tells a failed query, an empty result and a value apart.
 * Each caller therefore chooses how to treat a failure.
 */
#include "BookkeepingSettings.h"


#include "core/QrxSysteemVar.h"

#include <QSqlError>

namespace {

const QString category = QStringLiteral("Boekhouding");

// Values are bound in order to the ? placeholders. The function returns nothing when prepare or
// exec fails, an invalid QVariant when no row comes back, and otherwise the first column of the
// first row.
std::optional<QVariant> singleValue(Connection &connection, const QString &sql, const QVariantList &values)
{
    QSqlQuery query = connection.query();
    if (!query.prepare(sql))
        return std::nullopt;
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return std::nullopt;
    if (!query.next())
        return QVariant();
    return query.value(0);
}

} // namespace

QString StandardAccountKey(StandardAccount account)
{
    switch (account) {
    case StandardAccount::BeginBalans:
        return QStringLiteral("BeginBalansRekNr");
    case StandardAccount::EigenVermogen:
        return QStringLiteral("EigenVermogenRekNr");
    case StandardAccount::Korvel:
        return QStringLiteral("KorvelRekNr");
    case StandardAccount::Postbank:
        return QStringLiteral("PostbankRekNr");
    case StandardAccount::Betalingen:
        return QStringLiteral("BetalingenRekNr");
    case StandardAccount::Debiteuren:
        return QStringLiteral("DebiteurenRekNr");
    case StandardAccount::Crediteuren:
        return QStringLiteral("CrediteurenRekNr");
    case StandardAccount::BTWKosten:
        return QStringLiteral("BTWKostenRekNr");
    case StandardAccount::BTWAfdrachten:
        return QStringLiteral("BTWAfdrachtenRekNr");
    case StandardAccount::Contributie:
        return QStringLiteral("ContributieRekNr");
    case StandardAccount::Inschrijf:
        return QStringLiteral("InschrijfRekNr");
    case StandardAccount::Donatie:
        return QStringLiteral("DonatieRekNr");
    case StandardAccount::OverigeInkomsten:
        return QStringLiteral("OverigeInkomstenRekNr");
    case StandardAccount::Afrondingen:
        return QStringLiteral("AfrondingenRekNr");
    }
    // Reached only for a value outside the listed enumerators.
    return QString();
}

const QList<StandardAccount> &AllStandardAccounts()
{
    // Built once, on the first call. The returned reference stays valid for the rest of the
    // program.
    static const QList<StandardAccount> all = {
        StandardAccount::BeginBalans,      StandardAccount::EigenVermogen, StandardAccount::Korvel,
        StandardAccount::Postbank,         StandardAccount::Betalingen,    StandardAccount::Debiteuren,
        StandardAccount::Crediteuren,      StandardAccount::BTWKosten,     StandardAccount::BTWAfdrachten,
        StandardAccount::Contributie,      StandardAccount::Inschrijf,     StandardAccount::Donatie,
        StandardAccount::OverigeInkomsten, StandardAccount::Afrondingen,
    };
    return all;
}

bool BookkeepingSettings::complete() const
{
    // Example: with vatOn true and BTWKosten empty, the result is false even when debtors,
    // creditors and payments are all set.
    const bool basics = !account(StandardAccount::Debiteuren).isEmpty() &&
                        !account(StandardAccount::Crediteuren).isEmpty() &&
                        !account(StandardAccount::Betalingen).isEmpty();
    return basics && (!vatOn || !account(StandardAccount::BTWKosten).isEmpty());
}

BookkeepingSettings ReadBookkeepingSettings()
{
    BookkeepingSettings settings;
    const QString basis = QStringLiteral("Basis");
    // bookkeepingOn is read directly from "Basis"/"Boekhouding" with default true. vatOn comes
    // from SysVars().VatOn() rather than from the raw "BTW" key.
    settings.bookkeepingOn = SysVars().GetBool(basis, QStringLiteral("Boekhouding"), true);
    settings.vatOn = SysVars().VatOn();
    for (StandardAccount which : AllStandardAccounts())
        settings.accounts.insert(which, SysVars().GetRaw(category, StandardAccountKey(which)).trimmed());
    return settings;
}

bool LeesBoekhoudInstellingen(BookkeepingSettings *settings)
{
    const BookkeepingSettings read = ReadBookkeepingSettings();
    // settings may be null; completeness is still computed.
    if (settings)
        *settings = read;
    return read.complete();
}

bool WriteStandardAccount(StandardAccount which, const QString &account)
{
    // The value is trimmed, so a text of blanks clears the account.
    return SysVars().SetString(category, StandardAccountKey(which), account.trimmed());
}

std::optional<QString> NormaliseLedgerAccount(const QString &text)
{
    QString digits = text;
    // Only spaces are removed; a tab or other whitespace makes the text fail the digit check.
    digits.remove(u' ');
    if (digits.isEmpty())
        return QString();
    for (QChar c : digits)
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
    // One zero always remains, so "000" gives "0". The length is checked after stripping:
    // "000123456" gives "123456", while "1234567" gives nothing.
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    if (digits.size() > 6)
        return std::nullopt;
    return digits;
}

bool RekeningBestaat(Connection &connection, const QString &account)
{
    const auto value =
        singleValue(connection, QStringLiteral("SELECT 1 FROM DEBIBOEK WHERE REKNR = ?"), {account.trimmed()});
    // True only when a row exists; a failed query counts as not existing.
    return value && value->isValid();
}

Money RekeningSaldo(Connection &connection, const QString &account)
{
    const auto value = singleValue(connection, QStringLiteral("SELECT DEBET - KREDIT FROM DEBIBOEK WHERE REKNR = ?"),
                                   {account.trimmed()});
    // A missing account and a failed query both give Money().
    if (!value || !value->isValid())
        return Money();
    return DbAmount(*value);
}

bool IsStandaardRekening(Connection &connection, const BookkeepingSettings &settings, const QString &account)
{
    const QString wanted = account.trimmed();
    // Unset standard accounts are empty strings, so without this check an empty account would
    // match them.
    if (wanted.isEmpty())
        return false;
    for (StandardAccount which : AllStandardAccounts())
        if (settings.account(which) == wanted)
            return true;
    // An account also counts as standard when it is the OMZ_REKNR of a VAT code above 0.
    const auto value = singleValue(
        connection, QStringLiteral("SELECT FIRST 1 1 FROM BTWCODES WHERE CODE > 0 AND OMZ_REKNR = ?"), {wanted});
    return !value || value->isValid(); // when in doubt, keep the account
}

bool HasJournalLines(Connection &connection, const QString &account)
{
    const auto value =
        singleValue(connection, QStringLiteral("SELECT FIRST 1 1 FROM DEBIMUT WHERE GRBKNR = ?"), {account.trimmed()});
    // A failed query counts as true.
    return !value || value->isValid();
}

bool InvoicesExist(Connection &connection)
{
    const auto value = singleValue(connection, QStringLiteral("SELECT FIRST 1 1 FROM NOTA"), {});
    // A failed query counts as true.
    return !value || value->isValid();
}

QList<LedgerAccount> LedgerAccounts(Connection &connection, const QString &kind, const QString &type)
{
    QList<LedgerAccount> accounts;
    QSqlQuery query = connection.query();
    // Forward-only, because the rows are read once in order.
    query.setForwardOnly(true);
    // A failed query gives an empty list, the same as a ledger without accounts.
    if (!query.exec(QStringLiteral("SELECT REKNR, OMSCHR, B_V, SOORT FROM DEBIBOEK ORDER BY IREKNR")))
        return accounts;
    while (query.next()) {
        LedgerAccount account{query.value(0).toString().trimmed(), query.value(1).toString().trimmed(),
                              query.value(2).toString(), query.value(3).toString()};
        // Both filters are prefix matches on the untrimmed B_V and SOORT values; an empty filter
        // lets every account through.
        if (!kind.isEmpty() && !account.kind.startsWith(kind))
            continue;
        if (!type.isEmpty() && !account.type.startsWith(type))
            continue;
        accounts.append(account);
    }
    return accounts;
}

QString AccountItemText(const LedgerAccount &account)
{
    // RekeningUitItem takes the account number back out of this text.
    return account.account + u'|' + account.description;
}

QString RekeningUitItem(const QString &text)
{
    // Splits at the first bar. Example: "1200|Bank" gives "1200", and a text without a bar is
    // trimmed whole.
    const qsizetype bar = text.indexOf(u'|');
    return (bar < 0 ? text : text.left(bar)).trimmed();
}
