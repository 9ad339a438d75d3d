/*
 * Data-driven QtTest cases for the SEPA value checks, each pairing a typed input with the stored
 * form or refusal it must give. CheckIban, CheckBic and CheckCreditorId return a SepaCheck whose
 * ok, value and error the tests read: value holds the cleaned form when ok, and error holds a
 * Dutch message when not. MakeCreditorId and GiroNumberToIban are verified by feeding their
 * results back into the checks. SepaText and SepaIdentifier are compared on exact output, and
 * IsSepaText confirms every transliterated result stays within the allowed set.
 */
#include "sepa/CreditorId.h"
#include "sepa/Iban.h"
#include "sepa/SepaText.h"

#include <QTest>

// Each check has a _data slot that fills the rows and a slot of the same name that QtTest runs
// once per row.
class TestSepaChecks : public QObject
{
    Q_OBJECT

private slots:
    void validIbansPassInTheirElectronicForm_data();
    void validIbansPassInTheirElectronicForm();
    void wrongIbansAreRefusedWithTheReason_data();
    void wrongIbansAreRefusedWithTheReason();
    void anIbanIsShownGroupedByFour();
    void bicsOfEightOrElevenCharactersPass_data();
    void bicsOfEightOrElevenCharactersPass();
    void creditorIdentifiersAreCheckedOnTheirCheckDigits_data();
    void creditorIdentifiersAreCheckedOnTheirCheckDigits();
    void aCreditorIdentifierIsMadeWithItsCheckDigits();
    void aGiroNumberBecomesItsIbanByRule_data();
    void aGiroNumberBecomesItsIbanByRule();
    void textIsTransliteratedToTheSepaCharacterSet_data();
    void textIsTransliteratedToTheSepaCharacterSet();
    void identifiersHaveNoSpacesAndNoLeadingSlash();
};

// The stored column is the electronic form: upper case with all spaces removed, whatever grouping
// or case was typed.
void TestSepaChecks::validIbansPassInTheirElectronicForm_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("dutch") << "NL91ABNA0417164300"
                           << "NL91ABNA0417164300";
    QTest::newRow("grouped, lower case") << "nl91 abna 0417 1643 00"
                                         << "NL91ABNA0417164300";
    QTest::newRow("giro at the bank") << "NL20INGB0001234567"
                                      << "NL20INGB0001234567";
    QTest::newRow("german") << "DE89 3704 0044 0532 0130 00"
                            << "DE89370400440532013000";
    QTest::newRow("belgian") << "BE68539007547034"
                             << "BE68539007547034";
    QTest::newRow("french, letters in the account") << "FR14 2004 1010 0505 0001 3M02 606"
                                                    << "FR1420041010050500013M02606";
    QTest::newRow("british") << "GB82WEST12345698765432"
                             << "GB82WEST12345698765432";
    // Blank input passes with an empty value, so an IBAN field can be left empty without being an
    // error.
    QTest::newRow("blank is no IBAN yet") << "   "
                                          << "";
}

void TestSepaChecks::validIbansPassInTheirElectronicForm()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    const SepaCheck check = CheckIban(typed);
    QVERIFY2(check.ok, qPrintable(check.error));
    QCOMPARE(check.value, stored);
}

// The reason column is a fragment of the Dutch message; each message must also repeat the trimmed
// input, as the test slot checks.
void TestSepaChecks::wrongIbansAreRefusedWithTheReason_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("one digit wrong") << "NL91ABNA0417164301"
                                     << "controlecijfers kloppen niet";
    QTest::newRow("two digits swapped") << "NL91ABNA0417163400"
                                        << "controlecijfers kloppen niet";
    QTest::newRow("check digits wrong") << "NL92ABNA0417164300"
                                        << "controlecijfers kloppen niet";
    // Length is checked per country: NL needs 18 characters, and this row has 17.
    QTest::newRow("one digit short") << "NL91ABNA041716430"
                                     << "een IBAN uit NL heeft er 18";
    QTest::newRow("too long") << "DE89370400440532013000123"
                              << "een IBAN uit DE heeft er 22";
    QTest::newRow("unknown country") << "XX91ABNA0417164300"
                                     << "onbekende landcode (XX)";
    // Without a leading two-letter country code, the input is refused before any length or
    // check-digit test.
    QTest::newRow("old account number") << "417164300"
                                        << "begint niet met een landcode";
    QTest::newRow("punctuation") << "NL91-ABNA-0417-1643-00"
                                 << "tekens die niet in een IBAN horen";
    // The 20 characters fail on the NL length of 18 before the missing bank letters are looked at.
    QTest::newRow("dutch without bank letters") << "NL02 0417 1643 0000 0000"
                                                << "een IBAN uit NL heeft er 18";
    // Correct length, but NL expects four letters for the bank after the check digits, so digits
    // there are refused with their own reason.
    QTest::newRow("dutch with digits for the bank") << "NL40 1234 0417 1643 00"
                                                    << "vier letters (de bank)";
}

