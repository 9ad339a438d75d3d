#pragma once

#include "bookkeeping/BookkeepingSettings.h"
#include "shared/Money.h"

#include <QString>
#include <QStringList>

class Connection;

// The invoice columns the invoice list shows only with the bookkeeping in
// use, with VAT, or with both.
QStringList HiddenInvoiceColumns(bool bookkeepingOn, bool vatOn);

// The filter of the invoice lines of one invoice ("xxxxxxxxxxxxxx", which no
// invoice has, when there is none).
QString InvoiceLinesFilter(const QString &notaRecId);

// "Collectief verwijderen": which invoices of a member go.
enum class CollectiveDeleteChoice { PaidInvoices = 0, AllInvoices = 1 };

struct CollectiveDeleteResult
{
    bool ok = false;
    QString error; // Dutch; nothing was deleted when not ok
    int deleted = 0;
    QStringList refused; // the invoices single delete would refuse, kept
};

// Deletes the member's invoices (every one, or those with nothing open) in
// one transaction. Each invoice gets the check single delete makes (a posted
// invoice with part of it paid stays); those refused are kept and named.
CollectiveDeleteResult DeleteInvoicesOfMember(Connection &connection, const BookkeepingSettings &settings,
                                              const QString &memberRecordId, CollectiveDeleteChoice choice,
                                              const QString &memberName);
