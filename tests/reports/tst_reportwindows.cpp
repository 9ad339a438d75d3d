/*
 * Drives the report set-up windows through their widgets on a scratch TestDatabase, then checks
 * what they show and what they write to LIJSTEN, ETIKET, V_INSTELKOLOM and the system variables.
 * Tests set the ScriptedPrompter's reply with answer() and read back the shown texts with texts()
 * and lastText(). NameDialogDriver answers the name dialog by polling for it on a timer. The free
 * helpers pick fields, retype edits and read rows back, so a test can compare a whole stored line
 * as one string. TInstRepDlg serves lists with argument 0 and labels with 1, as the expected
 * titles and grid headers show.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "core/CommandManager.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/MainForm.h"
#include "reports/ui/CombiDlg.h"
#include "reports/ui/InstColumns.h"
#include "reports/ui/InstRepDlg.h"
#include "reports/ui/PagePreviews.h"
#include "reports/ui/ReportCommands.h"
#include "reports/ui/ReportNameDlg.h"
#include "shared/DatabaseCreator.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Answers the name dialog whenever it is shown: types the next name and
// clicks OK, or cancels when no names are left.
class NameDialogDriver
{
public:
    // Polling starts at once: every 5 ms the timer checks whether a name dialog is the active
    // modal widget. The click that shows a modal dialog does not return until the dialog closes,
    // so the answer has to come from a timer that fires while the dialog is up.
    NameDialogDriver()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { answer(); });
        timer.start();
    }
    // Names are used in the order they were added, one for each dialog shown.
    void add(const QString &name) { names << name; }
    // Holds the window title of each dialog answered or cancelled, in order, so tests can tell the
    // list prompt from the label prompt.
    QStringList prompts() const { return shownPrompts; }

private:
    void answer()
    {
        auto *dialog = qobject_cast<TReportNameDlg *>(QApplication::activeModalWidget());
        // Ticks are skipped when no name dialog is up or another modal window is active.
        if (!dialog || !dialog->isVisible())
            return;
        shownPrompts << dialog->windowTitle();
        // With no name left, the dialog is cancelled; definitionsAreCopiedAndDeleted relies on
        // this to check that a cancelled copy adds nothing.
        if (names.isEmpty()) {
            dialog->reject();
            return;
        }
        // The name is typed as key events so the dialog's own edit handling applies; the tests
        // expect it stored upper-cased, so o'brien becomes O'BRIEN.
        QTest::keyClicks(dialog->nameEdit(), names.takeFirst());
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    }

    QTimer timer;
    QStringList names;
    QStringList shownPrompts;
};

// Fails with the button's text when the button is disabled, since a disabled button ignores the
// click and the test would fail later, somewhere less clear. A failing check here leaves only this
// helper; the calling test goes on, already marked failed.
void click(QPushButton *button)
{
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), qPrintable(button->text()));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Picks a field by its shown text and then emits activated by hand, as a user pick would, because
// setCurrentIndex alone does not emit it. After choosing PC Plaats, for example, the tests expect
// width 27 and heading PC Plaats.
void chooseField(TInstRepDlg &dialog, const QString &name)
{
    const int index = dialog.fieldCombo()->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    dialog.fieldCombo()->setCurrentIndex(index);
    emit dialog.fieldCombo()->activated(index);
}

// Clears the edit and types through key events rather than setText, so the edit sees the change as
// typing.
void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QString listRow(Connection &connection, const QString &report, int volgnr)
{
    QSqlQuery query = connection.query();
    query.prepare("select VELDNAAM, LETTERS, KOP, EXPRESSIE, VELDTYPE, TOTAL, ISBEDRAG from LIJSTEN "
                  "where REPORT = ? and VOLGNR = ?");
    query.addBindValue(report);
    query.addBindValue(volgnr);
    if (!query.exec() || !query.next())
        return QStringLiteral("<none>");
    QStringList values;
    for (int column = 0; column < 7; ++column)
        values << query.value(column).toString();
    return values.join(u'|');
}

// The table name is pasted into the SQL, so only the fixed table names the tests pass belong here;
// the report name is bound.
int rowCount(Connection &connection, const QString &table, const QString &report)
{
    return QueryValue(connection, QStringLiteral("select count(*) from %1 where REPORT = ?").arg(table), {report})
        .toInt();
}

bool addLabelLine(const QString &report, int regel, int volgnr, const QString &expression, int letters)
{
    return ExecuteProcValues("SP_ETIKET_ADD",
                             {report, volgnr, QStringLiteral("Veld %1").arg(volgnr), letters, regel, expression, "C", 2,
                              8, "10.50", "0.00", "0.00", "3.71", "0.00", "0.00", 0, 0, QVariant()});
}

// Fails when no item has exactly this text; the edit, copy and delete buttons then act on the
// current item set here.
void selectDefinition(TInstRepDlg &dialog, const QString &name)
{
    const QList<QListWidgetItem *> items = dialog.definitionList()->findItems(name, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(name));
    dialog.definitionList()->setCurrentItem(items.first());
}

// Creates LEDEN only when the scratch database lacks it; columnChoicesWindow then expects a
// TELEFOON entry, one of its columns.
void ensureMemberTable(Connection &connection)
{
    QString error;
    if (!TableExists(connection, "LEDEN"))
        QVERIFY2(RunSqlScript(connection,
                              "CREATE TABLE LEDEN (RECORD_ID INTEGER NOT NULL, LIDNR VARCHAR(10), NAAM VARCHAR(28), "
                              "VOORLETTERS VARCHAR(10), TUSSENVOEGSEL VARCHAR(7), STRAAT VARCHAR(22), "
                              "NUMMER VARCHAR(12), POSTCODE VARCHAR(7), PLAATS VARCHAR(19), LAND VARCHAR(30), "
                              "TELEFOON VARCHAR(20), GEBOREN DATE, CONTRIBUTIE NUMERIC(15,2));",
                              &error),
                 qPrintable(error));
}

// The headers show which variant is open: the list grid has Kolom and Koptekst, the label grid
// Regel and Volgnr.
QStringList gridHeaders(const TInstRepDlg &dialog)
{
    QStringList headers;
    const QAbstractItemModel *model = dialog.lineGrid()->model();
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    return headers;
}

// Each item holds its index into choices().rows() in UserRole, so the result follows the on-screen
// order, not the order of rows().
QStringList checkedFields(const TInstColumns &dialog)
{
    QStringList names;
    for (int i = 0; i < dialog.fieldList()->count(); ++i) {
        const QListWidgetItem *item = dialog.fieldList()->item(i);
        if (item->checkState() == Qt::Checked)
            names << dialog.choices().rows()[item->data(Qt::UserRole).toInt()].veldnaam;
    }
    return names;
}

} // namespace

// Each test slot opens its own TestDatabase, so no stored line carries over from one test to the
// next; only the printer page source is shared, and cleanup resets it.
class TestReportWindows : public QObject
{
    Q_OBJECT

private slots:
    void commandsOpenTheirWindows();
    // Qt Test runs this after every test function, so the page set by
    // sheetPageChecksAndStoresTheGeometry does not reach later tests.
    void cleanup() { SetPrinterPageSource({}); }
    void listDefinitionIsMadeLineByLine();
    void refusedLineStaysInEdit();
    void definitionsAreCopiedAndDeleted();
    void labelDefinitionKeepsTheKixRules();
    void sheetPageChecksAndStoresTheGeometry();
    void columnChoicesWindow();
    void combinedFormLayoutWindow();
};

void TestReportWindows::listDefinitionIsMadeLineByLine()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    NameDialogDriver names;
    TInstRepDlg dialog(0);
    dialog.show();
    // Argument 0 opens the list variant. It starts on the definitions page with nothing selected,
    // so editing is disabled, and Kix-code is not offered.
    QCOMPARE(dialog.windowTitle(), QString("Instellen ledenlijsten"));
    QCOMPARE(dialog.currentPage(), int(TInstRepDlg::DefinitionsPage));
    QVERIFY(!dialog.editDefinitionButton()->isEnabled());
    QVERIFY(dialog.fieldCombo()->findText("Kix-code") < 0);

    names.add("o'brien");
    click(dialog.addDefinitionButton());
    QCOMPARE(names.prompts(), QStringList{"Naam van nieuwe lijst"});
    QCOMPARE(dialog.currentPage(), int(TInstRepDlg::LinesPage));
    // The typed name is stored upper-cased with its apostrophe intact, and the LIJSTEN rows below
    // are looked up by that form.
    QCOMPARE(dialog.definitionName(), QString("O'BRIEN"));
    QCOMPARE(gridHeaders(dialog), QStringList({"Veldnaam", "Kolom", "Letters", "Koptekst"}));

    click(dialog.addLineButton());
    // A new line starts on Teller with width 4. Picking PC Plaats takes that field's width of 27
    // and its name as the heading, and leaves the total box disabled.
    QCOMPARE(dialog.fieldCombo()->currentText(), QString("Teller"));
    QCOMPARE(dialog.lettersSpin()->value(), 4);
    chooseField(dialog, "PC Plaats");
    QCOMPARE(dialog.lettersSpin()->value(), 27);
    QCOMPARE(dialog.headingEdit()->text(), QString("PC Plaats"));
    QVERIFY(!dialog.totalCheck()->isEnabled());
    retype(dialog.headingEdit(), "Woonplaats");
    click(dialog.saveLineButton());
    // The stored heading is the retyped one, while VELDNAAM and the expression come from the
    // chosen field.
    QCOMPARE(listRow(db.connection(), "O'BRIEN", 1), QString("PC Plaats|27|Woonplaats|FormatVeld(\"E\")|C|0|0"));

    click(dialog.addLineButton());
    chooseField(dialog, "Vaste tekst");
    QVERIFY(dialog.fixedTextEdit()->isVisible());
    // Double quotes are dropped while typing, and the saved expression is the text wrapped in
    // quotes, so Zeg "kaas" is stored as "Zeg kaas".
    QTest::keyClicks(dialog.fixedTextEdit(), "Zeg \"kaas\"");
    QCOMPARE(dialog.fixedTextEdit()->text(), QString("Zeg kaas"));
    dialog.lettersSpin()->setValue(12);
    click(dialog.saveLineButton());
    QCOMPARE(listRow(db.connection(), "O'BRIEN", 2), QString("Vaste tekst|12|Vaste tekst|\"Zeg kaas\"|C|0|0"));

    click(dialog.addLineButton());
    chooseField(dialog, "Totaal betaald");
    // Totaal betaald enables the total box; once it is checked, TOTAL and ISBEDRAG are both stored
    // as -1, with field type N.
    QVERIFY(dialog.totalCheck()->isEnabled());
    dialog.totalCheck()->click();
    click(dialog.saveLineButton());
    QCOMPARE(listRow(db.connection(), "O'BRIEN", 3), QString("Totaal betaald|10|Totaal betaald|Tabel.BETAALD|N|-1|-1"));

    // A line without width is dropped.
    click(dialog.addLineButton());
    dialog.lettersSpin()->setValue(0);
    click(dialog.saveLineButton());
    // The count stays at 3 because the zero-width line added a row nowhere.
    QCOMPARE(rowCount(db.connection(), "LIJSTEN", "O'BRIEN"), 3);

    prompter.answer(PromptAnswer::Yes);
    // Grid row 2 is the third saved line, Totaal betaald, which the question names.
    dialog.lineGrid()->setCurrentIndex(dialog.lineGrid()->model()->index(2, 0));
    click(dialog.deleteLineButton());
    QCOMPARE(prompter.lastText(), QString("Moet het veld \"Totaal betaald\" worden verwijderd?"));
    QCOMPARE(rowCount(db.connection(), "LIJSTEN", "O'BRIEN"), 2);

    // Going back selects the edited definition, and the one scripted question is the only text
    // shown in the whole test.
    click(dialog.backButton());
    QCOMPARE(dialog.currentPage(), int(TInstRepDlg::DefinitionsPage));
    QCOMPARE(dialog.definitionList()->currentItem()->text(), QString("O'BRIEN"));
    QCOMPARE(prompter.texts(), QStringList{"Moet het veld \"Totaal betaald\" worden verwijderd?"});
}

void TestReportWindows::refusedLineStaysInEdit()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    // Seeds two list lines for report LEDEN, at VOLGNR 1 and 2.
    QVERIFY(ExecuteProcValues("SP_LIJSTEN_ADD", {"LEDEN", 1, "Teller", 4, "Teller", "GetTeller()", "N", 0, 0, {}}));
    QVERIFY(
        ExecuteProcValues("SP_LIJSTEN_ADD", {"LEDEN", 2, "Adres", 35, "Adres", "FormatVeld(\"D\")", "C", 0, 0, {}}));
    TInstRepDlg dialog(0);
    dialog.show();
    selectDefinition(dialog, "LEDEN");
    click(dialog.editDefinitionButton());
    QCOMPARE(dialog.lineGrid()->model()->rowCount(), 2);

    dialog.lineGrid()->setCurrentIndex(dialog.lineGrid()->model()->index(1, 0));
    QCOMPARE(dialog.fieldCombo()->currentText(), QString("Adres"));
    // Moving Adres to column 1, already held by Teller, is refused with BestaatAl: the dataset
    // stays in Edit, the spin keeps the refused value and the stored row is unchanged.
    dialog.columnSpin()->setValue(1);
    click(dialog.saveLineButton());
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("BestaatAl")});
    QCOMPARE(dialog.report().Lijsten.state(), DatasetState::Edit);
    QCOMPARE(dialog.columnSpin()->value(), 1);
    QCOMPARE(listRow(db.connection(), "LEDEN", 2), QString("Adres|35|Adres|FormatVeld(\"D\")|C|0|0"));

    // Leaving the page tries to save the line first; refused, it stays.
    click(dialog.backButton());
    QCOMPARE(dialog.currentPage(), int(TInstRepDlg::LinesPage));
    // Column 4 is free, so the save moves the row: it is found at VOLGNR 4 and no longer at 2,
    // which shows that the column spin writes VOLGNR.
    dialog.columnSpin()->setValue(4);
    click(dialog.saveLineButton());
    QCOMPARE(listRow(db.connection(), "LEDEN", 4), QString("Adres|35|Adres|FormatVeld(\"D\")|C|0|0"));
    QCOMPARE(listRow(db.connection(), "LEDEN", 2), QString("<none>"));
}

void TestReportWindows::definitionsAreCopiedAndDeleted()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    NameDialogDriver names;
    QVERIFY(addLabelLine("O'BRIEN", 1, 1, "FormatVeld(\"B\")", 35));
    QVERIFY(addLabelLine("O'BRIEN", 2, 2, "FormatVeld(\"D\")", 35));
    // Argument 1 opens the label variant; the two seeded ETIKET lines make up the one definition
    // O'BRIEN.
    TInstRepDlg dialog(1);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("Instellen etiketten"));
    selectDefinition(dialog, "O'BRIEN");

    names.add("kopie van o'brien");
    // Copying asks for a name with the label prompt, then copies both lines under the upper-cased
    // new name, which becomes current.
    click(dialog.copyDefinitionButton());
    QCOMPARE(names.prompts(), QStringList{"Naam van nieuw etiket"});
    QCOMPARE(rowCount(db.connection(), "ETIKET", "KOPIE VAN O'BRIEN"), 2);
    QCOMPARE(dialog.definitionList()->currentItem()->text(), QString("KOPIE VAN O'BRIEN"));

    // A cancelled name copies nothing.
    click(dialog.copyDefinitionButton());
    // The driver has no name left and cancels, so the list still holds two definitions.
    QCOMPARE(dialog.definitionList()->count(), 2);

    // With No the copy stays; with Yes only the current definition's rows are deleted, and the
    // original keeps both of its lines.
    prompter.answer(PromptAnswer::No);
    click(dialog.deleteDefinitionButton());
    QCOMPARE(prompter.lastText(), QString("Moet KOPIE VAN O'BRIEN worden verwijderd?"));
    QCOMPARE(rowCount(db.connection(), "ETIKET", "KOPIE VAN O'BRIEN"), 2);
    prompter.answer(PromptAnswer::Yes);
    click(dialog.deleteDefinitionButton());
    QCOMPARE(rowCount(db.connection(), "ETIKET", "KOPIE VAN O'BRIEN"), 0);
    QCOMPARE(rowCount(db.connection(), "ETIKET", "O'BRIEN"), 2);
    QCOMPARE(dialog.definitionList()->count(), 1);
}

void TestReportWindows::labelDefinitionKeepsTheKixRules()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    NameDialogDriver names;
    TInstRepDlg dialog(1);
    dialog.show();
    names.add("adres");
    click(dialog.addDefinitionButton());
    QCOMPARE(dialog.definitionName(), QString("ADRES"));
    // A new label definition shows Regel and Volgnr where a list shows Kolom and Koptekst.
    QCOMPARE(gridHeaders(dialog), QStringList({"Veldnaam", "Regel", "Volgnr", "Letters"}));
    // A new definition starts from the printer's page: A4 portrait.
    QCOMPARE(int(dialog.sheetGeometry().lanes), 2);
    QCOMPARE(int(dialog.sheetGeometry().rows), 8);
    // Sizes are in hundredths of a centimetre: the sheet page later stores a 9 cm spin value as
    // 900, so 1050 here is 10.5 cm.
    QCOMPARE(dialog.sheetGeometry().labelWidth, 1050);
    QCOMPARE(dialog.sheetGeometry().labelHeight, 371);

    click(dialog.addLineButton());
    chooseField(dialog, "Voorletters tvoeg Naam");
    click(dialog.saveLineButton());
    click(dialog.addLineButton());
    QCOMPARE(dialog.lineSpin()->value(), 2);
    QCOMPARE(dialog.orderSpin()->value(), 2);
    chooseField(dialog, "Kix-code");
    QCOMPARE(dialog.lettersSpin()->value(), 18);
    dialog.lettersSpin()->setValue(20);
    dialog.lineSpin()->setValue(1);
    click(dialog.saveLineButton());
    // Each stored line carries the sheet layout, so the Kix line holds ATTRIB K next to lanes 2,
    // rows 8 and row height 3.71.
    QCOMPARE(QueryValue(db.connection(), "select ATTRIB || '/' || BANEN || '/' || RIJEN || '/' || "
                                         "cast(RIJHOOGTE as varchar(10)) from ETIKET where REGEL = 1 and VOLGNR = 2")
                 .toString(),
             QString("K/2/8/3.71"));

    click(dialog.backButton());
    QCOMPARE(prompter.texts(), QStringList({KixWidthResetText(20), StoredMessageText("KixNotFree")}));
    QCOMPARE(dialog.currentPage(), int(TInstRepDlg::LinesPage));
    QCOMPARE(QueryValue(db.connection(), "select LETTERS from ETIKET where REGEL = 1 and VOLGNR = 2").toInt(), 18);

    prompter.clear();
    dialog.lineGrid()->setCurrentIndex(dialog.lineGrid()->model()->index(1, 0));
    QCOMPARE(dialog.fieldCombo()->currentText(), QString("Kix-code"));
    dialog.lineSpin()->setValue(2);
    click(dialog.saveLineButton());
    click(dialog.backButton());
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(dialog.currentPage(), int(TInstRepDlg::DefinitionsPage));
    QCOMPARE(dialog.definitionList()->currentItem()->text(), QString("ADRES"));
}

void TestReportWindows::sheetPageChecksAndStoresTheGeometry()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    // A fixed sheet in hundredths of a centimetre, 21 by 29.7 cm and turned for landscape, with
    // 0.5 cm unprintable on each side.
    SetPrinterPageSource([](bool landscape) {
        PrinterPage page;
        page.width = landscape ? 2970 : 2100;
        page.height = landscape ? 2100 : 2970;
        page.unprintableLeft = page.unprintableTop = page.unprintableRight = page.unprintableBottom = 50;
        return page;
    });
    QVERIFY(addLabelLine("ADRES", 1, 1, "FormatVeld(\"B\")", 35));
    QVERIFY(addLabelLine("ADRES", 2, 2, "FormatVeld(\"D\")", 35));
    TInstRepDlg dialog(1);
    dialog.show();
    selectDefinition(dialog, "ADRES");
    click(dialog.editDefinitionButton());
    click(dialog.sheetButton());
    QCOMPARE(dialog.currentPage(), int(TInstRepDlg::SheetPage));
    // The seeded lines load into the spins as two lanes of 10.5 by 3.71 cm, and the preview has
    // been given a scale.
    QCOMPARE(dialog.lanesSpin()->value(), 2);
    QCOMPARE(dialog.labelWidthSpin()->value(), 10.5);
    QCOMPARE(dialog.labelHeightSpin()->value(), 3.71);
    QVERIFY(dialog.sheetPreview()->scale() > 0);

    // Three lanes of 7 cm with 1 cm gaps and 1 cm on the left: 24 cm.
    dialog.lanesSpin()->setValue(3);
    dialog.labelWidthSpin()->setValue(7);
    dialog.horizontalGapSpin()->setValue(1);
    dialog.leftMarginSpin()->setValue(1);
    dialog.topMarginSpin()->setValue(1);
    click(dialog.sheetOkButton());
    // The page width of 2100 shows up as 21,00 with a Dutch decimal comma, and the sheet page
    // stays open.
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("BreedFout", "21,00")});
    QCOMPARE(dialog.currentPage(), int(TInstRepDlg::SheetPage));

    // Turning the page puts the margins back at the printer's.
    QTest::mouseClick(dialog.landscapeCheck(), Qt::LeftButton);
    QCOMPARE(dialog.topMarginSpin()->value(), 0.5);
    QCOMPARE(dialog.leftMarginSpin()->value(), 0.5);
    QCOMPARE(dialog.sheetPreview()->page().width, 2970);
    // Turning back keeps the printer's margins, which is why 0.5 is the left margin stored below.
    QTest::mouseClick(dialog.landscapeCheck(), Qt::LeftButton);

    prompter.clear();
    // Two lanes of 9 cm, one 1 cm gap and the 0.5 cm margin take 19.5 cm, within 21, so OK stores
    // the sheet and returns to the lines page.
    dialog.lanesSpin()->setValue(2);
    dialog.labelWidthSpin()->setValue(9);
    dialog.labelHeightSpin()->setValue(3.5);
    click(dialog.sheetOkButton());
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(dialog.currentPage(), int(TInstRepDlg::LinesPage));
    QCOMPARE(dialog.sheetGeometry().labelWidth, 900);
    // Both lines of ADRES get the new geometry, so the count is 2.
    QCOMPARE(QueryValue(db.connection(), "select count(*) from ETIKET where REPORT = 'ADRES' and BANEN = 2 and "
                                         "BAANBREED = 9 and RIJHOOGTE = 3.5 and TUSSENHORI = 1 and LEFTMARGE = 0.5")
                 .toInt(),
             2);
}

void TestReportWindows::columnChoicesWindow()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    ensureMemberTable(db.connection());
    TInstColumns dialog(0);
    // The spy records every emission of choicesSaved together with its argument.
    QSignalSpy saved(&dialog, &TInstColumns::choicesSaved);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("Instellen kolommen in lijstscherm..."));
    QVERIFY(dialog.upButton()->isVisible());

    // Restoring defaults asks first. With Yes, the checked fields are exactly the window's default
    // fields, in list order.
    prompter.answer(PromptAnswer::Yes);
    click(dialog.defaultsButton());
    QCOMPARE(prompter.lastText(), QString("Wilt u de standaardwaarden herstellen?"));
    QStringList expected;
    for (int i = 0; i < dialog.fieldList()->count(); ++i) {
        const QString name = dialog.choices().rows()[dialog.fieldList()->item(i)->data(Qt::UserRole).toInt()].veldnaam;
        if (ColumnChoices::DefaultFields(ColumnChoice::ListWindow).contains(name))
            expected << name;
    }
    QCOMPARE(checkedFields(dialog), expected);
    QVERIFY(!checkedFields(dialog).contains("TELEFOON"));

    // TELEFOON is chosen and moved in front of the field before it.
    const QList<QListWidgetItem *> items = dialog.fieldList()->findItems("TELEFOON", Qt::MatchExactly);
    QCOMPARE(items.size(), 1);
    dialog.fieldList()->setCurrentItem(items.first());
    // The up button stays disabled while the current field is unchecked; once TELEFOON is toggled
    // on, it moves one row up.
    QVERIFY(!dialog.upButton()->isEnabled());
    const int before = dialog.fieldList()->currentRow();
    click(dialog.toggleButton());
    QVERIFY(checkedFields(dialog).contains("TELEFOON"));
    click(dialog.upButton());
    QCOMPARE(dialog.fieldList()->currentRow(), before - 1);
    QCOMPARE(dialog.fieldList()->currentItem()->text(), QString("TELEFOON"));

    // OK emits choicesSaved once, with 0 as this window's variant. It stores TELEFOON as shown
    // (OPLIJST -1) with a SORTLIJST below that of the field it passed.
    click(dialog.okButton());
    QCOMPARE(saved.count(), 1);
    QCOMPARE(saved.first().first().toInt(), 0);
    QCOMPARE(QueryValue(db.connection(), "select OPLIJST from V_INSTELKOLOM where VELDNAAM = 'TELEFOON'").toInt(), -1);
    const QVariant telefoon =
        QueryValue(db.connection(), "select SORTLIJST from V_INSTELKOLOM where VELDNAAM = 'TELEFOON'");
    // After the move, row before holds the field that used to precede TELEFOON, and shownRows
    // turns that row into its index in rows().
    const QVariant previous =
        QueryValue(db.connection(), "select SORTLIJST from V_INSTELKOLOM where VELDNAAM = ?",
                   {dialog.choices().rows()[dialog.choices().shownRows(ColumnChoice::ListWindow)[before]].veldnaam});
    QVERIFY(telefoon.toInt() < previous.toInt());

    // Variant 2 has no ordering, so its up button is hidden; variant 1 is the form field window.
    TInstColumns exportChoice(2);
    QCOMPARE(exportChoice.windowTitle(), QString("Veldbeheer voor uitwisseling..."));
    QVERIFY(exportChoice.upButton()->isHidden());
    QCOMPARE(TInstColumns(1).windowTitle(), QString("Veldbeheer inschrijf- en machtigingsformulier..."));
}

void TestReportWindows::combinedFormLayoutWindow()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    // Variant 1 is for donations. Text height starts at its maximum of 15.3, and the lines box is
    // off and cannot be changed.
    TCombiDlg dialog(1);
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QString("Instellen combinatieola's voor donaties"));
    QVERIFY(dialog.titleCheck()->isChecked());
    QVERIFY(!dialog.linesCheck()->isChecked());
    QVERIFY(!dialog.linesCheck()->isEnabled());
    QVERIFY(dialog.acceptgiroCheck()->isChecked());
    QCOMPARE(dialog.textHeightSpin()->value(), 15.3);
    QCOMPARE(dialog.textHeightSpin()->maximum(), 15.3);
    QCOMPARE(dialog.nawTopSpin()->maximum(), 17.5);

    // A text top of 1 is not kept: OK shows CombiFT1 but still accepts, and 2,5 is stored instead.
    // Values are saved with a Dutch comma and load in hundredths, so 2,5 reads back as 250.
    dialog.textTopSpin()->setValue(1);
    dialog.nawLeftSpin()->setValue(3.2);
    click(dialog.okButton());
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("CombiFT1")});
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(SysVars().GetRaw("CombinatieOla", "D_TekstTop"), QString("2,5"));
    QCOMPARE(SysVars().GetRaw("CombinatieOla", "D_NawLeft"), QString("3,2"));
    QCOMPARE(LoadCombiLayout(CombiKind::Donations).textTop, 250);

    TCombiDlg letters(2);
    QCOMPARE(letters.windowTitle(), QString("Instellen layout notafacturen"));
    QVERIFY(letters.linesCheck()->isChecked());
    QVERIFY(!letters.acceptgiroCheck()->isChecked());
    QCOMPARE(TCombiDlg(0).windowTitle(), QString("Instellen combinatieola's voor nota's"));
}

QTEST_MAIN(TestReportWindows)
void TestReportWindows::commandsOpenTheirWindows()
{
    TestDatabase db;
    // The handler given to CommandManager answers true for every name.
    CommandManager commands([](const QString &) { return true; });
    TMainForm mainForm(commands);
    WireReportCommands(commands, mainForm);
    const QStringList wired = {"ActInstLijsten",           "ActInstEtiketten",         "ActOlaVoorNota",
                               "ActOlaVoorDonatie",        "ActOlaNotaFacturen",       "ActInstellenKolommen",
                               "actVeldbeheerFormulieren", "actVeldbeheerUitwisseling"};
    // Each of the eight command names must have a handler once wiring is done.
    for (const QString &name : wired)
        QVERIFY2(commands.hasHandler(name), qPrintable(name));

    // The label command opens the label variant of the definitions window.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TInstRepDlg *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->property("helpContext").toInt(), 763);
        dialog->reject();
    });
    commands.execute("ActInstEtiketten");
}

#include "tst_reportwindows.moc"
