/*
 * Tests the code-table layer: stored procedures called through ExecuteProcValues with their
 * parameters in order, the ClientDatasets that write through those procedures, amount and age
 * parsing, postcode-to-city lookup, group memberships, and the TMultInstDlg, TGroepenDlg and
 * TStandardDlg dialogs. Each test creates a MemberFixture, seeds rows with SQL, acts, and compares
 * either rowsOf output or the prompter's texts. Dialog tests click buttons and type into the
 * dialogs' own edits, so the same focus and validation handling that a user meets is run.
 */
#include "MemberFixture.h"

#include "core/QrxSysteemVar.h"
#include "members/CodeTables.h"
#include "members/PostcodeTable.h"
#include "members/ui/GroepenDlg.h"
#include "members/ui/MultInstDlg.h"
#include "members/ui/StandardDlg.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// Every column of the rows the query gives, "|"-joined, rows sorted.
QStringList rowsOf(Connection &connection, const QString &sql)
{
    QSqlQuery query = connection.query();
    // A failing query returns a single "error: …" entry, so the comparison fails and shows the
    // database's reason.
    if (!query.exec(sql))
        return {QStringLiteral("error: ") + query.lastError().text()};
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString().trimmed());
        rows << values.join(u'|');
    }
    // Sorting makes comparisons independent of the order in which the database returns rows.
    rows.sort();
    return rows;
}

