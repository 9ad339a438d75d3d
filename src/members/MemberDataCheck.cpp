/*
 * Repairs member data in one transaction: zero dates become NULL, NULL text columns become empty
 * text, members without invoices get zero totals, and members with invoices get totals summed from
 * NOTA. planRepairs builds the list of statements from the catalogue, which tells which extra
 * columns are dates, and from whether NOTA exists. runRepairs executes the statements in order,
 * steps the progress once for each and stops at the first failure. RunMemberDataCheck commits only
 * when every step succeeded, and reports the summed count of changed rows, set back to 0 on any
 * failure.
 */
#include "MemberDataCheck.h"

#include "MemberWriter.h"

#include "data/Condition.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace {

// One repair: a statement and its bound values.
struct Repair
{
    QString sql;
    QVariantList values;
};

constexpr int firebirdDateType = 12; // RDB$FIELD_TYPE of DATE

constexpr char progressText[] = "Controleren ledengegevens";

// The date older data holds where no date was entered.
QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

const QStringList &memberDateColumns()
{
    static const QStringList columns{QStringLiteral("GEBOREN"), QStringLiteral("LID_SINDS"),
                                     QStringLiteral("OPZEGDATUM"), QStringLiteral("AANMELDDATUM"),
                                     QStringLiteral("AFMELDDATUM")};
    return columns;
}

// The club defines its own extra columns; these are repaired only when the
// club made them dates.
const QStringList &extraDateColumns()
{
    static const QStringList columns{QStringLiteral("EXTRA9"), QStringLiteral("EXTRA10"), QStringLiteral("EXTRA19"),
                                     QStringLiteral("EXTRA20")};
    return columns;
}

const QStringList &memberTextColumns()
{
    static const QStringList columns{
        QStringLiteral("VOORLETTERS"), QStringLiteral("TUSSENVOEGSEL"), QStringLiteral("STRAAT"),
        QStringLiteral("TOEVOEGING"),  QStringLiteral("PLAATS"),        QStringLiteral("TELEFOON"),
        QStringLiteral("TELMOBIEL"),   QStringLiteral("BEDRAGCODE"),    QStringLiteral("CATEGORIE"),
        QStringLiteral("POSTCODE"),    QStringLiteral("EXTRANAAM")};
    return columns;
}

bool reportFailure(const QSqlError &failure, QString *error)
{
    // It always returns false, so callers can return it directly or chain it inside a condition.
    if (error)
        *error = DatabaseErrorText(failure);
    return false;
}

// Each column that holds the zero date becomes NULL.
void zeroDatesToNull(const QStringList &columns, QStringList *assignments, QStringList *conditions,
                     QVariantList *values)
{
    // Each column adds two placeholders, one in its assignment NULLIF(column, ?) and one in its
    // condition column = ?; n columns give 2n placeholders.
    for (const QString &column : columns) {
        *assignments << QuotedIdentifier(column) + QStringLiteral(" = NULLIF(") + QuotedIdentifier(column) +
                            QStringLiteral(", ?)");
        *conditions << QuotedIdentifier(column) + QStringLiteral(" = ?");
    }
    // The text and totals parts that memberRows adds later bind no values, so these 2n identical
    // dates fill every placeholder in the statement whatever their order.
    for (int i = 0; i < 2 * columns.size(); ++i)
        *values << zeroDate(); // every placeholder takes the same date
}

Repair statement(const QString &table, const QStringList &assignments, const QStringList &conditions,
                 const QVariantList &values)
{
    // The conditions are joined with OR, so a row is updated when any one of them holds; the alias
    // L is what the invoice subquery in memberRows refers to.
    return {QStringLiteral("UPDATE ") + QuotedIdentifier(table) + QStringLiteral(" L SET ") +
                assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") +
                conditions.join(QStringLiteral(" OR ")),
            values};
}

