#include "KixBars.h"

#include "ReportCanvas.h"
#include "shared/MemberRules.h"

#include <QRectF>

namespace {

// Which two of the four bars reach out, for the six values a half-character
// takes (first value: the first two bars).
constexpr bool halfPatterns[6][4] = {
    {true, true, false, false}, {true, false, true, false}, {true, false, false, true},
    {false, true, true, false}, {false, true, false, true}, {false, false, true, true},
};

const QString kixAlphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");

} // namespace

QString KixText(const QString &postcode, const QString &houseNumber, bool narrowLabel)
{
    const QString house = houseNumber.trimmed().left(narrowLabel ? 6 : 12);
    QString code = KixCode(postcode.trimmed().toUpper(), house);
    if (code.isEmpty())
        return code;
    code = code.toUpper();
    return code + QString((code.size() + 1) / 7, u' ');
}

QList<KixBar> KixBarsOf(const QString &text)
{
    QList<KixBar> bars;
    for (const QChar character : text) {
        const int index = kixAlphabet.indexOf(character.toUpper());
        if (index < 0)
            continue;
        // The row of the character sets the bars that reach down, its column
        // the bars that reach up.
        const bool *down = halfPatterns[index / 6];
        const bool *up = halfPatterns[index % 6];
        for (int bar = 0; bar < 4; ++bar)
            bars << KixBar{up[bar], down[bar]};
    }
    return bars;
}

double DrawKixBars(ReportCanvas &canvas, double x, double top, const QString &text)
{
    const QList<KixBar> bars = KixBarsOf(text);
    const double third = KixHeight / 3;
    for (int i = 0; i < bars.size(); ++i) {
        const double left = x + i * KixBarPitch;
        const double barTop = bars[i].ascender ? top : top + third;
        const double barBottom = bars[i].descender ? top + KixHeight : top + 2 * third;
        canvas.rect(QRectF(left, barTop, KixBarWidth, barBottom - barTop), true);
    }
    return bars.size() * KixBarPitch;
}
