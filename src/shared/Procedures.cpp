/*
 * Calls Firebird stored procedures through the program's Connection and Transaction types and
 * reports failures. Parameter lists are read from RDB$PROCEDURE_PARAMETERS and RDB$FIELDS and
 * cached per connection and procedure name until ForgetProcedureParameters clears them.
 * CallProcedure executes the procedure: it checks the value count against the input parameters,
 * binds the values, runs the statement under a Transaction of its own, commits, and collects the
 * output columns. run picks the connection and rolls back the caller's transaction on failure.
 * RunProcedure hands back the error text, while ExecuteProc, which first converts typed text by
 * parameter type, and ExecuteProcValues show it.
 */
#include "Procedures.h"

#include "DateRules.h"
#include "Messages.h"
#include "NumberRules.h"

#include <QDate>
#include <QHash>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// Firebird's codes for RDB$FIELD_TYPE, compared with the fieldType that ProcedureParameters reads.
enum FirebirdType {
    SmallInt = 7,
    Integer = 8,
    Float = 10,
    Date = 12,
    Time = 13,
    Char = 14,
    BigInt = 16,
    Boolean = 23,
    Double = 27,
    Timestamp = 35,
    VarChar = 37,
    Blob = 261,
};

QHash<QString, QList<ProcedureParameter>> &parameterCache()
{
    // Keyed by connection name and upper-case procedure name, so the same procedure on two
    // connections is cached separately.
    static QHash<QString, QList<ProcedureParameter>> cache;
    return cache;
}