void type(QLineEdit *edit, const QString &text)
{
    // Clearing first makes the typed text replace any default such as "0,00" instead of adding to
    // it.
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestCodeTables : public QObject
{
    Q_OBJECT

private slots:
    void proceduresTakeTheirParametersInOrder_data();
    void proceduresTakeTheirParametersInOrder();
    void datasetsWriteThroughTheirProcedures_data();
    void datasetsWriteThroughTheirProcedures();
    void amountsAndAgesAreChecked_data();
    void amountsAndAgesAreChecked();
    void cityComesFromThePostcodeTable();
    void membershipsAreRewrittenAllOrNothing();
    void groupsInUseFollowsTheGroupTable();

    void maintenanceDialogModes_data();
    void maintenanceDialogModes();
    void maintenanceDialogAddsChangesAndDeletes();
    void maintenanceDialogAsksBeforeDeleting_data();
    void maintenanceDialogAsksBeforeDeleting();
    void maintenanceDialogStaysInEditOnFailure();
    void emptyOrNegativeAgeKeepsTheFocus_data();
    void emptyOrNegativeAgeKeepsTheFocus();

    void groupDialogAddsAGroupThroughItsDetails();
    void groupDialogRefusesABlankCode();
    void groupDialogDeletesWithItsMemberships();
    void groupDialogKeepsTheMemberChoiceInTheWindow();
    void groupDetailsAreReadOnlyFromTheMemberCard();

    void standardValuesAreReadAndStored();
};

// --- Procedures ----------------------------------------------------------------------------

void TestCodeTables::proceduresTakeTheirParametersInOrder_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("procedure");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("rows");

    // A member that uses title dr., category JEUGD and amount code A, so the rename and delete
    // procedures can show their effect on LEDEN.
    const QString member = "INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, TITEL, CATEGORIE, BEDRAGCODE) "
                           "VALUES (1, '         1', 'Jansen', 'dr.', 'JEUGD', 'A')";
    QTest::newRow("title added") << QStringList{} << "SP_TITELS_ADD" << QVariantList{"dr."}
                                 << "SELECT TITEL FROM TITELS" << QStringList{"dr."};
    // The UPD procedures take the new value first and the old one last; the member's column
    // follows the rename, giving "prof.|prof.".
    QTest::newRow("title renamed, new then old")
        << QStringList{"INSERT INTO TITELS VALUES ('dr.')", member} << "SP_TITELS_UPD" << QVariantList{"prof.", "dr."}
        << "SELECT T.TITEL, L.TITEL FROM TITELS T, LEDEN L" << QStringList{"prof.|prof."};
    // Deleting a code also sets the member's column to null, shown as "<null>".
    QTest::newRow("title deleted from members")
        << QStringList{"INSERT INTO TITELS VALUES ('dr.')", member} << "SP_TITELS_DEL" << QVariantList{"dr."}
        << "SELECT (SELECT COUNT(*) FROM TITELS), L.TITEL FROM LEDEN L" << QStringList{"0|<null>"};
    QTest::newRow("category renamed, new then old")
        << QStringList{"INSERT INTO CATEGORIEEN VALUES ('JEUGD')", member} << "SP_CATS_UPD"
        << QVariantList{"JUNIOR", "JEUGD"} << "SELECT C.CAT, L.CATEGORIE FROM CATEGORIEEN C, LEDEN L"
        << QStringList{"JUNIOR|JUNIOR"};
    QTest::newRow("category deleted from members")
        << QStringList{"INSERT INTO CATEGORIEEN VALUES ('JEUGD')", member} << "SP_CATS_DEL" << QVariantList{"JEUGD"}
        << "SELECT (SELECT COUNT(*) FROM CATEGORIEEN), L.CATEGORIE FROM LEDEN L" << QStringList{"0|<null>"};
    // The name is stored upper-cased: "Amsterdam" becomes "AMSTERDAM".
    QTest::newRow("postcode range added in upper case")
        << QStringList{} << "SP_PCTABEL_ADD" << QVariantList{1099, "Amsterdam"} << "SELECT ITEM, NAAM FROM PCTABEL"
        << QStringList{"1099|AMSTERDAM"};
    QTest::newRow("postcode range changed, old number last")
        << QStringList{"INSERT INTO PCTABEL VALUES (1099, 'AMSTERDAM')"} << "SP_PCTABEL_UPD"
        << QVariantList{1109, "Diemen", 1099} << "SELECT ITEM, NAAM FROM PCTABEL" << QStringList{"1109|DIEMEN"};
    QTest::newRow("postcode range deleted")
        << QStringList{"INSERT INTO PCTABEL VALUES (1099, 'AMSTERDAM')"} << "SP_PCTABEL_DEL" << QVariantList{1099}
        << "SELECT COUNT(*) FROM PCTABEL" << QStringList{"0"};
    // Amounts are passed as text; rowsOf shows the numeric column's value, so "120.50" reads back
    // as "120.5" and "15.00" as "15".
    QTest::newRow("amount code added: code, contribution, fee")
        << QStringList{} << "SP_BEDRCODE_ADD" << QVariantList{"A", "120.50", "15.00"}
        << "SELECT BEDRAGCODE, CONTRIB, INSCHRIJFG FROM BEDRAGCODES" << QStringList{"A|120.5|15"};
    QTest::newRow("amount code renamed: new, amounts, old")
        << QStringList{"INSERT INTO BEDRAGCODES VALUES ('A', 1, 2)", member} << "SP_BEDRCODE_UPD"
        << QVariantList{"B", "130.00", "10.00", "A"}
        << "SELECT B.BEDRAGCODE, B.CONTRIB, B.INSCHRIJFG, L.BEDRAGCODE FROM BEDRAGCODES B, LEDEN L"
        << QStringList{"B|130|10|B"};
    QTest::newRow("amount code deleted from members")
        << QStringList{"INSERT INTO BEDRAGCODES VALUES ('A', 1, 2)", member} << "SP_BEDRCODE_DEL" << QVariantList{"A"}
        << "SELECT (SELECT COUNT(*) FROM BEDRAGCODES), L.BEDRAGCODE FROM LEDEN L" << QStringList{"0|<null>"};
    // The parameter order is fee, contribution, age, while the columns read back as VANAF,
    // CONTRIB, INSCHRIJFG: "25.00", "100.00", 18 gives "18|100|25".
    QTest::newRow("age group added: fee, contribution, age")
        << QStringList{} << "SP_LFTGROEP_ADD" << QVariantList{"25.00", "100.00", 18}
        << "SELECT VANAF, CONTRIB, INSCHRIJFG FROM LEEFTIJDGROEP" << QStringList{"18|100|25"};
    QTest::newRow("age group changed: age, contribution, fee, old age")
        << QStringList{"INSERT INTO LEEFTIJDGROEP VALUES (18, 1, 2)"} << "SP_LFTGROEP_UPD"
        << QVariantList{21, "90.00", "20.00", 18} << "SELECT VANAF, CONTRIB, INSCHRIJFG FROM LEEFTIJDGROEP"
        << QStringList{"21|90|20"};
    QTest::newRow("age group deleted") << QStringList{"INSERT INTO LEEFTIJDGROEP VALUES (18, 1, 2)"}
                                       << "SP_LFTGROEP_DEL" << QVariantList{18} << "SELECT COUNT(*) FROM LEEFTIJDGROEP"
                                       << QStringList{"0"};
    // All ten fields are passed in the view's column order; a negative contribution and the flag
    // -1 are accepted.
    QTest::newRow("group added with every field")
        << QStringList{} << "SP_GROEPEN_ADD"
        << QVariantList{"JEU", "Piet", "Kees", "0301234567", "Veld 1", "Veld 2", "di 19:00", "-12.50", "vrij", -1}
        << "SELECT * FROM V_GROEPEN" << QStringList{"JEU|Piet|Kees|0301234567|Veld 1|Veld 2|di 19:00|-12.5|vrij|-1"};
    // Unlike the other UPD procedures, the old code comes first and the new code second; the
    // GROEPREL row is moved to the new code.
    QTest::newRow("group changed: old code first, memberships follow")
        << QStringList{"INSERT INTO GROEPEN (GROEPSCODE, CONTRIB) VALUES ('JEU', 5)", member,
                       "INSERT INTO GROEPREL VALUES (1, 'JEU')"}
        << "SP_GROEPEN_UPD" << QVariantList{"JEU", "JEUGD", "An", "Bo", "06", "L1", "L2", "za", "7.00", "x", 0}
        << "SELECT G.GROEPSCODE, G.CONTACTPRS, G.TRAINER, G.TELEFOON, G.LOCATIE1, G.LOCATIE2, G.TIJDEN, G.CONTRIB, "
           "G.VRIJVELD, G.CHECKED, R.GROEPSCODE FROM GROEPEN G, GROEPREL R"
        << QStringList{"JEUGD|An|Bo|06|L1|L2|za|7|x|0|JEUGD"};
    // RDB$DATABASE has one row, so the two counts come back as one line; both reach 0 because the
    // memberships are removed with the group.
    QTest::newRow("group deleted with its memberships")
        << QStringList{"INSERT INTO GROEPEN (GROEPSCODE) VALUES ('JEU')", member,
                       "INSERT INTO GROEPREL VALUES (1, 'JEU')"}
        << "SP_GROEPEN_DEL" << QVariantList{"JEU"}
        << "SELECT (SELECT COUNT(*) FROM GROEPEN), (SELECT COUNT(*) FROM GROEPREL) FROM RDB$DATABASE"
        << QStringList{"0|0"};
    QTest::newRow("group work flag: code, flag")
        << QStringList{"INSERT INTO GROEPEN (GROEPSCODE) VALUES ('JEU')"} << "SP_GROEPEN_CHECKED_UPD"
        << QVariantList{"JEU", -1} << "SELECT GROEPSCODE, CHECKED FROM GROEPEN" << QStringList{"JEU|-1"};
}

