/*
 * Tests the changed-records XML exchange between club databases built by MemberFixture. It writes
 * a file from one club and applies it to another, applies hand-written files with an existing
 * member, bad rows or broken XML, and writes to a missing folder. Outside readers check the
 * results: xmllint for well-formedness and XPath, and Python's csv and dbfread for the member
 * export. The last test drives the same exports and exchange through the command-line program in
 * separate processes, against two copies of the template database.
 */
#include "../members/MemberFixture.h"
#include "CliRunner.h"
#include "PeerReaders.h"

#include "export/ChangedRecords.h"
#include "export/MemberExport.h"
#include "shared/Money.h"
#include "shared/Progress.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Holds a semicolon, double quotes and XML special characters, so the XML file must escape them
// and the reader must restore the name exactly.
const QString awkwardName = QStringLiteral("Jansen; \"de\" & <Zoon>");
// Mixes CRLF and a bare LF, quotes, a semicolon, XML special characters and non-ASCII letters, to
// check that a memo survives the round trip unchanged.
const QString memoText = QStringLiteral("regel 1\r\nregel 2; \"citaat\" \u00e9\u00e8 & <b>\n\u20AC 5");

// One member as added in the first club: the record identifier it got and the column values it was
// given, compared later with what the second club stores under the same identifier.
struct Original
{
    qint64 id = 0;
    QVariantHash values;
};

} // namespace

class TestChangedRecords : public QObject
{
    Q_OBJECT

private slots:
    void roundTripIntoAnotherClub();
    void existingMemberKeepsFieldsNotInFile();
    void failingRowsAreListedOthersProcessed();
    void unreadableFileIsRefused();
    void missingFolderWritesNothing();
    void memberExportWithDefinitionAndSelection();
    void commandLine();
};

