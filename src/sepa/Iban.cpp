/*
 * Validates, normalises and formats IBANs and BICs, and derives IBANs from old Dutch giro numbers.
 * Each check first compacts the text with CompactIban, so spaces and case do not matter. It then
 * returns the stored form through SepaCheck, or a Dutch message that quotes the trimmed input.
 * Mod97 is the shared arithmetic: CheckIban and Mod97CheckDigits rearrange their text so that the
 * country code and check digits come last.
 */
#include "Iban.h"

#include "shared/AccountRules.h"

#include <QHash>

namespace {

// The IBAN lengths of the SEPA countries and their neighbours.
const QHash<QString, int> &ibanLengths()
{
    // Built once on first use. A country missing here reads as length 0, which CheckIban refuses
    // as unknown.
    static const QHash<QString, int> lengths{
        {QStringLiteral("AD"), 24}, {QStringLiteral("AT"), 20}, {QStringLiteral("BE"), 16}, {QStringLiteral("BG"), 22},
        {QStringLiteral("CH"), 21}, {QStringLiteral("CY"), 28}, {QStringLiteral("CZ"), 24}, {QStringLiteral("DE"), 22},
        {QStringLiteral("DK"), 18}, {QStringLiteral("EE"), 20}, {QStringLiteral("ES"), 24}, {QStringLiteral("FI"), 18},
        {QStringLiteral("FO"), 18}, {QStringLiteral("FR"), 27}, {QStringLiteral("GB"), 22}, {QStringLiteral("GI"), 23},
        {QStringLiteral("GL"), 18}, {QStringLiteral("GR"), 27}, {QStringLiteral("HR"), 21}, {QStringLiteral("HU"), 28},
        {QStringLiteral("IE"), 22}, {QStringLiteral("IS"), 26}, {QStringLiteral("IT"), 27}, {QStringLiteral("LI"), 21},
        {QStringLiteral("LT"), 20}, {QStringLiteral("LU"), 20}, {QStringLiteral("LV"), 21}, {QStringLiteral("MC"), 27},
        {QStringLiteral("MT"), 31}, {QStringLiteral("NL"), 18}, {QStringLiteral("NO"), 15}, {QStringLiteral("PL"), 28},
        {QStringLiteral("PT"), 25}, {QStringLiteral("RO"), 24}, {QStringLiteral("SE"), 24}, {QStringLiteral("SI"), 19},
        {QStringLiteral("SK"), 24}, {QStringLiteral("SM"), 27}, {QStringLiteral("VA"), 22},
    };
    return lengths;
}

bool isAsciiLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allOf(QStringView text, bool (*test)(QChar))
{
    for (QChar c : text)
        if (!test(c))
            return false;
    return true;
}

bool isAlphanumeric(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c);
}

} // namespace

QString CompactIban(const QString &text)
{
    QString compact;
    for (QChar c : text)
        if (!c.isSpace())
            compact += c.toUpper();
    return compact;
}

int Mod97(const QString &alphanumeric)
{
    int remainder = 0;
    // Only the running remainder is kept, so the value stays below 97 and cannot overflow however
    // long the text. A letter adds two decimal digits, hence the multiplication by 100 (N = 23, L
    // = 21).
    for (QChar c : alphanumeric) {
        if (isAsciiDigit(c))
            remainder = (remainder * 10 + (c.unicode() - u'0')) % 97;
        else if (isAsciiLetter(c))
            remainder = (remainder * 100 + (c.unicode() - u'A' + 10)) % 97;
        else
            return -1;
    }
    return remainder;
}

QString Mod97CheckDigits(const QString &countryCode, const QString &accountPart)
{
    // The country code and 00 go behind the account part. 98 minus the remainder gives digits that
    // make the full rearranged text leave remainder 1. A remainder of 95 yields 3, padded to "03".
    // A text with other characters gives an empty result.
    const int remainder = Mod97(accountPart.toUpper() + countryCode.toUpper() + QStringLiteral("00"));
    if (remainder < 0)
        return QString();
    return QString::number(98 - remainder).rightJustified(2, u'0');
}

