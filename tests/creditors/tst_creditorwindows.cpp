/*
 * Drives the creditor windows end to end against a test bookkeeping database: TCreditDlg adds,
 * pays and deletes a creditor and its invoices, and TOpenFactDlg marks open invoices, books them
 * as paid or writes a payment file. Each test builds its own BookkeepingDatabase and a
 * ScriptedPrompter, which records the message texts shown and supplies the answer a test sets
 * beforehand. whenModalShown lets a test act on the modal page a button opens before that click
 * returns. Invoices enter through enterInvoice, the same ManualEntry posting used for a purchase
 * invoice. initTestCase must run first, since it moves the data directory and fixes today's date.
 */
#include "../bookkeeping/BookkeepingFixture.h"
#include "ModalDialogs.h"

#include "bookkeeping/ManualEntry.h"
#include "bookkeeping/ui/AccountCombo.h"
#include "creditors/Creditors.h"
#include "creditors/PurchaseInvoices.h"
#include "creditors/ui/BetalingDlg.h"
#include "creditors/ui/CreditDlg.h"
#include "creditors/ui/OpenFactDlg.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Posts one purchase invoice dated 15 January 2026 with the whole amount credited to 140 and a
// single row on 410 with an empty VAT field, then looks its FACTUURID up in CREDNOTA by invoice
// number. A failed posting only logs a warning, so the lookup relies on each test using a distinct
// number.
QString enterInvoice(Connection &connection, const QString &creditor, const QString &number, const char *amount)
{
    ManualEntry entry;
    entry.mode = EntryMode::Inkoopfacturen;
    entry.date = QDate(2026, 1, 15);
    entry.basisAccount = QStringLiteral("140");
    entry.topCredit = Amount(amount);
    entry.creditorName = creditor;
    entry.invoiceNumber = number;
    entry.rows.append({QStringLiteral("410"), QStringLiteral("Huur zaal"), Amount(amount), Money()});
    QString error;
    if (!PostManualEntry(connection, ReadBookkeepingSettings(), entry, &error))
        qWarning("%s", qPrintable(error));
    return QueryValue(connection, "SELECT FACTUURID FROM CREDNOTA WHERE KENMERK = ?", {number}).toString();
}

} // namespace

class TestCreditorWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void creditorsWindowAddsPaysAndDeletes();
    void openInvoicesWindowMarksAndBooks();
    void openInvoicesWindowWritesPaymentFile();

private:
    // Holds XDG_DATA_HOME for the whole run; target receives the payment file in the file-page
    // test.
    QTemporaryDir data;
    QTemporaryDir target;
};

void TestCreditorWindows::initTestCase()
{
    // Set before any dialog is built, so whatever the code under test stores under the data
    // location goes to the temporary directory.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    // Today is 1 February 2026, after the 15 January invoice date used by enterInvoice.
    SetToday(QDate(2026, 2, 1));
    Ini().vereniging.verenigingsNaam = QStringLiteral("Sportvereniging De Oefenclub");
}

