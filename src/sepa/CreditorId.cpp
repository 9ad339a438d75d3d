/*
 * Builds and checks SEPA creditor identifiers with the mod 97 helpers of the IBAN code.
 * MakeCreditorId computes the two check digits for a country and national part. CheckCreditorId
 * turns typed text into the compact stored form, or into a Dutch reason for refusal.
 */
#include "CreditorId.h"

namespace {

constexpr qsizetype maximumLength = 35;

bool isLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

QString MakeCreditorId(const QString &countryCode, const QString &businessCode, const QString &nationalId)
{
    const QString national = CompactIban(nationalId);
    // The business code sits between the check digits and the national part but is left out of the
    // check-digit input.
    return countryCode.toUpper() + Mod97CheckDigits(countryCode, national) + businessCode.toUpper() + national;
}

SepaCheck CheckCreditorId(const QString &text)
{
    const QString id = CompactIban(text);
    if (id.isEmpty())
        return SepaCheck::pass(QString());
    const QString shown = text.trimmed();
    // More than seven characters leaves at least one national character after the country code,
    // check digits and business code.
    bool layout = id.size() > 7 && id.size() <= maximumLength && isLetter(id[0]) && isLetter(id[1]) && isDigit(id[2]) &&
                  isDigit(id[3]);
    for (QChar c : id)
        layout = layout && (isLetter(c) || isDigit(c));
    if (!layout)
        return SepaCheck::fail(QStringLiteral("Het incassant-ID %1 is onjuist: het begint met een landcode, twee "
                                              "controlecijfers en drie tekens (meestal ZZZ), zoals "
                                              "NL79ZZZ999999990000, en heeft alleen letters en cijfers.")
                                   .arg(shown));
    bool dutchLayout = id.size() == 19;
    for (QChar c : QStringView(id).mid(7))
        dutchLayout = dutchLayout && isDigit(c);
    if (id.startsWith(QLatin1String("NL")) && !dutchLayout)
        return SepaCheck::fail(QStringLiteral("Het incassant-ID %1 is onjuist: een Nederlands incassant-ID heeft "
                                              "19 tekens, met na de drie tekens het KvK-nummer en vier cijfers.")
                                   .arg(shown));
    const QString national = id.mid(7);
    // The text is rearranged as national part, country and check digits, skipping the business
    // code: NL79ZZZ999999990000 is tested as 999999990000NL79, which must leave remainder 1.
    if (Mod97(national + id.left(4)) != 1)
        return SepaCheck::fail(QStringLiteral("Het incassant-ID %1 is onjuist: de controlecijfers kloppen niet. "
                                              "Neem het over zoals de bank het heeft gegeven.")
                                   .arg(shown));
    return SepaCheck::pass(id);
}
