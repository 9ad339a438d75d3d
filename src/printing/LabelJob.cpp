/*
 * Prints address labels. The constructor groups the label definition's fields into printed lines.
 * run first checks the sheet geometry against the printer page, then layOut picks one font size
 * and line height for every label, and printLabel fills each label at the corner labelOrigin gives
 * for its position. Geometry is held in hundredths of a cm and converted to cm only for drawing.
 * Rows go one label each, across the lanes, then down the rows, with a new sheet when one is full;
 * layOut must run before printLabel, which reads the height it sets.
 */
#include "LabelJob.h"

#include "KixBars.h"
#include "PrintData.h"
#include "PrintJobSteps.h"
#include "shared/Progress.h"

#include <QMap>
#include <algorithm>

namespace {

// Left offset, in cm, of the text and of the Kix bars inside a label.
constexpr double textInset = 0.2;
// Kept free at the right edge when text is fitted to the label width.
constexpr double widthSpare = 0.0508; // 0.02 inch
// Label geometry is in hundredths of a cm, so 850 becomes 8.5 cm.
constexpr double centimetres(int hundredths)
{
    return hundredths / 100.0;
}

} // namespace

// Converts every measure to hundredths, so CheckLabelGeometry compares the page in the same unit
// as the label geometry.
PrinterPage PrinterPageOf(const PageArea &page)
{
    PrinterPage printer;
    printer.width = HundredthsFromCentimetres(page.size.width());
    printer.height = HundredthsFromCentimetres(page.size.height());
    printer.unprintableLeft = HundredthsFromCentimetres(page.unprintableLeft);
    printer.unprintableTop = HundredthsFromCentimetres(page.unprintableTop);
    printer.unprintableRight = HundredthsFromCentimetres(page.unprintableRight);
    printer.unprintableBottom = HundredthsFromCentimetres(page.unprintableBottom);
    return printer;
}

// Sorting by regel, then volgnr, puts each line's fields in volgnr order. QMap keeps its keys
// ascending, so values() yields the lines in regel order. Example: fields (regel 2, volgnr 1), (1,
// 2), (1, 1) give the lines [(1,1), (1,2)] and [(2,1)].
LabelJob::LabelJob(const EtiketIndeling &geometry, const QList<LabelFieldDefinition> &fields, const PrintData &data,
                   const LabelJobOptions &options)
    : geometry(geometry)
    , data(data)
    , options(options)
{
    QMap<int, Line> byRegel;
    QList<LabelFieldDefinition> sorted = fields;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) {
        return a.regel != b.regel ? a.regel < b.regel : a.volgnr < b.volgnr;
    });
    for (const LabelFieldDefinition &field : sorted) {
        // Fields with no letters are dropped; a regel whose fields all have none gets no line.
        if (field.letters <= 0)
            continue;
        Line &line = byRegel[field.regel];
        line.fields << field;
        const FieldExpression expression = FieldExpression::parse(field.expression, false);
        line.expressions << expression;
        line.letters += field.letters;
        // A single field marked K in either case, or a format F expression, makes the whole line a
        // Kix line.
        if (field.attributes.contains(u'K', Qt::CaseInsensitive) ||
            (expression.kind == FieldExpression::Kind::Format && expression.format == u'F'))
            line.kix = true;
    }
    lines = byRegel.values();
}

QPointF LabelJob::labelOrigin(int index) const
{
    // At least one lane keeps the division defined. Example: index 5 with 3 lanes lies in lane 2,
    // row 1.
    const int lane = index % std::max(1, int(geometry.lanes));
    const int row = index / std::max(1, int(geometry.lanes));
    return QPointF(centimetres(geometry.leftMargin + lane * (geometry.labelWidth + geometry.horizontalGap)),
                   centimetres(geometry.topMargin + row * (geometry.labelHeight + geometry.verticalGap)));
}

// Empty when the labels fit; otherwise a Dutch message giving the reason.
QString LabelJob::check(const PageArea &page) const
{
    const LabelGeometryCheck checked = CheckLabelGeometry(geometry, PrinterPageOf(page));
    switch (checked.result) {
    case LabelGeometryCheck::Result::Fits:
        return QString();
    case LabelGeometryCheck::Result::TooWide:
        return QStringLiteral("De etiketten passen niet naast elkaar op de pagina. De pagina is %1 cm breed.")
            .arg(CentimetreText(PrinterPageOf(page).width));
    case LabelGeometryCheck::Result::TooHigh:
        return QStringLiteral("De etiketten passen niet onder elkaar op de pagina. De pagina is %1 cm hoog.")
            .arg(CentimetreText(PrinterPageOf(page).height));
    case LabelGeometryCheck::Result::NoLanesOrRows:
        return QStringLiteral("Het etiketvel heeft geen banen of rijen.");
    case LabelGeometryCheck::Result::OutsidePrintable:
        return QStringLiteral("De etiketten vallen buiten het afdrukbare gebied van de printer (%1).")
            .arg(checked.sidesOutside.join(QStringLiteral(", ")));
    }
    return QString();
}

