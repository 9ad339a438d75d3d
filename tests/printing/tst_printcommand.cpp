/*
 * Tests printing of member lists, labels and reports from definitions stored in the database. Part
 * of it calls MemberPrint directly on a TestDatabase and reads the result through a
 * RecordingBackend; the rest runs the command-line tool and reads its PDF files back with PdfText.
 * defineListsAndLabels and addMembers seed LIJSTEN, ETIKET and LEDEN, and each test seeds a
 * database of its own. The command-line test expects exit code 0 when a print succeeds, 1 when a
 * print is refused (no file is left), and 2 for arguments that cannot be used.
 */
#include "CliRunner.h"
#include "members/DmLeden.h"
#include "printing/MemberPrinting.h"
#include "printing/PdfOutput.h"
#include "shared/Procedures.h"

#include "PdfText.h"
#include "TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Three columns of the list ADRESLIJST: name, place, and a numeric contribution column with
// attribute 'V', which the list test expects in bold.
const QStringList listRows{
    "INSERT INTO LIJSTEN VALUES ('ADRESLIJST', 1, 'Naam', 30, 'Naam', 'FormatVeld(\"A\")', 'C', 0, 0, '')",
    "INSERT INTO LIJSTEN VALUES ('ADRESLIJST', 2, 'Plaats', 20, 'Plaats', 'Tabel.PLAATS', 'C', 0, 0, '')",
    "INSERT INTO LIJSTEN VALUES ('ADRESLIJST', 3, 'Contributie', 8, 'Contributie', 'Tabel.CONTRIBUTIE', 'N', -1, "
    "-1, 'V')",
};
// A sheet of 3 x 7 labels of 6.3 x 3.7 cm.
const QString labelRow = "INSERT INTO ETIKET VALUES ('ADRES', %1, 'Veld', 35, %2, '%3', 'C', 3, 7, 6.30, 0, 0.30, "
                         "3.70, 0.50, 1.00, 0, 0, '')";

// Stops at the first statement that fails and reports false, so the caller's QVERIFY fails there.
bool defineListsAndLabels(Connection &connection)
{
    for (const QString &row : listRows)
        if (!RunStatement(connection, row))
            return false;
    const QStringList expressions{"FormatVeld(\"B\")", "FormatVeld(\"D\")", "FormatVeld(\"E\")"};
    // Both %1 and %2 take i + 1. The copy has its single quotes doubled so the expression fits
    // inside an SQL string literal.
    for (int i = 0; i < expressions.size(); ++i)
        if (!RunStatement(connection, labelRow.arg(i + 1).arg(i + 1).arg(QString(expressions[i]).replace("'", "''"))))
            return false;
    return true;
}

// Two members with their LIDNR stored padded to ten characters. The second has no TUSSENVOEGSEL
// and letters outside Latin-1. Their contributions add up to 1234.50 + 25.50 = 1260.00.
bool addMembers(Connection &connection)
{
    return RunStatement(connection,
                        "INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, VOORLETTERS, TUSSENVOEGSEL, STRAAT, NUMMER, "
                        "POSTCODE, PLAATS, CONTRIBUTIE, HISTORIE) VALUES (11, '         1', 'Jansen', 'J.', 'van', "
                        "'Dorpsstraat', '12', '1234 AB', 'Utrecht', 1234.50, 0)") &&
           RunStatement(connection,
                        "INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, VOORLETTERS, STRAAT, NUMMER, POSTCODE, PLAATS, "
                        "CONTRIBUTIE, HISTORIE) VALUES (12, '         2', 'Şahin', 'Ö.', 'Kade', '3', '9999 ZZ', "
                        "'Zwolle', 25.50, 0)");
}

} // namespace

class TestPrintCommand : public QObject
{
    Q_OBJECT

private slots:
    void memberListIsPrintedFromItsDefinition();
    void labelsArePrintedFromTheirDefinition();
    void aSelectionThatSelectsNobodyLeavesNoFile();
    void commandLinePrintsListsLabelsAndReports();
};