void TestSepaChecks::wrongIbansAreRefusedWithTheReason()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    const SepaCheck check = CheckIban(typed);
    QVERIFY(!check.ok);
    QVERIFY2(check.error.contains(reason), qPrintable(check.error));
    QVERIFY2(check.error.contains(typed.trimmed()), qPrintable(check.error));
}

// Display form is four-character groups in upper case, with any input spacing removed first; an
// empty input stays empty.
void TestSepaChecks::anIbanIsShownGroupedByFour()
{
    QCOMPARE(FormatIban(QStringLiteral("NL91ABNA0417164300")), QStringLiteral("NL91 ABNA 0417 1643 00"));
    QCOMPARE(FormatIban(QStringLiteral("nl91 abna0417164300")), QStringLiteral("NL91 ABNA 0417 1643 00"));
    QCOMPARE(FormatIban(QStringLiteral("BE68539007547034")), QStringLiteral("BE68 5390 0754 7034"));
    QCOMPARE(FormatIban(QString()), QString());
}

// A valid BIC is four letters for the bank, two letters for the country, then two location
// characters and an optional three-character branch, which gives 8 or 11 in all.
void TestSepaChecks::bicsOfEightOrElevenCharactersPass_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("stored");
    QTest::newRow("eight") << "ABNANL2A" << true << "ABNANL2A";
    QTest::newRow("lower case with spaces") << "ingb nl 2a" << true << "INGBNL2A";
    QTest::newRow("eleven") << "DEUTDEFF500" << true << "DEUTDEFF500";
    // Blank passes with an empty value, like a blank IBAN.
    QTest::newRow("blank") << "" << true << "";
    QTest::newRow("nine") << "ABNANL2AX" << false << "";
    QTest::newRow("digit in the bank code") << "AB1ANL2A" << false << "";
    QTest::newRow("digit in the country") << "ABNAN12A" << false << "";
    QTest::newRow("seven") << "ABNANL2" << false << "";
}

// A refused BIC also returns an empty value, not the typed text, and its error starts with "De
// BIC".
void TestSepaChecks::bicsOfEightOrElevenCharactersPass()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QString, stored);
    const SepaCheck check = CheckBic(typed);
    QCOMPARE(check.ok, valid);
    QCOMPARE(check.value, stored);
    if (!valid)
        QVERIFY(check.error.startsWith(QStringLiteral("De BIC")));
}

// The creditor identifier has country, check digits, a three-character business code and a
// national part. The rows with ZZZ and ABC share check digits 79 and both pass, which shows the
// business code is left out of the check-digit sum.
void TestSepaChecks::creditorIdentifiersAreCheckedOnTheirCheckDigits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::newRow("dutch example") << "NL79ZZZ999999990000" << true;
    QTest::newRow("dutch, spaced, lower case") << "nl79 zzz 9999 9999 0000" << true;
    QTest::newRow("other business code") << "NL79ABC999999990000" << true;
    QTest::newRow("german example") << "DE98ZZZ09999999999" << true;
    QTest::newRow("dutch with a wrong check digit") << "NL78ZZZ999999990000" << false;
    QTest::newRow("dutch, a digit changed") << "NL79ZZZ999999990001" << false;
    QTest::newRow("dutch, too short") << "NL79ZZZ99999999000" << false;
    QTest::newRow("dutch, letters in the number") << "NL79ZZZ9999999900AB" << false;
    // Without the two check digits the layout no longer matches, so this row fails.
    QTest::newRow("no check digits") << "NLZZZ999999990000" << false;
    QTest::newRow("german with a wrong check digit") << "DE97ZZZ09999999999" << false;
}

// A valid identifier is stored upper case with its spaces removed, which is the transform applied
// to typed for the comparison.
void TestSepaChecks::creditorIdentifiersAreCheckedOnTheirCheckDigits()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    const SepaCheck check = CheckCreditorId(typed);
    QVERIFY2(check.ok == valid, qPrintable(check.error));
    if (valid)
        QCOMPARE(check.value, typed.toUpper().remove(u' '));
    else
        QVERIFY(check.error.startsWith(QStringLiteral("Het incassant-ID")));
}

