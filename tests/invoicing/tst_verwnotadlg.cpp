/*
 * Drives the invoice-processing dialog TVerwNotaDlg against a scratch club of two members and five
 * posted invoices of 12.50, reaching its widgets through accessor methods and answering its
 * questions through the fixture's scripted prompter. Today's date is pinned for every test so the
 * date defaults can be checked exactly. Nested modal dialogs, such as the start-number question
 * and the card list, are handled by whenModalShown callbacks registered before the click that
 * opens them. Outcomes are checked in the database: the UITDRAAI and BETAALD columns, the KENMERK
 * table and the next payment reference.
 */
#include "../sepa/SepaSchemas.h"
#include "ModalDialogs.h"
#include "ProcessingFixture.h"

#include "core/QrxSysteemVar.h"
#include "invoicing/PaymentReferences.h"
#include "invoicing/ui/KenmerkDlg.h"
#include "invoicing/ui/VerwNotaDlg.h"
#include "sepa/SepaSettings.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

class TestVerwNotaDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Every test runs with today pinned to 1 March 2027; the collection and SEPA pages are
    // expected to default to 8 March from it.
    void init() { SetToday(QDate(2027, 3, 1)); }
    // Hands SetToday a null date after each test, undoing the pin set in init.
    void cleanup() { SetToday(QDate()); }

    void pagesAndTheirControls_data();
    void pagesAndTheirControls();
    void exportPreselectsCsvAndNeedsAFile();
    void donationModeEnablesTheStripText();
    void cardTextsAreRestoredAndStored();
    void combinationMemoHoldsAtMost22Lines();
    void screenOutputChangesNothing();
    void printedCardsAreNumberedAndProcessed();
    void cancellingTheNumbersProcessesNothing();
    void testPagePrintsAndStaysOpen();
    void nothingFoundSaysSo();
    void directDebitPageNeedsTheCollectionAccount();
    void directDebitPageWritesATestFile();
    void sepaPageWritesAValidFileAndListsWhoIsLeftOut();
    void screenshot();

private:
    // Scratch data location, set in initTestCase, so whatever is stored under the user data
    // directory stays inside it.
    QTemporaryDir dataHome;
    // Receives the PDFs the tests print, so that their sizes can be checked.
    QTemporaryDir output;
};

namespace {

// Two members and five posted invoices of 12.50 each. Because i % 2 alternates the member, member
// 1 gets invoices 0, 2 and 4 and member 2 gets invoices 1 and 3, for a total of 62.50.
struct Club : ProcessingFixture
{
    Club()
    {
        addMember(connection(), {1, QStringLiteral("Zwart"), QStringLiteral("J")});
        addMember(connection(), {2, QStringLiteral("Aalders"), QStringLiteral("J")});
        for (int i = 0; i < 5; ++i)
            invoices << MakePostedInvoice(connection(), 1 + i % 2, "12.50", QStringLiteral("Contributie"), i);
    }
    QStringList invoices;
};

// Lists every payment reference stored in KENMERK, sorted, so a test can compare the whole table
// at once; an empty list means none was issued.
QStringList references(Connection &connection)
{
    QStringList list;
    QSqlQuery query = connection.query();
    query.exec(QStringLiteral("SELECT BETKENMERK FROM KENMERK ORDER BY BETKENMERK"));
    while (query.next())
        list << query.value(0).toString();
    return list;
}

} // namespace

void TestVerwNotaDlg::initTestCase()
{
    // Points XDG_DATA_HOME at the scratch folder for the whole run, so files stored under the user
    // data location are written there.
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
}

void TestVerwNotaDlg::pagesAndTheirControls_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("cardOptions"); // Kix, reminder, donation, combination, export
    QTest::addColumn<bool>("output");
    QTest::addColumn<bool>("testPage");
    QTest::addColumn<bool>("list");
    // Each row gives the page index, the expected window title and which control groups that page
    // enables. Only the acceptgiro page offers the card options, and only the letters page has no
    // list option.
    QTest::newRow("acceptgiro") << 0 << "Acceptgirokaarten" << true << true << true << true;
    QTest::newRow("direct debit") << 1 << "Incassobestand" << false << false << false << true;
    QTest::newRow("receipts") << 2 << "Kaskwitanties" << false << true << true << true;
    QTest::newRow("letters") << 3 << "Notafacturen" << false << true << true << false;
    QTest::newRow("sepa direct debit") << 4 << "SEPA-incasso" << false << false << false << true;
}

