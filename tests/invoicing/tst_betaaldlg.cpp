/*
 * Drives the receipts dialog TBetaalDlg in its typed and file modes against a Club fixture, with
 * today fixed at 10 January 2027. Typed tests fill ReceiptGrid cells with type and leave them with
 * tab, so the dialog looks up the reference. File tests write a VERWINFO or camt.053 file into a
 * temporary folder. They press OK once with the default action to check it, then again after
 * choosing rbVerwerken to book it. ScriptedPrompter collects every message and supplies the
 * answers, printing is diverted into printed(), and outcomes are read back from the database and
 * from LedgerProblems.
 */
#include "Camt053Builder.h"
#include "ModalDialogs.h"
#include "ReceiptFixture.h"

#include "core/QrxSysteemVar.h"
#include "invoicing/CollectionBooking.h"
#include "invoicing/ui/BetaalDlg.h"
#include "invoicing/ui/DiskNrsDlg.h"
#include "printing/PrintJob.h"
#include "sepa/SepaSettings.h"
#include "sepa/SepaText.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Lists printed, by title.
QStringList &printed()
{
    // A function-local static outlives each test; init clears it, so every comparison sees only
    // the current test's prints.
    static QStringList titles;
    return titles;
}

QString cell(const QTableWidget *grid, int row, int column)
{
    // A cell that was never filled has no item; it reads as an empty string.
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

void type(QTableWidget *grid, int row, int column, const QString &text)
{
    // QTableWidget::item is null for a cell never set, so an item is created first. The cell is
    // then made current, so the following tab leaves from it.
    if (!grid->item(row, column))
        grid->setItem(row, column, new QTableWidgetItem);
    grid->item(row, column)->setText(text);
    grid->setCurrentCell(row, column);
}

void tab(QTableWidget *grid)
{
    // The grid gets focus before the key is sent, as it would have during real typing.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
}

} // namespace

class TestBetaalDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set once for the whole run: each list is recorded by title and reported as printed, so
        // no printer or preview is involved.
        TBetaalDlg::printList() = [](PrintJob &job, QWidget *) {
            printed() << job.title();
            return true;
        };
    }
    void init()
    {
        // Today lies after the 2 January invoice date used by Club and after the 8 January
        // collection booking in the camt.053 test; cleanup clears it again.
        SetToday(QDate(2027, 1, 10));
        printed().clear();
    }
    void cleanup() { SetToday(QDate()); }

    void theGridOffersTheOpenAmountAndTheNextReference();
    void anUnknownReferenceIsReplacedByTheNextNumber();
    void answeringNoKeepsTheTypedReceipts();
    void deleteAsksAndRemovesTheRow();
    void aFileIsCheckedThenProcessed();
    void aFileBookedBeforeShowsTheFileNumbers();
    void withoutCollectionAccountTheWindowDoesNotOpen();
    void aBankStatementShowsWhatBecomesOfEachItem();
    void aClubWithOnlyAnIbanReadsBankStatements();

private:
    void setClubAccount(Club &club, const QString &account)
    {
        Q_UNUSED(club);
        // Stores the club's collection account in SysVars. Without it, and without a SEPA IBAN,
        // canOpen refuses, as withoutCollectionAccountTheWindowDoesNotOpen shows.
        QVERIFY(SysVars().SetClubData(TQrxSysteemVar::ClubItem::CollectionAccount, account));
    }
};

