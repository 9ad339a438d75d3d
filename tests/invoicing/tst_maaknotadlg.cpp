/*
 * Tests the invoice-creation dialog from its widgets down to the database. Each test builds a
 * fresh DialogFixture and adds members through its connection. It then sets the dialog's boxes and
 * edits and queues answers on the scripted prompter. After a click on OK it checks the NOTA rows,
 * the member rows and the prompt texts the prompter recorded. init pins today to 10 January 2027
 * so the same-day and last-run-date checks repeat, and cleanup clears it again with an invalid
 * date. The queued answers follow the order of the dialog's questions, as the comments on the
 * answer calls show.
 */
#include "InvoicingFixture.h"
#include "ModalDialogs.h"

#include "bookkeeping/ui/AccountCombo.h"
#include "core/DmSysteem.h"
#include "invoicing/ui/MaakNotaDlg.h"
#include "members/DmLeden.h"
#include "shared/DateRules.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

namespace {

// The system and member data modules on a club database with its chart of accounts.
struct DialogFixture
{
    // The bookkeeping database is closed first, and then the system module's member connection
    // opens with the same parameters. If that fails, qFatal stops the whole run, because no test
    // can work without it.
    DialogFixture()
    {
        db.close();
        QString error;
        if (!systeem.dbleden.open(db.params(), &error))
            qFatal("%s", qPrintable(error));
    }
    // Tests add members and count invoices through this connection, the one the constructor opened
    // with db's parameters.
    Connection &connection() { return systeem.dbleden; }

    // Members are built in declaration order, so db exists before systeem opens on its parameters
    // and is destroyed after systeem.
    BookkeepingDatabase db;
    TdmSysteem systeem;
    ScriptedPrompter prompter;
    TdmLeden leden;
};

// The NOTA row count is the only measure these tests use of whether a run wrote invoices.
int invoices(Connection &connection)
{
    return QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM NOTA")).toInt();
}

} // namespace

class TestMaakNotaDlg : public QObject
{
    Q_OBJECT

private slots:
    // The pinned date makes the "already made today" question and LastInvoiceRunDate predictable.
    void init() { SetToday(QDate(2027, 1, 10)); }
    void cleanup() { SetToday(QDate()); }

    void opensOnTheContributionPageWithTheFirstPeriodTicked();
    void runFromTheDialogWritesTheInvoicesAndShowsTheSummary();
    void theProcessingListShowsEveryLineByName();
    void householdCheckAdjustsACoResidentOnYes();
    void cancelInTheHouseholdCheckMakesNoInvoices();
    void noAnswerToTheQuestionMakesNothing();
    void screenshot();
};