void TestVerwNotaDlg::pagesAndTheirControls()
{
    QFETCH(int, page);
    QFETCH(QString, caption);
    QFETCH(bool, cardOptions);
    QFETCH(bool, output);
    QFETCH(bool, testPage);
    QFETCH(bool, list);
    Club club;
    // A collection account is set so the direct-debit page can be shown; without one, switching to
    // it is refused.
    SysVars().SetClubData(TQrxSysteemVar::ClubItem::CollectionAccount, QStringLiteral("0123456789"));
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    // Export and donation are ticked while still on the acceptgiro page, so the checks after the
    // switch show which pages keep these choices and which drop them.
    dialog.exportChoice()->setChecked(true);
    dialog.donationChoice()->setChecked(true);
    dialog.setPage(ProcessingPage(page));
    QCOMPARE(dialog.windowTitle(), caption);
    // All five card options follow one flag: enabled on the acceptgiro page and disabled
    // everywhere else.
    for (QWidget *widget :
         {static_cast<QWidget *>(dialog.kixBox()), static_cast<QWidget *>(dialog.reminderBox()),
          static_cast<QWidget *>(dialog.donationChoice()), static_cast<QWidget *>(dialog.combinationBox()),
          static_cast<QWidget *>(dialog.exportChoice())})
        QCOMPARE(widget->isEnabled(), cardOptions);
    // Other pages fall back to invoices and, from export, to the screen.
    QCOMPARE(dialog.donationChoice()->isChecked(), cardOptions);
    QCOMPARE(dialog.exportChoice()->isChecked(), cardOptions);
    // Screen and printer output exist only where the row says so; the two direct-debit pages
    // produce files instead.
    QCOMPARE(dialog.screenChoice()->isEnabled(), output);
    QCOMPARE(dialog.printerChoice()->isEnabled(), output);
    // Exporting disables the test page on the acceptgiro page.
    QCOMPARE(dialog.testPageBox()->isEnabled(), testPage && !cardOptions);
    QCOMPARE(dialog.listBox()->isEnabled(), list);
    // With export ticked, the invoice selection button is expected to be disabled on the
    // acceptgiro page and enabled on every other page.
    QCOMPARE(dialog.invoiceSelectionButton()->isEnabled(), !cardOptions);
}

void TestVerwNotaDlg::exportPreselectsCsvAndNeedsAFile()
{
    Club club;
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    QVERIFY(dialog.okButton()->isEnabled());
    // Format 1 is not chosen yet; ticking export selects it.
    QVERIFY(!dialog.formatChoice(1)->isChecked());
    dialog.exportChoice()->setChecked(true);
    QVERIFY(dialog.formatChoice(1)->isChecked());
    QVERIFY(dialog.exportFileEdit()->text().isEmpty());
    // With export chosen and no file name, OK stays disabled until a path is typed.
    QVERIFY(!dialog.okButton()->isEnabled());
    dialog.exportFileEdit()->setText(QStringLiteral("/tmp/kaarten.csv"));
    QVERIFY(dialog.okButton()->isEnabled());
    // Going to the screen and back to export empties the file name again, so an earlier path is
    // not reused.
    dialog.screenChoice()->setChecked(true);
    dialog.exportChoice()->setChecked(true);
    QVERIFY(dialog.exportFileEdit()->text().isEmpty());
}

void TestVerwNotaDlg::donationModeEnablesTheStripText()
{
    Club club;
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    // By default the strip text and the first card line are off while the second line is editable;
    // donation mode switches the first two on.
    QVERIFY(!dialog.stripEdit()->isEnabled());
    QVERIFY(!dialog.cardLine1Edit()->isEnabled());
    QVERIFY(dialog.cardLine2Edit()->isEnabled());
    dialog.donationChoice()->setChecked(true);
    QVERIFY(dialog.stripEdit()->isEnabled());
    QVERIFY(dialog.cardLine1Edit()->isEnabled());
}

