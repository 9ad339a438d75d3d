#pragma once

#include "shared/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;
class Progress;

// The two kinds of ClieOp03 file the club hands to its bank.
enum class ClieOpKind {
    Collection, // "incasso": contributions collected from members
    Payment     // "betalingen": purchase invoices paid to creditors
};

// One transaction of a file. A collection row names the member and the
// invoice; a payment row the creditor and the creditor's invoice number.
struct ClieOpRow
{
    Money amount;                // BEDRAG; rows of 0 or less are left out
    QString account;             // BGNUMMER: 10 digits, or "P" and 9 digits
    int accountHolderStatus = 0; // PB_STATUS
    QString memberNumber;        // LIDNR (collections)
    QString longDescription;     // OMSCHRLANG (collections)
    QString shortDescription;    // OMSCHR (collections)
    QString name;                // NAAM
    QString initials;            // VOORLETTERS (collections)
    QString infix;               // TUSSENVOEGSEL (collections)
    QString place;               // PLAATS
    QString reference;           // KENMERK (payments)
    QString invoiceId;           // the caller's own key (NOTA_RECID or purchase invoice id); not written
};

struct ClieOpFileRequest
{
    ClieOpKind kind = ClieOpKind::Collection;
    QList<ClieOpRow> rows;
    bool duplicate = false;
    QString directory;        // where the bank's copy goes
    QString principalAccount; // the club's account the file is for
    QString description;      // fixed description, up to 32
    QDate processingDate;     // requested processing date
    bool production = false;  // test code "P"; otherwise "T"
};

struct ClieOpFileResult
{
    bool ok = false;
    QString error;         // Dutch, for the user; empty when ok
    QStringList filePaths; // the copies in the chosen directory, one per file of the run
    QString letterPath;    // the cover letter, ready to print
    int transactions = 0;
    Money total;
};

// Writes the file (more than one when the records overflow), its copy in the
// chosen directory and the cover letter, and moves the counters of a
// production file. Everything or nothing: a failure leaves no file in the
// chosen directory and moves no counter.
ClieOpFileResult CreateClieOpFile(Connection &connection, const ClieOpFileRequest &request,
                                  Progress *progress = nullptr);
