#pragma once

#include <QString>
#include <optional>

// The program writes numbers the Dutch way whatever the system locale says.
namespace NumberFormat {
inline constexpr QChar decimalSeparator = u',';
inline constexpr QChar thousandsSeparator = u'.';
inline constexpr QChar currencySymbol = u'\u20AC';
} // namespace NumberFormat

// Whether typed text is a number and nothing else: digits with "." or ","
// and a sign, spaces and the currency symbol aside. The number rules read
// only the digits of any text; a value that goes into a condition or a
// table must not lose the rest unnoticed.
bool IsPlainNumberText(const QString &text);

// A whole number typed where one from lowest to highest must be: the number,
// or nullopt with the refusal in error, "GetalFout" with "<leeg>" for an
// empty text, with "<negatief>" for a negative number where none may be,
// and with the text as typed for anything else that is no such number.
std::optional<qint64> ReadWholeNumberText(const QString &text, qint64 lowest, qint64 highest, QString *error);

// Each check takes the typed text and, on success, replaces it by its
// normalised form. On failure it returns false and, when showMessage is set,
// shows its stored message with the text as typed.

// Whole numbers: a blank text counts as "0", spaces are ignored, an optional
// sign and digits are accepted ("+007" becomes "7"). Message "GetalFout";
// the text is left as typed on failure.
bool CheckInteger(QString &text, bool showMessage);

// Reads Dutch ("1.234,56") and English ("1,234.56") number text, with or
// without a currency symbol, and writes it plainly ("1234.56", or "1234,56"
// when useLocalSeparator is set). A single point without a comma is the
// decimal point ("1.234" is 1,234). Message "GetalFout"; the text is emptied
// on failure.
bool NormaliseNumberText(QString &text, bool useLocalSeparator, bool showMessage);

// A number with exactly the given number of decimals behind a comma
// ("12.5" with 2 decimals becomes "12,50"). Rounding is half to even on the
// exact decimal text, like every amount in the program ("0,125" gives "0,12",
// "0,135" gives "0,14"). Message "FloatFout"; the text is left as typed on
// failure.
bool CheckDecimal(QString &text, int decimals, bool showMessage);

// A number after a display format of digit placeholders, the way field
// formats are written: "0" a digit always shown, "#" a digit shown when
// significant, "." the decimal point, "," thousands grouping. Up to three
// sections separated by ";" serve positive, negative (shown without its
// sign, as the section itself says how) and zero values. Rounding is half to
// even; the output uses the Dutch separators ("#,##0.00" shows 1234.5 as
// "1.234,50"; "#.##" shows 0 as nothing). The plain text when the value is
// no number.
QString FormatDisplayPattern(const QString &numberText, const QString &pattern);
