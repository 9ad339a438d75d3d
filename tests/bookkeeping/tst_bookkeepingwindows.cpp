/*
 * Qt Test cases for the bookkeeping windows: the account, VAT-code, standard-account and
 * journal-entry dialogs, plus the flows for a one-off invoice and its manual payment. Each case
 * opens a freshly seeded BookkeepingDatabase and a ScriptedPrompter that records every message and
 * gives the prepared answers in order. Most cases also build a TdmBoekhouding, whose datasets the
 * dialogs browse and edit. Input is sent as key and mouse clicks, so the widgets' validators and
 * slots run as they would for a user. Results are checked in the database, in the datasets and in
 * the collected prompt texts.
 */
#include "BookkeepingFixture.h"
#include "ModalDialogs.h"

#include "bookkeeping/DmBoekhouding.h"
#include "bookkeeping/ui/AccountCombo.h"
#include "bookkeeping/ui/BTWCodesDlg.h"
#include "bookkeeping/ui/BoekStdDlg.h"
#include "bookkeeping/ui/BoekenDlg.h"
#include "bookkeeping/ui/BoekhoudDlg.h"
#include "bookkeeping/ui/BookkeepingCommands.h"
#include "bookkeeping/ui/InvoicePages.h"
#include "core/CommandManager.h"
#include "core/ui/MainForm.h"
#include "core/ui/UserDlg.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>

namespace {

// Clears the field first so the keys replace its text rather than append to it; keyClicks sends
// one key at a time, so validators and change handlers see every character.
void type(QLineEdit *edit, const QString &text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

} // namespace

class TestBookkeepingWindows : public QObject
{
    Q_OBJECT

private slots:
    // Every case runs with today fixed at 10 May 2027; cleanup hands SetToday a null date after
    // each case.
    void init() { SetToday(QDate(2027, 5, 10)); }
    void cleanup() { SetToday(QDate()); }

    void menuCommandsOpenTheWindows();
    void accountWindowAddsAnAccount();
    void accountWindowRefusesToDeleteAStandardAccount();
    void accountWindowShowsTheLinesOfTheCurrentAccount();
    void vatWindowAddsACodeAndKeepsCodeZero();
    void standardAccountsAreStored();
    void journalEntryIsBookedAndCleared();
    void journalEntryRefusesARowWithoutAccount();
    void purchaseModeNeedsTheCreditorsAccount();
    void oneOffInvoiceAndManualPayment();
};

void TestBookkeepingWindows::menuCommandsOpenTheWindows()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    // VAT is switched on, because the VAT-code command is only shown while VAT is on.
    QVERIFY(RunStatement(db.connection(), "EXECUTE PROCEDURE SP_INSTELLINGEN_UPD('Basis', 'BTW', '1')"));
    TdmBoekhouding data;
    CommandManager commands([](const QString &) { return true; });
    TMainForm mainForm(commands);
    WireBookkeepingCommands(commands, mainForm);
    const QList<QPair<const char *, const char *>> windows = {{"CreateInvoerenBoekingen", "BoekenDlg"},
                                                              {"CreateBoekenInkoopFacturen", "BoekenDlg"},
                                                              {"CreateGrootboekrekeningen", "BoekhoudDlg"},
                                                              {"CreateBTWCodes", "BTWCodesDlg"},
                                                              {"CreateBoekStd", "BoekStdDlg"}};
    // For each command the modal hook records the object name of the window that opened and
    // rejects it at once, so execute returns and the loop goes on; no message may appear along the
    // way.
    for (const auto &[command, window] : windows) {
        QVERIFY2(commands.hasHandler(command), command);
        QString opened;
        whenModalShown([&opened](QWidget *dialog) {
            opened = dialog->objectName();
            static_cast<QDialog *>(dialog)->done(QDialog::Rejected);
        });
        commands.execute(command);
        QCOMPARE(opened, QString::fromLatin1(window));
    }
    QCOMPARE(prompter.texts(), QStringList());
}

