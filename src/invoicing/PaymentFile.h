#pragma once

#include "shared/Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The bank's files of received payments, read into typed records. Every
// field remembers the line (or, in a giro stream without line ends, the
// record) it came from, so that every complaint can name it. Reading checks
// the layout only; what the file means for this club (its account, whether it
// was booked before) is decided by PaymentFileImport.

// Camt053: the bank statement in XML (camt.053.001.02), read by
// ReadCamt053; ReadPaymentFile reads the three fixed-width formats.
enum class PaymentFileFormat { VerwInfo, Giro, Telebanking, Camt053 };

// "VerwInfo", "giro", "telebankieren", "camt.053": as the user knows the formats.
QString PaymentFileFormatName(PaymentFileFormat format);
// The format a file's first record says it is (any XML document: camt.053);
// nothing for an empty file or one that looks like none of the four.
std::optional<PaymentFileFormat> DetectPaymentFileFormat(const QByteArray &content);

// One payment as read: the amount record and the reference record that
// follows it.
struct PaymentRecord
{
    Money amount;
    int amountLine = 0;
    QString payerAccount; // as read, trimmed
    int payerAccountLine = 0;
    QString fullReference;      // as read, trimmed
    qint64 referenceNumber = 0; // the last seven digits; 0 when they are no number
    int referenceLine = 0;
    QString runNumber;     // VerwInfo
    QString enquiryNumber; // VerwInfo and giro
    int enquiryLine = 0;
    QDate bookingDate; // giro and telebanking
    int bookingDateLine = 0;
    int batch = -1; // index into PaymentFile::batches; telebanking: the line's own account
};

// A batch of payments to one account (VerwInfo, giro); telebanking has one
// batch per own account met in the file.
struct PaymentBatch
{
    QString account; // as read, trimmed
    QString normalisedAccount;
    int line = 0;
    bool testFile = false; // VerwInfo: position 42 "T"
    bool hasTrailer = false;
    Money trailerTotal;
    int trailerCount = 0;
    int trailerLine = 0;
    Money sum;     // the payments read in the batch
    int count = 0; // payments with an amount above 0
    int found = 0; // reference records
};

struct PaymentFileWarning
{
    int line = 0;
    QString text;
};

struct PaymentFile
{
    PaymentFileFormat format = PaymentFileFormat::VerwInfo;
    int headerLine = 0;
    QString version;       // VerwInfo
    int fileNumber = 0;    // VerwInfo, giro
    QDate creationDate;    // VerwInfo, giro
    bool testFile = false; // giro header, or a VerwInfo batch marked "T"
    QList<PaymentBatch> batches;
    QList<PaymentRecord> payments;      // every payment by reference, in file order
    QList<PaymentFileWarning> warnings; // batch totals that differ ("TotalFout")
    QDate lastBookingDate;              // giro: of the last 0100 record; telebanking: of the last transaction
    int recordCount = 0;
    // SHA-256 (hex) of the records, line ends left out: the same payments
    // give the same hash however the file was copied.
    QString contentHash;
};

// Reading failed: the line (or record) and a Dutch text that names it.
struct PaymentFileReadResult
{
    std::optional<PaymentFile> file;
    int errorLine = 0;
    QString error;

    bool ok() const { return file.has_value(); }
};

// Reads a whole file in the given format. Any fault in the layout (a record
// of the wrong length, a number field with other characters, a record kind
// the format does not have, a reference without its amount, a file that ends
// in the middle of a batch, an empty file or one of another format) refuses
// the whole file with its line.
PaymentFileReadResult ReadPaymentFile(const QByteArray &content, PaymentFileFormat format);