QString placeholders(int count)
{
    QStringList marks;
    for (int i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

QList<ProcedureParameter> inputsOf(const QList<ProcedureParameter> &parameters)
{
    QList<ProcedureParameter> inputs;
    for (const ProcedureParameter &p : parameters)
        if (!p.isOutput)
            inputs << p;
    return inputs;
}

// A typed text as the value the parameter takes. False when the text cannot
// be read as that type: such a value is refused, never sent as 0.
bool convertTypedText(const ProcedureParameter &parameter, const QString &text, QVariant *value)
{
    const QString trimmed = text.trimmed();
    // A negative scale marks a NUMERIC or DECIMAL stored in an integer type; such a parameter
    // falls through to the decimal handling below.
    const bool numeric = parameter.scale < 0;
    switch (parameter.fieldType) {
    case SmallInt:
    case Integer:
    case BigInt:
        if (!numeric) {
            // A blank whole number is sent as 0; any other text must read fully as a 64-bit
            // integer.
            if (trimmed.isEmpty()) {
                *value = 0;
                return true;
            }
            bool ok = false;
            *value = trimmed.toLongLong(&ok);
            return ok;
        }
        [[fallthrough]];
    case Float:
    case Double: {
        // "1.234,56" and "1234.56" alike, read by the program's number rule.
        QString plain = trimmed;
        // The value is sent as normalised text with a decimal point ("1234.56"), not as a double.
        const bool ok = NormaliseNumberText(plain, false, false);
        *value = plain;
        return ok;
    }
    // Only the exact text "True" gives true; anything else, "true" included, gives false.
    case Boolean:
        *value = trimmed == QLatin1String("True");
        return true;
    case Date: {
        // A blank date is sent as an empty QDate value rather than refused.
        if (trimmed.isEmpty()) {
            *value = QVariant(QMetaType(QMetaType::QDate));
            return true;
        }
        const QDate date = DateFromText(trimmed);
        *value = date;
        return date.isValid();
    }
    case Time: {
        // The format follows the length: up to five characters is "hh:mm", longer is "hh:mm:ss". A
        // blank time is accepted.
        const QTime time =
            QTime::fromString(trimmed, trimmed.size() > 5 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
        *value = time;
        return trimmed.isEmpty() || time.isValid();
    }
    case Timestamp: {
        // The form with seconds is tried first, then the form with minutes only; a blank text is
        // accepted.
        const QDateTime stamp = QDateTime::fromString(trimmed, QStringLiteral("dd-MM-yyyy hh:mm:ss"));
        const QDateTime stampMinutes = QDateTime::fromString(trimmed, QStringLiteral("dd-MM-yyyy hh:mm"));
        *value = stamp.isValid() ? stamp : stampMinutes;
        return trimmed.isEmpty() || value->toDateTime().isValid();
    }
    default:
        *value = text;
        return true;
    }
}

void showCallError(const ProcedureResult &result)
{
    // A duplicate key gets its stored message and a database error its shown text. An error
    // without database text is shown through plain.
    if (result.isDuplicateKey())
        ShowStoredMessage(QStringLiteral("BestaatAl"));
    else if (!result.databaseText.isEmpty())
        Prompter::current().warning(result.shownText());
    else
        Prompter::current().plain(result.otherError);
}

const QString noConnection = QStringLiteral("Er is geen verbinding met de database.");

ProcedureResult run(const QString &procedure, const QVariantList &inputs, Transaction *transaction,
                    QVariantMap *outputs)
{
    // A caller's transaction decides the connection; without one the default connection is used.
    Connection *connection = transaction ? &transaction->connection() : Connection::defaultConnection();
    if (!connection) {
        ProcedureResult result;
        result.otherError = noConnection;
        return result;
    }
    const ProcedureResult result = CallProcedure(*connection, procedure, inputs);
    // The caller's transaction is rolled back on every failure, including a wrong value count that
    // never reached the database.
    if (!result.ok && transaction)
        transaction->rollback();
    if (result.ok && outputs)
        *outputs = result.outputs;
    return result;
}

bool runAndReport(const QString &procedure, const QVariantList &inputs, Transaction *transaction, QVariantMap *outputs)
{
    const ProcedureResult result = run(procedure, inputs, transaction, outputs);
    if (!result.ok)
        showCallError(result);
    return result.ok;
}

} // namespace

bool ProcedureResult::isDuplicateKey() const
{
    const QString upper = databaseText.toUpper();
    // Recognised only by the wording of the database message, in any case.
    return upper.contains(QLatin1String("UNIQUE KEY")) || upper.contains(QLatin1String("DUPLICATE VALUE"));
}

QString ProcedureResult::errorText() const
{
    if (isDuplicateKey())
        return StoredMessageText(QStringLiteral("BestaatAl"));
    if (!databaseText.isEmpty())
        return shownText();
    return otherError;
}

bool RunProcedure(const QString &procedure, const QVariantList &values, Transaction *transaction, QString *error,
                  QVariantMap *outputs)
{
    const ProcedureResult result = run(procedure, values, transaction, outputs);
    if (!result.ok && error)
        *error = result.errorText();
    return result.ok;
}

QString ProcedureResult::shownText() const
{
    // A lock conflict is recognised by wrapping the text in a QSqlError, and it gets its own
    // message.
    if (IsLockConflict(QSqlError(QString(), databaseText)))
        return LockConflictText();
    const QStringList lines = FirebirdErrorLines(databaseText);
    if (lines.size() <= 1)
        return databaseText.trimmed();
    // Of the lines FirebirdErrorLines returns, everything after the first is shown.
    return lines.mid(1).join(QLatin1Char('\n')).trimmed();
}

void ForgetProcedureParameters()
{
    parameterCache().clear();
}

QList<ProcedureParameter> ProcedureParameters(Connection &connection, const QString &procedure)
{
    // Firebird stores unquoted procedure names in upper case, so the name is upper-cased for both
    // the query and the cache key.
    const QString name = procedure.trimmed().toUpper();
    const QString key = connection.name() + QLatin1Char('|') + name;
    auto cached = parameterCache().constFind(key);
    if (cached != parameterCache().constEnd())
        return *cached;

    QSqlQuery query = connection.query();
    // Ordering by parameter type puts the inputs (type 0) before the outputs (type 1), each in
    // declared order. This is the order in which CallProcedure binds its placeholders.
    query.prepare(
        QStringLiteral("SELECT TRIM(p.RDB$PARAMETER_NAME), p.RDB$PARAMETER_TYPE, f.RDB$FIELD_TYPE, f.RDB$FIELD_SCALE "
                       "FROM RDB$PROCEDURE_PARAMETERS p JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = p.RDB$FIELD_SOURCE "
                       "WHERE p.RDB$PROCEDURE_NAME = ? ORDER BY p.RDB$PARAMETER_TYPE, p.RDB$PARAMETER_NUMBER"));
    query.addBindValue(name);
    QList<ProcedureParameter> parameters;
    // A failed query returns an empty list and caches nothing.
    if (!query.exec())
        return parameters;
    while (query.next())
        parameters << ProcedureParameter{query.value(0).toString(), query.value(1).toInt() == 1, query.value(2).toInt(),
                                         query.value(3).toInt()};
    query.finish();
    // An empty list is cached only for a procedure that exists without parameters, so a missing
    // procedure is queried again on the next call.
    if (!parameters.isEmpty() || ProcedureExists(connection, name))
        parameterCache().insert(key, parameters);
    return parameters;
}

bool ProcedureExists(Connection &connection, const QString &procedure)
{
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_NAME = ?"));
    query.addBindValue(procedure.trimmed().toUpper());
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

ProcedureResult CallProcedure(Connection &connection, const QString &procedure, const QVariantList &inputs)
{
    ProcedureResult result;
    if (!connection.isOpen()) {
        result.otherError = QStringLiteral("Er is geen verbinding met de database.");
        return result;
    }
    const QString name = procedure.trimmed().toUpper();
    const QList<ProcedureParameter> parameters = ProcedureParameters(connection, name);
    // An empty parameter list does not tell whether the procedure exists, so that is checked
    // separately.
    if (parameters.isEmpty() && !ProcedureExists(connection, name)) {
        result.otherError = QStringLiteral("De procedure %1 bestaat niet in deze database.").arg(name);
        return result;
    }
    const int inputCount = int(inputsOf(parameters).size());
    // Fewer values than inputs are allowed, and the missing ones are bound as null below; more
    // values are refused.
    if (inputs.size() > inputCount) {
        result.otherError = QStringLiteral("De procedure %1 kreeg %2 waarden voor %3 parameters.")
                                .arg(name)
                                .arg(inputs.size())
                                .arg(inputCount);
        return result;
    }

    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    const QString sql = inputCount > 0 ? QStringLiteral("EXECUTE PROCEDURE %1(%2)").arg(name, placeholders(inputCount))
                                       : QStringLiteral("EXECUTE PROCEDURE %1").arg(name);
    bool ok = query.prepare(sql);
    if (ok) {
        // Value i binds to the i-th input parameter in the order the parameter query returned.
        for (int i = 0; i < inputCount; ++i)
            query.addBindValue(i < inputs.size() ? inputs.at(i) : QVariant());
        ok = ExecWithLockTimeout(query);
    }
    if (!ok) {
        result.databaseText = query.lastError().databaseText();
        // The driver's general text is kept only when the database gave none, so errorText shows
        // the database text whenever there is one.
        if (result.databaseText.isEmpty())
            result.otherError = query.lastError().text();
        transaction.rollback();
        return result;
    }
    // Only the first result row is read; its columns become outputs by field name.
    if (query.next()) {
        const QSqlRecord record = query.record();
        for (int i = 0; i < record.count(); ++i)
            result.outputs.insert(record.fieldName(i), query.value(i));
    }
    query.finish();
    if (!transaction.commit()) {
        result.databaseText = connection.database().lastError().databaseText();
        result.otherError = connection.database().lastError().text();
        return result;
    }
    result.ok = true;
    return result;
}

bool ExecuteProc(const QString &procedure, const QStringList &values, Transaction *transaction)
{
    Connection *connection = transaction ? &transaction->connection() : Connection::defaultConnection();
    if (!connection) {
        Prompter::current().plain(noConnection);
        return false;
    }
    const QList<ProcedureParameter> inputs = inputsOf(ProcedureParameters(*connection, procedure));
    QVariantList converted;
    // Each typed value is converted by the type of its input parameter. A value that cannot be
    // read rolls back the caller's transaction and stops before the call.
    for (int i = 0; i < values.size() && i < inputs.size(); ++i) {
        QVariant value;
        if (!convertTypedText(inputs.at(i), values.at(i), &value)) {
            if (transaction)
                transaction->rollback();
            // The message takes the text as typed: a date gets the date message, and every other
            // type gets the number message.
            ShowStoredMessage(inputs.at(i).fieldType == Date ? QStringLiteral("DatumFout")
                                                             : QStringLiteral("GetalFout"),
                              values.at(i));
            return false;
        }
        converted << value;
    }
    // Values beyond the known inputs are passed on unconverted, and CallProcedure's count check
    // then refuses them.
    for (int i = inputs.size(); i < values.size(); ++i)
        converted << values.at(i);
    return runAndReport(procedure, converted, transaction, nullptr);
}

bool ExecuteProcValues(const QString &procedure, const QVariantList &values, Transaction *transaction,
                       QVariantMap *outputs)
{
    return runAndReport(procedure, values, transaction, outputs);
}

bool TableExists(const QString &name)
{
    Connection *connection = Connection::defaultConnection();
    return connection && TableExists(*connection, name);
}

bool TableExists(Connection &connection, const QString &name)
{
    const QStringList tables = connection.database().tables(QSql::AllTables);
    // The comparison is case-sensitive, so the name must be written as the database reports it.
    return tables.contains(name, Qt::CaseSensitive);
}
