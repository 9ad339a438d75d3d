/*
 * Loads the settings dialog's values from three stores, checks and cleans them, and saves them
 * back. The stores are the system variables under the "Diversen" section, the club-data items and
 * the in-memory INI settings. The expected order is ReadMiscSettings, then CheckMiscSettings
 * (which may rewrite fields in place), then WriteMiscSettings. Writing touches the system
 * variables and club data before the INI file, and the INI file is saved only when every earlier
 * write reported success.
 */
#include "MiscSettings.h"

#include "core/QrxSysteemVar.h"
#include "shared/AccountRules.h"
#include "shared/IniSettings.h"
#include "shared/MemberRules.h"

#include <QList>
#include <QPair>

namespace {

// Section name shared by every system-variable key read and written here, so the read and write
// sides stay in step.
const QString diversen = QStringLiteral("Diversen");
using Item = TQrxSysteemVar::ClubItem;

} // namespace

// Starts from a default-constructed MiscSettings, so a missing string key falls back to the
// struct's own default (for example "INCAS" for the collection sender id).
MiscSettings ReadMiscSettings()
{
    TQrxSysteemVar &vars = SysVars();
    MiscSettings s;
    s.senderIdCollection = vars.GetString(diversen, QStringLiteral("InzenderIDInc"), s.senderIdCollection);
    s.senderIdPayments = vars.GetString(diversen, QStringLiteral("InzenderIDBet"), s.senderIdPayments);
    // Any stored value other than exactly 1 becomes 0, so a stray 2 or -1 is read as test (0)
    // rather than passed through.
    s.productionCollection = vars.GetInteger(diversen, QStringLiteral("TestProductieInc"), 0) == 1 ? 1 : 0;
    s.productionPayments = vars.GetInteger(diversen, QStringLiteral("TestProductieBet"), 0) == 1 ? 1 : 0;
    s.addressOnFollowUp = vars.GetBool(diversen, QStringLiteral("NAWVervolg"), false);
    s.collectionAccount = vars.GetClubData(Item::CollectionAccount);
    s.paymentsAccount = vars.GetClubData(Item::PaymentsAccount);
    s.clubName = vars.GetClubData(Item::Name);
    s.place = vars.GetClubData(Item::Place);
    s.clubNumber = vars.GetClubData(Item::ClubNumber);
    s.postcode = vars.GetClubData(Item::Postcode);
    s.vatNumber = vars.GetClubData(Item::VatNumber);
    s.address = vars.GetClubData(Item::Address);
    // The federation and connection fields come only from the INI settings, not from system
    // variables. The club name and place are read from club data here, but the writer also copies
    // them into the INI settings.
    const IniSettings &ini = Ini();
    s.federationName = ini.bond.bondsNaam;
    s.federationNumber = ini.bond.bondsNummer;
    s.federationMember = ini.vereniging.bondsLid;
    s.kolibri = ini.bond.kolibri;
    s.broker = ini.kolibri.ipAdresBroker;
    s.issuer = ini.kolibri.issuer;
    s.senderGuid = ini.kolibri.guidZender;
    s.proxyServer = ini.kolibri.proxyServer;
    s.proxyPort = ini.kolibri.proxyPort;
    s.autoImportSchemas = ini.kolibri.autoImportSchemas;
    s.schemaServer = ini.kolibri.schemaServer;
    s.keepMemberWindow = vars.GetBool(diversen, QStringLiteral("Ledenscherm"), false);
    s.keepListWindow = vars.GetBool(diversen, QStringLiteral("Lijst"), false);
    s.keepInvoiceWindow = vars.GetBool(diversen, QStringLiteral("Nota's"), false);
    s.keepPreview = vars.GetBool(diversen, QStringLiteral("Preview"), false);
    s.keepFindWindow = vars.GetBool(diversen, QStringLiteral("Zoeken"), false);
    // Unlike the other flags, this one defaults to true when the key is absent, matching the
    // struct's default.
    s.ageContribution = vars.GetBool(diversen, QStringLiteral("LeeftijdsContributie"), true);
    s.groupsWithAmountCode = vars.GetBool(diversen, QStringLiteral("GroepenBContributie"), false);
    s.groupsWithAge = vars.GetBool(diversen, QStringLiteral("GroepenContributie"), false);
    return s;
}