void TestCodeTables::proceduresTakeTheirParametersInOrder()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, procedure);
    QFETCH(QVariantList, values);
    QFETCH(QString, check);
    QFETCH(QStringList, rows);
    MemberFixture club;
    for (const QString &sql : setup)
        QVERIFY(club.run(sql));
    // On failure, the last prompter text is shown as the reason.
    QVERIFY2(ExecuteProcValues(procedure, values), qPrintable(club.prompter.lastText()));
    QCOMPARE(rowsOf(club.connection(), check), rows);
}

void TestCodeTables::datasetsWriteThroughTheirProcedures_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<QVariantHash>("added");
    QTest::addColumn<QVariantHash>("changed");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("afterAdd");
    QTest::addColumn<QString>("afterChange");

    // Dereferences the parse result, so it only suits literals that parse.
    const auto money = [](const char *text) { return QVariant::fromValue(*Money::parse(text)); };
    QTest::newRow("titles") << int(CodeTable::Titels) << QVariantHash{{"TITEL", "dr."}}
                            << QVariantHash{{"TITEL", "drs."}} << "SELECT TITEL FROM V_TITELS"
                            << "dr."
                            << "drs.";
    // NAAM is upper-cased on post, and the check concatenates ITEM and NAAM: 3599 and "utrecht"
    // give "3599UTRECHT".
    QTest::newRow("postcode ranges") << int(CodeTable::PCTabel) << QVariantHash{{"ITEM", 3599}, {"NAAM", "utrecht"}}
                                     << QVariantHash{{"ITEM", 3600}} << "SELECT ITEM || NAAM FROM V_PCTABEL"
                                     << "3599UTRECHT"
                                     << "3600UTRECHT";
    // Amounts left unset read back as 0.00, and the view shows two decimals.
    QTest::newRow("amount codes") << int(CodeTable::BedragCode) << QVariantHash{{"BEDRAGCODE", "A"}}
                                  << QVariantHash{{"BEDRAGCODE", "B"}, {"INSCHRIJFG", money("7.50")}}
                                  << "SELECT BEDRAGCODE || ' ' || CONTRIB || ' ' || INSCHRIJFG FROM V_BEDRAGCODES"
                                  << "A 0.00 0.00"
                                  << "B 0.00 7.50";
    QTest::newRow("age groups") << int(CodeTable::LftGroep) << QVariantHash{{"VANAF", 12}, {"CONTRIB", money("50")}}
                                << QVariantHash{{"VANAF", 13}}
                                << "SELECT VANAF || ' ' || CONTRIB || ' ' || INSCHRIJFG FROM V_LEEFTIJDGROEP"
                                << "12 50.00 0.00"
                                << "13 50.00 0.00";
}

void TestCodeTables::datasetsWriteThroughTheirProcedures()
{
    QFETCH(int, table);
    QFETCH(QVariantHash, added);
    QFETCH(QVariantHash, changed);
    QFETCH(QString, check);
    QFETCH(QString, afterAdd);
    QFETCH(QString, afterChange);
    MemberFixture club;
    // Indexed by int(CodeTable), so this order has to follow the enumerators' values.
    ClientDataset *datasets[] = {&club.data.Titels, &club.data.Cats, &club.data.PCTabel, &club.data.BedragCode,
                                 &club.data.LftGroep};
    ClientDataset &rows = *datasets[table];
    QVERIFY(rows.open());
    QVERIFY(rows.insert());
    for (auto value = added.cbegin(); value != added.cend(); ++value)
        QVERIFY(rows.setValue(value.key(), value.value()));
    QVERIFY(rows.post());
    // club.value reads the first value of the query; after the change, rowsOf also proves there is
    // exactly one row.
    QCOMPARE(club.value(check).toString(), afterAdd);
    QVERIFY(rows.edit());
    for (auto value = changed.cbegin(); value != changed.cend(); ++value)
        QVERIFY(rows.setValue(value.key(), value.value()));
    QVERIFY(rows.post());
    QCOMPARE(rowsOf(club.connection(), check), QStringList{afterChange});
    // Removing the row must leave the view empty without any prompt.
    QVERIFY(rows.remove());
    QCOMPARE(rowsOf(club.connection(), check), QStringList{});
    QVERIFY(club.prompter.texts().isEmpty());
}

