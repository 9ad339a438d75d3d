#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <compare>
#include <optional>

// An amount of money as a whole number of cents. Every rounding to cents is
// half to the even neighbour on the exact decimal value, as the bank's totals
// expect; nothing passes through binary floating point.
class Money
{
public:
    constexpr Money() = default;
    static constexpr Money fromCents(qint64 cents) { return Money(cents); }

    // Exact reading of number text after the program's number rule: the
    // database's "1234.56", typed "1.234,56", "€ 12" (see NormaliseNumberText).
    // More than two decimals are rounded half to even; text that is no number
    // or lies outside the range of cents gives nothing.
    static std::optional<Money> parse(const QString &text);

    constexpr qint64 cents() const { return amountInCents; }
    constexpr bool isZero() const { return amountInCents == 0; }
    constexpr bool isNegative() const { return amountInCents < 0; }

    // The text Firebird reads into a NUMERIC column: "1234.56", "-0.50".
    QString toString() const;
    // The text shown to the user: "1.234,56", "-0,50".
    QString toDisplayString() const;

    // This amount times numerator / denominator, rounded to cents half to even:
    // a share of a yearly contribution, a VAT part. The denominator must not be 0.
    Money scaledBy(qint64 numerator, qint64 denominator) const;

    constexpr Money operator-() const { return Money(-amountInCents); }
    constexpr Money operator+(Money other) const { return Money(amountInCents + other.amountInCents); }
    constexpr Money operator-(Money other) const { return Money(amountInCents - other.amountInCents); }
    constexpr Money operator*(qint64 factor) const { return Money(amountInCents * factor); }
    constexpr Money &operator+=(Money other)
    {
        amountInCents += other.amountInCents;
        return *this;
    }
    constexpr Money &operator-=(Money other)
    {
        amountInCents -= other.amountInCents;
        return *this;
    }
    constexpr auto operator<=>(const Money &) const = default;

private:
    constexpr explicit Money(qint64 cents)
        : amountInCents(cents)
    {}

    qint64 amountInCents = 0;
};

Q_DECLARE_METATYPE(Money)

// The display text of an amount field: empty for a null value, otherwise
// "1.234,50". Accepts a Money, NUMERIC text as the database delivers it, a
// whole number or a floating value (rounded as RoundTo2 does).
QString FormatAmount(const QVariant &value);

// A value as a statement or procedure parameter receives it: a Money as the
// exact text Firebird reads into a NUMERIC parameter ("1234.56"), any other
// value as it is.
QVariant DatabaseValue(const QVariant &value);

// The one reading of an amount from the database or a dataset: a Money, the
// exact text the driver delivers for a NUMERIC column ("12.50"), or a value
// that passed through a double, whose shortest rendering ("1.5e+07", "12.5")
// is read back exactly as RoundTo2 does. NULL, and text that is no number,
// are 0.
Money DbAmount(const QVariant &value);

// An amount as it is typed in an edit: "1234,50", the decimal comma and no
// thousands separator; empty for a value that holds no Money.
QString AmountEditText(const QVariant &value);

// The value rounded to cents, a half to the even neighbour. The double is
// taken as the shortest decimal that reads back as the same double, so 2.675
// counts as 2.675 and becomes 2.68. A value that is not finite or lies outside
// the range of cents gives 0.
Money RoundTo2(double value);
// True when the value rounds to 0 cents.
bool IsZeroAmount(double value);

// The error text when the amount lies outside the bounds for the number of
// digits before the point, an empty text when it lies within them.
// 5 digits: -9999.99 to 99999.99; 7, 8 and 9 likewise; any other number:
// -99999.99 to 999999.99. Without negative values the lower bound is 0.
// Example: "Getal moet tussen 0 en 999999,99 liggen."
QString CheckRange(Money value, int digits, bool negativeAllowed);

// An amount as typed where it must lie within CheckRange's bounds: a plain
// number (IsPlainNumberText) with at most two decimals; an empty text is 0.
// Otherwise nullopt with the refusal in error: "GetalFout" with the text for
// what is no number, CheckRange's message for what lies outside.
std::optional<Money> ReadAmountText(const QString &text, int digits, bool negativeAllowed, QString *error);