// One statement puts every member row right that needs it, so that a row is
// written once whatever is wrong with it: the zero dates, the missing texts,
// and the totals of a member without invoices, who owes and paid nothing.
Repair memberRows(bool invoicesExist)
{
    QStringList assignments;
    QStringList conditions;
    QVariantList values;
    zeroDatesToNull(memberDateColumns(), &assignments, &conditions, &values);
    // COALESCE keeps a present value and turns only NULL into empty text.
    for (const QString &column : memberTextColumns()) {
        assignments << QuotedIdentifier(column) + QStringLiteral(" = COALESCE(") + QuotedIdentifier(column) +
                           QStringLiteral(", '')");
        conditions << QuotedIdentifier(column) + QStringLiteral(" IS NULL");
    }
    // Without a NOTA table every member counts as having no invoices, so the condition is simply
    // TRUE.
    const QString withoutInvoices =
        invoicesExist ? QStringLiteral("NOT EXISTS (SELECT 1 FROM \"NOTA\" N WHERE N.\"LID_RECID\" = L.\"RECORD_ID\")")
                      : QStringLiteral("TRUE");
    QStringList totalsDiffer;
    for (const char *total : {"BETAALD", "NOTATOTAAL", "DEBET"}) {
        const QString column = QuotedIdentifier(QString::fromLatin1(total));
        // A total becomes 0 only for a member without invoices, so a row picked for a NULL date or
        // text keeps its totals when it has invoices.
        assignments << column + QStringLiteral(" = IIF(") + withoutInvoices + QStringLiteral(", 0, ") + column +
                           QStringLiteral(")");
        totalsDiffer << column + QStringLiteral(" IS DISTINCT FROM 0");
    }
    // A row qualifies through its totals only when one of them is not 0 (NULL included, through IS
    // DISTINCT FROM) and the member has no invoices.
    conditions << QStringLiteral("((") + totalsDiffer.join(QStringLiteral(" OR ")) + QStringLiteral(") AND ") +
                      withoutInvoices + QStringLiteral(")");
    return statement(QStringLiteral("LEDEN"), assignments, conditions, values);
}

// planRepairs calls this only when at least one of the extra columns is a date.
Repair extraRows(const QStringList &dateColumns)
{
    QStringList assignments;
    QStringList conditions;
    QVariantList values;
    zeroDatesToNull(dateColumns, &assignments, &conditions, &values);
    return statement(QStringLiteral("EXTLEDEN"), assignments, conditions, values);
}

// Members with invoices get the sums of their invoices. The driver gives no
// row count for a MERGE, so the block hands back its ROW_COUNT.
Repair totalsFromInvoices()
{
    // The MERGE updates only matched members whose totals differ, so ROW_COUNT counts real
    // changes; NULL amounts count as 0. For example, invoices of 100 (paid 40) and 50 (paid 50)
    // give NOTATOTAAL 150, BETAALD 90 and DEBET 60.
    return {QStringLiteral(
                "EXECUTE BLOCK RETURNS (CHANGED INTEGER) AS BEGIN "
                "MERGE INTO \"LEDEN\" L "
                "USING (SELECT \"LID_RECID\", "
                "SUM(COALESCE(\"NOTABEDR\", 0)) AS NOTABEDRAG, "
                "SUM(COALESCE(\"BETAALD\", 0)) AS NOTABETAALD, "
                "SUM(COALESCE(\"NOTABEDR\", 0) - COALESCE(\"BETAALD\", 0)) AS NOTADEBET "
                "FROM \"NOTA\" GROUP BY \"LID_RECID\") N "
                "ON L.\"RECORD_ID\" = N.\"LID_RECID\" "
                "WHEN MATCHED AND (L.\"BETAALD\" IS DISTINCT FROM N.NOTABETAALD "
                "OR L.\"NOTATOTAAL\" IS DISTINCT FROM N.NOTABEDRAG OR L.\"DEBET\" IS DISTINCT FROM N.NOTADEBET) "
                "THEN UPDATE SET \"BETAALD\" = N.NOTABETAALD, \"NOTATOTAAL\" = N.NOTABEDRAG, \"DEBET\" = N.NOTADEBET; "
                "CHANGED = ROW_COUNT; SUSPEND; END"),
            {}};
}