void TestCreditorWindows::creditorsWindowAddsPaysAndDeletes()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TCreditDlg dialog;
    QCOMPARE(dialog.creditors().size(), 0);
    // In the Adding state the tab bar is disabled, so the invoice page cannot be reached while a
    // record is half entered.
    dialog.btnToevoegen->click();
    QCOMPARE(dialog.state(), TCreditDlg::State::Adding);
    QVERIFY(!dialog.tabs->tabBar()->isEnabled());
    dialog.edtNaam->setText("Drukkerij Jansen");
    dialog.edtPlaats->setText("Zeist");
    // Saving without an account is refused with the reason.
    QVERIFY(!dialog.Opslaan());
    QCOMPARE(prompter.lastText(), StoredMessageText("CredVerpl"));
    // Seven digits are accepted and stored back into the edit as "P001234567", as the check below
    // shows.
    dialog.edtBgnummer->setText("1234567");
    QVERIFY(dialog.Opslaan());
    QCOMPARE(dialog.creditors().size(), 1);
    QCOMPARE(dialog.edtBgnummer->text(), QStringLiteral("P001234567"));

    // The invoice is posted directly in the database after the dialog exists; the checks after the
    // tab switch show the invoice page lists it and titles itself with the creditor's name.
    const QString id = enterInvoice(db.connection(), "Drukkerij Jansen", "F-1", "50.00");
    dialog.tabs->setCurrentIndex(TCreditDlg::InvoicePage);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Factuurhistorie van Drukkerij Jansen"));
    QCOMPARE(dialog.invoices().size(), 1);
    QVERIFY(dialog.btnBetalen->isEnabled());
    // Registered before the click, because the payment page is modal; it checks that the page
    // proposes account 110, fills a document number and accepts.
    whenModalShown([](QWidget *shown) {
        auto *page = qobject_cast<TBetalingDlg *>(shown);
        QVERIFY(page);
        QCOMPARE(page->cmbReknr->account(), QStringLiteral("110"));
        page->edtBoekstuk->setText("B-7");
        page->accept();
    });
    dialog.btnBetalen->click();
    QVERIFY(dialog.invoices().first().paid);
    // Column 4 shows a check mark for a paid invoice; the 50.00 credit on 140 is cleared by the
    // payment, so its balance is zero.
    QCOMPARE(dialog.grdFacturen->item(0, 4)->text(), QStringLiteral("\u2713"));
    QCOMPARE(RekeningSaldo(db.connection(), "140"), Money());
    // Paying it again is refused before the page opens.
    dialog.btnBetalen->click();
    QCOMPARE(prompter.lastText(), StoredMessageText("AlBetaald", "factuur"));

    // The creditor cannot go while it has an invoice.
    dialog.tabs->setCurrentIndex(TCreditDlg::RecordPage);
    // On the record page the delete button refuses a creditor that still has an invoice, with the
    // CredNoDel message.
    dialog.btnSchrappen->click();
    QCOMPARE(prompter.lastText(), StoredMessageText("CredNoDel"));
    dialog.tabs->setCurrentIndex(TCreditDlg::InvoicePage);
    // The Yes answer confirms the deletion prompt; on the invoice page the same button removes the
    // invoice, after which paying is disabled.
    prompter.answer(PromptAnswer::Yes);
    dialog.btnSchrappen->click();
    QCOMPARE(dialog.invoices().size(), 0);
    QVERIFY(!dialog.btnBetalen->isEnabled());
    dialog.tabs->setCurrentIndex(TCreditDlg::RecordPage);
    prompter.answer(PromptAnswer::Yes);
    dialog.btnSchrappen->click();
    QCOMPARE(dialog.creditors().size(), 0);
    // An empty LedgerProblems result means the journal still balances after paying and deleting.
    QCOMPARE(LedgerProblems(db.connection()), QString());
    Q_UNUSED(id);
}

void TestCreditorWindows::openInvoicesWindowMarksAndBooks()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    // A record id of 0 makes SaveCreditor add a new creditor.
    Creditor creditor{0, "Drukkerij Jansen", "Zeist", "1234567", {}, {}, {}, {}, {}};
    QString error;
    QVERIFY(SaveCreditor(db.connection(), creditor, &error));
    enterInvoice(db.connection(), "Drukkerij Jansen", "F-1", "50.00");
    enterInvoice(db.connection(), "Drukkerij Jansen", "F-2", "25.50");
    TOpenFactDlg dialog;
    QCOMPARE(dialog.invoices().size(), 2);
    // Processing stays disabled until at least one invoice is marked.
    QVERIFY(!dialog.btnVerwerken->isEnabled());
    // Row 1 holds F-2, whose 25.50 appears as "25,50" with a decimal comma once marked.
    dialog.grid->setCurrentCell(1, 1);
    dialog.btnMerken->click();
    QCOMPARE(dialog.lblPosten->text(), QStringLiteral("Posten: 1"));
    QCOMPARE(dialog.edtBedrag->text(), QStringLiteral("25,50"));
    QVERIFY(dialog.btnVerwerken->isEnabled());
    // Marking all gives 50.00 + 25.50 = 75,50.
    dialog.btnAllesMerken->click();
    QCOMPARE(dialog.lblTotaal->text(), QStringLiteral("75,50"));
    dialog.btnMerktekensVerwijderen->click();
    QCOMPARE(dialog.lblPosten->text(), QStringLiteral("Posten: 0"));
    QVERIFY(!dialog.btnVerwerken->isEnabled());
    dialog.btnAllesMerken->click();
    // Yes confirms processing; the summary joins count and total with a carriage return inside one
    // message, which is why the search text holds "\r".
    prompter.answer(PromptAnswer::Yes);
    dialog.btnVerwerken->click();
    QVERIFY2(prompter.texts().join('\n').contains("Aantal betalingen: 2\rTotaal bedrag: 75,50"),
             qPrintable(prompter.texts().join('|')));
    // Booked invoices leave the open list, and bank account 110 is credited with the 75.50 paid.
    QCOMPARE(dialog.invoices().size(), 0);
    QCOMPARE(RekeningSaldo(db.connection(), "110"), Amount("-75.50"));
    QCOMPARE(LedgerProblems(db.connection()), QString());
}

