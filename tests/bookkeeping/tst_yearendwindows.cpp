/*
 * Drives the year-end windows the way a user would: the consistency dialog, the depreciation
 * dialog, the year-end page and the reset. A ScriptedPrompter stands in for the message boxes,
 * recording their texts and supplying the answer set with answer(). The tests click buttons
 * directly, then check both the widgets and the database. The year-end and reset tests point the
 * shared Ini backup folder at a temporary directory and clear it afterwards, since it is global.
 */
#include "BookkeepingFixture.h"
#include "ModalDialogs.h"

#include "bookkeeping/Consistency.h"
#include "bookkeeping/Depreciation.h"
#include "bookkeeping/ui/AccountCombo.h"
#include "bookkeeping/ui/AfschrijfDlg.h"
#include "bookkeeping/ui/BoekjaarDlg.h"
#include "bookkeeping/ui/ConsistentieDlg.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>

class TestYearEndWindows : public QObject
{
    Q_OBJECT

private slots:
    // The fixed date makes the year-end page default to 2025, the year before "today".
    void initTestCase() { SetToday(QDate(2026, 2, 1)); }
    void consistencyWindowFindsAndRepairs();
    void depreciationWindowAddsComputesAndBooks();
    void yearEndPageClosesTheChosenYear();
    void resetAsksAndBacksUpFirst();
};

void TestYearEndWindows::consistencyWindowFindsAndRepairs()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    // Account 130 gets a debit total with no lines behind it, so the check must flag it.
    QVERIFY(RunStatement(db.connection(), "UPDATE DEBIBOEK SET DEBET = 0.01 WHERE REKNR = '130'"));
    TConsistentieDlg dialog;
    QVERIFY(!dialog.btnHerstellen->isEnabled());
    // Column 6 is empty before a check has run.
    QCOMPARE(dialog.grid->item(0, 6)->text(), QString());
    dialog.btnStarten->click();
    QVERIFY2(prompter.lastText().contains("niet gelijk"), qPrintable(prompter.lastText()));
    QVERIFY(dialog.btnHerstellen->isEnabled() && dialog.btnAfdrukken->isEnabled());
    int marked = -1;
    for (int row = 0; row < dialog.grid->rowCount(); ++row)
        if (!dialog.grid->item(row, 0)->text().isEmpty())
            marked = row;
    QVERIFY(marked >= 0);
    QCOMPARE(dialog.grid->item(marked, 1)->text(), QStringLiteral("130"));
    // Refusing the question changes nothing.
    dialog.btnHerstellen->click();
    QCOMPARE(AccountTotals(db.connection(), "130"), QStringLiteral("0.01/0.00"));
    prompter.answer(PromptAnswer::Yes);
    dialog.btnHerstellen->click();
    QCOMPARE(AccountTotals(db.connection(), "130"), QStringLiteral("0.00/0.00"));
    // Once the repair succeeds, the repair button turns off until a new check finds something.
    QVERIFY(!dialog.btnHerstellen->isEnabled());
    dialog.btnStarten->click();
    QCOMPARE(prompter.lastText(), QStringLiteral("Geen fouten gevonden in de boekhouding"));
}

