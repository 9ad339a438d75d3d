#pragma once

#include <QList>
#include <QString>

class ReportCanvas;

// The postal barcode of an address (KIX): four bars per character, each bar a
// short tracker that may reach up, down or both. Drawn as bars, so no barcode
// font is needed.

// The text of the barcode for a postcode and house number: empty unless the
// postcode is a valid Dutch postcode; the house number cut to 12 characters
// (6 on labels narrower than 8.5 cm), blanks as "X", upper case; followed by
// (length + 1) div 7 blanks, the room the code's quiet zone takes.
QString KixText(const QString &postcode, const QString &houseNumber, bool narrowLabel = false);

// One bar: whether it reaches up and down from the tracker.
struct KixBar
{
    bool ascender = false;
    bool descender = false;
    bool operator==(const KixBar &) const = default;
};

// The bars of the text; characters other than digits and letters (the
// trailing blanks) draw nothing.
QList<KixBar> KixBarsOf(const QString &text);

inline constexpr double KixBarPitch = 2.54 / 22; // 22 bars per inch
inline constexpr double KixBarWidth = 0.05;
inline constexpr double KixHeight = 0.5;

// Draws the bars with the left edge at x and the top at top; returns the
// width drawn.
double DrawKixBars(ReportCanvas &canvas, double x, double top, const QString &text);
