#pragma once

#include "bookkeeping/BookkeepingSettings.h"
#include "bookkeeping/Invoices.h"
#include "shared/Connection.h"
#include "shared/Money.h"

#include <QDate>
#include <QHash>
#include <QList>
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

// One payment as a reader delivers it.
struct IncomingPayment
{
    qint64 referenceNumber = 0; // the seven-digit number; 0 when there is none
    QString fullReference;
    Money amount;
    QString payerAccount;
    QDate date;
    QString runNumber;
    QString enquiryNumber;
    int line = 0; // where it was read; 0 for a typed receipt
};

enum class ReceiptOutcome {
    PaysInvoice, // registered on the invoice (BetaalNota, "/Ola")
    Unallocated, // booked on the debtors account as an unallocated receipt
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
    QString reason; // why an unallocated receipt is not on an invoice
    QDate date;
    int line = 0;
};

struct ReceiptPlan
{
    QList<ReceiptRow> rows;
    int allocated = 0;
    int unallocated = 0;
    Money total;
    Money unallocatedTotal;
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
    ReceiptPlan Plan(const QList<IncomingPayment> &payments) const;

    // Books the plan in one transaction: every receipt, its references
    // removed, the file remembered. Any failure rolls everything back and
    // nothing is booked. False with the reason.
    bool Book(const ReceiptPlan &plan, const ReceiptBookingOptions &options,
              const std::optional<BookedFileRecord> &file, Progress *progress, QString *error);

    const BookkeepingSettings &settings() const { return bookkeeping; }

private:
    bool bookRow(InvoicePosting &posting, QSqlQuery &deleteReferences, const ReceiptRow &row,
                 const ReceiptBookingOptions &options, QString *error);
    bool rememberFile(const BookedFileRecord &file, const ReceiptPlan &plan, QString *error);

    Connection &connection;
    BookkeepingSettings bookkeeping;
    QHash<qint64, QString> references; // number -> NOTA_RECID
    QHash<QString, Invoice> invoices;  // NOTA_RECID -> invoice
    QHash<QString, QString> names;     // LID_RECID -> name
    qint64 firstReference = 0;
};

// The text of the unallocated receipt's journal line: "!" and the payer's
// account (" Onbekend" without one), cut to 40, then padded or cut to 25,
// then "|/Ola".
QString UnallocatedReceiptDescription(const QString &payerAccount);
// The seven-digit number in a stored payment reference: its last seven
// digits; 0 when it holds no digits.
qint64 ReferenceNumberOf(const QString &storedReference);
