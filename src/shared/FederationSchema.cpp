/*
 * Reads the federation message schemas stored in the database. NewestSchema finds the schema with
 * the highest five-part version for one federation and one message function. Its schemaId is what
 * ReadSchemaElements takes to list that schema's value elements, with their occurrence limits and
 * allowed values. HasStoredSchemas only counts schemas. The name list and the error text are fixed
 * values for callers.
 */
#include "FederationSchema.h"

#include "Procedures.h"

#include <QSqlError>
#include <QSqlQuery>

QStringList FederationFunctionNames()
{
    return {QStringLiteral("AanmeldenLid"), QStringLiteral("WijzigenLid"), QStringLiteral("AfmeldenLid"),
            QStringLiteral("OpvragenPostbus"), QStringLiteral("OpvragenLedenlijst")};
}

QString SchemaVersions::text() const
{
    return QStringLiteral("%1.%2.%3.%4.%5").arg(xsd).arg(hdr).arg(app).arg(bnd).arg(bst);
}

std::optional<StoredSchema> NewestSchema(Connection &connection, const QString &bondNaam, const QString &functieNaam,
                                         QString *error)
{
    // Cleared first, so that a nullopt with an empty error means nothing is stored, not that the
    // read failed.
    if (error)
        error->clear();
    // Without this view nothing can be stored, so a missing view is reported as none, not as an
    // error.
    if (!TableExists(connection, QStringLiteral("V_All_Schema")))
        return std::nullopt;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // FIRST 1, with the five version columns sorted descending as integers, picks the newest
    // schema, so 1.10 comes before 1.9. Both names are compared in upper case.
    query.prepare(QStringLiteral(
        "SELECT FIRST 1 S.\"SchemaID\", S.\"BondID\", S.\"FunctieID\", S.\"SchemaNaam\", S.\"XSDVersie\", "
        "S.\"HDRVersie\", S.\"APPVersie\", S.\"BNDVersie\", S.\"BSTVersie\" "
        "FROM \"V_All_Schema\" S JOIN \"Bond\" B ON B.\"BondID\" = S.\"BondID\" "
        "WHERE UPPER(B.\"BondNaam\") = UPPER(?) AND UPPER(S.\"FunctieNaam\") = UPPER(?) "
        "ORDER BY S.\"XSDVersie\" DESC, S.\"HDRVersie\" DESC, S.\"APPVersie\" DESC, S.\"BNDVersie\" DESC, "
        "S.\"BSTVersie\" DESC"));
    // The federation name is trimmed before binding; the function name is bound as given.
    query.addBindValue(bondNaam.trimmed());
    query.addBindValue(functieNaam);
    if (!query.exec()) {
        if (error)
            *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    StoredSchema schema;
    schema.schemaId = query.value(0).toInt();
    schema.bondId = query.value(1).toInt();
    schema.functieId = query.value(2).toInt();
    schema.schemaNaam = query.value(3).toString();
    schema.versions = {query.value(4).toInt(), query.value(5).toInt(), query.value(6).toInt(), query.value(7).toInt(),
                       query.value(8).toInt()};
    return schema;
}

bool HasStoredSchemas(Connection &connection, const QString &bondNaam)
{
    if (!TableExists(connection, QStringLiteral("Schema")))
        return false;
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM \"Schema\" S JOIN \"Bond\" B ON B.\"BondID\" = S.\"BondID\" "
                                 "WHERE UPPER(B.\"BondNaam\") = UPPER(?)"));
    query.addBindValue(bondNaam.trimmed());
    // A failed query also gives false, the same answer as when no schema is stored.
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

bool ReadSchemaElements(Connection &connection, int schemaId, QHash<QString, SchemaElementInfo> *elements,
                        QString *error)
{
    elements->clear();
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Only 'Simple' elements are read. The hash key is VeldNaam, or ElementNaam when VeldNaam is
    // null.
    query.prepare(QStringLiteral("SELECT COALESCE(\"VeldNaam\", \"ElementNaam\"), \"minOccurs\", \"maxOccurs\", "
                                 "\"enumeration\" FROM \"V_All_BND\" "
                                 "WHERE \"SchemaID\" = ? AND \"ElementType\" = 'Simple' ORDER BY \"ElementID\""));
    query.addBindValue(schemaId);
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    // Rows arrive in ElementID order and insert replaces, so when two elements share a name, the
    // one with the higher ElementID is kept.
    while (query.next())
        elements->insert(query.value(0).toString(),
                         {query.value(1).toInt(), query.value(2).toInt(), query.value(3).toString()});
    return true;
}

QString MissingRegistrationSchemaText()
{
    return QStringLiteral("Kan schema-informatie niet vinden voor 'AanmeldenLid'!");
}