void TestChangedRecords::roundTripIntoAnotherClub()
{
    QTemporaryDir folder;
    QList<Original> originals;
    QString fileName;
    {
        // The first club lives only inside this block, so its fixture is gone before the second
        // one is made; only the file name leaves the block.
        MemberFixture club;
        const QList<QVariantHash> members{
            {{"NAAM", awkwardName},
             {"VOORLETTERS", "A.B."},
             {"MEMO", memoText},
             {"CONTRIBUTIE", "12345.67"},
             {"GEBOREN", QDate(1970, 1, 31)},
             {"PLAATS", QStringLiteral("'s-Hertogenbosch")}},
            {{"NAAM", QStringLiteral("\u00d6zdemir")}, {"CONTRIBUTIE", "999.99"}, {"TUSSENVOEGSEL", ""}},
            {{"NAAM", "Bakker"}, {"CONTRIBUTIE", "1000"}, {"EMAIL", "a&b@example.nl"}},
        };
        for (const QVariantHash &values : members) {
            // On failure the prompter's collected texts are printed as the message.
            const qint64 id = club.add(values);
            QVERIFY2(id > 0, qPrintable(club.prompter.texts().join(u'\n')));
            originals << Original{id, values};
        }
        // A title the other club does not know, and a payment period that is no period.
        QVERIFY(club.run(QStringLiteral("UPDATE LEDEN SET TITEL = 'Prof.', BETAALPER = 'Q', GEMERKT = -1 "
                                        "WHERE RECORD_ID = ?"),
                         {originals[0].id}));
        // With allRecords set, all three members are written, as the count check shows.
        ChangedRecordsWriteOptions options;
        options.folder = folder.path();
        options.allRecords = true;
        // The moment gives the file name as year, month, day, hour and minute digits followed by
        // .xml.
        options.moment = QDateTime(QDate(2026, 3, 4), QTime(5, 6));
        SilentProgress progress;
        const ChangedRecordsWriteResult result = WriteChangedRecordsFile(club.data, options, &progress);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(result.count, 3);
        fileName = result.fileName;
        QCOMPARE(QFileInfo(fileName).fileName(), QStringLiteral("202603040506.xml"));
        QVERIFY(WellFormedForXmllint(fileName));
        // The contribution 1000 is written in Dutch notation, with a dot for thousands and a comma
        // for decimals.
        QCOMPARE(XPathWithXmllint(fileName, QStringLiteral("string(/LEDEN/LEDENREGEL[NAAM='Bakker']/CONTRIBUTIE)")),
                 QStringLiteral("1.000,00"));
    }

    MemberFixture other;
    // Prompts during the import get the scripted answer No.
    other.prompter.answer(PromptAnswer::No);
    SilentProgress progress;
    const ChangedRecordsReadResult read = ApplyChangedRecordsFile(other.data, fileName, &progress);
    QVERIFY2(read.ok, qPrintable(read.error));
    QVERIFY2(read.errors.isEmpty(), qPrintable(read.errors.value(0).veld + u' ' + read.errors.value(0).omschr));
    QCOMPARE(read.processed, 3);
    QCOMPARE(other.count(QStringLiteral("LEDEN")), 3);
    for (const Original &original : originals) {
        for (auto value = original.values.cbegin(); value != original.values.cend(); ++value) {
            // Reads by the original identifier, so the import must keep RECORD_ID rather than
            // assign new ones.
            const QVariant stored = other.column(original.id, value.key());
            // Money is compared in cents because the stored text and the given text may be
            // formatted differently. Empty values may come back as null.
            if (value.key() == QLatin1String("CONTRIBUTIE"))
                QCOMPARE(Money::parse(stored.toString())->cents(), Money::parse(value.value().toString())->cents());
            else if (value.value().toString().isEmpty())
                QVERIFY2(stored.isNull() || stored.toString().isEmpty(), qPrintable(value.key()));
            else if (value.value().typeId() == QMetaType::QDate)
                QCOMPARE(stored.toDate(), value.value().toDate());
            else
                QCOMPARE(stored.toString(), value.value().toString());
        }
    }
    // The invalid payment period Q comes back as J and the marked flag -1 as 0, while the unknown
    // title is added to TITELS once and kept on the member.
    QCOMPARE(other.column(originals[0].id, QStringLiteral("BETAALPER")).toString(), QStringLiteral("J"));
    QCOMPARE(other.column(originals[0].id, QStringLiteral("GEMERKT")).toInt(), 0);
    QCOMPARE(other.count(QStringLiteral("TITELS"), QStringLiteral("TITEL = 'Prof.'")), 1);
    QCOMPARE(other.column(originals[0].id, QStringLiteral("TITEL")).toString(), QStringLiteral("Prof."));

    // The generator has passed the identifiers that came in.
    qint64 highest = 0;
    for (const Original &original : originals)
        highest = qMax(highest, original.id);
    // GEN_ID with increment 0 reads the generator without moving it. It must be at least the
    // highest imported identifier so new members do not collide.
    QVERIFY(other.value(QStringLiteral("SELECT GEN_ID(GEN_RECORD_ID, 0) FROM RDB$DATABASE")).toLongLong() >= highest);
    const qint64 added = other.add({{"NAAM", "Nieuw"}});
    QVERIFY(added > 0);
    QVERIFY(added != originals[0].id && added != originals[1].id && added != originals[2].id);
    QCOMPARE(other.count(QStringLiteral("LEDEN")), 4);
}

// The file names an existing member and carries only some fields. Absent ones such as NAAM stay,
// an empty EMAIL clears the field, the entity in PLAATS is decoded, and the unknown ONBEKEND
// element causes no error.
void TestChangedRecords::existingMemberKeepsFieldsNotInFile()
{
    MemberFixture club;
    const qint64 id = club.add({{"NAAM", "Visser"}, {"PLAATS", "Zwolle"}, {"EMAIL", "v@example.nl"}});
    QVERIFY(id > 0);
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("wijz.xml"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("<?xml version=\"1.0\"?><LEDEN><RECORDCOUNT>1</RECORDCOUNT><FIELDCOUNT>3</FIELDCOUNT>"
                              "<LEDENREGEL><RECORD_ID>%1</RECORD_ID><PLAATS>Kampen &amp; Urk</PLAATS><EMAIL></EMAIL>"
                              "<CONTRIBUTIE>2.500,50</CONTRIBUTIE><ONBEKEND>x</ONBEKEND></LEDENREGEL></LEDEN>")
                   .arg(id)
                   .toUtf8());
    file.close();
    const ChangedRecordsReadResult read = ApplyChangedRecordsFile(club.data, fileName);
    QVERIFY2(read.ok && read.errors.isEmpty(), qPrintable(read.error + read.errors.value(0).omschr));
    QCOMPARE(read.processed, 1);
    QCOMPARE(club.column(id, QStringLiteral("NAAM")).toString(), QStringLiteral("Visser"));
    QCOMPARE(club.column(id, QStringLiteral("PLAATS")).toString(), QStringLiteral("Kampen & Urk"));
    QCOMPARE(club.column(id, QStringLiteral("EMAIL")).toString(), QString());
    // 2.500,50 in Dutch notation is 2500.50, so 250050 cents.
    QCOMPARE(Money::parse(club.column(id, QStringLiteral("CONTRIBUTIE")).toString())->cents(), 250050);
    QCOMPARE(club.count(QStringLiteral("LEDEN")), 1);
}

