#pragma once

#include "PaymentFile.h"
#include "ReceiptBooking.h"

#include "sepa/Camt053Reader.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Connection;
class Progress;

// A bank's file of received payments, from the file on disk to the booked
// receipts: read, checked against the club (its account, the files booked
// before), listed and, for Process, booked in one transaction. The receipts
// window and quorix-cli payments-import share it.

enum class PaymentFileAction { Check, Print, Process };

struct PaymentFileImportOptions
{
    PaymentFileAction action = PaymentFileAction::Process;
    QString fileName;
    // Nothing: recognised from the file's first record.
    std::optional<PaymentFileFormat> format;
    QString clubAccount; // the club's collection account (the old number)
    QString clubIban;    // the club's collection IBAN: a bank statement must be of it
    ReceiptBookingOptions booking;
    // Asked, with the stored message, when a file does not follow the last
    // one processed (or a giro file has the date of one processed before);
    // true goes on. Without it such a file is refused.
    std::function<bool(const QString &message)> confirmUnexpectedFile;
};

struct PaymentFileImportResult
{
    bool ok = false;
    QString error; // Dutch, naming the line where there is one
    int errorLine = 0;
    bool showFileNumbers = false; // the window shows the processed file numbers
    PaymentFileFormat format = PaymentFileFormat::VerwInfo;
    std::optional<PaymentFile> file; // the fixed-width formats
    QList<BankStatement> statements; // a camt.053 file
    ReceiptPlan plan;                // the receipt list: what is (or would be) booked
    int found = 0;                   // payments by reference for the club's account
    int toBook = 0;                  // of those, with an amount above 0
    QStringList warnings;
    QString summary;     // "Bestandsvolgnr: 12|Aanmaakdatum: 03-01-2027"
    QString accountLine; // "Bankreknr: 0123456789"
    QDate bookingDate;
    bool booked = false;

    // "Aantal betalingen gevonden: ..." as the check reports it.
    QString checkReport() const;
};

// What identifies a bank statement in the register of booked files, however
// the bank exported it: its account, its identification and its electronic
// sequence number (SHA-256, hex).
QString StatementIdentity(const BankStatement &statement);

// The number of the VerwInfo file booked last: from the booked files, else
// from the file numbers in the order DATUM, TIJD; 0 when there is none.
int LastVerwInfoFileNumber(Connection &connection);

class PaymentFileImport
{
public:
    explicit PaymentFileImport(Connection &connection);

    PaymentFileImportResult Run(const PaymentFileImportOptions &options, Progress *progress = nullptr);
    // The same on content already read (the file name is only remembered).
    PaymentFileImportResult RunOnContent(const QByteArray &content, const PaymentFileImportOptions &options,
                                         Progress *progress = nullptr);

    ReceiptBooking &booking() { return receipts; }

private:
    PaymentFileImportResult runStatements(const QByteArray &content, const PaymentFileImportOptions &options,
                                          Progress *progress);
    bool checkAgainstClub(const PaymentFileImportOptions &options, PaymentFileImportResult &result);
    bool checkBookedBefore(const PaymentFileImportOptions &options, PaymentFileImportResult &result);
    QList<IncomingPayment> paymentsForClub(const PaymentFileImportOptions &options, PaymentFileImportResult &result);

    Connection &connection;
    ReceiptBooking receipts;
};
