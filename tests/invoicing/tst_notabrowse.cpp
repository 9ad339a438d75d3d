/*
 * Tests the per-member invoice list window and the invoice deletion rules behind it. The Club
 * fixture adds two members, posts two invoices for member 1 and one for member 2, and sets the
 * member dataset on record 1, so a new window opens on Aalders. Moving that dataset's cursor makes
 * an open window show the other member. init pins today to 1 March 2027. Prompts go through the
 * scripted prompter, and modal dialogs are answered in whenModalShown hooks.
 */
#include "ModalDialogs.h"
#include "ProcessingFixture.h"

#include "invoicing/InvoiceList.h"
#include "invoicing/ui/NotaBrowse.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

class TestNotaBrowse : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetToday(QDate(2027, 3, 1)); }
    void cleanup() { SetToday(QDate()); }

    void showsTheCardsMemberAndFollowsTheCard();
    void hiddenColumns_data();
    void hiddenColumns();
    void collectiveDeleteChecksEveryInvoice_data();
    void collectiveDeleteChecksEveryInvoice();
    void collectiveDeleteFromTheWindowAsksWhichInvoices();
    void singleDeleteAsksAndDeletes();
    void reversingAnUnpaidInvoiceSaysSo();
    void toggleOpensAndClosesTheList();
    void screenshot();
};

namespace {

// first (50.00) and second (20.00) belong to member 1 and other (35.00) to member 2. Each keeps
// the record id that MakePostedInvoice returned, for locating or paying it later.
struct Club : ProcessingFixture
{
    Club()
    {
        addMember(connection(), {1, QStringLiteral("Aalders"), QStringLiteral("J")});
        addMember(connection(), {2, QStringLiteral("Bosman"), QStringLiteral("J")});
        first = MakePostedInvoice(connection(), 1, "50.00", QStringLiteral("Contributie"), 1);
        second = MakePostedInvoice(connection(), 1, "20.00", QStringLiteral("Inschrijving"), 2);
        other = MakePostedInvoice(connection(), 2, "35.00", QStringLiteral("Contributie"), 3);
        leden.OpenMemberDataset(leden.MutatieLeden);
        // The member dataset must sit on a card before a window is built, because the window lists
        // that card's invoices.
        leden.MutatieLeden.locate(QStringLiteral("RECORD_ID"), {1});
    }
    QString first, second, other;
};

} // namespace

// With 10.00 paid on first, the open total is 40 + 20 = 60,00 over 2 rows.
void TestNotaBrowse::showsTheCardsMemberAndFollowsTheCard()
{
    Club club;
    QVERIFY(PayInvoice(club.connection(), club.first, "10.00"));
    TNotaBrowse list(*club.boekhouding, club.leden);
    QCOMPARE(TNotaBrowse::instance(), &list);
    QCOMPARE(list.invoiceGrid()->model()->rowCount(), 2);
    QCOMPARE(list.windowTitle(), QStringLiteral("Nota's van J. Aalders").replace("J. ", "A. "));
    QCOMPARE(list.totalLabel()->text(), QStringLiteral("Totaal openstaand bedrag 60,00"));
    QVERIFY(list.deleteButton()->isEnabled());
    QVERIFY(list.lineGrid()->isHidden());
    list.detailsButton()->click();
    QVERIFY(!list.lineGrid()->isHidden());

    // Only the member dataset moves here. The window follows to Bosman by itself: 1 row, 35,00
    // open.
    QVERIFY(club.leden.MutatieLeden.locate(QStringLiteral("RECORD_ID"), {2}));
    QCOMPARE(list.invoiceGrid()->model()->rowCount(), 1);
    QCOMPARE(list.totalLabel()->text(), QStringLiteral("Totaal openstaand bedrag 35,00"));
    QVERIFY(list.windowTitle().endsWith(QStringLiteral("Bosman")));
}

