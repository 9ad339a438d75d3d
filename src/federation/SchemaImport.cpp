/*
 * Stores an XSD schema in the schema store through stored procedures and rebuilds the federation
 * tables from it, all in one transaction. ImportSchemaData parses the file name and stops early
 * when that schema name is already stored. Otherwise it reads the XSD, looks up the federation and
 * function ids, and lets SchemaWriter insert the rows: a schema row, then an info row for each
 * block, then a content row for each element, plus a Veld row for each simple element. Each insert
 * returns its new id through an output parameter, and the next level takes that id as its parent
 * key. The BNDINST field settings are refreshed only after the commit.
 */
#include "SchemaImport.h"

#include "DmKolibri.h"
#include "FederationTables.h"
#include "XsdSchema.h"

#include "shared/Procedures.h"

#include <QFile>
#include <QSqlError>

namespace {

// An empty text becomes a typed null QString, so the procedure parameter is bound as NULL and not
// as an empty string.
QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text);
}

// parent is an index into the block's element list, negative for a top-level element. It must
// refer to an element written earlier in the block, because elementIds holds only the ids of
// elements already inserted.
QVariant parentId(const QList<int> &elementIds, int parent)
{
    return parent < 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(elementIds.at(parent));
}

// Writes one schema for a fixed federation, function and set of file-name versions. The message of
// the first procedure that fails is kept in failure, and no further calls are made after it.
class SchemaWriter
{
public:
    SchemaWriter(Connection &connection, const SchemaFileName &name, int bondId, int functieId)
        : connection(connection)
        , name(name)
        , bondId(bondId)
        , functieId(functieId)
    {}

    bool write(const XsdSchema &schema, QString *error);

private:
    std::optional<int> call(const QString &procedure, const QVariantList &inputs, const QString &output);
    bool writeBlock(const XsdBlock &block, int schemaId);
    bool writeField(int elementId, const XsdFacets &facets);

    Connection &connection;
    const SchemaFileName &name;
    int bondId;
    int functieId;
    QString failure;
};

// Returns the named integer output of the procedure. It returns 0 when no output is asked for;
// writeField only checks for success. It returns nullopt after setting failure when the procedure
// fails or the output is null. A null id is treated as failure because the child rows need it as
// their key.
std::optional<int> SchemaWriter::call(const QString &procedure, const QVariantList &inputs, const QString &output)
{
    const ProcedureResult result = CallProcedure(connection, procedure, inputs);
    if (!result.ok) {
        failure = QStringLiteral("%1: %2").arg(procedure,
                                               result.databaseText.isEmpty() ? result.otherError : result.shownText());
        return std::nullopt;
    }
    if (output.isEmpty())
        return 0;
    const QVariant value = result.outputs.value(output);
    if (value.isNull()) {
        failure = QStringLiteral("%1 gaf geen %2.").arg(procedure, output);
        return std::nullopt;
    }
    return value.toInt();
}

bool SchemaWriter::write(const XsdSchema &schema, QString *error)
{
    const int *v = name.versions;
    const auto schemaId =
        call(QStringLiteral("PR_Schema_Ins"),
             {name.schemaNaam, bondId, functieId, v[0], v[1], v[2], v[3], v[4], textOrNull(schema.xmlVersion),
              textOrNull(schema.xmlEncoding), textOrNull(schema.targetNamespace), textOrNull(schema.xmlnsNoc),
              textOrNull(schema.xmlns), textOrNull(schema.elementFormDefault), textOrNull(schema.attributeFormDefault),
              textOrNull(schema.version)},
             QStringLiteral("SCHEMAID_OUT"));
    // The && stops writing blocks after the first failure. It also keeps *schemaId from being read
    // when the schema insert failed, since ok is already false then.
    bool ok = schemaId.has_value();
    for (const XsdBlock &block : schema.blocks)
        ok = ok && writeBlock(block, *schemaId);
    // failure names the procedure that failed, so the caller learns which insert broke.
    if (!ok)
        *error = failure;
    return ok;
}

bool SchemaWriter::writeBlock(const XsdBlock &block, int schemaId)
{
    // All five version numbers come from the file name. v[0] goes to every info row; the header
    // row also gets v[1], the application row v[2], the federation row v[3] and the status row
    // v[4].
    const int *v = name.versions;
    std::optional<int> infoId;
    QString content;
    // Each block kind has its own info procedure. content keeps the name of the matching content
    // procedure for the block's elements.
    switch (block.kind) {
    case XsdBlockKind::Header:
        infoId = call(QStringLiteral("PR_HDRInfo_Ins"),
                      {v[0], v[1], textOrNull(block.documentation), block.minOccurs, block.maxOccurs, schemaId},
                      QStringLiteral("HDRINFOID_OUT"));
        content = QStringLiteral("PR_HDRContent_Ins");
        break;
    case XsdBlockKind::ApplicatieSpecifiek:
        infoId =
            call(QStringLiteral("PR_APPInfo_Ins"),
                 {functieId, v[0], v[2], textOrNull(block.documentation), block.minOccurs, block.maxOccurs, schemaId},
                 QStringLiteral("APPINFOID_OUT"));
        content = QStringLiteral("PR_APPContent_Ins");
        break;
    case XsdBlockKind::BondSpecifiek:
        infoId = call(QStringLiteral("PR_BNDInfo_Ins"),
                      {functieId, bondId, v[0], v[3], textOrNull(block.documentation), block.minOccurs, block.maxOccurs,
                       schemaId},
                      QStringLiteral("BNDINFOID_OUT"));
        content = QStringLiteral("PR_BNDContent_Ins");
        break;
    case XsdBlockKind::BerichtStatus:
        infoId = call(QStringLiteral("PR_BSTInfo_Ins"),
                      {v[0], v[4], textOrNull(block.documentation), block.minOccurs, block.maxOccurs, schemaId},
                      QStringLiteral("BSTINFOID_OUT"));
        content = QStringLiteral("PR_BSTContent_Ins");
        break;
    }
    if (!infoId)
        return false;
    // Database ids are kept in the same order as block.elements. For example, elements A (parent
    // -1) and B (parent 0): A is inserted with a NULL parent and gets id 17, then B is inserted
    // with parent 17.
    QList<int> elementIds;
    for (const XsdElement &element : block.elements) {
        const auto elementId = call(content,
                                    {*infoId, element.name, element.name, textOrNull(element.documentation),
                                     element.complex ? QStringLiteral("Complex") : QStringLiteral("Simple"),
                                     parentId(elementIds, element.parent), element.minOccurs, element.maxOccurs},
                                    QStringLiteral("ELEMENTID_OUT"));
        if (!elementId)
            return false;
        elementIds << *elementId;
        // Only simple elements get a Veld row with their facets; complex elements only group their
        // children.
        if (!element.complex && !writeField(*elementId, element.facets))
            return false;
    }
    return true;
}

