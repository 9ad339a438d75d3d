/*
 * Compares each ledger account's stored debit and credit totals with the sums of its journal
 * lines, reports the differences as text, and can reset the totals from the lines.
 * ConsistentieControle produces the rows, which ConsistencyFindings formats and
 * HerstelGrootboekSaldi repairs. After repairing, HerstelGrootboekSaldi reads the rows again so
 * the caller's list matches the database.
 */
#include "Consistency.h"

#include "shared/Procedures.h"

#include <QSqlError>

std::optional<QList<ConsistencyRow>> ConsistentieControle(Connection &connection, QString *error)
{
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // The LEFT JOIN keeps accounts without lines: their COUNT is 0 and COALESCE turns their sums
    // into 0. Grouping on IREKNR is what allows ordering by it.
    if (!query.exec(QStringLiteral("SELECT D.REKNR, D.OMSCHR, D.DEBET, D.KREDIT, COUNT(M.MUT_ID), "
                                   "COALESCE(SUM(CASE WHEN M.DEB_KRED = 'D' THEN M.BEDRAG END), 0), "
                                   "COALESCE(SUM(CASE WHEN M.DEB_KRED = 'K' THEN M.BEDRAG END), 0) "
                                   "FROM DEBIBOEK D LEFT JOIN DEBIMUT M ON M.GRBKNR = D.REKNR "
                                   "GROUP BY D.IREKNR, D.REKNR, D.OMSCHR, D.DEBET, D.KREDIT ORDER BY D.IREKNR"))) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    QList<ConsistencyRow> rows;
    while (query.next()) {
        ConsistencyRow row;
        row.account = query.value(0).toString().trimmed();
        row.description = query.value(1).toString().trimmed();
        row.ledgerDebit = DbAmount(query.value(2));
        row.ledgerCredit = DbAmount(query.value(3));
        row.lineCount = query.value(4).toInt();
        row.lineDebit = DbAmount(query.value(5));
        row.lineCredit = DbAmount(query.value(6));
        row.error = row.ledgerDebit != row.lineDebit || row.ledgerCredit != row.lineCredit;
        rows.append(row);
    }
    // The transaction only brackets the read; the result of its commit is not used.
    transaction.commit();
    return rows;
}

QStringList ConsistencyFindings(const QList<ConsistencyRow> &rows)
{
    QStringList lines;
    for (const ConsistencyRow &row : rows) {
        if (!row.error)
            continue;
        // The %7 suffix stays empty unless the account has no lines.
        lines << QStringLiteral("Rekening %1 %2: grootboek debet %3 credit %4, mutaties debet %5 credit %6%7")
                     .arg(row.account, row.description, row.ledgerDebit.toDisplayString(),
                          row.ledgerCredit.toDisplayString(), row.lineDebit.toDisplayString(),
                          row.lineCredit.toDisplayString(),
                          row.lineCount == 0 ? QStringLiteral(" (geen mutaties)") : QString());
    }
    return lines;
}

bool HerstelGrootboekSaldi(Connection &connection, QList<ConsistencyRow> &rows, QString *error)
{
    Transaction transaction(connection);
    // std::as_const keeps the range loop from detaching the implicitly shared QList.
    for (const ConsistencyRow &row : std::as_const(rows)) {
        if (!row.error)
            continue;
        // The procedure gets only the account number; unmarked rows were skipped above.
        const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_DEBIBOEK_HERSTEL"), {row.account});
        if (!result.ok) {
            *error = QStringLiteral("De saldi van rekening %1 konden niet worden hersteld:\n%2")
                         .arg(row.account, result.errorText());
            return false;
        }
    }
    // A failing account returns before this point, with the transaction not committed.
    if (!transaction.commit()) {
        *error = QStringLiteral("Het herstel kon niet worden vastgelegd.");
        return false;
    }
    // The stored totals now are the sums the check read; read them again,
    // in case lines were added in between.
    const std::optional<QList<ConsistencyRow>> fresh = ConsistentieControle(connection, error);
    // By now the repair is committed; a failed re-read returns false with the read's error and
    // leaves rows as they were.
    if (!fresh)
        return false;
    rows = *fresh;
    return true;
}
