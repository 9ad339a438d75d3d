#pragma once

#include "bookkeeping/BookkeepingSettings.h"
#include "bookkeeping/Invoices.h"
#include "shared/Connection.h"
#include "shared/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>

class Progress;

// Received payments booked on the invoices they name by their payment
// reference ("kenmerk"). Any reader of the bank's files (or the typed grid)
// hands over IncomingPayment rows; Plan decides per payment what it pays,
// Book writes exactly that plan in one transaction. The engine knows nothing
// of file layouts.

// The largest reference number: seven digits.
inline constexpr qint64 MaxReferenceNumber = 9999999;

// What a line of a bank statement is; the older files hold receipts only.
enum class IncomingKind {
    Receipt,             // money received
    ReturnedDirectDebit, // a collection of ours that came back
    OtherDebit,          // money paid out for something else
};

// One payment as a reader delivers it.
struct IncomingPayment
{
    IncomingKind kind = IncomingKind::Receipt;
    qint64 referenceNumber = 0; // the seven-digit number; 0 when there is none
    QString fullReference;
    Money amount;
    QString payerAccount;
    QDate date;
    QString runNumber;
    QString enquiryNumber;
    int line = 0; // where it was read; 0 for a typed receipt
    // From a bank statement: the end-to-end identification (our invoice
    // number on our own collections), the other party's name and, for a
    // returned collection, the reason code and its text.
    QString endToEndId;
    QString payerName;
    QString returnReason;
    QString returnReasonText;
};

enum class ReceiptOutcome {
    PaysInvoice,        // registered on the invoice (BetaalNota, "/Ola"; "/Inc" for our collection)
    Unallocated,        // booked on the debtors account as an unallocated receipt
    ConfirmsCollection, // the bank's credit of a collection booked when its file was made: nothing booked
    ReopensInvoice,     // a returned collection: its receipt taken back, the invoice open again
    NotBooked,          // money paid out that is not a return of ours: listed only
};

// A row of the receipt list ("Verwerk"), as planned and as booked.
struct ReceiptRow
{
    QString kenmerk; // the number right-aligned in 7, empty for 0
    QString naam;    // 40
    Money bedrag;
    QString bgNummer;   // the payer's account
    QString runNr;      // 4
    QString navraagNr;  // 15
    QString volKenmerk; // 16
    QString notaOmschr; // 13
    ReceiptOutcome outcome = ReceiptOutcome::Unallocated;
    QString notaRecId;
    QString reason; // why an unallocated receipt is not on an invoice, or a row is not booked
    QDate date;
    int line = 0;
    QString tag = QStringLiteral("/Ola"); // of the receipt on the invoice
    QString returnReason;                 // ISO code of a returned collection
    QString returnReasonText;             // that code in Dutch
    bool removeReferences = true;         // the invoice's payment references go when it is paid
};

// How a row is booked, as the lists show it: "op nota", "niet toegewezen:
// kenmerk onbekend", "storno MD06 (...): nota weer open" ...
QString ReceiptOutcomeText(const ReceiptRow &row);

struct ReceiptPlan
{
    QList<ReceiptRow> rows;
    int allocated = 0;
    int unallocated = 0;
    Money total; // received: on invoices and unallocated
    Money unallocatedTotal;
    int confirmed = 0; // collections the bank confirms, booked before
    Money confirmedTotal;
    int reopened = 0; // returned collections
    Money reopenedTotal;
    int notBooked = 0; // other money paid out
    Money notBookedTotal;
};

struct ReceiptBookingOptions
{
    QString paymentAccount; // "Boeken op reknr"
    QString documentNumber; // "Boekstuk", 10
};

// The file a plan came from, remembered with the booking so that it is not
// booked again: a content hash for every format, and for VerwInfo and giro a
// DISKNRS row.
struct BookedFileRecord
{
    QString contentHash;
    QString format;
    int fileNumber = 0;
    QDate fileDate;
    QString fileName;
    bool addDiskNumber = false;
    QDate diskDate; // DATUM of the DISKNRS row
    // The payments and their total remembered; below 0: those of the plan.
    int count = -1;
    Money total;
};

