/*
 * Pins the behaviour of the shared Money type and its helper functions with data-driven Qt tests:
 * each *_data slot fills a table of rows, and the slot of the same name fetches one row at a time
 * and compares the result. Money is built from and read back as a qint64 count of cents. Parsing,
 * scaling and rounding from a double all send an exact half cent to the even cent. The text tests
 * compare the point-decimal database form with the display form, which has thousands points and a
 * decimal comma, and check that both parse back. The free functions FormatAmount, DbAmount,
 * RoundTo2, IsZeroAmount and CheckRange are tested on QVariant, double and range inputs.
 */
#include "shared/Money.h"

#include <QTest>
#include <limits>

class TestMoney : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void texts_data();
    void texts();
    void textsReadBack();
    void arithmetic();
    void scaledBy_data();
    void scaledBy();
    void formatAmount_data();
    void formatAmount();
    void dbAmount_data();
    void dbAmount();
    void roundTo2_data();
    void roundTo2();
    void isZeroAmount_data();
    void isZeroAmount();
    void checkRange_data();
    void checkRange();
};

void TestMoney::parse_data()
{
    // Columns are the input text, whether parse gives a value, and the cents expected; the cents
    // column is only checked in rows where the text is valid.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("cents");
    QTest::newRow("database text") << "1234.56" << true << qint64(123456);
    // Both thousands styles are read: a comma after points is the decimal mark in the Dutch form,
    // and a point after commas is the decimal mark in the English one, so both give 123456 cents.
    QTest::newRow("dutch thousands") << "1.234,56" << true << qint64(123456);
    QTest::newRow("english thousands") << "1,234.56" << true << qint64(123456);
    // With one point and no comma the point is the decimal mark, so 1.234 is 123.4 cents, rounded
    // to 123.
    QTest::newRow("single point is decimal") << "1.234" << true << qint64(123);
    QTest::newRow("currency symbol") << "\u20AC 12" << true << qint64(1200);
    QTest::newRow("negative") << "-0.50" << true << qint64(-50);
    QTest::newRow("negative comma") << "-12,5" << true << qint64(-1250);
    // Empty text is a valid zero amount, not a failure.
    QTest::newRow("blank reads as zero") << "" << true << qint64(0);
    // Exact half cents go to the even cent: 0.005 is 0.5 cent and gives 0, 0.015 is 1.5 and gives
    // 2, 0.025 is 2.5 and gives 2, 0.035 is 3.5 and gives 4.
    QTest::newRow(".005 to even 0") << "0.005" << true << qint64(0);
    QTest::newRow(".015 to even 2") << "0.015" << true << qint64(2);
    QTest::newRow(".025 to even 2") << "0.025" << true << qint64(2);
    QTest::newRow(".035 to even 4") << "0.035" << true << qint64(4);
    // Any digit past the half decides the result: 0.0050001 is just over half a cent and gives 1,
    // while 0.0149999 is just under 1.5 and stays 1.
    QTest::newRow("just above half") << "0.0050001" << true << qint64(1);
    QTest::newRow("just below half") << "0.0149999" << true << qint64(1);
    // Negative ties also go to the even magnitude: -1.5 cents gives -2 and -2.5 cents gives -2.
    QTest::newRow("negative half to even") << "-0.015" << true << qint64(-2);
    QTest::newRow("negative half stays even") << "-0.025" << true << qint64(-2);
    // The rounding works on the decimal digits as typed: 2.675 is exactly 267.5 cents and goes to
    // the even 268.
    QTest::newRow("2.675 exact") << "2.675" << true << qint64(268);
    // 99999.5 cents rounds to the even 100000, so the carry has to run through all the nines.
    QTest::newRow("carry through nines") << "999.995" << true << qint64(100000);
    // The limits are the qint64 extremes counted in cents; one cent past the maximum, or any
    // longer number, makes parse return no value instead of wrapping around.
    QTest::newRow("largest") << "92233720368547758.07" << true << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest") << "-92233720368547758.08" << true << std::numeric_limits<qint64>::min();
    QTest::newRow("beyond range") << "92233720368547758.08" << false << qint64(0);
    QTest::newRow("far beyond range") << "123456789012345678901234567890" << false << qint64(0);
    // Text without digits, including a lone minus sign, is refused.
    QTest::newRow("no number") << "abc" << false << qint64(0);
    QTest::newRow("minus alone") << "-" << false << qint64(0);
}

