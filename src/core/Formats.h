#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// The formats of every number, date and time the program shows or reads, the
// same on every machine whatever its locale: decimal comma and thousands
// point (NumberFormat), dates "dd-MM-yyyy" (DateToText, CheckDate, with the
// two-digit-year pivot of DateRules) and times "hh:mm".
namespace ProgramFormats {

inline const QString DateFormat = QStringLiteral("dd-MM-yyyy");
inline const QString TimeFormat = QStringLiteral("hh:mm");

// The locale whose separators and short formats are those above, for widgets
// that format by locale (spin boxes, date edits).
QLocale Locale();

// Makes Locale() the default of the process. Called when the main window is made.
void Apply();

// "hh:mm", empty for a null time.
QString TimeToText(const QTime &time);

} // namespace ProgramFormats
