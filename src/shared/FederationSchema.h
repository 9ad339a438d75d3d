#pragma once

#include "Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// What the exchange library and the main program both read from the stored
// federation message schemas.

// The message functions, in the order the schema import handles them.
QStringList FederationFunctionNames();

// The five version numbers of a schema, compared as numbers (1.10 after 1.9).
struct SchemaVersions
{
    int xsd = 0;
    int hdr = 0;
    int app = 0;
    int bnd = 0;
    int bst = 0;

    // "1.2.1.3.1"
    QString text() const;
    auto operator<=>(const SchemaVersions &) const = default;
};

// What the schema says of one value element: how often it occurs and its
// allowed values ("a;b;c", empty when any value goes).
struct SchemaElementInfo
{
    int minOccurs = 0;
    int maxOccurs = 1; // -1: unbounded
    QString enumeration;
};

// The newest stored schema of a function for the federation of that name
// (the name compared without regard to case). nullopt with an empty error
// when none is stored; with an error when the database could not be read.
struct StoredSchema
{
    int schemaId = 0;
    int bondId = 0;
    int functieId = 0;
    QString schemaNaam;
    SchemaVersions versions;
};
std::optional<StoredSchema> NewestSchema(Connection &connection, const QString &bondNaam, const QString &functieNaam,
                                         QString *error);

// Whether any schema is stored for the federation of that name.
bool HasStoredSchemas(Connection &connection, const QString &bondNaam);

// The federation-specific value elements of a stored schema, by field name.
bool ReadSchemaElements(Connection &connection, int schemaId, QHash<QString, SchemaElementInfo> *elements,
                        QString *error);

// The message shown when the "AanmeldenLid" schema cannot be read.
QString MissingRegistrationSchemaText();
