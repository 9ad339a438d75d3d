/*
 * Turns an XSD text into an XsdSchema in one streaming pass, and splits a schema file's name into
 * its federation, function and five version numbers. Reader walks the XML with a QXmlStreamReader
 * and keeps a stack of Frame entries, one for each open xs:element. Each nested declaration is
 * classed as the root, a block under the root, an element of a block, or ignored. Elements are
 * added to the open block's list by index. Later complexType, restriction, facet and documentation
 * tags attach to the innermost element frame. The first error message stored ends the pass, and
 * ReadXsd reports it.
 */
#include "XsdSchema.h"

#include "shared/FederationSchema.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

// Only tags in this namespace are read. Tags of any other namespace, such as markup inside
// documentation, are skipped by startElement and endElement, though their text still counts as
// documentation.
const QString schemaNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema");
// The most characters kept in one element's or block's documentation, however many text chunks it
// arrives in.
constexpr int documentationLimit = 256;
// The largest value kept for facets, occurrence counts and version numbers.
constexpr int smallIntLimit = 32767;

// Values are stored as 16-bit numbers; anything else is "not given".
int facetNumber(const QString &text)
{
    bool ok = false;
    // Leading and trailing blanks are dropped first: " 12 " gives 12, while "40000", "-1" and
    // "abc" all give -1.
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0 && value <= smallIntLimit ? value : -1;
}

// Reads minOccurs or maxOccurs. Absent or blank gives 1, "unbounded" in any case gives -1, and a
// number is clamped to 0..32767, so "40000" gives 32767 and "-3" gives 0. Text that is not a
// number falls back to 1.
int occurs(const QXmlStreamAttributes &attributes, const QString &name)
{
    const QString text = attributes.value(name).toString().trimmed();
    if (text.isEmpty())
        return 1;
    if (text.compare(QLatin1String("unbounded"), Qt::CaseInsensitive) == 0)
        return -1;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? qBound(0, value, smallIntLimit) : 1;
}

// Maps the name of a child of the root to its block kind. Names must match exactly, so "header"
// gives nothing and that element is ignored.
std::optional<XsdBlockKind> blockKind(const QString &name)
{
    if (name == QLatin1String("Header"))
        return XsdBlockKind::Header;
    if (name == QLatin1String("ApplicatieSpecifiek"))
        return XsdBlockKind::ApplicatieSpecifiek;
    if (name == QLatin1String("BondSpecifiek"))
        return XsdBlockKind::BondSpecifiek;
    if (name == QLatin1String("BerichtStatus"))
        return XsdBlockKind::BerichtStatus;
    return std::nullopt;
}

// Drops a namespace prefix: "xs:string" gives "string", and an unprefixed "date" is returned as
// is.
QString typeName(const QStringView qualified)
{
    const qsizetype colon = qualified.indexOf(u':');
    return (colon < 0 ? qualified : qualified.mid(colon + 1)).toString();
}

// One open xs:element: the root, a block, an element of a block, or
// something outside the blocks that is passed over.
struct Frame
{
    enum class Kind { Root, Block, Element, Ignored } kind = Kind::Ignored;
    int index = -1; // Element: its index in the block
};

// Holds the parse state for one ReadXsd call; schema is filled in place while the stream is read.
class Reader
{
public:
    Reader(const QByteArray &data, XsdSchema *schema)
        : xml(data)
        , schema(schema)
    {}

    bool read(QString *error);

private:
    void startElement();
    void endElement();
    void startXsdElement(const QXmlStreamAttributes &attributes);
    void facet(const QString &name, const QString &value);
    void documentation(const QString &text);
    XsdElement *currentElement();
    int enclosingGroup() const;

