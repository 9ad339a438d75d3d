/*
 * Sends a print job to an on-screen preview, the chosen printer or a PDF file, with
 * ExecutePrintJob choosing the path from the destination. The preview and printer paths build a
 * high-resolution QPrinter, set it to the printer name stored in the settings and to the job's
 * orientation, then hand it to printOn. printOn wraps the printer in a PainterBackend and runs the
 * job over the printable area. The PDF path asks for a file name when none is given and calls
 * PrintToPdf. Each path shows a failed PrintResult under the stored message "PrintFout" and
 * returns whether it succeeded.
 */
#include "PrintOutput.h"

#include "core/QrxSysteemVar.h"
#include "core/ui/ProgressDlg.h"
#include "printing/PdfOutput.h"
#include "shared/Messages.h"

#include <QApplication>
#include <QFileDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// An empty or uninstalled name under this category and key leaves the QPrinter on its own default
// printer.
const QString printerCategory = QStringLiteral("PRINTER");
const QString printerKey = QStringLiteral("PRINTERNAAM");

void showFailure(const PrintResult &result)
{
    // A successful result shows nothing, so only failures reach the user.
    if (!result.ok())
        ShowStoredMessage(QStringLiteral("PrintFout"), result.error);
}

PrintResult printOn(PrintJob &job, QPrinter &printer, Progress *progress)
{
    // With full-page mode the painter's origin is the paper corner, not the printable corner, so
    // the job must keep clear of the unprintable strips given in the PageArea.
    printer.setFullPage(true);
    const PageArea area = PrintablePageArea(printer);
    PainterBackend backend(&printer);
    // The preview passes nullptr as progress; the printer path passes its status window.
    return job.run(backend, area, progress);
}

bool showPreview(PrintJob &job, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    ConfigureChosenPrinter(printer);
    printer.setPageOrientation(job.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Afdruk voorbeeld"));
    PrintResult last;
    // The lambda captures by reference, which holds because exec() runs inside this function. Each
    // paint request overwrites last, so the result reported is that of the most recent rendering.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter *target) { last = printOn(job, *target, nullptr); });
    // The zoom is applied and saved only when a QPrintPreviewWidget child is found.
    auto *widget = preview.findChild<QPrintPreviewWidget *>();
    // The zoom is stored as a percentage, so 150 becomes a factor of 1.5. A value of 0 or nothing
    // stored leaves the dialog's own zoom mode.
    const int zoom = SysVars().GetInteger(QStringLiteral("Diversen"), QStringLiteral("Zoomfactor"), 0);
    if (widget && zoom > 0) {
        widget->setZoomMode(QPrintPreviewWidget::CustomZoom);
        widget->setZoomFactor(zoom / 100.0);
    }
    preview.resize(900, 700);
    preview.exec();
    // The zoom is stored again only while a custom zoom is still active; adding 0.5 rounds it, so
    // a factor of 1.256 gives 125.6 + 0.5 = 126.1 and stores 126.
    if (widget && widget->zoomMode() == QPrintPreviewWidget::CustomZoom)
        SysVars().SetInteger(QStringLiteral("Diversen"), QStringLiteral("Zoomfactor"),
                             int(widget->zoomFactor() * 100 + 0.5));
    showFailure(last);
    // Success here means the last rendering succeeded, not that anything reached paper.
    return last.ok();
}

bool printOnPrinter(PrintJob &job, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    ConfigureChosenPrinter(printer);
    printer.setPageOrientation(job.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setCopyCount(job.printerCopies());
    // Validity is checked after the stored printer and copy count are applied, so a missing
    // printer stops here before any page is drawn.
    if (!printer.isValid()) {
        ShowStoredMessage(QStringLiteral("PrintFout"), QStringLiteral("Er is geen printer beschikbaar."));
        return false;
    }
    TProgressDlg progress(parent);
    const PrintResult result = printOn(job, printer, &progress);
    showFailure(result);
    // A cancelled run returns false; it is shown as an error only when the result is not ok.
    return result.ok() && !result.cancelled;
}

bool printToPdf(PrintJob &job, QWidget *parent, QString fileName)
{
    // fileName is taken by value so that it can be filled in from the save dialog.
    if (fileName.isEmpty()) {
        // The suggested name comes from the job title, so "Balans Totaal" becomes
        // "balans_totaal.pdf".
        fileName = QFileDialog::getSaveFileName(parent, QStringLiteral("Opslaan als PDF"),
                                                job.title().toLower().replace(u' ', u'_') + QStringLiteral(".pdf"),
                                                QStringLiteral("PDF-bestanden (*.pdf)"));
        if (fileName.isEmpty())
            return false;
        // The check ignores case, so "X.PDF" is kept as typed and "X" becomes "X.pdf".
        if (!fileName.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            fileName += QStringLiteral(".pdf");
    }
    TProgressDlg progress(parent);
    const PrintResult result = PrintToPdf(job, fileName, &progress);
    showFailure(result);
    return result.ok();
}

} // namespace

// The dialogs convert a combo index straight to PrintDestination, so reordering these texts
// changes where jobs go.
QStringList PrintDestinationTexts()
{
    return {QStringLiteral("Scherm"), QStringLiteral("Printer"), QStringLiteral("PDF")};
}

// A stored name is applied only while it is still among the installed printers; otherwise the
// QPrinter keeps its default.
void ConfigureChosenPrinter(QPrinter &printer)
{
    const QString name = SysVars().GetString(printerCategory, printerKey, QString());
    if (!name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name))
        printer.setPrinterName(name);
}

// The layout is read in millimetres and divided by ten, so PageArea is in centimetres: A4 at 210 x
// 297 mm gives 21.0 x 29.7, and a 4.2 mm minimum margin gives 0.42. The minimum margins become the
// unprintable strips.
PageArea PrintablePageArea(const QPrinter &printer)
{
    QPageLayout layout = printer.pageLayout();
    layout.setUnits(QPageLayout::Millimeter);
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF minimum = layout.minimumMargins();
    PageArea area;
    area.size = QSizeF(full.width() / 10, full.height() / 10);
    area.unprintableLeft = minimum.left() / 10;
    area.unprintableTop = minimum.top() / 10;
    area.unprintableRight = minimum.right() / 10;
    area.unprintableBottom = minimum.bottom() / 10;
    return area;
}

void UseChosenPrinterPages()
{
    // The registered source builds a fresh printer for each requested orientation and sets the
    // margins to the printer's minimum before converting the layout.
    SetPrinterPageSource([](bool landscape) {
        QPrinter printer(QPrinter::HighResolution);
        ConfigureChosenPrinter(printer);
        printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        QPageLayout layout = printer.pageLayout();
        layout.setUnits(QPageLayout::Millimeter);
        layout.setMargins(layout.minimumMargins());
        return PrinterPage::fromPageLayout(layout);
    });
}

bool ExecutePrintJob(PrintJob &job, PrintDestination destination, QWidget *parent, const QString &pdfFileName)
{
    switch (destination) {
    case PrintDestination::Screen:
        return showPreview(job, parent);
    case PrintDestination::Printer:
        return printOnPrinter(job, parent);
    case PrintDestination::Pdf:
        return printToPdf(job, parent, pdfFileName);
    }
    // Reached only for a value outside the three enumerators, such as an out-of-range combo index
    // cast to PrintDestination.
    return false;
}
