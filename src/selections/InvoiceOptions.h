#pragma once

#include "SelectionTypes.h"

#include "shared/Money.h"

#include <QList>
#include <QString>
#include <functional>

class Progress;
class TdmLeden;

// The invoices of an invoice selection that belong to the members of a
// member selection: counted and totalled, or deleted.

// An invoice that may not be deleted, with the reason.
struct RefusedInvoice
{
    QString notaRecId;
    QString memberName;
    QString reason;
};

struct InvoiceOptionsResult
{
    bool ok = false;
    bool cancelled = false;
    QString error;
    int count = 0; // counted, or deleted
    Money total;   // NOTABEDR
    Money open;    // OPENSTAAND
    // The invoices passed over (deleting).
    QList<RefusedInvoice> refused;
};

InvoiceOptionsResult CountInvoices(TdmLeden &data, const SelectionResult &members, const SelectionResult &invoices,
                                   Progress *progress = nullptr);
// "Aantal nota's: 3\rTotaal notabedrag: 1.234,50\rTotaal openstaand: 0,00".
QString InvoiceCountText(const InvoiceOptionsResult &result);

// Deletes each invoice as the invoice list does (with its lines, payment
// references and the reversal of what is posted and unpaid), all in one
// transaction. An invoice the single delete refuses (with bookkeeping: part
// of it paid) is reported to goOnWithout, which decides whether the others
// are deleted; without it nothing is deleted then.
InvoiceOptionsResult DeleteInvoices(TdmLeden &data, const SelectionResult &members, const SelectionResult &invoices,
                                    const std::function<bool(const QList<RefusedInvoice> &)> &goOnWithout,
                                    Progress *progress = nullptr);
QString InvoiceDeleteText(const InvoiceOptionsResult &result);