    QXmlStreamReader xml;
    XsdSchema *schema;
    // Mirrors the nesting of open xs:element tags only. Sequence, complexType and similar tags
    // push nothing, so the top frame is the innermost open xs:element.
    QList<Frame> frames;
    // Points into schema->blocks while a block frame is open, and is null otherwise. A new block
    // is only appended when the top frame is the root, so no block is open at the moment of the
    // append.
    XsdBlock *block = nullptr;
    // True between the start and end of an xs:documentation tag, so that text read in that span is
    // collected.
    bool inDocumentation = false;
    // The first error message; once it is set, read stops and reports it.
    QString failure;
};

// Drives the pass. It records the XML declaration, hands xs: start and end tags to startElement
// and endElement, and passes text to documentation only inside xs:documentation.
bool Reader::read(QString *error)
{
    while (!xml.atEnd() && failure.isEmpty()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartDocument:
            schema->xmlVersion = xml.documentVersion().toString();
            schema->xmlEncoding = xml.documentEncoding().toString();
            break;
        case QXmlStreamReader::StartElement:
            startElement();
            break;
        case QXmlStreamReader::EndElement:
            endElement();
            break;
        case QXmlStreamReader::Characters:
            if (inDocumentation)
                documentation(xml.text().toString());
            break;
        default:
            break;
        }
    }
    // A bad element name takes precedence, since the loop stopped there. Only otherwise is a
    // malformed-XML error reported, with the line the reader reached.
    if (failure.isEmpty() && xml.hasError())
        failure = QStringLiteral("Het schema is geen geldig XML-bestand (regel %1): %2")
                      .arg(xml.lineNumber())
                      .arg(xml.errorString());
    // A well-formed schema whose root has none of the four known children is refused as well.
    if (failure.isEmpty() && schema->blocks.isEmpty())
        failure = QStringLiteral("Het schema bevat geen Header, ApplicatieSpecifiek, BondSpecifiek of BerichtStatus.");
    if (!failure.isEmpty()) {
        *error = failure;
        return false;
    }
    return true;
}

// Handles one start tag of the schema namespace. xs:schema fills the root attributes, xs:element
// opens a frame, and complexType and restriction mark the innermost element. documentation
// switches text collection on, and every other tag name is offered to facet as a possible
// restriction.
void Reader::startElement()
{
    if (xml.namespaceUri() != schemaNamespace)
        return;
    const QStringView name = xml.name();
    const QXmlStreamAttributes attributes = xml.attributes();
    if (name == QLatin1String("schema")) {
        schema->targetNamespace = attributes.value(QLatin1String("targetNamespace")).toString();
        schema->elementFormDefault = attributes.value(QLatin1String("elementFormDefault")).toString();
        schema->attributeFormDefault = attributes.value(QLatin1String("attributeFormDefault")).toString();
        schema->version = attributes.value(QLatin1String("version")).toString();
        // The default namespace declaration fills xmlns; a prefixed declaration is kept only when
        // it binds the XSD namespace.
        for (const QXmlStreamNamespaceDeclaration &declaration : xml.namespaceDeclarations()) {
            if (declaration.prefix().isEmpty())
                schema->xmlns = declaration.namespaceUri().toString();
            else if (declaration.namespaceUri() == schemaNamespace)
                schema->xmlnsNoc = declaration.namespaceUri().toString();
        }
    } else if (name == QLatin1String("element")) {
        startXsdElement(attributes);
    } else if (name == QLatin1String("complexType")) {
        // A complexType inside an element marks it as a group. Its nested xs:element tags then
        // become members whose parent is this element's index.
        if (XsdElement *element = currentElement())
            element->complex = true;
    } else if (name == QLatin1String("restriction")) {
        if (XsdElement *element = currentElement())
            element->facets.baseType = typeName(attributes.value(QLatin1String("base")));
    } else if (name == QLatin1String("documentation")) {
        inDocumentation = true;
    } else {
        // Tags such as sequence or simpleType reach here too; facet ignores names it does not
        // know.
        facet(name.toString(), attributes.value(QLatin1String("value")).toString());
    }
}