void TestBetaalDlg::theGridOffersTheOpenAmountAndTheNextReference()
{
    Club club;
    setClubAccount(club, clubAccount);
    // Part of C was paid at the desk; its references stay.
    QVERIFY(RunStatement(club.db.connection(), QStringLiteral("UPDATE NOTA SET BETAALD = 10 WHERE NOTA_RECID = ?"),
                         {club.c.notaRecId}));
    ScriptedPrompter prompter;
    TBetaalDlg dialog(TBetaalDlg::Mode::Typed, club.db.connection());
    QVERIFY(dialog.canOpen());
    dialog.show();
    ReceiptGrid *grid = dialog.grid();
    // The grid opens with the first reference already proposed.
    QCOMPARE(cell(grid, 0, 0), QStringLiteral("1000001"));
    grid->setCurrentCell(0, 0);
    // Leaving a known reference fills the open amount and the member name. It also adds a row
    // proposing the next reference and moves the cursor there.
    tab(grid);
    QCOMPARE(cell(grid, 0, 1), QStringLiteral("50,00"));
    QCOMPARE(cell(grid, 0, 2), QStringLiteral("Lid1, A."));
    QCOMPARE(grid->rowCount(), 2);
    QCOMPARE(cell(grid, 1, 0), QStringLiteral("1000002"));
    QCOMPARE(grid->currentRow(), 1);
    type(grid, 1, 0, QStringLiteral("1000003"));
    tab(grid);
    // The open amount is the invoice less BETAALD: 30,00 − 10,00 = 20,00.
    QCOMPARE(cell(grid, 1, 1), QStringLiteral("20,00"));
    // Two items: 50,00 + 20,00 = 70,00.
    QCOMPARE(dialog.totalsLabel()->text(), QStringLiteral("Aantal posten: 2       Totaalbedrag: 70,00"));
    // Known references raise no message at all.
    QVERIFY(prompter.shown().isEmpty());
}

void TestBetaalDlg::anUnknownReferenceIsReplacedByTheNextNumber()
{
    Club club;
    setClubAccount(club, clubAccount);
    ScriptedPrompter prompter;
    TBetaalDlg dialog(TBetaalDlg::Mode::Typed, club.db.connection());
    dialog.show();
    ReceiptGrid *grid = dialog.grid();
    // 1234567 matches no reference. NotFound is shown, the cell gets the number plus one (1234568)
    // and no row is added.
    type(grid, 0, 0, QStringLiteral("1234567"));
    tab(grid);
    QCOMPARE(prompter.lastText(), StoredMessageText(QStringLiteral("NotFound")));
    QCOMPARE(cell(grid, 0, 0), QStringLiteral("1234568"));
    QCOMPARE(grid->rowCount(), 1);
    // An eight-digit number raises MaxKenmerk instead and the typed text stays as it is.
    type(grid, 0, 0, QStringLiteral("12345678"));
    tab(grid);
    QCOMPARE(prompter.lastText(), StoredMessageText(QStringLiteral("MaxKenmerk")));
    QCOMPARE(cell(grid, 0, 0), QStringLiteral("12345678"));
}

void TestBetaalDlg::answeringNoKeepsTheTypedReceipts()
{
    Club club;
    setClubAccount(club, clubAccount);
    ScriptedPrompter prompter;
    TBetaalDlg dialog(TBetaalDlg::Mode::Typed, club.db.connection());
    dialog.show();
    ReceiptGrid *grid = dialog.grid();
    grid->setCurrentCell(0, 0);
    tab(grid); // 1000001, 50,00
    type(grid, 1, 0, QStringLiteral("1000001"));
    tab(grid); // the same reference again: booked unallocated
    // OK asks before booking a receipt it cannot allocate. Answered No, the dialog stays open with
    // result 0, the grid keeps its values and A is not paid.
    prompter.answer(PromptAnswer::No);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), 0);
    QCOMPARE(cell(grid, 0, 1), QStringLiteral("50,00"));
    QCOMPARE(club.paid(club.a), Money());

    // Answered Yes, A is paid once and the repeated receipt goes into the journal as one unknown
    // 50.00 line. The processing list is printed and the ledger checks show no problems.
    prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(club.paid(club.a), Amount("50.00"));
    QCOMPARE(printed(), QStringList{QStringLiteral("VERWERKINGSLIJST ONTVANGSTEN")});
    const QStringList lines = JournalLines(club.db.connection());
    QVERIFY2(lines.contains(QStringLiteral("130|K|50.00|110|! Onbekend               |/Ola||Nota onbekend")),
             qPrintable(lines.join(u'\n')));
    QCOMPARE(LedgerProblems(club.db.connection()), QString());
}

