/*
 * Reads number text typed in Dutch or English style and writes it back in a fixed form; each check
 * rewrites the caller's string in place. NormaliseNumberText runs a fixed chain: it drops spaces
 * and the currency symbol, then thousands points, keeps only digits, separators and a leading
 * minus, and turns the last comma into the decimal point. DecimalText::parse then decides whether
 * the result is valid, and CheckDecimal builds on that. FormatDisplayPattern goes the other way:
 * readSection turns each pattern section into digit counts, and the rounded value is laid out with
 * Dutch separators.
 */
#include "NumberRules.h"

#include "DecimalText.h"
#include "Messages.h"

#include <QRegularExpression>

namespace {

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

QString withoutSpaces(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            result += c;
    return result;
}

// Keeps a point only when it is the one point and stands after the last comma.
QString withoutThousandsPoints(const QString &text)
{
    const qsizetype lastPoint = text.lastIndexOf(u'.');
    // "1.234,56" has its point before the comma, so its points go; "1,234.56" keeps its single
    // point after the comma; "1.234.567" has two points and loses both.
    const bool keepPoint = lastPoint >= 0 && text.count(u'.') == 1 && lastPoint > text.lastIndexOf(u',');
    if (keepPoint)
        return text;
    QString result = text;
    result.remove(u'.');
    return result;
}

QString onlyNumberCharacters(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Every other character is dropped, including "+". A minus counts only in first position,
        // so "12-3" becomes "123".
        if (isAsciiDigit(c) || c == u',' || c == u'.' || (c == u'-' && i == 0))
            result += c;
    }
    return result;
}

QString withDecimalPoint(QString text)
{
    // A comma becomes the decimal point only when no point is present. The last comma is used and
    // the others are removed: "1,234,5" gives "1234.5", and "1,234.56" gives "1234.56".
    if (text.contains(u',') && !text.contains(u'.'))
        text[text.lastIndexOf(u',')] = u'.';
    text.remove(u',');
    return text;
}

// "[+-]digits" within the range of a 64-bit integer.
bool readInteger(const QString &text, qint64 &value)
{
    const qsizetype digitsFrom = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    // An empty text or a lone sign has no digits and is refused.
    if (text.size() == digitsFrom)
        return false;
    // Only ASCII digits may follow the sign; toLongLong then refuses values beyond the 64-bit
    // range.
    for (qsizetype i = digitsFrom; i < text.size(); ++i)
        if (!isAsciiDigit(text[i]))
            return false;
    bool ok = false;
    value = text.toLongLong(&ok);
    return ok;
}

void showWhenAsked(bool showMessage, const char *key, const QString &argument)
{
    if (showMessage)
        ShowStoredMessage(QLatin1String(key), argument);
}

} // namespace

bool CheckInteger(QString &text, bool showMessage)
{
    QString compact = withoutSpaces(text);
    // A blank or all-space text counts as 0.
    if (compact.isEmpty())
        compact = QStringLiteral("0");
    qint64 value = 0;
    if (!readInteger(compact, value)) {
        showWhenAsked(showMessage, "GetalFout", text);
        return false;
    }
    // Writing the number back from the parsed value drops the plus sign and leading zeros: "- 0
    // 07" becomes "-7".
    text = QString::number(value);
    return true;
}

bool IsPlainNumberText(const QString &text)
{
    // Either a digit first and then any digits, points and commas, or a sign and a separator
    // followed by digits (",5"). Only ordinary spaces and the currency symbol are removed
    // beforehand.
    static const QRegularExpression plainNumber(QStringLiteral("^[+-]?[0-9][0-9.,]*$|^[+-]?[.,][0-9]+$"));
    QString plain = text;
    plain.remove(u' ');
    plain.remove(NumberFormat::currencySymbol);
    return plainNumber.match(plain).hasMatch();
}

std::optional<qint64> ReadWholeNumberText(const QString &text, qint64 lowest, qint64 highest, QString *error)
{
    const QString trimmed = text.trimmed();
    QString argument = text;
    bool isNumber = false;
    // Unlike CheckInteger, spaces inside the number are not removed. A number outside
    // lowest..highest that is not a refused negative keeps the text as typed as its message
    // argument.
    const qint64 number = trimmed.toLongLong(&isNumber);
    if (trimmed.isEmpty())
        argument = QStringLiteral("<leeg>");
    else if (isNumber && number < 0 && lowest >= 0)
        argument = QStringLiteral("<negatief>");
    else if (isNumber && number >= lowest && number <= highest)
        return number;
    if (error)
        *error = StoredMessageText(QStringLiteral("GetalFout"), argument);
    return std::nullopt;
}