void TestCreditorWindows::openInvoicesWindowWritesPaymentFile()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    // Both settings are written through the stored procedure before the dialog is built.
    QVERIFY(CallProcedure(db.connection(), "SP_INSTELLINGEN_UPD", {"LICENTIE", "REKNRLIC", "0123456789"}).ok);
    QVERIFY(CallProcedure(db.connection(), "SP_INSTELLINGEN_UPD", {"DIVERSEN", "TESTPRODUCTIEBET", "1"}).ok);
    Creditor creditor{0, "Drukkerij Jansen", "Zeist", "1234567", {}, {}, {}, {}, {}};
    QString error;
    QVERIFY(SaveCreditor(db.connection(), creditor, &error));
    enterInvoice(db.connection(), "Drukkerij Jansen", "F-1", "50.00");
    const QString path = target.path();
    // Replaces the static folder prompt: only the "Plaats van het bestand" caption gets the target
    // folder, any other caption returns false as if cancelled.
    TOpenFactDlg::folderQuestion() = [path](QWidget *, const QString &caption, const QString &, QString &folder) {
        if (caption != QStringLiteral("Plaats van het bestand"))
            return false;
        folder = path;
        return true;
    };
    QList<int> printed;
    // Replaces the static print hook so each call records its mode and invoice count; {1, 1} below
    // means one print in mode 1 of one invoice.
    TOpenFactDlg::printer() = [&](QWidget *, int mode, const QList<PurchaseInvoice> &invoices, const QStringList &) {
        printed << mode << int(invoices.size());
    };
    TOpenFactDlg dialog;
    dialog.btnAllesMerken->click();
    dialog.tabs->setCurrentIndex(TOpenFactDlg::FilePage);
    // On the file page processing waits for a description and a paying account as well as marks.
    QVERIFY(!dialog.btnVerwerken->isEnabled());
    dialog.edtOmschrijving->setText("Betalingen januari");
    dialog.edtBankreknr->setText("123456789");
    dialog.chkVerwerkingslijst->setChecked(true);
    QVERIFY(dialog.btnVerwerken->isEnabled());
    dialog.btnVerwerken->click();
    QVERIFY2(prompter.lastText().contains("CLIEOP03.001"), qPrintable(prompter.texts().join('|')));
    QCOMPARE(printed, QList<int>({1, 1}));
    // Writing the file does not book the invoice as paid, so it stays listed with its file number
    // 1 in column 6.
    QCOMPARE(dialog.invoices().size(), 1);
    QCOMPARE(dialog.grid->item(0, 6)->text(), QStringLiteral("1"));
    // Filtering by file number: number 2 lists nothing, number 1 lists the invoice again.
    dialog.rbBestand->setChecked(true);
    dialog.spnBestnr->setValue(2);
    QCOMPARE(dialog.invoices().size(), 0);
    dialog.spnBestnr->setValue(1);
    QCOMPARE(dialog.invoices().size(), 1);
    // The hook captures the local list by reference, so it is cleared before that list goes out of
    // scope.
    TOpenFactDlg::printer() = nullptr;
}

QTEST_MAIN(TestCreditorWindows)
#include "tst_creditorwindows.moc"