// The first row lacks RECORD_ID and is reported by name, and the second has an impossible date and
// is reported by record number and field. Only the third row is stored, under its own identifier.
void TestChangedRecords::failingRowsAreListedOthersProcessed()
{
    MemberFixture club;
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("fout.xml"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<LEDEN><LEDENREGEL><NAAM>Zonder nummer</NAAM></LEDENREGEL>"
               "<LEDENREGEL><RECORD_ID>777777</RECORD_ID><NAAM>Datum</NAAM><GEBOREN>31-02-2001</GEBOREN></LEDENREGEL>"
               "<LEDENREGEL><RECORD_ID>888888</RECORD_ID><NAAM>Goed</NAAM></LEDENREGEL></LEDEN>");
    file.close();
    const ChangedRecordsReadResult read = ApplyChangedRecordsFile(club.data, fileName);
    QVERIFY(read.ok);
    QCOMPARE(read.processed, 1);
    QCOMPARE(read.errors.size(), 2);
    QCOMPARE(read.errors[0].naam, QStringLiteral("Zonder nummer"));
    QCOMPARE(read.errors[1].recnr, QStringLiteral("777777"));
    QCOMPARE(read.errors[1].veld, QStringLiteral("GEBOREN"));
    QCOMPARE(club.count(QStringLiteral("LEDEN")), 1);
    QCOMPARE(club.column(888888, QStringLiteral("NAAM")).toString(), QStringLiteral("Goed"));
    // A member added by hand afterwards gets an identifier of its own again.
    const qint64 added = club.add({{"NAAM", "Later"}});
    // The check compares with 777777, the identifier of the rejected row, which was never stored.
    QVERIFY(added > 0 && added != 777777);
}

// The file stops inside an open element, so the whole import is refused with InvalidImportFileText
// and no member is added.
void TestChangedRecords::unreadableFileIsRefused()
{
    MemberFixture club;
    QTemporaryDir folder;
    const QString fileName = folder.filePath(QStringLiteral("kapot.xml"));
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<LEDEN><LEDENREGEL><RECORD_ID>1</RECORD_ID>");
    file.close();
    const ChangedRecordsReadResult read = ApplyChangedRecordsFile(club.data, fileName);
    QVERIFY(!read.ok);
    QCOMPARE(read.error, InvalidImportFileText);
    QCOMPARE(club.count(QStringLiteral("LEDEN")), 0);
}

// A folder that does not exist gives FolderMissingText and a count of -1.
void TestChangedRecords::missingFolderWritesNothing()
{
    MemberFixture club;
    ChangedRecordsWriteOptions options;
    options.folder = QDir::temp().filePath(QStringLiteral("bestaat-niet-h18"));
    const ChangedRecordsWriteResult result = WriteChangedRecordsFile(club.data, options);
    QCOMPARE(result.error, FolderMissingText);
    QCOMPARE(result.count, -1);
}

