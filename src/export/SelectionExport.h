#pragma once

#include "ExportDataset.h"

#include "selections/SelectionTypes.h"

#include <QStringList>

class Progress;
class TdmLeden;

// The export of the selection options: the chosen fields of the members of
// a member selection, or the invoices of those members that an invoice
// selection chooses.
struct SelectionExportOptions
{
    QString fileName;
    ExportFormat format = ExportFormat::Xml;
    SelectionResult members;
    // Members: the fields to write (by name); every visible field when empty.
    QStringList fieldNames;
    // Invoices instead of members, with this invoice selection.
    bool invoices = false;
    SelectionResult invoiceSelection;
};

// The eleven columns of the invoice export, in their order.
const QStringList &InvoiceExportFields();
// The query of the invoice export: every invoice with its member, payment
// reference and extra fields, members current and in history alike.
QString InvoiceExportQuery();
// The order of the export: the member list's last order, "NAAM" when there
// is none (or it is the ledger's "IREKNR").
QString SelectionExportOrder();

// Writes the file; the rows written, or the failure.
ExportResult ExportSelection(TdmLeden &data, const SelectionExportOptions &options, Progress *progress = nullptr);
