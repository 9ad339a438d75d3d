/*
 * Checks that saving new payment-period letters rewrites every member's stored period by position,
 * and that invalid settings are refused with nothing changed. Each test opens a fresh
 * BookkeepingDatabase and seeds six members with addMembers. It then calls SavePaymentPeriods with
 * settings from periodsWith. Finally it reads the members back as one string through
 * periodsOfMembers, and the stored letters through ReadPaymentPeriodSettings.
 */
#include "InvoicingFixture.h"

#include "invoicing/PaymentPeriods.h"

#include <QTest>

namespace {

// Starts from the stored settings, so every other field keeps its value. QStringList::value gives
// an empty string past the end of the list. Only the fourth count is overridden, which the "a
// count of 0" row relies on.
PaymentPeriods periodsWith(const QStringList &letters, int lastCount = 12)
{
    PaymentPeriods periods = ReadPaymentPeriodSettings();
    for (int i = 0; i < 4; ++i)
        periods.letters[size_t(i)] = letters.value(i);
    periods.counts[3] = lastCount;
    return periods;
}

QString periodsOfMembers(Connection &connection)
{
    // LIST with an empty separator joins the periods in RECORD_ID order into one string. COALESCE
    // turns a member without a period into '-'. The seeded members therefore read "JHKMXJ".
    return QueryValue(connection, QStringLiteral("SELECT LIST(COALESCE(BETAALPER, '-'), '') FROM "
                                                 "(SELECT BETAALPER FROM LEDEN ORDER BY RECORD_ID)"))
        .toString();
}

void addMembers(Connection &connection)
{
    int id = 0;
    // Ids run from 1 to 6 through the pre-increment. "X" is not one of the four period letters, so
    // every conversion leaves it as it is.
    for (const char *period : {"J", "H", "K", "M", "X", "J"})
        QVERIFY(addMember(connection, {++id, QStringLiteral("Lid"), QString::fromLatin1(period)}));
    // The last one is in history: converted as well.
    QVERIFY(RunStatement(connection, QStringLiteral("UPDATE LEDEN SET HISTORIE = -1 WHERE RECORD_ID = 6")));
}

} // namespace

class TestPaymentPeriods : public QObject
{
    Q_OBJECT

private slots:
    void newLettersConvertEveryMemberByPosition_data();
    void newLettersConvertEveryMemberByPosition();
    void invalidPeriodsAreRefusedAndNothingChanges_data();
    void invalidPeriodsAreRefusedAndNothingChanges();
};

void TestPaymentPeriods::newLettersConvertEveryMemberByPosition_data()
{
    QTest::addColumn<QStringList>("letters");
    QTest::addColumn<QString>("members");
    QTest::addColumn<int>("converted");
    // Conversion goes by position: J becomes A, H becomes B, K becomes C and M becomes D, while X
    // stays. The count of 5 includes member 6, who is in history.
    QTest::newRow("J H K M into A B C D") << QStringList{"A", "B", "C", "D"} << "ABCDXA" << 5;
    QTest::newRow("swapping J and H") << QStringList{"H", "J", "K", "M"} << "HJKMXH" << 5;
    // Lower-case letters are stored in upper case, and the fourth letter W replaces M.
    QTest::newRow("lower case is stored upper") << QStringList{"j", "h", "k", "w"} << "JHKWXJ" << 5;
    QTest::newRow("unchanged converts nothing") << QStringList{"J", "H", "K", "M"} << "JHKMXJ" << 0;
}

void TestPaymentPeriods::newLettersConvertEveryMemberByPosition()
{
    QFETCH(QStringList, letters);
    QFETCH(QString, members);
    QFETCH(int, converted);
    BookkeepingDatabase database;
    addMembers(database.connection());
    // Starts at -1 so that the comparison proves SavePaymentPeriods wrote the count.
    int count = -1;
    QString error;
    QVERIFY2(SavePaymentPeriods(database.connection(), periodsWith(letters), &count, &error), qPrintable(error));
    QCOMPARE(periodsOfMembers(database.connection()), members);
    QCOMPARE(count, converted);
    QCOMPARE(ReadPaymentPeriodSettings().letterString(), letters.join(QString()).toUpper());
}

void TestPaymentPeriods::invalidPeriodsAreRefusedAndNothingChanges_data()
{
    QTest::addColumn<QStringList>("letters");
    QTest::addColumn<int>("lastCount");
    QTest::addColumn<QString>("error");
    QTest::newRow("the same letter twice") << QStringList{"A", "A", "C", "D"} << 12
                                           << "Er mogen niet dezelfde letters gebruikt worden voor verschillende "
                                              "periodes.";
    QTest::newRow("an empty letter") << QStringList{"A", "", "C", "D"} << 12
                                     << "Elke betaalperiode moet een letter hebben.";
    QTest::newRow("a count of 0") << QStringList{"A", "B", "C", "D"} << 0
                                  << "Het aantal perioden van Maand moet minstens 1 zijn.";
}

void TestPaymentPeriods::invalidPeriodsAreRefusedAndNothingChanges()
{
    QFETCH(QStringList, letters);
    QFETCH(int, lastCount);
    QFETCH(QString, error);
    BookkeepingDatabase database;
    addMembers(database.connection());
    int count = -1;
    QString reason;
    // On refusal, the members and the stored letters must still hold the seeded JHKM values.
    QVERIFY(!SavePaymentPeriods(database.connection(), periodsWith(letters, lastCount), &count, &reason));
    QCOMPARE(reason, error);
    QCOMPARE(periodsOfMembers(database.connection()), QStringLiteral("JHKMXJ"));
    QCOMPARE(ReadPaymentPeriodSettings().letterString(), QStringLiteral("JHKM"));
}

QTEST_GUILESS_MAIN(TestPaymentPeriods)
#include "tst_paymentperiods.moc"
