/*
 * Reads the newest stored "AanmeldenLid" schema of the federation named in the INI and hands each
 * element's occurrence bounds and enumeration to the member data module. Without a default
 * connection, a federation name or stored schemas it returns true and changes nothing.
 */
#include "FederationSchemaElements.h"

#include "DmLeden.h"

#include "shared/FederationSchema.h"
#include "shared/IniSettings.h"

bool LoadFederationSchemaElements(TdmLeden &data)
{
    Connection *database = Connection::defaultConnection();
    if (!database)
        return true;
    Connection &connection = *database;
    const QString bond = Ini().bond.bondsNaam.trimmed();
    if (bond.isEmpty() || !HasStoredSchemas(connection, bond))
        return true;
    QString error;
    const auto schema = NewestSchema(connection, bond, QStringLiteral("AanmeldenLid"), &error);
    QHash<QString, SchemaElementInfo> found;
    // No newest schema, or an element list that cannot be read, gives false and leaves the
    // module's elements as they were.
    if (!schema || !ReadSchemaElements(connection, schema->schemaId, &found, &error))
        return false;
    QHash<QString, FederationElement> elements;
    for (auto element = found.cbegin(); element != found.cend(); ++element)
        elements.insert(element.key(), {element->minOccurs, element->maxOccurs, element->enumeration});
    data.SetFederationElements(elements);
    return true;
}
