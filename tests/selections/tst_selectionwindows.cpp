/*
 * A Qt Test suite that drives the selection, code-table and picker windows through simulated
 * clicks and keys. It then checks widget state, the rows written to SELECTIE, the texts sent to
 * the scripted prompter and the results handed back. Most tests build their own SelectionFixture
 * or ScriptedPrompter, so each starts from the same data. Windows that run modally are handled by
 * registering a callback with whenModalShown before the call that opens them. The callback
 * inspects and closes the window from inside the modal loop; otherwise the call would block.
 */
#include "ModalDialogs.h"
#include "SelectionFixture.h"

#include "core/CommandManager.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/MainForm.h"
#include "data/ui/DBMultiSelect.h"
#include "data/ui/SelectNew.h"
#include "members/ui/CodeCommands.h"
#include "members/ui/GroepenDlg.h"
#include "members/ui/MultInstDlg.h"
#include "members/ui/StandardDlg.h"
#include "selections/SelectionStore.h"
#include "selections/ui/GetSelDlg.h"
#include "selections/ui/SelectieDlg.h"
#include "selections/ui/SelectionCommands.h"
#include "selections/ui/SimpleSelectList.h"
#include "shared/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <functional>

namespace {

// Clicks the centre of the one item whose text matches exactly. When zero or several items match,
// QVERIFY2 records a failure with the text as message and returns from this helper only, so the
// calling test carries on.
void clickItem(QListWidget *list, const QString &text)
{
    const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(text));
    // The click goes to the viewport because visualItemRect gives coordinates relative to the
    // viewport, not to the list widget.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

// Reads OMSCHR from every record by position, so the list shows the dataset's current contents in
// record order; an empty dataset gives an empty list.
QStringList shownDescriptions(ClientDataset &selectie)
{
    QStringList names;
    for (int position = 0; position < selectie.recordCount(); ++position)
        names << selectie.valueAt(position, selectie.fieldIndex("OMSCHR")).toString();
    return names;
}

// The column name is pasted into the SQL text, so only literal column names from these tests
// belong here; the description is a bound value, so quotes in it need no doubling.
QVariant selectionColumn(SelectionFixture &fixture, const QString &description, const QString &column)
{
    return fixture.value(QStringLiteral("SELECT %1 FROM SELECTIE WHERE OMSCHR = ?").arg(column), {description});
}

} // namespace

// QtTest runs these slots in declaration order, and each builds its own windows and data.
class TestSelectionWindows : public QObject
{
    Q_OBJECT

private slots:
    void commandsOpenTheirWindows_data();
    void commandsOpenTheirWindows();
    void editorComposesAndStoresASelection();
    void editorStopsAtSevenConditions();
    void editorRefusesToChangeSystemSelections();
    void editorRenamesAndDeletesOwnSelections();
    void editorHidesTheGroupSelectionWithoutGroups();
    void pickerAsksForTheOpenValues();
    void pickerGivesTheGroupCode();
    void pickerTakesStandardSelections();
    void selectItemsKeepsToItsMaximum();
    void pickOneGivesTheIndexOrCancel();
    void multiSelectStoresWhatFits();
};

// Each row pairs a command name with the meta-object class name and window title of the window
// that command must open.
void TestSelectionWindows::commandsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QString>("caption");
    QTest::newRow("member selections") << "CreateLedenSelecties"
                                       << "TSelectieDlg"
                                       << "Selectievoorwaarden voor leden";
    QTest::newRow("invoice selections") << "CreateNotaselecties"
                                        << "TSelectieDlg"
                                        << "Selectievoorwaarden voor nota's";
    QTest::newRow("tables") << "CreateOnderhoudTabellen"
                            << "TMultInstDlg"
                            << "Instellingen";
    QTest::newRow("amount codes") << "CreateContributieBedragcodes"
                                  << "TMultInstDlg"
                                  << "Bedragcodes";
    QTest::newRow("age groups") << "CreateContributieLeeftijdsgroepen"
                                << "TMultInstDlg"
                                << "Leeftijdsgroepen";
    QTest::newRow("groups") << "CreateContributieGroepsbeheer"
                            << "TGroepenDlg"
                            << "Beheer van groepen";
    QTest::newRow("standard values") << "CreateStandaardWaarden"
                                     << "TStandardDlg"
                                     << "Standaardwaarden";
}

