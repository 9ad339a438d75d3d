/*
 * Prints three kinds of jobs onto a ReportCanvas: acceptgiro payment forms, up to three per page;
 * receipts, up to four per page; and letters read from a text file. Each run checks its input and
 * page size, starts the progress count, prints each row at its computed top, counts it through
 * CountPrintedRecord and finishes through FinishPrintJob. PrintAcceptgiroForm is a free function
 * so another job can place a form at any height. Where it prints the account depends on the print
 * date.
 */
#include "FormJobs.h"

#include "KixBars.h"
#include "PrintJobSteps.h"
#include "shared/Progress.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Six lines per inch expressed in centimetres, about 0.423.
constexpr double sixLinesPerInch = 2.54 / 6;

CanvasFont times(double size)
{
    CanvasFont font;
    font.family = QStringLiteral("Times New Roman");
    font.size = size;
    return font;
}

// The new positions of the amounts and account apply from 1 December 2001.
bool newFormLayout(const QDate &date)
{
    return date >= QDate(2001, 12, 1);
}

// Prints a text in a font, cut to a width, and restores the font.
void printCut(ReportCanvas &canvas, double x, const QString &text, double width, const CanvasFont &font,
              TextAlign align = TextAlign::Left)
{
    // Pushing and popping the font leaves the caller's font in place after the cut text.
    canvas.pushFont();
    canvas.setFont(font);
    canvas.print(x, canvas.fitText(text, width), align);
    canvas.popFont();
}

bool startPage(ReportCanvas &canvas, PrintResult &result)
{
    if (canvas.newPage())
        return true;
    result.error = QStringLiteral("De pagina kan niet worden gemaakt.");
    return false;
}

} // namespace

// --- Acceptgiro -------------------------------------------------------------------

AcceptgiroJob::AcceptgiroJob(const QList<PaymentFormRow> &rows, const AcceptgiroOptions &options)
    : rows(rows)
    , options(options)
{}

QPair<QString, QString> AcceptgiroJob::EurosAndCents(Money amount)
{
    // A zero amount gives two empty strings, so the form shows no amount.
    if (amount.isZero())
        return {};
    const QString text = amount.toDisplayString();
    const int comma = text.lastIndexOf(u',');
    // The text is split at the last comma, for example "1.234,50" gives "1.234" and "50".
    return {text.left(comma), text.mid(comma + 1)};
}

QString AcceptgiroJob::AccountText(const QString &account, bool *postal)
{
    const QString trimmed = account.trimmed();
    const bool isPostal = trimmed.startsWith(u'P', Qt::CaseInsensitive);
    if (postal)
        *postal = isPostal;
    if (isPostal) {
        QString digits = trimmed.mid(1).trimmed();
        // Leading zeros are removed but at least one digit is kept, for example "P0012345" gives
        // 12345 and "P000" gives 0.
        while (digits.size() > 1 && digits.startsWith(u'0'))
            digits.remove(0, 1);
        return digits;
    }
    // Nine characters are taken from the second character onward and grouped 2-2-2-3. Empty groups
    // are dropped, for example "G123456789" gives 12.34.56.789.
    const QString digits = trimmed.mid(1, 9);
    return QStringList{digits.mid(0, 2), digits.mid(2, 2), digits.mid(4, 2), digits.mid(6, 3)}
        .filter(QRegularExpression(QStringLiteral(".")))
        .join(u'.');
}

