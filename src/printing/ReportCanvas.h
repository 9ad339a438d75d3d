#pragma once

#include <QFont>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPainter;

// Every length on the canvas is in centimetres, measured from the top left
// corner of the paper.

// A font as the printed outputs name it: "Arial", "Times New Roman" and
// "Courier New" are drawn with their metric-compatible Liberation fonts.
struct CanvasFont
{
    QString family = QStringLiteral("Arial");
    double size = 12; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const CanvasFont &) const = default;
    QFont toQFont() const;
};

enum class TextAlign { Left, Right, Center };

// One text drawn on a page. x is where the caller anchored it (the left
// edge, the right edge or the centre, after align); left is where the text
// begins; top is the top of its line and baseline where the letters stand.
struct CanvasText
{
    int page = 0; // from 1
    QString text;
    double x = 0;
    TextAlign align = TextAlign::Left;
    double left = 0;
    double top = 0;
    double baseline = 0;
    CanvasFont font;
};

// A line (rect of zero width or height) or a filled or outlined rectangle.
struct CanvasShape
{
    int page = 0;
    QRectF rect;
    bool filled = false;
    bool isLine = false;
};

// Where the pages go: a painter (printer, PDF, preview) or a recording.
class CanvasBackend
{
public:
    virtual ~CanvasBackend() = default;
    // Starts a page of the given size (cm); false when the device refused it.
    virtual bool beginPage(const QSizeF &pageSize, bool landscape) = 0;
    virtual void drawText(const CanvasText &text) = 0;
    virtual void drawShape(const CanvasShape &shape) = 0;
    // Ends the last page; false when the output could not be finished.
    virtual bool finish() = 0;
};

// Keeps everything drawn, for tests.
class RecordingBackend : public CanvasBackend
{
public:
    bool beginPage(const QSizeF &pageSize, bool landscape) override;
    void drawText(const CanvasText &text) override;
    void drawShape(const CanvasShape &shape) override;
    bool finish() override;

    int pageCount() const { return pages; }
    QSizeF pageSize() const { return lastPageSize; }
    const QList<CanvasText> &texts() const { return textItems; }
    const QList<CanvasShape> &shapes() const { return shapeItems; }
    // The texts of one page in drawing order.
    QList<CanvasText> textsOnPage(int page) const;
    // The first text that equals (or, with contains, holds) the given text;
    // nullptr when none.
    const CanvasText *find(const QString &text, bool contains = false) const;

private:
    int pages = 0;
    QSizeF lastPageSize;
    QList<CanvasText> textItems;
    QList<CanvasShape> shapeItems;
};

// Paints on a paged device (QPdfWriter, QPrinter) whose painter origin is the
// corner of the paper (no page margins, or a printer in full-page mode).
class PainterBackend : public CanvasBackend
{
public:
    explicit PainterBackend(QPagedPaintDevice *device);
    ~PainterBackend() override;

    bool beginPage(const QSizeF &pageSize, bool landscape) override;
    void drawText(const CanvasText &text) override;
    void drawShape(const CanvasShape &shape) override;
    bool finish() override;

private:
    double toDevice(double centimetres) const { return centimetres * dotsPerCm; }

    QPagedPaintDevice *device;
    std::unique_ptr<QPainter> painter;
    double dotsPerCm = 0;
    bool started = false;
    bool failed = false;
    CanvasFont currentFont;
    bool fontSet = false;
};

// The report canvas: a page of a given size with a cursor line, fonts and
// line height, drawing through its back end. One canvas draws one print job.
class ReportCanvas
{
public:
    ReportCanvas(CanvasBackend &backend, const QSizeF &pageSize, bool landscape = false);

    // --- Pages ---------------------------------------------------------------
    QSizeF pageSize() const { return size; }
    bool isLandscape() const { return landscape; }
    // Starts the next page (the first call starts page 1); the cursor goes to
    // the top margin.
    bool newPage();
    int pageNumber() const { return page; }
    // Ends the job; false when the output could not be written.
    bool finish();

    double leftMargin = 0;
    double rightMargin = 0;
    double topMargin = 0;
    double bottomMargin = 0;

    // --- Fonts and lines -----------------------------------------------------
    void setFont(const CanvasFont &font);
    const CanvasFont &font() const { return currentFont; }
    void pushFont();
    void popFont();
    // The line height follows the font unless set; lines per inch sets it.
    void setLineHeight(double centimetres) { fixedLineHeight = centimetres; }
    void setLinesPerInch(double lines) { fixedLineHeight = 2.54 / lines; }
    void lineHeightFromFont() { fixedLineHeight = 0; }
    double lineHeight() const;

    // The cursor: the top of the current line.
    double y() const { return cursorY; }
    void setY(double y) { cursorY = y; }
    void newLine() { cursorY += lineHeight(); }
    void newLines(int count) { cursorY += lineHeight() * count; }
    // Whole lines left between the cursor and the given bottom (cm from the
    // top of the paper).
    int linesLeft(double bottom) const;

    // --- Drawing ---------------------------------------------------------------
    // Text on the current line at x; a text too long for the font is never cut
    // here (callers fit it first with fitText).
    void print(double x, const QString &text, TextAlign align = TextAlign::Left);
    void printCentred(const QString &text) { print(size.width() / 2, text, TextAlign::Center); }
    void line(double x1, double y1, double x2, double y2);
    void rect(const QRectF &rect, bool filled = false);

    // --- Measuring -------------------------------------------------------------
    double textWidth(const QString &text) const;
    double textWidth(const QString &text, const CanvasFont &font) const;
    // The text shortened character by character until it fits the width.
    QString fitText(const QString &text, double width) const;
    double ascent() const;

private:
    bool ensurePage();

    CanvasBackend &backend;
    QSizeF size;
    bool landscape;
    int page = 0;
    double cursorY = 0;
    double fixedLineHeight = 0;
    CanvasFont currentFont;
    QList<CanvasFont> fontStack;
};

// Font metrics in centimetres, the same for every back end: the printed
// layout does not depend on the device's resolution.
class CanvasMetrics
{
public:
    static double textWidth(const QString &text, const CanvasFont &font);
    static double lineSpacing(const CanvasFont &font);
    static double ascent(const CanvasFont &font);
};
