/*
 * Checks the federation schema import end to end: the XSD reader's blocks, nesting and facets, the
 * rules for column names, schema file names and column types, and the tables, settings and views
 * an import builds in a TestDatabase. Further cases cover importing a file again, refusing a file
 * with a bad element name or a failing table step without leaving anything behind, altering tables
 * for a newer version, the look-ups of TdmKolibri, removing all schemas and the quorix-cli
 * commands. Each slot makes its own database, so no test depends on another's order.
 */
#include "federation/DmKolibri.h"
#include "federation/FederationTables.h"
#include "federation/SchemaImport.h"
#include "federation/SchemaOverview.h"
#include "federation/SchemaRemoval.h"
#include "federation/XsdSchema.h"
#include "shared/FederationSchema.h"
#include "shared/Procedures.h"

#include "SchemaFixtures.h"
#include "TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

namespace {

// Full path of a file in the schemas fixture folder.
QString schemaFile(const QString &name)
{
    return schemaFixture(name);
}

const QString registration = QStringLiteral("TESTBOND_AanmeldenLid_V1.2.1.3.1.xsd");
const QString registration9 = QStringLiteral("TESTBOND_AanmeldenLid_V1.2.1.9.1.xsd");
const QString registration10 = QStringLiteral("TESTBOND_AanmeldenLid_V1.2.1.10.1.xsd");
const QString change = QStringLiteral("TESTBOND_WijzigenLid_V1.2.2.3.1.xsd");
const QString hostile = QStringLiteral("TESTBOND_AfmeldenLid_V1.2.1.3.1.xsd");

// Reads a fixture through ReadXsd with no database; a missing or unreadable file ends the run with
// qFatal instead of failing one test.
XsdSchema readFixture(const QString &name)
{
    QFile file(schemaFile(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    XsdSchema schema;
    QString error;
    if (!ReadXsd(file.readAll(), &schema, &error))
        qFatal("fixture %s unreadable: %s", qPrintable(name), qPrintable(error));
    return schema;
}

// First element of the block with that name, or nullptr; the pointer points into block and lives
// only as long as it does.
const XsdElement *element(const XsdBlock &block, const QString &name)
{
    for (const XsdElement &element : block.elements)
        if (element.name == name)
            return &element;
    return nullptr;
}

// Column name -> "VARCHAR(5)", "INTEGER", "BLOB", ... of a table.
QHash<QString, QString> columnsOf(Connection &connection, const QString &table)
{
    // Reads the columns from Firebird's system tables: name, type code, character length and NOT
    // NULL flag.
    QSqlQuery query = connection.query();
    query.prepare("SELECT TRIM(R.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH, R.RDB$NULL_FLAG "
                  "FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                  "WHERE R.RDB$RELATION_NAME = ?");
    query.addBindValue(table);
    query.exec();
    QHash<QString, QString> columns;
    while (query.next()) {
        const int type = query.value(1).toInt();
        // Maps the type codes these tests meet to SQL names, e.g. 37 with length 14 gives
        // 'VARCHAR(14)'; any other code comes back as its number so a comparison shows it.
        QString text = type == 37    ? QStringLiteral("VARCHAR(%1)").arg(query.value(2).toInt())
                       : type == 8   ? QStringLiteral("INTEGER")
                       : type == 12  ? QStringLiteral("DATE")
                       : type == 35  ? QStringLiteral("TIMESTAMP")
                       : type == 261 ? QStringLiteral("BLOB")
                       : type == 7   ? QStringLiteral("SMALLINT")
                                     : QString::number(type);
        if (query.value(3).toInt() == 1)
            text += QStringLiteral(" NOT NULL");
        // Names come TRIMmed because the system tables pad them; quoted mixed-case names such as
        // Sportklasse keep their case.
        columns.insert(query.value(0).toString(), text);
    }
    return columns;
}

SchemaImportResult import(Connection &connection, const QString &name)
{
    return ImportSchemaFile(connection, schemaFile(name));
}

} // namespace

class TestSchemaImport : public QObject
{
    Q_OBJECT

private slots:
    void readsBlocksNestedGroupsAndFacets()
    {
        const XsdSchema schema = readFixture(registration);
        // Four blocks: the message header at 0, the application-specific block at 1, the block
        // read as bnd at 2, and one more.
        QCOMPARE(schema.blocks.size(), 4);
        QCOMPARE(schema.xmlVersion, QString("1.0"));
        QCOMPARE(schema.xmlEncoding, QString("UTF-8"));
        QCOMPARE(schema.version, QString("1.2.1.3.1"));
        QCOMPARE(schema.xmlnsNoc, QString("http://www.w3.org/2001/XMLSchema"));
        QCOMPARE(schema.blocks.at(0).documentation, QString("Kop van elk bericht"));

        const XsdBlock &app = schema.blocks.at(1);
        QCOMPARE(app.kind, XsdBlockKind::ApplicatieSpecifiek);
        const XsdElement *lid = element(app, "Lid");
        const XsdElement *adres = element(app, "Adres");
        const XsdElement *postcode = element(app, "Postcode");
        const XsdElement *opmerkingen = element(app, "Opmerkingen");
        QVERIFY(lid && adres && postcode && opmerkingen);
        QVERIFY(lid->complex && adres->complex && !postcode->complex);
        // Parents are indexes into the block's elements, -1 for a top-level element.
        QCOMPARE(lid->parent, -1);
        QCOMPARE(app.elements.at(adres->parent).name, QString("Lid"));
        QCOMPARE(app.elements.at(postcode->parent).name, QString("Adres"));
        // After the nested group closes, its followers belong to the outer group again.
        QCOMPARE(app.elements.at(opmerkingen->parent).name, QString("Lid"));
        // A length facet of 6 is kept apart from maxLength, which stays -1 when absent.
        QCOMPARE(postcode->facets.length, 6);
        QCOMPARE(postcode->facets.maxLength, -1);
        QCOMPARE(opmerkingen->minOccurs, 0);
        // -1 stands for unbounded, as it does for maxOccurs in ColumnFor.
        QCOMPARE(opmerkingen->maxOccurs, -1);
        QCOMPARE(element(app, "Voorletters")->documentation.size(), 256);

        const XsdBlock &bnd = schema.blocks.at(2);
        QCOMPARE(bnd.minOccurs, 0);
        QCOMPARE(element(bnd, "Sportklasse")->facets.enumeration, QStringList({"A", "B", "C"}));
        QCOMPARE(element(bnd, "Sportklasse")->minOccurs, 1);
        QCOMPARE(element(bnd, "Disciplines")->maxOccurs, 3);
        QCOMPARE(element(bnd, "Teams")->facets.maxLength, -1); // "veel" is no number
        QCOMPARE(element(bnd, "Licentie")->facets.baseType, QString("anyURI"));
    }

    void refusesNamesThatCannotBeColumns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "Sportklasse" << true;
        QTest::newRow("underscore first") << "_Klasse_2" << true;
        // The limit is 31 characters: 31 passes, 32 fails.
        QTest::newRow("31 characters") << QString(31, 'a') << true;
        QTest::newRow("32 characters") << QString(32, 'a') << false;
        QTest::newRow("digit first") << "2Klasse" << false;
        // Quotes, spaces and accented letters are refused; accepted names use only ASCII letters,
        // digits and underscores, and never start with a digit.
        QTest::newRow("quote") << "Naam\" VARCHAR(10)" << false;
        QTest::newRow("space") << "Naam Lid" << false;
        QTest::newRow("accent") << "Categorié" << false;
        QTest::newRow("empty") << "" << false;
    }
    void refusesNamesThatCannotBeColumns()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(IsSafeIdentifier(name), safe);
    }

    void parsesSchemaFileNames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("function"); // empty: refused
        QTest::addColumn<int>("bndVersion");
        // A name is BOND_Function_V followed by five version numbers; versions[3] is read as
        // bndVersion, 3 in 1.2.1.3.1 and 10 in 1.2.1.10.1.
        QTest::newRow("registration") << "/x/TESTBOND_AanmeldenLid_V1.2.1.3.1.xsd"
                                      << "AanmeldenLid" << 3;
        // Lower-case names are accepted; the function name comes back in its set case and the
        // federation name upper-cased.
        QTest::newRow("two-digit version") << "sbnd_wijzigenlid_v1.2.1.10.1.xsd"
                                           << "WijzigenLid" << 10;
        QTest::newRow("unsupported function") << "SBND_Verhuizen_V1.2.1.3.1.xsd"
                                              << "" << 0;
        QTest::newRow("four versions") << "SBND_AfmeldenLid_V1.2.1.3.xsd"
                                       << "" << 0;
        QTest::newRow("version not a number") << "SBND_AfmeldenLid_V1.2.x.3.1.xsd"
                                              << "" << 0;
    }
    void parsesSchemaFileNames()
    {
        QFETCH(QString, file);
        QFETCH(QString, function);
        QFETCH(int, bndVersion);
        QString error;
        const auto name = ParseSchemaFileName(file, &error);
        QCOMPARE(name.has_value(), !function.isEmpty());
        if (!name) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(name->functieNaam, function);
        QCOMPARE(name->versions[3], bndVersion);
        QCOMPARE(name->schemaNaam, QFileInfo(file).fileName());
        QCOMPARE(name->bondNaam, name->bondNaam.toUpper());
    }