// The callback given to CommandManager returns true for every string. Both command sets are wired
// onto the main form, and hasHandler is checked first so that an unwired command fails here rather
// than later at the comparisons.
void TestSelectionWindows::commandsOpenTheirWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, dialogClass);
    QFETCH(QString, caption);
    SelectionFixture fixture;
    CommandManager commands([](const QString &) { return true; });
    TMainForm mainForm(commands);
    WireCodeCommands(commands, mainForm);
    WireSelectionCommands(commands, mainForm);
    QVERIFY(commands.hasHandler(command));
    QString shownClass;
    QString shownCaption;
    // Records the class and title, then rejects so the modal loop ends and execute can return. The
    // static_cast relies on the modal widget being a QDialog.
    whenModalShown([&](QWidget *dialog) {
        shownClass = QString::fromLatin1(dialog->metaObject()->className());
        shownCaption = dialog->windowTitle();
        static_cast<QDialog *>(dialog)->reject();
    });
    commands.execute(command);
    QCOMPARE(shownClass, dialogClass);
    QCOMPARE(shownCaption, caption);
}

// Composes three condition lines and checks how each is stored. The first line has no value typed,
// so EXPRESSIE1 keeps a <waarde> placeholder and VELD1 names the field whose value is asked for at
// pick time. The second line has a fixed date, so VELD2 is null.
void TestSelectionWindows::editorComposesAndStoresASelection()
{
    SelectionFixture fixture;
    TSelectieDlg dialog(SelectionKind::Members, fixture.systeem.Selectie);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    QVERIFY(dialog.isComposing());
    QCOMPARE(dialog.conditionList()->count(), 1);
    QVERIFY(!dialog.operatorList()->isEnabled());
    QVERIFY(!dialog.composeOkButton()->isEnabled());
    QVERIFY(!dialog.nameBox()->isVisible());

    clickItem(dialog.fieldList(), "Naam");
    // Naam offers 10 operators and Geb. datum offers 8, so the operator list depends on the chosen
    // field.
    QCOMPARE(dialog.operatorList()->count(), 10);
    QVERIFY(dialog.restartButton()->isEnabled());
    clickItem(dialog.operatorList(), "begint met");
    QVERIFY(dialog.valueEdit()->hasFocus());
    QVERIFY(!dialog.fieldList()->isEnabled());
    QVERIFY(dialog.andButton()->isEnabled());
    QCOMPARE(dialog.conditionList()->item(0)->text(), QString("Naam begint met"));
    QTest::mouseClick(dialog.andButton(), Qt::LeftButton);

    clickItem(dialog.fieldList(), "Geb. datum");
    QCOMPARE(dialog.operatorList()->count(), 8);
    clickItem(dialog.operatorList(), "is gelijk aan");
    QTest::keyClicks(dialog.valueEdit(), "01021990");
    // The typed digits 01021990 are shown as 01/02/1990 in the line text and stored as
    // '01-02-1990' in EXPRESSIE2. Lines after the first are prefixed with their connective.
    QCOMPARE(dialog.conditionList()->item(1)->text(), QString("... EN Geb. datum is gelijk aan 01/02/1990"));
    QTest::mouseClick(dialog.orButton(), Qt::LeftButton);

    clickItem(dialog.fieldList(), "Plaats");
    clickItem(dialog.operatorList(), "is gelijk aan");
    QTest::keyClicks(dialog.valueEdit(), "'s-gravenhage");
    // The value edit upper-cases what is typed. In the stored SQL the leading quote is doubled:
    // 'S-GRAVENHAGE becomes '''S-GRAVENHAGE'.
    QCOMPARE(dialog.valueEdit()->text(), QString("'S-GRAVENHAGE"));

    // The first OK only reveals the name box. OK stays disabled until a name is typed, and the
    // second press stores the selection and leaves compose mode.
    QTest::mouseClick(dialog.composeOkButton(), Qt::LeftButton);
    QVERIFY(dialog.nameBox()->isVisible());
    QVERIFY(!dialog.composeOkButton()->isEnabled());
    QTest::keyClicks(dialog.nameEdit(), "Jarige Jannen");
    QVERIFY(dialog.composeOkButton()->isEnabled());
    QTest::mouseClick(dialog.composeOkButton(), Qt::LeftButton);
    QVERIFY(!dialog.isComposing());

    const QString name = "Jarige Jannen";
    QCOMPARE(selectionColumn(fixture, name, "EXPRESSIE1").toString(), QString("UPPER(NAAM) like UPPER('<waarde>%')"));
    QCOMPARE(selectionColumn(fixture, name, "VELD1").toString(), QString("NAAM"));
    QCOMPARE(selectionColumn(fixture, name, "EXPRESSIE2").toString(), QString(" AND GEBOREN = '01-02-1990'"));
    QVERIFY(selectionColumn(fixture, name, "VELD2").isNull());
    QCOMPARE(selectionColumn(fixture, name, "TEKST2").toString(),
             QString("... EN Geb. datum is gelijk aan 01/02/1990"));
    QCOMPARE(selectionColumn(fixture, name, "EXPRESSIE3").toString(),
             QString(" OR UPPER(PLAATS) = UPPER('''S-GRAVENHAGE')"));
    QCOMPARE(selectionColumn(fixture, name, "BESTAND").toString(), QString("Leden"));
    // A selection composed here is stored with BESTAND "Leden" for the Members kind and SYSTEM 0,
    // marking it as the user's own.
    QCOMPARE(selectionColumn(fixture, name, "SYSTEM").toInt(), 0);
    // After storing, the dataset cursor rests on the new row.
    QCOMPARE(fixture.systeem.Selectie.value("OMSCHR").toString(), name);
}