// Unticking the only ticked period disables OK on the contribution tab. The fixed-amount tab
// (index 1) enables OK again and has its own default account, 830 instead of 800. The reference
// combo is enabled only while the household check is on.
void TestMaakNotaDlg::opensOnTheContributionPageWithTheFirstPeriodTicked()
{
    DialogFixture fixture;
    TMaakNotaDlg dialog(fixture.systeem.Selectie, fixture.leden, nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Contributienota's aanmaken"));
    QVERIFY(dialog.periodBox(0)->isChecked());
    QCOMPARE(dialog.periodBox(0)->text(), QStringLiteral("&Jaar"));
    QVERIFY(dialog.okButton()->isEnabled());
    QCOMPARE(dialog.accountCombo(0)->account(), QStringLiteral("800"));
    QVERIFY(!dialog.referenceCombo()->isEnabled());
    dialog.periodBox(0)->setChecked(false);
    QVERIFY(!dialog.okButton()->isEnabled());
    dialog.tabs()->setCurrentIndex(1);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Nota's met een vast bedrag aanmaken"));
    QVERIFY(dialog.okButton()->isEnabled());
    QCOMPARE(dialog.accountCombo(1)->account(), QStringLiteral("830"));
    dialog.householdBox()->setChecked(true);
    QVERIFY(dialog.referenceCombo()->isEnabled());
    QVERIFY(!dialog.selectionLabel()->text().isEmpty());
}

// Period box 3 is ticked on top of the default box 0. The summary joins its lines with \r and
// writes the total with a decimal comma, 130,00.
void TestMaakNotaDlg::runFromTheDialogWritesTheInvoicesAndShowsTheSummary()
{
    DialogFixture fixture;
    QVERIFY(addMember(fixture.connection(), {1, QStringLiteral("Jaar"), QStringLiteral("J"), QStringLiteral("120")}));
    QVERIFY(addMember(fixture.connection(), {2, QStringLiteral("Maand"), QStringLiteral("M"), QStringLiteral("120")}));
    TMaakNotaDlg dialog(fixture.systeem.Selectie, fixture.leden, nullptr);
    // Backup is switched off so the run goes straight to the confirmation question.
    dialog.setBackupBeforeRun(false);
    QTest::keyClicks(dialog.shortEdit(), QStringLiteral("Contributie"));
    QTest::keyClicks(dialog.longEdit(), QStringLiteral("Contributie 2027"));
    dialog.periodBox(3)->setChecked(true);
    fixture.prompter.answer(PromptAnswer::Yes); // "Contributienota's aanmaken?"
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(invoices(fixture.connection()), 2);
    QVERIFY2(fixture.prompter.texts().contains(QStringLiteral("Contributienota's aanmaken?")),
             qPrintable(fixture.prompter.texts().join(u'\n')));
    QVERIFY(fixture.prompter.texts().contains(QStringLiteral("Aantal nota's: 2\rTotaalbedrag: 130,00")));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(LedgerProblems(fixture.connection()), QString());

    // A second run on the same day asks first; No makes nothing.
    TMaakNotaDlg again(fixture.systeem.Selectie, fixture.leden, nullptr);
    again.setBackupBeforeRun(false);
    // No answer is queued for this dialog, so the same-day question gets the prompter's default
    // and the count stays at 2.
    QTest::mouseClick(again.okButton(), Qt::LeftButton);
    QVERIFY(fixture.prompter.texts().contains(QStringLiteral("Er zijn vandaag al nota's aangemaakt, doorgaan?")));
    QCOMPARE(invoices(fixture.connection()), 2);
}

// The processing list opens as a modal window during the run. The hook reads column 0 (name) and
// column 4 (amount) of each grid row and the header label, and only then closes the window.
void TestMaakNotaDlg::theProcessingListShowsEveryLineByName()
{
    DialogFixture fixture;
    QVERIFY(addMember(fixture.connection(), {1, QStringLiteral("Zwart"), QStringLiteral("J"), QStringLiteral("50")}));
    QVERIFY(addMember(fixture.connection(), {2, QStringLiteral("Aalders"), QStringLiteral("J"), QStringLiteral("60")}));
    TMaakNotaDlg dialog(fixture.systeem.Selectie, fixture.leden, nullptr);
    dialog.setBackupBeforeRun(false);
    dialog.listBox()->setChecked(true);
    fixture.prompter.answer(PromptAnswer::Yes);
    QStringList names;
    QString header;
    whenModalShown([&](QWidget *shown) {
        auto *table = shown->findChild<QTableWidget *>(QStringLiteral("grdVerwerkingslijst"));
        if (table)
            for (int row = 0; row < table->rowCount(); ++row)
                names << table->item(row, 0)->text() + u'=' + table->item(row, 4)->text();
        if (auto *label = shown->findChild<QLabel *>(QStringLiteral("lblKop")))
            header = label->text();
        // Closing the modal lets the run go on; without it the click would not return.
        shown->close();
    });
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // Zwart has record 1 and Aalders record 2, yet Aalders comes first, so the list is in name
    // order and not in record order.
    QCOMPARE(names, (QStringList{QStringLiteral("Aalders, A.=60,00"), QStringLiteral("Zwart, A.=50,00")}));
    QVERIFY2(header.contains(QStringLiteral("Aantal detailregels: 2")), qPrintable(header));
}

// Vader (100) and Kind (40) share postcode 2000BB and house number 5, and Vader has MEDEBEW set to
// -1. The household check names A. Vader in its question. Yes moves Kind's BETAALPER from K to J,
// and the one invoice carries 140.00, the 100 and 40 together.
void TestMaakNotaDlg::householdCheckAdjustsACoResidentOnYes()
{
    DialogFixture fixture;
    Connection &connection = fixture.connection();
    const QString postcode = QStringLiteral("2000BB");
    QVERIFY(addMember(connection, {10, QStringLiteral("Vader"), QStringLiteral("J"), QStringLiteral("100"), QString(),
                                   QDate(1970, 1, 1), QDate(2000, 1, 1), postcode, 5, QString(), -1}));
    QVERIFY(addMember(connection, {11, QStringLiteral("Kind"), QStringLiteral("K"), QStringLiteral("40"), QString(),
                                   QDate(2010, 1, 1), QDate(2000, 1, 1), postcode, 5, QString(), 0}));
    QVERIFY(RunStatement(connection, QStringLiteral("UPDATE LEDEN SET MEDEBEW = -1 WHERE RECORD_ID = 10")));
    TMaakNotaDlg dialog(fixture.systeem.Selectie, fixture.leden, nullptr);
    dialog.setBackupBeforeRun(false);
    dialog.householdBox()->setChecked(true);
    fixture.prompter.answer(PromptAnswer::Yes); // run?
    fixture.prompter.answer(PromptAnswer::Yes); // adjust the co-resident
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY2(fixture.prompter.texts().join(u'\n').contains(QStringLiteral("is A. Vader")),
             qPrintable(fixture.prompter.texts().join(u'\n')));
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT BETAALPER FROM LEDEN WHERE RECORD_ID = 11")).toString(),
             QStringLiteral("J"));
    QCOMPARE(invoices(connection), 1);
    QCOMPARE(DbAmount(QueryValue(connection, QStringLiteral("SELECT NOTABEDR FROM NOTA"))).toString(),
             QStringLiteral("140.00"));
}