void TestPrintCommand::memberListIsPrintedFromItsDefinition()
{
    TestDatabase db;
    QVERIFY(defineListsAndLabels(db.connection()));
    QVERIFY(addMembers(db.connection()));
    TdmLeden members;
    MemberPrint print;
    MemberPrintOptions options;
    // The definition is stored as ADRESLIJST; a lower-case name still finds it.
    options.definition = "adreslijst";
    QString error;
    QVERIFY2(print.prepare(members, MemberPrint::Kind::List, options, &error), qPrintable(error));
    RecordingBackend recording;
    const PrintResult result = print.job().run(recording, PageArea::a4(false), nullptr);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.records, 2);
    const CanvasText *jansen = recording.find("Jansen, J. van");
    const CanvasText *sahin = recording.find("Şahin, Ö.");
    QVERIFY(jansen && sahin);
    // The default order is by name: "Jansen" comes before "Şahin".
    QVERIFY(jansen->top < sahin->top); // by name
    const CanvasText *amount = recording.find("1.234,50", true);
    QVERIFY(amount);
    QVERIFY(amount->font.bold); // attribute "V"
    // 1.234,50 + 25,50 gives the 1.260,00 total.
    QVERIFY(recording.find("1.260,00", true));
    QVERIFY(recording.find("ADRESLIJST"));
    QVERIFY(recording.find("Volgorde: Naam"));

    // By postcode, 1234 AB still sorts before 9999 ZZ, so the order stays the same.
    options.order = MemberPrintOrder::Postcode;
    MemberPrint byPostcode;
    QVERIFY(byPostcode.prepare(members, MemberPrint::Kind::List, options, &error));
    RecordingBackend second;
    QVERIFY(byPostcode.job().run(second, PageArea::a4(false), nullptr).ok());
    QVERIFY(second.find("Jansen, J. van")->top < second.find("Şahin, Ö.")->top);

    // An unknown definition is refused, and the error names it.
    options.definition = "GEEN";
    MemberPrint missing;
    QVERIFY(!missing.prepare(members, MemberPrint::Kind::List, options, &error));
    QVERIFY(error.contains("GEEN"));
}

void TestPrintCommand::labelsArePrintedFromTheirDefinition()
{
    TestDatabase db;
    QVERIFY(defineListsAndLabels(db.connection()));
    QVERIFY(addMembers(db.connection()));
    TdmLeden members;
    MemberPrint print;
    MemberPrintOptions options;
    options.definition = "ADRES";
    // Start position 2 skips the sheet's first label.
    options.startPosition = 2;
    QString error;
    QVERIFY2(print.prepare(members, MemberPrint::Kind::Labels, options, &error), qPrintable(error));
    RecordingBackend recording;
    QVERIFY(print.job().run(recording, PageArea::a4(false), nullptr).ok());
    const CanvasText *first = recording.find("J. van Jansen");
    QVERIFY(first);
    // The 0.5 cm left margin, one 6.3 cm label and the 0.3 cm gap, plus 0.2 cm from the label's
    // edge to its text.
    QCOMPARE(first->x, 0.5 + 6.3 + 0.3 + 0.2); // the second label of the sheet
    QVERIFY(recording.find("Dorpsstraat 12"));
    QVERIFY(recording.find("9999 ZZ Zwolle"));

    // The label of one member (the member card).
    options.onlyMember = 12;
    options.startPosition = 1;
    MemberPrint one;
    QVERIFY(one.prepare(members, MemberPrint::Kind::Labels, options, &error));
    QCOMPARE(one.memberCount(), 1);
}

void TestPrintCommand::aSelectionThatSelectsNobodyLeavesNoFile()
{
    TestDatabase db;
    QVERIFY(defineListsAndLabels(db.connection()));
    QVERIFY(addMembers(db.connection()));
    TdmLeden members;
    MemberPrintOptions options;
    options.definition = "ADRESLIJST";
    // A named selection whose condition no member matches.
    options.selection = SelectionResult{"Niemand", "PLAATS = 'Nergens'", QString(), GroupSelection::None};
    MemberPrint print;
    QString error;
    QVERIFY(!print.prepare(members, MemberPrint::Kind::List, options, &error));
    // prepare fails before any output, with this exact message.
    QCOMPARE(error, QString("Geen records gevonden"));
}

