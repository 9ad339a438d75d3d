/*
 * Turns printer page layouts and label sheet settings into whole hundredths of a centimetre, then
 * builds, completes and checks label sheets against such a page. The page comes from a replaceable
 * source kept in a function-local static: SetPrinterPageSource swaps it, and CurrentPrinterPage
 * calls it anew on each request. NewLabelGeometry shares the printable area out over the lanes and
 * rows and leaves the bottom and right margins to DeriveMargins. CheckLabelGeometry recomputes the
 * space used to rank the faults. The remaining helpers format lengths and messages, check the Kix
 * lines of a definition and pick a preview scale.
 */
#include "LabelGeometry.h"

#include "shared/Money.h"

#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <cmath>

namespace {

// A length in millimetres as hundredths of a cm, partial hundredths rounded
// up. The tolerance keeps 210 mm, read back as 210.0000001, at 21,00 cm.
int hundredthsRoundedUp(double millimetres)
{
    // Millimetres times ten gives hundredths of a cm. For example, a 4.23 mm margin gives 42.3 and
    // rounds up to 43, and 210.0000001 mm gives 2100.000001, which the tolerance brings back to
    // 2100.
    return int(std::ceil(millimetres * 10.0 - 1e-6));
}

// A4 without margins: 2100 × 2970 in portrait and 2970 × 2100 in landscape, the same page that the
// PrinterPage defaults describe.
PrinterPage defaultPage(bool landscape)
{
    const QPageLayout layout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                             QMarginsF());
    return PrinterPage::fromPageLayout(layout);
}

PrinterPageSource &pageSource()
{
    // Set up on first use, so a page is available even before any source is registered;
    // SetPrinterPageSource assigns through this reference.
    static PrinterPageSource source = defaultPage;
    return source;
}

// Rounded to the nearest hundredth, a half away from zero.
int evenShare(int length, int parts)
{
    // For example, 2970 over 8 rows gives 371.25, which becomes 371, and 2100 over 2 lanes gives
    // 1050. A count of zero or less gives 0 instead of dividing by zero.
    return parts > 0 ? int(std::lround(double(length) / parts)) : 0;
}

int spanOf(int count, int size, int gap)
{
    // Count labels with one gap fewer than labels between them. For example, 2 lanes of 1050 with
    // a gap of 10 span 2110.
    return count * size + (count - 1) * gap;
}

} // namespace

PrinterPage PrinterPage::fromPageLayout(const QPageLayout &layout)
{
    // The layout's margins are taken as the parts of the page the printer cannot print on.
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    PrinterPage page;
    page.width = hundredthsRoundedUp(full.width());
    page.height = hundredthsRoundedUp(full.height());
    page.unprintableLeft = hundredthsRoundedUp(margins.left());
    page.unprintableTop = hundredthsRoundedUp(margins.top());
    page.unprintableRight = hundredthsRoundedUp(margins.right());
    page.unprintableBottom = hundredthsRoundedUp(margins.bottom());
    return page;
}

void SetPrinterPageSource(PrinterPageSource source)
{
    // An empty function would throw when called, so it falls back to the A4 default.
    pageSource() = source ? std::move(source) : PrinterPageSource(defaultPage);
}

PrinterPage CurrentPrinterPage(bool landscape)
{
    // The source is asked on every call, so a newly registered printer shows up at the next
    // request.
    return pageSource()(landscape);
}

EtiketIndeling NewLabelGeometry(const PrinterPage &page, bool landscape)
{
    EtiketIndeling geometry;
    geometry.landscape = landscape;
    // The gaps keep their zero defaults, so the labels touch each other.
    geometry.lanes = landscape ? 3 : 2;
    geometry.rows = landscape ? 5 : 8;
    geometry.topMargin = page.unprintableTop;
    geometry.leftMargin = page.unprintableLeft;
    // For A4 portrait without margins, this gives 2100 × 2970, which is shared as 1050 × 371.
    const int printableWidth = page.width - page.unprintableLeft - page.unprintableRight;
    const int printableHeight = page.height - page.unprintableTop - page.unprintableBottom;
    geometry.labelWidth = evenShare(printableWidth, geometry.lanes);
    geometry.labelHeight = evenShare(printableHeight, geometry.rows);
    // In the portrait example the bottom margin comes out as 2970 − 8 × 371 = 2, because of the
    // rounding, and the right margin as 0.
    DeriveMargins(geometry, page);
    return geometry;
}

bool DeriveMargins(EtiketIndeling &geometry, const PrinterPage &page)
{
    // With no lanes or no rows, spanOf would count one gap fewer than zero labels, so the margins
    // are left alone.
    if (geometry.lanes == 0 || geometry.rows == 0)
        return false;
    // Comes out negative when the labels and gaps run past the page edge.
    geometry.bottomMargin =
        page.height - geometry.topMargin - spanOf(geometry.rows, geometry.labelHeight, geometry.verticalGap);
    geometry.rightMargin =
        page.width - geometry.leftMargin - spanOf(geometry.lanes, geometry.labelWidth, geometry.horizontalGap);
    return true;
}

