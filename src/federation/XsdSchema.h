#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A federation message schema as read from its XSD file, before anything
// is stored: the root's attributes and the four blocks with their elements.

// The value restrictions of a simple element; -1 where a facet is absent or
// not a number.
struct XsdFacets
{
    QString defaultValue;
    QString fixedValue;
    QString baseType; // "string", "integer", "date", "dateTime", ...
    int length = -1;
    int minLength = -1;
    int maxLength = -1;
    QString pattern;
    QStringList enumeration;
    QString whiteSpace;
    QString maxInclusive;
    QString maxExclusive;
    QString minInclusive;
    QString minExclusive;
    int totalDigits = -1;
    int fractionDigits = -1;
};

struct XsdElement
{
    QString name;
    QString documentation;
    bool complex = false; // a group of elements, not a value
    int minOccurs = 1;
    int maxOccurs = 1; // -1: unbounded
    int parent = -1;   // index of the enclosing group in the block, -1 at block level
    XsdFacets facets;
};

enum class XsdBlockKind { Header, ApplicatieSpecifiek, BondSpecifiek, BerichtStatus };

struct XsdBlock
{
    XsdBlockKind kind = XsdBlockKind::Header;
    QString documentation;
    int minOccurs = 1;
    int maxOccurs = 1;
    QList<XsdElement> elements; // in document order; a group before its members
};

struct XsdSchema
{
    QString xmlVersion;
    QString xmlEncoding;
    QString targetNamespace;
    QString xmlnsNoc;
    QString xmlns;
    QString elementFormDefault;
    QString attributeFormDefault;
    QString version;
    QList<XsdBlock> blocks;
};

// Whether a name from a schema may become a column name: a letter or "_",
// then at most 30 letters, digits or "_".
bool IsSafeIdentifier(const QString &name);

// Reads an XSD text. Fails, with a Dutch reason, on XML that is not well
// formed, on a schema without blocks and on an element name that cannot be
// a column name: such a schema is refused whole.
bool ReadXsd(const QByteArray &data, XsdSchema *schema, QString *error);

// What a schema file's name says: "<bond>_<function>_<x><xsd>.<hdr>.<app>.<bnd>.<bst>.xsd".
struct SchemaFileName
{
    QString schemaNaam; // the file name without its folder
    QString bondNaam;   // upper case
    QString functieNaam;
    int versions[5] = {0, 0, 0, 0, 0};
};

// The function part must name one of the supported functions; otherwise
// error holds "Deze Kolibri Functie wordt (nog) niet ondersteund in Quorix.".
std::optional<SchemaFileName> ParseSchemaFileName(const QString &path, QString *error);
