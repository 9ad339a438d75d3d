// The field checks and member-number rules of TdmLeden.

#include "DmLeden.h"

#include "MemberRecordRules.h"
#include "MemberWriter.h"
#include "PostcodeTable.h"

#include "core/QrxSysteemVar.h"
#include "sepa/Iban.h"
#include "shared/AccountRules.h"
#include "shared/DateRules.h"
#include "shared/MemberRules.h"
#include "shared/Messages.h"
#include "shared/NumberRules.h"
#include "shared/Procedures.h"

#include <QSqlQuery>

namespace {

// Shown when the member-number setting cannot be read; CheckLidnr then refuses the number rather
// than normalising it the wrong way.
const QString memberNumberSettingUnread =
    QStringLiteral("De instelling voor lidnummers (Basis/Lidnummers) kon niet worden gelezen; het lidnummer wordt "
                   "niet vastgelegd.");

bool postcodeCheckOn()
{
    return SysVars().PostcodeCheckOn();
}

QString textOf(const ClientDataset &members, const QString &field)
{
    return members.value(field).toString();
}

} // namespace

// --- Member numbers ------------------------------------------------------------------

QString TdmLeden::NextMemberNumber()
{
    // Starts from the highest number that SP_LIDNUMMER_GET reports, or from 0 when the call fails,
    // and steps up by one until SP_LIDNUMMER_BESTAAT says the number is free. For example, with
    // MAXLIDNR 120, a taken 121 and a free 122, the result is 122 in its normalised form. The
    // result is empty when the highest number fails CheckInteger or when the number setting cannot
    // be read.
    const ProcedureResult highest = CallProcedure(connection(), QStringLiteral("SP_LIDNUMMER_GET"), {});
    QString text = highest.ok ? highest.outputs.value(QStringLiteral("MAXLIDNR")).toString() : QStringLiteral("0");
    if (!CheckInteger(text, false))
        return QString();
    qint64 candidate = text.toLongLong();
    for (;;) {
        ++candidate;
        const ProcedureResult taken =
            CallProcedure(connection(), QStringLiteral("SP_LIDNUMMER_BESTAAT"), {QString::number(candidate)});
        // A failed existence call also ends the search, so the current candidate is returned as
        // free without confirmation.
        if (!taken.ok || taken.outputs.value(QStringLiteral("BESTAAT")).toInt() == 0)
            break;
    }
    const std::optional<bool> alphanumeric = AlphanumericNumbers();
    if (!alphanumeric)
        return QString();
    return NormaliseMemberNumber(QString::number(candidate), *alphanumeric);
}

// Compares the text exactly as given, so callers pass the normalised form. The result is true only
// when the query runs and returns a row.
bool TdmLeden::MemberNumberExists(const QString &number)
{
    QSqlQuery query = connection().query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT \"LIDNR\" FROM \"LEDEN\" WHERE \"LIDNR\" = ?"));
    query.addBindValue(number);
    return ExecCounted(query) && query.next();
}

bool TdmLeden::HasFederationRow(qint64 recordId)
{
    MemberWriter writer(connection(), FieldDefinitions());
    return writer.hasFederationRow(recordId);
}

// --- Field checks ---------------------------------------------------------------------

FieldCheck TdmLeden::generalCheck(ClientDataset &members, const QString &field) const
{
    // Passes when no edit is in progress or the row has no such field. It fails only for a
    // required field whose text is blank after trimming. The type-specific checks below call it
    // first.
    if (!members.isEditing() || !members.hasField(field))
        return FieldCheck::pass();
    const FieldInfo info = members.field(field);
    if (info.required && textOf(members, field).trimmed().isEmpty())
        return FieldCheck::fail(info.displayLabel + QStringLiteral(" moet ingevuld worden.") + QStringLiteral("\n") +
                                QStringLiteral("Gebruik Ctrl-Z om te herstellen"));
    return FieldCheck::pass();
}

FieldCheck TdmLeden::CheckGeneral(ClientDataset &members, const QString &field)
{
    return generalCheck(members, field);
}

std::optional<bool> TdmLeden::AlphanumericNumbers() const
{
    // A pinned setting wins over a fresh read. An empty optional means the setting could not be
    // read.
    return pinnedAlphanumeric ? pinnedAlphanumeric : AlphanumericMemberNumbers();
}

void TdmLeden::PinMemberNumberSetting()
{
    // If the read fails, nothing is pinned and later calls read the setting again.
    pinnedAlphanumeric = AlphanumericMemberNumbers();
}

