/*
 * Reads, checks and stores the club's own SEPA data as string system variables of one category.
 * The `variables` table ties each variable name to one field of a given SepaClubSettings, so
 * reading and writing walk the same list in the same order. Writing always checks its own copy
 * first, so only the normalised forms returned by the IBAN, BIC and creditor checks reach storage.
 */
#include "SepaSettings.h"

#include "CreditorId.h"
#include "Iban.h"

#include "core/QrxSysteemVar.h"

#include <QList>
#include <QPair>

namespace {

const QString category = QStringLiteral("SEPA");

// The pointers point into s, so the list is only usable while s lives; both callers build it on a
// local SepaClubSettings.
QList<QPair<QString, QString *>> variables(SepaClubSettings &s)
{
    return {{QStringLiteral("IBANIncasso"), &s.collectionIban},
            {QStringLiteral("BICIncasso"), &s.collectionBic},
            {QStringLiteral("IBANBetalingen"), &s.paymentsIban},
            {QStringLiteral("BICBetalingen"), &s.paymentsBic},
            {QStringLiteral("IncassantID"), &s.creditorId}};
}

} // namespace

SepaClubSettings ReadSepaClubSettings()
{
    SepaClubSettings settings;
    for (const auto &[name, value] : variables(settings))
        *value = SysVars().GetString(category, name, QString()).trimmed();
    return settings;
}

QString CheckSepaClubSettings(SepaClubSettings &s)
{
    // The checks run in a fixed order: both IBANs, then both BICs, then the creditor identifier.
    // The first failure is returned at once, and fields checked before it already hold their
    // normalised form.
    for (QString *iban : {&s.collectionIban, &s.paymentsIban}) {
        const SepaCheck check = CheckIban(*iban);
        if (!check.ok)
            return check.error;
        *iban = check.value;
    }
    for (QString *bic : {&s.collectionBic, &s.paymentsBic}) {
        const SepaCheck check = CheckBic(*bic);
        if (!check.ok)
            return check.error;
        *bic = check.value;
    }
    const SepaCheck creditor = CheckCreditorId(s.creditorId);
    if (!creditor.ok)
        return creditor.error;
    s.creditorId = creditor.value;
    // An empty string is the only sign that every value passed and s now holds stored forms.
    return QString();
}

// Taken by value, so the caller's struct keeps the values as typed while the normalised copy is
// written.
bool WriteSepaClubSettings(SepaClubSettings settings, QString *error)
{
    if (const QString reason = CheckSepaClubSettings(settings); !reason.isEmpty()) {
        if (error)
            *error = reason;
        return false;
    }
    // Stops at the first failed write; variables written before it keep their new values.
    for (const auto &[name, value] : variables(settings))
        if (!SysVars().SetString(category, name, *value)) {
            if (error)
                *error = QStringLiteral("De SEPA-gegevens van de vereniging konden niet worden vastgelegd.");
            return false;
        }
    return true;
}