void TestCodeTables::amountsAndAgesAreChecked_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");       // empty when refused
    QTest::addColumn<QString>("numberError"); // the argument of "GetalFout"
    QTest::addColumn<QString>("rangeError");
    const QString range = "Getal moet tussen 0 en 999999,99 liggen.";
    // Both a comma and a point are taken as the decimal sign: "12,5" gives "12.50".
    QTest::newRow("amount with comma") << "amount"
                                       << "12,5"
                                       << "12.50"
                                       << ""
                                       << "";
    QTest::newRow("amount with point") << "amount"
                                       << "999999.99"
                                       << "999999.99"
                                       << ""
                                       << "";
    // An empty amount counts as 0, while a blank age is refused with "<leeg>".
    QTest::newRow("empty amount is 0") << "amount"
                                       << ""
                                       << "0.00"
                                       << ""
                                       << "";
    QTest::newRow("amount no number") << "amount"
                                      << "12a"
                                      << ""
                                      << "12a"
                                      << "";
    // Plain amounts range from 0 to 999999,99; above or below that, only the range message is
    // shown and no value is returned.
    QTest::newRow("amount too high") << "amount"
                                     << "1000000"
                                     << ""
                                     << "" << range;
    QTest::newRow("negative amount") << "amount"
                                     << "-1"
                                     << ""
                                     << "" << range;
    // The group flag lowers the floor to -99999,99, so "-100000" gets the wider range message.
    QTest::newRow("group reduction") << "group"
                                     << "-99999,99"
                                     << "-99999.99"
                                     << ""
                                     << "";
    QTest::newRow("group reduction too large") << "group"
                                               << "-100000"
                                               << ""
                                               << ""
                                               << "Getal moet tussen -99999,99 en 999999,99 liggen.";
    QTest::newRow("age") << "age"
                         << "18"
                         << "18"
                         << ""
                         << "";
    QTest::newRow("empty age") << "age"
                               << " "
                               << ""
                               << "<leeg>"
                               << "";
    QTest::newRow("negative age") << "age"
                                  << "-1"
                                  << ""
                                  << "<negatief>"
                                  << "";
    QTest::newRow("age no number") << "age"
                                   << "1a"
                                   << ""
                                   << "1a"
                                   << "";
    // An age above 99 is reported with GetalFout and the typed text, not with a range message.
    QTest::newRow("age above 99") << "age"
                                  << "100"
                                  << ""
                                  << "100"
                                  << "";
}

void TestCodeTables::amountsAndAgesAreChecked()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, numberError);
    QFETCH(QString, rangeError);
    MemberFixture club;
    QString result;
    if (kind == "age") {
        const std::optional<int> age = AgeFromText(text);
        result = age ? QString::number(*age) : QString();
    } else {
        // The second argument selects the group amount range.
        const std::optional<Money> amount = AmountFromText(text, kind == "group");
        result = amount ? amount->toString() : QString();
    }
    QCOMPARE(result, value);
    // Expected prompts are the GetalFout text before any range message; no data row expects both.
    QStringList shown;
    if (!numberError.isEmpty())
        shown << StoredMessageText("GetalFout", numberError);
    if (!rangeError.isEmpty())
        shown << rangeError;
    QCOMPARE(club.prompter.texts(), shown);
}

void TestCodeTables::cityComesFromThePostcodeTable()
{
    MemberFixture club;
    QVERIFY(ExecuteProcValues("SP_PCTABEL_ADD", {1099, "Amsterdam"}));
    QVERIFY(ExecuteProcValues("SP_PCTABEL_ADD", {3599, "Utrecht"}));
    // The expected values show a postcode mapping to the range with the lowest ITEM not below its
    // four digits. For example, 1100 lies above 1099, so it falls in 3599, UTRECHT. Above the last
    // ITEM, or for text without leading digits, the result is empty.
    QCOMPARE(CityForPostcode("1011 AB"), QString("AMSTERDAM"));
    QCOMPARE(CityForPostcode("1099"), QString("AMSTERDAM"));
    QCOMPARE(CityForPostcode("1100 AA"), QString("UTRECHT"));
    QCOMPARE(CityForPostcode("9999 ZZ"), QString());
    QCOMPARE(CityForPostcode("AB12"), QString());
}