void TestMoney::parse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, cents);
    const std::optional<Money> amount = Money::parse(text);
    // An empty optional is how parse reports a failure.
    QCOMPARE(amount.has_value(), valid);
    if (valid)
        QCOMPARE(amount->cents(), cents);
}

void TestMoney::texts_data()
{
    // toString gives the numeric form, with a point and no thousands separator; toDisplayString
    // adds a point for every three integer digits and uses a decimal comma. Both forms always have
    // two decimals and a leading minus when negative.
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("numeric");
    QTest::addColumn<QString>("display");
    QTest::newRow("zero") << qint64(0) << "0.00"
                          << "0,00";
    QTest::newRow("cents only") << qint64(5) << "0.05"
                                << "0,05";
    QTest::newRow("negative cents") << qint64(-50) << "-0.50"
                                    << "-0,50";
    // 123450 cents is 1234.50; the display form puts a point after the thousands digit.
    QTest::newRow("thousands") << qint64(123450) << "1234.50"
                               << "1.234,50";
    QTest::newRow("no separator below 1000") << qint64(99999) << "999.99"
                                             << "999,99";
    QTest::newRow("millions negative") << qint64(-123456789) << "-1234567.89"
                                       << "-1.234.567,89";
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << "92233720368547758.07"
                             << "92.233.720.368.547.758,07";
    // The qint64 minimum has no positive counterpart in qint64, so this row checks both the sign
    // and the digits of a magnitude that cannot be negated in that type.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-92233720368547758.08"
                              << "-92.233.720.368.547.758,08";
}

void TestMoney::texts()
{
    QFETCH(qint64, cents);
    QFETCH(QString, numeric);
    QFETCH(QString, display);
    QCOMPARE(Money::fromCents(cents).toString(), numeric);
    QCOMPARE(Money::fromCents(cents).toDisplayString(), display);
}

void TestMoney::textsReadBack()
{
    // -1 checks a negative amount with only cents, and 123456789 gives the display text
    // 1.234.567,89. Parsing that back only works if both points are read as thousands separators.
    for (qint64 cents : {qint64(0), qint64(-1), qint64(123456789), std::numeric_limits<qint64>::min()}) {
        const Money amount = Money::fromCents(cents);
        // parse returns an optional, so each comparison fails both when the text does not parse
        // and when it parses to another amount.
        QCOMPARE(Money::parse(amount.toString()), amount);
        QCOMPARE(Money::parse(amount.toDisplayString()), amount);
    }
}

void TestMoney::arithmetic()
{
    // a is 10.50 and b is -2.75: a + b = 775 cents, a - b = 1325, b * 3 = -825 and -b = 275.
    const Money a = Money::fromCents(1050);
    const Money b = Money::fromCents(-275);
    QCOMPARE((a + b).cents(), qint64(775));
    QCOMPARE((a - b).cents(), qint64(1325));
    QCOMPARE((b * 3).cents(), qint64(-825));
    QCOMPARE((-b).cents(), qint64(275));
    // A default Money starts at zero, so the total becomes 0 + 1050 - (-275) = 1325, the same as a
    // - b; the comparison with Money() a few lines down relies on that zero too.
    Money total;
    total += a;
    total -= b;
    QCOMPARE(total, a - b);
    QVERIFY(b < a);
    QVERIFY(a > Money());
    QVERIFY(b.isNegative());
    // 1050 - 275 - 1050 + 275 returns to exactly zero.
    QVERIFY((a + b - a - b).isZero());
}

void TestMoney::scaledBy_data()
{
    // scaledBy multiplies the cents by numerator / denominator and rounds the quotient to the
    // nearest cent, sending an exact half to the even cent.
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<qint64>("numerator");
    QTest::addColumn<qint64>("denominator");
    QTest::addColumn<qint64>("result");
    // 1000 × 1/3 = 333.33, which gives 333; 1000 × 2/3 = 666.67, which gives 667.
    QTest::newRow("a third") << qint64(1000) << qint64(1) << qint64(3) << qint64(333);
    QTest::newRow("two thirds") << qint64(1000) << qint64(2) << qint64(3) << qint64(667);
    // Exact halves: 5/2 = 2.5 gives 2, 15/2 = 7.5 gives 8, -15/2 gives -8 and -5/2 gives -2.
    QTest::newRow("half to even down") << qint64(5) << qint64(1) << qint64(2) << qint64(2);
    QTest::newRow("half to even up") << qint64(15) << qint64(1) << qint64(2) << qint64(8);
    QTest::newRow("negative half to even") << qint64(-15) << qint64(1) << qint64(2) << qint64(-8);
    QTest::newRow("negative half down") << qint64(-5) << qint64(1) << qint64(2) << qint64(-2);
    // A negative denominator only flips the sign: 15 / -2 = -7.5, which gives -8, the same as -15
    // / 2.
    QTest::newRow("negative denominator") << qint64(15) << qint64(1) << qint64(-2) << qint64(-8);
    // 1999 × 21/100 = 419.79, which gives 420 cents of VAT.
    QTest::newRow("vat 21 percent") << qint64(1999) << qint64(21) << qint64(100) << qint64(420);
    // 9e18 × 7 = 6.3e19 is far above the qint64 maximum of about 9.22e18, so this row only passes
    // if the product does not overflow before the division.
    QTest::newRow("no overflow in between")
        << qint64(9000000000000000000) << qint64(7) << qint64(7) << qint64(9000000000000000000);
}