void PrintAcceptgiroForm(ReportCanvas &canvas, const PaymentFormRow &row, const AcceptgiroOptions &options, double top)
{
    const CanvasFont small = times(8);
    const CanvasFont normal = times(12);
    canvas.setFont(normal);
    canvas.setLinesPerInch(6);
    // The form's text starts two lines below its top.
    canvas.setY(top + 2 * sixLinesPerInch);

    QString text1 = options.text1;
    QString text2 = options.text2;
    // With an amount, the row's description replaces both option texts.
    if (!row.amount.isZero()) {
        text1 = row.description;
        text2 = row.description;
        // The reminder suffix is added only for a row processed before, and only when reminders
        // are on.
        if (row.processedBefore && options.reminders)
            text2 += QStringLiteral(" - Herinnering");
        // VAT is mentioned only when it is positive.
        if (row.vat > Money())
            text2 += QStringLiteral(" - BTW ") + row.vat.toDisplayString();
    }
    const auto [euros, cents] = AcceptgiroJob::EurosAndCents(row.amount);
    const bool current = newFormLayout(options.printDate);

    printCut(canvas, 3.5, text1, 3.0, small, TextAlign::Right);
    printCut(canvas, 10.0, text2, 10.0, normal);
    canvas.newLine();
    printCut(canvas, 3.5, row.reference, 3.0, small, TextAlign::Right);
    printCut(canvas, 10.0, options.text3, 10.0, normal);
    canvas.newLine();
    printCut(canvas, 10.0, row.freeField, 10.0, normal);
    canvas.newLine();
    // The euros and cents are printed twice: here, and three lines lower further left.
    canvas.print(7.3, euros, TextAlign::Right);
    canvas.print(9.0, cents);
    canvas.print(15.5, QStringLiteral("Datum: ") + options.dateText);
    canvas.newLines(3);
    canvas.print(2.1, euros, TextAlign::Right);
    canvas.print(3.2, cents);
    bool postal = false;
    const QString account = AcceptgiroJob::AccountText(row.account, &postal);
    // A postal account is right-aligned at 10 cm, or 8.5 cm before the new layout. Any other
    // account is left-aligned at 5 cm, or 10 cm before the new layout.
    if (postal)
        canvas.print(current ? 10.0 : 8.5, account, TextAlign::Right);
    else
        canvas.print(current ? 5.0 : 10.0, account);
    canvas.newLines(3);
    printCut(canvas, 5.5, row.name, 8.7, normal);
    canvas.newLine();
    canvas.print(5.5, row.address);
    canvas.newLine();
    canvas.print(5.5, (row.postcode.trimmed() + QStringLiteral("  ") + row.city.trimmed()).trimmed());
    canvas.newLine();
    if (options.withKix) {
        // A row with a country prints the country in place of the Kix bars.
        if (!row.country.trimmed().isEmpty())
            canvas.print(5.5, row.country.trimmed());
        else
            DrawKixBars(canvas, 5.5, canvas.y(), KixText(row.postcode, row.houseNumber));
        canvas.newLine();
    }
}

PrintResult AcceptgiroJob::run(CanvasBackend &backend, const PageArea &page, Progress *progress)
{
    PrintResult result;
    if (rows.isEmpty()) {
        result.error = QStringLiteral("Geen records gevonden");
        return result;
    }
    // The correction moves the forms on the paper; it does not change how
    // many the paper holds.
    const int perPage = std::clamp(int((page.size.height() + 0.005) / AcceptgiroFormHeight), 0, 3);
    // The width must be at least 21 cm, with 0.005 cm of tolerance.
    if (perPage == 0 || page.size.width() + 0.005 < 21.0) {
        result.error = QStringLiteral("Een acceptgiro (21 x 10,16 cm) past niet op de pagina van %1 x %2 cm.")
                           .arg(page.size.width(), 0, 'f', 2)
                           .arg(page.size.height(), 0, 'f', 2);
        return result;
    }
    ReportCanvas canvas(backend, page.size);
    if (progress)
        progress->Start(options.title, true, int(rows.size()), false);
    for (int i = 0; i < rows.size(); ++i) {
        // A new page starts at every perPage-th row, and each form moves down one form height from
        // the previous one.
        const int slot = i % perPage;
        if (slot == 0 && !startPage(canvas, result))
            return result;
        PrintAcceptgiroForm(canvas, rows[i], options, options.verticalCorrection + slot * AcceptgiroFormHeight);
        if (!CountPrintedRecord(canvas, result, progress, 5.5))
            break;
    }
    return FinishPrintJob(canvas, result, progress);
}

// --- Receipts ------------------------------------------------------------------------

ReceiptJob::ReceiptJob(const QList<PaymentFormRow> &rows, const ReceiptOptions &options)
    : rows(rows)
    , options(options)
{}