void TestVerwNotaDlg::cardTextsAreRestoredAndStored()
{
    Club club;
    {
        // The dialog lives in its own scope so its destructor runs before the checks below; the
        // texts are expected to be stored by then.
        TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
        // Item 0 of the field combo is blank and more than five items follow it, so index 3 is a
        // real field.
        QVERIFY(dialog.cardFieldCombo()->itemText(0).isEmpty());
        QVERIFY(dialog.cardFieldCombo()->count() > 5);
        dialog.stripEdit()->setText(QStringLiteral("Contributie"));
        dialog.cardLine2Edit()->setText(QStringLiteral("Graag voor 1 april"));
        dialog.cardFieldCombo()->setCurrentIndex(3);
    }
    // The second card line is read straight from the system variables, section OlaTeksten, key
    // Kaart2.
    QCOMPARE(SysVars().GetString(QStringLiteral("OlaTeksten"), QStringLiteral("Kaart2"), QString()),
             QStringLiteral("Graag voor 1 april"));
    // A fresh dialog is expected to read back the stored strip text and field choice.
    TVerwNotaDlg again(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    QCOMPARE(again.stripEdit()->text(), QStringLiteral("Contributie"));
    QCOMPARE(again.cardFieldCombo()->currentIndex(), 3);
}

void TestVerwNotaDlg::combinationMemoHoldsAtMost22Lines()
{
    Club club;
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    // An empty memo shows a single space rather than nothing.
    QCOMPARE(dialog.combinationMemo()->toPlainText(), QStringLiteral(" "));
    QStringList lines;
    // Twenty-three lines are pasted, one over the limit.
    for (int i = 1; i <= 23; ++i)
        lines << QStringLiteral("regel %1").arg(i);
    dialog.combinationMemo()->setPlainText(lines.join(u'\n'));
    QCOMPARE(club.prompter.lastText(), QStringLiteral("Maximum aantal regels is 22."));
    QCOMPARE(dialog.combinationMemo()->document()->blockCount(), 22);
    dialog.saveCombinationText();
    QVERIFY(ReadFormText(CombinationTextFile).endsWith(QStringLiteral("regel 22")));
    // The donation text is a file of its own.
    dialog.donationChoice()->setChecked(true);
    QCOMPARE(dialog.combinationMemo()->toPlainText(), QStringLiteral(" "));
}

void TestVerwNotaDlg::screenOutputChangesNothing()
{
    Club club;
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    const QString pdf = output.filePath(QStringLiteral("scherm.pdf"));
    // The PDF file takes the place of the real output, so what screen output produces can be
    // measured as a file.
    dialog.setPdfFileName(pdf);
    // With the test page off, OK goes on to select invoices instead of printing a test sheet.
    dialog.testPageBox()->setChecked(false);
    // Answers Yes to the found-items question. Lines in the prompter's texts are separated by
    // carriage returns.
    club.prompter.answer(PromptAnswer::Yes);
    dialog.okButton()->click();
    // 5 items of 12.50 give the total of 62,50, written with a decimal comma.
    QVERIFY2(club.prompter.texts().contains(QStringLiteral("Gevonden posten: 5\rTotaalbedrag: 62,50\rDoorgaan?")),
             qPrintable(club.prompter.texts().join(u'\n')));
    QVERIFY(QFile(pdf).size() > 0);
    QCOMPARE(dialog.lastRows().size(), 5);
    // Screen output leaves every invoice unprinted (UITDRAAI = 0), issues no reference, keeps the
    // next reference at 1 and does not accept the dialog.
    QCOMPARE(InvoiceCount(club.connection(), QStringLiteral("UITDRAAI = 0")), 5);
    QCOMPARE(references(club.connection()), QStringList());
    QCOMPARE(NextPaymentReference(), 1);
    QVERIFY(dialog.result() != QDialog::Accepted);
}

void TestVerwNotaDlg::printedCardsAreNumberedAndProcessed()
{
    Club club;
    // Seeds the last used reference as 800; the start-number question is expected to offer it as
    // its default.
    SysVars().SetString(QStringLiteral("Contributie"), QStringLiteral("LastKenmerk"), QStringLiteral("800"));
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    const QString pdf = output.filePath(QStringLiteral("kaarten.pdf"));
    dialog.setPdfFileName(pdf);
    dialog.testPageBox()->setChecked(false);
    dialog.printerChoice()->setChecked(true);
    club.prompter.answer(PromptAnswer::Yes);
    QString shownDefault;
    QStringList shownCards;
    // The first modal is the start-number question: its edtNummer field is read, overwritten with
    // 1000, and the card-dialog callback is queued before OK opens that dialog.
    whenModalShown([&](QWidget *question) {
        auto *number = question->findChild<QLineEdit *>(QStringLiteral("edtNummer"));
        shownDefault = number->text();
        number->setText(QStringLiteral("1000"));
        whenModalShown([&](QWidget *cards) {
            auto *dialog = qobject_cast<TKenmerkDlg *>(cards);
            for (int row = 0; row < dialog->cardList()->count(); ++row)
                shownCards << dialog->cardList()->item(row)->text();
            // The fourth card jammed: its number goes to the last card.
            dialog->cardList()->item(3)->setSelected(true);
            // Row 3 is the fourth card. It is taken out, then selected again before Place all and
            // OK.
            dialog->takeOutButton()->click();
            dialog->cardList()->clearSelection();
            dialog->cardList()->item(3)->setSelected(true);
            dialog->placeAllButton()->click();
            dialog->okButton()->click();
        });
        question->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    dialog.okButton()->click();
    QCOMPARE(shownDefault, QStringLiteral("800"));
    QCOMPARE(shownCards.size(), 5);
    // The first listed card carries the chosen start number 1000.
    QCOMPARE(shownCards[0], QStringLiteral("      1000 Aalders, A."));
    // All five references, 1000 to 1004, are stored despite the jam, and the next one becomes
    // 1005.
    QCOMPARE(references(club.connection()), (QStringList{"1000", "1001", "1002", "1003", "1004"}));
    QCOMPARE(NextPaymentReference(), 1005);
    // Printing marks all five invoices as printed.
    QCOMPARE(InvoiceCount(club.connection(), QStringLiteral("UITDRAAI = 1")), 5);
    QVERIFY(QFile(pdf).size() > 0);
    // Besides the cards, a processing list goes to a PDF named after the cards file with
    // -verwerkingslijst appended.
    QVERIFY(QFile(output.filePath(QStringLiteral("kaarten-verwerkingslijst.pdf"))).size() > 0);
    QVERIFY(club.prompter.texts().contains(
        QStringLiteral("Er zal een verwerkingslijst worden afgedrukt\rZet het juiste papier in de printer")));
    QVERIFY2(club.prompter.lastText() == QStringLiteral("Aantal posten: 5\rTotaalbedrag: 62,50"),
             qPrintable(club.prompter.texts().join(u'\n')));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The ledger checks report no problems after processing.
    QCOMPARE(LedgerProblems(club.connection()), QString());
}

void TestVerwNotaDlg::cancellingTheNumbersProcessesNothing()
{
    Club club;
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    dialog.setPdfFileName(output.filePath(QStringLiteral("geannuleerd.pdf")));
    dialog.testPageBox()->setChecked(false);
    dialog.printerChoice()->setChecked(true);
    club.prompter.answer(PromptAnswer::Yes);
    // The start-number question is confirmed with its default, and the card dialog that follows is
    // rejected.
    whenModalShown([&](QWidget *question) {
        whenModalShown([&](QWidget *cards) { static_cast<QDialog *>(cards)->reject(); });
        question->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    dialog.okButton()->click();
    // Rejecting the cards leaves no references, keeps the next reference at 1 and leaves all
    // invoices unprinted.
    QCOMPARE(references(club.connection()), QStringList());
    QCOMPARE(NextPaymentReference(), 1);
    QCOMPARE(InvoiceCount(club.connection(), QStringLiteral("UITDRAAI = 0")), 5);
}

void TestVerwNotaDlg::testPagePrintsAndStaysOpen()
{
    Club club;
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    const QString pdf = output.filePath(QStringLiteral("proef.pdf"));
    dialog.setPdfFileName(pdf);
    dialog.printerChoice()->setChecked(true);
    // The test page is ticked by default; with the printer chosen, OK prints only that sheet.
    QVERIFY(dialog.testPageBox()->isChecked());
    dialog.okButton()->click();
    QVERIFY(QFile(pdf).size() > 0);
    // No question is asked, nothing is processed and the dialog stays open for the real run.
    QCOMPARE(club.prompter.texts(), QStringList());
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(InvoiceCount(club.connection(), QStringLiteral("UITDRAAI = 0")), 5);
}

void TestVerwNotaDlg::nothingFoundSaysSo()
{
    Club club;
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    // With the test page off, the receipts page finds none of the fixture's invoices and reports
    // this through the prompter.
    dialog.setPage(ProcessingPage::Receipts);
    dialog.testPageBox()->setChecked(false);
    dialog.okButton()->click();
    QVERIFY(club.prompter.lastText().startsWith(QStringLiteral("Geen enkele nota voldoet aan de opgegeven")));
}

void TestVerwNotaDlg::directDebitPageNeedsTheCollectionAccount()
{
    Club club;
    SysVars().SetClubData(TQrxSysteemVar::ClubItem::CollectionAccount, QString());
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    // Tab 1 is the direct-debit tab. Selecting it with no account puts the dialog back on the
    // acceptgiro tab and shows the stored NoRekNrInc message.
    dialog.tabs()->setCurrentIndex(1);
    QCOMPARE(dialog.page(), ProcessingPage::Acceptgiro);
    QCOMPARE(dialog.tabs()->currentIndex(), 0);
    QCOMPARE(club.prompter.lastText(), StoredMessageText(QStringLiteral("NoRekNrInc")));
}

void TestVerwNotaDlg::directDebitPageWritesATestFile()
{
    Club club;
    Ini().vereniging.verenigingsNaam = QStringLiteral("Sportvereniging De Oefenclub");
    Ini().vereniging.vestigingsPlaats = QStringLiteral("Amersfoort");
    SysVars().SetClubData(TQrxSysteemVar::ClubItem::CollectionAccount, QStringLiteral("0123456789"));
    // All members pay by direct debit from an account number, so all five invoices are expected to
    // be found.
    QVERIFY(club.run(QStringLiteral("UPDATE LEDEN SET BETAALWIJZE = 'I', BGNUMMER = '0987654321'")));
    QTemporaryDir target;
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    dialog.setPage(ProcessingPage::Collection);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Incassobestand"));
    QVERIFY(!dialog.testPageBox()->isEnabled());
    // With today pinned at 1 March, the collection date defaults to 8 March.
    QCOMPARE(dialog.collectionDateEdit()->date(), QDate(2027, 3, 8));
    dialog.collectionFolderEdit()->setText(target.path());
    dialog.collectionDescriptionEdit()->setText(QStringLiteral("Contributie 2027"));
    dialog.listBox()->setChecked(false);
    // Two Yes answers are queued in the order the dialog asks: first the found-items question,
    // then the test-file warning.
    club.prompter.answer(PromptAnswer::Yes); // Gevonden posten
    club.prompter.answer(PromptAnswer::Yes); // testbestand
    dialog.okButton()->click();
    QVERIFY2(
        club.prompter.texts().contains(QStringLiteral("Er zal een testbestand worden aangemaakt. Wilt u doorgaan?")),
        qPrintable(club.prompter.texts().join(u'\n')));
    // The target folder holds at least one file afterwards, and the last message reports 5 items
    // and 62,50.
    QVERIFY2(!QDir(target.path()).entryList(QDir::Files).isEmpty(), qPrintable(club.prompter.texts().join(u'\n')));
    QCOMPARE(club.prompter.lastText(), QStringLiteral("Aantal posten: 5\rTotaalbedrag: 62,50"));
    // A test file books nothing.
    QCOMPARE(InvoiceCount(club.connection(), QStringLiteral("BETAALD = 0")), 5);
}

void TestVerwNotaDlg::sepaPageWritesAValidFileAndListsWhoIsLeftOut()
{
    Club club;
    Ini().vereniging.verenigingsNaam = QStringLiteral("Sportvereniging De Oefenclub");
    // The SEPA page needs no ClieOp03 account, and its tab stands beside that page's.
    SysVars().SetClubData(TQrxSysteemVar::ClubItem::CollectionAccount, QString());
    // The SEPA creditor data are written through WriteSepaClubSettings; on refusal, error explains
    // why.
    SepaClubSettings sepa;
    sepa.collectionIban = QStringLiteral("NL91ABNA0417164300");
    sepa.collectionBic = QStringLiteral("ABNANL2A");
    sepa.creditorId = QStringLiteral("NL79ZZZ999999990000");
    QString error;
    QVERIFY2(WriteSepaClubSettings(sepa, &error), qPrintable(error));
    // Member 1 has an IBAN and no old account number; member 2 has neither.
    QVERIFY(club.run(QStringLiteral("UPDATE LEDEN SET BETAALWIJZE = 'I', BGNUMMER = NULL")));
    QVERIFY(club.run(QStringLiteral("UPDATE LEDEN SET IBAN = 'NL20INGB0001234567', BIC = 'INGBNL2A' WHERE LIDNR = 1")));
    // Every mandate is marked as signed.
    QVERIFY(club.run(QStringLiteral("UPDATE MANDAAT SET ONDERTEKEND = '2020-01-01'")));
    QTemporaryDir target;
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    // Tab index and page number differ here: tab 2 opens the SEPA page, whose page number is 4.
    dialog.tabs()->setCurrentIndex(2);
    QCOMPARE(dialog.page(), ProcessingPage::SepaCollection);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("SEPA-incasso"));
    QCOMPARE(dialog.sepaDateEdit()->date(), QDate(2027, 3, 8));
    dialog.sepaFolderEdit()->setText(target.path());
    QVERIFY(!dialog.okButton()->isEnabled()); // a description is needed
    dialog.sepaDescriptionEdit()->setText(QStringLiteral("Contributie 2027"));
    QVERIFY(dialog.okButton()->isEnabled());
    dialog.listBox()->setChecked(false);
    club.prompter.answer(PromptAnswer::Yes); // Gevonden posten
    club.prompter.answer(PromptAnswer::Yes); // testbestand
    dialog.okButton()->click();
    // Exactly one file is written.
    const QStringList files = QDir(target.path()).entryList(QDir::Files);
    QVERIFY2(files.size() == 1, qPrintable(club.prompter.texts().join(u'\n')));
    // Only member 1's three invoices go in (3 × 12.50 = 37,50). Member 2's two invoices are listed
    // as left out, each ending in ": geen IBAN", and the messages mention them as Niet opgenomen
    // (2).
    QCOMPARE(club.prompter.lastText(), QStringLiteral("Aantal posten: 3\rTotaalbedrag: 37,50"));
    QCOMPARE(dialog.sepaLeftOut().size(), 2);
    QVERIFY2(dialog.sepaLeftOut().first().endsWith(QStringLiteral(": geen IBAN")),
             qPrintable(dialog.sepaLeftOut().join(u'\n')));
    QVERIFY(club.prompter.texts().join(u'\n').contains(QStringLiteral("Niet opgenomen (2)")));
    QFile file(QDir(target.path()).filePath(files.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    // The file must validate against the pain.008.001.02 schema, hold one transaction per included
    // invoice and carry member 1's IBAN.
    const QString errors = schemaErrors(xml, QStringLiteral("pain.008.001.02.xsd"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QCOMPARE(xml.count("<DrctDbtTxInf>"), 3);
    QVERIFY(xml.contains("<IBAN>NL20INGB0001234567</IBAN>"));
    // A test file books nothing and leaves the mandates first.
    QCOMPARE(InvoiceCount(club.connection(), QStringLiteral("BETAALD = 0")), 5);
    // A test file moves no mandate to RCUR.
    QCOMPARE(
        QueryValue(club.connection(), QStringLiteral("SELECT COUNT(*) FROM MANDAAT WHERE VOLGORDE = 'RCUR'")).toInt(),
        0);
}

void TestVerwNotaDlg::screenshot()
{
    // Runs only when QUORIX_SCREENSHOTS names a folder; otherwise the test is skipped.
    const QString folder = qEnvironmentVariable("QUORIX_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("QUORIX_SCREENSHOTS not set");
    Club club;
    TVerwNotaDlg dialog(club.systeem.Selectie, club.leden, *club.boekhouding, nullptr);
    dialog.stripEdit()->setText(QStringLiteral("Contributie"));
    dialog.cardLine2Edit()->setText(QStringLiteral("Graag voor 1 april betalen"));
    dialog.show();
    // Waits until the window is exposed before grabbing it.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("verwnotadlg.png"))));
    // A second image shows the SEPA page with sample text filled in.
    dialog.setPage(ProcessingPage::SepaCollection);
    dialog.sepaDescriptionEdit()->setText(QStringLiteral("Contributie 2027"));
    dialog.sepaFolderEdit()->setText(QStringLiteral("/home/penningmeester/Quorix/Transit"));
    QVERIFY(dialog.grab().save(QDir(folder).filePath(QStringLiteral("verwnotadlg-sepa.png"))));
}

QTEST_MAIN(TestVerwNotaDlg)
#include "tst_verwnotadlg.moc"
