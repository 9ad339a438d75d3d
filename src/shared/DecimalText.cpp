/*
 * Parses, rounds and formats decimal numbers as digit strings, so no value passes through floating
 * point. parse() splits off an optional minus sign, the integer digits and the fraction digits;
 * roundedHalfToEven() rounds the joined digits with the helpers in the anonymous namespace;
 * toText() adds the separators.
 */
#include "DecimalText.h"

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool allDigits(QStringView text)
{
    for (QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

// Keeps the last digit, so "000" gives "0"; an empty integer part, as in ".5", also gives "0".
QString withoutLeadingZeros(QStringView digits)
{
    qsizetype first = 0;
    while (first < digits.size() - 1 && digits[first] == u'0')
        ++first;
    return digits.isEmpty() ? QStringLiteral("0") : digits.mid(first).toString();
}

// Adds one to the last digit of a digit string, carrying to the left.
QString incremented(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    // All nines carry out to a new leading digit: "99" becomes "100".
    return QLatin1Char('1') + digits;
}

// -1, 0 or 1 as the dropped digits are below, at or above one half.
int compareWithHalf(QStringView dropped)
{
    // Only the first dropped digit matters, and after a 5 whether anything non-zero follows: "49"
    // is below, "50" at, "51" above.
    if (dropped.isEmpty() || dropped[0] < u'5')
        return -1;
    if (dropped[0] > u'5')
        return 1;
    for (QChar c : dropped.mid(1))
        if (c != u'0')
            return 1;
    return 0;
}

QString grouped(const QString &digits, QChar separator)
{
    QString text;
    const qsizetype size = digits.size();
    for (qsizetype i = 0; i < size; ++i) {
        if (i > 0 && (size - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return text;
}

} // namespace

std::optional<DecimalText> DecimalText::parse(QStringView text)
{
    DecimalText number;
    if (text.startsWith(u'-')) {
        number.negative = true;
        text = text.mid(1);
    }
    const qsizetype point = text.indexOf(u'.');
    const QStringView integerPart = point < 0 ? text : text.left(point);
    const QStringView fractionPart = point < 0 ? QStringView() : text.mid(point + 1);
    // A lone "." or "-" has no digits and is refused.
    if (integerPart.isEmpty() && fractionPart.isEmpty())
        return std::nullopt;
    if (!allDigits(integerPart) || !allDigits(fractionPart))
        return std::nullopt;
    number.integerDigits = withoutLeadingZeros(integerPart);
    number.fractionDigits = fractionPart.toString();
    return number;
}

bool DecimalText::isZero() const
{
    for (QChar c : integerDigits + fractionDigits)
        if (c != u'0')
            return false;
    return true;
}

DecimalText DecimalText::roundedHalfToEven(int decimals) const
{
    DecimalText result = *this;
    if (fractionDigits.size() <= decimals) {
        result.fractionDigits = fractionDigits.leftJustified(decimals, u'0');
        return result;
    }
    const QString kept = integerDigits + fractionDigits.left(decimals);
    const int half = compareWithHalf(QStringView(fractionDigits).mid(decimals));
    const bool lastKeptIsOdd = (kept.back().unicode() - u'0') % 2 == 1;
    // Ties go to the even digit: 2.345 to two decimals stays 2.34, while 2.355 becomes 2.36.
    const bool up = half > 0 || (half == 0 && lastKeptIsOdd);
    const QString digits = up ? incremented(kept) : kept;
    // A carry can lengthen the digits: 9.995 to two decimals gives "1000", split into "10" and
    // "00".
    result.integerDigits = withoutLeadingZeros(QStringView(digits).left(digits.size() - decimals));
    result.fractionDigits = digits.right(decimals);
    return result;
}

QString DecimalText::toText(QChar decimalSeparator, QChar thousandsSeparator) const
{
    // A zero value never gets a minus sign, so a negative zero prints as "0.00".
    QString text = isZero() || !negative ? QString() : QStringLiteral("-");
    text += thousandsSeparator.isNull() ? integerDigits : grouped(integerDigits, thousandsSeparator);
    if (!fractionDigits.isEmpty())
        text += decimalSeparator + fractionDigits;
    return text;
}
