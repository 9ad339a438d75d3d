/*
 * Tests the rules used on typed values: numbers, amounts, dates with two-digit years, Dutch
 * postcodes and KIX codes, account and member numbers, and small text helpers. The Check and
 * Normalise functions take the text by reference, rewrite it when they accept it and, when asked,
 * report a refusal through the prompter, which ScriptedPrompter records. With no database open the
 * recorded text is the message key, which shownKey compares; storedMessageTexts opens a
 * TestDatabase so the same refusals show their stored Dutch text. Tests that depend on the date
 * fix today with SetToday, and cleanup hands today back to the system clock.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "shared/AccountRules.h"
#include "shared/DateRules.h"
#include "shared/MemberRules.h"
#include "shared/NumberRules.h"
#include "shared/TextRules.h"

#include <QTest>
#include <functional>

namespace {

// An empty or zero account number and an empty member number normalise to these ten spaces.
const QString tenSpaces(10, u' ');

// A failed check shows its message key as the text when no database is open.
QString shownKey(const ScriptedPrompter &prompter)
{
    // Joining with | keeps several messages apart, and no message gives a null QString, which
    // matches the QString() the rows expect on success.
    return prompter.texts().isEmpty() ? QString() : prompter.texts().join(u'|');
}

// name becomes the data row name, check runs a call that must refuse and returns its result, and
// text is the stored message expected for it.
struct MessageCase
{
    const char *name;
    std::function<bool()> check;
    QString text;
};

// Every refusal with the Dutch text the user reads.
const QList<MessageCase> &messageCases()
{
    // Built once on first use. The checks rewrite their argument, so each lambda passes a local
    // QString.
    static const QList<MessageCase> cases = {
        {"GetalFout from CheckInteger",
         [] {
             QString text = "12a";
             return CheckInteger(text, true);
         },
         "\"12a\" is geen geldig getal."},
        {"GetalFout from NormaliseNumberText",
         [] {
             QString text = "abc";
             return NormaliseNumberText(text, true, true);
         },
         "\"abc\" is geen geldig getal."},
        {"FloatFout",
         [] {
             QString text = "x";
             return CheckDecimal(text, 2, true);
         },
         "\"x\" is geen geldig decimaal getal."},
        {"DatumMoet",
         [] {
             // The empty date mask counts as no date and, with empty dates not allowed, is refused
             // as missing.
             QString text = "  -  -    ";
             return CheckDate(text, true, false);
         },
         "Er moet een datum worden ingevuld."},
        {"DatumFout",
         [] {
             QString text = "31-02-2020";
             return CheckDate(text, true, true);
         },
         "\"31-02-2020\" is geen geldige datum.\nTyp de datum als dd-mm-jjjj."},
        {"PostMax7", [] { return CheckAccountNumber("P12345678"); }, "Een girorekening heeft ten hoogste 7 cijfers."},
        {"FoutReknr", [] { return CheckAccountNumber("12345678"); },
         "Een rekeningnummer van 8 cijfers bestaat niet.\nEen girorekening heeft ten hoogste 7 cijfers, een "
         "bankrekening 9 of 10."},
        {"BankNrFout", [] { return CheckAccountNumber("123456788"); },
         "Dit bankrekeningnummer is onjuist: het voldoet niet aan de elfproef."},
        {"RekNrTeken", [] { return CheckAccountNumber(" NL91 ABNA 0417 1643 00 "); },
         "\"NL91 ABNA 0417 1643 00\" is geen geldig rekeningnummer.\nTyp alleen cijfers, bij een girorekening "
         "eventueel met een P ervoor.\nEen IBAN kan in dit veld niet worden opgeslagen."},
        {"RekNrLang", [] { return CheckAccountNumber("12345678901"); },
         "Een rekeningnummer heeft ten hoogste 10 cijfers."},
        {"NotEmpty", [] { return NotEmpty("   ", "Naam"); }, "Het veld Naam moet worden ingevuld."},
    };
    return cases;
}

} // namespace

class TestValueRules : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void checkInteger_data();
    void checkInteger();
    void normaliseNumberText_data();
    void normaliseNumberText();
    void checkDecimal_data();
    void checkDecimal();
    void displayPattern_data();
    void displayPattern();
    void checksStayQuietUnlessAsked();

    void checkDate_data();
    void checkDate();
    void dateFromText();
    void todayFollowsTheSystemClockAgain();
    void fullYear_data();
    void fullYear();

    void formatPostcode_data();
    void formatPostcode();
    void isValidPostcode_data();
    void isValidPostcode();
    void kixCode_data();
    void kixCode();

    void normaliseAccountNumber_data();
    void normaliseAccountNumber();
    void checkAccountNumber_data();
    void checkAccountNumber();

    void normaliseMemberNumber_data();
    void normaliseMemberNumber();

    void textRules();

    void storedMessageTexts_data();
    void storedMessageTexts();
};

void TestValueRules::cleanup()
{
    // SetToday with a null date hands Today() back to the system clock, as
    // todayFollowsTheSystemClockAgain checks; cleanup runs after every test.
    SetToday(QDate());
}

void TestValueRules::checkInteger_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result");
    // Empty and blank text count as 0 and are rewritten to "0"; inner spaces are removed, and a
    // plus sign and leading zeros are dropped, so +007 becomes 7.
    QTest::newRow("empty is 0") << "" << true << "0";
    QTest::newRow("blank is 0") << "   " << true << "0";
    QTest::newRow("spaces removed") << " 1 000 " << true << "1000";
    QTest::newRow("plain form") << "+007" << true << "7";
    QTest::newRow("negative") << "-5" << true << "-5";
    // Refused text stays exactly as typed, and the refusal shows the GetalFout key.
    QTest::newRow("letters") << "12a" << false << "12a";
    QTest::newRow("decimal") << "1,5" << false << "1,5";
    QTest::newRow("sign alone") << "-" << false << "-";
    // A 20-digit number is refused as too large.
    QTest::newRow("too large") << "99999999999999999999" << false << "99999999999999999999";
}

void TestValueRules::checkInteger()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QString, result);
    ScriptedPrompter prompter;
    QString text = typed;
    QCOMPARE(CheckInteger(text, true), valid);
    QCOMPARE(text, result);
    QCOMPARE(shownKey(prompter), valid ? QString() : QString("GetalFout"));
}

void TestValueRules::normaliseNumberText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("localSeparator");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result");
    // localSeparator chooses the decimal mark of the result: a comma when true, a point when
    // false.
    QTest::newRow("dutch") << "1.234,56" << true << true << "1234,56";
    QTest::newRow("english") << "1,234.56" << true << true << "1234,56";
    QTest::newRow("with a point") << "1.234,56" << false << true << "1234.56";
    // Currency symbols, currency codes and spaces are dropped.
    QTest::newRow("currency symbol") << "\u20AC12" << true << true << "12";
    QTest::newRow("currency code and spaces") << "EUR 12,50" << false << true << "12.50";
    // A single point with no comma is a decimal mark, but several points are thousands separators.
    QTest::newRow("single point is decimal") << "1.234" << true << true << "1,234";
    QTest::newRow("several points are thousands") << "1.234.567" << false << true << "1234567";
    QTest::newRow("thousands and decimals") << "1.234.567,89" << false << true << "1234567.89";
    QTest::newRow("english millions") << "1,234,567.89" << false << true << "1234567.89";
    // With several commas only the last one is the decimal mark: 1,2,3 becomes 12.3.
    QTest::newRow("last comma is decimal") << "1,2,3" << false << true << "12.3";
    QTest::newRow("negative") << "-12,5" << false << true << "-12.5";
    // A minus sign after the currency symbol still counts.
    QTest::newRow("minus after currency") << "\u20AC -12" << false << true << "-12";
    QTest::newRow("empty is 0") << "" << false << true << "0";
    // On refusal the text is emptied, whereas CheckInteger leaves it as typed.
    QTest::newRow("no digits") << "abc" << false << false << "";
    QTest::newRow("minus alone") << "-" << true << false << "";
    QTest::newRow("separator alone") << "," << true << false << "";
}

void TestValueRules::normaliseNumberText()
{
    QFETCH(QString, typed);
    QFETCH(bool, localSeparator);
    QFETCH(bool, valid);
    QFETCH(QString, result);
    ScriptedPrompter prompter;
    QString text = typed;
    QCOMPARE(NormaliseNumberText(text, localSeparator, true), valid);
    QCOMPARE(text, result);
    QCOMPARE(shownKey(prompter), valid ? QString() : QString("GetalFout"));
}

void TestValueRules::checkDecimal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result");
    // CheckDecimal pads or rounds to the given number of decimals and writes a decimal comma.
    QTest::newRow("padded") << "12.5" << 2 << true << "12,50";
    QTest::newRow("dutch thousands") << "1.234,5" << 2 << true << "1234,50";
    // Exact halves go to the even digit: ,005 gives ,00, ,015 gives ,02, ,025 gives ,02, ,125
    // gives ,12 and ,135 gives ,14; ,0051 is past the half and gives ,01.
    QTest::newRow(".005 to even") << "0,005" << 2 << true << "0,00";
    QTest::newRow(".015 to even") << "0,015" << 2 << true << "0,02";
    QTest::newRow(".025 to even") << "0,025" << 2 << true << "0,02";
    QTest::newRow(".125 to even") << "0,125" << 2 << true << "0,12";
    QTest::newRow(".135 to even") << "0,135" << 2 << true << "0,14";
    QTest::newRow("above half") << "0,0051" << 2 << true << "0,01";
    // -1234,565 is a tie, and the last digit goes to the even 6.
    QTest::newRow("negative") << "-1.234,565" << 2 << true << "-1234,56";
    // A negative value that rounds to zero is written as 0,00, without a minus.
    QTest::newRow("negative rounding to zero") << "-0,001" << 2 << true << "0,00";
    // 999,995 is a tie that goes to the even 1000,00, so the carry runs through all the nines.
    QTest::newRow("carry") << "999,995" << 2 << true << "1000,00";
    // 21 integer digits are more than 64 bits can hold, yet the value is still rounded exactly.
    QTest::newRow("beyond 64 bits") << "123456789012345678901,125" << 2 << true << "123456789012345678901,12";
    // With 0 decimals no comma is written: 2,5 gives 2 and 3,5 gives 4.
    QTest::newRow("no decimals, half down") << "2,5" << 0 << true << "2";
    QTest::newRow("no decimals, half up") << "3,5" << 0 << true << "4";
    // 1,23456 to three decimals gives 1,235, because the remaining 0,00056 is more than half of
    // 0,001.
    QTest::newRow("three decimals") << "1,23456" << 3 << true << "1,235";
    QTest::newRow("no number") << "x" << 2 << false << "x";
}

void TestValueRules::checkDecimal()
{
    QFETCH(QString, typed);
    QFETCH(int, decimals);
    QFETCH(bool, valid);
    QFETCH(QString, result);
    ScriptedPrompter prompter;
    QString text = typed;
    QCOMPARE(CheckDecimal(text, decimals, true), valid);
    QCOMPARE(text, result);
    QCOMPARE(shownKey(prompter), valid ? QString() : QString("FloatFout"));
}

void TestValueRules::checksStayQuietUnlessAsked()
{
    // With the show flag false, every check still refuses but nothing is recorded.
    ScriptedPrompter prompter;
    QString integer = "x";
    QString number = "x";
    QString decimal = "x";
    QString date = "31-02-2020";
    // A null text with empty dates not allowed is refused silently as well.
    QString noDate;
    QVERIFY(!CheckInteger(integer, false));
    QVERIFY(!NormaliseNumberText(number, false, false));
    QVERIFY(!CheckDecimal(decimal, 2, false));
    QVERIFY(!CheckDate(date, false, true));
    QVERIFY(!CheckDate(noDate, false, false));
    QVERIFY(prompter.texts().isEmpty());
}

void TestValueRules::checkDate_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("emptyAllowed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    // The pivots used here, 45 for 2025, 5 for 2085, 99 for 2079, 0 for 2080 and 21 for 2001
    // further down, are each the last two digits of today's year plus 20. A two-digit year below
    // the pivot goes to the 2000s, and one at or above it goes to the 1900s.
    const QDate in2025(2025, 6, 15); // pivot 45
    // Slashes and single digits are accepted, and the result is always written as dd-mm-yyyy.
    QTest::newRow("1/2/3 in this century") << in2025 << "1/2/3" << false << true << "01-02-2003"
                                           << "";
    // Six digits without separators are read as ddmmyy.
    QTest::newRow("311299 in the last century") << in2025 << "311299" << false << true << "31-12-1999"
                                                << "";
    QTest::newRow("just below the pivot") << in2025 << "1-2-44" << false << true << "01-02-2044"
                                          << "";
    QTest::newRow("at the pivot") << in2025 << "1-2-45" << false << true << "01-02-1945"
                                  << "";
    // Points also work as separators.
    QTest::newRow("pivot 5") << QDate(2085, 1, 1) << "1.2.5" << false << true << "01-02-1905"
                             << "";
    QTest::newRow("below pivot 5") << QDate(2085, 1, 1) << "1.2.4" << false << true << "01-02-2004"
                                   << "";
    // With pivot 99, the year 99 is not below the pivot, so it stays in 1999.
    QTest::newRow("pivot 99 keeps 99 old") << QDate(2079, 1, 1) << "311299" << false << true << "31-12-1999"
                                           << "";
    // With pivot 0 no year is below the pivot, so every two-digit year goes to the 1900s: 1/2/3
    // gives 1903.
    QTest::newRow("pivot 0") << QDate(2080, 1, 1) << "1/2/3" << false << true << "01-02-1903"
                             << "";
    // Eight digits without separators are read as ddmmyyyy.
    QTest::newRow("digits only, full year") << in2025 << "01022003" << false << true << "01-02-2003"
                                            << "";
    QTest::newRow("four-digit year kept") << in2025 << "1-2-1944" << false << true << "01-02-1944"
                                          << "";
    // Without a year, the year of Today() is used, which here is 2025.
    QTest::newRow("day and month only") << in2025 << "3-4" << false << true << "03-04-2025"
                                        << "";
    QTest::newRow("leap day") << in2025 << "29-02-2024" << false << true << "29-02-2024"
                              << "";
    // Only the first ten characters are read, so a time after the date is ignored.
    QTest::newRow("only the first ten characters") << in2025 << "01-02-2003 12:00" << false << true << "01-02-2003"
                                                   << "";
    // Refused dates stay as typed and show the DatumFout key.
    QTest::newRow("31 February") << in2025 << "31-02-2020" << false << false << "31-02-2020"
                                 << "DatumFout";
    QTest::newRow("29 February, no leap year") << in2025 << "29-02-2023" << true << false << "29-02-2023"
                                               << "DatumFout";
    QTest::newRow("month 13") << in2025 << "1-13-2003" << false << false << "1-13-2003"
                              << "DatumFout";
    QTest::newRow("separator without year") << in2025 << "1-2-" << false << false << "1-2-"
                                            << "DatumFout";
    QTest::newRow("too few digits") << in2025 << "0102" << false << false << "0102"
                                    << "DatumFout";
    // When empty is allowed, a blank text or empty mask is cleared to empty text. When it is not
    // allowed, DatumMoet is shown and the mask is left as it was.
    QTest::newRow("empty allowed") << in2025 << "" << true << true << ""
                                   << "";
    QTest::newRow("empty mask allowed") << in2025 << "  -  -    " << true << true << ""
                                        << "";
    QTest::newRow("empty not allowed") << in2025 << "" << false << false << ""
                                       << "DatumMoet";
    QTest::newRow("empty mask not allowed") << in2025 << "  -  -    " << false << false << "  -  -    "
                                            << "DatumMoet";
}

void TestValueRules::checkDate()
{
    QFETCH(QDate, today);
    QFETCH(QString, typed);
    QFETCH(bool, emptyAllowed);
    QFETCH(bool, valid);
    QFETCH(QString, result);
    QFETCH(QString, message);
    SetToday(today);
    ScriptedPrompter prompter;
    QString text = typed;
    QCOMPARE(CheckDate(text, true, emptyAllowed), valid);
    QCOMPARE(text, result);
    QCOMPARE(shownKey(prompter), message);
}

void TestValueRules::dateFromText()
{
    // DateFromText gives a null date for text that is impossible or empty, and DateToText gives
    // empty text for a null date.
    SetToday(QDate(2025, 6, 15));
    QCOMPARE(DateFromText("1/2/3"), QDate(2003, 2, 1));
    QCOMPARE(DateFromText("01-02-1950"), QDate(1950, 2, 1));
    QVERIFY(DateFromText("31-02-2020").isNull());
    QVERIFY(DateFromText("").isNull());
    QCOMPARE(DateToText(QDate(2003, 2, 1)), QString("01-02-2003"));
    QCOMPARE(DateToText(QDate()), QString());
}

void TestValueRules::todayFollowsTheSystemClockAgain()
{
    SetToday(QDate(2001, 1, 1));
    QCOMPARE(Today(), QDate(2001, 1, 1));
    // 01 + 20 gives the pivot 21.
    QCOMPARE(TwoDigitYearPivot(), 21);
    SetToday(QDate());
    QCOMPARE(Today(), QDate::currentDate());
}

void TestValueRules::fullYear_data()
{
    QTest::addColumn<int>("year");
    QTest::addColumn<int>("full");
    // The expected years put 0 to 50 in the 2000s and 51 to 99 in the 1900s; a four-digit year is
    // kept as it is.
    QTest::newRow("0") << 0 << 2000;
    QTest::newRow("50") << 50 << 2050;
    QTest::newRow("51") << 51 << 1951;
    QTest::newRow("99") << 99 << 1999;
    QTest::newRow("already four digits") << 1985 << 1985;
}

void TestValueRules::fullYear()
{
    QFETCH(int, year);
    QFETCH(int, full);
    QCOMPARE(FullYear(year), full);
}

void TestValueRules::formatPostcode_data()
{
    QTest::addColumn<QString>("typed");
    // With postcodeCheck true, any text has its spaces removed, is put in upper case and gets a
    // space after the fourth character, so B-1000 becomes B-10 00. With it false, foreign text and
    // numbers below 1000 are left as typed.
    QTest::addColumn<bool>("postcodeCheck");
    QTest::addColumn<QString>("result");
    QTest::newRow("compact") << "1234ab" << false << "1234 AB";
    QTest::newRow("already formatted") << "1234 AB" << false << "1234 AB";
    QTest::newRow("loose spaces") << " 12 34  ab " << true << "1234 AB";
    QTest::newRow("foreign stays") << "B-1000" << false << "B-1000";
    QTest::newRow("foreign formatted under the check") << "B-1000" << true << "B-10 00";
    QTest::newRow("below 1000 stays") << "0999ab" << false << "0999ab";
    QTest::newRow("blank") << "   " << true << "";
}

void TestValueRules::formatPostcode()
{
    QFETCH(QString, typed);
    QFETCH(bool, postcodeCheck);
    QFETCH(QString, result);
    QCOMPARE(FormatPostcode(typed, postcodeCheck), result);
}

void TestValueRules::isValidPostcode_data()
{
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<bool>("valid");
    // A valid postcode has four digits not starting with 0, an optional space and two capital
    // letters; blank text also counts as valid.
    QTest::newRow("with space") << "1234 AB" << true;
    QTest::newRow("without space") << "1234AB" << true;
    QTest::newRow("lowest") << "1000 AA" << true;
    QTest::newRow("blank") << "  " << true;
    QTest::newRow("below 1000") << "0999 AB" << false;
    QTest::newRow("digit for letter") << "1234 A1" << false;
    QTest::newRow("lower case") << "1234 ab" << false;
    QTest::newRow("letter among digits") << "12a4 AB" << false;
    QTest::newRow("no letters") << "1234" << false;
    QTest::newRow("one letter") << "1234 A" << false;
}

void TestValueRules::isValidPostcode()
{
    QFETCH(QString, postcode);
    QFETCH(bool, valid);
    QCOMPARE(IsValidPostcode(postcode), valid);
}

void TestValueRules::kixCode_data()
{
    QTest::addColumn<QString>("postcode");
    QTest::addColumn<QString>("houseNumber");
    QTest::addColumn<QString>("kix");
    // The KIX code is the postcode without its space followed by the trimmed house number; the
    // space before an addition becomes X and the addition is put in upper case, so 12 a becomes
    // 12XA. An invalid, blank or foreign postcode gives empty text.
    QTest::newRow("addition") << "1234 AB"
                              << "12 a"
                              << "1234AB12XA";
    QTest::newRow("compact postcode, trimmed number") << "1234AB"
                                                      << " 7 "
                                                      << "1234AB7";
    QTest::newRow("invalid postcode") << "0999 AB"
                                      << "1"
                                      << "";
    QTest::newRow("blank postcode") << ""
                                    << "1"
                                    << "";
    QTest::newRow("foreign postcode") << "B-1000"
                                      << "1"
                                      << "";
}

void TestValueRules::kixCode()
{
    QFETCH(QString, postcode);
    QFETCH(QString, houseNumber);
    QFETCH(QString, kix);
    QCOMPARE(KixCode(postcode, houseNumber), kix);
}

void TestValueRules::normaliseAccountNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    // Up to seven digits, or any number with a P in front, become P plus nine zero-padded digits.
    // Eight to ten digits are left-padded with zeros to ten. Separators and extra leading zeros
    // are dropped, so 000123456789 becomes 0123456789. Text with other letters, or with more than
    // ten significant digits, is left unchanged.
    QTest::newRow("giro") << "1234567"
                          << "P001234567";
    QTest::newRow("P with space") << "P 12"
                                  << "P000000012";
    QTest::newRow("lower-case p") << "p1234567"
                                  << "P001234567";
    QTest::newRow("P with leading zeros") << "P0001234567"
                                          << "P001234567";
    QTest::newRow("zero") << "0" << tenSpaces;
    QTest::newRow("empty") << "" << tenSpaces;
    QTest::newRow("9 digits") << "123456789"
                              << "0123456789";
    QTest::newRow("10 digits") << "9876543210"
                               << "9876543210";
    QTest::newRow("dashes") << "12-34-56-789"
                            << "0123456789";
    QTest::newRow("points") << "12.34.56.789"
                            << "0123456789";
    QTest::newRow("spaces") << " 12 34 56 789 "
                            << "0123456789";
    QTest::newRow("8 digits") << "12345678"
                              << "0012345678";
    QTest::newRow("leading zeros") << "000123456789"
                                   << "0123456789";
    QTest::newRow("IBAN unchanged") << "NL91ABNA0417164300"
                                    << "NL91ABNA0417164300";
    QTest::newRow("letter inside unchanged") << "12A45"
                                             << "12A45";
    QTest::newRow("11 digits unchanged") << "12345678901"
                                         << "12345678901";
}

void TestValueRules::normaliseAccountNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, result);
    QCOMPARE(NormaliseAccountNumber(typed), result);
}

void TestValueRules::checkAccountNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The message column holds the expected key; empty means accepted.
    QTest::newRow("blank") << "  "
                           << "";
    QTest::newRow("zero") << "0"
                          << "";
    QTest::newRow("7-digit giro") << "1234567"
                                  << "";
    QTest::newRow("P giro") << "P1234567"
                            << "";
    QTest::newRow("P more than 7") << "P12345678"
                                   << "PostMax7";
    QTest::newRow("8 digits") << "12345678"
                              << "FoutReknr";
    // The eleven test weights the ten digits 10 down to 1: 0417164300 sums to 154 = 14 × 11 and
    // passes, 0123456789 sums to 165 = 15 × 11 and passes, but 123456788 sums to 164 and fails.
    QTest::newRow("9 digits, eleven test passes") << "417164300"
                                                  << "";
    QTest::newRow("9 digits read with a leading zero") << "123456789"
                                                       << "";
    QTest::newRow("9 digits, eleven test fails") << "123456788"
                                                 << "BankNrFout";
    // 9876543210 sums to 330 = 30 × 11 and passes, while 1234567890 sums to 210, which is not a
    // multiple of 11.
    QTest::newRow("10 digits, eleven test passes") << "9876543210"
                                                   << "";
    QTest::newRow("10 digits, eleven test fails") << "1234567890"
                                                  << "BankNrFout";
    QTest::newRow("separators") << "41.71.64.300"
                                << "";
    // Letters and slashes are refused with RekNrTeken, and eleven digits with RekNrLang.
    QTest::newRow("IBAN") << "NL91ABNA0417164300"
                          << "RekNrTeken";
    QTest::newRow("other characters") << "12/345"
                                      << "RekNrTeken";
    QTest::newRow("11 digits") << "12345678901"
                               << "RekNrLang";
}

// The normalised form is judged as the typed form is, so normalising first
// (as every window does) never turns a refused number into an accepted one.
void TestValueRules::checkAccountNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    for (const QString &text : {typed, NormaliseAccountNumber(typed)}) {
        // A new prompter on each pass makes each pass record only its own message.
        ScriptedPrompter prompter;
        QCOMPARE(CheckAccountNumber(text), message.isEmpty());
        QCOMPARE(shownKey(prompter), message);
    }
}

void TestValueRules::normaliseMemberNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("alphanumeric");
    QTest::addColumn<QString>("result");
    // Member numbers are right-aligned in ten characters. With alphanumeric false every non-digit,
    // including a thousands point, is dropped; with it true letters are kept in upper case. Longer
    // numbers are kept whole, and empty text gives ten spaces.
    QTest::newRow("right-aligned") << "123" << false << "       123";
    QTest::newRow("non-digits dropped") << " 12a3 " << false << "       123";
    QTest::newRow("thousands point dropped") << "1.234" << false << "      1234";
    QTest::newRow("alphanumeric upper case") << " ab12 " << true << "      AB12";
    QTest::newRow("exactly 10") << "1234567890" << false << "1234567890";
    QTest::newRow("longer kept whole") << "12345678901" << false << "12345678901";
    QTest::newRow("empty") << "" << false << tenSpaces;
}

void TestValueRules::normaliseMemberNumber()
{
    QFETCH(QString, typed);
    QFETCH(bool, alphanumeric);
    QFETCH(QString, result);
    QCOMPARE(NormaliseMemberNumber(typed, alphanumeric), result);
}

void TestValueRules::textRules()
{
    QCOMPARE(CapitalizeFirst("jan de Vries"), QString("Jan de Vries"));
    QCOMPARE(CapitalizeFirst(""), QString());
    // ProperCase makes everything after the first letter of the whole text lower case, not just
    // each word.
    QCOMPARE(ProperCase("jAN DE VRIES"), QString("Jan de vries"));
    QCOMPARE(StripQuotes("\"tekst\""), QString("tekst"));
    // StripQuotes removes only one outer pair of quotes, and a lone quote gives empty text.
    QCOMPARE(StripQuotes("\"\"tekst\"\""), QString("\"tekst\""));
    QCOMPARE(StripQuotes("\""), QString());
    QCOMPARE(RemoveHotkey("&Afbreken"), QString("Afbreken"));
    // Single & marks are removed, but && is kept, since it stands for a literal ampersand.
    QCOMPARE(RemoveHotkey("Op&zeggen && meer"), QString("Opzeggen && meer"));

    ScriptedPrompter prompter;
    // NotEmpty trims the text before judging it, and a refusal shows the NotEmpty key.
    QVERIFY(NotEmpty(" x ", "Naam"));
    QVERIFY(prompter.texts().isEmpty());
    QVERIFY(!NotEmpty("  ", "Naam"));
    QCOMPARE(prompter.texts(), QStringList{"NotEmpty"});
}

void TestValueRules::storedMessageTexts_data()
{
    QTest::addColumn<int>("index");
    // One row per message case, named after its key; the column stores the case's index, not the
    // case itself.
    for (qsizetype i = 0; i < messageCases().size(); ++i)
        QTest::newRow(messageCases()[i].name) << int(i);
}

void TestValueRules::storedMessageTexts()
{
    QFETCH(int, index);
    const MessageCase &messageCase = messageCases()[index];
    TestDatabase db;
    ScriptedPrompter prompter;
    // With the database open, the shown text is the stored message instead of the key, and it is
    // shown as a Warning.
    QVERIFY(!messageCase.check());
    QCOMPARE(prompter.texts(), QStringList{messageCase.text});
    QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Warning);
}

void TestValueRules::displayPattern_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("shown");
    // Patterns have positive;negative;zero sections. A leading # leaves out a zero integer part,
    // so 0.25 shows as ,25; the zero section #.## shows nothing for 0; and the negative section
    // has no minus, so the sign is dropped.
    const QString contribution = "#.00;#.00;#.##";
    QTest::newRow("contribution") << "1234.5" << contribution << "1234,50";
    QTest::newRow("contribution below one") << "0.25" << contribution << ",25";
    QTest::newRow("zero contribution shows nothing") << "0.00" << contribution << "";
    QTest::newRow("negative section has no sign") << "-12.5" << contribution << "12,50";
    // With # only, zero shows as nothing, whereas 0.00 shows zero as 0,00.
    QTest::newRow("whole number") << "42"
                                  << "#########"
                                  << "42";
    QTest::newRow("whole number zero") << "0"
                                       << "#########"
                                       << "";
    QTest::newRow("two decimals") << "12.5"
                                  << "0.00"
                                  << "12,50";
    QTest::newRow("two decimals zero") << "0"
                                       << "0.00"
                                       << "0,00";
    // A pattern with a single section keeps the minus sign.
    QTest::newRow("one section keeps the sign") << "-3"
                                                << "0.00"
                                                << "-3,00";
    // 0,125 is a tie and goes to the even 0,12.
    QTest::newRow("rounds half to even") << "0.125"
                                         << "0.00"
                                         << "0,12";
    // #,## groups thousands with points, and 0.## leaves out trailing zero decimals.
    QTest::newRow("thousands") << "1234567.891"
                               << "#,##0.00"
                               << "1.234.567,89";
    QTest::newRow("optional decimals") << "2.50"
                                       << "0.##"
                                       << "2,5";
    // Text that is not a number is returned as typed.
    QTest::newRow("no number") << "abc"
                               << "0.00"
                               << "abc";
}

void TestValueRules::displayPattern()
{
    QFETCH(QString, number);
    QFETCH(QString, pattern);
    QFETCH(QString, shown);
    QCOMPARE(FormatDisplayPattern(number, pattern), shown);
}

QTEST_GUILESS_MAIN(TestValueRules)
#include "tst_valuerules.moc"
