/*
 * Prints a table of data rows in Courier New. layOut turns the column definitions into placed
 * columns and picks the largest font from 14 down to 5 at which they fit across the printable
 * width. run then prints page after page, each with printHeader at the top and printFooter at
 * footerTop. printRow evaluates every column of one row and adds totalled columns into a group
 * total and a grand total; printTotals prints these and clears only the group total. Positions,
 * widths and running totals live in columns, which each layOut rebuilds, so run lays out before
 * printing anything.
 */
#include "ListJob.h"

#include "KixBars.h"
#include "PrintData.h"
#include "PrintJobSteps.h"
#include "shared/Money.h"
#include "shared/Progress.h"

#include <cmath>

namespace {

const QString listFamily = QStringLiteral("Courier New");

double roundUpToHundredth(double centimetres)
{
    // The 1e-9 stops a float error from pushing an exact value up a step. Example: 2.341 becomes
    // 2.35, while 2.34 stays 2.34.
    return std::ceil(centimetres * 100 - 1e-9) / 100;
}

CanvasFont arial(double size)
{
    CanvasFont font;
    font.family = QStringLiteral("Arial");
    font.size = size;
    return font;
}

// Amount columns sum in cents: a raw Money value is used directly, otherwise the raw string or the
// shown text is parsed. Other columns sum the trimmed text as an integer. Unreadable values count
// as 0; for example, "7a" adds nothing.
qint64 totalValue(const ListColumn &column, const QString &text, const QVariant &raw)
{
    if (column.definition.amount) {
        const std::optional<Money> money = raw.metaType() == QMetaType::fromType<Money>()
                                               ? std::optional<Money>(raw.value<Money>())
                                               : Money::parse(raw.isValid() ? raw.toString() : text);
        return money ? money->cents() : 0;
    }
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? number : 0;
}

} // namespace

int TotalledColumnWidth(int letters)
{
    // Widens a totalled column so the larger sum still fits. Example: 10 letters become 10 + 2 + 2
    // = 14, and 4 or fewer letters become letters + 2.
    return letters + 2 + std::max(0, letters - 4) / 3;
}

ListJob::ListJob(const QList<ListColumnDefinition> &columns, const PrintData &data, const ListJobOptions &options)
    : definitions(columns)
    , data(data)
    , options(options)
{}

// Amount totals are cents turned back into Money for display.
QString ListJob::totalText(const ListColumn &column, qint64 total)
{
    if (column.definition.amount)
        return Money::fromCents(total).toDisplayString();
    return QString::number(total);
}

// Reads the laid-out columns, so it only answers after layOut. A totalled column that was left out
// does not count.
bool ListJob::hasTotals() const
{
    for (const ListColumn &column : columns)
        if (column.definition.total)
            return true;
    return false;
}

void ListJob::layOut(const PageArea &page)
{
    pageSize = page.size;
    columns.clear();
    // Left-out headings and zero-width columns are skipped. Numeric (N) and amount columns are
    // right-aligned.
    for (const ListColumnDefinition &definition : definitions) {
        if (options.leaveOut.contains(definition.heading) || definition.letters <= 0)
            continue;
        ListColumn column;
        column.definition = definition;
        column.expression = FieldExpression::parse(definition.expression, definition.amount);
        column.width = definition.total ? TotalledColumnWidth(definition.letters) : definition.letters;
        column.rightAligned = definition.type.toUpper() == u'N' || definition.amount;
        columns << column;
    }
    // The font shrinks from 14 to 5 until the columns fit between the margins.
    const double available = page.size.width() - page.unprintableLeft - page.unprintableRight;
    listFont.family = listFamily;
    double total = 0;
    for (int size = 14; size >= 5; --size) {
        listFont.size = size;
        total = 0;
        for (ListColumn &column : columns) {
            // A cell is one character wider than its text, rounded up to 0.01 cm. If nothing fits
            // even at size 5, that size is kept and the table runs wider than the page.
            column.cellWidth = roundUpToHundredth(CanvasMetrics::textWidth(QString(column.width + 1, u'0'), listFont));
            total += column.cellWidth;
        }
        if (total <= available)
            break;
    }
    // Centres the table. When it is wider than the page, both margins clamp to 0.
    left = std::max(0.0, (page.size.width() - total) / 2);
    right = std::max(0.0, page.size.width() - left - total);
    double x = left;
    for (ListColumn &column : columns) {
        column.x = x;
        x += column.cellWidth;
    }
    const double length = options.fixedPageLength > 0 ? options.fixedPageLength : page.size.height();
    bodyEnd = length - 2.0;
    // The footer sits at most 1 cm below the body, and at least 0.5 cm above the larger of the
    // unprintable bottom and 0.5 cm. Example: on a 29.7 cm page with 1.0 cm unprintable, min(28.2,
    // 28.7) gives 28.2.
    footerTop = std::min(length - std::max(page.unprintableBottom, 0.5) - 0.5, bodyEnd + 1.0);
}

