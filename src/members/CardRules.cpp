/*
 * Pure rules, without database or widgets, that the member card applies on save and scroll.
 * ComputeChangeCode chooses the new GEWIJZIGD from the old and new federation and cancellation
 * flags, and OldChangeCode prepares its old-code input. ComputeFederationStatus,
 * FederationStatusText and FederationStatusHasDetails cover BONDSSTATUS. MemberAge,
 * ContributionPerPeriod and PeriodForLetter turn the inputs ReadContributionInputs gathers into
 * the amount shown per payment period.
 */
#include "CardRules.h"

#include "MemberRecordRules.h"

namespace {

bool isFederationMember(const QVariant &bondslid)
{
    // A null BONDSLID or one that reads as 0 (including non-numeric text) counts as no federation
    // member.
    return bondslid.isValid() && bondslid.toLongLong() != 0;
}

bool oldCodeIs(const ChangeCodeInputs &in, int code)
{
    // Compared as text, so the old code must be exactly the decimal form; "03" would not match 3.
    return in.oldCode == QString::number(code);
}

int changeCodeForFederationMember(const ChangeCodeInputs &in)
{
    // Cancelling a member whose old code is still Registration gives ChangedNotForFederation
    // instead of Deregistration.
    if (!in.oldCancelled && in.newCancelled)
        return oldCodeIs(in, ChangeCode::Registration) ? ChangeCode::ChangedNotForFederation
                                                       : ChangeCode::Deregistration;
    // Undoing a cancellation while a Deregistration is pending gives Change; otherwise the member
    // is registered again.
    if (in.oldCancelled && !in.newCancelled)
        return oldCodeIs(in, ChangeCode::Deregistration) ? ChangeCode::Change : ChangeCode::Registration;
    // Without a cancellation change, Nothing becomes Change and any other pending code is kept as
    // it is.
    if (oldCodeIs(in, ChangeCode::Nothing))
        return ChangeCode::Change;
    return in.oldCode.toInt();
}

} // namespace

int ComputeChangeCode(const ChangeCodeInputs &in)
{
    // A new row ignores every old input.
    if (in.isNew)
        return in.newFederation ? ChangeCode::Registration : ChangeCode::ChangedNotForFederation;
    // An unmodified row keeps its old code, e.g. "0" gives 0.
    if (!in.modified)
        return in.oldCode.toInt();
    // Joining or leaving the federation is decided before any change of cancellation, which only
    // changeCodeForFederationMember looks at.
    if (!in.oldFederation && in.newFederation)
        return in.newCancelled ? ChangeCode::ChangedNotForFederation : ChangeCode::Registration;
    if (in.oldFederation && !in.newFederation)
        return oldCodeIs(in, ChangeCode::Registration) ? ChangeCode::ChangedNotForFederation
                                                       : ChangeCode::Deregistration;
    if (!in.oldFederation && !in.newFederation)
        return oldCodeIs(in, ChangeCode::Deregistration) ? ChangeCode::Deregistration
                                                         : ChangeCode::ChangedNotForFederation;
    return changeCodeForFederationMember(in);
}

QString OldChangeCode(bool modified, const QVariant &oldGewijzigd)
{
    // Modified with GEWIJZIGD 2 gives "2"; modified with a null or 0 gives "0"; unmodified gives
    // "0" whatever is stored.
    if (!modified || !oldGewijzigd.isValid() || oldGewijzigd.toLongLong() == 0)
        return QStringLiteral("0");
    return QString::number(oldGewijzigd.toLongLong());
}

int ComputeFederationStatus(bool kolibri, bool isNew, const QVariant &oldBondslid, const QVariant &newBondslid)
{
    // With the exchange off, every save is ToSend.
    if (!kolibri)
        return FederationStatus::ToSend;
    if (isNew && !isFederationMember(newBondslid))
        return FederationStatus::Processed;
    // Processed only when the member is not, and for an existing row was not, a federation member;
    // a new row is judged on the new value alone.
    if (!isNew && !isFederationMember(oldBondslid) && !isFederationMember(newBondslid))
        return FederationStatus::Processed;
    return FederationStatus::ToSend;
}

QString FederationStatusText(const QVariant &status)
{
    // The index is the status code, so the table follows Processed 0 to RefusedNsd 5 exactly.
    static const char *const texts[] = {"Verwerkt",       "Te verzenden",   "Verzonden",
                                        "In behandeling", "Afgekeurd Bond", "Afgekeurd NSD"};
    // An empty or blank status reads as "Verwerkt"; a code outside 0 to 5 gives an empty text.
    if (!status.isValid() || status.toString().trimmed().isEmpty())
        return QString::fromLatin1(texts[0]);
    const int code = status.toInt();
    if (code < FederationStatus::Processed || code > FederationStatus::RefusedNsd)
        return QString();
    return QString::fromLatin1(texts[code]);
}

bool FederationStatusHasDetails(const QVariant &status)
{
    const int code = status.toInt();
    return status.isValid() && (code == FederationStatus::RefusedByFederation || code == FederationStatus::RefusedNsd);
}

int MemberAge(const QDate &birth, const QDate &today)
{
    // Without a birth date the age counts from 1-1-1900, which lands in the highest age group.
    const QDate born = birth.isValid() ? birth : QDate(1900, 1, 1);
    int age = today.year() - born.year();
    // One year less while this year's birthday is still ahead; someone born on 29 February is
    // counted a year younger on 28 February of a non-leap year.
    if (today.month() < born.month() || (today.month() == born.month() && today.day() < born.day()))
        --age;
    return age;
}

namespace {

Money ageGroupContribution(const QList<AgeGroup> &groups, int age)
{
    if (groups.isEmpty())
        return Money();
    // Takes the last group whose lower bound is at or below the age, which needs groups ordered by
    // VANAF: groups from 0, 18 and 65 give 18 for age 30. An age below every bound falls back to
    // the first group.
    const AgeGroup *chosen = &groups.first();
    for (const AgeGroup &group : groups)
        if (group.from <= age)
            chosen = &group;
    return chosen->contribution;
}

Money yearlyAmount(const ContributionInputs &in)
{
    // Precedence: personal amount, then amount code (plus groups), then age group (plus groups).
    if (in.personalAmount > Money())
        return in.personalAmount;
    if (in.amountCodeFound) {
        Money amount = in.amountCodeContribution;
        if (in.groupsWithAmountCode && in.useGroups)
            amount += in.groupContribution;
        return amount;
    }
    // No amount code and no age contribution: zero, so the card shows nothing.
    if (!in.ageContribution)
        return Money();
    Money amount = ageGroupContribution(in.ageGroups, in.age);
    if (in.groupsWithAge && in.useGroups)
        amount += in.groupContribution;
    return amount;
}

} // namespace

Money ContributionPerPeriod(const ContributionInputs &inputs)
{
    const Money amount = yearlyAmount(inputs);
    // Divides by the period count, e.g. 120.00 over 4 periods gives 30.00; a count of 0 or 1
    // leaves the yearly amount unchanged.
    if (!amount.isZero() && inputs.periodCount > 1)
        return amount.scaledBy(1, inputs.periodCount);
    return amount;
}

PaymentPeriod PeriodForLetter(const QString &letter, const QList<QStringList> &periods)
{
    // The first period whose letter matches case-insensitively wins; rows with fewer than three
    // entries are skipped, an empty letter matches none, and a non-numeric count reads as 0.
    for (const QStringList &period : periods)
        if (period.size() >= 3 && !letter.isEmpty() && period.at(0).compare(letter, Qt::CaseInsensitive) == 0)
            return {period.at(1), period.at(2).toInt()};
    return {};
}
