#pragma once

#include "ClieOpFile.h"
#include "CollectionBooking.h"

#include "sepa/SepaFiles.h"
#include "shared/Money.h"

#include <QDate>
#include <QList>
#include <QString>

class Connection;
class Progress;

struct SepaCollectionRequest
{
    // The open invoices to collect, as GatherCollectionRows gives them (with
    // requireAccount false, so that a member without an old account number
    // is listed as left out rather than passed over).
    QList<ClieOpRow> rows;
    QString directory;       // where the file for the bank goes
    QDate collectionDate;    // the requested collection date
    QString description;     // the text on every debtor's statement, before the invoice's own
    bool production = false; // book the collections and move the mandates to RCUR
};

struct SepaCollectionRunResult
{
    bool ok = false;
    QString error;    // Dutch, for the user; empty when ok
    QString filePath; // the file in the chosen directory
    SepaFileResult file;
    // The rows not in the file (no IBAN, no mandate ...) with the reason;
    // filled also when nothing could be collected.
    QList<SepaSkippedItem> leftOut;
    CollectionBookingResult booking; // filled for a production file
    int mandatesMarked = 0;          // mandates moved to RCUR
};

// The SEPA direct debit (pain.008.001.02) of the "SEPA-incasso" page and of
// quorix-cli sepa-collection. Each row becomes a transaction on the member's
// IBAN and BIC under the member's mandate, in the name of the account holder
// (else the member), with the invoice number as end-to-end identification.
// Rows of members without a valid IBAN or a mandate are left out, listed in
// leftOut, and not booked. For a production file the collections in the file
// are booked as the ClieOp03 path books them and the mandates of the
// collected members move to RCUR, in one transaction that is committed only
// when the file is in place; when anything fails nothing is booked and no
// file is left behind. A test file books nothing and moves no mandate. On
// success the directory is stored as "Paden"/"IncSepa".
SepaCollectionRunResult RunSepaCollection(Connection &connection, const SepaCollectionRequest &request,
                                          Progress *progress = nullptr);
