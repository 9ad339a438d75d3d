/*
 * Draws a printer page to scale inside a widget, with page coordinates in hundredths of a
 * centimetre. paintEvent clears the widget, converts hundredths to pixels through the screen's
 * horizontal DPI, applies the scale factor, centres the page and scales the painter, then draws
 * the white page and lets the subclass draw onto it in page units. The label sheet draws a grid of
 * labels and a dotted printable area. The combined form draws coloured blocks for the parts it
 * prints.
 */
#include "PagePreviews.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

// There are 2.54 cm in an inch, so one inch holds 254 hundredths of a centimetre.
constexpr double hundredthsPerInch = 254.0;

// Fills with the given colour, then outlines with whatever pen the painter holds.
void fillBlock(QPainter &painter, const QRectF &rect, const QColor &colour)
{
    painter.fillRect(rect, colour);
    painter.drawRect(rect);
}

} // namespace

PagePreview::PagePreview(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(160, 160);
}

void PagePreview::setPage(const PrinterPage &page)
{
    shownPage = page;
    update();
}

QSize PagePreview::sizeHint() const
{
    return {260, 300};
}

double PagePreview::pixelsPerHundredth() const
{
    // At 96 dpi this gives 96 / 254 ≈ 0.378 pixels per hundredth, so a page 2100 hundredths wide
    // takes about 794 pixels at full size. The same horizontal DPI is used for both axes.
    return logicalDpiX() / hundredthsPerInch;
}

double PagePreview::scale() const
{
    const double pixels = pixelsPerHundredth();
    // Passes the page's natural pixel size and the widget's current size to PreviewScale.
    return PreviewScale(QSizeF(shownPage.width * pixels, shownPage.height * pixels), QSizeF(size()));
}

QRectF PagePreview::pageRect(int left, int top, int width, int height)
{
    return QRectF(left, top, width, height);
}

void PagePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    // Maps hundredths straight to pixels once the scale is applied.
    const double factor = scale() * pixelsPerHundredth();
    const QSizeF drawn(shownPage.width * factor, shownPage.height * factor);
    // Centres the page: if the widget is 260 wide and the page is drawn 200 wide, the shift is 30
    // on each side.
    painter.translate((width() - drawn.width()) / 2, (height() - drawn.height()) / 2);
    painter.scale(factor, factor);
    QPen outline(Qt::black);
    // A cosmetic pen keeps the outline at pixel width whatever the painter's scale is.
    outline.setCosmetic(true);
    painter.setPen(outline);
    fillBlock(painter, pageRect(0, 0, shownPage.width, shownPage.height), Qt::white);
    paintContents(painter);
}

void LabelSheetPreview::setSheet(const EtiketIndeling &geometry, const PrinterPage &page)
{
    sheet = geometry;
    setPage(page);
}

void LabelSheetPreview::paintContents(QPainter &painter)
{
    for (int row = 0; row < sheet.rows; ++row) {
        for (int lane = 0; lane < sheet.lanes; ++lane) {
            // The lanes step across by the label width plus the gap. With leftMargin 50,
            // labelWidth 700 and horizontalGap 20, lane 2 starts at 50 + 2 × 720 = 1490.
            const int left = sheet.leftMargin + lane * (sheet.labelWidth + sheet.horizontalGap);
            const int top = sheet.topMargin + row * (sheet.labelHeight + sheet.verticalGap);
            fillBlock(painter, pageRect(left, top, sheet.labelWidth, sheet.labelHeight), QColor(0xF0, 0xF0, 0xE0));
        }
    }
    const PrinterPage &shown = page();
    QPen dotted(Qt::darkGray, 0, Qt::DotLine);
    dotted.setCosmetic(true);
    painter.setPen(dotted);
    // No brush, so only the dotted outline of the printable area is drawn and the labels under it
    // stay visible.
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(pageRect(shown.unprintableLeft, shown.unprintableTop,
                              shown.width - shown.unprintableLeft - shown.unprintableRight,
                              shown.height - shown.unprintableTop - shown.unprintableBottom));
}

void CombiPreview::setForm(CombiKind layoutKind, const CombiLayout &layout, const PrinterPage &page)
{
    kind = layoutKind;
    shownLayout = layout;
    setPage(page);
}

void CombiPreview::paintContents(QPainter &painter)
{
    const PrinterPage &shown = page();
    // The blocks are inset 200 hundredths on each side, because the width is reduced by 400.
    const int blockLeft = 200;
    const int blockWidth = shown.width - 400;
    if (shownLayout.printTitle)
        fillBlock(painter, pageRect(blockLeft, shown.unprintableTop + 50, blockWidth, 150), Qt::red);
    if (shownLayout.printText)
        fillBlock(painter, pageRect(blockLeft, shownLayout.textTop, blockWidth, shownLayout.textHeight), Qt::green);
    // The yellow invoice-lines block is drawn only for kinds where PrintsInvoiceLines holds.
    if (PrintsInvoiceLines(kind))
        fillBlock(painter, pageRect(blockLeft, shownLayout.detailTop, blockWidth, shownLayout.detailHeight),
                  Qt::yellow);
    if (shownLayout.printNaw)
        fillBlock(painter, pageRect(shownLayout.nawLeft, shownLayout.nawTop, NawWidth, NawHeight), Qt::lightGray);
    if (shownLayout.printOla)
        fillBlock(painter, pageRect(0, shown.height - AcceptgiroHeight, shown.width, AcceptgiroHeight), Qt::blue);
}