void TestMoney::scaledBy()
{
    QFETCH(qint64, cents);
    QFETCH(qint64, numerator);
    QFETCH(qint64, denominator);
    QFETCH(qint64, result);
    QCOMPARE(Money::fromCents(cents).scaledBy(numerator, denominator).cents(), result);
}

void TestMoney::formatAmount_data()
{
    // FormatAmount turns a QVariant into display text.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("shown");
    // A null QVariant of any type (invalid, null string or null double) shows as empty text, not
    // as 0,00.
    QTest::newRow("no value") << QVariant() << "";
    QTest::newRow("null numeric") << QVariant(QMetaType::fromType<QString>()) << "";
    QTest::newRow("null double") << QVariant(QMetaType::fromType<double>()) << "";
    // Numeric text in the database form is shown in the display form, padded to two decimals.
    QTest::newRow("numeric text") << QVariant("1234.5") << "1.234,50";
    QTest::newRow("negative numeric") << QVariant("-0.50") << "-0,50";
    QTest::newRow("money") << QVariant::fromValue(Money::fromCents(-123456)) << "-1.234,56";
    // Integers and doubles are shown as amounts. 0.125 is exactly representable in binary, so it
    // is a true tie and goes to the even 0,12.
    QTest::newRow("whole number") << QVariant(1234) << "1.234,00";
    QTest::newRow("floating value") << QVariant(0.125) << "0,12";
    // Text that does not read as a number is returned unchanged.
    QTest::newRow("text that is no number stays") << QVariant("n.v.t.") << "n.v.t.";
}

void TestMoney::formatAmount()
{
    QFETCH(QVariant, value);
    QFETCH(QString, shown);
    QCOMPARE(FormatAmount(value), shown);
}

void TestMoney::dbAmount_data()
{
    // DbAmount turns a QVariant into a Money whose toString is the database form; unlike
    // FormatAmount, a null value gives 0.00.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QVariant() << "0.00";
    QTest::newRow("money") << QVariant::fromValue(Money::fromCents(-1250)) << "-12.50";
    QTest::newRow("numeric text") << QVariant("1234.56") << "1234.56";
    // Blanks around the number are ignored, and exponent notation such as 1.5e+07 reads as
    // 15000000.
    QTest::newRow("numeric text with blanks") << QVariant(" 7.10 ") << "7.10";
    QTest::newRow("exponent text") << QVariant("1.5e+07") << "15000000.00";
    QTest::newRow("short double text") << QVariant("12.5") << "12.50";
    // The double 2.675 lies slightly below 2.675 in binary, yet 2.68 is expected, so a double is
    // rounded by its decimal digits as written.
    QTest::newRow("double, half to even") << QVariant(2.675) << "2.68";
    QTest::newRow("whole number") << QVariant(12) << "12.00";
    // Text that is not a number gives zero, not an error.
    QTest::newRow("no number") << QVariant("twaalf") << "0.00";
}

void TestMoney::dbAmount()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(DbAmount(value).toString(), expected);
}

