/*
 * Draws report pages in centimetres. ReportCanvas keeps the page number, cursor line, font and
 * line height, and turns each print, line or rect into a CanvasText or CanvasShape for its back
 * end, starting page 1 on the first drawing. PainterBackend scales centimetres to device units and
 * paints on a paged device, while RecordingBackend keeps the items. Text is measured for every
 * back end through cached font metrics on an image at a fixed resolution.
 */
#include "ReportCanvas.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <cmath>

namespace {

// The resolution at which text is measured: fine enough that rounding to
// device pixels plays no part.
constexpr int measuringDpi = 1200;
constexpr double cmPerInch = 2.54;

// Matching is by upper case: any name starting with COURIER or TIMES, exactly ARIAL, or empty;
// every other family passes unchanged.
QString liberationFamily(const QString &family)
{
    const QString upper = family.toUpper();
    if (upper.startsWith(QLatin1String("COURIER")))
        return QStringLiteral("Liberation Mono");
    if (upper.startsWith(QLatin1String("TIMES")))
        return QStringLiteral("Liberation Serif");
    if (upper == QLatin1String("ARIAL") || upper.isEmpty())
        return QStringLiteral("Liberation Sans");
    return family;
}

// The key holds every field of the font, so fonts that differ only in style or underline get their
// own metrics.
QString fontKey(const CanvasFont &font)
{
    return QStringLiteral("%1|%2|%3%4%5")
        .arg(font.family)
        .arg(font.size)
        .arg(font.bold)
        .arg(font.italic)
        .arg(font.underline);
}

const QFontMetricsF &metricsOf(const CanvasFont &font)
{
    // A 1×1 image at measuringDpi is the measuring device; dots per metre are the dpi divided by
    // 0.0254 metres per inch, rounded.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = int(std::lround(measuringDpi / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    // Metrics are made once per font key and kept for the whole run; the shared_ptr keeps the
    // returned reference valid when the hash grows and moves its entries.
    static QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    const QString key = fontKey(font);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.insert(key, std::make_shared<QFontMetricsF>(font.toQFont(), &device));
    return *found.value();
}

double dotsToCm(double dots)
{
    // One inch is 1200 dots at measuringDpi, so 1200 dots give 2.54 cm.
    return dots / measuringDpi * cmPerInch;
}

} // namespace

QFont CanvasFont::toQFont() const
{
    QFont qfont(liberationFamily(family));
    qfont.setPointSizeF(size);
    qfont.setBold(bold);
    qfont.setItalic(italic);
    qfont.setUnderline(underline);
    // With hinting and kerning off, a text's width is the plain sum of glyph advances, with no
    // pair adjustments.
    qfont.setHintingPreference(QFont::PreferNoHinting);
    qfont.setKerning(false);
    return qfont;
}

double CanvasMetrics::textWidth(const QString &text, const CanvasFont &font)
{
    return dotsToCm(metricsOf(font).horizontalAdvance(text));
}

double CanvasMetrics::lineSpacing(const CanvasFont &font)
{
    return dotsToCm(metricsOf(font).lineSpacing());
}

double CanvasMetrics::ascent(const CanvasFont &font)
{
    return dotsToCm(metricsOf(font).ascent());
}

// --- RecordingBackend ----------------------------------------------------------

bool RecordingBackend::beginPage(const QSizeF &pageSize, bool)
{
    ++pages;
    lastPageSize = pageSize;
    return true;
}

void RecordingBackend::drawText(const CanvasText &text)
{
    textItems << text;
}

void RecordingBackend::drawShape(const CanvasShape &shape)
{
    shapeItems << shape;
}

bool RecordingBackend::finish()
{
    return true;
}

QList<CanvasText> RecordingBackend::textsOnPage(int page) const
{
    QList<CanvasText> result;
    for (const CanvasText &text : textItems)
        if (text.page == page)
            result << text;
    return result;
}

const CanvasText *RecordingBackend::find(const QString &text, bool contains) const
{
    // The pointer points into textItems, so a later drawText that appends can invalidate it.
    for (const CanvasText &item : textItems)
        if (contains ? item.text.contains(text) : item.text == text)
            return &item;
    return nullptr;
}

// --- PainterBackend --------------------------------------------------------------

PainterBackend::PainterBackend(QPagedPaintDevice *device)
    : device(device)
{}

PainterBackend::~PainterBackend()
{
    // Ends the painter when finish was never called, so the device is not left with an active
    // painter.
    if (painter && painter->isActive())
        painter->end();
}