// Fills MaxConditions lines with an operator that needs no value, which disables the value edit.
// And and Or are enabled on every line but the last, so no further line can be added.
void TestSelectionWindows::editorStopsAtSevenConditions()
{
    SelectionFixture fixture;
    TSelectieDlg dialog(SelectionKind::Members, fixture.systeem.Selectie);
    dialog.show();
    QTest::mouseClick(dialog.addButton(), Qt::LeftButton);
    for (int line = 1; line <= MaxConditions; ++line) {
        clickItem(dialog.fieldList(), "Huisnummer");
        clickItem(dialog.operatorList(), "is leeg");
        QVERIFY(!dialog.valueEdit()->isEnabled());
        QCOMPARE(dialog.andButton()->isEnabled(), line < MaxConditions);
        QCOMPARE(dialog.orButton()->isEnabled(), line < MaxConditions);
        if (line < MaxConditions)
            QTest::mouseClick(dialog.orButton(), Qt::LeftButton);
    }
    QCOMPARE(dialog.conditionList()->count(), MaxConditions);
    // "Op&nieuw" starts again.
    QTest::mouseClick(dialog.restartButton(), Qt::LeftButton);
    // Restart drops back to a single empty line with the field list enabled again.
    QCOMPARE(dialog.conditionList()->count(), 1);
    QVERIFY(dialog.fieldList()->isEnabled());
    QTest::mouseClick(dialog.composeCancelButton(), Qt::LeftButton);
    QVERIFY(!dialog.isComposing());
}

// The dialog acts on the dataset's current row, so locate picks the system selection "Alle leden"
// first. Rename does not enter rename mode. Both attempts produce the SelNoEdit message, differing
// only in the word passed in, and the first expands to the text checked below.
void TestSelectionWindows::editorRefusesToChangeSystemSelections()
{
    SelectionFixture fixture;
    TSelectieDlg dialog(SelectionKind::Members, fixture.systeem.Selectie);
    dialog.show();
    QVERIFY(fixture.systeem.Selectie.locate("OMSCHR", {"Alle leden"}));
    QTest::mouseClick(dialog.renameButton(), Qt::LeftButton);
    QVERIFY(!dialog.isRenaming());
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    QCOMPARE(fixture.prompter.texts(),
             (QStringList{StoredMessageText("SelNoEdit", "wijzigen"), StoredMessageText("SelNoEdit", "verwijderen")}));
    QCOMPARE(fixture.prompter.texts().first(), QString("Een standaardselectie kunt u niet wijzigen."));
}

