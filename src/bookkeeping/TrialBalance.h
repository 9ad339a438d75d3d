#pragma once

#include "shared/Connection.h"
#include "shared/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One account of the trial balance: the sums of its journal lines.
struct TrialBalanceLine
{
    QString account;
    QString description;
    Money debit;
    Money credit;

    Money balance() const { return debit - credit; }
};

struct TrialBalance
{
    QList<TrialBalanceLine> lines; // every account, in IREKNR order
    Money totalDebit;
    Money totalCredit;

    // Debits equal credits.
    bool balances() const { return totalDebit == totalCredit; }
};

// The trial balance from the journal, of every line or of the lines dated
// in one year.
std::optional<TrialBalance> ComputeTrialBalance(Connection &connection, std::optional<int> year, QString *error);

// An account whose running totals differ from the sums of its lines.
struct TotalsMismatch
{
    QString account;
    Money storedDebit;
    Money storedCredit;
    Money lineDebit;
    Money lineCredit;
};

std::optional<QList<TotalsMismatch>> AccountsOutOfStep(Connection &connection, QString *error);

// The trial balance as text: a header, one line per account with its
// debit, credit and balance, the totals, and a last line saying whether the
// journal balances.
QStringList TrialBalanceText(const TrialBalance &balance, const QList<TotalsMismatch> &outOfStep);
