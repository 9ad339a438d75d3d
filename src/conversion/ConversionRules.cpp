/*
 * Pure text rules used while converting old data: splitting a house number into number and
 * addition, renaming old member field names, rewriting list expressions, and rounding decimal text
 * half to even. Nothing here keeps state, so the functions can be called in any order.
 */
#include "ConversionRules.h"

#include <QHash>
#include <QRegularExpression>

namespace {

// Nine digits give at most 999999999, which still fits an int. Ten digits could overflow, so such
// a text gets no number.
constexpr int maximumHouseNumberDigits = 9;

} // namespace

QString HouseNumberParts::memberNumberText() const
{
    // Without a number, the trimmed old text is returned unchanged.
    if (!number)
        return text;
    return addition.isEmpty() ? QString::number(*number) : QString::number(*number) + QLatin1Char('-') + addition;
}

HouseNumberParts SplitHouseNumber(const QString &text)
{
    HouseNumberParts parts;
    parts.text = text.trimmed();
    int digits = 0;
    // Only ASCII digits count, so other Unicode digits end the number. For "12a", digits is 2.
    while (digits < parts.text.size() && parts.text.at(digits).isDigit() && parts.text.at(digits).unicode() < 128)
        ++digits;
    // "a12" (0 digits) and "1234567890" (10 digits) both leave number empty, with text kept.
    if (digits == 0 || digits > maximumHouseNumberDigits)
        return parts;
    parts.number = parts.text.left(digits).toInt();
    // One leading "-" goes, with the blanks around it: "12 - b" gives "b".
    QString rest = parts.text.mid(digits).trimmed();
    if (rest.startsWith(QLatin1Char('-')))
        rest = rest.mid(1).trimmed();
    parts.addition = rest;
    return parts;
}

QString ConvertFieldName(const QString &oldName)
{
    static const QHash<QString, QString> renamed{
        {QStringLiteral("LID"), QStringLiteral("BEDRAGCODE")},
        {QStringLiteral("STERKTE"), QStringLiteral("CATEGORIE")},
        {QStringLiteral("VLETTERS"), QStringLiteral("VOORLETTERS")},
        {QStringLiteral("TUSSENVOEG"), QStringLiteral("TUSSENVOEGSEL")},
        {QStringLiteral("CONTRIB"), QStringLiteral("CONTRIBUTIE")},
        {QStringLiteral("OPZEG_DAT"), QStringLiteral("OPZEGDATUM")},
        {QStringLiteral("BETAALWYZE"), QStringLiteral("BETAALWIJZE")},
    };
    const QString name = oldName.trimmed().toUpper();
    // The EKSTRA prefix is tested before the rename table, so "EKSTRA12" becomes "EXTRA12" for any
    // suffix.
    if (name.startsWith(QLatin1String("EKSTRA")))
        return QStringLiteral("EXTRA") + name.mid(6);
    // Names not in the table come back trimmed and upper-cased.
    return renamed.value(name, name);
}

QString ConvertListExpression(const QString &expression)
{
    const QString trimmed = expression.trimmed();
    // The prefix test ignores case. A non-matching expression is returned untrimmed, exactly as
    // given.
    if (!trimmed.toUpper().startsWith(QLatin1String("TABEL")))
        return expression;
    // "Tabel." is six characters; the name follows.
    return QStringLiteral("Tabel.") + ConvertFieldName(trimmed.mid(6));
}

// Worked cases: "2.5" has whole 2 and an exact half, 2 is even, so the result is 2. "3.5" gives 4.
// "-2.51" is above half, so its magnitude rounds to 3, giving -3. The sign is removed first, so
// halves round symmetrically around zero.
std::optional<qint64> RoundHalfToEven(const QString &decimalText)
{
    QString text = decimalText.trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative || text.startsWith(QLatin1Char('+')))
        text = text.mid(1);
    const QString wholePart = text.section(QLatin1Char('.'), 0, 0);
    const QString fraction = text.section(QLatin1Char('.'), 1);
    // "", "+" and "." leave both parts empty and give nothing. "5." and ".5" are accepted.
    bool ok = !wholePart.isEmpty() || !fraction.isEmpty();
    for (const QChar c : wholePart + fraction)
        ok = ok && c.isDigit() && c.unicode() < 128;
    if (!ok || text.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    // toLongLong fails on values too large for qint64, and those give nothing.
    qint64 whole = wholePart.isEmpty() ? 0 : wholePart.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Compare the fraction with one half on its digits, not through a double.
    const QString digits = fraction.isEmpty() ? QStringLiteral("0") : fraction;
    const bool aboveHalf =
        digits.at(0) > QLatin1Char('5') ||
        (digits.at(0) == QLatin1Char('5') && digits.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]"))));
    const bool exactlyHalf =
        digits.at(0) == QLatin1Char('5') && !digits.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (aboveHalf || (exactlyHalf && whole % 2 != 0))
        ++whole;
    return negative ? -whole : whole;
}