void TestCodeTables::membershipsAreRewrittenAllOrNothing()
{
    MemberFixture club;
    for (const char *code : {"JEU", "SEN", "VET"})
        QVERIFY(ExecuteProcValues("SP_GROEPEN_ADD", {code, "", "", "", "", "", "", "0", "", 0}));
    const qint64 id = club.add({{"NAAM", "Jansen"}});
    QVERIFY(id > 0);
    // Each write replaces the member's whole set: JEU, SEN and then SEN, VET leave exactly SEN,
    // VET.
    QVERIFY(WriteGroupMemberships(club.connection(), id, {"JEU", "SEN"}));
    QCOMPARE(ReadGroupMemberships(club.connection(), id), (QStringList{"JEU", "SEN"}));
    QVERIFY(WriteGroupMemberships(club.connection(), id, {"SEN", "VET"}));
    QCOMPARE(ReadGroupMemberships(club.connection(), id), (QStringList{"SEN", "VET"}));
    // A group that no longer exists refuses the whole change.
    club.prompter.clear();
    // WEG is no group, so the whole write fails with one prompt. The earlier set stays, and no
    // transaction is left open.
    QVERIFY(!WriteGroupMemberships(club.connection(), id, {"JEU", "WEG"}));
    QCOMPARE(club.prompter.texts().size(), 1);
    QCOMPARE(ReadGroupMemberships(club.connection(), id), (QStringList{"SEN", "VET"}));
    QVERIFY(!club.connection().inTransaction());
}

void TestCodeTables::groupsInUseFollowsTheGroupTable()
{
    MemberFixture club;
    // With no groups, the update returns false, and GroupsInUse reports the same afterwards.
    QCOMPARE(UpdateGroupsInUse(club.connection()), std::optional<bool>(false));
    QVERIFY(!GroupsInUse());
    QVERIFY(ExecuteProcValues("SP_GROEPEN_ADD", {"JEU", "", "", "", "", "", "", "0", "", 0}));
    QCOMPARE(UpdateGroupsInUse(club.connection()), std::optional<bool>(true));
    QVERIFY(GroupsInUse());
}

// --- The maintenance dialog ------------------------------------------------------------------

void TestCodeTables::maintenanceDialogModes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<bool>("tabsShown");
    QTest::newRow("age groups") << 0 << "Leeftijdsgroepen" << QStringList{"Leeftijdsgroepen"} << false;
    QTest::newRow("amount codes") << 1 << "Bedragcodes" << QStringList{"Bedragcodes"} << false;
    // Mode 0 shows age groups, 1 amount codes, 2 three tables as tabs; the tab bar is only visible
    // when there is more than one page.
    QTest::newRow("tables") << 2 << "Instellingen" << QStringList{"Titulatuur", "Categorieën", "Postcodetabel"} << true;
}

void TestCodeTables::maintenanceDialogModes()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(QStringList, tabs);
    QFETCH(bool, tabsShown);
    MemberFixture club;
    TMultInstDlg dialog(mode, club.data);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), caption);
    QStringList titles;
    for (int i = 0; i < dialog.pages()->count(); ++i)
        titles << dialog.pages()->tabText(i);
    QCOMPARE(titles, tabs);
    QCOMPARE(dialog.pages()->tabBar()->isVisible(), tabsShown);
    QCOMPARE(dialog.pages()->currentIndex(), 0);
    // Browsing an empty table: only adding and closing.
    QVERIFY(dialog.addButton()->isEnabled());
    QVERIFY(!dialog.changeButton()->isEnabled());
    QVERIFY(!dialog.deleteButton()->isEnabled());
    QVERIFY(!dialog.cancelButton()->isEnabled());
    // In browse, the OK button reads "&Sluiten"; while editing it becomes "&OK", as the next test
    // checks.
    QCOMPARE(dialog.okButton()->text(), QString("&Sluiten"));
    dialog.reject();
    // Closing the dialog closes the datasets it opened.
    QVERIFY(!club.data.Titels.isOpen());
    QVERIFY(!club.data.LftGroep.isOpen());
}

void TestCodeTables::maintenanceDialogAddsChangesAndDeletes()
{
    MemberFixture club;
    TMultInstDlg dialog(1, club.data);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QVERIFY(dialog.isEditing());
    QCOMPARE(dialog.okButton()->text(), QString("&OK"));
    QVERIFY(!dialog.addButton()->isEnabled());
    const QList<QLineEdit *> edits = dialog.edits(CodeTable::BedragCode);
    QCOMPARE(edits.size(), 3);
    // Adding focuses the first edit, and the amount edit starts at "0,00".
    QVERIFY(edits[0]->hasFocus());
    QCOMPARE(edits[1]->text(), QString("0,00"));
    QCOMPARE(edits[1]->toolTip(), QString("Let op: Jaarbedrag"));
    type(edits[0], "JEUGD");
    type(edits[1], "85,5");
    type(edits[2], "10");
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(!dialog.isEditing());
    // "85,5" is stored as 85.5 and shown as "85,50" when the row is changed again.
    QCOMPARE(rowsOf(club.connection(), "SELECT * FROM V_BEDRAGCODES"), QStringList{"JEUGD|85.5|10"});

    QTest::mouseClick(dialog.changeButton(), Qt::LeftButton);
    QCOMPARE(edits[1]->text(), QString("85,50"));
    type(edits[0], "JUNIOR");
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(rowsOf(club.connection(), "SELECT * FROM V_BEDRAGCODES"), QStringList{"JUNIOR|85.5|10"});

    // The delete question is answered Yes beforehand; once the only row is deleted, change is
    // disabled again.
    club.prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    QCOMPARE(rowsOf(club.connection(), "SELECT * FROM V_BEDRAGCODES"), QStringList{});
    QVERIFY(!dialog.changeButton()->isEnabled());
}

