#pragma once

#include <QString>
#include <optional>

// An old house-number text taken apart: "12a" gives 12 and "a", "12 - b"
// gives 12 and "b", "12" gives 12 and "". A text that does not begin with
// a digit (or is empty), or whose digits do not fit a house number, has no
// number and keeps its text.
struct HouseNumberParts
{
    std::optional<int> number;
    QString addition;
    QString text; // the trimmed old text

    // The number text of a member: "12", "12-a"; the old text without a number.
    QString memberNumberText() const;
};
HouseNumberParts SplitHouseNumber(const QString &text);

// A list column's expression of the old program in the new form:
// "TABEL.EKSTRA3" gives "Tabel.EXTRA3", "Tabel.lid" gives "Tabel.BEDRAGCODE";
// anything not starting with "TABEL" stays as it is.
QString ConvertListExpression(const QString &expression);

// The old program's name of a member field in the new database ("EKSTRA3"
// gives "EXTRA3", "LID" "BEDRAGCODE"); other names in upper case.
QString ConvertFieldName(const QString &oldName);

// A whole number from a decimal text, halves to even ("2.5" gives 2, "3.5"
// gives 4); nothing when the text is empty or no number.
std::optional<qint64> RoundHalfToEven(const QString &decimalText);
