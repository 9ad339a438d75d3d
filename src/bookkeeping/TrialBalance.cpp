/*
 * Builds the trial balance by having the database sum each ledger account's journal lines per
 * side. It also compares the ledger's stored running totals against those same sums and formats
 * both results as fixed-width text. ComputeTrialBalance and AccountsOutOfStep each return nullopt
 * and set *error when the database fails. TrialBalanceText takes their results and writes the
 * header, the account lines, the totals, any mismatch notes and a final verdict on whether the
 * journal balances.
 */
#include "TrialBalance.h"


#include <QDate>
#include <QSqlError>

namespace {

QString amountColumn(Money amount)
{
    // The amount is padded on the left to 16 characters but never cut, so a longer amount widens
    // its column.
    return amount.toDisplayString().rightJustified(16);
}

} // namespace

std::optional<TrialBalance> ComputeTrialBalance(Connection &connection, std::optional<int> year, QString *error)
{
    // The year filter is placed in the JOIN's ON clause through %1, not in a WHERE. Because of the
    // LEFT JOIN and COALESCE, accounts with no lines in that year still appear, with sums of 0.
    const QString period = year ? QStringLiteral(" AND M.MUTDATUM BETWEEN ? AND ?") : QString();
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // 'D' lines are summed into debit and 'K' lines into credit; a line with any other side value
    // counts in neither. COALESCE turns an account without lines into 0.
    const QString sql = QStringLiteral("SELECT D.REKNR, D.OMSCHR, "
                                       "COALESCE(SUM(CASE WHEN M.DEB_KRED = 'D' THEN M.BEDRAG END), 0), "
                                       "COALESCE(SUM(CASE WHEN M.DEB_KRED = 'K' THEN M.BEDRAG END), 0) "
                                       "FROM DEBIBOEK D LEFT JOIN DEBIMUT M ON M.GRBKNR = D.REKNR%1 "
                                       "GROUP BY D.IREKNR, D.REKNR, D.OMSCHR ORDER BY D.IREKNR")
                            .arg(period);
    if (!query.prepare(sql)) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    // Values are bound only when the period placeholders are present. BETWEEN makes 1 January to
    // 31 December inclusive.
    if (year) {
        query.addBindValue(QDate(*year, 1, 1));
        query.addBindValue(QDate(*year, 12, 31));
    }
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    TrialBalance balance;
    while (query.next()) {
        TrialBalanceLine line{query.value(0).toString().trimmed(), query.value(1).toString().trimmed(),
                              DbAmount(query.value(2)), DbAmount(query.value(3))};
        // The totals are summed on the client side over the same lines, so they always match the
        // listed accounts.
        balance.totalDebit += line.debit;
        balance.totalCredit += line.credit;
        balance.lines.append(line);
    }
    // Lines on accounts that no longer exist cannot be: the journal's
    // foreign key keeps every line on an account of the ledger.
    return balance;
}

// Has no period filter: the stored DEBET and KREDIT are compared with the sums of all lines. Only
// accounts that differ on either side are returned, and an empty list means every account matches.
std::optional<QList<TotalsMismatch>> AccountsOutOfStep(Connection &connection, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT D.REKNR, D.DEBET, D.KREDIT, "
                                   "COALESCE(SUM(CASE WHEN M.DEB_KRED = 'D' THEN M.BEDRAG END), 0), "
                                   "COALESCE(SUM(CASE WHEN M.DEB_KRED = 'K' THEN M.BEDRAG END), 0) "
                                   "FROM DEBIBOEK D LEFT JOIN DEBIMUT M ON M.GRBKNR = D.REKNR "
                                   "GROUP BY D.IREKNR, D.REKNR, D.DEBET, D.KREDIT ORDER BY D.IREKNR"))) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    QList<TotalsMismatch> mismatches;
    while (query.next()) {
        TotalsMismatch row{query.value(0).toString().trimmed(), DbAmount(query.value(1)), DbAmount(query.value(2)),
                           DbAmount(query.value(3)), DbAmount(query.value(4))};
        if (row.storedDebit != row.lineDebit || row.storedCredit != row.lineCredit)
            mismatches.append(row);
    }
    return mismatches;
}

QStringList TrialBalanceText(const TrialBalance &balance, const QList<TotalsMismatch> &outOfStep)
{
    QStringList text;
    // A negative field width left-aligns and a positive one right-aligns. The account takes 8
    // characters and the description 40.
    text << QStringLiteral("%1 %2 %3 %4 %5")
                .arg(QStringLiteral("Rekening"), -8)
                .arg(QStringLiteral("Omschrijving"), -40)
                .arg(QStringLiteral("Debet"), 16)
                .arg(QStringLiteral("Credit"), 16)
                .arg(QStringLiteral("Saldo"), 16);
    for (const TrialBalanceLine &line : balance.lines)
        text << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(line.account, -8)
                    .arg(line.description.left(40), -40)
                    .arg(amountColumn(line.debit), amountColumn(line.credit), amountColumn(line.balance()));
    // The totals line has only four fields and no balance column.
    text << QStringLiteral("%1 %2 %3 %4")
                .arg(QString(), -8)
                .arg(QStringLiteral("Totaal"), -40)
                .arg(amountColumn(balance.totalDebit), amountColumn(balance.totalCredit));
    for (const TotalsMismatch &row : outOfStep)
        text << QStringLiteral("Let op: de totalen van rekening %1 (debet %2, credit %3) wijken af van de mutaties "
                               "(debet %4, credit %5).")
                    .arg(row.account, row.storedDebit.toDisplayString(), row.storedCredit.toDisplayString(),
                         row.lineDebit.toDisplayString(), row.lineCredit.toDisplayString());
    // When debits and credits differ, the difference is debit minus credit. Example: 1.000,00
    // debit and 990,00 credit shows a difference of 10,00.
    if (balance.balances())
        text << QStringLiteral("Het journaal is in evenwicht.");
    else
        text << QStringLiteral("Het journaal is niet in evenwicht: verschil %1.")
                    .arg((balance.totalDebit - balance.totalCredit).toDisplayString());
    return text;
}