void TestBookkeepingWindows::accountWindowAddsAnAccount()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TdmBoekhouding data;
    TBoekhoudDlg dialog(data);
    dialog.show();
    // While adding, tab 1 is disabled until the new record is saved.
    QTest::mouseClick(dialog.btnToevoegen, Qt::LeftButton);
    QCOMPARE(dialog.state(), TBoekhoudDlg::State::Adding);
    QVERIFY(!dialog.tabs->isTabEnabled(1));
    // The leading space and zero are stripped, so the record is stored under REKNR '450', as both
    // the query and the dataset's current row show.
    type(dialog.edtReknr, " 0450");
    type(dialog.edtOmschr, "Materiaal");
    dialog.rbVerliesWinst->setChecked(true);
    dialog.cmbSoort->setCurrentIndex(1); // Kosten
    type(dialog.edtGroep, "4");
    QTest::mouseClick(dialog.btnOpslaan, Qt::LeftButton);
    QCOMPARE(prompter.texts(), QStringList());
    QCOMPARE(dialog.state(), TBoekhoudDlg::State::Browsing);
    // "Materiaal|VK|4" is the description, then B_V 'V' from rbVerliesWinst joined directly to
    // SOORT 'K' from index 1, then group code 4.
    QCOMPARE(QueryValue(db.connection(), "SELECT OMSCHR || '|' || B_V || SOORT || '|' || GROEPSCD FROM DEBIBOEK "
                                         "WHERE REKNR = '450'")
                 .toString(),
             QStringLiteral("Materiaal|VK|4"));
    QCOMPARE(data.Grootboek.value("REKNR").toString(), QStringLiteral("450"));
    // An empty description is refused and the window stays in edit.
    QTest::mouseClick(dialog.btnWijzigen, Qt::LeftButton);
    // The account number can only be entered while adding; changing makes it read-only.
    QVERIFY(dialog.edtReknr->isReadOnly());
    type(dialog.edtOmschr, "");
    QTest::mouseClick(dialog.btnOpslaan, Qt::LeftButton);
    QCOMPARE(prompter.lastText(), QStringLiteral("Omschrijving is niet gevuld."));
    QCOMPARE(dialog.state(), TBoekhoudDlg::State::Changing);
}

void TestBookkeepingWindows::accountWindowRefusesToDeleteAStandardAccount()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TdmBoekhouding data;
    TBoekhoudDlg dialog(data);
    // Verwijderen acts on the current row of data.Grootboek, so locate selects the account first;
    // 490 is refused with the RekNrInUse text and no question is asked.
    QVERIFY(data.Grootboek.locate("REKNR", {"490"}));
    dialog.Verwijderen();
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("RekNrInUse")});
    QVERIFY(RekeningBestaat(db.connection(), "490"));
    // An unused account goes after the question.
    prompter.clear();
    QVERIFY(data.Grootboek.locate("REKNR", {"430"}));
    prompter.answer(PromptAnswer::Yes);
    dialog.Verwijderen();
    // The question names the account by its description, Bankkosten for 430, and the Yes answer
    // lets the delete go through.
    QCOMPARE(prompter.texts(), QStringList{"Rekening Bankkosten verwijderen?"});
    QVERIFY(!RekeningBestaat(db.connection(), "430"));
}

