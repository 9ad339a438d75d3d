/*
 * Exercises the report-definition layer against a test database: how names are normalised, how
 * list and label lines are written, copied and deleted, how label sheet geometry is checked and
 * stored, how the field catalogue and column choices are built, and how combination layouts are
 * corrected and saved. Most tests open a TestDatabase and a ScriptedPrompter first, so each runs
 * on its own data and can check which prompts were shown, or that none were. The helpers in the
 * anonymous namespace seed definition rows through stored procedures and read tables back as
 * joined strings, so a whole table can be compared with one QCOMPARE.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "core/QrxSysteemVar.h"
#include "reports/ColumnChoices.h"
#include "reports/CombiLayout.h"
#include "reports/DmReport.h"
#include "reports/FieldCatalogue.h"
#include "shared/DatabaseCreator.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

// These declarations let QTest data columns and QFETCH carry the enum and layout types used by the
// data-driven tests.
Q_DECLARE_METATYPE(DefinitionKind)
Q_DECLARE_METATYPE(CombiKind)
Q_DECLARE_METATYPE(CombiLayout)

namespace {

// A name with an embedded quote, already in its stored upper-case form, so every write and query
// that uses it must bind the value rather than splice it into SQL text.
const QString obrien = QStringLiteral("O'BRIEN");

// The rows of a definition table as "col|col|...", in key order.
QStringList tableRows(Connection &connection, const QString &table, const QString &report)
{
    // Every row is flattened to "value|value|..." with REPORT dropped. A failed exec returns an
    // empty list, which then fails any comparison with expected rows.
    QSqlQuery query = connection.query();
    // Only ETIKET gets an explicit column list, because its decimal geometry columns need casts.
    // Every other table is read with "*".
    const bool labels = table == QLatin1String("ETIKET");
    // Lengths as the database writes them, not as the driver's binary fractions.
    const QString columns = labels ? QStringLiteral("REPORT, VOLGNR, VELDNAAM, LETTERS, REGEL, EXPRESSIE, VELDTYPE, "
                                                    "BANEN, RIJEN, cast(BAANBREED as varchar(20)), "
                                                    "cast(TUSSENVERT as varchar(20)), cast(TUSSENHORI as varchar(20)), "
                                                    "cast(RIJHOOGTE as varchar(20)), cast(LEFTMARGE as varchar(20)), "
                                                    "cast(TOPMARGE as varchar(20)), LANDSCAPE, ISBEDRAG, ATTRIB")
                                   : QStringLiteral("*");
    // Label lines are keyed by REGEL and then VOLGNR, while list lines are keyed by VOLGNR alone.
    const QString order = labels ? QStringLiteral("REGEL, VOLGNR") : QStringLiteral("VOLGNR");
    // The table and column names are spliced in because they come only from the tests. The report
    // name is bound as a parameter.
    query.prepare(QStringLiteral("select %1 from %2 where REPORT = ? order by %3").arg(columns, table, order));
    query.addBindValue(report);
    QStringList rows;
    if (!query.exec())
        return rows;
    while (query.next()) {
        QStringList values;
        // Column 0 is REPORT: left out so that copies compare equal.
        for (int column = 1; column < query.record().count(); ++column)
            values << (query.isNull(column) ? QStringLiteral("<null>") : query.value(column).toString());
        rows << values.join(u'|');
    }
    return rows;
}

// Writes one list line through SP_LIJSTEN_ADD. The field name doubles as the heading, and "tabel."
// plus the name becomes the expression, so addListLine(x, 2, "Lidnr.", 10) reads back as
// "2|Lidnr.|10|Lidnr.|tabel.Lidnr.|C|0|0|<null>".
bool addListLine(const QString &report, int volgnr, const QString &veldnaam, int letters)
{
    return ExecuteProcValues(QStringLiteral("SP_LIJSTEN_ADD"),
                             {report, volgnr, veldnaam, letters, veldnaam, QStringLiteral("tabel.") + veldnaam,
                              QStringLiteral("C"), 0, 0, QVariant()});
}

// Writes one label line through SP_ETIKET_ADD, named "Veld N" after its VOLGNR. It uses 2 lanes, 8
// rows, the given lane width, zero gaps and margins, height 3.71 and a NULL ATTRIB. Note that the
// argument order is regel before volgnr.
bool addLabelLine(const QString &report, int regel, int volgnr, const QString &expression, int letters,
                  const QString &width = QStringLiteral("10.50"))
{
    return ExecuteProcValues(QStringLiteral("SP_ETIKET_ADD"),
                             {report, volgnr, QStringLiteral("Veld %1").arg(volgnr), letters, regel, expression,
                              QStringLiteral("C"), 2, 8, width, QStringLiteral("0.00"), QStringLiteral("0.00"),
                              QStringLiteral("3.71"), QStringLiteral("0.00"), QStringLiteral("0.00"), 0, 0,
                              QVariant()});
}

// The member table as far as these tests need it, unless the database has
// the real one.
void ensureMemberTables(Connection &connection)
{
    // Each table is created only when it is missing, so a database that already has LEDEN or
    // EXTLEDEN keeps its own columns. The column counts checked later follow whichever set is
    // present.
    QString error;
    if (!TableExists(connection, QStringLiteral("LEDEN")))
        QVERIFY2(RunSqlScript(connection,
                              "CREATE TABLE LEDEN (RECORD_ID INTEGER NOT NULL, LIDNR VARCHAR(10), NAAM VARCHAR(28), "
                              "VOORLETTERS VARCHAR(10), TUSSENVOEGSEL VARCHAR(7), STRAAT VARCHAR(22), "
                              "NUMMER VARCHAR(12), POSTCODE VARCHAR(7), PLAATS VARCHAR(19), LAND VARCHAR(30), "
                              "GEBOREN DATE, CONTRIBUTIE NUMERIC(15,2), MEMO BLOB SUB_TYPE 1);",
                              &error),
                 qPrintable(error));
    if (!TableExists(connection, QStringLiteral("EXTLEDEN")))
        QVERIFY2(RunSqlScript(connection, "CREATE TABLE EXTLEDEN (RECORD_ID INTEGER NOT NULL, EXTRA8 NUMERIC(15,2));",
                              &error),
                 qPrintable(error));
}

// Builds a catalogue input field with only the members the catalogue tests read. Any other
// FieldInfo member keeps its default.
FieldInfo memberField(const QString &name, FieldType type, const QString &label, int width, bool visible = true)
{
    FieldInfo field;
    field.name = name;
    field.type = type;
    field.displayLabel = label;
    field.displayWidth = width;
    field.visible = visible;
    return field;
}

} // namespace

// Qt Test case: each private slot runs as one test, and a slot with the _data suffix supplies the
// rows for the slot of the same name without it, through QFETCH and QTEST.
class TestReportDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void namesAreUpperCaseAndShort_data();
    void namesAreUpperCaseAndShort();
    void listLinesAreWrittenWithTheirKey();
    void refusedWriteStaysInEditAndChangesNothing();
    void systemListRowsAreBound();
    void copyingADefinition_data();
    void copyingADefinition();
    void copyingOntoAnExistingNameIsRefused();
    void deletingRemovesOnlyThatDefinition();
    void geometryIsStoredInEveryRow();
    void sheetThatDoesNotFitIsRefused();
    void sheetOutsidePrintableAreaIsSavedOnlyWhenConfirmed();
    void kixRulesOnAStoredDefinition();
    void catalogueOrderAndEntries();
    void memberFieldsComeFromTheDatabaseCatalogue();
    void columnChoicesDefaultsMovesAndSave();
    void combiCorrections_data();
    void combiCorrections();
    void combiLayoutIsStoredPerPrefix();
};

void TestReportDefinitions::namesAreUpperCaseAndShort_data()
{
    // "typed" is passed to NormaliseReportName, and its result must equal "stored".
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("lower case") << "ledenlijst"
                                << "LEDENLIJST";
    // Surrounding blanks are trimmed and the quote is kept.
    QTest::newRow("quote") << " o'Brien "
                           << "O'BRIEN";
    // The result is cut to 30 characters: "ADRESSEN VAN ALLE LEDEN MET EE" is exactly 30 long.
    QTest::newRow("cut to 30") << "adressen van alle leden met een telefoonnummer"
                               << "ADRESSEN VAN ALLE LEDEN MET EE";
    // A 30-character input comes back whole, only upper-cased.
    QTest::newRow("no blank at the cut") << "adressen van alle leden en ook"
                                         << "ADRESSEN VAN ALLE LEDEN EN OOK";
    // The first 30 characters end in "MET" plus three blanks, and those trailing blanks are
    // dropped after the cut.
    QTest::newRow("blank at the cut") << "adressen van alle leden met   xyz"
                                      << "ADRESSEN VAN ALLE LEDEN MET";
}

void TestReportDefinitions::namesAreUpperCaseAndShort()
{
    QFETCH(QString, typed);
    QTEST(NormaliseReportName(typed), "stored");
}

void TestReportDefinitions::listLinesAreWrittenWithTheirKey()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    TdmReport report;
    // Opening a definition that has no rows yet succeeds, and the dataset starts empty.
    QVERIFY(report.OpenDefinition(DefinitionKind::List, obrien));
    ClientDataset &rows = report.Lijsten;
    for (int volgnr : {1, 2}) {
        QVERIFY(rows.insert());
        rows.setValue("REPORT", obrien);
        rows.setValue("VOLGNR", volgnr);
        rows.setValue("VELDNAAM", volgnr == 1 ? "Lidnr." : "Naam");
        rows.setValue("LETTERS", 10);
        rows.setValue("KOP", volgnr == 1 ? "Lidnr." : "Naam");
        rows.setValue("EXPRESSIE", volgnr == 1 ? "tabel.LIDNR" : "tabel.NAAM");
        rows.setValue("VELDTYPE", "C");
        QVERIFY(rows.post());
    }
    // Posting an insert writes the row straight to LIJSTEN. The defaults of the unset columns show
    // up as "0|0|<null>".
    QCOMPARE(tableRows(db.connection(), "LIJSTEN", obrien),
             QStringList({"1|Lidnr.|10|Lidnr.|tabel.LIDNR|C|0|0|<null>", "2|Naam|10|Naam|tabel.NAAM|C|0|0|<null>"}));

    // A changed column number moves the line; the other keeps its place.
    QVERIFY(rows.locate("VOLGNR", {1}));
    QVERIFY(rows.edit());
    // VOLGNR is part of the key, so this edit must rewrite the row under key 3 rather than update
    // a row that still has key 1.
    rows.setValue("VOLGNR", 3);
    rows.setValue("LETTERS", 12);
    QVERIFY(rows.post());
    QCOMPARE(tableRows(db.connection(), "LIJSTEN", obrien),
             QStringList({"2|Naam|10|Naam|tabel.NAAM|C|0|0|<null>", "3|Lidnr.|12|Lidnr.|tabel.LIDNR|C|0|0|<null>"}));

    QVERIFY(rows.locate("VOLGNR", {2}));
    QVERIFY(rows.remove());
    QCOMPARE(tableRows(db.connection(), "LIJSTEN", obrien),
             QStringList({"3|Lidnr.|12|Lidnr.|tabel.LIDNR|C|0|0|<null>"}));
    // One definition name remains as long as any of its lines do.
    QCOMPARE(report.DefinitionNames(DefinitionKind::List), QStringList{obrien});
    // None of these writes may prompt the user.
    QCOMPARE(prompter.texts(), QStringList());
}

void TestReportDefinitions::refusedWriteStaysInEditAndChangesNothing()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    QVERIFY(addListLine(obrien, 1, "Naam", 28));
    QVERIFY(addListLine(obrien, 2, "Plaats", 19));
    const QStringList before = tableRows(db.connection(), "LIJSTEN", obrien);

    TdmReport report;
    QVERIFY(report.OpenDefinition(DefinitionKind::List, obrien));
    ClientDataset &rows = report.Lijsten;
    QVERIFY(rows.locate("VOLGNR", {2}));
    QVERIFY(rows.edit());
    // Key 1 is already taken by the other line, so this post has to fail.
    rows.setValue("VOLGNR", 1);
    QVERIFY(!rows.post());
    // The dataset stays in Edit after the refused post, which lets the user correct the key
    // without retyping the row.
    QCOMPARE(rows.state(), DatasetState::Edit);
    // The refusal is reported once, through the prompter, with the stored "BestaatAl" text.
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("BestaatAl")});
    // The old line was removed and the new one refused in one unit of work:
    // both lines are still there.
    QCOMPARE(tableRows(db.connection(), "LIJSTEN", obrien), before);

    // Continuing from the same Edit state, a free key posts normally.
    rows.setValue("VOLGNR", 5);
    QVERIFY(rows.post());
    QCOMPARE(
        QueryValue(db.connection(), "select count(*) from LIJSTEN where REPORT = ? and VOLGNR = 5", {obrien}).toInt(),
        1);
}

void TestReportDefinitions::systemListRowsAreBound()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    TdmReport report;
    QVERIFY(report.SysLijst.open());
    ClientDataset &rows = report.SysLijst;
    QVERIFY(rows.insert());
    rows.setValue("REPORT", "PROEFLIJST");
    rows.setValue("VOLGNR", 1);
    rows.setValue("LETTERS", 30);
    // The heading contains quotes, so it only round-trips intact if the dataset binds its values.
    rows.setValue("KOP", "Rekening 'naam'");
    rows.setValue("EXPRESSIE", "TABEL.OMSCHR");
    rows.setValue("VELDTYPE", "C");
    QVERIFY(rows.post());
    // A second edit of the same freshly inserted row must find it by its key.
    QVERIFY(rows.edit());
    rows.setValue("LETTERS", 25);
    QVERIFY(rows.post());
    // The write is checked through the view V_SYSLIJST, and the removal below through the table
    // SYSLIJST itself.
    QCOMPARE(
        QueryValue(db.connection(), "select KOP || '/' || LETTERS from V_SYSLIJST where REPORT = ?", {"PROEFLIJST"})
            .toString(),
        QString("Rekening 'naam'/25"));
    QVERIFY(rows.remove());
    QCOMPARE(QueryValue(db.connection(), "select count(*) from SYSLIJST where REPORT = ?", {"PROEFLIJST"}).toInt(), 0);
    QCOMPARE(prompter.texts(), QStringList());
}

void TestReportDefinitions::copyingADefinition_data()
{
    QTest::addColumn<DefinitionKind>("kind");
    QTest::newRow("list") << DefinitionKind::List;
    QTest::newRow("label") << DefinitionKind::Label;
}

void TestReportDefinitions::copyingADefinition()
{
    QFETCH(DefinitionKind, kind);
    TestDatabase db;
    ScriptedPrompter prompter;
    // The list case writes LIJSTEN and the label case writes ETIKET. The same copy and name checks
    // run on both.
    const QString table = kind == DefinitionKind::List ? QStringLiteral("LIJSTEN") : QStringLiteral("ETIKET");
    if (kind == DefinitionKind::List) {
        QVERIFY(addListLine(obrien, 1, "Naam", 28));
        QVERIFY(addListLine(obrien, 2, "Plaats", 19));
        // A second definition ("ANDERE") must come through the copy untouched and stay in the name
        // list.
        QVERIFY(addListLine("ANDERE", 1, "Lidnr.", 10));
    } else {
        QVERIFY(addLabelLine(obrien, 1, 1, "FormatVeld(\"B\")", 35));
        // A fixed-text expression with both kinds of quote, so the copy must carry expressions
        // over unchanged.
        QVERIFY(addLabelLine(obrien, 2, 2, "\"Vaste tekst met 'quote'\"", 20));
        QVERIFY(addLabelLine("ANDERE", 1, 1, "FormatVeld(\"D\")", 35));
    }
    const QStringList original = tableRows(db.connection(), table, obrien);
    QCOMPARE(original.size(), 2);

    TdmReport report;
    QVERIFY(report.CopyDefinition(kind, obrien, "KOPIE VAN O'BRIEN"));
    // tableRows leaves out REPORT, so the copy compares equal to the source line for line.
    QCOMPARE(tableRows(db.connection(), table, "KOPIE VAN O'BRIEN"), original);
    QCOMPARE(tableRows(db.connection(), table, obrien), original);
    // Names come back sorted, and the new copy sits between the two existing names.
    QCOMPARE(report.DefinitionNames(kind), QStringList({"ANDERE", "KOPIE VAN O'BRIEN", obrien}));
    QCOMPARE(prompter.texts(), QStringList());
}

void TestReportDefinitions::copyingOntoAnExistingNameIsRefused()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    QVERIFY(addListLine(obrien, 1, "Naam", 28));
    QVERIFY(addListLine("ANDERE", 2, "Lidnr.", 10));
    TdmReport report;
    // Merging the lines into another definition would mix two lists.
    QString error;
    // With an error out-parameter, the refusal comes back as text instead of a prompt.
    QVERIFY(!report.CopyDefinition(DefinitionKind::List, obrien, "ANDERE", &error));
    QCOMPARE(error, StoredMessageText("BestaatAl"));
    QVERIFY(prompter.texts().isEmpty());
    // The target definition keeps its single line and gains no copied rows.
    QCOMPARE(tableRows(db.connection(), "LIJSTEN", "ANDERE"),
             QStringList{"2|Lidnr.|10|Lidnr.|tabel.Lidnr.|C|0|0|<null>"});
}

void TestReportDefinitions::deletingRemovesOnlyThatDefinition()
{
    TestDatabase db;
    QVERIFY(addLabelLine(obrien, 1, 1, "FormatVeld(\"B\")", 35));
    QVERIFY(addLabelLine(obrien, 2, 1, "FormatVeld(\"D\")", 35));
    // This name starts with the deleted name, so the delete must match the whole name rather than
    // a prefix.
    QVERIFY(addLabelLine("O'BRIEN EXTRA", 1, 1, "FormatVeld(\"B\")", 35));
    TdmReport report;
    // Both lines of O'BRIEN, on REGEL 1 and REGEL 2, have to go.
    QVERIFY(report.DeleteDefinition(DefinitionKind::Label, obrien));
    QCOMPARE(report.DefinitionNames(DefinitionKind::Label), QStringList{"O'BRIEN EXTRA"});
    QVERIFY(!report.DefinitionExists(DefinitionKind::Label, obrien));
}

void TestReportDefinitions::geometryIsStoredInEveryRow()
{
    TestDatabase db;
    QVERIFY(addLabelLine(obrien, 1, 1, "FormatVeld(\"B\")", 35));
    QVERIFY(addLabelLine(obrien, 2, 2, "FormatVeld(\"D\")", 30));
    TdmReport report;
    EtiketIndeling sheet;
    sheet.lanes = 3;
    sheet.rows = 7;
    // Geometry is kept in hundredths and stored as decimals: 633 becomes 6.33 and 115 becomes
    // 1.15, as the expected rows show.
    sheet.labelWidth = 633;
    sheet.labelHeight = 381;
    sheet.horizontalGap = 25;
    sheet.verticalGap = 10;
    sheet.leftMargin = 43;
    sheet.topMargin = 115;
    sheet.landscape = false;
    // Saving writes the same sheet values into every line of the definition, whatever its REGEL or
    // VOLGNR.
    QVERIFY(report.BewaarEtiketIndeling(obrien, sheet));
    // The order is BAANBREED, TUSSENVERT (vertical gap 10 becomes 0.10), TUSSENHORI (horizontal
    // gap 25 becomes 0.25), RIJHOOGTE, LEFTMARGE and TOPMARGE.
    QCOMPARE(tableRows(db.connection(), "ETIKET", obrien),
             QStringList({"1|Veld 1|35|1|FormatVeld(\"B\")|C|3|7|6.33|0.10|0.25|3.81|0.43|1.15|0|0|<null>",
                          "2|Veld 2|30|2|FormatVeld(\"D\")|C|3|7|6.33|0.10|0.25|3.81|0.43|1.15|0|0|<null>"}));
    const std::optional<EtiketIndeling> read = report.LeesEtiketIndeling(obrien);
    QVERIFY(read);
    EtiketIndeling expected = sheet;
    // Reading derives the margins that are not stored, so the expected value runs the same
    // derivation against the current page.
    QVERIFY(DeriveMargins(expected, CurrentPrinterPage(false)));
    QCOMPARE(*read, expected);
    // The right margin is the page width minus the left margin, the lanes and the gaps between
    // them: 2100 - 43 - 1899 - 50 = 108.
    QCOMPARE(read->rightMargin, 2100 - 43 - 3 * 633 - 2 * 25);
    // An unknown definition reads as an empty optional rather than as a default sheet.
    QVERIFY(!report.LeesEtiketIndeling("ONBEKEND"));
}

void TestReportDefinitions::sheetThatDoesNotFitIsRefused()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    QVERIFY(addLabelLine(obrien, 1, 1, "FormatVeld(\"B\")", 35));
    const QStringList before = tableRows(db.connection(), "ETIKET", obrien);
    TdmReport report;
    EtiketIndeling sheet = NewLabelGeometry(CurrentPrinterPage(false), false);
    sheet.lanes = 3;
    // Three lanes of 700, two gaps of 100 and a left margin of 100 come to 2400, more than the
    // width of 2100 that the message reports as "21,00".
    sheet.labelWidth = 700;
    sheet.horizontalGap = 100;
    sheet.leftMargin = 100;
    QString error;
    // Passing an error out-parameter returns the refusal as text and shows no prompt.
    QVERIFY(!report.AcceptLabelGeometry(obrien, sheet, CurrentPrinterPage(false), &error));
    QCOMPARE(error, StoredMessageText("BreedFout", "21,00"));
    QVERIFY(error.contains("21,00"));
    QVERIFY(prompter.texts().isEmpty());

    prompter.clear();
    sheet = NewLabelGeometry(CurrentPrinterPage(false), false);
    // Nine rows are too tall for the page, and the height message carries "29,70".
    sheet.rows = 9;
    QVERIFY(!report.AcceptLabelGeometry(obrien, sheet, CurrentPrinterPage(false), &error));
    QCOMPARE(error, StoredMessageText("HoogteFout", "29,70"));
    QVERIFY(prompter.texts().isEmpty());
    // Neither refused sheet may reach ETIKET.
    QCOMPARE(tableRows(db.connection(), "ETIKET", obrien), before);
}

void TestReportDefinitions::sheetOutsidePrintableAreaIsSavedOnlyWhenConfirmed()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    QVERIFY(addLabelLine(obrien, 1, 1, "FormatVeld(\"B\")", 35));
    PrinterPage page = CurrentPrinterPage(false);
    // Only the page passed to AcceptLabelGeometry gets unprintable edges of 50. The sheet is still
    // built from the unchanged current page.
    page.unprintableTop = page.unprintableLeft = 50;
    EtiketIndeling sheet = NewLabelGeometry(CurrentPrinterPage(false), false);
    // A top margin of 20 lies inside the unprintable 50. The question names both "boven" and
    // "links", so the default left margin falls inside it too.
    sheet.topMargin = 20;
    sheet.labelHeight = 300;
    TdmReport report;

    // A No answer must leave TOPMARGE at the 0.00 written by addLabelLine.
    prompter.answer(PromptAnswer::No);
    QVERIFY(!report.AcceptLabelGeometry(obrien, sheet, page));
    QCOMPARE(prompter.texts(), QStringList{OutsidePrintableQuestion({"boven", "links"}) + "?"});
    QCOMPARE(QueryValue(db.connection(), "select cast(TOPMARGE as varchar(20)) from ETIKET where REPORT = ?", {obrien})
                 .toString(),
             QString("0.00"));

    // With a Yes answer the same sheet is saved, and 20 is stored as 0.20.
    prompter.answer(PromptAnswer::Yes);
    QVERIFY(report.AcceptLabelGeometry(obrien, sheet, page));
    QCOMPARE(QueryValue(db.connection(), "select cast(TOPMARGE as varchar(20)) from ETIKET where REPORT = ?", {obrien})
                 .toString(),
             QString("0.20"));
}

void TestReportDefinitions::kixRulesOnAStoredDefinition()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    QVERIFY(addLabelLine(obrien, 1, 1, "FormatVeld(\"B\")", 35));
    QVERIFY(addLabelLine(obrien, 2, 2, KixExpression, 20));
    TdmReport report;

    QVERIFY(ExecuteProcValues("SP_ETIKET_UPD", {obrien, 2, "Kix", 20, 2, KixExpression, "C", 2, 8, "10.50", "0.00",
                                                "0.00", "3.71", "0.29", "0.57", 0, 0, "K"}));
    // With a lane width of 1050 the rules succeed, but LETTERS of the marked line drops from 20 to
    // 18. The reset is announced with a prompt that names the old width.
    QVERIFY(report.ApplyKixRules(obrien, 1050));
    QCOMPARE(QueryValue(db.connection(),
                        "select LETTERS || '/' || cast(LEFTMARGE as varchar(10)) || '/' || "
                        "cast(TOPMARGE as varchar(10)) from ETIKET where REPORT = ? and REGEL = 2",
                        {obrien})
                 .toString(),
             QString("18/0.29/0.57"));
    QCOMPARE(prompter.texts(), QStringList{KixWidthResetText(20)});

    prompter.clear();
    QString error;
    // A lane width of 549 is refused as too narrow, through the error text and without a prompt.
    QVERIFY(!report.ApplyKixRules(obrien, 549, &error));
    QCOMPARE(error, StoredMessageText("BaanTeSmal"));
    QVERIFY(prompter.texts().isEmpty());

    // A second field on REGEL 2, where the marked line sits, makes the rules refuse that line.
    QVERIFY(addLabelLine(obrien, 2, 3, "FormatVeld(\"E\")", 27));
    QVERIFY(!report.ApplyKixRules(obrien, 1050, &error));
    QCOMPARE(error, StoredMessageText("KixNotFree"));
    QVERIFY(prompter.texts().isEmpty());
    // Rules out that the key resolved to empty text or to the text "Onbekende fout".
    QVERIFY(!StoredMessageText("KixNotFree").isEmpty());
    QVERIFY(StoredMessageText("KixNotFree") != QLatin1String("Onbekende fout"));
}

void TestReportDefinitions::catalogueOrderAndEntries()
{
    const FieldList members{
        memberField("LIDNR", FieldType::Text, "Lidnr.", 10),
        memberField("RECORD_ID", FieldType::Integer, "RECORD_ID", 10, false),
        memberField("GEBOREN", FieldType::Date, "Geb. datum", 10),
        memberField("CONTRIBUTIE", FieldType::Decimal, "Contributie", 12),
        memberField("EXTRA8", FieldType::Decimal, "Een heel lange omschrijving van een extra veld", 12),
        memberField("HUISNUMMER", FieldType::Integer, "Huisnummer", 5),
    };
    // The same members are built into a catalogue without and with the label flag. The label
    // catalogue has exactly one more entry.
    const QList<VeldInfo> lists = BuildFieldCatalogue(members, false);
    const QList<VeldInfo> labels = BuildFieldCatalogue(members, true);
    QCOMPARE(labels.size(), lists.size() + 1);
    QStringList names;
    for (const VeldInfo &info : labels)
        names << info.displayName;
    // The members appear after the fixed built-in entries and before the totals, in input order.
    // The invisible RECORD_ID is left out, and the long label is cut to 30 characters.
    QCOMPARE(names, QStringList({"Teller",
                                 "Naam, Voorletters tvoeg",
                                 "Voorletters tvoeg Naam",
                                 "Titel Voorletters tvoeg Naam",
                                 "Adres",
                                 "PC Plaats",
                                 "Kix-code",
                                 "Naam, Extranaam tvoeg",
                                 "Extranaam tvoeg Naam",
                                 "Lidnr.",
                                 "Geb. datum",
                                 "Contributie",
                                 "Een heel lange omschrijving va",
                                 "Huisnummer",
                                 "Totaal notabedrag",
                                 "Totaal betaald",
                                 "Openstaand bedrag",
                                 "Hoofd-|bewoner",
                                 "Mede-|bewoners",
                                 "Spaties",
                                 "Vaste tekst"}));
    // The lookup dereferences the result, so each name asked for here must exist in the label
    // catalogue.
    const auto entry = [&labels](const QString &name) { return *FindCatalogueEntry(labels, name, QString()); };
    QCOMPARE(entry("Kix-code").expression, KixExpression);
    QCOMPARE(entry("Kix-code").width, 18);
    QCOMPARE(entry("Lidnr.").expression, QString("tabel.LIDNR"));
    // Field types map to single letters: Text gives 'C', Date gives 'D', Integer gives 'N', and
    // the resident entries give 'L'.
    QCOMPARE(entry("Lidnr.").type, QChar(u'C'));
    QCOMPARE(entry("Geb. datum").type, QChar(u'D'));
    QCOMPARE(entry("Huisnummer").type, QChar(u'N'));
    QCOMPARE(entry("Huisnummer").width, 5);
    // Only Decimal members, and the totals, are flagged as amounts. An Integer member is not.
    QVERIFY(!entry("Huisnummer").amount);
    QVERIFY(entry("Contributie").amount);
    QVERIFY(entry("Een heel lange omschrijving va").amount);
    QCOMPARE(entry("Totaal betaald").expression, QString("Tabel.BETAALD"));
    QVERIFY(entry("Totaal betaald").amount);
    QCOMPARE(entry("Hoofd-|bewoner").type, QChar(u'L'));
    QCOMPARE(entry("Vaste tekst").width, 0);

    // A fixed text is found by its quotes, whatever the line was named.
    QVERIFY(FindCatalogueEntry(labels, "iets anders", "\"Contributie 2024\"")->isFixedText());
    // An unknown name with a non-quoted expression is not found, and the result is null.
    QVERIFY(!FindCatalogueEntry(labels, "Verdwenen veld", "tabel.WEG"));
    // The text is trimmed, its inner quotes are dropped and the whole is wrapped in one pair of
    // quotes. FixedTextOf strips that pair again.
    QCOMPARE(FixedTextExpression("  Zeg \"kaas\"  "), QString("\"Zeg kaas\""));
    QCOMPARE(FixedTextOf("\"Zeg kaas\""), QString("Zeg kaas"));
}

void TestReportDefinitions::memberFieldsComeFromTheDatabaseCatalogue()
{
    TestDatabase db;
    ensureMemberTables(db.connection());
    const FieldList fields = MemberViewFields(db.connection());
    const auto field = [&fields](const QString &name) {
        // A name that is not found yields a default FieldInfo, so a failed check compares against
        // empty values rather than crashing.
        const int index = FindField(fields, name);
        return index >= 0 ? fields[index] : FieldInfo();
    };
    // RECORD_ID must come first and appear once, even though both LEDEN and EXTLEDEN have it.
    QCOMPARE(fields.first().name, QString("RECORD_ID"));
    int recordIds = 0;
    for (const FieldInfo &info : fields)
        recordIds += info.name == QLatin1String("RECORD_ID") ? 1 : 0;
    QCOMPARE(recordIds, 1);
    QCOMPARE(field("NAAM").type, FieldType::Text);
    QCOMPARE(field("NAAM").displayWidth, 28);
    QCOMPARE(field("GEBOREN").type, FieldType::Date);
    QCOMPARE(field("CONTRIBUTIE").type, FieldType::Decimal);
    const auto columnCount = [&db](const char *table) {
        return QueryValue(db.connection(), "select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = ?",
                          {QString::fromLatin1(table)})
            .toInt();
    };
    // The column count is taken from RDB$RELATION_FIELDS. Each joined table gives up one column,
    // its RECORD_ID, so LEDEN + EXTLEDEN - 1 fields are expected.
    int expected = columnCount("LEDEN") + columnCount("EXTLEDEN") - 1;
    // BNDLEDEN is counted only where the database has it, again minus its RECORD_ID.
    if (TableExists(db.connection(), "BNDLEDEN"))
        expected += columnCount("BNDLEDEN") - 1;
    QCOMPARE(int(fields.size()), expected);
    // The cached member fields must agree in size with a fresh read from the catalogue.
    QCOMPARE(CurrentMemberFields().size(), fields.size());
}

void TestReportDefinitions::columnChoicesDefaultsMovesAndSave()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    ensureMemberTables(db.connection());
    ColumnChoices choices;
    QVERIFY(choices.load(db.connection(), MemberViewFields(db.connection())));
    QVERIFY(!choices.rows().isEmpty());
    // shownNames takes any ColumnChoices, so it can compare the reread object with the original.
    // chosenNames reads only the original.
    const auto shownNames = [](const ColumnChoices &from, ColumnChoice choice) {
        QStringList names;
        for (int row : from.shownRows(choice))
            names << from.rows()[row].veldnaam;
        return names;
    };
    const auto chosenNames = [&choices](ColumnChoice choice) {
        QStringList names;
        for (int row : choices.shownRows(choice))
            if (choices.rows()[row].chosen[int(choice)])
                names << choices.rows()[row].veldnaam;
        return names;
    };

    // Defaults are restored for the list window only. The export choice keeps what load gave it.
    choices.restoreDefaults(ColumnChoice::ListWindow);
    const QStringList listDefaults = chosenNames(ColumnChoice::ListWindow);
    for (const char *name : {"LIDNR", "NAAM", "VOORLETTERS", "POSTCODE", "GEBOREN"})
        QVERIFY2(listDefaults.contains(name), qPrintable(name));
    QVERIFY(!listDefaults.contains("CONTRIBUTIE"));
    // Positions follow the field numbers: LIDNR comes before NAAM in the table.
    QVERIFY(listDefaults.indexOf("LIDNR") < listDefaults.indexOf("NAAM"));

    // NAAM moves in front of LIDNR in the list choice only.
    const QList<int> shown = choices.shownRows(ColumnChoice::ListWindow);
    int naam = -1;
    for (int row : shown)
        if (choices.rows()[row].veldnaam == QLatin1String("NAAM"))
            naam = row;
    QVERIFY(naam >= 0);
    // Moves NAAM up until it sits at index 1. The moveUp after the loop then takes it to the
    // front.
    while (choices.shownRows(ColumnChoice::ListWindow).indexOf(naam) > 1)
        QVERIFY(choices.moveUp(naam, ColumnChoice::ListWindow));
    QVERIFY(choices.moveUp(naam, ColumnChoice::ListWindow));
    QCOMPARE(choices.shownRows(ColumnChoice::ListWindow).first(), naam);
    // moveUp at the top returns false and leaves the order as it is.
    QVERIFY(!choices.moveUp(naam, ColumnChoice::ListWindow));
    // Toggling the export choice gives the save a change in a second choice, so the reread checks
    // both.
    choices.toggle(naam, ColumnChoice::Export);
    QVERIFY(choices.save(db.connection()));

    ColumnChoices reread;
    QVERIFY(reread.load(db.connection(), MemberViewFields(db.connection())));
    QCOMPARE(reread.rows().size(), choices.rows().size());
    for (ColumnChoice choice : {ColumnChoice::ListWindow, ColumnChoice::Export})
        QCOMPARE(shownNames(reread, choice), shownNames(choices, choice));
    // NAAM's stored OPLIJST and SORTLIJST values read back from V_INSTELKOLOM as -1 and 1.
    QCOMPARE(
        QueryValue(db.connection(), "select OPLIJST || '/' || SORTLIJST from V_INSTELKOLOM where VELDNAAM = 'NAAM'")
            .toString(),
        QString("-1/1"));

    // A field that has no row yet gets one, numbered after the last.
    const int last = QueryValue(db.connection(), "select max(VELDNUMMER) from INSTELKOLOM").toInt();
    // An update for a field without a row inserts one, numbered one past the current highest
    // VELDNUMMER.
    QVERIFY(ExecuteProcValues("SP_INSTELKOLOM_UPD", {"EXTRA99", -1, 4, 0, 0, 0, 0}));
    QCOMPARE(QueryValue(db.connection(), "select VELDNUMMER from INSTELKOLOM where VELDNAAM = 'EXTRA99'").toInt(),
             last + 1);
    QCOMPARE(prompter.texts(), QStringList());
}

void TestReportDefinitions::combiCorrections_data()
{
    QTest::addColumn<CombiKind>("kind");
    QTest::addColumn<CombiLayout>("layout");
    QTest::addColumn<CombiLayout>("corrected");
    QTest::addColumn<QStringList>("messages");

    // The defaults must pass unchanged and without messages.
    const CombiLayout invoices = DefaultCombiLayout(CombiKind::Invoices);
    QTest::newRow("defaults fit") << CombiKind::Invoices << invoices << invoices << QStringList();

    CombiLayout high = invoices;
    // When a title is printed, a text starting at 100 is moved down to 250, and "CombiFT1" is
    // reported.
    high.textTop = 100;
    high.textHeight = 500;
    CombiLayout below = high;
    below.textTop = 250;
    QTest::newRow("below the title") << CombiKind::Invoices << high << below << QStringList{"CombiFT1"};
    CombiLayout untitled = high;
    // Without a title the same high text is left alone.
    untitled.printTitle = false;
    QTest::newRow("no title, no limit") << CombiKind::Invoices << untitled << untitled << QStringList();

    // 3 + 9.24 > 12.8 - 0.5: the top moves to 12.8 - 0.51 - 9.24.
    CombiLayout intoLines = invoices;
    intoLines.textTop = 400;
    CombiLayout aboveLines = intoLines;
    aboveLines.textTop = 305;
    QTest::newRow("into the invoice lines")
        << CombiKind::Invoices << intoLines << aboveLines << QStringList{"CombiFT2"};
    // Moved up that far the text would start above the title: it keeps its
    // top and becomes shorter.
    CombiLayout tall = invoices;
    // With the lines at 1000, moving up would give 1000 - 51 - 924 = 25, above the limit of 250.
    // The expected top is 250 and the height becomes 699.
    tall.detailTop = 1000;
    CombiLayout shortened = tall;
    shortened.textTop = 250;
    shortened.textHeight = 1000 - 51 - 250;
    QTest::newRow("shortened instead of off the page")
        << CombiKind::Invoices << tall << shortened << QStringList{"CombiFT2"};

    const CombiLayout donations = DefaultCombiLayout(CombiKind::Donations);
    QTest::newRow("donation defaults fit") << CombiKind::Donations << donations << donations << QStringList();
    // 29.7 - 10.16 - 0.5 = 19.04; 4 + 15.3 passes it.
    CombiLayout intoForm = donations;
    intoForm.textTop = 400;
    CombiLayout aboveForm = intoForm;
    // 1904 - 1 - 1530 = 373 is the expected top, so the bottom ends clear of the limit.
    aboveForm.textTop = 1904 - 1 - 1530;
    QTest::newRow("into the acceptgiro") << CombiKind::Donations << intoForm << aboveForm << QStringList{"CombiFT3"};
    CombiLayout noText = intoForm;
    // With no free text printed, an overlapping top is not corrected.
    noText.printText = false;
    QTest::newRow("no free text") << CombiKind::Donations << noText << noText << QStringList();

    const CombiLayout letters = DefaultCombiLayout(CombiKind::InvoiceLetters);
    // The stored defaults of the letters overlap: 3 + 16.6 > 20 - 0.5.
    CombiLayout lettersMoved = letters;
    // 2000 - 51 - 1660 = 289, which lies below 250, so moving the top is enough.
    lettersMoved.textTop = 2000 - 51 - 1660;
    QTest::newRow("letter defaults move up")
        << CombiKind::InvoiceLetters << letters << lettersMoved << QStringList{"CombiFT2"};
}

void TestReportDefinitions::combiCorrections()
{
    QFETCH(CombiKind, kind);
    QFETCH(CombiLayout, layout);
    // The layout is corrected in place against a page height of 2970, and the returned list holds
    // the message keys in the order they arose.
    const QStringList messages = CorrectCombiLayout(kind, layout, 2970);
    QTEST(messages, "messages");
    QFETCH(CombiLayout, corrected);
    // Top and height are compared on their own first, so a failure shows those numbers before the
    // whole-layout comparison.
    QCOMPARE(layout.textTop, corrected.textTop);
    QCOMPARE(layout.textHeight, corrected.textHeight);
    QVERIFY(layout == corrected);
}

void TestReportDefinitions::combiLayoutIsStoredPerPrefix()
{
    TestDatabase db;
    // With nothing saved yet, loading returns the built-in defaults.
    QCOMPARE(LoadCombiLayout(CombiKind::InvoiceLetters), DefaultCombiLayout(CombiKind::InvoiceLetters));
    const CombiLayout defaults = DefaultCombiLayout(CombiKind::Donations);
    QCOMPARE(defaults.textHeight, 1530);
    QCOMPARE(defaults.detailTop, 1280);
    QVERIFY(defaults.printOla);
    QVERIFY(!DefaultCombiLayout(CombiKind::InvoiceLetters).printOla);

    CombiLayout changed = defaults;
    changed.printTitle = false;
    changed.textTop = 325;
    changed.nawLeft = 250;
    // Only the Donations values are saved. Loading Invoices afterwards must still give its
    // defaults.
    QVERIFY(SaveCombiLayout(CombiKind::Donations, changed));
    QCOMPARE(LoadCombiLayout(CombiKind::Donations), changed);
    QCOMPARE(LoadCombiLayout(CombiKind::Invoices), DefaultCombiLayout(CombiKind::Invoices));
    // The values are kept as raw system variables under "CombinatieOla" with a "D_" prefix: 325 is
    // written as "3,25" and false as "0".
    QCOMPARE(SysVars().GetRaw("CombinatieOla", "D_TekstTop"), QString("3,25"));
    QCOMPARE(SysVars().GetRaw("CombinatieOla", "D_PrintTitel"), QString("0"));
}

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestReportDefinitions)
#include "tst_reportdefinitions.moc"
