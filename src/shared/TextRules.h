#pragma once

#include <QString>

class QVariant;

// Blank means empty after trimming spaces.

// True for a missing value (invalid or null) and for blank text.
bool IsBlank(const QVariant &value);

// True when the text is not blank; otherwise shows "NotEmpty" with the
// field name and returns false.
bool NotEmpty(const QString &text, const QString &fieldName);

// "jansen" becomes "Jansen"; the rest is left as it is.
QString CapitalizeFirst(const QString &text);
// "JANSEN" and "jANSEN" become "Jansen".
QString ProperCase(const QString &text);
// Removes one double quote at the start and one at the end.
QString StripQuotes(const QString &text);
// Removes the first "&" of a caption: "&Afbreken" becomes "Afbreken".
QString RemoveHotkey(const QString &text);