void TestBookkeepingWindows::accountWindowShowsTheLinesOfTheCurrentAccount()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    // A debit of 12.00 on 110 against counter account 800; in the line view of 800 it shows as a
    // 12.00 credit with an empty debit.
    JournalEntry entry{"110",
                       "800",
                       "B1",
                       QStringLiteral("Jansen                   |/Bet"),
                       "",
                       Side::Debit,
                       QDate(2027, 1, 2),
                       Amount("12.00"),
                       0,
                       true};
    QVERIFY(BoekMutatie(db.connection(), entry, true));
    TdmBoekhouding data;
    TBoekhoudDlg dialog(data);
    QVERIFY(data.Grootboek.locate("REKNR", {"800"}));
    // Tab 2 holds the lines of the current account and puts its number in the window title.
    dialog.tabs->setCurrentIndex(2);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Mutaties op rekeningnummer 800"));
    QCOMPARE(data.Mutaties.recordCount(), 1);
    QCOMPARE(data.Mutaties.value("CREDIT").value<Money>().toString(), QStringLiteral("12.00"));
    QVERIFY(data.Mutaties.value("DEBET").isNull());
    // Moving to another account requeries the lines, and 120 has none.
    QVERIFY(data.Grootboek.locate("REKNR", {"120"}));
    QCOMPARE(data.Mutaties.recordCount(), 0);
}

void TestBookkeepingWindows::vatWindowAddsACodeAndKeepsCodeZero()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TdmBoekhouding data;
    TBTWCodesDlg dialog(data);
    dialog.show();
    // The current row is code 0, and deleting it is refused with GeenBTW.
    dialog.Verwijderen();
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("GeenBTW")});
    prompter.clear();
    QTest::mouseClick(dialog.btnToevoegen, Qt::LeftButton);
    type(dialog.edtCode, "1");
    type(dialog.edtOmschr, "Hoog");
    dialog.rbExclusief->setChecked(true);
    type(dialog.edtPerc, "21");
    // With no account chosen, the save is refused with NotEmpty for REKNR; the dialog stays in
    // Adding and keeps the typed fields.
    QTest::mouseClick(dialog.btnOpslaan, Qt::LeftButton);
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("NotEmpty", "REKNR")});
    QCOMPARE(dialog.state(), TBTWCodesDlg::State::Adding);
    // Once 160 is chosen, the second save stores code 1 as exclusive ('E') on 160.
    dialog.cmbRekening->selectAccount("160");
    QTest::mouseClick(dialog.btnOpslaan, Qt::LeftButton);
    QCOMPARE(dialog.state(), TBTWCodesDlg::State::Browsing);
    QCOMPARE(QueryValue(db.connection(), "SELECT OMSCHR || '|' || INCL_EXCL || '|' || OMZ_REKNR FROM BTWCODES "
                                         "WHERE CODE = 1")
                 .toString(),
             QStringLiteral("Hoog|E|160"));
    // Changing keeps the percentage.
    QTest::mouseClick(dialog.btnWijzigen, Qt::LeftButton);
    QVERIFY(dialog.edtPerc->isReadOnly());
}

void TestBookkeepingWindows::standardAccountsAreStored()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TdmBoekhouding data;
    // With an invoice present, the debtors account can no longer be changed, so its combo starts
    // disabled.
    QVERIFY(RunStatement(db.connection(), "INSERT INTO NOTA (NOTA_RECID, NOTABEDR) VALUES ('X', 1)"));
    TBoekStdDlg dialog(data);
    QCOMPARE(dialog.combo(StandardAccount::Contributie)->account(), QStringLiteral("800"));
    QVERIFY(!dialog.combo(StandardAccount::Debiteuren)->isEnabled());
    // Revenue combos offer revenue accounts only.
    QCOMPARE(dialog.combo(StandardAccount::Contributie)->findData("400"), -1);
    dialog.combo(StandardAccount::Contributie)->selectAccount("830");
    // Index -1 clears the rounding account, which is then stored as an empty string.
    dialog.combo(StandardAccount::Afrondingen)->setCurrentIndex(-1);
    QVERIFY(dialog.save());
    QCOMPARE(ReadBookkeepingSettings().account(StandardAccount::Contributie), QStringLiteral("830"));
    QCOMPARE(ReadBookkeepingSettings().account(StandardAccount::Afrondingen), QString());
    // Saving also refreshes the settings held in data, not only the stored ones.
    QCOMPARE(data.Settings().account(StandardAccount::Contributie), QStringLiteral("830"));
}

