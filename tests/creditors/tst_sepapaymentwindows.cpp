/*
 * Tests two creditor windows against a fresh bookkeeping database per test: the creditor dialog's
 * IBAN handling, and the open-invoices dialog writing a SEPA payment file. For the creditor
 * dialog, the IBAN and BIC are offered from a giro number, a wrong IBAN is explained and refused,
 * and a valid one is shown grouped and stored without spaces. For the open-invoices dialog,
 * invoices are entered through enterInvoice and the folder question is replaced. The test then
 * checks the written XML against the pain.001.001.03 schema and the file number shown in the grid.
 * initTestCase must run first: it redirects XDG_DATA_HOME to a temporary directory, fixes today's
 * date and sets the club name used by both windows.
 */
#include "../bookkeeping/BookkeepingFixture.h"
#include "../sepa/SepaSchemas.h"

#include "bookkeeping/ManualEntry.h"
#include "creditors/Creditors.h"
#include "creditors/PurchaseInvoices.h"
#include "creditors/ui/CreditDlg.h"
#include "creditors/ui/OpenFactDlg.h"
#include "sepa/Iban.h"
#include "sepa/SepaSettings.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Procedures.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// Posts one purchase-invoice entry dated 15 January 2026 on account 140, with the same amount in
// topCredit and in its single row on account 410, then reads back FACTUURID from the CREDNOTA row
// whose KENMERK is the invoice number. A failed post is only printed with qWarning, so the test is
// not stopped here.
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

class TestSepaPaymentWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void creditorWindowEditsTheIban();
    void openInvoicesWindowWritesTheSepaFile();

private:
    // Home for XDG_DATA_HOME, so settings such as the SEPA club settings are written here and not
    // in the user's own data location.
    QTemporaryDir data;
    // Folder handed back by the replaced folder question; the SEPA file must appear here.
    QTemporaryDir target;
};

void TestSepaPaymentWindows::initTestCase()
{
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    // Today is fixed at 1 February 2026, after the invoice date of 15 January and before the
    // execution date of 3 February used below.
    SetToday(QDate(2026, 2, 1));
    Ini().vereniging.verenigingsNaam = QStringLiteral("Sportvereniging De Oefenclub");
}

void TestSepaPaymentWindows::creditorWindowEditsTheIban()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    TCreditDlg dialog;
    dialog.btnToevoegen->click();
    dialog.edtNaam->setText("Catering Smit");
    dialog.edtPlaats->setText("Zeist");
    // A giro number: its IBAN and BIC are offered in the empty fields.
    dialog.edtBgnummer->setText("1234567");
    // setText does not emit editingFinished, so the signal is emitted by hand to run the dialog's
    // check as if the user left the field.
    emit dialog.edtBgnummer->editingFinished();
    // The dialog was given only the seven digits, so the expected IBAN comes from the P-prefixed,
    // zero-padded form of that number.
    const QString giroIban = GiroNumberToIban("P001234567");
    QCOMPARE(dialog.edtIban->text(), FormatIban(giroIban));
    QCOMPARE(dialog.edtBic->text(), GiroBankBic());
    QVERIFY(dialog.lblIbanNotice->text().contains("afgeleid van het gironummer"));
    QVERIFY(dialog.Opslaan());
    // The stored IBAN has no spaces; the edit field and grid column 6 show the same IBAN through
    // FormatIban.
    QCOMPARE(dialog.creditors().first().iban, giroIban);
    QCOMPARE(dialog.edtIban->text(), FormatIban(giroIban));
    QCOMPARE(dialog.grdCrediteuren->item(0, 6)->text(), FormatIban(giroIban));

    // A typed IBAN of another creditor is not replaced by the offer, and a
    // wrong one is explained at once and refused on saving.
    dialog.btnToevoegen->click();
    dialog.edtNaam->setText("Drukkerij Jansen");
    dialog.edtPlaats->setText("Utrecht");
    // Lower case, and check digits 92 where 91 (used below) is the valid pair for the same
    // account.
    dialog.edtIban->setText("nl92abna0417164300");
    emit dialog.edtIban->editingFinished();
    QVERIFY2(dialog.lblIbanNotice->text().contains("controlecijfers kloppen niet"),
             qPrintable(dialog.lblIbanNotice->text()));
    // A giro number typed after an IBAN must leave the typed IBAN as it is, even though it is
    // wrong.
    dialog.edtBgnummer->setText("7654321");
    emit dialog.edtBgnummer->editingFinished();
    QCOMPARE(dialog.edtIban->text(), QStringLiteral("nl92abna0417164300"));
    // The refusal is shown through the prompter, and the dialog stays in the Adding state so the
    // entry can be corrected without losing it.
    QVERIFY(!dialog.Opslaan());
    QVERIFY2(prompter.lastText().contains("controlecijfers kloppen niet"), qPrintable(prompter.lastText()));
    QCOMPARE(dialog.state(), TCreditDlg::State::Adding);
    // Corrected, it is shown grouped by four and stored without spaces.
    dialog.edtIban->setText("nl91abna0417164300");
    emit dialog.edtIban->editingFinished();
    // Once valid, the text is upper-cased and grouped by four, and the notice is cleared.
    QCOMPARE(dialog.edtIban->text(), QStringLiteral("NL91 ABNA 0417 1643 00"));
    QCOMPARE(dialog.lblIbanNotice->text(), QString());
    QVERIFY(dialog.Opslaan());
    QCOMPARE(QueryValue(db.connection(), "SELECT IBAN FROM CREDITR WHERE NAAM = 'Drukkerij Jansen'").toString(),
             QStringLiteral("NL91ABNA0417164300"));
    // Browsing shows each creditor's own IBAN.
    dialog.select(0);
    QCOMPARE(dialog.edtIban->text(), FormatIban(giroIban));
    // After going back to the first creditor, the IBAN field is read-only because the dialog is
    // browsing, not editing.
    QVERIFY(dialog.edtIban->isReadOnly());
}

