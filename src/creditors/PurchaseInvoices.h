#pragma once

#include "bookkeeping/BookkeepingSettings.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Progress;

// A purchase invoice (V_CREDNOTA) with the creditor's data copied in.
struct PurchaseInvoice
{
    QString id;         // FACTUURID
    int creditorId = 0; // RECORDID
    QString reference;  // KENMERK: the creditor's invoice number
    QString name;
    QString place;
    QString account; // BGNUMMER
    QString status;  // PB_STATUS
    QString description;
    Money amount;
    QDate date;
    bool paid = false;
    QDate paidDate;
    bool marked = false;
    int diskNumber = 0; // DISKNR; 0 when no production file paid it
    QString iban;       // IBAN and BIC the invoice is (to be) paid to
    QString bic;
};

// Which purchase invoices to read.
struct PurchaseInvoiceQuery
{
    std::optional<int> creditorId; // one creditor's invoices (the history)
    bool openOnly = false;         // BETAALD = 0
    bool markedOnly = false;       // GEMERKT <> 0
    std::optional<int> diskNumber; // of one payment file
};

// By name (open invoices) or by date (a creditor's history); nothing, with
// the reason, when they cannot be read.
std::optional<QList<PurchaseInvoice>> ReadPurchaseInvoices(Connection &connection, const PurchaseInvoiceQuery &query,
                                                           QString *error);

// "Posten: 3" and the total of the marked invoices of a list.
struct MarkTotals
{
    int count = 0;
    Money total;
};
MarkTotals MarkedTotals(const QList<PurchaseInvoice> &invoices);

// Marks: flips one invoice's mark, or sets or clears the marks of the
// invoices given, all in one transaction. False with the reason when a
// statement failed; nothing is changed then.
bool ToggleMark(Connection &connection, const QString &invoiceId, QString *error);
bool SetMarks(Connection &connection, const QStringList &invoiceIds, bool marked, QString *error);

// How a payment is booked: the account the money left, the date, the
// document number.
struct PaymentBooking
{
    QString account;
    QDate date;
    QString documentNumber;
};

// Pays one invoice (BetaalInkoopfactuur): the amount from the creditors
// account to the payment account ("|\Bet"), and the invoice paid on that
// date, in one transaction. Refused with "RekNrFout" without a creditors
// account and "AlBetaald" for an invoice that is paid or of 0,00.
bool BetaalInkoopfactuur(Connection &connection, const BookkeepingSettings &settings, const QString &invoiceId,
                         const PaymentBooking &booking, QString *error);

// What paying the marked invoices in one run did.
struct BulkPaymentResult
{
    bool ok = false; // false: nothing was marked, or the run could not start
    QString error;
    int paid = 0;
    Money total;
    QStringList failures; // "KENMERK: reason", one per invoice that stays open
};

// Pays every marked open invoice (BoekBetalingen), each in a transaction of
// its own; a failing invoice stays open and the next one follows. "NotFound"
// when none is marked.
BulkPaymentResult BoekBetalingen(Connection &connection, const BookkeepingSettings &settings,
                                 const PaymentBooking &booking, Progress *progress = nullptr);

// Deletes a purchase invoice with its lines (VerwijderInkoopfactuur), in
// one transaction. An open invoice is reversed first: every line (the VAT
// line included) back from its cost account to the creditors account
// ("|/Del", today); when the lines do not add up to the invoice's amount
// (an invoice entered before its VAT line was kept) the rest is reversed on
// the VAT reclaim account. A paid invoice is deleted without reversal.
bool VerwijderInkoopfactuur(Connection &connection, const BookkeepingSettings &settings, const QString &invoiceId,
                            QString *error);

// The payment file of the marked open invoices (MaakBetaalbestand).
struct PaymentFileRequest
{
    QString description;    // up to 32
    QDate processingDate;   // desired processing date
    QString payingAccount;  // the club's account the money leaves
    bool duplicate = false; // a duplicate of a file made before
    QString folder;         // where the bank's copy goes
    bool production = false;
};

struct PaymentFileResult
{
    bool ok = false;
    QString error;
    int transactions = 0;
    Money total;
    int diskNumber = 0; // the number the invoices were stamped with (production)
    QStringList files;
    QString letterPath;
};

// The marked open invoices that a payment file would pay: "NotFound" when
// there are none, "NoNegPost" (with the invoice number) for a negative one.
struct PaymentFileCheck
{
    QString error;
    int count = 0;
    Money total;
};
PaymentFileCheck CheckPaymentFile(Connection &connection);

// What every payment file starts with, inside the caller's transaction: the
// check above, then each creditor's current data (name, place, accounts)
// copied into its marked open invoices, which are returned. Nothing, with the
// reason, when the check or a statement fails.
std::optional<QList<PurchaseInvoice>> PrepareMarkedInvoices(Connection &connection, QString *error);

// Stamps the invoices with the number of the production file that pays them,
// inside the caller's transaction.
bool StampPaymentFileNumber(Connection &connection, const QList<PurchaseInvoice> &invoices, int fileNumber,
                            QString *error);

// Copies each creditor's current data into its marked invoices, writes the
// file through the ClieOp03 writer and, for a production file, stamps the
// invoices with the file's number and moves the status of giro accounts, all
// in one transaction: when anything fails no file is left and nothing is
// changed. The invoices stay open; they are paid by booking them. The folder
// is kept in "Paden"/"BetClieop" after success.
PaymentFileResult MaakBetaalbestand(Connection &connection, const PaymentFileRequest &request,
                                    Progress *progress = nullptr);

// The folder offered for payment files: "Paden"/"BetClieop", or the TRANSIT
// folder in the user's Quorix folder.
QString PaymentFileFolder();
