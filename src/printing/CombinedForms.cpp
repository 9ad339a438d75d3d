/*
 * Prints one page per invoice row: an optional club title, the free text, the name and address,
 * the invoice lines with their totals, and, except for letters, an acceptgiro form at the page
 * bottom. layoutFor chooses one of the three layouts in the options. printPage places each part at
 * the positions that layout gives in hundredths of a centimetre. run checks the rows and the page
 * size, then starts a page, prints and counts each row, and ends through FinishPrintJob.
 */
#include "CombinedForms.h"

#include "PrintJobSteps.h"
#include "shared/Progress.h"

namespace {

// Six lines per inch expressed in centimetres, about 0.423.
constexpr double lineHeight = 2.54 / 6;
constexpr double textLeft = 2.0;
// Right edge of the amount column, in centimetres.
constexpr double amountRight = 18.0;

double cm(int hundredths)
{
    // For example, 1250 gives 12.5.
    return hundredths / 100.0;
}

CanvasFont font(const char *family, double size)
{
    CanvasFont result;
    result.family = QString::fromLatin1(family);
    result.size = size;
    return result;
}

} // namespace

CombinedFormJob::CombinedFormJob(const QList<CombinedFormRow> &rows, const CombinedFormOptions &options)
    : rows(rows)
    , options(options)
{}

const CombiLayout &CombinedFormJob::layoutFor(const CombinedFormRow &row) const
{
    // The letters option overrides the per-row choice. Otherwise a zero amount selects the
    // donation layout.
    if (options.letters)
        return options.letterLayout;
    return row.payment.amount.isZero() ? options.donationLayout : options.invoiceLayout;
}

void CombinedFormJob::printPage(ReportCanvas &canvas, const CombinedFormRow &row, const PageArea &page)
{
    const CombiLayout &layout = layoutFor(row);
    // Free text is cut at 2 cm from the right edge.
    const double right = page.size.width() - 2.0;
    if (layout.printTitle) {
        canvas.setFont(font("Arial", 24));
        // The title's line height follows its 24-point font; the fixed six lines per inch is set
        // again just after.
        canvas.lineHeightFromFont();
        // The title sits at least 1 cm from the top, and lower if the unprintable margin is
        // larger.
        canvas.setY(std::max(1.0, page.unprintableTop));
        canvas.printCentred(options.clubName);
    }
    canvas.setFont(font("Times New Roman", 12));
    canvas.setLineHeight(lineHeight);
    if (layout.printText) {
        canvas.setY(cm(layout.textTop));
        // The number of free-text lines that fit the text height. The 1e-6 keeps an exact fit from
        // rounding down, for example a height of 254 gives 2.54 / 0.4233 = 6 lines rather than 5.
        const int maximum = int(cm(layout.textHeight) / lineHeight + 1e-6);
        // Free-text lines beyond that count are not printed.
        for (int i = 0; i < options.freeText.size() && i < maximum; ++i) {
            canvas.print(textLeft, canvas.fitText(options.freeText[i], right - textLeft));
            canvas.newLine();
        }
    }
    if (layout.printNaw) {
        const double left = cm(layout.nawLeft);
        const double width = cm(NawWidth);
        canvas.setY(cm(layout.nawTop));
        for (const QString &line :
             {row.payment.name, row.payment.address,
              (row.payment.postcode.trimmed() + QStringLiteral("  ") + row.payment.city.trimmed()).trimmed()}) {
            canvas.print(left, canvas.fitText(line, width));
            canvas.newLine();
        }
    }
    // The kind is chosen as in layoutFor, and PrintsInvoiceLines decides from it whether the
    // invoice lines are printed.
    if (PrintsInvoiceLines(options.letters
                               ? CombiKind::InvoiceLetters
                               : (row.payment.amount.isZero() ? CombiKind::Donations : CombiKind::Invoices))) {
        canvas.setY(cm(layout.detailTop));
        const double bottom = cm(layout.detailTop + layout.detailHeight);
        Money total;
        for (const InvoiceLineRow &line : row.lines) {
            // Printing stops once fewer than two lines remain above the detail bottom, keeping
            // room for the totals line. The total then covers only the lines that were printed.
            if (canvas.linesLeft(bottom) < 2)
                break;
            // The description leaves 3 cm free before the right-aligned amount.
            canvas.print(textLeft, canvas.fitText(line.description, amountRight - textLeft - 3.0));
            canvas.print(amountRight, line.amount.toDisplayString(), TextAlign::Right);
            canvas.newLine();
            total += line.amount;
        }
        canvas.line(textLeft, canvas.y(), amountRight, canvas.y());
        canvas.print(textLeft, QStringLiteral("Bedrag: ") + total.toDisplayString());
        canvas.print((textLeft + amountRight) / 2, QStringLiteral("Betaald: ") + row.paid.toDisplayString(),
                     TextAlign::Center);
        // The outstanding amount is the printed total minus what was paid.
        canvas.print(amountRight, QStringLiteral("Openstaand: ") + (total - row.paid).toDisplayString(),
                     TextAlign::Right);
        canvas.newLine();
    }
    // The acceptgiro is anchored at the bottom of the page and shifted by the vertical correction.
    if (!options.letters && layout.printOla)
        PrintAcceptgiroForm(canvas, row.payment, options.giro,
                            page.size.height() - AcceptgiroFormHeight + options.giro.verticalCorrection);
}

PrintResult CombinedFormJob::run(CanvasBackend &backend, const PageArea &page, Progress *progress)
{
    PrintResult result;
    if (rows.isEmpty()) {
        result.error = QStringLiteral("Geen records gevonden");
        return result;
    }
    // The page must be at least two form heights tall and 21 cm wide, with 0.005 cm of tolerance
    // on the width. This check applies to letters as well.
    if (page.size.height() < 2 * AcceptgiroFormHeight || page.size.width() + 0.005 < 21.0) {
        result.error = QStringLiteral("Een notaformulier met acceptgiro past niet op de pagina van %1 x %2 cm.")
                           .arg(page.size.width(), 0, 'f', 2)
                           .arg(page.size.height(), 0, 'f', 2);
        return result;
    }
    ReportCanvas canvas(backend, page.size);
    if (progress)
        progress->Start(options.title, true, int(rows.size()), false);
    for (const CombinedFormRow &row : rows) {
        // Every row starts on a new page.
        if (!canvas.newPage()) {
            result.error = QStringLiteral("De pagina kan niet worden gemaakt.");
            return result;
        }
        printPage(canvas, row, page);
        // When the count returns false, the loop stops and the pages printed so far are finished.
        if (!CountPrintedRecord(canvas, result, progress, textLeft))
            break;
    }
    return FinishPrintJob(canvas, result, progress);
}