void TestSepaPaymentWindows::openInvoicesWindowWritesTheSepaFile()
{
    BookkeepingDatabase db;
    ScriptedPrompter prompter;
    SepaClubSettings club;
    club.paymentsIban = QStringLiteral("NL44RABO0123456789");
    club.paymentsBic = QStringLiteral("RABONL2U");
    QString error;
    QVERIFY2(WriteSepaClubSettings(club, &error), qPrintable(error));
    // The expected message below says "bestandsnummer 4", which ties the file number to the
    // CLIEOPDISKNR value set here.
    QVERIFY(CallProcedure(db.connection(), "SP_INSTELLINGEN_UPD", {"DIVERSEN", "TESTPRODUCTIEBET", "1"}).ok);
    QVERIFY(CallProcedure(db.connection(), "SP_INSTELLINGEN_UPD", {"CLIEOP", "CLIEOPDISKNR", "4"}).ok);
    // The printer has an IBAN and BIC; the caterer has only the fourth field filled and no IBAN,
    // so its invoice must be left out of the file.
    Creditor printer{0, "Drukkerij Jansen", "Zeist", "", {}, {}, {}, "NL91ABNA0417164300", "ABNANL2A"};
    Creditor caterer{0, "Catering Smit", "Zeist", "0123456789", {}, {}, {}, {}, {}};
    QVERIFY2(SaveCreditor(db.connection(), printer, &error), qPrintable(error));
    QVERIFY2(SaveCreditor(db.connection(), caterer, &error), qPrintable(error));
    enterInvoice(db.connection(), "Drukkerij Jansen", "F-10", "121.00");
    enterInvoice(db.connection(), "Catering Smit", "C-77", "30.00");

    const QString path = target.path();
    QStringList asked;
    // Replaces the folder dialog with a lambda that records the caption and text, answers with the
    // target folder and returns true, so no window opens.
    TOpenFactDlg::folderQuestion() = [&](QWidget *, const QString &caption, const QString &text, QString &folder) {
        asked << caption << text;
        folder = path;
        return true;
    };
    TOpenFactDlg dialog;
    // The club payment IBAN from the saved SEPA settings is shown grouped by four.
    QCOMPARE(dialog.lblSepaRekening->text(), QStringLiteral("NL44 RABO 0123 4567 89"));
    dialog.btnAllesMerken->click();
    dialog.tabs->setCurrentIndex(TOpenFactDlg::SepaPage);
    // Processing is disabled before the description and execution date are filled in, and enabled
    // once both are set.
    QVERIFY(!dialog.btnVerwerken->isEnabled());
    dialog.edtSepaOmschrijving->setText("Betalingen januari");
    dialog.edtUitvoeringsdatum->setDate(QDate(2026, 2, 3));
    QVERIFY(dialog.btnVerwerken->isEnabled());
    dialog.btnVerwerken->click();

    QCOMPARE(asked.value(0), QStringLiteral("Plaats van het SEPA-bestand"));
    // The question counts every marked invoice, before any are dropped: 121,00 + 30,00 = 151,00,
    // with the lines separated by \r.
    QVERIFY2(asked.value(1).contains("Aantal betalingen: 2\rTotaal bedrag: 151,00"), qPrintable(asked.join('|')));
    const QStringList files = QDir(path).entryList({"*.xml"}, QDir::Files);
    QCOMPARE(files.size(), 1);
    const QString file = QDir(path).filePath(files.first());
    const QString shown = prompter.lastText();
    // The result counts only the printer's invoice (1 payment, 121,00) and lists the caterer's
    // 30,00 invoice as left out for lacking an IBAN.
    QVERIFY2(shown.contains(file) && shown.contains("1 betaling(en), totaal 121,00") &&
                 shown.contains("bestandsnummer 4") && shown.contains("Niet opgenomen (1)") &&
                 shown.contains("Catering Smit, factuur C-77 (30,00): de crediteur heeft geen IBAN"),
             qPrintable(shown));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // An empty result from schemaErrors means the written XML validated against pain.001.001.03.
    QCOMPARE(schemaErrors(written.readAll(), QStringLiteral("pain.001.001.03.xsd")), QString());
    // The paid invoice shows the file's number; both stay open to be booked.
    QCOMPARE(dialog.invoices().size(), 2);
    // Writing the file books nothing: both invoices stay in the list, and only F-10 shows the file
    // number 4 in column 6.
    for (int row = 0; row < dialog.invoices().size(); ++row)
        QCOMPARE(dialog.grid->item(row, 6)->text(),
                 dialog.invoices().at(row).reference == "F-10" ? QStringLiteral("4") : QString());
}

QTEST_MAIN(TestSepaPaymentWindows)
#include "tst_sepapaymentwindows.moc"