void TestPrintCommand::commandLinePrintsListsLabelsAndReports()
{
    QTemporaryDir folder;
    const QString iniPath = folder.filePath("Quorix.ini");
    // Works on a copy of the template inside the temporary folder, so the tool's writes go to a
    // throwaway file.
    const QString database = TestDatabase::copyTemplateTo(folder.filePath("club.fdb"));
    // The demo command fills the copy with 40 members before the print commands run.
    const CliRun demo = RunQuorixCli(iniPath, {"demo", "--members", "40", "--database", database});
    QVERIFY2(demo.exitCode == 0, qPrintable(demo.errors));
    QString someName;
    {
        // The block's connection is closed at its end, before any print command runs on the same
        // database.
        Connection connection("setup");
        ConnectionParams params;
        params.database = database;
        QVERIFY(connection.open(params));
        QVERIFY(defineListsAndLabels(connection));
        // Stores the selection "Niemand", with its quotes doubled inside the SQL literal, for the
        // --selection run further down, which asks for it in lower case.
        QVERIFY(RunStatement(connection, "EXECUTE PROCEDURE SP_SELECTIE_ADD ('Niemand', 'PLAATS = ''Nergens''', '', "
                                         "'', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', '', "
                                         "'Leden', 0)"));
        // A member name taken from the demo data, trimmed, to look for in the list and label PDFs.
        someName =
            QueryValue(connection, "SELECT FIRST 1 TRIM(NAAM) FROM LEDEN WHERE HISTORIE = 0 ORDER BY NAAM").toString();
        connection.close();
    }
    QVERIFY(!someName.isEmpty());

    const QString listFile = folder.filePath("lijst.pdf");
    const CliRun list =
        RunQuorixCli(iniPath, {"print", "--list", "ADRESLIJST", "--pdf", listFile, "--database", database});
    QVERIFY2(list.exitCode == 0, qPrintable(list.errors));
    QVERIFY(list.output.contains("Afgedrukt:"));
    const QString listText = PdfText(listFile);
    // On failure, shows the first 2000 characters of the extracted text.
    QVERIFY2(listText.contains(someName), qPrintable(someName + " not in:\n" + listText.left(2000)));
    QVERIFY(listText.contains("ADRESLIJST"));
    QVERIFY(listText.contains("Eindtotaal"));

    const QString labelFile = folder.filePath("etiketten.pdf");
    const CliRun labels =
        RunQuorixCli(iniPath, {"print", "--labels", "ADRES", "--pdf", labelFile, "--database", database});
    QVERIFY2(labels.exitCode == 0, qPrintable(labels.errors));
    QVERIFY(PdfText(labelFile).contains(someName));

    const QString balanceFile = folder.filePath("balans.pdf");
    const CliRun balance =
        RunQuorixCli(iniPath, {"print", "--report", "BALANS", "--pdf", balanceFile, "--database", database});
    QVERIFY2(balance.exitCode == 0, qPrintable(balance.errors));
    QVERIFY(PdfText(balanceFile).contains("Totaal generaal"));

    const QString vatFile = folder.filePath("btw.pdf");
    // Dates are given as dd-MM-yyyy, and the report heading repeats them.
    const CliRun vat = RunQuorixCli(iniPath, {"print", "--report", "btw-overzicht", "--from", "01-01-2020", "--to",
                                              "31-12-2030", "--pdf", vatFile, "--database", database});
    QVERIFY2(vat.exitCode == 0, qPrintable(vat.errors));
    QVERIFY(PdfText(vatFile).contains("Alle mutaties van 01-01-2020 t/m 31-12-2030"));

    // Bad input: a message, an exit status and no file.
    const QString none = folder.filePath("niemand.pdf");
    const CliRun nobody = RunQuorixCli(
        iniPath, {"print", "--list", "ADRESLIJST", "--selection", "niemand", "--pdf", none, "--database", database});
    // A selection that finds nobody gives exit code 1 and writes no file.
    QCOMPARE(nobody.exitCode, 1);
    QVERIFY(nobody.errors.contains("Geen records gevonden"));
    QVERIFY(!QFile::exists(none));
    const CliRun unknown = RunQuorixCli(iniPath, {"print", "--list", "GEEN", "--pdf", none, "--database", database});
    QCOMPARE(unknown.exitCode, 1);
    QVERIFY(unknown.errors.contains("GEEN"));
    QVERIFY(!QFile::exists(none));
    // --list and --labels together are rejected with exit code 2, even without a database.
    const CliRun both = RunQuorixCli(iniPath, {"print", "--list", "A", "--labels", "B", "--pdf", none});
    QCOMPARE(both.exitCode, 2);
    // 31 February is not a date, so the arguments are rejected with exit code 2.
    const CliRun badDate = RunQuorixCli(
        iniPath, {"print", "--report", "BALANS", "--from", "31-02-2027", "--pdf", none, "--database", database});
    QCOMPARE(badDate.exitCode, 2);
}

QTEST_MAIN(TestPrintCommand)
#include "tst_printcommand.moc"