// The SQL checks assume the fixture stores "Hoofdbewoners" under SEL_ID 9.
void TestSelectionWindows::editorRenamesAndDeletesOwnSelections()
{
    SelectionFixture fixture;
    ClientDataset &selectie = fixture.systeem.Selectie;
    TSelectieDlg dialog(SelectionKind::Members, selectie);
    dialog.show();
    QVERIFY(selectie.locate("OMSCHR", {"Hoofdbewoners"}));
    QTest::mouseClick(dialog.renameButton(), Qt::LeftButton);
    QVERIFY(dialog.isRenaming());
    // In rename mode the close button is relabelled "&OK" and Add is disabled. Pressing it commits
    // the new name and leaves the dialog open.
    QCOMPARE(dialog.closeButton()->text(), QString("&OK"));
    QVERIFY(!dialog.addButton()->isEnabled());
    dialog.renameEdit()->setText("Hoofdbewoners 't Dorp");
    QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
    QVERIFY(!dialog.isRenaming());
    QCOMPARE(fixture.value("SELECT OMSCHR FROM SELECTIE WHERE SEL_ID = 9").toString(),
             QString("Hoofdbewoners 't Dorp"));
    QVERIFY(dialog.isVisible());

    QVERIFY(selectie.locate("OMSCHR", {"Hoofdbewoners 't Dorp"}));
    // The Yes answer is scripted before the click because Delete asks for confirmation first.
    fixture.prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.deleteButton(), Qt::LeftButton);
    QCOMPARE(fixture.prompter.texts(), QStringList{"Werkelijk verwijderen?"});
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM SELECTIE WHERE SEL_ID = 9").toInt(), 0);
    QVERIFY(!shownDescriptions(selectie).contains("Hoofdbewoners 't Dorp"));
}

// With UseGroepen off, the editor leaves out "Alle groepen" but keeps "Maakt deel uit van groep".
// The lists are read without showing the dialog, so the constructor has already filled the
// dataset.
void TestSelectionWindows::editorHidesTheGroupSelectionWithoutGroups()
{
    SelectionFixture fixture;
    ClientDataset &selectie = fixture.systeem.Selectie;
    QVERIFY(SysVars().SetBool("Diversen", "UseGroepen", false));
    {
        TSelectieDlg dialog(SelectionKind::Members, selectie);
        QVERIFY(!shownDescriptions(selectie).contains("Alle groepen"));
        QVERIFY(shownDescriptions(selectie).contains("Maakt deel uit van groep"));
        // The inner scope destroys the dialog, and the dataset is expected to be closed again
        // afterwards.
        dialog.reject();
    }
    // The editor leaves the dataset as it found it.
    QVERIFY(!selectie.isOpen());
    QVERIFY(SysVars().SetBool("Diversen", "UseGroepen", true));
    TSelectieDlg dialog(SelectionKind::Members, selectie);
    QVERIFY(shownDescriptions(selectie).contains("Alle groepen"));
}

// Inside the modal callback the window is made active so that focus changes take effect. activated
// is emitted by hand because setCurrentIndex does not emit it. Moving focus to OK validates the
// month: 13 is refused with a prompt and focus stays in the field, then 6 is accepted.
void TestSelectionWindows::pickerAsksForTheOpenValues()
{
    SelectionFixture fixture;
    QVERIFY(SysVars().SetBool("Diversen", "UseGroepen", false));
    TGetSelDlg picker(fixture.systeem.Selectie);
    QStringList offered;
    QString rejectedMonth;
    QString label;
    bool focusKept = false;
    whenModalShown([&](QWidget *dialog) {
        QApplication::setActiveWindow(dialog);
        for (int i = 0; i < picker.selectionList()->count(); ++i)
            offered << picker.selectionList()->itemText(i);
        const int index = picker.selectionList()->findText("Jarig in maand");
        picker.selectionList()->setCurrentIndex(index);
        emit picker.selectionList()->activated(index);
        QLineEdit *month = picker.valueEdit(0);
        label = picker.conditionLabel(0)->text();
        QTest::keyClicks(month, "13");
        picker.okButton()->setFocus();
        rejectedMonth = fixture.prompter.lastText();
        focusKept = month->hasFocus();
        month->clear();
        QTest::keyClicks(month, "6");
        QTest::mouseClick(picker.okButton(), Qt::LeftButton);
    });
    // The offered list holds member selections only, and the group selection is hidden because
    // UseGroepen is off.
    QVERIFY(picker.Choose(SelectionKind::Members));
    QVERIFY(offered.contains("Alle leden"));
    QVERIFY(!offered.contains("Maakt deel uit van groep"));
    QVERIFY(!offered.contains("Alle nota's"));
    QCOMPARE(label, QString("Geboortemaand is gelijk aan"));
    QCOMPARE(rejectedMonth, QString("Geen geldige maand"));
    QVERIFY(focusKept);
    const SelectionResult &result = picker.result(SelectionKind::Members);
    // The chosen value is appended to the description in parentheses and substituted into the
    // condition: 6 gives "MONTH(GEBOREN) = 6".
    QCOMPARE(result.description, QString("Jarig in maand (6)"));
    QCOMPARE(result.condition, QString("MONTH(GEBOREN) = 6"));
    QVERIFY(!result.isGroupSelection());
    QCOMPARE(picker.kind(), SelectionKind::Members);

    // Cancelling keeps the result.
    whenModalShown([&](QWidget *) { QTest::mouseClick(picker.cancelButton(), Qt::LeftButton); });
    QVERIFY(!picker.Choose(SelectionKind::Members));
    QCOMPARE(picker.result(SelectionKind::Members).condition, QString("MONTH(GEBOREN) = 6"));
}

