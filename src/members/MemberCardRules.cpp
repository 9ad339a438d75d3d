/*
 * Makes the member card's widget-free decisions on the row of a ClientDataset: setting up a new
 * member, cancelling, the checks run when a field is left, handling a typed postcode, and the
 * derived state of the federation panel and the contribution line. The card writes its control's
 * value into the row first and then calls CheckCardField, which may rewrite the value into its
 * stored form before checking, so the checks see the stored text. Club settings are read through
 * Ini() on each call, and the record checks themselves are called on TdmLeden.
 */
#include "MemberCardRules.h"

#include "CardData.h"
#include "CardRules.h"
#include "MemberRecordRules.h"

#include "data/ClientDataset.h"
#include "shared/AccountRules.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/MemberRules.h"
#include "shared/Prompter.h"
#include "shared/TextRules.h"

namespace {

QString upperFirst(const QString &text)
{
    // An empty text stays empty; otherwise only the first character is uppercased and the rest is
    // kept as typed, e.g. "van dijk" becomes "Van dijk".
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Puts the field's text in its stored form; an empty form is NULL.
void storeForm(ClientDataset &members, const QString &field, QString (*form)(const QString &))
{
    // An invalid or NULL value is left alone, so a field that was never typed stays NULL.
    const QVariant value = members.value(field);
    if (!value.isValid() || value.isNull())
        return;
    const QString text = value.toString();
    const QString stored = form(text);
    // Writes only when the form differs beyond surrounding spaces, so leaving an unchanged field
    // does not touch the row: "jansen" is written back as "Jansen", but " Jansen" stays as it is
    // because its first character is a space.
    if (stored.trimmed() != text.trimmed())
        members.setValue(field, stored.isEmpty() ? QVariant() : QVariant(stored));
}

QString upperCase(const QString &text)
{
    return text.toUpper();
}

FieldCheck checkSex(const QString &sex, bool federationMember)
{
    // The comparisons are case-sensitive, which is why CheckCardField uppercases GESLACHT first.
    // Federation members must be exactly "M" or "V"; other members may also have an empty value or
    // a single space.
    const bool male = sex == QLatin1String("M");
    const bool female = sex == QLatin1String("V");
    if (federationMember)
        return male || female ? FieldCheck::pass()
                              : FieldCheck::fail(QStringLiteral("Alleen (M)an of (V)rouw (bij bondsleden)."));
    return sex.isEmpty() || male || female || sex == QLatin1String(" ")
               ? FieldCheck::pass()
               : FieldCheck::fail(QStringLiteral("Alleen (M)an, (V)rouw of spatie."));
}

// A postcode that is no Dutch one asks while the check is on; declined, it
// is emptied.
FieldCheck checkPostcode(ClientDataset &members, bool postcodeCheck)
{
    const QString postcode = members.value(QStringLiteral("POSTCODE")).toString();
    // Only a non-blank postcode that fails the Dutch check, with the check switched on, reaches
    // the question.
    if (!postcodeCheck || IsValidPostcode(postcode) || postcode.trimmed().isEmpty())
        return FieldCheck::pass();
    if (Prompter::current().confirm(QStringLiteral("Ongeldige Nederlandse postcode ingegeven. Doorgaan?")))
        return FieldCheck::pass();
    members.setValue(QStringLiteral("POSTCODE"), QVariant());
    // After a refusal the field is set to NULL and the message is empty, so the cursor stays but
    // no second message follows the question.
    return FieldCheck::fail(QString());
}

} // namespace

QString RequiredFieldMessage(const QString &column)
{
    return QStringLiteral("Veld ") + column + QStringLiteral(" is verplicht.");
}

void StartNewCardMember(ClientDataset &members)
{
    // A new row starts as changed and as processed by the federation; BONDSLID is -1 or 0,
    // following the club's own federation membership.
    members.setValue(QStringLiteral("GEMERKT"), 0);
    members.setValue(QStringLiteral("GEWIJZIGD"), ChangeCode::Changed);
    members.setValue(QStringLiteral("HISTORIE"), 0);
    members.setValue(QStringLiteral("HOOFDBEW"), 0);
    members.setValue(QStringLiteral("MEDEBEW"), 0);
    members.setValue(QStringLiteral("BONDSLID"), Ini().vereniging.bondsLid ? -1 : 0);
    members.setValue(QStringLiteral("BONDSSTATUS"), FederationStatus::Processed);
}

void CancelCardMembership(ClientDataset &members)
{
    // Both cancellation dates are set to today, and federation membership is cleared together with
    // them.
    members.setValue(QStringLiteral("OPZEGDATUM"), Today());
    members.setValue(QStringLiteral("AFMELDDATUM"), Today());
    members.setValue(QStringLiteral("BONDSLID"), 0);
}

bool FederationChangePending(const ClientDataset &members)
{
    // This is always false when the club is not a federation member or the exchange setting is
    // off, whatever the status is.
    return Ini().vereniging.bondsLid && Ini().bond.kolibri &&
           FederationStatus::IsPending(members.value(QStringLiteral("BONDSSTATUS")).toInt());
}

FieldCheck CheckCardField(TdmLeden &data, ClientDataset &members, const QString &field, bool federationTicked,
                          bool postcodeCheck)
{
    // Outside edit mode, or for a field the dataset lacks, there is nothing to check.
    if (!members.isEditing() || !members.hasField(field))
        return FieldCheck::pass();
    // A date field gets only one check, GEBOREN not later than today; it skips the stored forms
    // and the general check below.
    if (members.field(field).type == FieldType::Date) {
        if (field == QLatin1String("GEBOREN") && members.value(field).toDate() > Today())
            return FieldCheck::fail(QStringLiteral("Geboortedatum kan niet in de toekomst liggen."));
        return FieldCheck::pass();
    }
    if (field == QLatin1String("NAAM") || field == QLatin1String("STRAAT") || field == QLatin1String("EXTRANAAM"))
        storeForm(members, field, upperFirst);
    else if (field == QLatin1String("BGNUMMER"))
        storeForm(members, field, NormaliseAccountNumber);
    // The general check runs only on a blank value, and its failure returns before the field's own
    // check runs.
    if (IsBlank(members.value(field)))
        if (const FieldCheck general = data.CheckGeneral(members, field); !general.ok)
            return general;
    // Uppercasing first means a typed "m" is stored and checked as "M".
    if (field == QLatin1String("GESLACHT")) {
        storeForm(members, field, upperCase);
        return checkSex(members.value(field).toString(), federationTicked);
    }
    if (field == QLatin1String("LIDNR"))
        return data.CheckLidnr(members);
    if (field == QLatin1String("EMAIL"))
        return data.CheckEmail(members);
    if (field == QLatin1String("HUISNUMMER"))
        return data.CheckHuisnummer(members);
    if (field == QLatin1String("CONTRIBUTIE"))
        return data.CheckContributie(members);
    if (field == QLatin1String("BGNUMMER"))
        return data.CheckBgnummer(members);
    if (field == QLatin1String("IBAN"))
        return data.CheckIban(members);
    if (field == QLatin1String("BIC"))
        return data.CheckBic(members);
    if (field == QLatin1String("POSTCODE"))
        return checkPostcode(members, postcodeCheck);
    return FieldCheck::pass();
}

bool CardPostcodeTyped(TdmLeden &data, ClientDataset &members, const QString &text, bool postcodeCheck)
{
    // Only a 6-character text is taken, e.g. "1234AB". "1234 AB" has 7 characters, so it returns
    // false and leaves the row untouched.
    if (!postcodeCheck || !members.isEditing() || text.size() != 6 || !IsValidPostcode(text))
        return false;
    // The stored form "1234 AB" is written before PostcodeChanged is called, so the place lookup
    // sees it; the country is cleared afterwards.
    members.setValue(QStringLiteral("POSTCODE"), QString(text.left(4) + u' ' + text.right(2)));
    data.PostcodeChanged(members);
    members.setValue(QStringLiteral("LAND"), QVariant());
    return true;
}

bool CountryEditable(bool editing, bool postcodeCheck, const QString &postcode, const QVariant &land)
{
    // While editing, the postcode alone decides; while browsing, the country is editable only with
    // the check off and a country already filled in.
    if (editing)
        return !IsValidPostcode(postcode);
    return !postcodeCheck && !IsBlank(land);
}

bool IsMainResidentFlag(const QVariant &hoofdbew)
{
    const int flag = hoofdbew.toInt();
    // Any other value, including NULL, which reads as 0, is not a main resident.
    return flag == -1 || flag == -2;
}

FederationPanelState FederationPanelFor(const ClientDataset &members, bool ticked, bool history, bool editing)
{
    const bool kolibri = Ini().bond.kolibri;
    const QVariant status = members.value(QStringLiteral("BONDSSTATUS"));
    const bool filledNumber = !IsBlank(members.value(QStringLiteral("BONDSNUMMER")));
    // A status counts only when it is filled and is not Processed. So a processed former member
    // with no federation number gets no panel unless the box is ticked.
    const bool filledStatus = !IsBlank(status) && status.toInt() != FederationStatus::Processed;
    FederationPanelState panel;
    // Visibility needs the exchange setting on, but enabling does not; cleaning is offered only
    // while editing a ticked member whose status is RefusedNsd.
    panel.visible = kolibri && (ticked || filledNumber || filledStatus);
    panel.enabled = ticked && !(history && editing);
    panel.fieldsShown = ticked && kolibri;
    panel.cleaning = panel.fieldsShown && editing && status.toInt() == FederationStatus::RefusedNsd;
    panel.showDetails = FederationStatusHasDetails(status);
    panel.statusText = FederationStatusText(status);
    return panel;
}

FederationPassThrough PassThroughFor(bool cleanName, bool cleanAddress, bool match)
{
    FederationPassThrough numbers;
    // The values are inverted: cleanName true, cleanAddress false and match true give 0, 1 and 0.
    numbers.naamSchonen = cleanName ? 0 : 1;
    numbers.adresSchonen = cleanAddress ? 0 : 1;
    numbers.matchen = match ? 0 : 1;
    return numbers;
}

CardContribution CardContributionFor(Connection &connection, TdmLeden &data, const ClientDataset &members, bool history)
{
    CardContribution shown;
    // In history, or with a closed or empty dataset, the default is returned: not shown, zero
    // amount, no period name.
    if (history || !members.isOpen() || members.isEmpty())
        return shown;
    shown.amount = ContributionPerPeriod(ReadContributionInputs(connection, data, members));
    // A zero amount hides the line, and the period name is looked up from the trimmed BETAALPER
    // letter only when the line is shown.
    shown.shown = !shown.amount.isZero();
    if (shown.shown)
        shown.periodName =
            PeriodForLetter(members.value(QStringLiteral("BETAALPER")).toString().trimmed(), ReadPaymentPeriods()).name;
    return shown;
}
