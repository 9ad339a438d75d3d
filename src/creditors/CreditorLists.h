#pragma once

#include "PurchaseInvoices.h"

#include "bookkeeping/Consistency.h"
#include "printing/ListJob.h"
#include "printing/PrintData.h"

#include <memory>

// A built-in list ready to print, with the rows it prints.
struct ListPrint
{
    std::unique_ptr<TablePrintData> data;
    std::unique_ptr<ListJob> job;
};

// The three lists of purchase invoices: mode 0 "OPENSTAANDE FACTUREN",
// 1 "CLIEOP VERWERKINGSLIJST", 2 "BOEKINGSLIJST FACTUREN"; nothing, with the
// reason, when the list has no columns.
QString PurchaseInvoiceListName(int mode);
std::unique_ptr<ListPrint> PurchaseInvoiceList(Connection &connection, int mode, const QList<PurchaseInvoice> &invoices,
                                               ListJobOptions options, QString *error);

// "CONSISTENTIECONTROLE": the accounts found in error.
std::unique_ptr<ListPrint> ConsistencyList(Connection &connection, const QList<ConsistencyRow> &rows,
                                           ListJobOptions options, QString *error);