void TestSelectionWindows::pickerGivesTheGroupCode()
{
    SelectionFixture fixture;
    QVERIFY(SysVars().SetBool("Diversen", "UseGroepen", true));
    TGetSelDlg picker(fixture.systeem.Selectie);
    whenModalShown([&](QWidget *) {
        // showSelection finds the entry despite different letter case, and Return accepts the
        // picker like OK.
        QVERIFY(picker.showSelection("maakt DEEL uit van groep"));
        QTest::keyClicks(picker.valueEdit(0), "jeu");
        QCOMPARE(picker.valueEdit(0)->text(), QString("JEU"));
        QTest::keyClick(picker.valueEdit(0), Qt::Key_Return);
    });
    QVERIFY(picker.Choose(SelectionKind::Members));
    const SelectionResult &result = picker.result(SelectionKind::Members);
    // A group selection is returned as a GroupSelection kind plus the upper-cased code, not as an
    // SQL condition.
    QCOMPARE(result.group, GroupSelection::MemberOf);
    QCOMPARE(result.groupCode, QString("JEU"));
    QCOMPARE(result.description, QString("Maakt deel uit van groep (JEU)"));
}

void TestSelectionWindows::pickerTakesStandardSelections()
{
    SelectionFixture fixture;
    TGetSelDlg picker(fixture.systeem.Selectie);
    // Standard selections are chosen by number: 1 gives a member result and 13 an invoice result.
    // Each kind keeps its own result, and an unknown number such as 99 returns false.
    QVERIFY(picker.StandardSelection(1));
    QVERIFY(picker.StandardSelection(13));
    QCOMPARE(picker.result(SelectionKind::Members).description, QString("Alle leden"));
    QCOMPARE(picker.result(SelectionKind::Invoices).description, QString("Alle nota's"));
    QVERIFY(!picker.StandardSelection(99));
}

void TestSelectionWindows::selectItemsKeepsToItsMaximum()
{
    ScriptedPrompter prompter;
    // The three starting selections exceed the maximum of 2, so the first OK is refused with a
    // prompt and the dialog stays open.
    TfrmSelectNew dialog({"Citroen", "Appel", "Banaan"}, {"Appel", "Banaan", "Citroen"}, 2, false);
    QCOMPARE(dialog.windowTitle(), QString("Selecteer een of meerdere items uit de lijst"));
    QCOMPARE(dialog.list()->item(0)->text(), QString("Appel"));
    dialog.show();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(prompter.texts(), QStringList{"Voor deze rubriek kunt u maximaal 2 items selecteren."});
    QVERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.noneButton(), Qt::LeftButton);
    // None clears the selection; one selected item then fits the maximum and OK accepts.
    QCOMPARE(dialog.selectedItems(), QStringList{});
    dialog.list()->item(1)->setSelected(true);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedItems(), QStringList{"Banaan"});

    // In read-only mode the list and both All and None buttons are disabled.
    TfrmSelectNew readOnly({"Appel"}, {"Appel"}, 0, true);
    QVERIFY(!readOnly.list()->isEnabled());
    QVERIFY(!readOnly.allButton()->isEnabled());
    QVERIFY(!readOnly.noneButton()->isEnabled());
}

