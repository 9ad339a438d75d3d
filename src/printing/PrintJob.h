#pragma once

#include "ReportCanvas.h"
#include "reports/LabelGeometry.h"

#include <QString>
#include <optional>

class Progress;

// What a print job reports when it is done.
struct PrintResult
{
    QString error; // empty when the job printed
    int pages = 0;
    int records = 0;
    bool cancelled = false;

    bool ok() const { return error.isEmpty(); }
};

// The page a job lays out on, in centimetres: the paper and the margins the
// device cannot print on.
struct PageArea
{
    QSizeF size{21.0, 29.7};
    double unprintableLeft = 0;
    double unprintableTop = 0;
    double unprintableRight = 0;
    double unprintableBottom = 0;

    static PageArea fromPrinterPage(const PrinterPage &page);
    // A4 in the orientation, printable to its edges: a PDF file.
    static PageArea a4(bool landscape);
};

// One printed output: a list, a label sheet, acceptgiro forms, a report.
// It lays out its pages from data it was given; where the pages go is the
// caller's choice (preview, printer, PDF, a recording in tests). A job can be
// run more than once (a preview repaints).
class PrintJob
{
public:
    virtual ~PrintJob() = default;
    // The action shown in the status window and the title of a PDF file.
    virtual QString title() const = 0;
    virtual bool landscape() const { return false; }
    // The paper the job is made for when it is not A4 (continuous forms);
    // a PDF file gets pages of this size.
    virtual std::optional<QSizeF> paperSize() const { return std::nullopt; }
    // Copies when the output is the printer.
    virtual int printerCopies() const { return 1; }
    virtual PrintResult run(CanvasBackend &backend, const PageArea &page, Progress *progress) = 0;
};

// The text a cancelled job ends with.
inline const QString CancelledText = QStringLiteral("Afdruk afgebroken .....");