// Those of the wanted columns of table that the catalogue holds as dates.
bool dateColumns(Connection &connection, const QString &table, const QStringList &wanted, QStringList *found,
                 QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // TRIM strips the padding of the catalogue's fixed-width names so that they compare equal to
    // the wanted names; the type is read from the domain in RDB$FIELD_SOURCE.
    query.prepare(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS RF "
                                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                 "WHERE RF.RDB$RELATION_NAME = ? AND F.RDB$FIELD_TYPE = ?"));
    query.addBindValue(table);
    query.addBindValue(firebirdDateType);
    if (!ExecCounted(query))
        return reportFailure(query.lastError(), error);
    QStringList dates;
    while (query.next())
        dates << query.value(0).toString();
    // The result keeps the order of wanted, not the order of the catalogue.
    for (const QString &column : wanted)
        if (dates.contains(column))
            *found << column;
    return true;
}

bool planRepairs(Connection &connection, QList<Repair> *repairs, QString *error)
{
    QStringList extraDates;
    // A failed catalogue query stops planning before any statement is listed.
    if (!dateColumns(connection, QStringLiteral("EXTLEDEN"), extraDateColumns(), &extraDates, error))
        return false;
    const bool invoicesExist = TableExists(connection, QStringLiteral("NOTA"));
    *repairs << memberRows(invoicesExist);
    if (!extraDates.isEmpty())
        *repairs << extraRows(extraDates);
    if (invoicesExist)
        *repairs << totalsFromInvoices();
    return true;
}

bool runRepair(Connection &connection, const Repair &repair, int *changedRows, QString *error)
{
    QSqlQuery query = connection.query();
    if (!query.prepare(repair.sql))
        return reportFailure(query.lastError(), error);
    for (const QVariant &value : repair.values)
        query.addBindValue(value);
    if (!ExecCounted(query))
        return reportFailure(query.lastError(), error);
    // An EXECUTE BLOCK returns a row whose first value is the count, and a plain UPDATE reports
    // numRowsAffected; a negative count, which Qt gives when the count is unknown, adds nothing.
    const int changed = query.isSelect() ? (query.next() ? query.value(0).toInt() : 0) : query.numRowsAffected();
    // This catches an error raised while fetching the block's row, after exec itself succeeded.
    if (query.lastError().isValid())
        return reportFailure(query.lastError(), error);
    if (changedRows)
        *changedRows += qMax(0, changed);
    return true;
}

bool runRepairs(Connection &connection, const QList<Repair> &repairs, Progress *progress, int *changedRows,
                QString *error)
{
    const QString text = QString::fromLatin1(progressText);
    if (progress) {
        // The progress range is the number of statements, with one Step for each.
        progress->Start(text, false, int(repairs.size()), false);
        progress->SetText(text);
    }
    bool ok = true;
    for (const Repair &repair : repairs) {
        ok = runRepair(connection, repair, changedRows, error);
        if (!ok)
            break;
        if (progress)
            progress->Step();
    }
    // Finish runs after a failure too, so the progress is closed either way.
    if (progress)
        progress->Finish();
    return ok;
}

} // namespace

bool RunMemberDataCheck(Connection &connection, Progress *progress, QString *error, int *changedRows)
{
    // The count starts at 0, so it sums only this run's statements.
    if (changedRows)
        *changedRows = 0;
    Transaction transaction(connection);
    // No transaction could be started, so nothing has run and the count stays 0.
    if (!transaction.isActive())
        return reportFailure(connection.database().lastError(), error);
    QList<Repair> repairs;
    // The steps short-circuit in order: planning, then running, then commit; a commit error is
    // reported only when the commit itself fails, and after any failed step the transaction is
    // left uncommitted.
    const bool repaired = planRepairs(connection, &repairs, error) &&
                          runRepairs(connection, repairs, progress, changedRows, error) &&
                          (transaction.commit() || reportFailure(connection.database().lastError(), error));
    // Counts from statements that ran before a failure are dropped, since their transaction was
    // not committed.
    if (!repaired && changedRows)
        *changedRows = 0;
    return repaired;
}
