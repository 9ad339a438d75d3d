/*
 * Drives TProgressDlg through its public calls and reads back its counter label, bars and cancel
 * button to check the shown counts and percentages, a zero step total, the confirmation asked
 * before cancelling, and the disabling of the owner window. As the calls here use Start, its
 * second argument shows the cancel button, its third is the step total and its fourth shows the
 * overall bar. Each run ends with Finish.
 */
#include "ScriptedPrompter.h"

#include "core/ui/ProgressDlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

class TestProgressDlg : public QObject
{
    Q_OBJECT

private slots:
    void countsAndPercentages();
    void emptyTotalDoesNotFail();
    void cancelAsksFirst_data();
    void cancelAsksFirst();
    void ownerIsDisabledWhileRunning();
};

void TestProgressDlg::countsAndPercentages()
{
    TProgressDlg dialog;
    dialog.Start("Contributie berekenen", false, 4, true);
    dialog.Step();
    QCOMPARE(dialog.counterLabel()->text(), QString("(1/4)"));
    // One step of 4 gives 25 on the overall bar, and the label reads "(1/4)".
    QCOMPARE(dialog.overallBar()->value(), 25);
    dialog.StartSecondLevel(2);
    dialog.StepSecondLevel();
    // The second level counts on its own: 1 of 2 gives 50, while the overall bar stays at the 25
    // it already had.
    QCOMPARE(dialog.secondLevelBar()->value(), 50);
    QCOMPARE(dialog.overallBar()->value(), 25);

    // Without the overall bar the second bar shows the main progress.
    dialog.Start("Nota's verwerken", false, 3, false);
    dialog.Step();
    QVERIFY(!dialog.overallBar()->isVisible());
    // One step of 3 shows as 33 here.
    QCOMPARE(dialog.secondLevelBar()->value(), 33);
    // Start was called with false as its second argument, so no cancel button is shown.
    QVERIFY(!dialog.cancelButton()->isVisible());
    dialog.Finish();
}

void TestProgressDlg::emptyTotalDoesNotFail()
{
    TProgressDlg dialog;
    // A total of 0 must not fail: the bar stays at 0 while the counter still counts the step,
    // giving "(1/0)".
    dialog.Start("Leeg", false, 0, true);
    dialog.Step();
    QCOMPARE(dialog.overallBar()->value(), 0);
    QCOMPARE(dialog.counterLabel()->text(), QString("(1/0)"));
    dialog.Finish();
}

void TestProgressDlg::cancelAsksFirst_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("cancelled");
    // Answers are stored as int because that is the column type, and they are turned back into
    // PromptAnswer when fetched.
    QTest::newRow("yes stops") << int(PromptAnswer::Yes) << true;
    QTest::newRow("no goes on") << int(PromptAnswer::No) << false;
}

void TestProgressDlg::cancelAsksFirst()
{
    QFETCH(int, answer);
    QFETCH(bool, cancelled);
    // The prompter gives the queued answer to the confirmation and records its text, so the click
    // needs no person at the screen.
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer(answer));
    TProgressDlg dialog;
    dialog.Start("Incassobestand", true, 10, true);
    QVERIFY(dialog.cancelButton()->isVisible());
    QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
    QCOMPARE(prompter.texts(), QStringList{"Wilt u dit proces afbreken?"});
    QCOMPARE(dialog.Cancelled(), cancelled);
    dialog.Finish();
}

void TestProgressDlg::ownerIsDisabledWhileRunning()
{
    QWidget mainWindow;
    mainWindow.show();
    TProgressDlg dialog(&mainWindow);
    dialog.Start("Backup", false, 1, true);
    // While it runs, the dialog disables its owner but not itself; Finish enables the owner again
    // and hides the dialog.
    QVERIFY(!mainWindow.isEnabled());
    QVERIFY(dialog.isEnabled());
    dialog.Finish();
    QVERIFY(mainWindow.isEnabled());
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestProgressDlg)
#include "tst_progressdlg.moc"
