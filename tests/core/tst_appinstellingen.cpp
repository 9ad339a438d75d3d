/*
 * Tests the application-settings editor TfrmAppInstellingen on the system data module.
 * SystemModule opens the module's dbleden on a fresh test database holding two INSTELLINGEN rows,
 * and Editor shows the window, catches its request to end the application and reaches the grid's
 * DatasetTableModel; each test builds SystemModule before Editor. The tests check that a changed
 * row is saved on leaving it and asks for a restart on close, that a new row is saved only through
 * the save button, that deleting asks first, and that a refused duplicate stays in insert state.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "core/DmSysteem.h"
#include "core/ui/AppInstellingen.h"
#include "data/DatasetTableModel.h"
#include "shared/Procedures.h"

#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The system data module on a fresh copy of the test database.
struct SystemModule
{
    TestDatabase db;
    TdmSysteem systeem;

    SystemModule()
    {
        // The test database's own connection is closed before dbleden opens the same file with its
        // parameters.
        db.close();
        systeem.dbleden.open(db.params());
        // These two rows are the whole table, so the grid starts with rowCount 2.
        ExecuteProcValues("SP_INSTELLINGEN_ADD", {"Basis", "Lidnummers", "0"});
        ExecuteProcValues("SP_INSTELLINGEN_ADD", {"Diversen", "Zoomfactor", "100"});
    }
    QVariant value(const QString &sql) { return QueryValue(systeem.dbleden, sql); }
};

struct Editor
{
    TfrmAppInstellingen window;
    bool terminated = false;
    DatasetTableModel *model;

    Editor()
    {
        // The window's end-of-application call only sets a flag, so the test process keeps running
        // and can check that it was made.
        window.setTerminateApplication([this] { terminated = true; });
        window.show();
        model = qobject_cast<DatasetTableModel *>(window.grid()->model());
    }
    QModelIndex cell(int row, const QString &field) const { return model->index(row, model->columnOf(field)); }
    // Scans the VELD column row by row; returns -1 when no row holds that name.
    int rowOf(const QString &veld) const
    {
        for (int row = 0; row < model->rowCount(); ++row)
            if (cell(row, "VELD").data().toString() == veld)
                return row;
        return -1;
    }
};

} // namespace

class TestAppInstellingen : public QObject
{
    Q_OBJECT

private slots:
    void gridShowsTheSettings();
    void changedRowIsSavedAndAsksForRestart();
    void addedRowIsSavedOnceAndCanBeChangedAgain();
    void deleteAsksAndDoesNotAskForRestart();
    void refusedRowStaysInEdit();
};

void TestAppInstellingen::gridShowsTheSettings()
{
    SystemModule module;
    Editor editor;
    QCOMPARE(editor.window.windowTitle(), QString("Applicatie-instellingen"));
    QCOMPARE(editor.model->columnCount(), 3);
    QCOMPARE(editor.model->headerData(0, Qt::Horizontal).toString(), QString("Categorie"));
    QCOMPARE(editor.model->headerData(2, Qt::Horizontal).toString(), QString("Waarde"));
    QCOMPARE(editor.model->rowCount(), 2);
    QVERIFY(editor.window.addButton()->isEnabled());
}

void TestAppInstellingen::changedRowIsSavedAndAsksForRestart()
{
    SystemModule module;
    ScriptedPrompter prompter;
    Editor editor;
    const int row = editor.rowOf("Zoomfactor");
    QVERIFY(row >= 0);
    editor.window.grid()->setCurrentIndex(editor.cell(row, "WAARDE"));
    QVERIFY(editor.model->setData(editor.cell(row, "WAARDE"), "125"));
    // The add button is off while a row is being edited.
    QVERIFY(!editor.window.addButton()->isEnabled()); // not while editing
    // Moving to the other row saves the edited one.
    editor.window.grid()->setCurrentIndex(editor.cell(1 - row, "WAARDE"));
    QCOMPARE(module.value("select WAARDE from INSTELLINGEN where VELD = 'Zoomfactor'").toString(), QString("125"));
    QVERIFY(editor.window.addButton()->isEnabled());

    QTest::mouseClick(editor.window.closeButton(), Qt::LeftButton);
    // Closing after a saved change shows one message asking to end the application, ends it and
    // leaves settingsChanged false again.
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(prompter.lastText().startsWith("U heeft de systeeminstellingen van de applicatie gewijzigd."));
    QVERIFY(prompter.lastText().endsWith("Klik op OK om de applicatie af te sluiten."));
    QVERIFY(editor.terminated);
    QVERIFY(!module.systeem.settingsChanged);
}

void TestAppInstellingen::addedRowIsSavedOnceAndCanBeChangedAgain()
{
    SystemModule module;
    ScriptedPrompter prompter;
    Editor editor;
    QTest::mouseClick(editor.window.addButton(), Qt::LeftButton);
    // After the add button the model appends the new row after the two existing ones, at index 2.
    const int newRow = editor.model->insertRow();
    QCOMPARE(newRow, 2);
    QVERIFY(editor.model->setData(editor.cell(newRow, "CATEGORIE"), "Paden"));
    QVERIFY(editor.model->setData(editor.cell(newRow, "VELD"), "IncClieop"));
    QVERIFY(editor.model->setData(editor.cell(newRow, "WAARDE"), "/home/club"));
    // Filling the cells does not write the row; only the save button does, without any message.
    QCOMPARE(module.value("select count(*) from INSTELLINGEN").toInt(), 2); // nothing saved per cell
    QTest::mouseClick(editor.window.saveButton(), Qt::LeftButton);
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(module.value("select count(*) from INSTELLINGEN").toInt(), 3);

    const int row = editor.rowOf("IncClieop");
    QVERIFY(row >= 0);
    // Changing the saved row again updates it in place instead of adding a fourth.
    QVERIFY(editor.model->setData(editor.cell(row, "WAARDE"), "/srv/club"));
    QTest::mouseClick(editor.window.saveButton(), Qt::LeftButton);
    QCOMPARE(module.value("select count(*) from INSTELLINGEN").toInt(), 3);
    QCOMPARE(module.value("select WAARDE from INSTELLINGEN where VELD = 'IncClieop'").toString(), QString("/srv/club"));
    QVERIFY(module.systeem.settingsChanged);
}

void TestAppInstellingen::deleteAsksAndDoesNotAskForRestart()
{
    SystemModule module;
    ScriptedPrompter prompter;
    // The first delete is answered No and keeps both rows, the second is answered Yes and removes
    // one.
    prompter.answer(PromptAnswer::No);
    prompter.answer(PromptAnswer::Yes);
    Editor editor;
    QTest::mouseClick(editor.window.deleteButton(), Qt::LeftButton);
    QCOMPARE(module.value("select count(*) from INSTELLINGEN").toInt(), 2);
    QTest::mouseClick(editor.window.deleteButton(), Qt::LeftButton);
    QCOMPARE(module.value("select count(*) from INSTELLINGEN").toInt(), 1);
    QCOMPARE(prompter.texts(), QStringList({"Weet u zeker dat u dit record wilt verwijderen?",
                                            "Weet u zeker dat u dit record wilt verwijderen?"}));
    // Deleting alone does not ask to end the application, so closing shows no third message.
    QTest::mouseClick(editor.window.closeButton(), Qt::LeftButton);
    QVERIFY(!editor.terminated);
    QCOMPARE(prompter.texts().size(), 2);
    QVERIFY(!editor.window.isVisible());
}

void TestAppInstellingen::refusedRowStaysInEdit()
{
    SystemModule module;
    ScriptedPrompter prompter;
    Editor editor;
    QTest::mouseClick(editor.window.addButton(), Qt::LeftButton);
    const int newRow = editor.model->insertRow();
    // These values match the existing row "Basis"/"Lidnummers" but for case, and saving is still
    // refused as already existing.
    QVERIFY(editor.model->setData(editor.cell(newRow, "CATEGORIE"), "BASIS"));
    QVERIFY(editor.model->setData(editor.cell(newRow, "VELD"), "lidnummers"));
    QTest::mouseClick(editor.window.saveButton(), Qt::LeftButton);
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(prompter.lastText().startsWith("Deze gegevens bestaan al."));
    QCOMPARE(module.systeem.ibcdsAppInstellingen.state(), DatasetState::Insert);
    QVERIFY(!module.systeem.settingsChanged);
    QCOMPARE(module.value("select count(*) from INSTELLINGEN").toInt(), 2);
    // Closing tries to save it once more and stays open on refusal.
    QTest::mouseClick(editor.window.closeButton(), Qt::LeftButton);
    QVERIFY(editor.window.isVisible());
    // Cancel drops the unsaved row, so the grid is back to two rows and the next close succeeds
    // without ending the application.
    QTest::mouseClick(editor.window.cancelButton(), Qt::LeftButton);
    QCOMPARE(editor.model->rowCount(), 2);
    QTest::mouseClick(editor.window.closeButton(), Qt::LeftButton);
    QVERIFY(!editor.window.isVisible());
    QVERIFY(!editor.terminated);
}

QTEST_MAIN(TestAppInstellingen)
#include "tst_appinstellingen.moc"
