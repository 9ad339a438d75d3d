#pragma once

#include <QString>

// Member numbers are stored right-aligned in 10 characters. Unless the club
// uses alphanumeric member numbers (the setting Basis/Lidnummers, passed by
// the caller), every character that is not a digit is dropped first. The
// result is trimmed and upper case; a number longer than 10 characters is
// returned whole, never cut, so that saving it fails visibly.
QString NormaliseMemberNumber(const QString &text, bool alphanumeric);

// "1234ab" becomes "1234 AB". The formatted text is returned when
// postcodeCheck (the setting Basis/PostcodeControle) is set or when it is a
// valid Dutch postcode; otherwise the text stays as typed (a foreign postcode).
// A blank text gives an empty text.
QString FormatPostcode(const QString &text, bool postcodeCheck);

// A blank text is valid; otherwise four digits forming at least 1000 and two
// capital letters, with or without a space between ("1234 AB", "1234AB").
bool IsValidPostcode(const QString &text);

// The text of the postal barcode: "1234AB" followed by the house number and
// its addition in upper case with every space as "X" ("12 a" gives
// "1234AB12XA"). Empty unless the postcode is a valid, non-blank postcode.
QString KixCode(const QString &postcode, const QString &houseNumber);