void ReceiptJob::printReceipt(ReportCanvas &canvas, const PaymentFormRow &row, int number, double top)
{
    const double left = 1.0;
    const CanvasFont normal = times(10);
    canvas.setFont(normal);
    canvas.setLinesPerInch(6);
    // The text starts 1 cm below the slot's top, and then one more line down.
    canvas.setY(top + 1.0);
    canvas.newLine();
    CanvasFont large = normal;
    // The heading is 1.5 times the normal size and bold.
    large.size = normal.size * 1.5;
    large.bold = true;
    printCut(canvas, left, QStringLiteral("K W I T A N T I E"), 8.0, large);
    canvas.print(9.0, QStringLiteral("Nummer %1").arg(number));
    canvas.newLines(2);
    canvas.print(left, QStringLiteral("Ontvangen van:"));
    printCut(canvas, 4.5, row.name, 8.7, normal);
    canvas.newLine();
    printCut(canvas, 4.5, row.address, 4.4, normal);
    printCut(canvas, 9.0, QStringLiteral("Wegens: ") + options.reason, 11.0, normal);
    canvas.newLine();
    printCut(canvas, 4.5, (row.postcode.trimmed() + QStringLiteral("  ") + row.city.trimmed()).trimmed(), 4.4, normal);
    canvas.print(9.0, QStringLiteral("Bedrag ") + row.amount.toDisplayString() +
                          (row.freeField.isEmpty() ? QString() : u' ' + row.freeField));
    canvas.newLine();
    printCut(canvas, 9.0, QStringLiteral("Omschrijving: ") + row.description, 11.0, normal);
    canvas.newLines(2);
    const QString underscores(30, u'_');
    printCut(canvas, left, options.clubName, 8.0, normal);
    canvas.print(9.0, QStringLiteral("Datum"));
    canvas.print(12.0, underscores);
    canvas.newLine();
    printCut(canvas, left, options.clubLine, 8.0, normal);
    canvas.newLines(2);
    canvas.print(9.0, QStringLiteral("Handtekening"));
    canvas.print(12.0, underscores);
}

PrintResult ReceiptJob::run(CanvasBackend &backend, const PageArea &page, Progress *progress)
{
    PrintResult result;
    if (rows.isEmpty()) {
        result.error = QStringLiteral("Geen records gevonden");
        return result;
    }
    // For example, a 29.7 cm page holds four 7 cm receipts. Unlike the acceptgiro, the width is
    // not checked.
    const int perPage = std::clamp(int((page.size.height() + 0.005) / ReceiptHeight), 0, 4);
    if (perPage == 0) {
        result.error = QStringLiteral("Een kwitantie (21 x 7 cm) past niet op de pagina.");
        return result;
    }
    ReportCanvas canvas(backend, page.size);
    if (progress)
        progress->Start(options.title, true, int(rows.size()), false);
    for (int i = 0; i < rows.size(); ++i) {
        const int slot = i % perPage;
        if (slot == 0 && !startPage(canvas, result))
            return result;
        // Receipt numbers run on from firstNumber, one per row in order.
        printReceipt(canvas, rows[i], options.firstNumber + i, slot * ReceiptHeight);
        if (!CountPrintedRecord(canvas, result, progress, 1.0))
            break;
    }
    return FinishPrintJob(canvas, result, progress);
}

// --- Letters ----------------------------------------------------------------------------

LetterJob::LetterJob(const QStringList &lines, const QString &title, int copies)
    : lines(lines)
    , letterTitle(title)
    , copies(copies)
{}

std::optional<QStringList> LetterJob::ReadLetterFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    // Anything that is not a regular file, or cannot be opened, is reported with its name.
    if (!QFileInfo(fileName).isFile() || !file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Het bestand %1 kan niet worden gelezen.").arg(fileName);
        return std::nullopt;
    }
    // Letter files are ANSI text, as the collection run writes them.
    QStringDecoder decoder("windows-1252");
    QString text = decoder.decode(file.readAll());
    // Windows line ends become single newlines; a lone carriage return is kept.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(u'\n');
    // A file ending in a newline would leave one empty last element, and only that one is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

PrintResult LetterJob::run(CanvasBackend &backend, const PageArea &page, Progress *progress)
{
    PrintResult result;
    ReportCanvas canvas(backend, page.size);
    // The margins are at least 2 cm at the top, right and bottom and 3 cm on the left, or larger
    // where the page cannot be printed.
    canvas.topMargin = std::max(2.0, page.unprintableTop);
    const double left = std::max(3.0, page.unprintableLeft);
    const double width = page.size.width() - left - std::max(2.0, page.unprintableRight);
    const double bottom = page.size.height() - std::max(2.0, page.unprintableBottom);
    CanvasFont font;
    font.family = QStringLiteral("Courier New");
    font.size = 10;
    canvas.setFont(font);
    // The progress count is measured in lines, not pages.
    if (progress)
        progress->Start(letterTitle, true, int(lines.size()), false);
    // The first page is always started, so an empty letter still gives one blank page.
    if (!startPage(canvas, result))
        return result;
    for (const QString &line : lines) {
        // A new page is started when not even one line fits above the bottom margin.
        if (canvas.linesLeft(bottom) < 1 && !startPage(canvas, result))
            return result;
        // Long lines are cut to the width, not wrapped.
        canvas.print(left, canvas.fitText(line, width));
        canvas.newLine();
        if (!CountPrintedRecord(canvas, result, progress, left))
            break;
    }
    return FinishPrintJob(canvas, result, progress);
}