// Switching bookkeeping off hides REKNR1, REKNR2, BET_REKNR and GEBOEKT. Switching VAT off hides
// BTW_CODE1, BTW_CODE2, SUB3 and SUB4. REKNR3 and REKNR4 show only when both are on.
void TestNotaBrowse::hiddenColumns_data()
{
    QTest::addColumn<bool>("bookkeeping");
    QTest::addColumn<bool>("vat");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("both") << true << true << QStringList();
    QTest::newRow("bookkeeping only") << true << false
                                      << QStringList{"REKNR3", "REKNR4", "BTW_CODE1", "BTW_CODE2", "SUB3", "SUB4"};
    QTest::newRow("vat only") << false << true
                              << QStringList{"REKNR1", "REKNR2", "BET_REKNR", "GEBOEKT", "REKNR3", "REKNR4"};
    QTest::newRow("neither") << false << false << QStringList{"REKNR1", "REKNR2",    "BET_REKNR", "GEBOEKT", "REKNR3",
                                                              "REKNR4", "BTW_CODE1", "BTW_CODE2", "SUB3",    "SUB4"};
}

void TestNotaBrowse::hiddenColumns()
{
    QFETCH(bool, bookkeeping);
    QFETCH(bool, vat);
    QFETCH(QStringList, hidden);
    // Both lists are sorted, so the column order is not part of what is checked.
    QStringList got = HiddenInvoiceColumns(bookkeeping, vat);
    got.sort();
    hidden.sort();
    QCOMPARE(got, hidden);
}

// With the paid choice only the fully paid invoice goes. With the all choice the unpaid invoice
// goes too, but the half-paid one is refused and counted in refused.
void TestNotaBrowse::collectiveDeleteChecksEveryInvoice_data()
{
    QTest::addColumn<int>("choice");
    QTest::addColumn<QStringList>("left");
    QTest::addColumn<int>("refused");
    // paid: fully paid; open: nothing paid; part: half paid (posted).
    QTest::newRow("paid invoices") << int(CollectiveDeleteChoice::PaidInvoices) << QStringList{"open", "part"} << 0;
    QTest::newRow("all invoices") << int(CollectiveDeleteChoice::AllInvoices) << QStringList{"part"} << 1;
}

void TestNotaBrowse::collectiveDeleteChecksEveryInvoice()
{
    QFETCH(int, choice);
    QFETCH(QStringList, left);
    QFETCH(int, refused);
    ProcessingFixture club;
    addMember(club.connection(), {1, QStringLiteral("Aalders"), QStringLiteral("J")});
    const QString paid = MakePostedInvoice(club.connection(), 1, "10.00", QStringLiteral("paid"), 1);
    MakePostedInvoice(club.connection(), 1, "20.00", QStringLiteral("open"), 2);
    const QString part = MakePostedInvoice(club.connection(), 1, "30.00", QStringLiteral("part"), 3);
    QVERIFY(PayInvoice(club.connection(), paid, "10.00"));
    QVERIFY(PayInvoice(club.connection(), part, "15.00"));

    const CollectiveDeleteResult result =
        DeleteInvoicesOfMember(club.connection(), ReadBookkeepingSettings(), QStringLiteral("1"),
                               CollectiveDeleteChoice(choice), QStringLiteral("Aalders, J."));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.refused.size(), refused);
    QStringList kept;
    QSqlQuery query = club.connection().query();
    QVERIFY(query.exec(QStringLiteral("SELECT NOTAOMSCHR FROM NOTA ORDER BY NOTAOMSCHR")));
    while (query.next())
        kept << query.value(0).toString().trimmed();
    QCOMPARE(kept, left);
    // An empty LedgerProblems text shows the deletions left the ledger consistent.
    QCOMPARE(LedgerProblems(club.connection()), QString());
}

