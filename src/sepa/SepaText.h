#pragma once

#include <QString>

// Text reduced to the character set every SEPA bank accepts: the letters
// a-z and A-Z, the digits and / - ? : ( ) . , ' + and the space. Accented
// letters lose their accents, other letters and signs become their usual
// spelling (ß ss, æ ae, & +, € EUR); a character without a spelling becomes
// a full stop, so that nothing disappears unseen. Runs of white space become
// one space; the result is trimmed and cut to maximumLength (0: no limit).
QString SepaText(const QString &text, int maximumLength = 0);

// Whether every character of text is in the SEPA character set.
bool IsSepaText(const QString &text);

// An identifier for the files (message, payment and end-to-end
// identifications, mandate references): SepaText without spaces, at most
// 35 characters. A leading or doubled "/" is not allowed in identifiers and
// becomes "-".
QString SepaIdentifier(const QString &text);
