#pragma once

#include "shared/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <array>

// How the club computes contributions, as read at the start of a run.
struct ContributionSettings
{
    bool ageContribution = true;       // "Diversen"/"LeeftijdsContributie"
    bool groupsWithAge = false;        // "Diversen"/"GroepenContributie"
    bool groupsWithAmountCode = false; // "Diversen"/"GroepenBContributie"
    bool useGroups = false;            // "Diversen"/"UseGroepen"
    std::array<QString, 4> periodLetters{QStringLiteral("J"), QStringLiteral("H"), QStringLiteral("K"),
                                         QStringLiteral("M")};
    std::array<QString, 4> periodNames{QStringLiteral("Jaar"), QStringLiteral("Half jaar"), QStringLiteral("Kwartaal"),
                                       QStringLiteral("Maand")};
    std::array<int, 4> periodCounts{1, 2, 4, 12};
    std::array<QString, 4> shortDescriptions;    // "KorteOmschr"/period name
    std::array<QString, 4> longDescriptions;     // "LangeOmschr"/period name
    QString feeAccount = QStringLiteral("8010"); // "Boekhouding"/"InschrijfReknr"

    // The position (0..3) of a payment-period letter, -1 when it is none of them.
    int periodIndex(const QString &letter) const;
};

// Reads the settings of the default connection's store.
ContributionSettings ReadContributionSettings();

struct AmountCode
{
    Money contribution;
    Money fee;
};

struct AgeGroupRate
{
    int from = 0; // VANAF
    Money contribution;
    Money fee;
};

struct GroupContribution
{
    QString code;
    Money contribution;
};

// The code tables a run reads once: amount codes by upper-case code, age
// groups ordered by VANAF, the groups of each member by RECORD_ID.
struct ContributionTables
{
    QHash<QString, AmountCode> amountCodes;
    QList<AgeGroupRate> ageGroups;
    QHash<qint64, QList<GroupContribution>> groupsOfMember;

    // The age rule counts only when it is switched on and an age group exists.
    bool ageRuleEffective(const ContributionSettings &settings) const
    {
        return settings.ageContribution && !ageGroups.isEmpty();
    }
    // Whether any amount code, or (with the age rule in effect) any age
    // group, charges a registration fee.
    bool feeCanOccur(const ContributionSettings &settings) const;
};

// What the calculation reads of one member.
struct ContributionMember
{
    qint64 recordId = 0;
    Money personalAmount; // CONTRIBUTIE
    QString amountCode;   // BEDRAGCODE
    QDate born;           // GEBOREN
    QDate joined;         // LID_SINDS
    QString period;       // BETAALPER
};

// The dates and surcharge of the contribution page.
struct ContributionDates
{
    QDate ageReference;     // "Datum ter bepaling van de leeftijd"
    QDate registrationDate; // fee for members who joined after it
    bool feeCanOccur = false;
    Money surcharge;
};

// One member's invoice share: nothing when the yearly amount is not above 0.
struct MemberAmount
{
    bool invoiced = false;
    Money periodAmount; // the yearly amount over the period count, plus the surcharge
    Money fee;          // registration fee, not divided
    QString description;
    QString error; // the member's period cannot be divided
};

// Age in whole years at the reference date; no birth date counts as
// 1-1-1900; never below 0; one less while the birthday has not come yet.
int AgeAt(const QDate &born, const QDate &reference);

// The age group of an age: the highest VANAF not above it, else the lowest.
const AgeGroupRate *AgeGroupFor(const QList<AgeGroupRate> &groups, int age);

// The contribution of one member for one period (personal amount, else
// amount code with its groups, else age group with its groups, then the
// registration fee), rounded to cents half to even.
MemberAmount ComputeMemberAmount(const ContributionMember &member, const ContributionTables &tables,
                                 const ContributionSettings &settings, const ContributionDates &dates);

// A line description of at most 40 characters: a longer one is cut to 38
// and ends in "..".
QString CutLineDescription(const QString &text);
