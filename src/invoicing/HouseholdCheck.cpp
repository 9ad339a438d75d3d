/*
 * Walks the members of a selection grouped by address and gives residents who pay through the
 * first resident of their address that resident's payment period and method. The member dataset is
 * sorted by postcode, house number, HOOFDBEW and record id, so each address forms one run. The
 * first record of a run becomes the reference only when its MEDEBEW flag is set, and every later
 * record of that run is compared with it. Each mismatch is put to the user in turn, and an
 * accepted change is saved at once through the member module.
 */
#include "HouseholdCheck.h"

#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "members/MemberRecordRules.h"
#include "selections/ApplySelection.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"
#include "shared/Prompter.h"

namespace {

// The reference resident's values, which every later record at the same address is compared with.
struct MainResident
{
    QString name;
    QString period;
    QString method;
    QString account;
};

QString text(const ClientDataset &members, const char *field)
{
    return members.value(QString::fromLatin1(field)).toString().trimmed();
}

QString fullName(const ClientDataset &members)
{
    return MemberDisplayName(MemberNameStyle::InitialsFirst, text(members, "NAAM"), text(members, "VOORLETTERS"),
                             text(members, "TUSSENVOEGSEL"));
}

QString addressOf(const ClientDataset &members)
{
    // Key of an address run: postcode and house number, upper-cased so that a difference in case
    // does not split a run, joined by a bar.
    return text(members, "POSTCODE").toUpper() + u'|' + text(members, "NUMMER").toUpper();
}

} // namespace

bool RunHouseholdCheck(TdmLeden &data, const std::optional<SelectionResult> &selection,
                       const QString &selectionDescription, Progress *progress, QString *error)
{
    ClientDataset members(QStringLiteral("ControleLeden"));
    data.PrepareMemberDataset(members);
    if (!data.OpenMemberDataset(members, data.BuildMemberQuery(true))) {
        *error = members.lastError();
        return false;
    }
    // The selection is applied only when it has a condition or is a group selection; otherwise
    // every member the query returns is checked.
    if (selection && (!selection->condition.trimmed().isEmpty() || selection->isGroupSelection()) &&
        !ApplySelection(members, *selection)) {
        *error = QStringLiteral("De selectie %1 kan niet worden gebruikt.").arg(selection->description);
        return false;
    }
    members.setIndexFieldNames(QStringLiteral("POSTCODE;NUMMER;HOOFDBEW;RECORD_ID"));
    if (progress)
        progress->Start(QStringLiteral("Controle-run (%1)").arg(selectionDescription), true, members.recordCount(),
                        false);
    QString address;
    std::optional<MainResident> head;
    for (bool more = members.first(); more && !members.eof(); more = members.next()) {
        if (progress) {
            progress->Step();
            if (progress->Cancelled())
                break;
        }
        // A new address starts a run. Its first record is never compared itself; it only sets the
        // reference or, without MEDEBEW, clears it so the whole run is skipped.
        if (addressOf(members) != address) {
            address = addressOf(members);
            head.reset();
            if (DbToBool(members.value(QStringLiteral("MEDEBEW")).toLongLong()))
                head = MainResident{fullName(members), text(members, "BETAALPER"), text(members, "BETAALWIJZE"),
                                    text(members, "BGNUMMER")};
            continue;
        }
        if (!head)
            continue;
        const QString account = text(members, "BGNUMMER");
        // A resident whose own account differs from the reference's is treated as paying
        // separately and left alone; an empty account counts as paying through the reference.
        if (!account.isEmpty() && account != head->account)
            continue;
        if (text(members, "BETAALPER") == head->period && text(members, "BETAALWIJZE") == head->method)
            continue;
        const PromptAnswer answer = Prompter::current().yesNoCancel(
            QStringLiteral("De hoofdbewoner van ") + fullName(members) + u'\r' + QStringLiteral("is ") + head->name +
            u'\r' + QStringLiteral("De betaalperiode en/of betaalwijze zijn niet gelijk aan") + u'\r' +
            QStringLiteral("elkaar. Het systeem gebruikt de gegevens van de hoofdbewoner") + u'\r' +
            QStringLiteral("Gegevens van de medebewoner aanpassen"));
        // Cancel stops the whole check and returns false with error left unset.
        if (answer == PromptAnswer::Cancel) {
            if (progress)
                progress->Finish();
            return false;
        }
        if (answer == PromptAnswer::No)
            continue;
        members.edit();
        members.setValue(QStringLiteral("BETAALPER"), head->period);
        members.setValue(QStringLiteral("BETAALWIJZE"), head->method);
        if (head->method == QLatin1String("I") && account.isEmpty())
            members.setValue(QStringLiteral("BGNUMMER"), head->account);
        MemberSaveOptions options;
        options.followAddressChange = false;
        options.determineMainResident = false;
        // On a failed save the edit is cancelled and the check stops with the member's name in the
        // error.
        if (!data.PostMember(members, options)) {
            members.cancel();
            *error = QStringLiteral("%1 kon niet worden aangepast.").arg(fullName(members));
            if (progress)
                progress->Finish();
            return false;
        }
    }
    if (progress)
        progress->Finish();
    return true;
}
