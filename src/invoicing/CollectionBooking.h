#pragma once

#include "ClieOpFile.h"

#include "shared/Money.h"

#include <QDate>
#include <QList>
#include <QString>

class Connection;
class Progress;

struct CollectionBookingResult
{
    bool ok = false;
    QString error; // Dutch, for the user; empty when ok
    int booked = 0;
    Money total;
    int members = 0; // members whose amounts and PB_STATUS were updated
};

// Books the collections of a production file ("Bijwerken financiële
// administratie"): each row's invoice (invoiceId = NOTA_RECID) is paid with
// the row's amount on the payments account ("BetalingenRekNr"), tag "/Inc",
// dated date (null: today), through the invoice posting of the bookkeeping;
// each member's BETAALD, NOTATOTAAL and DEBET become the sums of its invoices
// and its PB_STATUS steps to "1" (first collection) or "2" (later ones).
//
// All rows or none: it works inside the connection's open transaction (or
// one of its own, committed on success). An invoice or member that no longer
// exists, or an invoice that can no longer take the amount (paid meanwhile),
// fails the whole booking with a text that names it, so that the caller
// writes no file for it.
CollectionBookingResult BookCollections(Connection &connection, const QList<ClieOpRow> &rows,
                                        const QDate &date = QDate(), Progress *progress = nullptr);

// The reason the collections cannot be booked with the bookkeeping as it is
// set (debtors or payments account missing); empty when they can.
QString CollectionBookingBlocker(Connection &connection);

struct CollectionRunResult
{
    bool ok = false;
    QString error; // Dutch, for the user; empty when ok
    ClieOpFileResult file;
    CollectionBookingResult booking; // filled for a production file
};

// The direct-debit run of the "&Incassobestand" page and of quorix-cli
// collection-file, as one sequence: for a production file the collections
// are booked, then the file, its copy and the letter are written and the
// counters moved, all in one transaction that is committed only when the
// files are in place; when anything fails nothing is booked, no counter
// moves and no file is left in the chosen directory. A test file books
// nothing. On success the directory is stored as "Paden"/"IncClieop".
// request.kind must be ClieOpKind::Collection.
CollectionRunResult RunCollection(Connection &connection, const ClieOpFileRequest &request,
                                  Progress *progress = nullptr);