// The ADRESSEN definition in LIJSTEN lists PLAATS before NAAM and is asked for in lower case. The
// CSV still holds NAAM first, and Python's reader returns the semicolon inside Bos; Jr. as part of
// one quoted field.
void TestChangedRecords::memberExportWithDefinitionAndSelection()
{
    MemberFixture club;
    QVERIFY(club.add({{"NAAM", "Aalders"}, {"PLAATS", "Assen"}}) > 0);
    QVERIFY(club.add({{"NAAM", "Bos; Jr."}, {"PLAATS", "Breda"}}) > 0);
    QVERIFY(club.run(QStringLiteral("INSERT INTO LIJSTEN (REPORT, VOLGNR, VELDNAAM, LETTERS) VALUES "
                                    "('ADRESSEN', 1, 'PLAATS', 10)")));
    QVERIFY(club.run(QStringLiteral("INSERT INTO LIJSTEN (REPORT, VOLGNR, VELDNAAM, LETTERS) VALUES "
                                    "('ADRESSEN', 2, 'NAAM', 10)")));
    QTemporaryDir folder;
    MemberExportOptions options;
    options.fileName = folder.filePath(QStringLiteral("adressen.csv"));
    options.format = ExportFormat::Csv;
    options.definition = QStringLiteral("adressen");
    ExportResult result = ExportMembers(club.data, options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rows, 2);
    const QJsonArray rows = ReadCsvWithPython(options.fileName).array();
    QCOMPARE(rows.size(), 2);
    // Field order of the member query: NAAM comes before PLAATS.
    QCOMPARE(rows[1].toVariant().toStringList(), QStringList({QStringLiteral("Bos; Jr."), QStringLiteral("Breda")}));

    // An unknown definition fails and the error names it.
    options.definition = QStringLiteral("BESTAAT NIET");
    result = ExportMembers(club.data, options);
    QVERIFY(!result.ok());
    QVERIFY(result.error.contains(QStringLiteral("BESTAAT NIET")));
}

namespace {} // namespace

// Creates 30 demo members in one template copy and exports them in four formats. It checks exit
// code 1 for an unknown definition, with no file left, and 2 for an unknown format. It then writes
// all members as changes and reads them into the second copy, first listing and then applying
// them.
void TestChangedRecords::commandLine()
{
    QTemporaryDir folder;
    const QString iniPath = folder.filePath(QStringLiteral("Quorix.ini"));
    const QString database = TestDatabase::copyTemplateTo(folder.filePath(QStringLiteral("club.fdb")));
    const QString copy = TestDatabase::copyTemplateTo(folder.filePath(QStringLiteral("kopie.fdb")));
    QCOMPARE(RunQuorixCli(iniPath, {"demo", "--members", "30", "--database", database}).exitCode, 0);

    // Each format must exit 0, print the processed-records count and leave the output file.
    for (const QString format : {"csv", "xml", "txt", "dbf"}) {
        const QString output = folder.filePath(QStringLiteral("leden.") + format);
        const CliRun run =
            RunQuorixCli(iniPath, {"export", "--format", format, "--output", output, "--database", database});
        QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
        QVERIFY(run.output.contains(QStringLiteral("Aantal verwerkte records:")));
        QVERIFY(QFile::exists(output));
    }
    QVERIFY(WellFormedForXmllint(folder.filePath(QStringLiteral("leden.xml"))));
    const QJsonObject table = ReadDbfWithPython(folder.filePath(QStringLiteral("leden.dbf"))).object();
    QVERIFY(!table[QStringLiteral("rows")].toArray().isEmpty());

    const CliRun unknown = RunQuorixCli(iniPath, {"export", "--definition", "GEEN", "--format", "csv", "--output",
                                                  folder.filePath(QStringLiteral("x.csv")), "--database", database});
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("x.csv"))));
    QCOMPARE(RunQuorixCli(iniPath, {"export", "--format", "pdf", "--output", "x"}).exitCode, 2);

    const QString changes = folder.filePath(QStringLiteral("wijzigingen.xml"));
    const CliRun written = RunQuorixCli(iniPath, {"changes", "write", changes, "--all", "--database", database});
    QVERIFY2(written.exitCode == 0, qPrintable(written.errors));
    const CliRun shown = RunQuorixCli(iniPath, {"changes", "read", changes, "--database", copy});
    QCOMPARE(shown.exitCode, 0);
    QVERIFY(shown.output.contains(QStringLiteral("RECORD_ID=")));
    const CliRun applied = RunQuorixCli(iniPath, {"changes", "read", changes, "--apply", "--database", copy});
    QVERIFY2(applied.exitCode == 0, qPrintable(applied.output + applied.errors));
    // The applied count must equal the number of LEDENREGEL elements xmllint counts in the written
    // file.
    const int expected = XPathWithXmllint(changes, QStringLiteral("count(/LEDEN/LEDENREGEL)")).toInt();
    QVERIFY(expected > 0);
    QVERIFY2(applied.output.contains(QStringLiteral("Aantal verwerkte records: %1").arg(expected)),
             qPrintable(applied.output));
}

QTEST_MAIN(TestChangedRecords)
#include "tst_changedrecords.moc"