void TestCodeTables::maintenanceDialogAsksBeforeDeleting_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("table");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("question");
    const QString members = "Bij verwijderen wordt het geselecteerde item ook bij alle leden verwijderd!\n"
                            "Werkelijk verwijderen?";
    // Titles, categories and amount codes get the longer question because deleting them also
    // clears the members' columns; postcodes and age groups get the short one.
    QTest::newRow("title") << 2 << int(CodeTable::Titels) << "INSERT INTO TITELS VALUES ('dr.')" << members;
    QTest::newRow("category") << 2 << int(CodeTable::Cats) << "INSERT INTO CATEGORIEEN VALUES ('A')" << members;
    QTest::newRow("postcode") << 2 << int(CodeTable::PCTabel) << "INSERT INTO PCTABEL VALUES (1099, 'A')"
                              << "Werkelijk verwijderen?";
    QTest::newRow("amount code") << 1 << int(CodeTable::BedragCode) << "INSERT INTO BEDRAGCODES VALUES ('A', 1, 1)"
                                 << members;
    QTest::newRow("age group") << 0 << int(CodeTable::LftGroep) << "INSERT INTO LEEFTIJDGROEP VALUES (5, 1, 1)"
                               << "Werkelijk verwijderen?";
}

void TestCodeTables::maintenanceDialogAsksBeforeDeleting()
{
    QFETCH(int, mode);
    QFETCH(int, table);
    QFETCH(QString, insert);
    QFETCH(QString, question);
    MemberFixture club;
    QVERIFY(club.run(insert));
    TMultInstDlg dialog(mode, club.data);
    dialog.show();
    QVERIFY(dialog.showTable(CodeTable(table)));
    club.prompter.answer(PromptAnswer::No);
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    QCOMPARE(club.prompter.texts(), QStringList{question});
    // Answering No keeps the row, so change stays enabled.
    QVERIFY(dialog.changeButton()->isEnabled());
}

void TestCodeTables::maintenanceDialogStaysInEditOnFailure()
{
    MemberFixture club;
    QVERIFY(club.run("INSERT INTO TITELS VALUES ('dr.')"));
    TMultInstDlg dialog(2, club.data);
    dialog.show();
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    type(dialog.edits(CodeTable::Titels).first(), "dr.");
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // A duplicate title is refused with the stored BestaatAl message; the dialog stays in edit
    // with the typed text, and cancel leaves one row.
    QCOMPARE(club.prompter.texts(), QStringList{StoredMessageText("BestaatAl")});
    QVERIFY(dialog.isEditing());
    QCOMPARE(dialog.edits(CodeTable::Titels).first()->text(), QString("dr."));
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    QVERIFY(!dialog.isEditing());
    QCOMPARE(club.data.Titels.recordCount(), 1);
}

void TestCodeTables::emptyOrNegativeAgeKeepsTheFocus_data()
{
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("argument");
    QTest::newRow("empty") << ""
                           << "<leeg>";
    QTest::newRow("negative") << "-5"
                              << "<negatief>";
}

void TestCodeTables::emptyOrNegativeAgeKeepsTheFocus()
{
    QFETCH(QString, age);
    QFETCH(QString, argument);
    MemberFixture club;
    TMultInstDlg dialog(0, club.data);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    const QList<QLineEdit *> edits = dialog.edits(CodeTable::LftGroep);
    type(edits[0], age);
    // Moving the focus off the age edit runs the check, which shows GetalFout and returns the
    // focus to the edit.
    edits[1]->setFocus();
    QCOMPARE(club.prompter.texts(), QStringList{StoredMessageText("GetalFout", argument)});
    QVERIFY(edits[0]->hasFocus());
    // Moving to "&Annuleren" is not checked.
    club.prompter.clear();
    dialog.cancelButton()->setFocus();
    QVERIFY(club.prompter.texts().isEmpty());
}

// --- Groups ----------------------------------------------------------------------------------

