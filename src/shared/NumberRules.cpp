#include "NumberRules.h"

#include "DecimalText.h"
#include "Messages.h"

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
        if (isAsciiDigit(c) || c == u',' || c == u'.' || (c == u'-' && i == 0))
            result += c;
    }
    return result;
}

QString withDecimalPoint(QString text)
{
    if (text.contains(u',') && !text.contains(u'.'))
        text[text.lastIndexOf(u',')] = u'.';
    text.remove(u',');
    return text;
}

// "[+-]digits" within the range of a 64-bit integer.
bool readInteger(const QString &text, qint64 &value)
{
    const qsizetype digitsFrom = text.startsWith(u'-') || text.startsWith(u'+') ? 1 : 0;
    if (text.size() == digitsFrom)
        return false;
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
    if (compact.isEmpty())
        compact = QStringLiteral("0");
    qint64 value = 0;
    if (!readInteger(compact, value)) {
        showWhenAsked(showMessage, "GetalFout", text);
        return false;
    }
    text = QString::number(value);
    return true;
}

bool NormaliseNumberText(QString &text, bool useLocalSeparator, bool showMessage)
{
    QString number = withoutSpaces(text);
    number.remove(NumberFormat::currencySymbol);
    if (number.isEmpty())
        number = QStringLiteral("0");
    number = withDecimalPoint(onlyNumberCharacters(withoutThousandsPoints(number)));
    if (!DecimalText::parse(number)) {
        showWhenAsked(showMessage, "GetalFout", text);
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
    const std::optional<DecimalText> value =
        NormaliseNumberText(number, false, false) ? DecimalText::parse(number) : std::nullopt;
    if (!value) {
        showWhenAsked(showMessage, "FloatFout", text);
        return false;
    }
    text = value->roundedHalfToEven(qMax(decimals, 0)).toText(NumberFormat::decimalSeparator);
    return true;
}
