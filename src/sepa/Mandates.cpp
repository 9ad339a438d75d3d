/*
 * Reads and writes the MANDAAT rows that hold each member's direct-debit mandate, keyed by the
 * member's record id. Both readers share one SELECT, whose column order mandateOf relies on.
 * SetMandate checks the reference and refuses one already held by another record, then updates the
 * row or inserts a FRST one. MarkMandatesRecurring moves rows to RCUR. Both writers run inside a
 * Transaction and report failures through an optional error string.
 */
#include "Mandates.h"

#include "SepaText.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Expects the columns in the order of selectMandates; a VOLGORDE that is neither FRST nor RCUR, in
// any case, is read as First.
Mandate mandateOf(const QSqlQuery &query)
{
    Mandate mandate;
    mandate.recordId = query.value(0).toLongLong();
    mandate.reference = query.value(1).toString().trimmed();
    mandate.signedOn = query.value(2).toDate();
    mandate.sequence = SequenceTypeOf(query.value(3).toString()).value_or(SequenceType::First);
    return mandate;
}

const QString selectMandates = QStringLiteral("SELECT RECORD_ID, KENMERK, ONDERTEKEND, VOLGORDE FROM MANDAAT");

// Always returns false so callers can write return failed(...); error may be null, and the text
// comes from the query's last error.
bool failed(const QSqlQuery &query, QString *error)
{
    if (error)
        *error = DatabaseErrorText(query.lastError());
    return false;
}

} // namespace

QString SequenceTypeCode(SequenceType type)
{
    return type == SequenceType::First ? QStringLiteral("FRST") : QStringLiteral("RCUR");
}

// Case and surrounding spaces are ignored, so " rcur " gives Recurring; any other text, empty
// included, gives no value.
std::optional<SequenceType> SequenceTypeOf(const QString &code)
{
    const QString trimmed = code.trimmed().toUpper();
    if (trimmed == QLatin1String("FRST"))
        return SequenceType::First;
    if (trimmed == QLatin1String("RCUR"))
        return SequenceType::Recurring;
    return std::nullopt;
}

// Gives no value both when the query fails and when the member has no mandate row, so callers
// cannot tell these apart.
std::optional<Mandate> ReadMandate(Connection &connection, qint64 recordId)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(selectMandates + QStringLiteral(" WHERE RECORD_ID = ?"));
    query.addBindValue(recordId);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return mandateOf(query);
}

// A failed query gives an empty hash, the same as a table without rows.
QHash<qint64, Mandate> ReadMandates(Connection &connection)
{
    QHash<qint64, Mandate> mandates;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    if (query.exec(selectMandates))
        while (query.next()) {
            const Mandate mandate = mandateOf(query);
            mandates.insert(mandate.recordId, mandate);
        }
    return mandates;
}

bool SetMandate(Connection &connection, qint64 recordId, const QString &reference, const QDate &signedOn,
                QString *error)
{
    // The reference is accepted only when SepaIdentifier gives back exactly the trimmed text, so
    // any character it would drop or change refuses the whole reference; the trimmed form is what
    // gets stored.
    const QString id = SepaIdentifier(reference);
    if (id.isEmpty() || id != reference.trimmed()) {
        if (error)
            *error = QStringLiteral("Het machtigingskenmerk %1 is onjuist: gebruik hoogstens 35 letters, cijfers en "
                                    "de tekens / - ? : ( ) . , ' +, zonder spaties.")
                         .arg(reference.trimmed());
        return false;
    }
    if (!signedOn.isValid()) {
        if (error)
            *error = QStringLiteral("Vul de datum in waarop de machtiging is getekend.");
        return false;
    }
    Transaction transaction(connection);
    QSqlQuery taken = connection.query();
    // The member's own row is excluded, so saving the same reference again for that member is not
    // a conflict.
    taken.prepare(QStringLiteral("SELECT RECORD_ID FROM MANDAAT WHERE KENMERK = ? AND RECORD_ID <> ?"));
    taken.addBindValue(id);
    taken.addBindValue(recordId);
    if (!taken.exec())
        return failed(taken, error);
    if (taken.next()) {
        if (error)
            *error = QStringLiteral("Het machtigingskenmerk %1 hoort al bij een ander lid.").arg(id);
        return false;
    }
    QSqlQuery update = connection.query();
    update.prepare(QStringLiteral("UPDATE MANDAAT SET KENMERK = ?, ONDERTEKEND = ? WHERE RECORD_ID = ?"));
    update.addBindValue(id);
    update.addBindValue(signedOn);
    update.addBindValue(recordId);
    if (!ExecWithLockTimeout(update))
        return failed(update, error);
    // No row updated means this record has no mandate yet, so one is created, starting at FRST.
    if (update.numRowsAffected() == 0) {
        QSqlQuery insert = connection.query();
        insert.prepare(
            QStringLiteral("INSERT INTO MANDAAT (RECORD_ID, KENMERK, ONDERTEKEND, VOLGORDE) VALUES (?, ?, ?, 'FRST')"));
        insert.addBindValue(recordId);
        insert.addBindValue(id);
        insert.addBindValue(signedOn);
        if (!ExecWithLockTimeout(insert))
            return failed(insert, error);
    }
    // Inside the caller's transaction this only ends the nested one, which
    // must not be left to mark the caller's work for rollback.
    if (!transaction.commit()) {
        if (error)
            *error = QStringLiteral("De machtiging kon niet worden vastgelegd.");
        return false;
    }
    return true;
}

bool MarkMandatesRecurring(Connection &connection, const QList<qint64> &recordIds, QString *error)
{
    Transaction transaction(connection);
    QSqlQuery update = connection.query();
    // The VOLGORDE condition leaves mandates that are already RCUR untouched, and ids without a
    // MANDAAT row change nothing; the loop stops at the first failing update.
    update.prepare(QStringLiteral("UPDATE MANDAAT SET VOLGORDE = 'RCUR' WHERE RECORD_ID = ? AND VOLGORDE <> 'RCUR'"));
    for (const qint64 recordId : recordIds) {
        update.addBindValue(recordId);
        if (!ExecWithLockTimeout(update))
            return failed(update, error);
    }
    // Inside the caller's transaction this only ends the nested one, which
    // must not be left to mark the caller's work for rollback.
    if (!transaction.commit()) {
        if (error)
            *error = QStringLiteral("De volgorde van de machtigingen kon niet worden vastgelegd.");
        return false;
    }
    return true;
}