void TestBetaalDlg::deleteAsksAndRemovesTheRow()
{
    Club club;
    setClubAccount(club, clubAccount);
    ScriptedPrompter prompter;
    TBetaalDlg dialog(TBetaalDlg::Mode::Typed, club.db.connection());
    dialog.show();
    ReceiptGrid *grid = dialog.grid();
    grid->setCurrentCell(0, 0);
    tab(grid);
    // The second row holds the proposed next reference with no amount yet.
    QCOMPARE(grid->rowCount(), 2);
    grid->setCurrentCell(0, 0);
    prompter.answer(PromptAnswer::Yes);
    // Delete asks for confirmation first. With Yes the current row goes, the proposed row moves up
    // and the totals drop to zero items.
    QTest::keyClick(grid, Qt::Key_Delete);
    QCOMPARE(prompter.lastText(), QStringLiteral("Regel verwijderen?"));
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(cell(grid, 0, 0), QStringLiteral("1000002"));
    QCOMPARE(dialog.totalsLabel()->text(), QStringLiteral("Aantal posten: 0       Totaalbedrag: 0,00"));
}

void TestBetaalDlg::aFileIsCheckedThenProcessed()
{
    Club club;
    setClubAccount(club, clubAccount);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("verwinfo")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file name is lowercase here and is still found in the folder. Payment 9999999 matches no
    // invoice and is counted as unknown, yet it is among the three to book.
    file.write(verwInfo(1, {{1000001, 5000}, {1000002, 2500}, {9999999, 700}}));
    file.close();
    ScriptedPrompter prompter;
    TBetaalDlg dialog(TBetaalDlg::Mode::File, club.db.connection());
    dialog.show();
    dialog.findChild<QLineEdit *>(QStringLiteral("edtMap"))->setText(folder.path());
    // The first OK runs the default action, a check. The dialog stays open, the counts are shown,
    // all three payments are listed and nothing is paid.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompter.lastText(),
             QStringLiteral("Aantal betalingen gevonden: 3\nAantal te boeken betalingen: 3\nAantal "
                            "onbekende betalingen: 1"));
    QCOMPARE(dialog.receiptList()->rowCount(), 3);
    QCOMPARE(club.paid(club.a), Money());

    // Choosing rbVerwerken and pressing OK again books the same file and closes the dialog as
    // accepted.
    dialog.findChild<QRadioButton *>(QStringLiteral("rbVerwerken"))->setChecked(true);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(club.paid(club.a), Amount("50.00"));
    QCOMPARE(club.paid(club.b), Amount("25.00"));
    QCOMPARE(printed(), QStringList{QStringLiteral("VERWERKINGSLIJST BETAALBESTAND")});
    QCOMPARE(LedgerProblems(club.db.connection()), QString());
    // The chosen folder is remembered in the settings with a trailing slash.
    QCOMPARE(SysVars().GetString(QStringLiteral("Betalingen"), QStringLiteral("BetaalPad"), QString()),
             folder.path() + u'/');
}

void TestBetaalDlg::aFileBookedBeforeShowsTheFileNumbers()
{
    Club club;
    setClubAccount(club, clubAccount);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("VERWINFO")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(verwInfo(1, {{1000001, 5000}}));
    file.close();
    // File number 1 is booked first through the fixture. The file in the folder has the same
    // number but other payments, so it counts as already processed.
    QVERIFY(club.run(verwInfo(1, {{1000002, 2500}})).booked);
    ScriptedPrompter prompter;
    TBetaalDlg dialog(TBetaalDlg::Mode::File, club.db.connection());
    dialog.show();
    dialog.findChild<QLineEdit *>(QStringLiteral("edtMap"))->setText(folder.path());
    dialog.findChild<QRadioButton *>(QStringLiteral("rbVerwerken"))->setChecked(true);
    int shownRows = -1;
    // When the file-number window opens, the hook records how many rows it lists and accepts it,
    // so the modal loop ends.
    whenModalShown([&shownRows](QWidget *window) {
        if (auto *numbers = qobject_cast<TDiskNrsDlg *>(window)) {
            shownRows = numbers->rows().recordCount();
            numbers->accept();
        }
    });
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(shownRows, 1);
    QVERIFY2(prompter.texts().join(u'\n').contains(QStringLiteral("al verwerkt")),
             qPrintable(prompter.texts().join(u'\n')));
    // A stays unpaid: the repeated file number stops the booking even though its payments are new.
    QCOMPARE(club.paid(club.a), Money());
}

