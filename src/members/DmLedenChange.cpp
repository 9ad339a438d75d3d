// The save of a member that a user changed or added (member card, member
// list), and the mark, which is no change of the member.

#include "DmLeden.h"

#include "CardData.h"
#include "CardRules.h"
#include "MemberCardRules.h"

#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/MemberRules.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"
#include "shared/TextRules.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString lidnr = QStringLiteral("LIDNR");
const QString bondslid = QStringLiteral("BONDSLID");
const QString afmelddatum = QStringLiteral("AFMELDDATUM");
const QString aanmelddatum = QStringLiteral("AANMELDDATUM");

bool isSet(const QVariant &value)
{
    return value.isValid() && value.toLongLong() != 0;
}

// The fields the save rules set; put back when the write fails, so that a
// second attempt decides again from what the user left.
const QStringList ruleFields = {QStringLiteral("BONDSSTATUS"), QStringLiteral("GEWIJZIGD"), afmelddatum, aanmelddatum};

} // namespace

MemberChangeResult TdmLeden::SaveMemberChange(ClientDataset &members, const MemberChangeOptions &options)
{
    MemberChangeResult result;
    if (!members.isEditing())
        return result;
    const bool isNew = members.state() == DatasetState::Insert;
    const bool modified = !isNew && (members.isModified() || options.countsAsModified);
    if (!isNew && !modified) {
        // Nothing changed: nothing is written and nothing is sent to the federation.
        members.cancel();
        result.outcome = MemberChangeResult::Outcome::Unchanged;
        return result;
    }
    QVariantHash before;
    for (const QString &name : ruleFields)
        if (members.hasField(name))
            before.insert(name, members.value(name));
    bool reactivation = false;
    result.focusField = prepareMemberChange(members, isNew, modified, &reactivation);
    if (!result.focusField.isEmpty())
        return result;
    MemberSaveOptions save;
    save.passThrough = options.passThrough;
    save.reactivation = reactivation;
    save.readBack = options.readBack;
    const bool posted = PostMember(members, save);
    if (!posted) {
        for (auto value = before.cbegin(); value != before.cend(); ++value)
            members.setValue(value.key(), value.value());
        return result;
    }
    result.outcome = MemberChangeResult::Outcome::Saved;
    return result;
}

// The checks and rules of a save, short of writing; the field to focus when
// refused (the reason shown), else empty.
QString TdmLeden::prepareMemberChange(ClientDataset &members, bool isNew, bool modified, bool *reactivation)
{
    // The number as it is stored, also when the field was never left.
    if (members.hasField(lidnr) && !IsBlank(members.value(lidnr)))
        members.setValue(lidnr,
                         NormaliseMemberNumber(members.value(lidnr).toString(), AlphanumericNumbers().value_or(false)));
    if (const QString field = CheckMemberRecord(members); !field.isEmpty())
        return field;
    if (isNew) {
        if (!takeFreeMemberNumber(members))
            return lidnr;
        if (SameMemberExists(connection(), members) &&
            !AskConfirmation(MemberDisplayName(MemberNameStyle::SurnameFirst, &members) + u'\n' +
                             QStringLiteral("bestaat al. Toch opslaan")))
            return QStringLiteral("NAAM");
    } else if (ShowIfFailed(CheckLidnr(members))) {
        return lidnr;
    }
    ApplyMemberSaveRules(members, isNew, modified, reactivation);
    return QString();
}

QString TdmLeden::CheckMemberRecord(ClientDataset &members)
{
    const bool federation = isSet(members.value(bondslid));
    const auto filled = [&](const char *name) { return !IsBlank(members.value(QString::fromLatin1(name))); };
    bool complete = filled("NAAM") && filled("STRAAT") && filled("POSTCODE") && filled("PLAATS") &&
                    members.value(QStringLiteral("HUISNUMMER")).toLongLong() >= 1 && filled("LIDNR");
    if (complete && federation) {
        const QString sex = members.value(QStringLiteral("GESLACHT")).toString();
        complete = filled("VOORLETTERS") && members.value(QStringLiteral("GEBOREN")).toDate().isValid() &&
                   (sex == QLatin1String("M") || sex == QLatin1String("V"));
        if (complete && Ini().bond.kolibri && !members.value(aanmelddatum).toDate().isValid())
            members.setValue(aanmelddatum, Today());
    }
    if (!complete) {
        ShowStoredMessage(QStringLiteral("NaamVerpl"));
        return QStringLiteral("NAAM");
    }
    if (!CheckBeforeSave(members))
        return QStringLiteral("BGNUMMER");
    for (const QString &field : {QStringLiteral("IBAN"), QStringLiteral("BIC")})
        if (ShowIfFailed(field == QLatin1String("IBAN") ? CheckIban(members) : CheckBic(members)))
            return field;
    if (federation && Ini().bond.kolibri)
        return checkRequiredFederationColumns(members);
    return QString();
}