void TestCodeTables::groupDialogAddsAGroupThroughItsDetails()
{
    MemberFixture club;
    TGroepenDlg dialog(club.data);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("Beheer van groepen"));
    QVERIFY(!dialog.flagButton()->isVisible());
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QVERIFY(dialog.codeEdit()->isVisible());
    QTest::keyClicks(dialog.codeEdit(), "jeu");
    // The code edit upper-cases what is typed: "jeu" becomes "JEU".
    QCOMPARE(dialog.codeEdit()->text(), QString("JEU"));
    // OK on the code page moves to the details page, which changes the caption and shows the code
    // as a label.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.currentPage(), TGroepenDlg::GegevensPage);
    QCOMPARE(dialog.windowTitle(), QString("Groepsgegevens"));
    QCOMPARE(dialog.detailCodeLabel()->text(), QString("JEU"));
    const QList<QLineEdit *> edits = dialog.detailEdits();
    type(edits[0], "Piet");
    // Detail edit 0 holds CONTACTPRS and edit 6 holds CONTRIB; group amounts may be negative, and
    // a new group gets CHECKED 0.
    type(edits[6], "-12,5");
    QTest::mouseClick(dialog.detailOkButton(), Qt::LeftButton);
    QCOMPARE(dialog.currentPage(), TGroepenDlg::BeheerPage);
    QCOMPARE(rowsOf(club.connection(), "SELECT GROEPSCODE, CONTACTPRS, CONTRIB, CHECKED FROM GROEPEN"),
             QStringList{"JEU|Piet|-12.5|0"});

    // Changing the code keeps the row's other values and its memberships.
    const qint64 id = club.add({{"NAAM", "Jansen"}});
    QVERIFY(club.run("INSERT INTO GROEPREL VALUES (?, 'JEU')", {id}));
    QTest::mouseClick(dialog.changeButton(), Qt::LeftButton);
    type(dialog.codeEdit(), "JEUGD");
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.detailEdits()[0]->text(), QString("Piet"));
    QTest::mouseClick(dialog.detailOkButton(), Qt::LeftButton);
    QCOMPARE(rowsOf(club.connection(), "SELECT G.GROEPSCODE, G.CONTACTPRS, R.GROEPSCODE FROM GROEPEN G, GROEPREL R"),
             QStringList{"JEUGD|Piet|JEUGD"});
    dialog.reject();
    // After the dialog closes, GroupsInUse reports the group that was added.
    QVERIFY(GroupsInUse());
}

void TestCodeTables::groupDialogRefusesABlankCode()
{
    MemberFixture club;
    TGroepenDlg dialog(club.data);
    dialog.show();
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // A blank code is refused on the list page, and the dialog stays in edit there.
    QCOMPARE(club.prompter.texts(), QStringList{"De groepscode mag niet leeg zijn."});
    QCOMPARE(dialog.currentPage(), TGroepenDlg::BeheerPage);
    QVERIFY(dialog.isEditing());
    // A group amount out of range keeps the details page.
    QTest::keyClicks(dialog.codeEdit(), "SEN");
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    type(dialog.detailEdits()[6], "-100000");
    club.prompter.clear();
    QTest::mouseClick(dialog.detailOkButton(), Qt::LeftButton);
    QCOMPARE(club.prompter.texts(), QStringList{"Getal moet tussen -99999,99 en 999999,99 liggen."});
    QCOMPARE(dialog.currentPage(), TGroepenDlg::GegevensPage);
    QTest::mouseClick(dialog.detailCancelButton(), Qt::LeftButton);
    // Cancelling the details page after the refused amount writes no group, so GroupsInUse stays
    // false.
    QCOMPARE(club.count("GROEPEN"), 0);
    dialog.reject();
    QVERIFY(!GroupsInUse());
}

void TestCodeTables::groupDialogDeletesWithItsMemberships()
{
    MemberFixture club;
    QVERIFY(ExecuteProcValues("SP_GROEPEN_ADD", {"JEU", "", "", "", "", "", "", "0", "", 0}));
    const qint64 id = club.add({{"NAAM", "Jansen"}});
    QVERIFY(club.run("INSERT INTO GROEPREL VALUES (?, 'JEU')", {id}));
    // UseGroepen is set first, so GroupsInUse turning false after accept shows the delete updated
    // it.
    QVERIFY(SysVars().SetBool("Diversen", "UseGroepen", true));
    TGroepenDlg dialog(club.data);
    dialog.show();
    club.prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    QCOMPARE(club.prompter.texts(),
             QStringList{"De groep JEU zal bij\niedereen worden verwijderd.\nWerkelijk verwijderen?"});
    QCOMPARE(club.count("GROEPEN"), 0);
    QCOMPARE(club.count("GROEPREL"), 0);
    // After the only group is deleted, the details button is disabled.
    QVERIFY(!dialog.detailsButton()->isEnabled());
    dialog.accept();
    QVERIFY(!GroupsInUse());
}

