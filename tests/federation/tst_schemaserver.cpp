/*
 * Tests the download of federation schemas from a schema server into a test database. It covers
 * building the directory URL from the options, picking this federation's .xsd links out of an HTML
 * listing, and choosing the newest version of each function. A local SchemaWebServer serves the
 * listing and fixture files under one directory, and its `requested` list shows which paths the
 * import actually fetched. Failures are checked by `ok` being false and by the error text: an
 * empty schema, a listing without schemas, a directory that is not served, and a missing server
 * setting.
 */
#include "federation/SchemaServer.h"
#include "shared/Procedures.h"

#include "SchemaFixtures.h"
#include "SchemaWebServer.h"
#include "TestDatabase.h"

#include <QFile>
#include <QTest>

namespace {

// Returns an empty array when the fixture cannot be opened, so the test does not stop here.
QByteArray fixture(const QString &name)
{
    QFile file(schemaFixture(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The import's expected path is the "/kolibri" base from options() plus "schemas/" plus the
// federation name in lower case, so "TestBond" becomes "testbond".
const QString directory = QStringLiteral("/kolibri/schemas/testbond/");

// The newest registration is listed first: the last one listed is older.
const QByteArray listing = R"(<html><body><h1>Index of /kolibri/schemas/testbond</h1>
<A HREF="TESTBOND_AanmeldenLid_V1.2.1.10.1.xsd">TESTBOND_AanmeldenLid_V1.2.1.10.1.xsd</A><br>
<a href="TESTBOND_WijzigenLid_V1.2.2.3.1.xsd">WijzigenLid</a><br>
<a href="/kolibri/schemas/testbond/TESTBOND_AanmeldenLid_V1.2.1.9.1.xsd">older</a><br>
<a href="../../TESTBOND_OpvragenPostbus_V1.2.1.3.1.xsd/../../etc">odd</a><br>
<a href="ANDEREBOND_AanmeldenLid_V1.2.1.3.1.xsd">other federation</a><br>
<a href="readme.txt">readme</a>
</body></html>)";

// The mixed-case "TestBond" here only matches `directory` if the name is lower-cased when the URL
// is built.
SchemaServerOptions options(const SchemaWebServer &server)
{
    SchemaServerOptions options;
    options.server = server.url() + QStringLiteral("/kolibri");
    options.bondsNaam = QStringLiteral("TestBond");
    options.timeoutMilliseconds = 10000;
    return options;
}

} // namespace

class TestSchemaServer : public QObject
{
    Q_OBJECT

private slots:
    void directoryUrl_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("url");
        QTest::newRow("host only: HTTPS") << "schemas.example.org"
                                          << "https://schemas.example.org/schemas/testbond/";
        QTest::newRow("host and path") << "example.org/kolibri"
                                       << "https://example.org/kolibri/schemas/testbond/";
        QTest::newRow("plain HTTP when asked") << "http://127.0.0.1:8080/"
                                               << "http://127.0.0.1:8080/schemas/testbond/";
    }
    void directoryUrl()
    {
        QFETCH(QString, server);
        QFETCH(QString, url);
        SchemaServerOptions options;
        options.server = server;
        options.bondsNaam = "TESTBOND";
        QCOMPARE(SchemaDirectoryUrl(options), url);
    }

    // Only the three TESTBOND .xsd links are expected, in listing order. The absolute href is
    // reduced to its file name, and the "../.." link, the other federation and readme.txt are
    // dropped. The newest is expected to be 1.2.1.10.1 rather than 1.2.1.9.1, although as text "9"
    // sorts after "1". A function with no link gives an empty string.
    void linksOfTheFederationOnly()
    {
        const QStringList links = SchemaLinks(QString::fromLatin1(listing), "testbond");
        QCOMPARE(links, QStringList({"TESTBOND_AanmeldenLid_V1.2.1.10.1.xsd", "TESTBOND_WijzigenLid_V1.2.2.3.1.xsd",
                                     "TESTBOND_AanmeldenLid_V1.2.1.9.1.xsd"}));
        QCOMPARE(NewestSchemaFile(links, "TESTBOND", "AanmeldenLid"), QString("TESTBOND_AanmeldenLid_V1.2.1.10.1.xsd"));
        QCOMPARE(NewestSchemaFile(links, "TESTBOND", "AfmeldenLid"), QString());
    }

    // The 1.2.1.9.1 file is served but must never be requested, so only two schemas are stored,
    // one for each function.
    void importsTheNewestSchemaOfEachFunction()
    {
        TestDatabase db;
        SchemaWebServer server;
        server.serve(directory, listing);
        for (const char *file : {"TESTBOND_AanmeldenLid_V1.2.1.10.1.xsd", "TESTBOND_AanmeldenLid_V1.2.1.9.1.xsd",
                                 "TESTBOND_WijzigenLid_V1.2.2.3.1.xsd"})
            server.serve(directory + file, fixture(file));

        const SchemaServerResult result = ImportSchemasFromServer(db.connection(), options(server));
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.schemas.size(), 2);
        QVERIFY(result.fieldSettingsAdded);
        QCOMPARE(QueryValue(db.connection(), "SELECT LIST(\"SchemaNaam\") FROM \"Schema\"").toString(),
                 QString("TESTBOND_AanmeldenLid_V1.2.1.10.1.xsd,TESTBOND_WijzigenLid_V1.2.2.3.1.xsd"));
        QVERIFY(!server.requested.contains(directory + "TESTBOND_AanmeldenLid_V1.2.1.9.1.xsd"));
        QVERIFY(TableExists(db.connection(), "BNDLEDEN"));

        // A second run fetches only the listing: everything is stored.
        server.requested.clear();
        const SchemaServerResult again = ImportSchemasFromServer(db.connection(), options(server));
        QVERIFY(again.ok);
        QCOMPARE(server.requested, QStringList({directory}));
    }

