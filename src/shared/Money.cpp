/*
 * Converts amounts between whole cents and decimal text. Reading and writing go through
 * DecimalText, so every rounding to cents works on decimal digits, half to even. parse, DbAmount
 * and RoundTo2 all end in moneyOf, which rounds and packs the digits into cents; decimalOf goes
 * the other way for display and database text. CheckRange and ReadAmountText apply digit-count
 * bounds to typed amounts, and scaledBy rounds on 128-bit integers.
 */
#include "Money.h"

#include "DecimalText.h"
#include "Messages.h"
#include "NumberRules.h"

#include <QLocale>
#include <cmath>

namespace {

DecimalText decimalOf(qint64 cents)
{
    // The magnitude is taken in unsigned arithmetic, so negating the most negative qint64 does not
    // overflow.
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    DecimalText number;
    number.negative = cents < 0;
    number.integerDigits = QString::number(magnitude / 100);
    // Cents are padded to two digits: -105 becomes a negative number with integer "1" and fraction
    // "05".
    number.fractionDigits = QString::number(magnitude % 100).rightJustified(2, u'0');
    return number;
}

std::optional<Money> moneyOf(const DecimalText &number)
{
    const DecimalText rounded = number.roundedHalfToEven(2);
    const QString digits = rounded.integerDigits + rounded.fractionDigits;
    bool ok = false;
    // The integer and fraction digits joined are read as one number of cents; digits beyond the
    // qint64 range make toLongLong fail and give nullopt.
    const qint64 cents = (rounded.negative ? QLatin1Char('-') + digits : digits).toLongLong(&ok);
    return ok ? std::optional<Money>(Money::fromCents(cents)) : std::nullopt;
}

// "999999,99", "-0,5", "0": the amount without trailing zeros in the fraction.
QString shortestText(Money value)
{
    DecimalText number = decimalOf(value.cents());
    while (number.fractionDigits.endsWith(u'0'))
        number.fractionDigits.chop(1);
    return number.toText(NumberFormat::decimalSeparator);
}

qint64 powerOfTen(int exponent)
{
    qint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

} // namespace

std::optional<Money> Money::parse(const QString &text)
{
    // Text already in plain decimal form is read directly; anything else first goes through the
    // number rule, which drops spaces, thousands points and the currency symbol.
    if (const std::optional<DecimalText> plain = DecimalText::parse(text))
        return moneyOf(*plain);
    QString normalised = text;
    if (!NormaliseNumberText(normalised, false, false))
        return std::nullopt;
    const std::optional<DecimalText> number = DecimalText::parse(normalised);
    return number ? moneyOf(*number) : std::nullopt;
}

QString Money::toString() const
{
    return decimalOf(amountInCents).toText(u'.');
}

QString Money::toDisplayString() const
{
    return decimalOf(amountInCents).toText(NumberFormat::decimalSeparator, NumberFormat::thousandsSeparator);
}

Money Money::scaledBy(qint64 numerator, qint64 denominator) const
{
    Q_ASSERT(denominator != 0);
    // The product is taken in 128 bits, so amount times numerator cannot overflow before the
    // division.
    __int128 product = static_cast<__int128>(amountInCents) * numerator;
    __int128 divisor = denominator;
    // Moving the sign onto the product keeps the divisor positive, so the remainder test below
    // only has to handle the product's sign.
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    // Division truncates toward zero, and the remainder decides the rounding. 25 cents times 1/2
    // gives quotient 12 with twice the remainder equal to the divisor; 12 is even, so it stays. 35
    // times 1/2 gives 17, which is odd, so it becomes 18.
    __int128 quotient = product / divisor;
    const __int128 remainder = product % divisor;
    const __int128 twiceRemainder = remainder < 0 ? -2 * remainder : 2 * remainder;
    const bool quotientIsOdd = quotient % 2 != 0;
    if (twiceRemainder > divisor || (twiceRemainder == divisor && quotientIsOdd))
        quotient += product < 0 ? -1 : 1;
    return Money(static_cast<qint64>(quotient));
}

QString FormatAmount(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Floating values are rounded as RoundTo2 does; integer types count whole units, so 12
        // shows as "12,00".
        return RoundTo2(value.toDouble()).toDisplayString();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return Money::fromCents(value.toLongLong() * 100).toDisplayString();
    default:
        break;
    }
    // Other types, such as NUMERIC text, are parsed; text that is no number is shown unchanged.
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toDisplayString();
    const QString text = value.toString();
    const std::optional<Money> amount = Money::parse(text);
    return amount ? amount->toDisplayString() : text;
}

QVariant DatabaseValue(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toString();
    return value;
}

Money DbAmount(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return Money();
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>();
    if (value.metaType().id() == QMetaType::Double)
        return RoundTo2(value.toDouble());
    const QString text = value.toString().trimmed();
    // Exponent text is kept away from parse: its number rule would drop the "e" and the sign and
    // read "1.5e+07" as 1.507. It is read as a double instead.
    if (!text.contains(u'e', Qt::CaseInsensitive))
        if (const std::optional<Money> exact = Money::parse(text))
            return *exact;
    bool ok = false;
    const double number = text.toDouble(&ok);
    return ok ? RoundTo2(number) : Money();
}

QString AmountEditText(const QVariant &value)
{
    if (value.metaType() != QMetaType::fromType<Money>())
        return QString();
    return value.value<Money>().toString().replace(u'.', NumberFormat::decimalSeparator);
}

Money RoundTo2(double value)
{
    if (!std::isfinite(value))
        return Money();
    // The 'f' format never writes an exponent, so parse reads the shortest decimal digits exactly.
    return Money::parse(QString::number(value, 'f', QLocale::FloatingPointShortest)).value_or(Money());
}

bool IsZeroAmount(double value)
{
    return RoundTo2(value).isZero();
}

QString CheckRange(Money value, int digits, bool negativeAllowed)
{
    // Digit counts other than 5, 7, 8 and 9 fall back to 6. With 6, upper is 10^8-1 cents
    // (999999.99) and lower is 1-10^7 cents (-99999.99).
    const int upperDigits = (digits == 5 || digits == 7 || digits == 8 || digits == 9) ? digits : 6;
    const Money upper = Money::fromCents(powerOfTen(upperDigits + 2) - 1);
    const Money lower = negativeAllowed ? Money::fromCents(1 - powerOfTen(upperDigits + 1)) : Money();
    if (value >= lower && value <= upper)
        return QString();
    return QStringLiteral("Getal moet tussen ") + shortestText(lower) + QStringLiteral(" en ") + shortestText(upper) +
           QStringLiteral(" liggen.");
}

std::optional<Money> ReadAmountText(const QString &text, int digits, bool negativeAllowed, QString *error)
{
    // Blank text is 0 and skips the range check.
    if (text.trimmed().isEmpty())
        return Money();
    QString plain = text;
    // The plain-number check comes first, so "12abc" is refused instead of being read as 12 by the
    // number rule.
    const std::optional<Money> amount = IsPlainNumberText(text) && NormaliseNumberText(plain, false, false)
                                            ? Money::parse(plain)
                                            : std::optional<Money>();
    const QString refusal =
        amount ? CheckRange(*amount, digits, negativeAllowed) : StoredMessageText(QStringLiteral("GetalFout"), text);
    if (refusal.isEmpty())
        return amount;
    if (error)
        *error = refusal;
    return std::nullopt;
}