FieldCheck TdmLeden::CheckLidnr(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    // A new row is compared with "0", so any other typed number is looked up. On an edited row
    // with an empty old number, the check passes without a lookup.
    const QString remembered =
        members.state() == DatasetState::Insert ? QStringLiteral("0") : members.oldValue(field).toString();
    const QString typed = textOf(members, field);
    if (remembered.isEmpty() || typed.trimmed().isEmpty())
        return FieldCheck::pass();
    const std::optional<bool> alphanumeric = AlphanumericNumbers();
    if (!alphanumeric)
        return FieldCheck::fail(memberNumberSettingUnread);
    // The normalised form is written into the row before the comparison, so the row holds what is
    // checked. For example, if the old number is 42 and the user types 42, nothing is queried; if
    // the user types 43 and 43 exists, the check fails.
    const QString normalised = NormaliseMemberNumber(typed, *alphanumeric);
    if (normalised != typed)
        members.setValue(field, normalised);
    if (normalised.trimmed() != remembered.trimmed() && MemberNumberExists(normalised))
        return FieldCheck::fail(QStringLiteral("Lidnummer komt al voor."));
    return FieldCheck::pass();
}

FieldCheck TdmLeden::CheckPostcode(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    // Only with the postcode check on; when the user confirms an invalid code, it is accepted.
    if (postcodeCheckOn() && !IsValidPostcode(textOf(members, field)) &&
        !Prompter::current().confirm(QStringLiteral("Ongeldige Nederlandse postcode ingegeven. Doorgaan?")))
        return FieldCheck::fail(QStringLiteral("Postcode ongeldig."));
    return FieldCheck::pass();
}

FieldCheck TdmLeden::PostcodeChanged(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    const bool checking = postcodeCheckOn();
    const QString typed = textOf(members, field);
    // When the formatted code is valid, it replaces the typed text and fills PLAATS from the
    // postcode table if the table knows it.
    const QString formatted = FormatPostcode(typed, checking).trimmed();
    if (IsValidPostcode(formatted)) {
        if (formatted != typed)
            members.setValue(field, formatted);
        // A postcode the table does not know leaves the place as typed.
        const QString city = CityForPostcode(formatted).trimmed();
        if (!city.isEmpty() && members.hasField(QStringLiteral("PLAATS")) &&
            city != textOf(members, QStringLiteral("PLAATS")))
            members.setValue(QStringLiteral("PLAATS"), city);
        return FieldCheck::pass();
    }
    // With the check on, declining the question fails the field and confirming passes it. With the
    // check off, an invalid code passes silently and is left as typed.
    if (checking && !Prompter::current().confirm(QStringLiteral("De postcode is ongeldig, wilt u voor de postcode\n"
                                                                "in dit venster de controle uitschakelen?")))
        return FieldCheck::fail(QStringLiteral("Postcode ongeldig."));
    return FieldCheck::pass();
}

FieldCheck TdmLeden::CheckHuisnummer(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    const QString number = textOf(members, field).trimmed();
    // A blank number fails here even when the field is not required. For example, "12" passes,
    // while "012" and "" fail.
    if (number.isEmpty() || number.startsWith(u'0'))
        return FieldCheck::fail(QStringLiteral("Eerste positie van Huisnummer mag geen 0 zijn."));
    return FieldCheck::pass();
}

FieldCheck TdmLeden::CheckGeboren(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    const QDate born = members.value(field).toDate();
    // An empty or unreadable date passes; only a date after today fails.
    if (born.isValid() && born > Today())
        return FieldCheck::fail(QStringLiteral("Geboortedatum ligt in de toekomst!"));
    return FieldCheck::pass();
}

FieldCheck TdmLeden::CheckEmail(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    if (!IsValidEmail(textOf(members, field)))
        return FieldCheck::fail(QStringLiteral("Ongeldig emailadres."));
    return FieldCheck::pass();
}

FieldCheck TdmLeden::CheckGeslacht(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    const QString sex = textOf(members, field);
    // Only the first character is tested, so "Man" passes and "X" fails.
    if (!sex.trimmed().isEmpty() && !QStringLiteral("MV ").contains(sex.at(0)))
        return FieldCheck::fail(QStringLiteral("Alleen (M)an, (V)rouw of spatie."));
    return FieldCheck::pass();
}

