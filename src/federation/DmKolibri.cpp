/*
 * Wraps stored procedures and a few direct queries as look-ups that return std::optional and write
 * an error text through the out-parameter when they fail. Most id look-ups go through output(),
 * which calls a procedure and picks one named output, and it treats a null output as a failure.
 * GetBondID and GetFunctieID put a line of context in front of that error. SyncGenerator moves a
 * generator forward to a table's highest key, and RecordIdForRequest looks a request up in the
 * TEVERZENDEN queue.
 */
#include "DmKolibri.h"

#include "XsdSchema.h"

#include "shared/Procedures.h"

#include <QSqlError>
#include <QSqlQuery>

// error must not be null, because every failure path writes to it. The database's own text is
// preferred, and otherError is used only when the database text is empty.
std::optional<QVariant> TdmKolibri::output(const QString &procedure, const QVariantList &inputs, const QString &name,
                                           QString *error)
{
    const ProcedureResult result = CallProcedure(db, procedure, inputs);
    if (!result.ok) {
        *error = QStringLiteral("%1 mislukt: %2")
                     .arg(procedure, result.databaseText.isEmpty() ? result.otherError : result.shownText());
        return std::nullopt;
    }
    // QVariantMap::value returns a null QVariant for a missing key, so an absent output and a NULL
    // output are the same failure.
    const QVariant value = result.outputs.value(name);
    if (value.isNull()) {
        *error = QStringLiteral("%1 gaf geen %2.").arg(procedure, name);
        return std::nullopt;
    }
    return value;
}

std::optional<int> TdmKolibri::GetBondID(const QString &bondNaam, QString *error)
{
    // Trimmed and upper-cased, so " abc " and "ABC" ask the procedure for the same federation.
    const QString name = bondNaam.trimmed().toUpper();
    if (name.isEmpty()) {
        *error = QStringLiteral("Kan geen bond_id bepalen of bond toevoegen: er is geen bondsnaam ingesteld.");
        return std::nullopt;
    }
    const auto id = output(QStringLiteral("PR_GetBondID"), {name}, QStringLiteral("BONDID"), error);
    if (!id)
        *error = QStringLiteral("Kan geen bond_id bepalen of bond toevoegen") + u'\n' + *error;
    // toInt gives 0 for an output that is not numeric, and this counts as success.
    return id ? std::optional<int>(id->toInt()) : std::nullopt;
}

std::optional<int> TdmKolibri::GetFunctieID(const QString &functieNaam, QString *error)
{
    const auto id = output(QStringLiteral("PR_GetFunctieID"), {functieNaam}, QStringLiteral("FUNCTIEID"), error);
    if (!id)
        *error = QStringLiteral("Kan geen functie_id bepalen of functie toevoegen") + u'\n' + *error;
    return id ? std::optional<int>(id->toInt()) : std::nullopt;
}

std::optional<SchemaVersions> TdmKolibri::GetSchemaVersions(int bondId, int functieId, QString *error)
{
    const ProcedureResult result = CallProcedure(db, QStringLiteral("PR_GetSchemaVersie"), {bondId, functieId});
    // Unlike output(), this error text does not start with the procedure's name.
    if (!result.ok) {
        *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
        return std::nullopt;
    }
    const QVariantMap &out = result.outputs;
    // Only XSDVERSIE is checked; a null value among the other four versions becomes 0 through
    // toInt.
    if (out.value(QStringLiteral("XSDVERSIE")).isNull()) {
        *error = QStringLiteral("Er is geen schema opgeslagen voor deze bond en functie.");
        return std::nullopt;
    }
    return SchemaVersions{
        out.value(QStringLiteral("XSDVERSIE")).toInt(), out.value(QStringLiteral("HDRVERSIE")).toInt(),
        out.value(QStringLiteral("APPVERSIE")).toInt(), out.value(QStringLiteral("BNDVERSIE")).toInt(),
        out.value(QStringLiteral("BSTVERSIE")).toInt()};
}