// MakeCreditorId computes the check digits from country, business code and national part. The
// result for an arbitrary national number must pass CheckCreditorId.
void TestSepaChecks::aCreditorIdentifierIsMadeWithItsCheckDigits()
{
    QCOMPARE(MakeCreditorId("NL", "ZZZ", "999999990000"), QStringLiteral("NL79ZZZ999999990000"));
    QCOMPARE(MakeCreditorId("DE", "ZZZ", "09999999999"), QStringLiteral("DE98ZZZ09999999999"));
    const QString made = MakeCreditorId("NL", "ZZZ", "402395690000");
    QVERIFY(CheckCreditorId(made).ok);
}

// An old giro number becomes an NL IBAN with bank code INGB and the digits zero-padded to ten. For
// example, P1234567 gives account 0001234567 and P1 gives 0000000001, each with its own check
// digits.
void TestSepaChecks::aGiroNumberBecomesItsIbanByRule_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("iban");
    QTest::newRow("stored giro number") << "P001234567"
                                        << "NL20INGB0001234567";
    QTest::newRow("typed with P") << "P1234567"
                                  << "NL20INGB0001234567";
    // Seven digits without a P are still taken as a giro number. The ten-digit bank account two
    // rows below is not, and yields an empty string.
    QTest::newRow("seven digits are a giro number") << "1234567"
                                                    << "NL20INGB0001234567";
    QTest::newRow("one digit") << "P1"
                               << "NL28INGB0000000001";
    QTest::newRow("a bank number is no giro number") << "0417164300"
                                                     << "";
    QTest::newRow("blank") << ""
                           << "";
}

// Each IBAN made from a giro number must also pass CheckIban, so the derived check digits are
// verified independently.
void TestSepaChecks::aGiroNumberBecomesItsIbanByRule()
{
    QFETCH(QString, account);
    QFETCH(QString, iban);
    QCOMPARE(GiroNumberToIban(account), iban);
    if (!iban.isEmpty())
        QVERIFY(CheckIban(iban).ok);
}

// The length column caps the output; 0 means no cap, as the uncapped rows show.
void TestSepaChecks::textIsTransliteratedToTheSepaCharacterSet_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("sepa");
    QTest::newRow("accents") << QStringLiteral("Zoë Müller-Ĳsselmeer, Crème brûlée") << 0
                             << QStringLiteral("Zoe Muller-IJsselmeer, Creme brulee");
    QTest::newRow("letters without a base letter")
        << QStringLiteral("Straße Ærø Łódź") << 0 << QStringLiteral("Strasse AEro Lodz");
    // Signs outside the SEPA set are replaced by words or allowed signs: & becomes +, € becomes
    // EUR, @ becomes (at), double quotes become single quotes, the semicolon becomes a comma and #
    // becomes nr.
    QTest::newRow("signs") << QStringLiteral("Kantine & bar: €12,50 @ \"De Kuil\"; #3") << 0
                           << QStringLiteral("Kantine + bar: EUR12,50 (at) 'De Kuil', nr3");
    // Leading and trailing white space is dropped, and each run of spaces, tabs or newlines
    // becomes one space.
    QTest::newRow("white space runs") << QStringLiteral("  Contributie\t2027\n\nJan  ") << 0
                                      << QStringLiteral("Contributie 2027 Jan");
    // A character with no replacement becomes a full stop, so it still leaves a mark in the text.
    QTest::newRow("no spelling: a full stop, not dropped") << QStringLiteral("A☺B") << 0 << QStringLiteral("A.B");
    // With a cap of 12, the 14-character result Vereniging Een is cut to Vereniging E.
    QTest::newRow("cut to the length") << QStringLiteral("Vereniging Één") << 12 << QStringLiteral("Vereniging E");
}

void TestSepaChecks::textIsTransliteratedToTheSepaCharacterSet()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, sepa);
    const QString result = SepaText(text, length);
    QCOMPARE(result, sepa);
    QVERIFY(IsSepaText(result));
}

// SepaIdentifier removes spaces and turns a leading slash, a trailing slash and the first slash of
// a doubled pair into hyphens. It also cuts the result to 35 characters, so 40 nines come back as
// 35.
void TestSepaChecks::identifiersHaveNoSpacesAndNoLeadingSlash()
{
    QCOMPARE(SepaIdentifier(QStringLiteral("LID 12")), QStringLiteral("LID12"));
    QCOMPARE(SepaIdentifier(QStringLiteral("/2027//12/")), QStringLiteral("-2027-/12-"));
    QCOMPARE(SepaIdentifier(QString(40, u'9')).size(), 35);
}

QTEST_GUILESS_MAIN(TestSepaChecks)
#include "tst_sepachecks.moc"
