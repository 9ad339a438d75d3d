#pragma once

#include <QString>

// Dutch bank and giro numbers, stored as text of at most 10 characters:
// a giro number as "P" and 9 digits ("P001234567"), a bank number as 10
// digits with leading zeros ("0123456789"). Spaces, ".", "-" and "+" are
// separators and ignored.

// The stored form of a typed number: up to 7 digits is a giro number, 8 to 10
// digits a bank number, a "P" in front always a giro number; 0 gives 10 spaces.
// Text that cannot be an account in this form (letters other than a leading
// "P", such as an IBAN, or too many digits) is returned unchanged, so that
// CheckAccountNumber can refuse it rather than anything being lost.
QString NormaliseAccountNumber(const QString &text);

// True when the number is acceptable; otherwise shows why and returns false.
// Blank and 0 are acceptable. "PostMax7": a giro number of more than 7 digits.
// "FoutReknr": 8 digits. "BankNrFout": 9 or 10 digits failing the eleven test.
// "RekNrLang": more than 10 digits. "RekNrTeken": other characters than
// digits and a leading "P" (an IBAN, for instance).
bool CheckAccountNumber(const QString &text);
