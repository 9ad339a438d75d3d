#pragma once

#include "FormJobs.h"
#include "reports/CombiLayout.h"

// One line of an invoice (NotaRegels).
struct InvoiceLineRow
{
    QString description;
    Money amount;
    Money vat; // BTW_KOSTEN
};

// An invoice on a combined form: its payment form, its lines and what was paid.
struct CombinedFormRow
{
    PaymentFormRow payment;
    QList<InvoiceLineRow> lines;
    Money paid;
};

struct CombinedFormOptions
{
    QString title = QStringLiteral("Nota's");
    QString clubName;
    QStringList freeText; // the job's lines
    // The layouts by kind ("N_" invoices, "D_" donation forms of 0.00, "F_"
    // invoice letters), as the layout window stores them.
    CombiLayout invoiceLayout = DefaultCombiLayout(CombiKind::Invoices);
    CombiLayout donationLayout = DefaultCombiLayout(CombiKind::Donations);
    CombiLayout letterLayout = DefaultCombiLayout(CombiKind::InvoiceLetters);
    bool letters = false;   // invoice letters: the "F_" layout, no acceptgiro
    AcceptgiroOptions giro; // the texts and Kix choice of the acceptgiro part
};

// One page per invoice: the title, the free text, the name and address, the
// invoice lines with the totals, and (except on letters) the acceptgiro in
// the bottom 10.16 cm of the page.
class CombinedFormJob : public PrintJob
{
public:
    CombinedFormJob(const QList<CombinedFormRow> &rows, const CombinedFormOptions &options);
    QString title() const override { return options.title; }
    PrintResult run(CanvasBackend &backend, const PageArea &page, Progress *progress) override;

    // The layout a row gets.
    const CombiLayout &layoutFor(const CombinedFormRow &row) const;

private:
    void printPage(ReportCanvas &canvas, const CombinedFormRow &row, const PageArea &page);

    QList<CombinedFormRow> rows;
    CombinedFormOptions options;
};
