#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// An exact decimal number kept as its digits, so that rounding never passes
// through binary floating point.
struct DecimalText
{
    bool negative = false;
    QString integerDigits;  // at least one digit, no leading zeros
    QString fractionDigits; // possibly empty

    // Reads "[-]digits[.digits]"; one side of the point may be empty, not both.
    static std::optional<DecimalText> parse(QStringView text);

    bool isZero() const;
    // Rounded to the given number of decimals, a half to the even neighbour;
    // the fraction then holds exactly that many digits.
    DecimalText roundedHalfToEven(int decimals) const;
    // "-1234,50", or with a thousands separator "-1.234,50". Zero is never
    // written with a minus sign.
    QString toText(QChar decimalSeparator, QChar thousandsSeparator = QChar()) const;
};