// "Naam, Voorletters Tussenvoegsel" of a member record id; empty when none.
class ReceiptBooking
{
public:
    explicit ReceiptBooking(Connection &connection);

    // Reads the live payment references, the invoices they name and their
    // members' names, and the bookkeeping settings.
    bool Load(QString *error);

    // What a reference number names: the invoice, with its member's name
    // ("Naam niet gevonden ....." when the member does not exist), or nothing.
    struct Lookup
    {
        Invoice invoice;
        QString memberName;
    };
    std::optional<Lookup> Find(qint64 referenceNumber) const;
    // The number of the first live reference (in the order they were given
    // out): the grid offers it first. 0 when there is none.
    qint64 FirstReferenceNumber() const { return firstReference; }

    // The receipt list for these payments (amounts above 0 only). A payment
    // is on an invoice when its reference is live, no earlier payment of the
    // plan used it up, and it fits the open amount (any amount for an invoice
    // of 0, which takes its amount from the payment); otherwise it is an
    // unallocated receipt, with the reason.
    //
    // A payment whose end-to-end identification is the number of one of our
    // invoices (our own collection) pays that invoice while it is open for
    // the amount; when the invoice was booked as collected (paid on the
    // collections account) it confirms that collection and books nothing. A
    // returned collection takes the receipt of its invoice back (the plan's
    // own receipts count); one that names no paid invoice of ours, and other
    // money paid out, are listed and not booked.
    ReceiptPlan Plan(const QList<IncomingPayment> &payments) const;

    // Books the plan in one transaction: every receipt, its references
    // removed, the file remembered. Any failure rolls everything back and
    // nothing is booked. False with the reason.
    bool Book(const ReceiptPlan &plan, const ReceiptBookingOptions &options,
              const std::optional<BookedFileRecord> &file, Progress *progress, QString *error);
    // The same, remembering several files (the statements of one file).
    bool Book(const ReceiptPlan &plan, const ReceiptBookingOptions &options, const QList<BookedFileRecord> &files,
              Progress *progress, QString *error);

    const BookkeepingSettings &settings() const { return bookkeeping; }

private:
    void planStatementRow(const IncomingPayment &payment, ReceiptRow &row, QSet<QString> &used,
                          QHash<QString, Money> &paid, QHash<QString, Money> &collected) const;
    bool bookRow(InvoicePosting &posting, QSqlQuery &deleteReferences, const ReceiptRow &row,
                 const ReceiptBookingOptions &options, QHash<QString, Invoice> &work, QString *error);
    bool takeBack(InvoicePosting &posting, Invoice &invoice, const ReceiptRow &row,
                  const ReceiptBookingOptions &options, QString *error);
    bool rememberFile(const BookedFileRecord &file, const ReceiptPlan &plan, QString *error);

    Connection &connection;
    BookkeepingSettings bookkeeping;
    QHash<qint64, QString> references; // number -> NOTA_RECID
    QHash<QString, Invoice> invoices;  // NOTA_RECID -> invoice
    QHash<QString, QString> names;     // LID_RECID -> name
    QHash<QString, QString> endToEnd;  // an invoice number as our collection files give it -> NOTA_RECID
    QHash<QString, Money> collected;   // NOTA_RECID -> received on the collections account
    qint64 firstReference = 0;
};

// The text of the unallocated receipt's journal line: "!" and the payer's
// account (" Onbekend" without one), cut to 40, then padded or cut to 25,
// then "|/Ola".
QString UnallocatedReceiptDescription(const QString &payerAccount);
// The seven-digit number in a stored payment reference: its last seven
// digits; 0 when it holds no digits.
qint64 ReferenceNumberOf(const QString &storedReference);