// first is paid in full. The hook picks the rbBetaald option, so only first goes: member 1 keeps
// second, and member 2's invoice stays.
void TestNotaBrowse::collectiveDeleteFromTheWindowAsksWhichInvoices()
{
    Club club;
    QVERIFY(PayInvoice(club.connection(), club.first, "50.00"));
    TNotaBrowse list(*club.boekhouding, club.leden);
    QString title;
    whenModalShown([&title](QWidget *dialog) {
        // The group box title names the member whose invoices the dialog offers to delete.
        title = dialog->findChild<QGroupBox *>() ? dialog->findChild<QGroupBox *>()->title() : QString();
        dialog->findChild<QRadioButton *>(QStringLiteral("rbBetaald"))->setChecked(true);
        static_cast<QDialog *>(dialog)->accept();
    });
    list.collectiveDeleteButton()->click();
    QCOMPARE(title, QStringLiteral("Nota's van A. Aalders"));
    QCOMPARE(InvoiceCount(club.connection(), QStringLiteral("LID_RECID = '1'")), 1);
    QCOMPARE(list.invoiceGrid()->model()->rowCount(), 1);
    QCOMPARE(InvoiceCount(club.connection(), QStringLiteral("LID_RECID = '2'")), 1);
}

// The Nota cursor is put on second. After No the prompt text holds the name, amount, open amount
// and description separated by \r, and all 3 invoices remain. After Yes, 2 remain and the window
// shows first alone, 50,00 open.
void TestNotaBrowse::singleDeleteAsksAndDeletes()
{
    Club club;
    TNotaBrowse list(*club.boekhouding, club.leden);
    QVERIFY(club.boekhouding->Nota.locate(QStringLiteral("NOTA_RECID"), {club.second}));
    club.prompter.answer(PromptAnswer::No);
    list.deleteButton()->click();
    QCOMPARE(club.prompter.lastText(), QStringLiteral("Naam: Aalders, A.\rBedrag: 20,00\rOpenstaand: 20,00\r"
                                                      "Omschrijving: Inschrijving\rNota verwijderen?"));
    QCOMPARE(InvoiceCount(club.connection()), 3);
    club.prompter.answer(PromptAnswer::Yes);
    list.deleteButton()->click();
    QCOMPARE(InvoiceCount(club.connection()), 2);
    QCOMPARE(list.invoiceGrid()->model()->rowCount(), 1);
    QCOMPARE(list.totalLabel()->text(), QStringLiteral("Totaal openstaand bedrag 50,00"));
    QCOMPARE(LedgerProblems(club.connection()), QString());
}

void TestNotaBrowse::reversingAnUnpaidInvoiceSaysSo()
{
    Club club;
    TNotaBrowse list(*club.boekhouding, club.leden);
    // No invoice has been paid, so reversing shows the stored NotPaid message.
    list.reverseButton()->click();
    QCOMPARE(club.prompter.lastText(), StoredMessageText(QStringLiteral("NotPaid")));
}

// ToggleInvoiceList opens the list as one subwindow of the host's QMdiArea, and a second call
// closes it.
void TestNotaBrowse::toggleOpensAndClosesTheList()
{
    Club club;
    QWidget host;
    auto *area = new QMdiArea(&host);
    ToggleInvoiceList(&host);
    QVERIFY(TNotaBrowse::instance());
    QCOMPARE(area->subWindowList().size(), 1);
    ToggleInvoiceList(&host);
    // QTRY keeps handling events until the instance is gone, as it may clear only after the close
    // is processed.
    QTRY_VERIFY(!TNotaBrowse::instance());
}

void TestNotaBrowse::screenshot()
{
    // The file is saved as a path built from the variable plus "/notabrowse.png".
    const QString folder = qEnvironmentVariable("QUORIX_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("QUORIX_SCREENSHOTS not set");
    Club club;
    QVERIFY(PayInvoice(club.connection(), club.first, "10.00"));
    TNotaBrowse list(*club.boekhouding, club.leden);
    list.resize(760, 320);
    list.detailsButton()->click();
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QVERIFY(list.grab().save(folder + QStringLiteral("/notabrowse.png")));
}

QTEST_MAIN(TestNotaBrowse)
#include "tst_notabrowse.moc"