bool NormaliseNumberText(QString &text, bool useLocalSeparator, bool showMessage)
{
    QString number = withoutSpaces(text);
    number.remove(NumberFormat::currencySymbol);
    if (number.isEmpty())
        number = QStringLiteral("0");
    // The order matters: thousands points are judged before other characters are stripped. "€
    // 1.234,56" becomes "1.234,56", then "1234,56", and then "1234.56".
    number = withDecimalPoint(onlyNumberCharacters(withoutThousandsPoints(number)));
    if (!DecimalText::parse(number)) {
        showWhenAsked(showMessage, "GetalFout", text);
        // On failure the caller's text is emptied, unlike the other checks.
        text.clear();
        return false;
    }
    if (useLocalSeparator)
        number.replace(u'.', NumberFormat::decimalSeparator);
    text = number;
    return true;
}

bool CheckDecimal(QString &text, int decimals, bool showMessage)
{
    QString number = text;
    // Normalising first lets "1.234,567" be read; with 2 decimals it then becomes "1234,57".
    const std::optional<DecimalText> value =
        NormaliseNumberText(number, false, false) ? DecimalText::parse(number) : std::nullopt;
    if (!value) {
        showWhenAsked(showMessage, "FloatFout", text);
        return false;
    }
    // A negative number of decimals is treated as 0.
    text = value->roundedHalfToEven(qMax(decimals, 0)).toText(NumberFormat::decimalSeparator);
    return true;
}

namespace {

struct PatternSection
{
    int minimumIntegerDigits = 0;
    int minimumDecimals = 0;
    int maximumDecimals = 0;
    bool grouping = false;
    QString prefix;
    QString suffix;
};

PatternSection readSection(const QString &text)
{
    PatternSection section;
    // The number part starts at the first placeholder character; the text before it is the prefix.
    const qsizetype first = text.indexOf(QRegularExpression(QStringLiteral("[#0.,]")));
    if (first < 0) {
        section.prefix = text;
        return section;
    }
    qsizetype last = first;
    // The number part ends at the first character that is no placeholder; everything after it is
    // the suffix, even placeholders further on.
    while (last + 1 < text.size() && QStringLiteral("#0.,").contains(text.at(last + 1)))
        ++last;
    section.prefix = text.left(first);
    section.suffix = text.mid(last + 1);
    const QString digits = text.mid(first, last - first + 1);
    const qsizetype point = digits.indexOf(u'.');
    const QString integerPart = point < 0 ? digits : digits.left(point);
    const QString fractionPart = point < 0 ? QString() : digits.mid(point + 1);
    section.grouping = integerPart.contains(u',');
    // Only zeros set the minimum number of integer digits, so "#,##0" gives 1 and "#" gives 0.
    section.minimumIntegerDigits = int(integerPart.count(u'0'));
    section.maximumDecimals = int(fractionPart.count(u'0') + fractionPart.count(u'#'));
    // Zeros count from the point on: "0#" behaves as "00".
    const qsizetype lastZero = fractionPart.lastIndexOf(u'0');
    // For the fraction "0#0#" the last zero is at index 2, so the minimum is 3 decimals and the
    // maximum 4.
    section.minimumDecimals =
        lastZero < 0 ? 0 : int(fractionPart.left(lastZero + 1).count(QRegularExpression(QStringLiteral("[#0]"))));
    return section;
}

} // namespace

QString FormatDisplayPattern(const QString &numberText, const QString &pattern)
{
    const std::optional<DecimalText> value = DecimalText::parse(numberText.trimmed());
    if (!value || pattern.isEmpty())
        return numberText;
    const QStringList sections = pattern.split(u';');
    const PatternSection positive = readSection(sections.at(0));
    PatternSection section = positive;
    bool showSign = value->negative;
    // A negative value with a section of its own is shown through that section, without a minus.
    if (value->negative && sections.size() > 1) {
        section = readSection(sections.at(1));
        showSign = false;
    }
    DecimalText rounded = value->roundedHalfToEven(section.maximumDecimals);
    // The zero section applies to a value that rounds to zero under the section chosen so far. The
    // value is then rounded again with the zero section's decimals.
    if (rounded.isZero() && sections.size() > 2) {
        section = readSection(sections.at(2));
        rounded = value->roundedHalfToEven(section.maximumDecimals);
        showSign = false;
    }
    QString fraction = rounded.fractionDigits;
    while (fraction.size() > section.minimumDecimals && fraction.endsWith(u'0'))
        fraction.chop(1);
    QString integer = rounded.integerDigits;
    // A zero integer part disappears unless the minimum integer digits restore it: "#.##" shows
    // 0.5 as ",5", and "0.##" shows it as "0,5".
    if (integer == QLatin1String("0"))
        integer.clear();
    while (integer.size() < section.minimumIntegerDigits)
        integer.prepend(u'0');
    if (section.grouping)
        for (qsizetype at = integer.size() - 3; at > 0; at -= 3)
            integer.insert(at, NumberFormat::thousandsSeparator);
    QString text = integer;
    if (!fraction.isEmpty())
        text += NumberFormat::decimalSeparator + fraction;
    // A minus is added only when no negative section was used, the rounded value is not zero and
    // something is shown.
    if (showSign && !rounded.isZero() && !text.isEmpty())
        text.prepend(u'-');
    return section.prefix + text + section.suffix;
}