    void columnTypes_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("maxOccurs");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("sql");
        // A string takes its length facet, else 256 per occurrence (3 x 256 = 768); unbounded
        // gives 4096, and 40 x 256 = 10240 is too long for a VARCHAR, giving a text BLOB.
        QTest::newRow("length facet") << "string" << 1 << 6 << "VARCHAR(6)";
        QTest::newRow("three occurrences") << "string" << 3 << -1 << "VARCHAR(768)";
        QTest::newRow("unbounded") << "string" << -1 << -1 << "VARCHAR(4096)";
        QTest::newRow("too long for a VARCHAR") << "string" << 40 << -1 << "BLOB SUB_TYPE TEXT";
        QTest::newRow("integer") << "integer" << 1 << -1 << "INTEGER";
        QTest::newRow("date") << "date" << 1 << -1 << "DATE";
        QTest::newRow("dateTime") << "dateTime" << 1 << -1 << "TIMESTAMP";
        // Types without a column type of their own are stored as text.
        QTest::newRow("unknown type holds text") << "anyURI" << 1 << -1 << "VARCHAR(256)";
        QTest::newRow("no type holds text") << "" << 1 << 12 << "VARCHAR(12)";
    }
    void columnTypes()
    {
        QFETCH(QString, type);
        QFETCH(int, maxOccurs);
        QFETCH(int, length);
        QFETCH(QString, sql);
        // The braces give the element's name, type, a minOccurs of 1, maxOccurs and length.
        QCOMPARE(ColumnFor({"Veld", type, 1, maxOccurs, length}).sqlType, sql);
    }

    void importBuildsTheFederationTables()
    {
        TestDatabase db;
        const SchemaImportResult result = import(db.connection(), registration);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.outcome, SchemaImportResult::Outcome::Imported);
        // A first import adds field settings; the library's entry points report this with
        // FieldSettingsAddedText.
        QVERIFY(result.fieldSettingsAdded);

        const auto bndleden = columnsOf(db.connection(), "BNDLEDEN");
        // RECORD_ID ties the row to a member's record and is required.
        QCOMPARE(bndleden.value("RECORD_ID"), QString("VARCHAR(14) NOT NULL"));
        QCOMPARE(bndleden.value("Sportklasse"), QString("VARCHAR(5)")); // required in the schema, checked by the card
        // Disciplines has maxOccurs 3, so 3 x 256 = 768.
        QCOMPARE(bndleden.value("Disciplines"), QString("VARCHAR(768)"));
        QCOMPARE(bndleden.value("Licentie"), QString("VARCHAR(256)"));
        QCOMPARE(bndleden.value("Toelichting"), QString("VARCHAR(4096)"));
        QVERIFY(!bndleden.contains("Voorletters")); // not federation-specific
        QVERIFY(!bndleden.contains("Adres"));       // a group, not a value

        // Every element of every block; long texts as BLOB where the row would
        // pass Firebird's limit in a UTF8 database.
        const auto queue = columnsOf(db.connection(), "TEVERZENDEN");
        QCOMPARE(queue.value("MESSAGE_ID"), QString("VARCHAR(14) NOT NULL"));
        QCOMPARE(queue.value("VERZSTATUS"), QString("SMALLINT"));
        QCOMPARE(queue.value("VerzoekID"), QString("VARCHAR(50)"));
        QCOMPARE(queue.value("Certificaat"), QString("BLOB"));
        QCOMPARE(queue.value("Postcode"), QString("VARCHAR(60)")); // room for the member's "1234 AB"
        // The received table keeps the schema's length of 6 while the queue is widened to 60.
        QCOMPARE(columnsOf(db.connection(), "ONTVANGEN").value("Postcode"), QString("VARCHAR(6)"));
        QCOMPARE(queue.value("GeboorteDatum"), QString("DATE"));
        QCOMPARE(queue.value("Huisnummer"), QString("INTEGER"));
        QVERIFY(queue.contains("FoutDetailInformatie"));
        QVERIFY(queue.values().contains("BLOB"));
        const auto received = columnsOf(db.connection(), "ONTVANGEN");
        // A received row always needs a time stamp.
        QCOMPARE(received.value("DatumTijdStempel"), QString("TIMESTAMP NOT NULL"));
        QCOMPARE(received.value("ONTVSTATUS"), QString("SMALLINT"));

        // The queue takes a long text in every column at once.
        QVERIFY(RunStatement(db.connection(),
                             "INSERT INTO TEVERZENDEN (MESSAGE_ID, RECORD_ID, \"Certificaat\", \"Toelichting\", "
                             "\"Opmerkingen\", \"FoutDetailInformatie\") VALUES ('1', '7', ?, ?, ?, ?)",
                             {QString(9000, 'C'), QString(4096, u'é'), QString(4096, u'ë'), QString(4096, 'x')}));

        // The import adds 7 field settings to BNDINST; Sportklasse's MAXLENGTE matches its
        // VARCHAR(5).
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM BNDINST").toInt(), 7);
        QCOMPARE(QueryValue(db.connection(), "SELECT MAXLENGTE FROM BNDINST WHERE VELDNAAM = 'Sportklasse'").toInt(),
                 5);
        // The view joins an element's enumeration values with ';'.
        QCOMPARE(QueryValue(db.connection(), "SELECT \"enumeration\" FROM \"V_All_BND\" "
                                             "WHERE \"ElementNaam\" = 'Disciplines'")
                     .toString(),
                 QString("ZW;WP;SY"));
        // ParentID in the view is the ElementID of the enclosing group, as the reader's parent
        // index is.
        QCOMPARE(
            QueryValue(db.connection(), "SELECT \"ParentID\" FROM \"V_All_APP\" WHERE \"ElementNaam\" = 'Postcode'"),
            QueryValue(db.connection(), "SELECT \"ElementID\" FROM \"V_All_APP\" WHERE \"ElementNaam\" = 'Adres'"));
    }

    void theSameFileIsStoredOnce()
    {
        TestDatabase db;
        QVERIFY(import(db.connection(), registration).ok());
        // The second import is recognised as stored and adds no Schema or BNDContent rows.
        const SchemaImportResult again = import(db.connection(), registration);
        QCOMPARE(again.outcome, SchemaImportResult::Outcome::AlreadyStored);
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM \"Schema\"").toInt(), 1);
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM \"BNDContent\"").toInt(), 7);
    }

    void aHostileElementNameIsRefusedAndNothingStored()
    {
        TestDatabase db;
        const SchemaImportResult result = import(db.connection(), hostile);
        // The bad element name fails the import and leaves no Schema or Bond row and no federation
        // tables, while LEDEN stays.
        QCOMPARE(result.outcome, SchemaImportResult::Outcome::Failed);
        QVERIFY(result.error.contains("geen geldige veldnaam"));
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM \"Schema\"").toInt(), 0);
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM \"Bond\"").toInt(), 0);
        QVERIFY(!TableExists(db.connection(), "TEVERZENDEN"));
        QVERIFY(TableExists(db.connection(), "LEDEN"));
    }

    // A table that cannot be built undoes the whole file, so the schema is
    // not "stored" half and can be imported again once the cause is gone.
    void aFailingTableStepLeavesNothingAndTheFileImportsAgain()
    {
        TestDatabase db;
        // A view named ONTVANGEN makes creating that table fail partway through the import.
        QVERIFY(RunStatement(db.connection(), "CREATE VIEW ONTVANGEN (X) AS SELECT 1 FROM RDB$DATABASE"));
        const SchemaImportResult failed = import(db.connection(), registration);
        QCOMPARE(failed.outcome, SchemaImportResult::Outcome::Failed);
        QVERIFY2(failed.error.contains("ONTVANGEN"), qPrintable(failed.error));
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM \"Schema\"").toInt(), 0);
        QVERIFY(!TableExists(db.connection(), "BNDLEDEN"));

        QVERIFY(RunStatement(db.connection(), "DROP VIEW ONTVANGEN"));
        const SchemaImportResult again = import(db.connection(), registration);
        QVERIFY2(again.outcome == SchemaImportResult::Outcome::Imported, qPrintable(again.error));
        QVERIFY(TableExists(db.connection(), "ONTVANGEN"));
    }

    // The newest version decides the columns; 1.10 comes after 1.9.
    void aNewerVersionAltersTheTablesAndKeepsTheRows()
    {
        TestDatabase db;
        QVERIFY(import(db.connection(), registration9).ok());
        // Row '5' holds data in Teams, which the newer version drops, and the field description is
        // edited so its survival can be checked.
        QVERIFY(RunStatement(db.connection(),
                             "INSERT INTO BNDLEDEN (RECORD_ID, \"Sportklasse\", \"Teams\") VALUES ('5', 'B', 'x')"));
        QVERIFY(
            RunStatement(db.connection(), "UPDATE BNDINST SET VELDOMSCHR = 'Klasse' WHERE VELDNAAM = 'Sportklasse'"));
        // Importing 1.2.1.10.1 alters BNDLEDEN in place rather than rebuilding it, so row '5' and
        // the edited VELDOMSCHR are checked afterwards.
        const SchemaImportResult newer = import(db.connection(), registration10);
        QVERIFY2(newer.ok(), qPrintable(newer.error));
        // An older file imported afterwards changes nothing.
        QVERIFY(import(db.connection(), registration).ok());

        const auto columns = columnsOf(db.connection(), "BNDLEDEN");
        QCOMPARE(columns.value("Sportklasse"), QString("VARCHAR(12)")); // widened
        QCOMPARE(columns.value("Rugnummer"), QString("INTEGER"));       // added
        QVERIFY(!columns.contains("Teams"));                            // dropped
        QCOMPARE(QueryValue(db.connection(), "SELECT \"Sportklasse\" FROM BNDLEDEN WHERE RECORD_ID = '5'").toString(),
                 QString("B"));
        QCOMPARE(
            QueryValue(db.connection(), "SELECT VELDOMSCHR FROM BNDINST WHERE VELDNAAM = 'Sportklasse'").toString(),
            QString("Klasse"));
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM BNDINST WHERE VELDNAAM = 'Teams'").toInt(), 0);
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM BNDINST WHERE VELDNAAM = 'Rugnummer'").toInt(), 1);

        // The overview lists functions in a set order, AanmeldenLid first, with 'Niet aanwezig'
        // for the next one, which has no schema; the federation name is passed in lower case here.
        const SchemaOverview overview = ReadSchemaOverview(db.connection(), "testbond");
        QCOMPARE(overview.lines.at(0).functieNaam, QString("AanmeldenLid"));
        QCOMPARE(overview.lines.at(0).text, QString("Versie 1.2.1.10.1"));
        QCOMPARE(overview.lines.at(1).text, QString("Niet aanwezig"));

        // GetSchemaVersions gives the newest stored version for a bond and function, 1.2.1.10.1
        // here though an older file was imported last.
        TdmKolibri kolibri(db.connection());
        QString error;
        // The look-ups return optionals, empty on failure with the reason in error.
        const auto bond = kolibri.GetBondID("TESTBOND", &error);
        const auto function = kolibri.GetFunctieID("AanmeldenLid", &error);
        QVERIFY(bond && function);
        const auto versions = kolibri.GetSchemaVersions(*bond, *function, &error);
        QVERIFY2(versions, qPrintable(error));
        QCOMPARE(versions->text(), QString("1.2.1.10.1"));
    }

    void aFailedLookUpReportsInsteadOfReturningANeutralValue()
    {
        TestDatabase db;
        TdmKolibri kolibri(db.connection());
        QString error;
        // An empty database has no versions for bond 1 and function 1; the call returns nothing
        // and sets error instead of a neutral value.
        QVERIFY(!kolibri.GetSchemaVersions(1, 1, &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        // A name of only spaces is refused instead of adding a bond.
        QVERIFY(!kolibri.GetBondID("  ", &error));
        QVERIFY(error.startsWith("Kan geen bond_id bepalen of bond toevoegen"));
        // Request ids come from a counter: each call gives one more than the last.
        const auto first = kolibri.GetVerzoekID(&error);
        const auto second = kolibri.GetVerzoekID(&error);
        QVERIFY(first && second && *second == *first + 1);
    }

    void aRequestIdIsBoundNotPasted()
    {
        TestDatabase db;
        QVERIFY(import(db.connection(), registration).ok());
        // The value holds quotes; being bound, it matches only the row storing that exact text,
        // and the second quoted text matches no row and sets no error.
        const QString quoted = "A1' OR '1'='1";
        QVERIFY(RunStatement(db.connection(),
                             "INSERT INTO TEVERZENDEN (MESSAGE_ID, RECORD_ID, \"VerzoekID\") VALUES ('1', '41', ?)",
                             {quoted}));
        QVERIFY(
            RunStatement(db.connection(),
                         "INSERT INTO TEVERZENDEN (MESSAGE_ID, RECORD_ID, \"VerzoekID\") VALUES ('2', '42', 'B2')"));
        TdmKolibri kolibri(db.connection());
        QString error;
        QCOMPARE(kolibri.RecordIdForRequest(quoted, &error).value_or("none"), QString("41"));
        QCOMPARE(kolibri.RecordIdForRequest("x' OR ''='", &error).value_or("none"), QString("none"));
        QVERIFY(error.isEmpty());
    }

    void syncGeneratorOnlyAdvances()
    {
        TestDatabase db;
        TdmKolibri kolibri(db.connection());
        QVERIFY(RunStatement(db.connection(), "INSERT INTO \"Bond\" VALUES (7, 'X')"));
        QString error;
        // On a fresh database syncing lifts GEN_BOND_ID to the highest BondID, 7; once set to 20
        // by hand, syncing keeps 20 instead of lowering it.
        QCOMPARE(kolibri.SyncGenerator("GEN_BOND_ID", "Bond", "BondID", &error).value_or(-1), 7);
        QVERIFY(RunStatement(db.connection(), "SET GENERATOR GEN_BOND_ID TO 20"));
        QCOMPARE(kolibri.SyncGenerator("GEN_BOND_ID", "Bond", "BondID", &error).value_or(-1), 20);
    }

    void removingAllSchemasDropsOnlyWhatExists()
    {
        TestDatabase db;
        QVERIFY(import(db.connection(), registration).ok());
        // ONTVANGEN is dropped first, so the removal must skip missing tables and still succeed.
        QVERIFY(RunStatement(db.connection(), "DROP TABLE ONTVANGEN"));
        QString error;
        QVERIFY2(RemoveAllSchemas(db.connection(), &error), qPrintable(error));
        QVERIFY(!TableExists(db.connection(), "BNDLEDEN"));
        QVERIFY(!TableExists(db.connection(), "TEVERZENDEN"));
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM \"Veld\"").toInt(), 0);
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM BNDINST").toInt(), 0);
        // After removal the same file imports again, so nothing of it stays stored.
        QVERIFY(import(db.connection(), registration).ok());
    }

    void theCommandLineImportsAndShows()
    {
        TestDatabase db;
        db.close();
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString ini = TestDatabase::scratchFolder() + "/federation.ini";
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The CLI reads the INI named in QUORIX_INI; here it gives only the federation name, in
        // mixed case.
        file.write("[Bond]\nBondsNaam=TestBond\n");
        file.close();
        environment.insert("QUORIX_INI", ini);
        process.setProcessEnvironment(environment);
        const QString cli = qEnvironmentVariable("QUORIX_BIN_DIR") + "/quorix-cli";
        // Three files in one call: the first two import and the third fails, making the exit code
        // 1 while the others are still reported as ingelezen.
        process.start(cli, {"federation", "import-schema", "--database", db.path(), schemaFile(registration),
                            schemaFile(change), schemaFile(hostile)});
        QVERIFY(process.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 1); // the hostile file
        QVERIFY2(output.contains(registration + ": ingelezen"), qPrintable(output));
        QVERIFY(output.contains(change + ": ingelezen"));
        QVERIFY(errors.contains(hostile));

        process.start(cli, {"federation", "info", "--database", db.path()});
        QVERIFY(process.waitForFinished(120000));
        const QString info = QString::fromLocal8Bit(process.readAllStandardOutput());
        QCOMPARE(process.exitCode(), 0);
        // info lists each function's newest version; AfmeldenLid, whose file was refused, shows
        // 'Niet aanwezig'.
        QVERIFY2(info.contains("AanmeldenLid: Versie 1.2.1.3.1"), qPrintable(info));
        QVERIFY(info.contains("WijzigenLid: Versie 1.2.2.3.1"));
        QVERIFY(info.contains("AfmeldenLid: Niet aanwezig"));
    }
};

QTEST_GUILESS_MAIN(TestSchemaImport)
#include "tst_schemaimport.moc"
