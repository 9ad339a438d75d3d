/*
 * Reads and writes the club's basic switches in category "Basis" of the settings store returned by
 * SysVars(), and classifies what a change of those switches means for the bookkeeping.
 * ReadBasicSettings and WriteBasicSettings go through the same store. BookkeepingSwitchChange
 * compares two snapshots of the settings, and HasFinancialData checks the database for journal
 * entries, invoices or creditor invoices.
 */
#include "BasicSettings.h"

#include "core/QrxSysteemVar.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString basis = QStringLiteral("Basis");

} // namespace

BasicSettings ReadBasicSettings()
{
    const TQrxSysteemVar &vars = SysVars();
    BasicSettings settings;
    settings.bookkeeping = vars.GetBool(basis, QStringLiteral("Boekhouding"), true);
    // A stored VAT flag counts only while the bookkeeping is on, so a read never gives vat true
    // with bookkeeping false.
    settings.vat = settings.bookkeeping && vars.GetBool(basis, QStringLiteral("BTW"), false);
    settings.memberNumbers = vars.GetInteger(basis, QStringLiteral("Lidnummers"), 0);
    settings.postcodeCheck = vars.GetBool(basis, QStringLiteral("PostCodeControle"), true);
    settings.onlyUsedAccounts = vars.GetBool(basis, QStringLiteral("BalansAfdruk"), false);
    return settings;
}

BookkeepingSwitch BookkeepingSwitchChange(const BasicSettings &before, const BasicSettings &after)
{
    // This is the effective VAT. Example: before {bookkeeping on, vat on} and after {bookkeeping
    // off, vat on} gives vatAfter false, so the change is SwitchingOff.
    const bool vatBefore = before.bookkeeping && before.vat;
    const bool vatAfter = after.bookkeeping && after.vat;
    // Switching on is tested first, so any change that turns something on returns SwitchingOn. VAT
    // can only go from on to off while the bookkeeping was already on, so it cannot coincide with
    // the bookkeeping switching on.
    if ((!before.bookkeeping && after.bookkeeping) || (!vatBefore && vatAfter))
        return BookkeepingSwitch::SwitchingOn;
    if ((before.bookkeeping && !after.bookkeeping) || (vatBefore && !vatAfter))
        return BookkeepingSwitch::SwitchingOff;
    return BookkeepingSwitch::Unchanged;
}

std::optional<bool> HasFinancialData(Connection &connection, QString *error)
{
    // FIRST 1 fetches at most one row per table. The loop stops at the first table holding a row.
    // A failing query on any table returns nothing, even when the tables before it were empty.
    for (const char *table : {"DEBIMUT", "NOTA", "CREDNOTA"}) {
        QSqlQuery query = connection.query();
        if (!query.exec(QStringLiteral("SELECT FIRST 1 1 FROM %1").arg(QLatin1String(table)))) {
            if (error)
                *error = query.lastError().text();
            return std::nullopt;
        }
        if (query.next())
            return true;
    }
    return false;
}

bool WriteBasicSettings(const BasicSettings &settings, bool withSwitches, QString *error)
{
    TQrxSysteemVar &vars = SysVars();
    // Member numbers and the postcode check are always written. Because && short-circuits, a
    // failed write skips every later write.
    bool written = vars.SetInteger(basis, QStringLiteral("Lidnummers"), settings.memberNumbers) &&
                   vars.SetBool(basis, QStringLiteral("PostCodeControle"), settings.postcodeCheck);
    if (written && withSwitches)
        written =
            vars.SetBool(basis, QStringLiteral("Boekhouding"), settings.bookkeeping) &&
            vars.SetBool(basis, QStringLiteral("BTW"), settings.vat && settings.bookkeeping) &&
            vars.SetBool(basis, QStringLiteral("BalansAfdruk"), settings.onlyUsedAccounts && settings.bookkeeping);
    // Only a generic message is given; which key failed is not reported.
    if (!written && error)
        *error = QStringLiteral("De basisinstellingen konden niet worden opgeslagen.");
    return written;
}