// Each plain line counts as one unit of height and a Kix line as 1.5. The width test uses only the
// plain lines, because Kix text is drawn as bars.
void LabelJob::layOut()
{
    const double labelHeight = centimetres(geometry.labelHeight);
    const double labelWidth = centimetres(geometry.labelWidth);
    font = CanvasFont();
    font.family = QStringLiteral("Arial");
    font.size = 12;
    double units = 0;
    int longest = 0;
    for (const Line &line : lines) {
        units += line.kix ? 1.5 : 1.0;
        if (!line.kix)
            longest = std::max(longest, line.letters);
    }
    // The font shrinks until the longest line fits, not below 5.
    while (font.size > 5 && CanvasMetrics::textWidth(QString(longest, u'0'), font) + 0.22 > labelWidth)
        font.size -= 1;
    // When the lines do not fit the label height less 0.2 cm, the height is squeezed. Example: on
    // a 3.6 cm label with 6.5 units and 0.6 cm spacing, 3.4 / 0.6 ≈ 5.67 is below 6.5, so the
    // height becomes 3.6 / 6.5 ≈ 0.554 cm.
    height = CanvasMetrics::lineSpacing(font);
    if (units > 0 && (labelHeight - 0.2) / height < units)
        height = labelHeight / units;
}

void LabelJob::printLabel(ReportCanvas &canvas, const FieldEvaluator &evaluator, int row, int counter, QPointF origin)
{
    const double labelHeight = centimetres(geometry.labelHeight);
    const double labelWidth = centimetres(geometry.labelWidth);
    // Labels narrower than 8.5 cm count as narrow; the evaluator receives that flag.
    const bool narrow = geometry.labelWidth < 850;
    if (options.withFrames)
        canvas.rect(QRectF(origin.x(), origin.y(), labelWidth, labelHeight));
    // Must count units the same way layOut does, or the centring below no longer matches the
    // height chosen there.
    double units = 0;
    for (const Line &line : lines)
        units += line.kix ? 1.5 : 1.0;
    // Centres the block of lines vertically and raises it 0.1 cm, but never above the label's top
    // edge.
    canvas.setY(origin.y() + std::max(0.0, (labelHeight - height * units) / 2 - 0.1));
    for (const Line &line : lines) {
        QString text;
        for (int i = 0; i < line.fields.size(); ++i)
            text += evaluator.evaluate(line.expressions[i], row, counter, narrow).left(line.fields[i].letters);
        text = text.trimmed();
        if (line.kix) {
            // A Kix line is 1.5 lines tall, with the bars centred in it. Even an empty Kix line
            // still takes its space, and the normal height is restored afterwards.
            canvas.setLineHeight(height * 1.5);
            if (!text.isEmpty())
                DrawKixBars(canvas, origin.x() + textInset, canvas.y() + std::max(0.0, (height * 1.5 - KixHeight) / 2),
                            text);
            canvas.newLine();
            canvas.setLineHeight(height);
            continue;
        }
        // Shortened to the room left after the inset and the spare.
        text = canvas.fitText(text, labelWidth - widthSpare - textInset);
        if (options.centred)
            canvas.print(origin.x() + labelWidth / 2, text, TextAlign::Center);
        else
            canvas.print(origin.x() + textInset, text);
        canvas.newLine();
    }
}

PrintResult LabelJob::run(CanvasBackend &backend, const PageArea &page, Progress *progress)
{
    PrintResult result;
    result.error = check(page);
    if (!result.ok())
        return result;
    if (lines.isEmpty()) {
        result.error = QStringLiteral("Het etiket \"%1\" heeft geen regels om af te drukken.").arg(options.title);
        return result;
    }
    const int rows = data.rowCount();
    if (rows == 0) {
        result.error = QStringLiteral("Geen records gevonden");
        return result;
    }
    layOut();
    ReportCanvas canvas(backend, page.size, geometry.landscape);
    canvas.setFont(font);
    canvas.setLineHeight(height);
    const FieldEvaluator evaluator(data);
    const int perSheet = geometry.lanes * geometry.rows;
    // Zero-based start on the first sheet. Example: startPosition 5 on a sheet of 3 lanes and 8
    // rows starts at lane 1, row 1.
    int position = std::clamp(options.startPosition, 1, perSheet) - 1;
    if (progress)
        progress->Start(options.title, true, rows, false);
    if (!canvas.newPage()) {
        result.error = QStringLiteral("De pagina kan niet worden gemaakt.");
        return result;
    }
    for (int row = 0; row < rows; ++row) {
        // The current sheet is full. A trial page stops here, so only one sheet is printed.
        if (position == perSheet) {
            if (options.trialPage)
                break;
            if (!canvas.newPage()) {
                result.error = QStringLiteral("De pagina kan niet worden gemaakt.");
                return result;
            }
            position = 0;
        }
        // The counter passed to the evaluator runs from 1.
        printLabel(canvas, evaluator, row, row + 1, labelOrigin(position));
        ++position;
        if (!CountPrintedRecord(canvas, result, progress, std::nullopt))
            break;
    }
    return FinishPrintJob(canvas, result, progress);
}