// PickOne returns -2 when cancelled and the row index when an item is double-clicked. The window
// is 365 wide and starts with row 0 current.
void TestSelectionWindows::pickOneGivesTheIndexOrCancel()
{
    int width = 0;
    int firstChosen = -1;
    whenModalShown([&](QWidget *dialog) {
        auto *pick = static_cast<TfrmSimpleSelectList *>(dialog);
        width = pick->width();
        firstChosen = pick->list()->currentRow();
        QTest::mouseClick(pick->cancelButton(), Qt::LeftButton);
    });
    QCOMPARE(PickOne("Certificaat", "Kies een certificaat", {"Een", "Twee"}), -2);
    QCOMPARE(width, 365);
    QCOMPARE(firstChosen, 0);
    whenModalShown([](QWidget *dialog) {
        auto *pick = static_cast<TfrmSimpleSelectList *>(dialog);
        pick->list()->setCurrentRow(1);
        emit pick->list()->itemDoubleClicked(pick->list()->item(1));
    });
    QCOMPARE(PickOne("Certificaat", "Kies een certificaat", {"Een", "Twee"}), 1);
}

// CODES is a 20-character field holding codes between tildes. A code with no matching description,
// such as ONBEKEND, is shown as itself.
void TestSelectionWindows::multiSelectStoresWhatFits()
{
    ScriptedPrompter prompter;
    ClientDataset rows;
    FieldInfo codes;
    codes.name = "CODES";
    codes.size = 20;
    QVERIFY(rows.openEmpty({codes}));
    rows.insert();
    rows.setValue("CODES", "~BBBBBBBB~ONBEKEND~");
    rows.post();

    TDBMultiSelect box;
    box.setAllCodes({"AAAAAAAA", "BBBBBBBB", "CCCCCCCC"});
    box.setAllItems({"Aap", "Beer", "Cavia"});
    box.setDataset(&rows);
    box.setDataField("CODES");
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.item(0)->text(), QString("Beer"));
    QCOMPARE(box.item(1)->text(), QString("ONBEKEND"));

    QList<QStringList> preselected;
    QList<QStringList> answers{{"Aap", "Beer", "Cavia"}, {"Cavia", "Aap"}};
    // The chooser is replaced by a script that records the preselection and returns the next
    // scripted answer.
    box.setChooser([&](const QStringList &items, const QStringList &selected, int, bool readOnly) {
        Q_UNUSED(items);
        Q_UNUSED(readOnly);
        preselected << selected;
        return std::optional<QStringList>(answers.takeFirst());
    });
    QVERIFY(box.chooseCodes());
    QCOMPARE(preselected.first(), QStringList{"Beer"});
    // Three codes do not fit in twenty characters: the choice is asked again.
    QCOMPARE(prompter.texts(), QStringList{"U heeft te veel items gekozen, beperk de selectie!"});
    QCOMPARE(preselected.last(), (QStringList{"Aap", "Beer", "Cavia"}));
    // The second answer lists Cavia before Aap, but the stored text follows the code list order.
    // At 19 characters it fits, and the record is left in Edit state rather than posted.
    QCOMPARE(rows.value("CODES").toString(), QString("~AAAAAAAA~CCCCCCCC~"));
    QCOMPARE(rows.state(), DatasetState::Edit);

    // Delete removes the selected code only.
    box.item(0)->setSelected(true);
    // The Delete key removes only the selected item's code, AAAAAAAA, from the field.
    QTest::keyClick(&box, Qt::Key_Delete);
    QCOMPARE(rows.value("CODES").toString(), QString("~CCCCCCCC~"));

    box.setAllItems({"Aap"});
    prompter.clear();
    // With one description against three codes, chooseCodes refuses and reports the mismatch.
    QVERIFY(!box.chooseCodes());
    QCOMPARE(prompter.texts(), QStringList{"Aantal codes is ongelijk het aantal omschrijvingen"});
}

QTEST_MAIN(TestSelectionWindows)
#include "tst_selectionwindows.moc"