FieldCheck TdmLeden::CheckContributie(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    const QVariant value = members.value(field);
    // An empty amount is allowed. A Money value is used as it is; any other value is parsed from
    // its text.
    if (!value.isValid() || value.isNull())
        return FieldCheck::pass();
    const std::optional<Money> amount = value.metaType() == QMetaType::fromType<Money>()
                                            ? std::optional<Money>(value.value<Money>())
                                            : Money::parse(value.toString());
    if (!amount)
        return FieldCheck::fail(StoredMessageText(QStringLiteral("GetalFout"), value.toString()));
    // CheckRange returns its own message when the amount is out of range, and an empty text
    // otherwise.
    const QString outOfRange = CheckRange(*amount, 6, false);
    return outOfRange.isEmpty() ? FieldCheck::pass() : FieldCheck::fail(outOfRange);
}

FieldCheck TdmLeden::CheckBgnummer(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    // The account check shows its own message.
    return CheckAccountNumber(textOf(members, field)) ? FieldCheck::pass() : FieldCheck::fail(QString());
}

namespace {

// Puts the stored form of a valid value in the row; the reason otherwise.
FieldCheck storeSepaValue(ClientDataset &members, const QString &field, const SepaCheck &check)
{
    if (!check.ok)
        return FieldCheck::fail(check.error);
    // The row is written only when the stored form differs, so an unchanged valid value does not
    // modify the row.
    if (check.value != textOf(members, field))
        members.setValue(field, check.value);
    return FieldCheck::pass();
}

} // namespace

// The required-field test is skipped here. Whether a blank passes is decided by the free function,
// which is called with :: so the member of the same name does not call itself.
FieldCheck TdmLeden::CheckIban(ClientDataset &members, const QString &field)
{
    if (!members.isEditing() || !members.hasField(field))
        return FieldCheck::pass();
    return storeSepaValue(members, field, ::CheckIban(textOf(members, field)));
}

FieldCheck TdmLeden::CheckBic(ClientDataset &members, const QString &field)
{
    if (!members.isEditing() || !members.hasField(field))
        return FieldCheck::pass();
    return storeSepaValue(members, field, ::CheckBic(textOf(members, field)));
}

FieldCheck TdmLeden::CheckBetaalwijze(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    const QString method = textOf(members, field);
    if (!method.trimmed().isEmpty() && !QStringLiteral("AIK").contains(method.at(0)))
        return FieldCheck::fail(QStringLiteral("De betaalwijze moet K, A of I zijn."));
    return FieldCheck::pass();
}

FieldCheck TdmLeden::CheckBetaalper(ClientDataset &members, const QString &field)
{
    const FieldCheck general = generalCheck(members, field);
    if (!general.ok || !members.isEditing())
        return general;
    const QString period = textOf(members, field).trimmed();
    // Blank fails even when the field is not required.
    if (period.isEmpty() || !SysVars().ValidPeriodLetters().contains(period))
        return FieldCheck::fail(QStringLiteral("De betaalperiode moet J, H, K of M zijn."));
    return FieldCheck::pass();
}

// Works on the AfwAdres dataset. The field name is matched case-insensitively. The postcode goes
// through PostcodeChanged, so it is formatted and the place is filled in as on the member itself.
FieldCheck TdmLeden::CheckAccountHolderField(const QString &field)
{
    if (field.compare(QLatin1String("NUMMER"), Qt::CaseInsensitive) == 0)
        return CheckHuisnummer(AfwAdres, field);
    if (field.compare(QLatin1String("POSTCODE"), Qt::CaseInsensitive) == 0)
        return PostcodeChanged(AfwAdres, field);
    return CheckGeneral(AfwAdres, field);
}

bool TdmLeden::CheckBeforeSave(ClientDataset &members)
{
    if (textOf(members, QStringLiteral("BETAALWIJZE")).trimmed() == QLatin1String("I") &&
        textOf(members, QStringLiteral("BGNUMMER")).trimmed().isEmpty()) {
        ShowStoredMessage(QStringLiteral("BGNRVERPL"));
        return false;
    }
    const QDate cancelled = members.value(QStringLiteral("OPZEGDATUM")).toDate();
    const QDate joined = members.value(QStringLiteral("LID_SINDS")).toDate();
    if (cancelled.isValid() && joined.isValid() && cancelled < joined) {
        Prompter::current().warning(QStringLiteral("Opzegdatum mag niet voor inschrijfdatum liggen."));
        return false;
    }
    return true;
}

// Returns true when the check failed, so callers can stop on it directly. A failure with an empty
// message shows nothing.
bool ShowIfFailed(const FieldCheck &check)
{
    if (check.ok)
        return false;
    if (!check.message.isEmpty())
        Prompter::current().warning(check.message);
    return true;
}