// Enumeration values are joined into one text with ';', so {"M","V"} is stored as "M;V". Texts
// that are empty go in as NULL.
bool SchemaWriter::writeField(int elementId, const XsdFacets &f)
{
    return call(QStringLiteral("PR_Veld_Ins"),
                {elementId, textOrNull(f.defaultValue), textOrNull(f.fixedValue), textOrNull(f.baseType), f.length,
                 f.minLength, f.maxLength, textOrNull(f.pattern), f.enumeration.join(u';'), textOrNull(f.whiteSpace),
                 textOrNull(f.maxInclusive), textOrNull(f.maxExclusive), textOrNull(f.minInclusive),
                 textOrNull(f.minExclusive), f.totalDigits, f.fractionDigits},
                QString())
        .has_value();
}

// Sets the outcome and error but keeps the fields already filled in, such as schemaNaam and
// statements.
SchemaImportResult failed(SchemaImportResult result, const QString &error)
{
    result.outcome = SchemaImportResult::Outcome::Failed;
    result.error = error;
    return result;
}

} // namespace

SchemaImportResult ImportSchemaData(Connection &connection, const QString &fileName, const QByteArray &data)
{
    SchemaImportResult result;
    QString error;
    // The file name gives the schema name, federation, function and five version numbers. A name
    // that does not parse fails before any database work.
    const auto name = ParseSchemaFileName(fileName, &error);
    if (!name)
        return failed(result, error);
    result.schemaNaam = name->schemaNaam;

    // Every failure after this point returns without calling commit, so nothing of this import is
    // committed.
    Transaction transaction(connection);
    if (!transaction.isActive())
        return failed(result, DatabaseErrorText(connection.database().lastError()));
    TdmKolibri kolibri(connection);
    const auto exists = kolibri.SchemaExists(name->schemaNaam, &error);
    if (!exists)
        return failed(result, error);
    // A schema that is already stored is not an error: the outcome is AlreadyStored and the
    // transaction, which has only read, is committed.
    if (*exists >= 1) {
        result.outcome = SchemaImportResult::Outcome::AlreadyStored;
        transaction.commit();
        return result;
    }
    // The XSD is parsed only after the duplicate check, so an already stored schema is skipped
    // without reading its data.
    XsdSchema schema;
    if (!ReadXsd(data, &schema, &error))
        return failed(result, error);

    std::optional<int> bondId;
    std::optional<int> functieId;
    // The chain stops at the first step that fails, and that step has set error. bondId and
    // functieId are assigned inside the condition, so both hold values once it passes.
    if (!kolibri.SyncGenerator(QStringLiteral("GEN_BOND_ID"), QStringLiteral("Bond"), QStringLiteral("BondID"),
                               &error) ||
        !(bondId = kolibri.GetBondID(name->bondNaam, &error)) ||
        !kolibri.SyncGenerator(QStringLiteral("GEN_FUNCTIE_ID"), QStringLiteral("Functie"), QStringLiteral("FunctieID"),
                               &error) ||
        !(functieId = kolibri.GetFunctieID(name->functieNaam, &error)))
        return failed(result, error);

    SchemaWriter writer(connection, *name, *bondId, *functieId);
    // The tables are built in the same transaction as the schema rows, so BuildFederationTables
    // works from the schema just inserted. The statements it runs are collected in
    // result.statements.
    if (!writer.write(schema, &error) || !BuildFederationTables(connection, &result.statements, &error))
        return failed(result, error);
    if (!transaction.commit())
        return failed(result, DatabaseErrorText(connection.database().lastError()));
    // Imported is set before the refresh, but a refresh that fails still turns the result into
    // Failed, with a message saying the schema itself was read in.
    result.outcome = SchemaImportResult::Outcome::Imported;
    if (!RefreshFederationFieldSettings(connection, &result.fieldSettingsAdded, &error))
        return failed(result, QStringLiteral("Het schema is ingelezen, maar de bondsvelden konden niet worden "
                                             "bijgewerkt:\n") +
                                  error);
    return result;
}

SchemaImportResult ImportSchemaFile(Connection &connection, const QString &path)
{
    // A file that cannot be opened gives a result whose outcome keeps its default Failed and whose
    // schemaNaam stays empty.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        SchemaImportResult result;
        result.error = QStringLiteral("Het bestand %1 kon niet worden gelezen: %2").arg(path, file.errorString());
        return result;
    }
    return ImportSchemaData(connection, path, file.readAll());
}
