#pragma once

#include "PurchaseInvoices.h"

#include "sepa/SepaFiles.h"

#include <QDate>
#include <QList>
#include <QString>

class Connection;
class Progress;

// The SEPA credit transfer (pain.001.001.03) of the marked open purchase
// invoices, beside the ClieOp03 payment file.
struct SepaPaymentRequest
{
    QString description;     // after the invoice number in every remittance text; may be empty
    QDate executionDate;     // the requested execution date
    QString folder;          // where the file for the bank goes
    bool production = false; // stamp the paid invoices with the file's number
    QString messageId;       // empty: made from the moment of creation
    // Also the invoices that an earlier production file pays (the file is
    // made anew, say after the bank refused it); otherwise they are left out.
    bool repeatEarlierFiles = false;
};

struct SepaPaymentRunResult
{
    bool ok = false;
    QString error;    // Dutch, for the user; empty when ok
    QString filePath; // the file in the chosen folder
    SepaFileResult file;
    // The marked invoices not in the file (creditor without a valid IBAN, no
    // invoice number ...) with the reason; filled also when nothing could be
    // paid. Their index is into invoices.
    QList<SepaSkippedItem> leftOut;
    QList<PurchaseInvoice> invoices; // the marked open invoices, with their creditor's data
    QList<PurchaseInvoice> paid;     // those in the file, in file order
    int fileNumber = 0;              // the number the paid invoices were stamped with (production)
};

// Copies each creditor's current data (accounts included) into its marked
// open invoices, as the ClieOp03 file does, and writes the credit transfer
// from the club's payments IBAN and BIC (the SEPA settings) with one
// transaction per invoice: the creditor's IBAN and BIC, the creditor's
// invoice number as end-to-end identification and "Factuur <number>" and the
// description as remittance text. An invoice of a creditor without a valid
// IBAN is left out and listed, never paid to another account; so is an
// invoice that an earlier production file pays, unless the request repeats
// earlier files. A production file takes the next payment file number (the
// counter the ClieOp03 files use, so that a number names one file of either
// kind) and stamps the paid invoices with it; all of this is one transaction, committed only when the
// file is in place. When anything fails no file is left and nothing is
// changed. The invoices stay open; they are paid by booking them. On success
// the folder is kept in "Paden"/"BetSepa".
SepaPaymentRunResult MaakSepaBetaalbestand(Connection &connection, const SepaPaymentRequest &request,
                                           Progress *progress = nullptr);

// The folder offered for SEPA payment files: the last one used, else the
// folder of the ClieOp03 payment files.
QString SepaPaymentFileFolder();