void TestBetaalDlg::withoutCollectionAccountTheWindowDoesNotOpen()
{
    // Neither a collection account nor SEPA settings are stored, so the window refuses to open and
    // shows NoLicRekNr.
    Club club;
    ScriptedPrompter prompter;
    TBetaalDlg dialog(TBetaalDlg::Mode::File, club.db.connection());
    QVERIFY(!dialog.canOpen());
    QCOMPARE(prompter.lastText(), StoredMessageText(QStringLiteral("NoLicRekNr")));
}

void TestBetaalDlg::aBankStatementShowsWhatBecomesOfEachItem()
{
    Club club;
    setClubAccount(club, clubAccount);
    SepaClubSettings sepa;
    sepa.collectionIban = QStringLiteral("NL44RABO0123456789");
    QString error;
    QVERIFY2(WriteSepaClubSettings(sepa, &error), qPrintable(error));
    // B was collected with a production file.
    ClieOpRow collected;
    collected.invoiceId = club.b.notaRecId;
    collected.amount = Amount("25.00");
    // B is booked as collected on 8 January, so it already counts as paid before the statement is
    // read.
    QVERIFY(BookCollections(club.db.connection(), {collected}, QDate(2027, 1, 8)).ok);

    const auto transaction = [](const char *amount, const QString &endToEnd, const QString &reference = QString(),
                                const QString &reason = QString()) {
        Camt053::Transaction item;
        item.amount = Amount(amount);
        item.endToEndId = endToEnd;
        item.paymentReference = reference;
        item.returnReason = reason;
        item.name = QStringLiteral("Betaler");
        return item;
    };
    const auto entry = [](Camt053::EntryKind kind, const QList<Camt053::Transaction> &items) {
        Camt053::Entry result;
        result.kind = kind;
        result.transactions = items;
        return result;
    };
    Camt053::Statement statement;
    statement.iban = sepa.collectionIban;
    statement.id = QStringLiteral("20270109-1");
    // Six transactions in all, each becoming one list row in this order. Collection and return
    // items carry the invoice's SEPA identifier; the 50.00 transfer carries payment reference
    // 1000001; the 7.00 transfer and the 12.00 payment carry neither.
    statement.entries = {
        entry(Camt053::EntryKind::CollectionBatch, {transaction("25.00", SepaIdentifier(club.b.notaRecId)),
                                                    transaction("30.00", SepaIdentifier(club.c.notaRecId))}),
        entry(Camt053::EntryKind::Transfer, {transaction("50.00", {}, QStringLiteral("1000001"))}),
        entry(Camt053::EntryKind::Transfer, {transaction("7.00", {})}),
        entry(Camt053::EntryKind::ReturnedCollection,
              {transaction("25.00", SepaIdentifier(club.b.notaRecId), {}, QStringLiteral("AM04"))}),
        entry(Camt053::EntryKind::Payment, {transaction("12.00", {})}),
    };
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("afschrift 9 januari.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(Camt053::Build(statement));
    file.close();

    ScriptedPrompter prompter;
    TBetaalDlg dialog(TBetaalDlg::Mode::File, club.db.connection());
    dialog.show();
    auto *statementEdit = dialog.findChild<QLineEdit *>(QStringLiteral("edtAfschrift"));
    // The statement field appears only once rbCamt053 is chosen, and the folder field is hidden
    // then.
    QVERIFY(!statementEdit->isVisible());
    dialog.findChild<QRadioButton *>(QStringLiteral("rbCamt053"))->setChecked(true);
    QVERIFY(statementEdit->isVisible());
    QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("edtMap"))->isVisible());
    statementEdit->setText(path);
    // Checking reads the statement and reports per item; the counts for collections already booked
    // and for returns are both 1.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QVERIFY2(prompter.lastText().contains(QStringLiteral("Aantal bevestigde incasso's (al geboekt): 1")),
             qPrintable(prompter.texts().join(u'\n')));
    QVERIFY(prompter.lastText().contains(QStringLiteral("Aantal storno's (nota weer open): 1")));
    QTableWidget *list = dialog.receiptList();
    QCOMPARE(list->rowCount(), 6);
    const QStringList outcomes{cell(list, 0, 5), cell(list, 1, 5), cell(list, 2, 5),
                               cell(list, 3, 5), cell(list, 4, 5), cell(list, 5, 5)};
    QCOMPARE(outcomes,
             (QStringList{QStringLiteral("incasso bevestigd (al geboekt)"), QStringLiteral("op nota (incasso)"),
                          QStringLiteral("op nota"), QStringLiteral("niet toegewezen: geen kenmerk"),
                          QStringLiteral("storno AM04 (onvoldoende saldo): nota weer open"),
                          QStringLiteral("niet geboekt: afschrijving")}));
    // A returned collection is listed as a negative amount.
    QCOMPARE(cell(list, 4, 3), QStringLiteral("-25,00"));
    QVERIFY2(dialog.totalsLabel()->text().contains(QStringLiteral("Storno's: 1 (25,00)")),
             qPrintable(dialog.totalsLabel()->text()));
    // Checking books nothing: B still shows its earlier collection and A nothing.
    QCOMPARE(club.paid(club.b), Amount("25.00"));
    QCOMPARE(club.paid(club.a), Money());

    dialog.findChild<QRadioButton *>(QStringLiteral("rbVerwerken"))->setChecked(true);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // Processing pays A by the transfer and C by the collection batch. The return reopens B, so
    // its paid amount is back to nothing.
    QCOMPARE(club.paid(club.a), Amount("50.00"));
    QCOMPARE(club.paid(club.b), Money());
    QCOMPARE(club.paid(club.c), Amount("30.00"));
    QCOMPARE(printed(), QStringList{QStringLiteral("VERWERKINGSLIJST BETAALBESTAND")});
    QCOMPARE(LedgerProblems(club.db.connection()), QString());
}

void TestBetaalDlg::aClubWithOnlyAnIbanReadsBankStatements()
{
    Club club;
    // Only a SEPA collection IBAN is stored, with no collection account, yet the window opens.
    SepaClubSettings sepa;
    sepa.collectionIban = QStringLiteral("NL44RABO0123456789");
    QString error;
    QVERIFY2(WriteSepaClubSettings(sepa, &error), qPrintable(error));
    ScriptedPrompter prompter;
    TBetaalDlg dialog(TBetaalDlg::Mode::File, club.db.connection());
    QVERIFY(dialog.canOpen());
    dialog.show();
    QVERIFY(dialog.findChild<QRadioButton *>(QStringLiteral("rbCamt053"))->isChecked());
    // With only an IBAN, bank statements are preselected and the other file types are not offered.
    for (const char *name : {"rbVerwInfo", "rbTelebankieren", "rbGiro"})
        QVERIFY2(!dialog.findChild<QRadioButton *>(QString::fromLatin1(name))->isVisible(), name);
    // Without a file chosen nothing is read.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(prompter.lastText(), QStringLiteral("Kies het bestand met het bankafschrift."));
}

QTEST_MAIN(TestBetaalDlg)
#include "tst_betaaldlg.moc"
