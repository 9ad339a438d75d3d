/*
 * Reads the data behind the bookkeeping reports from the ledger (DEBIBOEK), the journal (DEBIMUT)
 * and the V_DEBITMUT view, using forward-only prepared queries whose filters are bound as
 * positional parameters. The balance and saldi lists share one column list and one reader, which
 * turns each result row into an AccountTotalsRow by position. The journal report reads its lines
 * the same way. The VAT overview first loads the VAT codes, then runs per-code and shared queries
 * over the period and adds signed amounts into the matching rows in memory. A query that fails
 * leaves its list or totals as they were, and no error is reported.
 */
#include "ReportData.h"

#include "shared/Money.h"

#include <QSqlQuery>

namespace {

// Binds values in order to the placeholders of sql. The result must return the six columns of
// accountColumns in that order, because each row is built by position. If exec fails, the list
// comes back empty.
QList<AccountTotalsRow> accountRows(Connection &connection, const QString &sql, const QVariantList &values)
{
    QList<AccountTotalsRow> rows;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return rows;
    while (query.next())
        rows.append({query.value(0).toString().trimmed(), query.value(1).toString().trimmed(),
                     query.value(2).toString().trimmed(), query.value(3).toString().trimmed(), DbAmount(query.value(4)),
                     DbAmount(query.value(5))});
    return rows;
}

// The shared head of the account queries. Callers append their WHERE and ORDER BY, so it must end
// without a clause.
const QString accountColumns = QStringLiteral("SELECT REKNR, OMSCHR, B_V, GROEPSCD, DEBET, KREDIT FROM DEBIBOEK");

// With creditPositive, a 'K' line gives +amount and any other side value gives -amount; without it
// the signs swap. Example: side 'D', amount 100,00, creditPositive true gives -100,00.
Money signedAmount(const QSqlQuery &query, int sideColumn, int amountColumn, bool creditPositive)
{
    const Money amount = DbAmount(query.value(amountColumn));
    const bool credit = query.value(sideColumn).toString() == QLatin1String("K");
    return credit == creditPositive ? amount : -amount;
}

} // namespace

QList<AccountTotalsRow> BalanceRows(Connection &connection, const QString &kind, bool onlyMoved)
{
    QString sql = accountColumns + QStringLiteral(" WHERE B_V = ?");
    if (onlyMoved)
        sql += QStringLiteral(" AND ((DEBET <> 0) OR (KREDIT <> 0))");
    // ORDER BY is appended after the optional movement filter, so the clauses stay in a valid
    // order.
    return accountRows(connection, sql + QStringLiteral(" ORDER BY IREKNR"), {kind});
}

QList<AccountTotalsRow> SaldiRows(Connection &connection)
{
    return accountRows(connection, accountColumns + QStringLiteral(" ORDER BY GROEPSCD, IREKNR"), {});
}

QList<JournalReportLine> JournalReportLines(Connection &connection, int fromAccount, int toAccount, const QDate &from,
                                            const QDate &to)
{
    QList<JournalReportLine> lines;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT GRBKNR, MUTDATUM, TGRBKNR, MUTOMSCHR, BKSTKNR, NOTAOMSCHR, DEB_KRED, BEDRAG "
                                 "FROM V_DEBITMUT WHERE IREKNR >= ? AND IREKNR <= ? AND MUTDATUM >= ? AND "
                                 "MUTDATUM <= ? ORDER BY IREKNR, MUTDATUM, MUT_ID"));
    // The binding order must match the four placeholders: both account bounds are compared on
    // IREKNR, and both dates on MUTDATUM, inclusive at each end.
    for (const QVariant &value : QVariantList{fromAccount, toAccount, from, to})
        query.addBindValue(value);
    if (!query.exec())
        return lines;
    while (query.next())
        lines.append({query.value(0).toString().trimmed(), query.value(1).toDate(), query.value(2).toString().trimmed(),
                      query.value(3).toString(), query.value(4).toString().trimmed(),
                      query.value(5).toString().trimmed(), query.value(6).toString(), DbAmount(query.value(7))});
    return lines;
}

QString JournalReportSubtitle(const QDate &from, const QDate &to)
{
    const QString format = QStringLiteral("dd-MM-yyyy");
    return QStringLiteral("Alle mutaties van ") + from.toString(format) + QStringLiteral(" t/m ") + to.toString(format);
}

QList<VatOverviewRow> VatOverview(Connection &connection, const BookkeepingSettings &settings, const QDate &from,
                                  const QDate &to)
{
    QList<VatOverviewRow> rows;
    // Parallel to rows by index: accounts[i] is the OMZ_REKNR of rows[i]. The per-code loop below
    // depends on the two lists growing together.
    QList<QString> accounts;
    QSqlQuery codes = connection.query();
    codes.setForwardOnly(true);
    if (!codes.exec(QStringLiteral("SELECT CODE, OMSCHR, PERC, OMZ_REKNR FROM BTWCODES ORDER BY CODE")))
        return rows;
    while (codes.next()) {
        rows.append(
            {codes.value(0).toInt(), codes.value(1).toString().trimmed(), DbAmount(codes.value(2)), {}, {}, {}});
        accounts.append(codes.value(3).toString().trimmed());
    }
    // Runs a query and calls each once per result row. When prepare or exec fails, the call is
    // skipped without any signal, and the totals keep the amounts they already had.
    const auto lines = [&](const QString &sql, const QVariantList &values,
                           const std::function<void(QSqlQuery &)> &each) {
        QSqlQuery query = connection.query();
        query.setForwardOnly(true);
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (query.exec())
            while (query.next())
                each(query);
    };
    for (int i = 0; i < rows.size(); ++i) {
        // Codes with a zero percentage or without a revenue account get no btwOmzet. They can
        // still receive a grondslag from the shared query below.
        if (rows[i].percentage.isZero() || accounts.at(i).isEmpty())
            continue;
        lines(QStringLiteral("SELECT DEB_KRED, BEDRAG FROM DEBIMUT WHERE GRBKNR = ? AND MUTDATUM BETWEEN ? AND ?"),
              {accounts.at(i), from, to},
              [&](QSqlQuery &query) { rows[i].btwOmzet += signedAmount(query, 0, 1, true); });
    }
    // The base counts every line with a VAT code on accounts of SOORT 'O', credit positive. Each
    // line is added to the row whose code matches; a line whose code has no row is dropped.
    lines(QStringLiteral("SELECT M.BTW_CODE, M.DEB_KRED, M.BEDRAG FROM DEBIMUT M JOIN DEBIBOEK D ON D.REKNR = "
                         "M.GRBKNR WHERE D.SOORT = 'O' AND M.BTW_CODE > 0 AND M.MUTDATUM BETWEEN ? AND ?"),
          {from, to}, [&](QSqlQuery &query) {
              for (VatOverviewRow &row : rows)
                  if (row.code == query.value(0).toInt())
                      row.grondslag += signedAmount(query, 1, 2, true);
          });
    // Reclaimable VAT is counted debit positive and is added only to the last row, which holds the
    // highest code because of ORDER BY CODE. It is skipped when there are no codes or no reclaim
    // account is set.
    const QString reclaim = settings.account(StandardAccount::BTWKosten);
    if (!rows.isEmpty() && !reclaim.isEmpty())
        lines(QStringLiteral("SELECT DEB_KRED, BEDRAG FROM DEBIMUT WHERE GRBKNR = ? AND MUTDATUM BETWEEN ? AND ?"),
              {reclaim, from, to},
              [&](QSqlQuery &query) { rows.last().btwKosten += signedAmount(query, 0, 1, false); });
    return rows;
}
