#pragma once

#include "shared/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// The rules the member card applies on every save and scroll, free of
// widgets: the change code, the federation status, and the contribution the
// card shows per payment period.

// What the change code depends on. The old flags and code only count for a
// changed row that was modified.
struct ChangeCodeInputs
{
    bool isNew = false;
    bool modified = false;
    bool oldFederation = false;
    bool oldCancelled = false;
    bool newFederation = false;
    bool newCancelled = false;
    QString oldCode = QStringLiteral("0");
};

// The new GEWIJZIGD of a saved member.
int ComputeChangeCode(const ChangeCodeInputs &inputs);

// The old code as the change-code table reads it: GEWIJZIGD as text when it
// is not 0 on a modified row, else "0".
QString OldChangeCode(bool modified, const QVariant &oldGewijzigd);

// BONDSSTATUS: where the member's last change to the federation stands.
namespace FederationStatus {
inline constexpr int Processed = 0; // also an empty status
inline constexpr int ToSend = 1;
inline constexpr int Sent = 2;
inline constexpr int InProgress = 3;
inline constexpr int RefusedByFederation = 4;
inline constexpr int RefusedNsd = 5;
// Sent on and not yet answered: a new change had better wait.
inline bool IsPending(int status)
{
    return status >= ToSend && status <= InProgress;
}
} // namespace FederationStatus

// BONDSSTATUS after a save: ToSend, or Processed when the exchange is on and
// the member is and was no federation member.
int ComputeFederationStatus(bool kolibri, bool isNew, const QVariant &oldBondslid, const QVariant &newBondslid);

// The text of a BONDSSTATUS ("Verwerkt" for an empty status).
QString FederationStatusText(const QVariant &status);
// Whether the status is a refusal whose details can be shown.
bool FederationStatusHasDetails(const QVariant &status);

// Whole years between birth and today; no date of birth counts as 1-1-1900.
int MemberAge(const QDate &birth, const QDate &today);

struct AgeGroup
{
    int from = 0;
    Money contribution;
};

// Everything the contribution display looks at, already read.
struct ContributionInputs
{
    Money personalAmount;
    bool amountCodeFound = false;
    Money amountCodeContribution;
    bool ageContribution = true;
    QList<AgeGroup> ageGroups; // ordered by VANAF
    int age = 0;
    Money groupContribution;
    bool useGroups = false;
    bool groupsWithAmountCode = false;
    bool groupsWithAge = false;
    int periodCount = 0;
};

// The yearly amount divided over the periods, rounded to cents; zero means
// the card shows nothing.
Money ContributionPerPeriod(const ContributionInputs &inputs);

// The period of a payment-period letter: its name and number of periods a
// year (count 0 when the letter matches none).
struct PaymentPeriod
{
    QString name;
    int count = 0;
};
PaymentPeriod PeriodForLetter(const QString &letter, const QList<QStringList> &periods);