void TestBookkeepingWindows::journalEntryIsBookedAndCleared()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TdmBoekhouding data;
    TBoekenDlg dialog(data, EntryMode::Boekingen);
    dialog.show();
    // The basis account defaults to bank 110, and the row grid stays disabled until a top amount
    // is entered.
    QCOMPARE(dialog.cmbBasis->account(), QStringLiteral("110"));
    QVERIFY(!dialog.grdRegels->isEnabled());
    // The document number is upper-cased as it is typed, and the amount field drops letters, so
    // "BK75,00" leaves "75,00".
    type(dialog.edtBoekstuk, "bk7");
    QCOMPARE(dialog.edtBoekstuk->text(), QStringLiteral("BK7"));
    type(dialog.edtCredit, "BK75,00"); // letters cannot be typed into an amount
    QCOMPARE(dialog.edtCredit->text(), QStringLiteral("75,00"));
    QVERIFY(dialog.grdRegels->isEnabled());
    QCOMPARE(dialog.grdRegels->rowCount(), 1);
    // setCell enters a value as if it were typed into the grid, so the dialog's cell handlers run.
    dialog.setCell(0, TBoekenDlg::AccountColumn, "400");
    dialog.setCell(0, TBoekenDlg::DescriptionColumn, "Drukwerk");
    dialog.setCell(0, TBoekenDlg::DebitColumn, "50");
    // Only 50 of the 75 is covered, so OK stays disabled.
    QVERIFY(!dialog.btnOK->isEnabled());
    // Not yet in balance: a new row with the description above.
    QCOMPARE(dialog.grdRegels->rowCount(), 2);
    QCOMPARE(dialog.grdRegels->item(1, TBoekenDlg::DescriptionColumn)->text(), QStringLiteral("Drukwerk"));
    dialog.setCell(1, TBoekenDlg::AccountColumn, "410");
    dialog.setCell(1, TBoekenDlg::DebitColumn, "25");
    QCOMPARE(dialog.grdRegels->item(1, TBoekenDlg::DebitColumn)->text(), QStringLiteral("25,00"));
    // Amounts are shown with a comma and two decimals; 50 + 25 against the 75 credit leaves a
    // difference of 0, so OK is enabled.
    QCOMPARE(dialog.lblTotalen->text(), QStringLiteral("Debet: 75,00       Credit: 75,00       Verschil: 0,00"));
    QVERIFY(dialog.btnOK->isEnabled());
    prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(prompter.texts().first().endsWith("Verwerken?"));
    // Posting writes one debit line per row with 110 as counter account, then a 75.00 credit line
    // on 110 that has an empty counter account because two rows were booked; the form is cleared
    // afterwards and the ledger balances.
    QCOMPARE(
        JournalLines(db.connection()),
        (QStringList{"400|D|50.00|110|Drukwerk|BK7|", "410|D|25.00|110|Drukwerk|BK7|", "110|K|75.00||Drukwerk|BK7|"}));
    QVERIFY(dialog.edtCredit->text().isEmpty());
    QCOMPARE(dialog.grdRegels->rowCount(), 0);
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestBookkeepingWindows::journalEntryRefusesARowWithoutAccount()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TdmBoekhouding data;
    TBoekenDlg dialog(data, EntryMode::Boekingen);
    // With a top debit of 10, the only row gets 10 in its last column but no account, so addRow
    // refuses and reports the missing Tegenrekening.
    type(dialog.edtDebet, "10");
    dialog.setCell(0, TBoekenDlg::LastColumn, "10");
    QVERIFY(!dialog.addRow());
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("NotEmpty", "Tegenrekening")});
    QCOMPARE(dialog.grdRegels->rowCount(), 1);
    // A non-numeric cell value gives FloatFout naming the text, and the cell is emptied.
    dialog.setCell(0, TBoekenDlg::LastColumn, "BK10");
    QCOMPARE(prompter.lastText(), StoredMessageText("FloatFout", "BK10"));
    QVERIFY(dialog.grdRegels->item(0, TBoekenDlg::LastColumn)->text().isEmpty());
}

