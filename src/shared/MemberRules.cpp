/*
 * Normalises member numbers and postcodes of four digits and two letters, and builds a KIX code
 * from a postcode and a house number.
 */
#include "MemberRules.h"

namespace {

constexpr qsizetype memberNumberWidth = 10;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isCapitalLetter(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

QString onlyDigits(const QString &text)
{
    QString digits;
    for (QChar c : text)
        if (isAsciiDigit(c))
            digits += c;
    return digits;
}

// Where the two letters of a postcode start: after the space, if there is one.
qsizetype letterPosition(const QString &postcode)
{
    return postcode.size() > 4 && postcode[4] == u' ' ? 5 : 4;
}

} // namespace

QString NormaliseMemberNumber(const QString &text, bool alphanumeric)
{
    // Without alphanumeric, only ASCII digits are kept. The result is padded on the left with
    // spaces to 10 and never cut, so " 12-34" gives "      1234".
    const QString number = (alphanumeric ? text : onlyDigits(text)).trimmed().toUpper();
    return number.rightJustified(memberNumberWidth, u' ');
}

QString FormatPostcode(const QString &text, bool postcodeCheck)
{
    if (text.trimmed().isEmpty())
        return QString();
    QString compact;
    for (QChar c : text.toUpper())
        if (!c.isSpace())
            compact += c;
    // Padding to six keeps left(4) and mid(4, 2) defined for short input; "1234ab" gives "1234
    // AB".
    compact = compact.leftJustified(6, u' ');
    const QString formatted = compact.left(4) + u' ' + compact.mid(4, 2);
    // With postcodeCheck, the formatted text is returned even when it is invalid; otherwise an
    // invalid result falls back to the text as typed.
    return postcodeCheck || IsValidPostcode(formatted) ? formatted : text;
}

bool IsValidPostcode(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    if (text.size() < 6)
        return false;
    for (QChar c : QStringView(text).left(4))
        if (!isAsciiDigit(c))
            return false;
    // "0123 AB" fails here, because the number must be at least 1000.
    if (text.left(4).toInt() < 1000)
        return false;
    const qsizetype letters = letterPosition(text);
    return text.size() >= letters + 2 && isCapitalLetter(text[letters]) && isCapitalLetter(text[letters + 1]);
}

QString KixCode(const QString &postcode, const QString &houseNumber)
{
    // IsValidPostcode takes an empty postcode as valid, so emptiness is tested on its own to
    // return no code.
    if (postcode.trimmed().isEmpty() || !IsValidPostcode(postcode))
        return QString();
    const QString house = houseNumber.trimmed().toUpper().replace(u' ', u'X');
    // For "1234 AB" and "12 a" the code is "1234AB12XA".
    return postcode.left(4) + postcode.mid(letterPosition(postcode), 2) + house;
}
