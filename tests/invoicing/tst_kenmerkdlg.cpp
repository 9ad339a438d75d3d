/*
 * Tests the payment-reference helpers and the dialog that renumbers printed cards. A card's
 * display text is a ten-character right-aligned number followed by the name, and fiveCards builds
 * five such cards numbered 1000 to 1004. The dialog tests click buttons and compare list texts
 * with numbers(). ReferenceSlots is also driven directly to show how take out and place move
 * numbers between the cards and the pool. The last two tests use a database fixture with
 * transactions to check how ClaimPaymentReferences moves the counter, refuses numbers already in
 * use and blocks a second connection.
 */
#include "ProcessingFixture.h"

#include "core/QrxSysteemVar.h"
#include "invoicing/PaymentReferences.h"
#include "invoicing/ui/KenmerkDlg.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

class TestKenmerkDlg : public QObject
{
    Q_OBJECT

private slots:
    void displayAndNumber();
    void rangeCheck_data();
    void rangeCheck();
    void takingOutOneCardDisablesOkUntilPlaced();
    void placingFillsBlankSlotsInPoolOrder();
    void placingStopsWhenNoBlankSlotIsLeft();
    void resetRestoresTheNumbering();
    void claimMovesTheCounterAndRefusesLiveReferences();
    void claimWaitsForAnotherWorkstation();
};

namespace {

QStringList fiveCards()
{
    QStringList cards;
    const QStringList names{"Aalders, A.", "Bosman, B.", "Claes, C.", "Dekker, D.", "Eerens, E."};
    for (int i = 0; i < names.size(); ++i)
        cards << ReferenceDisplay(1000 + i, names[i]);
    return cards;
}

// The first ten characters hold the number column, so a card whose number was taken out reads as
// "".
QStringList items(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text().left(10).trimmed();
    return texts;
}

} // namespace

void TestKenmerkDlg::displayAndNumber()
{
    // The number is right-aligned in ten characters, then comes a space. A zero number becomes ten
    // blanks, and ReferenceOfDisplay reads those blanks back as 0.
    QCOMPARE(ReferenceDisplay(1000, QStringLiteral("Aalders, A.")), QStringLiteral("      1000 Aalders, A."));
    QCOMPARE(ReferenceDisplay(0, QStringLiteral("X")), QStringLiteral("           X"));
    QCOMPARE(ReferenceOfDisplay(QStringLiteral("   9999999 X")), 9999999);
    QCOMPARE(ReferenceOfDisplay(QStringLiteral("           X")), 0);
}

void TestKenmerkDlg::rangeCheck_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("ok");
    // References must fit in seven digits. A start of 9999995 with 5 cards ends at 9999999, while
    // 9999996 would end at 10000000. A start of 0 is refused.
    QTest::newRow("first") << qint64(1) << 5 << true;
    QTest::newRow("zero") << qint64(0) << 5 << false;
    QTest::newRow("last fits") << qint64(9999995) << 5 << true;
    QTest::newRow("one beyond") << qint64(9999996) << 5 << false;
}

void TestKenmerkDlg::rangeCheck()
{
    QFETCH(qint64, start);
    QFETCH(int, count);
    QFETCH(bool, ok);
    QCOMPARE(ReferenceRangeError(start, count).isEmpty(), ok);
}

void TestKenmerkDlg::takingOutOneCardDisablesOkUntilPlaced()
{
    // Taking a card out moves its number to the pool and blanks its slot. OK stays disabled while
    // any number waits in the pool.
    TKenmerkDlg dialog(fiveCards());
    QCOMPARE(items(dialog.cardList()), (QStringList{"1000", "1001", "1002", "1003", "1004"}));
    QCOMPARE(dialog.poolList()->count(), 0);
    QVERIFY(dialog.okButton()->isEnabled());
    dialog.cardList()->item(2)->setSelected(true);
    dialog.takeOutButton()->click();
    QCOMPARE(items(dialog.poolList()), QStringList{"1002"});
    QCOMPARE(items(dialog.cardList()), (QStringList{"1000", "1001", "", "1003", "1004"}));
    QVERIFY(!dialog.okButton()->isEnabled());
    dialog.poolList()->item(0)->setSelected(true);
    dialog.placeButton()->click();
    QVERIFY(dialog.okButton()->isEnabled());
    QCOMPARE(dialog.numbers(), (QList<qint64>{1000, 1001, 1002, 1003, 1004}));
}