// Same household as above, but Cancel at the second question ends the whole run. No invoice is
// written, Kind keeps K and the dialog is rejected.
void TestMaakNotaDlg::cancelInTheHouseholdCheckMakesNoInvoices()
{
    DialogFixture fixture;
    Connection &connection = fixture.connection();
    const QString postcode = QStringLiteral("2000BB");
    QVERIFY(addMember(connection, {10, QStringLiteral("Vader"), QStringLiteral("J"), QStringLiteral("100"), QString(),
                                   QDate(1970, 1, 1), QDate(2000, 1, 1), postcode, 5, QString(), -1}));
    QVERIFY(addMember(connection, {11, QStringLiteral("Kind"), QStringLiteral("K"), QStringLiteral("40"), QString(),
                                   QDate(2010, 1, 1), QDate(2000, 1, 1), postcode, 5, QString(), 0}));
    QVERIFY(RunStatement(connection, QStringLiteral("UPDATE LEDEN SET MEDEBEW = -1 WHERE RECORD_ID = 10")));
    TMaakNotaDlg dialog(fixture.systeem.Selectie, fixture.leden, nullptr);
    dialog.setBackupBeforeRun(false);
    dialog.householdBox()->setChecked(true);
    fixture.prompter.answer(PromptAnswer::Yes);
    fixture.prompter.answer(PromptAnswer::Cancel);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(invoices(connection), 0);
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT BETAALPER FROM LEDEN WHERE RECORD_ID = 11")).toString(),
             QStringLiteral("K"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

// Answering No to the first question writes nothing and leaves no last run date, so a later
// same-day run is not asked the same-day question.
void TestMaakNotaDlg::noAnswerToTheQuestionMakesNothing()
{
    DialogFixture fixture;
    QVERIFY(addMember(fixture.connection(), {1, QStringLiteral("Jaar"), QStringLiteral("J"), QStringLiteral("120")}));
    TMaakNotaDlg dialog(fixture.systeem.Selectie, fixture.leden, nullptr);
    dialog.setBackupBeforeRun(false);
    fixture.prompter.answer(PromptAnswer::No);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(invoices(fixture.connection()), 0);
    QVERIFY(!LastInvoiceRunDate().isValid());
}

// Writes the dialog to $QUORIX_SCREENSHOT_DIR/contribution-run.png, for the
// user guide; nothing to do without that variable.
void TestMaakNotaDlg::screenshot()
{
    const QString folder = qEnvironmentVariable("QUORIX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("QUORIX_SCREENSHOT_DIR is not set");
    // Backup is left as it is because the dialog is only shown, never run.
    DialogFixture fixture;
    TMaakNotaDlg dialog(fixture.systeem.Selectie, fixture.leden, nullptr);
    QTest::keyClicks(dialog.shortEdit(), QStringLiteral("Contributie"));
    QTest::keyClicks(dialog.longEdit(), QStringLiteral("Contributie seizoen 2027"));
    dialog.periodBox(2)->setChecked(true);
    dialog.householdBox()->setChecked(true);
    dialog.listBox()->setChecked(true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Pending events are handled before grab so the captured image shows the finished layout.
    QCoreApplication::processEvents();
    QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("contribution-run.png"))));
}

QTEST_MAIN(TestMaakNotaDlg)
#include "tst_maaknotadlg.moc"
