/*
 * Qt Test cases for the basic settings window, driving TBasisInstDlg either directly or through
 * the CommandManager and checking what ends up in the system variables. Each case opens a fresh
 * BookkeepingDatabase (bookkeeping on, VAT off) and a ScriptedPrompter that holds the answers to
 * confirmation questions in advance and records every text shown. The case then changes the
 * dialog's controls and accepts it. In the menu case the dialog opens modally inside execute, so
 * the whenModalShown handler that fills it in has to be registered before each execute call.
 */
#include "BookkeepingFixture.h"
#include "ModalDialogs.h"
#include "bookkeeping/BasicSettings.h"
#include "bookkeeping/ui/BasisInstDlg.h"
#include "bookkeeping/ui/BookkeepingCommands.h"
#include "core/CommandManager.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/MainForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QTest>

class TestBasicSettings : public QObject
{
    Q_OBJECT

private slots:
    void switchingVatOn_data();
    void switchingVatOn();
    void switchingBookkeepingOff_data();
    void switchingBookkeepingOff();
    void commandShowsTheBookkeepingMenuAtOnce();
};

// Each row may seed one financial record, gives the answer to the reset question and the expected
// VAT switch; once data exists, VAT stays off whether the answer is yes or no.
void TestBasicSettings::switchingVatOn_data()
{
    QTest::addColumn<QString>("financialData");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("vatStored");
    QTest::newRow("no financial data") << QString() << true << true;
    QTest::newRow("creditor invoice, refused")
        << "INSERT INTO CREDNOTA (FACTUURID, BEDRAG) VALUES ('F1', 10)" << false << false;
    QTest::newRow("creditor invoice, agreed")
        << "INSERT INTO CREDNOTA (FACTUURID, BEDRAG) VALUES ('F1', 10)" << true << false;
    // FIRST 1 takes any one account from the seeded chart, so this journal line needs no account
    // number of its own.
    QTest::newRow("journal entry, refused") << "INSERT INTO DEBIMUT (MUT_ID, MUTDATUM, GRBKNR, DEB_KRED, BEDRAG) "
                                               "SELECT FIRST 1 1, DATE '2026-01-05', REKNR, "
                                               "'D', 10 FROM DEBIBOEK"
                                            << false << false;
}

// Switching VAT on while invoices or journal entries exist asks for the
// bookkeeping to be reset first; until then VAT stays off. The member number
// and postcode settings are stored on OK whatever the answer.
void TestBasicSettings::switchingVatOn()
{
    QFETCH(QString, financialData);
    QFETCH(bool, answer);
    QFETCH(bool, vatStored);
    // The data is seeded before the dialog is built, so its check boxes start from the stored
    // switches: bookkeeping on, VAT off.
    BookkeepingDatabase db;
    if (!financialData.isEmpty())
        QVERIFY(RunStatement(db.connection(), financialData));
    ScriptedPrompter prompter;
    prompter.answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
    TBasisInstDlg dialog;
    QVERIFY(dialog.bookkeepingCheck()->isChecked());
    QVERIFY(!dialog.vatCheck()->isChecked());
    dialog.vatCheck()->setChecked(true);
    // Button id 1 of the member-number group is what comes back as the integer setting Lidnummers.
    dialog.memberNumbersGroup()->button(1)->setChecked(true);
    dialog.postcodeCheck()->setChecked(false);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(SysVars().GetBool("Basis", "BTW", false), vatStored);
    // These defaults are the opposite of the expected values, so a setting that was not stored
    // fails the compare.
    QCOMPARE(SysVars().GetInteger("Basis", "Lidnummers", 0), 1);
    QCOMPARE(SysVars().GetBool("Basis", "PostCodeControle", true), false);
    // Without data the only text is the reminder about VAT codes on revenue accounts; with data
    // the first text is the existing-data question, and the full transcript is printed if it
    // fails.
    if (financialData.isEmpty()) {
        QCOMPARE(prompter.lastText(), "Zorg er voor dat de Opbrengstrekeningen\rzijn voorzien van de juiste BTW-code");
    } else {
        QVERIFY2(prompter.texts().first().startsWith("Het systeem bevat al financiële gegevens\r"),
                 qPrintable(prompter.texts().join('\n')));
    }
}

void TestBasicSettings::switchingBookkeepingOff_data()
{
    QTest::addColumn<bool>("answer");
    QTest::newRow("agreed") << true;
    QTest::newRow("refused") << false;
}

// Switching the bookkeeping off is confirmed; a refusal keeps the switches
// and says so.
void TestBasicSettings::switchingBookkeepingOff()
{
    QFETCH(bool, answer);
    BookkeepingDatabase db;
    // Balance printing is switched on first so the test can see it go off together with
    // bookkeeping when the user agrees.
    QVERIFY(SysVars().SetBool("Basis", "BalansAfdruk", true));
    ScriptedPrompter prompter;
    prompter.answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
    TBasisInstDlg dialog;
    QVERIFY(dialog.balanceCheck()->isEnabled());
    dialog.bookkeepingCheck()->setChecked(false);
    // Unchecking bookkeeping disables the dependent VAT and balance checks at once, before accept.
    QVERIFY(!dialog.vatCheck()->isEnabled());
    QVERIFY(!dialog.balanceCheck()->isEnabled());
    dialog.accept();
    QVERIFY(prompter.texts().first().startsWith("Denk er aan dat u de boekhouding en/of\r"));
    // Agreeing stores both switches off; refusing leaves both on and ends with the not-saved
    // notice.
    QCOMPARE(SysVars().GetBool("Basis", "Boekhouding", true), !answer);
    QCOMPARE(SysVars().GetBool("Basis", "BalansAfdruk", false), !answer);
    if (!answer)
        QCOMPARE(prompter.lastText(), "De wijzigingen zijn niet opgeslagen.");
}

// After the window the bookkeeping menu and the VAT commands follow the new
// switches without a restart.
void TestBasicSettings::commandShowsTheBookkeepingMenuAtOnce()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    // The permission callback allows every command, so visibility depends only on the settings.
    CommandManager commands([](const QString &) { return true; });
    TMainForm mainForm(commands);
    WireBookkeepingCommands(commands, mainForm);
    // One updateStates call sets the initial visibility; after that no call is made, so the
    // settings command itself must refresh the actions.
    commands.updateStates();
    QVERIFY(commands.action("ActUseBoekhouding")->isVisible());
    QVERIFY(!commands.action("CreateBTWCodes")->isVisible());

    whenModalShown([](QWidget *window) {
        auto *dialog = qobject_cast<TBasisInstDlg *>(window);
        QVERIFY(dialog);
        dialog->vatCheck()->setChecked(true);
        dialog->accept();
    });
    commands.execute("CreateBasisinstellingen");
    QVERIFY(commands.action("CreateBTWCodes")->isVisible());

    // This Yes answers the confirmation for switching bookkeeping off, which is asked during
    // accept.
    prompter.answer(PromptAnswer::Yes);
    whenModalShown([](QWidget *window) {
        auto *dialog = qobject_cast<TBasisInstDlg *>(window);
        QVERIFY(dialog);
        dialog->bookkeepingCheck()->setChecked(false);
        dialog->accept();
    });
    commands.execute("CreateBasisinstellingen");
    QVERIFY(!commands.action("ActUseBoekhouding")->isVisible());
    QVERIFY(!commands.action("CreateBTWCodes")->isVisible());
}

QTEST_MAIN(TestBasicSettings)
#include "tst_basicsettings.moc"