void TestCodeTables::groupDialogKeepsTheMemberChoiceInTheWindow()
{
    MemberFixture club;
    for (const char *code : {"JEU", "SEN", "VET"})
        QVERIFY(ExecuteProcValues("SP_GROEPEN_ADD", {code, "", "", "", "", "", "", "0", "", 0}));
    const qint64 id = club.add({{"NAAM", "Jansen"}});
    QVERIFY(WriteGroupMemberships(club.connection(), id, {"SEN"}));

    TGroepenDlg dialog(club.data);
    // EditMemberships puts the dialog into assignment mode for the given name and chosen groups,
    // showing the flag button.
    dialog.EditMemberships("J. Jansen", ReadGroupMemberships(club.connection(), id));
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("Groepstoewijzing"));
    QVERIFY(dialog.flagButton()->isVisible());
    QCOMPARE(dialog.memberNameLabel()->text(), QString("J. Jansen"));
    QCOMPARE(dialog.ChosenGroups(), QStringList{"SEN"});
    QVERIFY(!dialog.MembershipChanged());
    QVERIFY(dialog.membershipRows().locate("GROEPSCODE", {"JEU"}));
    // The flag button and toggleMembership each flip the current row: JEU is added, SEN removed,
    // leaving JEU.
    QTest::mouseClick(dialog.flagButton(), Qt::LeftButton);
    QVERIFY(dialog.membershipRows().locate("GROEPSCODE", {"SEN"}));
    dialog.toggleMembership();
    QCOMPARE(dialog.ChosenGroups(), QStringList{"JEU"});
    QVERIFY(dialog.MembershipChanged());
    // Nothing is shared in the database while the window is open.
    QCOMPARE(club.count("GROEPEN", "CHECKED <> 0"), 0);
    QCOMPARE(ReadGroupMemberships(club.connection(), id), QStringList{"SEN"});
    QVERIFY(WriteGroupMemberships(club.connection(), id, dialog.ChosenGroups()));
    QCOMPARE(ReadGroupMemberships(club.connection(), id), QStringList{"JEU"});
}

void TestCodeTables::groupDetailsAreReadOnlyFromTheMemberCard()
{
    MemberFixture club;
    QVERIFY(ExecuteProcValues("SP_GROEPEN_ADD", {"JEU", "Piet", "", "", "", "", "", "5", "", 0}));
    TGroepenDlg dialog(club.data);
    // An unknown code returns false; the lookup accepts the lower-case "jeu".
    QVERIFY(!dialog.ShowGroupDetails("ONBEKEND"));
    QVERIFY(dialog.ShowGroupDetails("jeu"));
    dialog.show();
    QCOMPARE(dialog.currentPage(), TGroepenDlg::GegevensPage);
    QVERIFY(dialog.detailEdits()[0]->isReadOnly());
    QCOMPARE(dialog.detailEdits()[0]->text(), QString("Piet"));
    QCOMPARE(dialog.detailEdits()[6]->text(), QString("5,00"));
    QVERIFY(!dialog.detailOkButton()->isVisible());
    // From the member card, the details are read-only and only the close button is shown, which
    // accepts the dialog.
    QVERIFY(dialog.detailCloseButton()->isVisible());
    QTest::mouseClick(dialog.detailCloseButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

// --- Standard values -------------------------------------------------------------------------

void TestCodeTables::standardValuesAreReadAndStored()
{
    MemberFixture club;
    QVERIFY(club.run("INSERT INTO BEDRAGCODES VALUES ('A', 1, 1)"));
    QVERIFY(club.run("INSERT INTO BEDRAGCODES VALUES ('B', 1, 1)"));
    QVERIFY(club.run("INSERT INTO CATEGORIEEN VALUES ('JEUGD')"));
    {
        // Nothing stored: what a new member gets.
        TStandardDlg dialog(club.data);
        QCOMPARE(dialog.paymentMethods()->checkedButton()->text(), QString("Acceptgiro"));
        QCOMPARE(dialog.paymentPeriods()->checkedButton()->text(), QString("Jaar"));
        QCOMPARE(dialog.amountCodeList()->currentText(), QString());
    }
    // The order is payment method, payment period, amount code, category, as ReadStandardValues
    // returns them; "I" shows as Incasso and "H" as Half jaar.
    QVERIFY(WriteStandardValues({"I", "H", "B", "JEUGD"}));
    TStandardDlg dialog(club.data);
    QCOMPARE(dialog.windowTitle(), QString("Standaardwaarden"));
    QCOMPARE(dialog.paymentMethods()->checkedButton()->text(), QString("Incasso"));
    QCOMPARE(dialog.paymentPeriods()->checkedButton()->text(), QString("Half jaar"));
    QCOMPARE(dialog.amountCodeList()->currentText(), QString("B"));
    QCOMPARE(dialog.categoryList()->currentText(), QString("JEUGD"));
    dialog.paymentPeriods()->button(2)->setChecked(true);
    // Button id 2 in periods and id 0 in methods both store "K".
    dialog.paymentMethods()->button(0)->setChecked(true);
    dialog.amountCodeList()->setCurrentText("A");
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const StandardValues stored = ReadStandardValues();
    QCOMPARE(stored.betaalwijze, QString("K"));
    QCOMPARE(stored.betaalperiode, QString("K"));
    QCOMPARE(stored.bedragcode, QString("A"));
    QCOMPARE(stored.cat, QString("JEUGD"));
    // A new member receives them.
    QVERIFY(club.openMembers());
    QVERIFY(club.data.MutatieLeden.insert());
    // A newly inserted member starts with the stored method and amount code; cancel leaves no row
    // behind.
    QCOMPARE(club.data.MutatieLeden.value("BETAALWIJZE").toString(), QString("K"));
    QCOMPARE(club.data.MutatieLeden.value("BEDRAGCODE").toString(), QString("A"));
    club.data.MutatieLeden.cancel();
}

QTEST_MAIN(TestCodeTables)
#include "tst_codetables.moc"