// Classes a new xs:element by the frame it is nested in, and pushes a frame for it in every case
// except a refused name, so that endElement can pop one frame for each closing tag.
void Reader::startXsdElement(const QXmlStreamAttributes &attributes)
{
    const QString name = attributes.value(QLatin1String("name")).toString();
    Frame frame;
    // The first xs:element in the document is the root, whatever its name.
    if (frames.isEmpty()) {
        frame.kind = Frame::Kind::Root;
    } else if (frames.last().kind == Frame::Kind::Root && blockKind(name)) {
        schema->blocks.append(XsdBlock());
        block = &schema->blocks.last();
        block->kind = *blockKind(name);
        block->minOccurs = occurs(attributes, QStringLiteral("minOccurs"));
        block->maxOccurs = occurs(attributes, QStringLiteral("maxOccurs"));
        frame.kind = Frame::Kind::Block;
    } else if (block && frames.last().kind != Frame::Kind::Root && frames.last().kind != Frame::Kind::Ignored) {
        // One unusable name refuses the whole schema; the message quotes at most 64 characters of
        // it.
        if (!IsSafeIdentifier(name)) {
            failure = QStringLiteral("Het schema bevat de elementnaam '%1', die geen geldige veldnaam is "
                                     "(letters, cijfers en _, hoogstens 31 tekens). Het schema is niet ingelezen.")
                          .arg(name.left(64));
            return;
        }
        XsdElement element;
        element.name = name;
        // This is -1 directly under the block, and under a group it is the index of the nearest
        // enclosing element.
        element.parent = enclosingGroup();
        element.minOccurs = occurs(attributes, QStringLiteral("minOccurs"));
        element.maxOccurs = occurs(attributes, QStringLiteral("maxOccurs"));
        element.facets.defaultValue = attributes.value(QLatin1String("default")).toString();
        element.facets.fixedValue = attributes.value(QLatin1String("fixed")).toString();
        if (attributes.hasAttribute(QLatin1String("type")))
            element.facets.baseType = typeName(attributes.value(QLatin1String("type")));
        block->elements.append(element);
        frame.kind = Frame::Kind::Element;
        // Elements are referred to by index, so later appends to the list do not disturb frames
        // that point at earlier ones.
        frame.index = int(block->elements.size()) - 1;
    }
    frames.append(frame);
}

// Only xs:element end tags pop a frame, matching the push in startXsdElement. Closing a block
// frame clears block, so later elements outside any block are ignored.
void Reader::endElement()
{
    if (xml.namespaceUri() != schemaNamespace)
        return;
    if (xml.name() == QLatin1String("documentation")) {
        inDocumentation = false;
    } else if (xml.name() == QLatin1String("element") && !frames.isEmpty()) {
        if (frames.takeLast().kind == Frame::Kind::Block)
            block = nullptr;
    }
}

// Stores one restriction facet on the innermost element. Facets outside any element, such as on a
// named simpleType at schema level, are dropped. Repeated enumeration tags accumulate, while a
// repeated pattern or length keeps the last value.
void Reader::facet(const QString &name, const QString &value)
{
    XsdElement *element = currentElement();
    if (!element)
        return;
    XsdFacets &facets = element->facets;
    if (name == QLatin1String("enumeration"))
        facets.enumeration.append(value);
    else if (name == QLatin1String("pattern"))
        facets.pattern = value;
    else if (name == QLatin1String("whiteSpace"))
        facets.whiteSpace = value;
    else if (name == QLatin1String("length"))
        facets.length = facetNumber(value);
    else if (name == QLatin1String("minLength"))
        facets.minLength = facetNumber(value);
    else if (name == QLatin1String("maxLength"))
        facets.maxLength = facetNumber(value);
    else if (name == QLatin1String("maxInclusive"))
        facets.maxInclusive = value;
    else if (name == QLatin1String("maxExclusive"))
        facets.maxExclusive = value;
    else if (name == QLatin1String("minInclusive"))
        facets.minInclusive = value;
    else if (name == QLatin1String("minExclusive"))
        facets.minExclusive = value;
    else if (name == QLatin1String("totalDigits"))
        facets.totalDigits = facetNumber(value);
    else if (name == QLatin1String("fractionDigits"))
        facets.fractionDigits = facetNumber(value);
}

