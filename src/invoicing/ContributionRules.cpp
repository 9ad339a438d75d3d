/*
 * Works out one member's contribution for one invoice period, using settings and code tables that
 * are read once per run. ReadContributionSettings fills in the period letters, period counts and
 * descriptions from stored settings. ComputeMemberAmount picks a yearly amount in a fixed order:
 * personal amount, then amount code, then age group. It may add group contributions, divides the
 * result by the period count, adds the surcharge and, for recent joiners, the registration fee.
 * AgeAt and AgeGroupFor choose the age group, and CutLineDescription fits the resulting text onto
 * an invoice line.
 */
#include "ContributionRules.h"

#include "core/QrxSysteemVar.h"

namespace {

const QString diversen = QStringLiteral("Diversen");

void addGroups(const ContributionTables &tables, qint64 recordId, Money *yearly, QString *description)
{
    QString codes;
    for (const GroupContribution &group : tables.groupsOfMember.value(recordId)) {
        if (group.contribution.isZero())
            continue;
        *yearly += group.contribution;
        codes += group.code.trimmed() + u'/';
    }
    // Drops the trailing separator; when no group pays, the description is left unchanged.
    if (codes.endsWith(u'/'))
        codes.chop(1);
    *description += codes;
}

} // namespace

int ContributionSettings::periodIndex(const QString &letter) const
{
    const QString wanted = letter.trimmed();
    // An empty letter is rejected, so a period whose configured letter is empty never matches an
    // empty BETAALPER.
    if (wanted.isEmpty())
        return -1;
    // Case-insensitive; if two periods share a letter, the first one wins.
    for (int i = 0; i < 4; ++i)
        if (periodLetters[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

ContributionSettings ReadContributionSettings()
{
    TQrxSysteemVar &vars = SysVars();
    ContributionSettings settings;
    settings.ageContribution = vars.GetBool(diversen, QStringLiteral("LeeftijdsContributie"), true);
    settings.groupsWithAge = vars.GetBool(diversen, QStringLiteral("GroepenContributie"), false);
    settings.groupsWithAmountCode = vars.GetBool(diversen, QStringLiteral("GroepenBContributie"), false);
    settings.useGroups = vars.GetBool(diversen, QStringLiteral("UseGroepen"), false);
    for (int i = 0; i < 4; ++i) {
        // The stored period settings are numbered 1 to 4; here they sit at indices 0 to 3.
        settings.periodLetters[i] = vars.PeriodSetting(TQrxSysteemVar::PeriodKind::Letter, i + 1).trimmed();
        settings.periodNames[i] = vars.PeriodSetting(TQrxSysteemVar::PeriodKind::Name, i + 1).trimmed();
        bool ok = false;
        const int count = vars.PeriodSetting(TQrxSysteemVar::PeriodKind::InvoicesPerYear, i + 1).trimmed().toInt(&ok);
        // A count that does not parse becomes 0, which ComputeMemberAmount reports as an error for
        // that period's members instead of dividing by it.
        settings.periodCounts[i] = ok ? count : 0;
        // Descriptions are looked up under the period name just read, not under its letter.
        settings.shortDescriptions[i] =
            vars.GetString(QStringLiteral("KorteOmschr"), settings.periodNames[i], QString()).trimmed();
        settings.longDescriptions[i] =
            vars.GetString(QStringLiteral("LangeOmschr"), settings.periodNames[i], QString()).trimmed();
    }
    settings.feeAccount =
        vars.GetString(QStringLiteral("Boekhouding"), QStringLiteral("InschrijfReknr"), QStringLiteral("8010"))
            .trimmed();
    return settings;
}

bool ContributionTables::feeCanOccur(const ContributionSettings &settings) const
{
    for (const AmountCode &code : amountCodes)
        if (!code.fee.isZero())
            return true;
    if (ageRuleEffective(settings))
        for (const AgeGroupRate &group : ageGroups)
            if (!group.fee.isZero())
                return true;
    return false;
}

int AgeAt(const QDate &born, const QDate &reference)
{
    const QDate birth = born.isValid() ? born : QDate(1900, 1, 1);
    int age = std::max(0, reference.year() - birth.year());
    const bool birthdayLater =
        birth.month() > reference.month() || (birth.month() == reference.month() && birth.day() > reference.day());
    // The age != 0 test keeps the result at 0 when the birth year is the reference year or later,
    // instead of going to -1. Example: born in June, reference in January 24 years later: 24 - 1 =
    // 23.
    if (age != 0 && birthdayLater)
        --age;
    return age;
}

const AgeGroupRate *AgeGroupFor(const QList<AgeGroupRate> &groups, int age)
{
    const AgeGroupRate *chosen = nullptr;
    // The first pass takes the highest VANAF not above the age; with equal VANAF the first one is
    // kept. The second pass handles an age below every group. The result is null only when groups
    // is empty, which ComputeMemberAmount avoids by asking ageRuleEffective first.
    for (const AgeGroupRate &group : groups)
        if (group.from <= age && (!chosen || group.from > chosen->from))
            chosen = &group;
    if (chosen)
        return chosen;
    for (const AgeGroupRate &group : groups)
        if (!chosen || group.from < chosen->from)
            chosen = &group;
    return chosen;
}

MemberAmount ComputeMemberAmount(const ContributionMember &member, const ContributionTables &tables,
                                 const ContributionSettings &settings, const ContributionDates &dates)
{
    MemberAmount result;
    Money yearly;
    Money fee;
    QString description;
    const QString code = member.amountCode.trimmed().toUpper();
    // A positive personal amount overrides both the code and the age rule, and brings no fee and
    // no groups.
    if (member.personalAmount > Money()) {
        yearly = member.personalAmount;
        description = QStringLiteral("Bedrag uit veld CONTRIBUTIE");
    } else if (!code.isEmpty() && tables.amountCodes.contains(code)) {
        const AmountCode &rate = tables.amountCodes.value(code);
        yearly = rate.contribution;
        description = code + u' ';
        fee = rate.fee;
        if (settings.useGroups && settings.groupsWithAmountCode)
            addGroups(tables, member.recordId, &yearly, &description);
    } else {
        if (tables.ageRuleEffective(settings)) {
            const AgeGroupRate *group = AgeGroupFor(tables.ageGroups, AgeAt(member.born, dates.ageReference));
            // A group with a zero contribution sets no amount or text, but its fee is still kept
            // below.
            if (!group->contribution.isZero()) {
                yearly = group->contribution;
                description = QStringLiteral("Vanaf %1 jaar ").arg(group->from);
            }
            fee = group->fee;
        }
        if (settings.useGroups && settings.groupsWithAge)
            addGroups(tables, member.recordId, &yearly, &description);
    }
    // Nothing is invoiced, and no error is given, when the yearly amount is not positive, even if
    // a fee applies.
    if (yearly <= Money())
        return result;
    const int index = settings.periodIndex(member.period);
    const int count = index >= 0 ? settings.periodCounts[index] : 0;
    if (count < 1) {
        result.error = QStringLiteral("De betaalperiode \"%1\" heeft geen geldig aantal perioden per jaar.")
                           .arg(member.period.trimmed());
        return result;
    }
    result.invoiced = true;
    // Example: yearly 100.00 with 12 periods gives 8.33 plus the surcharge. The fee is not
    // divided.
    result.periodAmount = yearly.scaledBy(1, count) + dates.surcharge;
    // The fee needs both dates to be valid and the member to have joined strictly after the
    // registration date.
    if (!fee.isZero() && dates.feeCanOccur && member.joined.isValid() && dates.registrationDate.isValid() &&
        member.joined > dates.registrationDate) {
        result.fee = fee;
        description = description.trimmed() + QStringLiteral("+ Inschr ") + fee.toDisplayString();
    }
    result.description = description.trimmed();
    return result;
}

QString CutLineDescription(const QString &text)
{
    // Example: a 45-character text becomes its first 38 characters plus "..", 40 in all. A text of
    // exactly 40 is kept.
    return text.size() > 40 ? text.left(38) + QStringLiteral("..") : text;
}
