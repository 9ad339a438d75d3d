#pragma once

#include "shared/Connection.h"
#include "shared/Money.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One ledger account in the consistency check: its running totals and the
// sums of its journal lines.
struct ConsistencyRow
{
    QString account;     // REKNR
    QString description; // OMSCHR
    Money ledgerDebit;   // GRBDEBET
    Money ledgerCredit;  // GRBCREDIT
    int lineCount = 0;
    Money lineDebit;    // MUTDEBET
    Money lineCredit;   // MUTCREDIT
    bool error = false; // FOUT

    Money ledgerBalance() const { return ledgerDebit - ledgerCredit; }
    Money lineBalance() const { return lineDebit - lineCredit; }
};

// Every ledger account in account order, its totals compared with the sums
// of its lines. An account whose totals differ from its lines is marked,
// also when it has no lines at all (its sums are then 0).
std::optional<QList<ConsistencyRow>> ConsistentieControle(Connection &connection, QString *error);

inline int ConsistencyErrorCount(const QList<ConsistencyRow> &rows)
{
    int count = 0;
    for (const ConsistencyRow &row : rows)
        count += row.error ? 1 : 0;
    return count;
}

// One line per marked account: "Rekening 130 Debiteuren: grootboek debet
// 10,00 credit 0,00, mutaties debet 0,00 credit 0,00".
QStringList ConsistencyFindings(const QList<ConsistencyRow> &rows);

// Gives every marked account the sums of its lines as totals, all in one
// transaction; the rows take the new totals and lose their mark. False with
// the reason when anything failed; nothing is changed then.
bool HerstelGrootboekSaldi(Connection &connection, QList<ConsistencyRow> &rows, QString *error);