std::optional<qint64> TdmKolibri::GetVerzoekID(QString *error)
{
    const auto id = output(QStringLiteral("PR_GetVezoekID"), {}, QStringLiteral("VERZOEKID"), error);
    return id ? std::optional<qint64>(id->toLongLong()) : std::nullopt;
}

std::optional<qint64> TdmKolibri::GetRecordID(QString *error)
{
    const auto id = output(QStringLiteral("PR_GETRECORDID"), {}, QStringLiteral("RECORDID"), error);
    return id ? std::optional<qint64>(id->toLongLong()) : std::nullopt;
}

std::optional<qint64> TdmKolibri::GetMessageID(QString *error)
{
    const auto id = output(QStringLiteral("PR_GETMESSAGEID"), {}, QStringLiteral("MESSAGEID"), error);
    return id ? std::optional<qint64>(id->toLongLong()) : std::nullopt;
}

std::optional<int> TdmKolibri::SchemaExists(const QString &schemaNaam, QString *error)
{
    // A count of 0 is a successful answer, not a failure.
    const auto count = output(QStringLiteral("PR_SchemaExists"), {schemaNaam}, QStringLiteral("COUNT"), error);
    return count ? std::optional<int>(count->toInt()) : std::nullopt;
}

std::optional<QString> TdmKolibri::GetDomeinNaam(int domeinId, QString *error)
{
    QSqlQuery query = db.query();
    query.prepare(QStringLiteral("SELECT \"DomeinNaam\" FROM \"Domein\" WHERE \"DomeinID\" = ?"));
    query.addBindValue(domeinId);
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    // A query that succeeds but returns no row is reported as an unknown domain.
    if (!query.next()) {
        *error = QStringLiteral("Domein %1 bestaat niet.").arg(domeinId);
        return std::nullopt;
    }
    return query.value(0).toString();
}

// Reads the generator with GEN_ID(g, 0), which leaves it unchanged, and the table's MAX key in the
// same query. Example: generator 120 and highest key 150 gives a step of 30, and the function
// returns 150. When the generator is already at or past the highest key, its value comes back
// unchanged. For an empty table, MAX is NULL, toLongLong makes it 0, and a non-negative generator
// stays as it is.
std::optional<qint64> TdmKolibri::SyncGenerator(const QString &generator, const QString &table, const QString &key,
                                                QString *error)
{
    // The names are pasted into the SQL text rather than bound, and Q_ASSERT checks them only in
    // debug builds.
    Q_ASSERT(IsSafeIdentifier(generator) && IsSafeIdentifier(table) && IsSafeIdentifier(key));
    QSqlQuery query = db.query();
    if (!query.exec(QStringLiteral("SELECT GEN_ID(%1, 0), (SELECT MAX(\"%2\") FROM \"%3\") FROM RDB$DATABASE")
                        .arg(generator, key, table)) ||
        !query.next()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    const qint64 current = query.value(0).toLongLong();
    const qint64 highest = query.value(1).toLongLong();
    // Releases the first result set before the same query object runs the increment.
    query.finish();
    if (current >= highest)
        return current;
    // GEN_ID with a step adds the step to the generator and returns the new value.
    if (!query.exec(QStringLiteral("SELECT GEN_ID(%1, %2) FROM RDB$DATABASE").arg(generator).arg(highest - current)) ||
        !query.next()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

std::optional<QString> TdmKolibri::RecordIdForRequest(const QString &verzoekId, QString *error)
{
    // The error is cleared first, so a caller can tell nullopt with an empty error (no table, or
    // zero or several rows) from a database failure.
    error->clear();
    if (!TableExists(db, QStringLiteral("TEVERZENDEN")))
        return std::nullopt;
    QSqlQuery query = db.query();
    query.prepare(QStringLiteral("SELECT \"RECORD_ID\" FROM \"TEVERZENDEN\" WHERE \"VerzoekID\" = ?"));
    query.addBindValue(verzoekId);
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    QStringList found;
    // Reading stops after two rows, which is enough to tell one match from many.
    while (query.next() && found.size() < 2)
        found << query.value(0).toString();
    if (found.size() != 1)
        return std::nullopt;
    return found.first();
}