void ListJob::printHeader(ReportCanvas &canvas)
{
    canvas.setFont(arial(24));
    canvas.printCentred(options.clubName);
    canvas.newLine();
    canvas.setFont(arial(12));
    canvas.printCentred(options.title);
    canvas.newLine();
    canvas.setFont(arial(10));
    const double rightEdge = pageSize.width() - right;
    if (!options.sortText.isEmpty()) {
        canvas.print(left, options.sortText);
        canvas.newLine();
    }
    if (!options.selectionText.isEmpty()) {
        canvas.print(left, QStringLiteral("Selectie: ") + options.selectionText);
        canvas.newLine();
    }
    for (const QString &line : options.headerLines) {
        // A header line holds left|right|centre parts; missing parts print as empty.
        const QStringList parts = line.split(u'|');
        canvas.print(left, parts.value(0));
        canvas.print(rightEdge, parts.value(1), TextAlign::Right);
        canvas.printCentred(parts.value(2));
        canvas.newLine();
    }
    // The column headings, each over up to two lines.
    CanvasFont headingFont = listFont;
    headingFont.bold = true;
    canvas.setFont(headingFont);
    // A heading splits into lines at '|'. All headings take as many lines as the tallest one, and
    // each part is cut to its column width.
    int headingLines = 1;
    for (const ListColumn &column : columns)
        headingLines = std::max(headingLines, int(column.definition.heading.split(u'|').size()));
    for (int line = 0; line < headingLines; ++line) {
        for (const ListColumn &column : columns) {
            const QString part = column.definition.heading.split(u'|').value(line).left(column.width);
            if (column.rightAligned)
                canvas.print(column.x + column.cellWidth - canvas.textWidth(QStringLiteral("0")), part,
                             TextAlign::Right);
            else
                canvas.print(column.x, part);
        }
        canvas.newLine();
    }
    canvas.line(left, canvas.y(), rightEdge, canvas.y());
    canvas.setFont(listFont);
    canvas.setY(canvas.y() + 0.1);
}

void ListJob::printCell(ReportCanvas &canvas, const ListColumn &column, const QString &text)
{
    const QString attributes = column.definition.attributes.toUpper();
    if (options.withCells)
        canvas.rect(QRectF(column.x, canvas.y(), column.cellWidth, canvas.lineHeight()));
    // A K column draws Kix bars instead of text, centred in the line height.
    if (attributes.contains(u'K')) {
        DrawKixBars(canvas, column.x, canvas.y() + std::max(0.0, (canvas.lineHeight() - KixHeight) / 2), text);
        return;
    }
    QString shown;
    // Right-aligned text is padded but not cut, so a longer value keeps its length. Left-aligned
    // text is cut to the width.
    if (column.rightAligned)
        shown = text.trimmed().rightJustified(column.width, u' ');
    else
        shown = text.left(column.width);
    while (shown.endsWith(u' '))
        shown.chop(1);
    // Blank cells print nothing, though their frame is still drawn.
    if (shown.trimmed().isEmpty())
        return;
    // The pushed font is restored after the V (bold), O (underline) and C (italic) attributes are
    // applied.
    canvas.pushFont();
    CanvasFont font = listFont;
    font.bold = attributes.contains(u'V');
    font.underline = attributes.contains(u'O');
    font.italic = attributes.contains(u'C');
    canvas.setFont(font);
    canvas.print(column.x, shown);
    canvas.popFont();
}

void ListJob::printRow(ReportCanvas &canvas, const FieldEvaluator &evaluator, int row, int counter)
{
    for (ListColumn &column : columns) {
        const QString text = evaluator.evaluate(column.expression, row, counter);
        printCell(canvas, column, text);
        if (column.definition.total) {
            // For Amount expressions the data's raw value is summed rather than the formatted
            // text, so totals come from the value itself.
            const QVariant raw = column.expression.kind == FieldExpression::Kind::Amount
                                     ? data.value(row, column.expression.fieldName)
                                     : QVariant();
            const qint64 value = totalValue(column, text, raw);
            column.grandTotal += value;
            column.groupTotal += value;
        }
    }
    canvas.newLine();
}