LabelGeometryCheck CheckLabelGeometry(const EtiketIndeling &geometry, const PrinterPage &page)
{
    using Result = LabelGeometryCheck::Result;
    LabelGeometryCheck check;
    // The space used from the left page edge to the far edge of the last lane.
    const int usedWidth = geometry.leftMargin + spanOf(geometry.lanes, geometry.labelWidth, geometry.horizontalGap);
    const int usedHeight = geometry.topMargin + spanOf(geometry.rows, geometry.labelHeight, geometry.verticalGap);
    // The first fault found is returned and the later checks are skipped, so a sheet that is both
    // too wide and too high reports only TooWide.
    if (usedWidth > page.width) {
        check.result = Result::TooWide;
        return check;
    }
    if (usedHeight > page.height) {
        check.result = Result::TooHigh;
        return check;
    }
    // With zero lanes or rows the span is minus one gap, which can pass the size checks above.
    // That is why this case is tested separately.
    if (geometry.lanes == 0 || geometry.rows == 0) {
        check.result = Result::NoLanesOrRows;
        return check;
    }
    // The bottom and right margins are worked out here from what is used, the same way
    // DeriveMargins does, so a stale value in the geometry is never read.
    if (geometry.topMargin < page.unprintableTop)
        check.sidesOutside << QStringLiteral("boven");
    if (page.height - usedHeight < page.unprintableBottom)
        check.sidesOutside << QStringLiteral("onder");
    if (geometry.leftMargin < page.unprintableLeft)
        check.sidesOutside << QStringLiteral("links");
    if (page.width - usedWidth < page.unprintableRight)
        check.sidesOutside << QStringLiteral("rechts");
    // With no side outside, the result stays Fits.
    if (!check.sidesOutside.isEmpty())
        check.result = Result::OutsidePrintable;
    return check;
}

QString OutsidePrintableQuestion(const QStringList &sides)
{
    // For example, the sides "boven" and "links" appear as "(boven, links)".
    return QStringLiteral("De etiketten vallen buiten het\nafdrukbare deel van een pagina\n(") +
           sides.join(QStringLiteral(", ")) + QStringLiteral(")\nToch opslaan");
}

QString CentimetreText(int hundredths)
{
    // The sign is added separately because whole / 100 would lose it for small values: −5 gives
    // "-0,05", and 2100 gives "21,00".
    const int whole = std::abs(hundredths);
    return QStringLiteral("%1%2,%3")
        .arg(hundredths < 0 ? QStringLiteral("-") : QString())
        .arg(whole / 100)
        .arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString StoredLengthText(int hundredths)
{
    // Reuses the two-decimal money formatting, with one hundredth of a cm taken as one cent.
    return Money::fromCents(hundredths).toString();
}

int HundredthsFromCentimetres(double centimetres)
{
    // For example, 5.5 cm gives 550.
    return int(std::lround(centimetres * 100.0));
}

KixCheck CheckKixLines(const QList<LabelLine> &lines, int labelWidth)
{
    KixCheck check;
    for (int i = 0; i < lines.size(); ++i) {
        const LabelLine &kix = lines[i];
        // Leading and trailing spaces are ignored when the Kix line is recognised.
        if (kix.expression.trimmed() != KixExpression)
            continue;
        // A label narrower than 550 stops the check at once. Width resets already found for
        // earlier Kix lines stay in the result.
        if (labelWidth < KixMinimumLabelWidth) {
            check.failureKey = QStringLiteral("BaanTeSmal");
            return check;
        }
        // Resets are only recorded here together with the old width; the caller applies them.
        if (kix.letters != KixLetters)
            check.widthResets.append({i, kix.letters});
        // Any other line on the same regel fails the check, and that includes a second Kix line.
        for (int j = 0; j < lines.size(); ++j) {
            if (j != i && lines[j].regel == kix.regel) {
                check.failureKey = QStringLiteral("KixNotFree");
                return check;
            }
        }
    }
    return check;
}

QString KixWidthResetText(int oldLetters)
{
    return QStringLiteral("De Kix-code heeft een vaste lengte van 18 tekens.\nDat mag niet worden gewijzigd in %1 "
                          "tekens.\nDit is hersteld")
        .arg(oldLetters);
}

double PreviewScale(const QSizeF &page, const QSizeF &area)
{
    // An empty page fits at full size.
    if (page.isEmpty())
        return 1.0;
    // Beyond this the page is a dot; stop there rather than loop forever.
    constexpr int largestDivisor = 4000;
    // n = 4 gives scale 1.0, so the preview never enlarges. For example, a 2100 × 2970 page in an
    // 800 × 600 area first fits at n = 20 (2970 × 0.2 = 594), which gives a scale of 0.2.
    for (int n = 4; n < largestDivisor; ++n) {
        const double scale = 4.0 / n;
        if (page.width() * scale <= area.width() && page.height() * scale <= area.height())
            return scale;
    }
    // Nothing fitted before the limit, so the smallest scale, 0.001, is used.
    return 4.0 / largestDivisor;
}