    // A body of only whitespace counts as empty. The run must stop with no Schema row stored, not
    // even for schemas listed after it.
    void anEmptySchemaStopsTheDownload()
    {
        TestDatabase db;
        SchemaWebServer server;
        server.serve(directory, listing);
        server.serve(directory + "TESTBOND_AanmeldenLid_V1.2.1.10.1.xsd", "  \n");
        const SchemaServerResult result = ImportSchemasFromServer(db.connection(), options(server));
        QVERIFY(!result.ok);
        QCOMPARE(result.error,
                 QString("Leeg schema 'TESTBOND_AanmeldenLid_V1.2.1.10.1.xsd' aangetroffen, downloaden gestopt"));
        QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM \"Schema\"").toInt(), 0);
    }

    // An empty page means nothing is served at the directory, so the listing fetch itself fails.
    void failuresAreReported_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("error");
        QTest::newRow("no schema listed") << "<html>leeg</html>"
                                          << "Geen schema's gevonden op de ingestelde schemaserver.";
        QTest::newRow("directory missing") << ""
                                           << "kon niet worden opgehaald";
    }
    void failuresAreReported()
    {
        QFETCH(QString, page);
        QFETCH(QString, error);
        TestDatabase db;
        SchemaWebServer server;
        if (!page.isEmpty())
            server.serve(directory, page.toUtf8());
        const SchemaServerResult result = ImportSchemasFromServer(db.connection(), options(server));
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
    }

    // Needs no web server: the missing server is reported before any request is made.
    void aMissingServerSettingIsReported()
    {
        TestDatabase db;
        SchemaServerOptions none;
        none.bondsNaam = "TESTBOND";
        QCOMPARE(ImportSchemasFromServer(db.connection(), none).error, QString("Schemaserver is niet ingevuld"));
    }
};

QTEST_GUILESS_MAIN(TestSchemaServer)
#include "tst_schemaserver.moc"