void TestMoney::roundTo2_data()
{
    // RoundTo2 turns a double into cents, rounding the value as written and sending a half to the
    // even cent: 0.125 gives 12 and 0.135 gives 14.
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("cents");
    QTest::newRow(".125 to even") << 0.125 << qint64(12);
    QTest::newRow(".135 to even") << 0.135 << qint64(14);
    QTest::newRow("-.125 to even") << -0.125 << qint64(-12);
    QTest::newRow("2.675 as written") << 2.675 << qint64(268);
    // 1.005 as written is 100.5 cents and goes to the even 100, even though its binary value lies
    // slightly lower.
    QTest::newRow("1.005 as written") << 1.005 << qint64(100);
    // 0.1 + 0.2 is 0.30000000000000004 in binary and still gives 30.
    QTest::newRow("binary sum") << 0.1 + 0.2 << qint64(30);
    // 1234567890.5 cents goes to the even 1234567890.
    QTest::newRow("large") << 12345678.905 << qint64(1234567890);
    // NaN and infinity both give zero cents.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(0);
}

void TestMoney::roundTo2()
{
    QFETCH(double, value);
    QFETCH(qint64, cents);
    QCOMPARE(RoundTo2(value).cents(), cents);
}

void TestMoney::isZeroAmount_data()
{
    // IsZeroAmount is true when the double rounds to zero cents: 0.004 gives 0, and 0.005 is a tie
    // that goes to the even 0, but 0.006 gives 1 cent.
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("zero");
    QTest::newRow("zero") << 0.0 << true;
    QTest::newRow("below half a cent") << 0.004 << true;
    QTest::newRow("half a cent to even") << 0.005 << true;
    QTest::newRow("negative below half") << -0.004 << true;
    QTest::newRow("above half a cent") << 0.006 << false;
    // 0.015 is 1.5 cents, which goes to 2 and so is not zero.
    QTest::newRow("one and a half cent") << 0.015 << false;
}

void TestMoney::isZeroAmount()
{
    QFETCH(double, value);
    QFETCH(bool, zero);
    QCOMPARE(IsZeroAmount(value), zero);
}

void TestMoney::checkRange_data()
{
    // CheckRange returns empty text when the amount fits the given number of integer digits and
    // the sign rule; otherwise it returns the message naming the allowed range.
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<int>("digits");
    QTest::addColumn<bool>("negativeAllowed");
    QTest::addColumn<QString>("error");
    const QString six = "Getal moet tussen -99999,99 en 999999,99 liggen.";
    const QString sixPositive = "Getal moet tussen 0 en 999999,99 liggen.";
    // For 6 digits the upper bound is 999999,99, which is 99999999 cents; 100000000 is one cent
    // over it.
    QTest::newRow("6: upper bound") << qint64(99999999) << 6 << false << "";
    QTest::newRow("6: above upper") << qint64(100000000) << 6 << false << sixPositive;
    QTest::newRow("6: zero") << qint64(0) << 6 << false << "";
    // When negatives are refused the lower bound is 0, so -1 cent fails and the message names 0.
    QTest::newRow("6: negative refused") << qint64(-1) << 6 << false << sixPositive;
    // When negatives are allowed the lower bound has one integer digit fewer: -99999,99, which is
    // -9999999 cents.
    QTest::newRow("6: lower bound") << qint64(-9999999) << 6 << true << "";
    QTest::newRow("6: below lower") << qint64(-10000000) << 6 << true << six;
    // 5, 7, 8 and 9 digits follow the same pattern: the upper bound is 10^digits - 0.01 and the
    // lower bound is -(10^(digits-1) - 0.01).
    QTest::newRow("5: above upper") << qint64(10000000) << 5 << true
                                    << "Getal moet tussen -9999,99 en 99999,99 liggen.";
    QTest::newRow("7: upper bound") << qint64(999999999) << 7 << true << "";
    QTest::newRow("7: below lower") << qint64(-100000000) << 7 << true
                                    << "Getal moet tussen -999999,99 en 9999999,99 liggen.";
    QTest::newRow("8: above upper") << qint64(10000000000) << 8 << false
                                    << "Getal moet tussen 0 en 99999999,99 liggen.";
    QTest::newRow("9: upper bound") << qint64(99999999999) << 9 << false << "";
    QTest::newRow("9: above upper") << qint64(100000000000) << 9 << true
                                    << "Getal moet tussen -99999999,99 en 999999999,99 liggen.";
    // A digit count of 3 gets the 6-digit bounds and the 6-digit message.
    QTest::newRow("other digits as 6") << qint64(100000000) << 3 << true << six;
}

void TestMoney::checkRange()
{
    QFETCH(qint64, cents);
    QFETCH(int, digits);
    QFETCH(bool, negativeAllowed);
    QFETCH(QString, error);
    QCOMPARE(CheckRange(Money::fromCents(cents), digits, negativeAllowed), error);
}

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