// Text goes to the innermost element, or else to the block when the block's own tag is innermost;
// documentation of the root or of ignored elements is dropped. Each chunk has its white space
// simplified before it is appended, and the result is cut to 256 characters.
void Reader::documentation(const QString &text)
{
    QString *target = nullptr;
    if (XsdElement *element = currentElement())
        target = &element->documentation;
    else if (block && !frames.isEmpty() && frames.last().kind == Frame::Kind::Block)
        target = &block->documentation;
    if (target)
        *target = (*target + text.simplified()).left(documentationLimit);
}

// Null unless the top frame is an element of the open block.
XsdElement *Reader::currentElement()
{
    if (!block || frames.isEmpty() || frames.last().kind != Frame::Kind::Element)
        return nullptr;
    return &block->elements[frames.last().index];
}

// Walks the frame stack from the top down to find the nearest element, so a member three levels
// deep gets its direct group, not an outer one.
int Reader::enclosingGroup() const
{
    for (auto frame = frames.crbegin(); frame != frames.crend(); ++frame)
        if (frame->kind == Frame::Kind::Element)
            return frame->index;
    return -1;
}

} // namespace

// For example, "_Naam1" passes, "1Naam" fails on its first character, and a 32-character name
// fails on length.
bool IsSafeIdentifier(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,30}$"));
    return pattern.match(name).hasMatch();
}

// The schema is reset first, so after a failure it holds only what was read up to the error.
bool ReadXsd(const QByteArray &data, XsdSchema *schema, QString *error)
{
    *schema = XsdSchema();
    Reader reader(data, schema);
    return reader.read(error);
}

// Splits the base name on underscores into the federation, function and version parts. For
// example, "ABC_Func_V1.2.3.4.5.xsd" with a supported function gives federation "ABC", the
// function as spelled in the supported list, and versions 1, 2, 3, 4 and 5.
std::optional<SchemaFileName> ParseSchemaFileName(const QString &path, QString *error)
{
    SchemaFileName name;
    name.schemaNaam = QFileInfo(path).fileName();
    const QString unsupported = QStringLiteral("Deze Kolibri Functie wordt (nog) niet ondersteund in Quorix.");
    // completeBaseName drops only the last suffix, so the dots of the version stay in the third
    // part.
    const QStringList parts = QFileInfo(path).completeBaseName().split(u'_');
    if (parts.size() < 3) {
        *error = unsupported;
        return std::nullopt;
    }
    name.bondNaam = parts.at(0).trimmed().toUpper();
    // Matching ignores case but stores the listed spelling, and the function part must equal one
    // entry in full.
    for (const QString &function : FederationFunctionNames())
        if (parts.at(1).compare(function, Qt::CaseInsensitive) == 0)
            name.functieNaam = function;
    if (name.functieNaam.isEmpty()) {
        *error = unsupported;
        return std::nullopt;
    }
    const QStringList versions = parts.mid(2).join(u'_').mid(1).split(u'.');
    // The loop stops at the first number that does not parse or lies outside 0..32767.
    bool valid = versions.size() == 5 && IsSafeIdentifier(name.bondNaam);
    for (int i = 0; valid && i < 5; ++i) {
        name.versions[i] = versions.at(i).toInt(&valid);
        valid = valid && name.versions[i] >= 0 && name.versions[i] <= smallIntLimit;
    }
    if (!valid) {
        *error =
            QStringLiteral("De bestandsnaam '%1' heeft niet de vorm BOND_Functie_V1.2.3.4.5.xsd.").arg(name.schemaNaam);
        return std::nullopt;
    }
    return name;
}