void TestKenmerkDlg::placingFillsBlankSlotsInPoolOrder()
{
    TKenmerkDlg dialog(fiveCards());
    // A card jammed: the third and fourth lose their numbers and the same
    // numbers go back on from the top, in the pool's (sorted) order.
    dialog.cardList()->item(3)->setSelected(true);
    dialog.cardList()->item(2)->setSelected(true);
    dialog.takeOutButton()->click();
    QCOMPARE(items(dialog.poolList()), (QStringList{"1002", "1003"}));
    dialog.cardList()->clearSelection();
    // With no card selected, placing starts from the first card, so the pool's numbers fill the
    // blank slots top down.
    dialog.placeAllButton()->click();
    QCOMPARE(dialog.numbers(), (QList<qint64>{1000, 1001, 1002, 1003, 1004}));
    QVERIFY(dialog.okButton()->isEnabled());

    // Taking all out and placing from the third card leaves the first two blank.
    dialog.takeOutAllButton()->click();
    QCOMPARE(dialog.poolList()->count(), 5);
    dialog.cardList()->item(2)->setSelected(true);
    dialog.placeAllButton()->click();
    // Placing from the third card fills only slots from there on: 1000 to 1002 land on cards 3 to
    // 5, the two earlier cards stay blank, and 1003 and 1004 remain in the pool.
    QCOMPARE(dialog.numbers(), (QList<qint64>{0, 0, 1000, 1001, 1002}));
    QCOMPARE(items(dialog.poolList()), (QStringList{"1003", "1004"}));
    QVERIFY(!dialog.okButton()->isEnabled());
}

void TestKenmerkDlg::placingStopsWhenNoBlankSlotIsLeft()
{
    ReferenceSlots cards(fiveCards());
    // Takes out 1000 and 1004, then places pool entries 0 and 1 starting at card 4. Only card 4 is
    // blank from there on, so it gets 1000, card 0 stays blank and 1004 stays in the pool.
    cards.takeOut({0, 4});
    cards.place({0, 1}, 4);
    QCOMPARE(cards.numbers(), (QList<qint64>{0, 1001, 1002, 1003, 1000}));
    QCOMPARE(cards.poolTexts(), QStringList{QStringLiteral("      1004")});
    // Taking a blank card out moves nothing.
    cards.takeOut({0});
    QCOMPARE(cards.poolSize(), 1);
}

void TestKenmerkDlg::resetRestoresTheNumbering()
{
    TKenmerkDlg dialog(fiveCards());
    dialog.takeOutAllButton()->click();
    // Reset puts every card back on its first number and empties the pool, even after all numbers
    // were taken out.
    dialog.resetButton()->click();
    QCOMPARE(dialog.poolList()->count(), 0);
    QCOMPARE(dialog.numbers(), (QList<qint64>{1000, 1001, 1002, 1003, 1004}));
}

void TestKenmerkDlg::claimMovesTheCounterAndRefusesLiveReferences()
{
    ProcessingFixture club;
    addMember(club.connection(), {1, QStringLiteral("Aalders"), QStringLiteral("J")});
    const QString invoice = MakePostedInvoice(club.connection(), 1, "10.00", QStringLiteral("Contributie"));
    // A fresh fixture starts the counter at 1.
    QCOMPARE(NextPaymentReference(), 1);
    {
        Transaction transaction(club.connection());
        QString error;
        // Claims 1000 to 1004 and registers 1003 for a real invoice in the same transaction, so
        // after the commit the counter stands at 1005.
        QVERIFY2(ClaimPaymentReferences(club.connection(), 1000, 5, &error), qPrintable(error));
        QVERIFY(club.run(QStringLiteral("EXECUTE PROCEDURE SP_KENMERK_ADD(?, '1003')"), {invoice}));
        QVERIFY(transaction.commit());
    }
    QCOMPARE(NextPaymentReference(), 1005);
    {
        Transaction transaction(club.connection());
        QString error;
        // 1001 to 1005 overlaps the registered 1003, so the claim is refused with that number in
        // the error. The rollback keeps the counter at 1005.
        QVERIFY(!ClaimPaymentReferences(club.connection(), 1001, 5, &error));
        QVERIFY2(error.contains(QStringLiteral("1003")), qPrintable(error));
        transaction.rollback();
    }
    QCOMPARE(NextPaymentReference(), 1005);
    QString error;
    // 9999999 plus a second reference would need eight digits, so the claim is refused.
    QVERIFY(!ClaimPaymentReferences(club.connection(), 9999999, 2, &error));
    QVERIFY(error.contains(QStringLiteral("zeven cijfers")));
}

void TestKenmerkDlg::claimWaitsForAnotherWorkstation()
{
    ProcessingFixture club;
    // Starts the counter at 1, so claiming ten references from 1 ends at 11 once committed.
    SysVars().SetString(QStringLiteral("Contributie"), QStringLiteral("LastKenmerk"), QStringLiteral("1"));
    Connection other(QStringLiteral("other"));
    QString error;
    QVERIFY2(other.open(club.db.params(), &error), qPrintable(error));
    // The first transaction stays open across the second workstation's attempt, holding its claim
    // until the commit.
    Transaction first(club.connection());
    QVERIFY2(ClaimPaymentReferences(club.connection(), 1, 10, &error), qPrintable(error));
    // The second workstation cannot claim while the first run is open.
    {
        Transaction second(other);
        QVERIFY(!ClaimPaymentReferences(other, 1, 10, &error));
        second.rollback();
    }
    QVERIFY(first.commit());
    QCOMPARE(NextPaymentReference(), 11);
}

QTEST_MAIN(TestKenmerkDlg)
#include "tst_kenmerkdlg.moc"