void ListJob::printTotals(ReportCanvas &canvas, const QString &label, bool group)
{
    // The label goes in the first column without a total that holds it, else
    // in the first column without a total.
    int labelColumn = -1;
    // Example: "Subtotaal" (9 letters) skips a 5-wide column without a total and lands in the next
    // one that is 12 wide. If no such column is wide enough, the first one without a total is
    // used; if every column has a total, no label is printed.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].definition.total)
            continue;
        if (labelColumn < 0)
            labelColumn = i;
        if (columns[i].width >= label.size()) {
            labelColumn = i;
            break;
        }
    }
    const double rightEdge = pageSize.width() - right;
    canvas.line(left, canvas.y(), rightEdge, canvas.y());
    canvas.pushFont();
    CanvasFont bold = listFont;
    bold.bold = true;
    canvas.setFont(bold);
    if (labelColumn >= 0)
        canvas.print(columns[labelColumn].x, label);
    for (ListColumn &column : columns) {
        if (!column.definition.total)
            continue;
        const qint64 total = group ? column.groupTotal : column.grandTotal;
        canvas.print(column.x, totalText(column, total).rightJustified(column.width, u' '));
        // Only the group total resets, so grand totals keep adding up across groups.
        if (group)
            column.groupTotal = 0;
    }
    canvas.popFont();
    canvas.newLine();
}

void ListJob::printFooter(ReportCanvas &canvas)
{
    // Prints at footerTop, then restores y and the font so the body continues where it stopped.
    const double y = canvas.y();
    canvas.pushFont();
    canvas.setFont(arial(8));
    canvas.setY(footerTop);
    canvas.print(left, QStringLiteral("Pagina: %1").arg(canvas.pageNumber()));
    canvas.print(pageSize.width() - right,
                 QStringLiteral("Datum: ") + options.printDate.toString(QStringLiteral("dd-MM-yyyy")),
                 TextAlign::Right);
    canvas.popFont();
    canvas.setY(y);
}

QString ListJob::groupValue(int row) const
{
    // Without a group field, every row has the same empty value.
    if (options.groupField.isEmpty())
        return QString();
    return data.value(row, options.groupField).toString();
}

PrintResult ListJob::run(CanvasBackend &backend, const PageArea &page, Progress *progress)
{
    PrintResult result;
    layOut(page);
    if (columns.isEmpty()) {
        result.error = QStringLiteral("De lijst \"%1\" heeft geen kolommen om af te drukken.").arg(options.title);
        return result;
    }
    ReportCanvas canvas(backend, page.size, options.landscape);
    // Body text starts 0.5 cm below the unprintable top.
    canvas.topMargin = page.unprintableTop + 0.5;
    canvas.setFont(listFont);
    const FieldEvaluator evaluator(data);
    const int rows = data.rowCount();
    // With totals, each row needs two free lines; the spare line leaves room for a totals line.
    const int linesPerRow = hasTotals() ? 2 : 1;
    if (progress)
        progress->Start(options.title, true, rows, false);
    int row = 0;
    // With no rows, one page is still printed with its header, and with zero totals when totals
    // exist.
    bool finished = rows == 0;
    const auto startPage = [&]() {
        if (!canvas.newPage())
            return false;
        printHeader(canvas);
        return true;
    };
    while (true) {
        if (!startPage()) {
            result.error = QStringLiteral("De pagina kan niet worden gemaakt.");
            return result;
        }
        while (row < rows && canvas.linesLeft(bodyEnd) >= linesPerRow) {
            if (row > 0 && !options.groupField.isEmpty() && groupValue(row) != groupValue(row - 1)) {
                if (hasTotals())
                    printTotals(canvas, QStringLiteral("Subtotaal"), true);
                break;
            }
            printRow(canvas, evaluator, row, row + 1);
            ++row;
            ++result.records;
            if (progress) {
                progress->Step();
                if (progress->Cancelled()) {
                    result.cancelled = true;
                    canvas.print(left, CancelledText);
                    canvas.newLine();
                    break;
                }
            }
        }
        finished = row >= rows;
        // Totals and closing text are printed only after a full, uncancelled run, never on a trial
        // page.
        if (finished && !result.cancelled && !options.trialPage) {
            const auto nextPage = [&]() {
                printFooter(canvas);
                startPage();
            };
            if (hasTotals()) {
                // Subtotal and grand total need twice the usual room; otherwise the footer is
                // printed and a new page started first.
                if (canvas.linesLeft(bodyEnd) < 2 * linesPerRow)
                    nextPage();
                if (!options.groupField.isEmpty())
                    printTotals(canvas, QStringLiteral("Subtotaal"), true);
                printTotals(canvas, QStringLiteral("Eindtotaal"), false);
            }
            // closing receives nextPage so it can break to a fresh page itself.
            if (options.closing)
                options.closing(canvas, bodyEnd, nextPage);
            if (options.afterLastLine)
                options.afterLastLine(canvas);
        }
        printFooter(canvas);
        // A trial page or a cancel stops after the first page or the current one.
        if (finished || options.trialPage || result.cancelled)
            break;
    }
    return FinishPrintJob(canvas, result, progress);
}