void TestYearEndWindows::depreciationWindowAddsComputesAndBooks()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TAfschrijfDlg dialog;
    // The change button stays off until a record exists to change.
    QVERIFY(!dialog.btnWijzigen->isEnabled());
    dialog.btnToevoegen->click();
    QCOMPARE(dialog.state(), TAfschrijfDlg::State::Adding);
    QVERIFY(!dialog.cmbAfsReknr->account().isEmpty());
    dialog.edtOmschr->setText("Grasmaaier");
    // The price is typed in comma-decimal form with a thousands dot and is read as 1000.00.
    dialog.edtPrijs->setText("1.000,00");
    dialog.edtRestwaarde->setText("100");
    dialog.spnTermijnen->setValue(3);
    dialog.cmbAfsReknr->selectAccount("400");
    dialog.cmbTegReknr->selectAccount("100");
    dialog.btnOpslaan->click();
    QCOMPARE(dialog.state(), TAfschrijfDlg::State::Browsing);
    QCOMPARE(dialog.records().size(), 1);
    QCOMPARE(dialog.grid->item(0, 0)->text(), QStringLiteral("Grasmaaier"));
    dialog.btnBereken->click();
    // Computes (1000 - 100) / 3 = 300,00, shown but not yet booked.
    QCOMPARE(dialog.lblTermNu->text(), QStringLiteral("300,00"));
    prompter.answer(PromptAnswer::Yes);
    dialog.btnBoeken->click();
    QCOMPARE(dialog.lblTotAf->text(), QStringLiteral("300,00"));
    QCOMPARE(dialog.lblWaarde->text(), QStringLiteral("700,00"));
    QCOMPARE(RekeningSaldo(db.connection(), "400"), Amount("300.00"));
    dialog.btnBereken->click();
    // The second booking in the same year is refused with the stored "AlGeboekt" text, and the
    // balance stays 300.
    dialog.btnBoeken->click();
    QCOMPARE(prompter.lastText(), StoredMessageText("AlGeboekt"));
    QCOMPARE(RekeningSaldo(db.connection(), "400"), Amount("300.00"));
    // A record without a description is refused with the reason, and stays in edit.
    dialog.btnWijzigen->click();
    dialog.edtOmschr->clear();
    // Saving with an empty description fails and keeps the dialog in Changing, so the edit is not
    // lost.
    QVERIFY(!dialog.Opslaan());
    QCOMPARE(dialog.state(), TAfschrijfDlg::State::Changing);
    dialog.btnAnnuleren->click();
    prompter.answer(PromptAnswer::Yes);
    dialog.btnVerwijderen->click();
    // With 700 still on the books the delete warns about the remaining book value, yet the
    // answered Yes lets it go through.
    QVERIFY2(prompter.texts().join('\n').contains("heeft nog een boekwaarde"), qPrintable(prompter.texts().join('\n')));
    QCOMPARE(dialog.records().size(), 0);
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestYearEndWindows::yearEndPageClosesTheChosenYear()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    QTemporaryDir folder;
    // Ini is shared global state; the backup folder is set here and cleared at the end so the next
    // test sees no folder.
    Ini().database.backupMap = folder.path();
    JournalEntry entry;
    entry.account = "110";
    entry.counterAccount = "800";
    entry.date = QDate(2025, 5, 1);
    entry.amount = Amount("80.00");
    entry.bothSides = true;
    QVERIFY(BoekMutatie(db.connection(), entry, true));

    TBoekjaarDlg page;
    QCOMPARE(page.spnJaar->value(), 2025);
    page.chkNotas->setChecked(false);
    // Turning off invoice deletion also turns off the donation choice that depends on it.
    QVERIFY(!page.chkDonaties->isEnabled());

    prompter.answer(PromptAnswer::Yes);
    // Runs when RunYearEnd opens the page modally and accepts it, as if the user pressed OK.
    whenModalShown([](QWidget *dialog) {
        auto *page = qobject_cast<TBoekjaarDlg *>(dialog);
        QVERIFY(page);
        page->accept();
    });
    // Closing 2025 writes one .fbk backup into the folder. It leaves no line before 2026 and
    // credits the 80 result to 190.
    QVERIFY(RunYearEnd(nullptr));
    QVERIFY2(prompter.lastText().startsWith("Boekjaar is afgesloten"), qPrintable(prompter.lastText()));
    QCOMPARE(QDir(folder.path()).entryList({"*.fbk"}).size(), 1);
    QCOMPARE(QueryValue(db.connection(), "SELECT COUNT(*) FROM DEBIMUT WHERE MUTDATUM < '2026-01-01'").toInt(), 0);
    QCOMPARE(RekeningSaldo(db.connection(), "190"), Amount("-80.00"));
    Ini().database.backupMap.clear();
}

void TestYearEndWindows::resetAsksAndBacksUpFirst()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    JournalEntry entry;
    entry.account = "110";
    entry.counterAccount = "800";
    entry.amount = Amount("80.00");
    entry.bothSides = true;
    QVERIFY(BoekMutatie(db.connection(), entry, true));
    // No answer is scripted, so the reset question is refused and both journal lines stay.
    QVERIFY(!RunBookkeepingReset(nullptr)); // refused
    QCOMPARE(JournalLines(db.connection()).size(), 2);
    prompter.answer(PromptAnswer::Yes);
    // Agreeing is not enough: without a backup folder the reset stops with a message about the
    // backup.
    QVERIFY(!RunBookkeepingReset(nullptr)); // no backup folder: nothing happens
    QVERIFY2(prompter.lastText().contains("backup"), qPrintable(prompter.lastText()));
    QCOMPARE(JournalLines(db.connection()).size(), 2);
    QTemporaryDir folder;
    Ini().database.backupMap = folder.path();
    prompter.answer(PromptAnswer::Yes);
    // With a folder and a Yes, the backup is written first and then the journal is emptied.
    QVERIFY(RunBookkeepingReset(nullptr));
    QCOMPARE(JournalLines(db.connection()).size(), 0);
    QCOMPARE(QDir(folder.path()).entryList({"*.fbk"}).size(), 1);
    Ini().database.backupMap.clear();
}

QTEST_MAIN(TestYearEndWindows)
#include "tst_yearendwindows.moc"