SepaCheck CheckIban(const QString &text)
{
    const QString iban = CompactIban(text);
    if (iban.isEmpty())
        return SepaCheck::pass(QString());
    if (!allOf(iban, isAlphanumeric))
        return SepaCheck::fail(
            QStringLiteral("Het IBAN %1 bevat tekens die niet in een IBAN horen (alleen letters en cijfers).")
                .arg(text.trimmed()));
    // At least five characters, so that a country code, two check digits and some account part
    // exist.
    if (iban.size() < 5 || !allOf(QStringView(iban).left(2), isAsciiLetter) ||
        !allOf(QStringView(iban).mid(2, 2), isAsciiDigit))
        return SepaCheck::fail(QStringLiteral("Het IBAN %1 begint niet met een landcode en twee controlecijfers, "
                                              "zoals NL91 ABNA 0417 1643 00.")
                                   .arg(text.trimmed()));
    const QString country = iban.left(2);
    const int length = ibanLengths().value(country, 0);
    if (length == 0)
        return SepaCheck::fail(QStringLiteral("Het IBAN %1 heeft een onbekende landcode (%2): SEPA kent dat land niet.")
                                   .arg(text.trimmed(), country));
    if (iban.size() != length)
        return SepaCheck::fail(QStringLiteral("Het IBAN %1 heeft %2 tekens; een IBAN uit %3 heeft er %4.")
                                   .arg(text.trimmed())
                                   .arg(iban.size())
                                   .arg(country)
                                   .arg(length));
    if (country == QLatin1String("NL") &&
        (!allOf(QStringView(iban).mid(4, 4), isAsciiLetter) || !allOf(QStringView(iban).mid(8), isAsciiDigit)))
        return SepaCheck::fail(QStringLiteral("Het IBAN %1 is onjuist: een Nederlands IBAN heeft na NL en de "
                                              "controlecijfers vier letters (de bank) en tien cijfers.")
                                   .arg(text.trimmed()));
    // The first four characters move to the end, and a valid IBAN leaves remainder 1. The -1 for a
    // stray character cannot reach this point after the character check above.
    if (Mod97(iban.mid(4) + iban.left(4)) != 1)
        return SepaCheck::fail(QStringLiteral("Het IBAN %1 is onjuist: de controlecijfers kloppen niet. "
                                              "Controleer of het goed is overgenomen.")
                                   .arg(text.trimmed()));
    return SepaCheck::pass(iban);
}

QString FormatIban(const QString &iban)
{
    const QString compact = CompactIban(iban);
    QString grouped;
    // An 18-character Dutch IBAN gives groups of 4, 4, 4, 4 and 2; blank input gives empty text.
    for (qsizetype i = 0; i < compact.size(); i += 4) {
        if (i > 0)
            grouped += u' ';
        grouped += compact.mid(i, 4);
    }
    return grouped;
}

SepaCheck CheckBic(const QString &text)
{
    const QString bic = CompactIban(text);
    if (bic.isEmpty())
        return SepaCheck::pass(QString());
    // The first six letters cover bank and country; the rest may be letters or digits.
    const bool valid = (bic.size() == 8 || bic.size() == 11) && allOf(QStringView(bic).left(6), isAsciiLetter) &&
                       allOf(QStringView(bic).mid(6), isAlphanumeric);
    if (!valid)
        return SepaCheck::fail(QStringLiteral("De BIC %1 is onjuist: een BIC heeft 8 of 11 tekens: vier letters voor "
                                              "de bank, twee voor het land en dan twee of vijf letters of cijfers.")
                                   .arg(text.trimmed()));
    return SepaCheck::pass(bic);
}

QString GiroNumberToIban(const QString &accountNumber)
{
    const QString normalised = NormaliseAccountNumber(accountNumber);
    // The normalised form must be P followed by nine digits; anything else is no giro number.
    if (!normalised.startsWith(u'P') || normalised.size() != 10 || !allOf(QStringView(normalised).mid(1), isAsciiDigit))
        return QString();
    // Giro numbers have at most seven digits.
    const QString digits = normalised.mid(1);
    // Two leading zeros keep the number within seven digits, and an all-zero number is refused.
    if (!digits.startsWith(QStringLiteral("00")) || digits == QStringLiteral("000000000"))
        return QString();
    // The bank code, a zero and the nine digits fill the ten account digits: P001234567 becomes
    // the BBAN INGB0001234567 and an 18-character NL IBAN.
    const QString bban = QStringLiteral("INGB") + u'0' + digits;
    return QStringLiteral("NL") + Mod97CheckDigits(QStringLiteral("NL"), bban) + bban;
}

QString GiroBankBic()
{
    return QStringLiteral("INGBNL2A");
}
