#pragma once

#include <QDate>
#include <QString>

// Today's date for every rule that depends on it: the system date, or the
// date fixed by SetToday (process-wide, for tests and demonstrations).
QDate Today();
// Fixes today's date; a null date returns to the system clock.
void SetToday(const QDate &date);

// Two-digit years below the pivot belong to this century, the others to the
// previous one: (current year + 20) mod 100.
int TwoDigitYearPivot();

// A year typed with two digits, as bank files write it: up to 50 gives
// 2000 + year, 51 to 99 gives 1900 + year. A year of three or four digits is
// already complete and returned as it is.
int FullYear(int year);

// Checks typed date text and writes it as "dd-mm-yyyy". Accepts "/", "-" and
// "." as separators, "010203" (separators after the second and fourth digit),
// day and month alone (this year), and two-digit years by the pivot. Empty
// text (or "  -  -    ") is refused with "DatumMoet" unless emptyAllowed, in
// which case it becomes empty; a date that does not exist is refused with
// "DatumFout" and the text stays as typed.
bool CheckDate(QString &text, bool showMessage, bool emptyAllowed);

// The date that CheckDate accepts in the text, a null date otherwise; no message.
QDate DateFromText(const QString &text);
// "dd-mm-yyyy", empty for a null date.
QString DateToText(const QDate &date);