// Returns the first failing rule's message and stops there. Fields cleaned before that point stay
// changed. For example, a valid collection account is already normalised when the payments account
// fails.
QString CheckMiscSettings(MiscSettings &s)
{
    // Lengths are counted in QString characters (UTF-16 units), not bytes.
    if (s.clubName.size() > 40)
        return QStringLiteral("De verenigingsnaam mag niet meer dan 40 tekens bevatten");
    if (s.place.size() > 24)
        return QStringLiteral("De vestigindplaats van de vereniging mag niet meer dan 24 tekens bevatten");
    // Blank accounts are allowed and skipped. A non-blank one is replaced by its normalised form
    // only after it passes CheckAccountNumber, and the error message quotes the text as the user
    // typed it.
    for (QString *account : {&s.collectionAccount, &s.paymentsAccount}) {
        if (account->trimmed().isEmpty())
            continue;
        const QString normalised = NormaliseAccountNumber(*account).trimmed();
        if (!CheckAccountNumber(normalised))
            return QStringLiteral("Het rekeningnummer %1 is niet geldig.").arg(*account);
        *account = normalised;
    }
    // Keeps only letters and digits before the length check. For example, "AB-12 34" becomes
    // "AB1234", which is six characters and passes.
    QString number;
    for (const QChar c : s.clubNumber)
        if (c.isLetterOrNumber())
            number += c;
    s.clubNumber = number;
    if (s.clubNumber.size() > 6)
        return QStringLiteral("Het verenigingsnummer mag niet meer dan 6 letters en cijfers bevatten");
    // A blank postcode is left untouched; otherwise it is rewritten by FormatPostcode, which is
    // told whether the system's postcode check is on.
    if (!s.postcode.trimmed().isEmpty())
        s.postcode = FormatPostcode(s.postcode, SysVars().PostcodeCheckOn());
    // Only the combination "auto-import on, server blank" is rejected; a blank server with
    // auto-import off is accepted.
    if (s.autoImportSchemas && s.schemaServer.trimmed().isEmpty())
        return QStringLiteral("Voor het automatisch bijwerken van schema's moet de schemaserver ingevuld worden");
    return QString();
}

// Expects the values to have passed CheckMiscSettings. The error pointer is written on failure, so
// it must be non-null.
bool WriteMiscSettings(const MiscSettings &s, QString *error)
{
    TQrxSysteemVar &vars = SysVars();
    // The && chain stops at the first SetX that returns false, so later keys are not written once
    // one write fails.
    bool ok = vars.SetString(diversen, QStringLiteral("InzenderIDInc"), s.senderIdCollection) &&
              vars.SetString(diversen, QStringLiteral("InzenderIDBet"), s.senderIdPayments) &&
              vars.SetInteger(diversen, QStringLiteral("TestProductieInc"), s.productionCollection) &&
              vars.SetInteger(diversen, QStringLiteral("TestProductieBet"), s.productionPayments) &&
              vars.SetBool(diversen, QStringLiteral("NAWVervolg"), s.addressOnFollowUp) &&
              vars.SetBool(diversen, QStringLiteral("Ledenscherm"), s.keepMemberWindow) &&
              vars.SetBool(diversen, QStringLiteral("Lijst"), s.keepListWindow) &&
              vars.SetBool(diversen, QStringLiteral("Nota's"), s.keepInvoiceWindow) &&
              vars.SetBool(diversen, QStringLiteral("Preview"), s.keepPreview) &&
              vars.SetBool(diversen, QStringLiteral("Zoeken"), s.keepFindWindow) &&
              vars.SetBool(diversen, QStringLiteral("LeeftijdsContributie"), s.ageContribution) &&
              vars.SetBool(diversen, QStringLiteral("GroepenBContributie"), s.groupsWithAmountCode) &&
              vars.SetBool(diversen, QStringLiteral("GroepenContributie"), s.groupsWithAge);
    // Every club-data item is written from the settings, so a blank field overwrites the stored
    // value with blank.
    const QList<QPair<Item, QString>> club{{Item::CollectionAccount, s.collectionAccount},
                                           {Item::PaymentsAccount, s.paymentsAccount},
                                           {Item::Name, s.clubName},
                                           {Item::Place, s.place},
                                           {Item::ClubNumber, s.clubNumber},
                                           {Item::Postcode, s.postcode},
                                           {Item::VatNumber, s.vatNumber},
                                           {Item::Address, s.address}};
    // ok = ok && ... skips the remaining club writes after any failure, including a failure in the
    // system-variable chain above.
    for (const auto &[item, value] : club)
        ok = ok && vars.SetClubData(item, value);
    // On failure the INI settings are neither changed nor saved, though some system variables may
    // already have been written.
    if (!ok) {
        *error = QStringLiteral("De instellingen konden niet worden vastgelegd.");
        return false;
    }
    IniSettings &ini = Ini();
    // Name and place are stored twice, as club data above and in the INI settings here, so both
    // places see the same values.
    ini.vereniging.verenigingsNaam = s.clubName;
    ini.vereniging.vestigingsPlaats = s.place;
    ini.vereniging.bondsLid = s.federationMember;
    ini.bond.bondsNaam = s.federationName;
    ini.bond.bondsNummer = s.federationNumber;
    ini.bond.kolibri = s.kolibri;
    ini.kolibri.ipAdresBroker = s.broker;
    ini.kolibri.issuer = s.issuer;
    ini.kolibri.guidZender = s.senderGuid;
    ini.kolibri.proxyServer = s.proxyServer;
    ini.kolibri.proxyPort = s.proxyPort;
    ini.kolibri.autoImportSchemas = s.autoImportSchemas;
    ini.kolibri.schemaServer = s.schemaServer;
    // Success and any error message now depend only on saving the INI file.
    return SaveIniSettings(error);
}
