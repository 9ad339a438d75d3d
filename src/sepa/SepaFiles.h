#pragma once

#include "Mandates.h"

#include "shared/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// The club as the party of a file: creditor of a collection, debtor of a
// payment.
struct SepaParty
{
    QString name;
    QString iban;
    QString bic; // may be empty: the bank is then known by the IBAN
};

// One invoice to collect (pain.008.001.02).
struct SepaCollectionItem
{
    qint64 recordId = 0; // the member, for the list of what was left out
    QString memberNumber;
    QString name; // the debtor: the account holder, else the member
    QString iban;
    QString bic; // may be empty
    QString mandateReference;
    QDate mandateSigned;
    SequenceType sequence = SequenceType::First;
    Money amount;
    QString invoiceNumber; // the end-to-end identification
    QString remittance;    // the text on the debtor's statement
};

struct SepaCollectionOptions
{
    QString fileName; // empty: only build the document
    SepaParty creditor;
    QString creditorId; // the club's incassant-ID
    QDate collectionDate;
    QString messageId; // empty: made from the creation time
    QDateTime created; // null: now
};

// One payment to a creditor (pain.001.001.03).
struct SepaPaymentItem
{
    qint64 id = 0; // the caller's key (purchase invoice), for the list
    QString name;  // the creditor
    QString iban;
    QString bic; // may be empty
    Money amount;
    QString reference; // the end-to-end identification (the supplier's invoice number)
    QString remittance;
};

struct SepaPaymentOptions
{
    QString fileName; // empty: only build the document
    SepaParty debtor;
    QDate executionDate;
    QString messageId; // empty: made from the creation time
    QDateTime created; // null: now
};

// An item that is not in the file, and why.
struct SepaSkippedItem
{
    int index = -1;    // into the items given
    qint64 id = 0;     // recordId or id of the item
    QString label;     // member number and name, or creditor name
    QString reference; // invoice number or reference
    QString reason;
};

// A payment information block of the file.
struct SepaBlock
{
    QString id;       // PmtInfId
    QString sequence; // FRST or RCUR for a collection, empty for payments
    int count = 0;
    Money total;
};

struct SepaFileResult
{
    bool ok = false;
    QString error;  // why no file was written at all
    QByteArray xml; // the document (also when written to fileName)
    QString messageId;
    int count = 0;
    Money total;
    QList<SepaBlock> blocks;
    QList<int> included; // indexes of the items in the file, in file order
    QList<SepaSkippedItem> skipped;
};

// Builds the collection file: one payment information block per sequence
// type (FRST first, then RCUR), service level SEPA, local instrument CORE,
// charges SLEV, the invoice number as end-to-end identification, the
// mandate reference and date of signature. Texts are reduced to the SEPA
// character set. An item without a valid IBAN or BIC, without a mandate
// (reference and date of signature), without an invoice number or with an
// amount that is not positive is left out and listed in skipped. Refused
// as a whole (ok false, nothing written) when the creditor's data is
// incomplete or wrong, or nothing is left to collect. With a fileName the
// file appears only when completely written.
SepaFileResult WritePain008(const QList<SepaCollectionItem> &items, const SepaCollectionOptions &options);

// Builds the credit transfer file, one payment information block, in the
// same way: items without a valid IBAN or BIC, a reference or a positive
// amount are left out and listed.
SepaFileResult WritePain001(const QList<SepaPaymentItem> &items, const SepaPaymentOptions &options);