bool PainterBackend::beginPage(const QSizeF &pageSize, bool landscape)
{
    // Once a page has failed, every later page is refused.
    if (failed)
        return false;
    // QPageSize takes millimetres (cm × 10); fuzzy matching lets a size close to a standard paper,
    // such as 21 × 29.7, take that standard size.
    const QPageSize paper(pageSize * 10, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
    const QPageLayout::Orientation orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // Size, orientation and zero margins are set only before the painter begins on the first page;
    // later pages only call newPage, so a different pageSize on later calls has no effect.
    if (!started) {
        device->setPageSize(paper);
        device->setPageOrientation(orientation);
        device->setPageMargins(QMarginsF(0, 0, 0, 0));
        painter = std::make_unique<QPainter>();
        if (!painter->begin(device)) {
            failed = true;
            return false;
        }
        // Scale from the device's logical dpi: 1200 dpi gives about 472.4 units per cm.
        dotsPerCm = device->logicalDpiX() / cmPerInch;
        started = true;
        return true;
    }
    if (!device->newPage()) {
        failed = true;
        return false;
    }
    return true;
}

void PainterBackend::drawText(const CanvasText &text)
{
    if (!painter || failed)
        return;
    // The painter's font changes only when the text's font differs from the last one set.
    if (!fontSet || !(currentFont == text.font)) {
        QFont qfont = text.font.toQFont();
        painter->setFont(qfont);
        currentFont = text.font;
        fontSet = true;
    }
    // Drawn at the computed left edge and baseline, not at the anchor x.
    painter->drawText(QPointF(toDevice(text.left), toDevice(text.baseline)), text.text);
}

void PainterBackend::drawShape(const CanvasShape &shape)
{
    if (!painter || failed)
        return;
    const QRectF rect(toDevice(shape.rect.left()), toDevice(shape.rect.top()), toDevice(shape.rect.width()),
                      toDevice(shape.rect.height()));
    // QRectF built from two points is not normalised, so top left to bottom right gives back
    // (x1,y1) to (x2,y2) in their order.
    if (shape.isLine) {
        painter->setPen(QPen(Qt::black, toDevice(0.02)));
        painter->drawLine(rect.topLeft(), rect.bottomRight());
    } else if (shape.filled) {
        painter->fillRect(rect, Qt::black);
    } else {
        painter->setPen(QPen(Qt::black, toDevice(0.02)));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect);
    }
}

bool PainterBackend::finish()
{
    // A back end that never began a page reports failure; ReportCanvas::finish starts one first
    // for an empty job.
    if (!started)
        return false;
    const bool ended = painter->end();
    return ended && !failed;
}

// --- ReportCanvas ------------------------------------------------------------------

ReportCanvas::ReportCanvas(CanvasBackend &backend, const QSizeF &pageSize, bool landscape)
    : backend(backend)
    , size(pageSize)
    , landscape(landscape)
{}

bool ReportCanvas::newPage()
{
    // The page counter and cursor move only when the back end accepted the page.
    if (!backend.beginPage(size, landscape))
        return false;
    ++page;
    cursorY = topMargin;
    return true;
}

bool ReportCanvas::ensurePage()
{
    // Drawing calls use this to start page 1 on first use.
    return page > 0 || newPage();
}

bool ReportCanvas::finish()
{
    // An empty job still gets one blank page, so the back end has a page to end.
    if (page == 0 && !newPage())
        return false;
    return backend.finish();
}

void ReportCanvas::setFont(const CanvasFont &font)
{
    currentFont = font;
}

void ReportCanvas::pushFont()
{
    fontStack << currentFont;
}

void ReportCanvas::popFont()
{
    // Popping an empty stack keeps the current font.
    if (!fontStack.isEmpty())
        currentFont = fontStack.takeLast();
}

double ReportCanvas::lineHeight() const
{
    // A height set by setLineHeight or setLinesPerInch wins; zero means the font's line spacing.
    return fixedLineHeight > 0 ? fixedLineHeight : CanvasMetrics::lineSpacing(currentFont);
}

int ReportCanvas::linesLeft(double bottom) const
{
    // A hair of tolerance, so that exact multiples count as whole lines.
    return int(std::floor((bottom - cursorY) / lineHeight() + 1e-6));
}

double ReportCanvas::ascent() const
{
    return CanvasMetrics::ascent(currentFont);
}

void ReportCanvas::print(double x, const QString &text, TextAlign align)
{
    // An empty text draws nothing and starts no page.
    if (text.isEmpty() || !ensurePage())
        return;
    CanvasText item;
    item.page = page;
    item.text = text;
    item.x = x;
    item.align = align;
    item.left = x;
    // Right begins at x minus the width, Center at x minus half of it: a 4 cm text centred at 10.5
    // begins at 8.5.
    if (align != TextAlign::Left) {
        const double width = textWidth(text);
        item.left = align == TextAlign::Right ? x - width : x - width / 2;
    }
    item.top = cursorY;
    // The letters stand centred in the line when the line is higher than the font.
    const double spare = std::max(0.0, lineHeight() - CanvasMetrics::lineSpacing(currentFont));
    // With a 0.6 cm line and 0.5 cm font spacing, the baseline is the cursor + 0.05 + ascent.
    item.baseline = cursorY + spare / 2 + ascent();
    item.font = currentFont;
    backend.drawText(item);
}

void ReportCanvas::line(double x1, double y1, double x2, double y2)
{
    if (!ensurePage())
        return;
    CanvasShape shape;
    shape.page = page;
    shape.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    shape.isLine = true;
    backend.drawShape(shape);
}

void ReportCanvas::rect(const QRectF &rect, bool filled)
{
    if (!ensurePage())
        return;
    CanvasShape shape;
    shape.page = page;
    shape.rect = rect;
    shape.filled = filled;
    backend.drawShape(shape);
}

double ReportCanvas::textWidth(const QString &text) const
{
    return CanvasMetrics::textWidth(text, currentFont);
}

double ReportCanvas::textWidth(const QString &text, const CanvasFont &font) const
{
    return CanvasMetrics::textWidth(text, font);
}

QString ReportCanvas::fitText(const QString &text, double width) const
{
    QString fitted = text;
    // Removes one character at a time from the end and measures again; a width too small for even
    // the first character gives an empty string.
    while (!fitted.isEmpty() && textWidth(fitted) > width)
        fitted.chop(1);
    return fitted;
}