// The columns the federation requires: NOT NULL in its table, or a yes/no
// its schema makes mandatory. Each one left empty is named; the first of
// them is returned, empty when none is missing.
QString TdmLeden::checkRequiredFederationColumns(ClientDataset &members)
{
    QStringList required;
    if (TableExists(connection(), QStringLiteral("BNDLEDEN"))) {
        QSqlQuery query = connection().query();
        query.setForwardOnly(true);
        if (query.exec(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                      "WHERE RDB$RELATION_NAME = 'BNDLEDEN' AND RDB$NULL_FLAG = 1 "
                                      "AND RDB$FIELD_POSITION > 0 ORDER BY RDB$FIELD_POSITION")))
            while (query.next())
                required.append(query.value(0).toString());
    }
    if (const MemberFieldDefinitions &definitions = FieldDefinitions(); definitions.hasFederationColumns())
        for (const MemberFieldDefinition &definition : definitions.federation)
            if (definition.visible && !required.contains(definition.name) &&
                FederationControlFor(FederationElementOf(definition.name)).kind ==
                    FederationFieldControl::Kind::YesNoCombo)
                required.append(definition.name);
    QStringList missing;
    for (const QString &column : std::as_const(required))
        if (members.hasField(column) && IsBlank(members.value(column)))
            missing.append(column);
    // The federation's schema marks required elements too.
    for (const MemberFieldDefinition &field : FieldDefinitions().federation) {
        const auto element = FederationElementOf(field.name);
        if (element && element->minOccurs >= 1 && members.hasField(field.name) && !missing.contains(field.name) &&
            IsBlank(members.value(field.name)))
            missing.append(field.name);
    }
    for (const QString &column : std::as_const(missing))
        Prompter::current().warning(RequiredFieldMessage(column));
    return missing.value(0);
}

// A number another workstation took since it was proposed is replaced by the
// next free one, and the user is told before anything is written.
bool TdmLeden::takeFreeMemberNumber(ClientDataset &members)
{
    const QString number = members.value(lidnr).toString();
    if (number.trimmed().isEmpty() || !MemberNumberExists(number))
        return true;
    const QString next = NextMemberNumber();
    members.setValue(lidnr, next);
    Prompter::current().warning(QStringLiteral("Lidnummer %1 komt al voor. Het eerstvolgende vrije nummer %2 is "
                                               "ingevuld; sla het lid opnieuw op.")
                                    .arg(number.trimmed(), next.trimmed()));
    return false;
}

void TdmLeden::ApplyMemberSaveRules(ClientDataset &members, bool isNew, bool modified, bool *reactivation)
{
    const bool kolibri = Ini().bond.kolibri;
    const QVariant oldBondslid = isNew ? QVariant(0) : members.oldValue(bondslid);
    const QVariant federationFlag = members.value(bondslid);
    members.setValue(QStringLiteral("BONDSSTATUS"),
                     ComputeFederationStatus(kolibri, isNew, oldBondslid, federationFlag));

    ChangeCodeInputs inputs;
    inputs.isNew = isNew;
    inputs.modified = modified;
    inputs.oldFederation = modified && isSet(oldBondslid);
    inputs.oldCancelled = modified && members.oldValue(QStringLiteral("OPZEGDATUM")).toDate().isValid();
    inputs.newFederation = isSet(federationFlag);
    inputs.newCancelled = members.value(QStringLiteral("OPZEGDATUM")).toDate().isValid();
    inputs.oldCode = OldChangeCode(modified, members.oldValue(QStringLiteral("GEWIJZIGD")));
    members.setValue(QStringLiteral("GEWIJZIGD"), ComputeChangeCode(inputs));

    // Federation dates belong to the exchange with the federation: without
    // it, nobody joins or leaves the federation by a save.
    *reactivation = false;
    if (!kolibri)
        return;
    const bool federationNow = isSet(federationFlag);
    const bool federationBefore = isSet(oldBondslid);
    const QDate leaving = members.value(afmelddatum).toDate();
    if (!federationNow && federationBefore && !leaving.isValid())
        members.setValue(afmelddatum, Today());
    if (federationNow && !federationBefore && leaving.isValid()) {
        *reactivation = leaving >= Today();
        members.setValue(afmelddatum, QVariant());
    }
}

// A post that did not come through a save of the member (the dataset moved
// or was read again while a member was being edited) gets the same checks
// and rules as one.
bool TdmLeden::implicitSave(ClientDataset &members)
{
    const bool isNew = members.state() == DatasetState::Insert;
    const bool modified = !isNew && members.isModified();
    if (!isNew && !modified)
        return true;
    bool reactivation = false;
    if (!prepareMemberChange(members, isNew, modified, &reactivation).isEmpty())
        return false;
    saveOptions = MemberSaveOptions();
    saveOptions.reactivation = reactivation;
    const bool saved = saveMember(members);
    saveOptions = MemberSaveOptions();
    return saved;
}

bool TdmLeden::ToggleMark(ClientDataset &members)
{
    const QString mark = QStringLiteral("GEMERKT");
    if (!members.isOpen() || members.isEmpty() || members.isEditing() || !members.hasField(mark))
        return false;
    const QVariant recordId = members.value(QStringLiteral("RECORD_ID"));
    const int marked = isSet(members.value(mark)) ? 0 : -1;
    Transaction transaction(connection());
    QSqlQuery query = connection().query();
    query.prepare(QStringLiteral("UPDATE LEDEN SET GEMERKT = ? WHERE RECORD_ID = ?"));
    query.addBindValue(marked);
    query.addBindValue(recordId);
    if (!transaction.isActive() || !query.exec() || !transaction.commit()) {
        const QString error = DatabaseErrorText(query.lastError());
        transaction.rollback();
        Prompter::current().warning(QStringLiteral("Het merkteken is niet opgeslagen.\n") + error);
        return false;
    }
    pendingRows[recordId.toLongLong()] = {{mark, marked}};
    applyPendingRows(members);
    return true;
}