void TestBookkeepingWindows::purchaseModeNeedsTheCreditorsAccount()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TdmBoekhouding data;
    // CanOpen for purchase invoices succeeds while the creditors standard account is set; once it
    // is cleared, CanOpen fails with RekNrFout naming Crediteuren.
    QVERIFY(TBoekenDlg::CanOpen(data, EntryMode::Inkoopfacturen));
    QVERIFY(WriteStandardAccount(StandardAccount::Crediteuren, QString()));
    QVERIFY(!TBoekenDlg::CanOpen(data, EntryMode::Inkoopfacturen));
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("RekNrFout", "Crediteuren")});
}

void TestBookkeepingWindows::oneOffInvoiceAndManualPayment()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TdmBoekhouding data;
    ClientDataset members;
    // The member dataset has a single row with RECORD_ID 1234, which the new invoice must take as
    // its LID_RECID.
    members.setQuery("SELECT 1234 AS RECORD_ID FROM RDB$DATABASE");
    QVERIFY(members.open());
    QVERIFY(data.Nota.open()); // as the invoice list holds it
    // The hook fills in the new-invoice page with 25,00 and Clubshirt, checks that the revenue
    // account defaults to 830, and clicks OK.
    whenModalShown([](QWidget *dialog) {
        auto *page = dialog->findChild<TNieuweNotaPage *>();
        QVERIFY(page);
        type(page->edtBedrag, "25,00");
        type(page->edtKort, "Clubshirt");
        QCOMPARE(page->cmbRekening->account(), QStringLiteral("830"));
        static_cast<TUserDlg *>(dialog)->okButton()->click();
    });
    // The invoice is stored unbooked (GEBOEKT 0) for member 1234 on account 830.
    QVERIFY(NieuweLosseNota(data, members));
    QCOMPARE(QueryValue(db.connection(), "SELECT LID_RECID || '|' || NOTAOMSCHR || '|' || REKNR1 || '|' || GEBOEKT "
                                         "FROM NOTA")
                 .toString(),
             QStringLiteral("1234|Clubshirt|830|0"));
    // BetaalNotaHandmatig acts on the current Nota row, so the new invoice is located first
    // through LaatsteNotaId.
    QVERIFY(data.Nota.locate("NOTA_RECID", {data.LaatsteNotaId()}));
    whenModalShown([](QWidget *dialog) {
        auto *page = dialog->findChild<TBetalingPage *>();
        QVERIFY(page);
        // The payment page proposes the open amount, written with a point, and shows the invoice
        // description.
        QCOMPARE(page->edtBedrag->text(), QStringLiteral("25.00"));
        QCOMPARE(page->lblNota->text(), QStringLiteral("Clubshirt"));
        static_cast<TUserDlg *>(dialog)->okButton()->click();
    });
    QVERIFY(BetaalNotaHandmatig(data, "Jansen, P."));
    QCOMPARE(DbAmount(QueryValue(db.connection(), "SELECT BETAALD FROM NOTA")).toString(), QStringLiteral("25.00"));
    // The payment is booked as a 25.00 debit on bank account 110.
    QCOMPARE(AccountTotals(db.connection(), "110"), QStringLiteral("25.00/0.00"));
    QCOMPARE(prompter.texts(), QStringList());
    // A second payment on the same invoice is refused with AlBetaald.
    QVERIFY(!BetaalNotaHandmatig(data, "Jansen, P."));
    QCOMPARE(prompter.texts(), QStringList{StoredMessageText("AlBetaald", "nota")});
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

QTEST_MAIN(TestBookkeepingWindows)
#include "tst_bookkeepingwindows.moc"
