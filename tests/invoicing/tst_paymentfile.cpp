/*
 * Tests the reader for bank payment files in three fixed-record formats: VerwInfo, giro and
 * telebanking. Each test builds records with the helpers for its format and joins them with
 * JoinRecords. JoinRecords separates records with CR LF by default, or with an empty separator for
 * one unbroken stream. A successful read gives a file with header data, batches, warnings, a
 * content hash and payments that keep the line of each record they came from. A failed read gives
 * an error starting "Regel n:" and the same n in errorLine.
 */
#include "PaymentFixtures.h"

#include "invoicing/PaymentFile.h"

#include <QTest>

// Registering the enum lets it be a column of QTest data tables.
Q_DECLARE_METATYPE(PaymentFileFormat)

namespace {

// The file has 7 records: header, batch, two amount and reference pairs, and a trailer. The
// trailer's count of 2 and total of 14650 match 12150 + 2500 cents, so the file reads without
// warnings.
QByteArray smallVerwInfo()
{
    using namespace VerwInfo;
    return JoinRecords({Header(12), Batch("0123456789"), Amount(12150, "0987654321"), Reference(1234567),
                        Amount(2500, "P0004711"), Reference(1234568, "0002", "000000000099999"), Trailer(2, 14650)});
}

} // namespace

class TestPaymentFile : public QObject
{
    Q_OBJECT

private slots:
    void aVerwInfoFileGivesEveryFieldWithItsLine();
    void aGiroFileReadsWithAndWithoutLineEnds_data();
    void aGiroFileReadsWithAndWithoutLineEnds();
    void telebankingTakesOnlyReceivedPaymentsMarkedByReference();
    void anAmountIsNeverCarriedToALaterReference();
    void batchTotalsThatDifferAreAWarningOnTheTrailerLine();
    void theHashIgnoresLineEnds();
    void theFormatIsRecognisedFromTheFirstRecord();
    void malformedFilesAreRefusedWithTheirLine_data();
    void malformedFilesAreRefusedWithTheirLine();
};

void TestPaymentFile::aVerwInfoFileGivesEveryFieldWithItsLine()
{
    const PaymentFileReadResult read = ReadPaymentFile(smallVerwInfo(), PaymentFileFormat::VerwInfo);
    QVERIFY2(read.ok(), qPrintable(read.error));
    const PaymentFile &file = *read.file;
    QCOMPARE(file.fileNumber, 12);
    QCOMPARE(file.creationDate, QDate(2027, 1, 3));
    QCOMPARE(file.headerLine, 1);
    QVERIFY(!file.testFile);
    QCOMPARE(file.batches.size(), 1);
    QCOMPARE(file.batches[0].account, QStringLiteral("0123456789"));
    QCOMPARE(file.batches[0].line, 2);
    QCOMPARE(file.payments.size(), 2);
    const PaymentRecord &second = file.payments[1];
    QCOMPARE(second.amount, Money::fromCents(2500));
    QCOMPARE(second.amountLine, 5);
    QCOMPARE(second.payerAccount, QStringLiteral("P0004711"));
    QCOMPARE(second.referenceNumber, 1234568);
    QCOMPARE(second.fullReference, QStringLiteral("1234567891234568"));
    QCOMPARE(second.referenceLine, 6);
    QCOMPARE(second.runNumber, QStringLiteral("0002"));
    QCOMPARE(second.enquiryNumber, QStringLiteral("000000000099999"));
    QVERIFY(file.warnings.isEmpty());
}

// The same giro records are read once with CR LF between them and once as a single stream with no
// separators.
void TestPaymentFile::aGiroFileReadsWithAndWithoutLineEnds_data()
{
    QTest::addColumn<QByteArray>("end");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("one stream") << QByteArray();
}

void TestPaymentFile::aGiroFileReadsWithAndWithoutLineEnds()
{
    QFETCH(QByteArray, end);
    using namespace Giro;
    const QByteArray content = JoinRecords({Header(3), Batch("1234567"), Amount(5000, "0987654321", "20270105"),
                                            Enquiry("00000000000042"), Reference(7654321), Trailer(1, 5000), End(),
                                            // After 9999 nothing more is read.
                                            QByteArray(50, 'x')},
                                           end);
    const PaymentFileReadResult read = ReadPaymentFile(content, PaymentFileFormat::Giro);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.file->fileNumber, 3);
    // The batch account 1234567 comes out as P001234567.
    QCOMPARE(read.file->batches[0].normalisedAccount, QStringLiteral("P001234567"));
    QCOMPARE(read.file->payments.size(), 1);
    QCOMPARE(read.file->payments[0].referenceNumber, 7654321);
    QCOMPARE(read.file->payments[0].referenceLine, 5);
    QCOMPARE(read.file->payments[0].enquiryNumber, QStringLiteral("00000000000042"));
    QCOMPARE(read.file->payments[0].bookingDate, QDate(2027, 1, 5));
    QCOMPARE(read.file->lastBookingDate, QDate(2027, 1, 5));
}

// Only a credit ('C') transaction whose description starts BETALINGSKENM becomes a payment. The
// leading space in the first reference still reads as 1234567.
void TestPaymentFile::telebankingTakesOnlyReceivedPaymentsMarkedByReference()
{
    using namespace Telebanking;
    const QByteArray content = JoinRecords({
        Transaction("0123456789", "0987654321", 1000, 'C', "270104", " 000000001234567"),
        Description("BETALINGSKENM"),
        // Paid out, not received.
        Transaction("0123456789", "0987654321", 2000, 'D', "270104", "0000000001234568"),
        Description("BETALINGSKENM"),
        // Received without a reference.
        Transaction("0123456789", "0987654321", 3000, 'C', "270105", "0000000001234569"),
        Description("OMSCHRIJVING "),
    });
    const PaymentFileReadResult read = ReadPaymentFile(content, PaymentFileFormat::Telebanking);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.file->payments.size(), 1);
    QCOMPARE(read.file->payments[0].amount, Money::fromCents(1000));
    QCOMPARE(read.file->payments[0].referenceNumber, 1234567);
    QCOMPARE(read.file->payments[0].referenceLine, 1);
    // The last booking date is 5 January, taken from the third transaction, which gives no
    // payment. Every transaction counts toward the date, not only those that become payments.
    QCOMPARE(read.file->lastBookingDate, QDate(2027, 1, 5));
}

void TestPaymentFile::anAmountIsNeverCarriedToALaterReference()
{
    using namespace Telebanking;
    // A second description line after a used transaction names no new payment.
    const QByteArray content = JoinRecords({
        Transaction("0123456789", "0987654321", 1000, 'C', "270104", "0000000001234567"),
        Description("BETALINGSKENM"),
        Description("BETALINGSKENM"),
    });
    const PaymentFileReadResult read = ReadPaymentFile(content, PaymentFileFormat::Telebanking);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.file->payments.size(), 1);
}

void TestPaymentFile::batchTotalsThatDifferAreAWarningOnTheTrailerLine()
{
    using namespace VerwInfo;
    const QByteArray content =
        JoinRecords({Header(1), Batch("0123456789"), Amount(1000, "0987654321"), Reference(1), Trailer(1, 1001)});
    const PaymentFileReadResult read = ReadPaymentFile(content, PaymentFileFormat::VerwInfo);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.file->warnings.size(), 1);
    QCOMPARE(read.file->warnings[0].line, 5);
    QVERIFY(read.file->warnings[0].text.startsWith(QStringLiteral("Regel 5:")));
}

// Three versions are hashed: the CR LF original, the same file with bare LF, and a copy with one
// payer account digit changed. The hash is 64 characters long, the LF copy gives the same hash,
// and the changed copy gives a different one.
void TestPaymentFile::theHashIgnoresLineEnds()
{
    const QByteArray crlf = smallVerwInfo();
    QByteArray lf = crlf;
    lf.replace("\r\n", "\n");
    QByteArray other = crlf;
    other.replace("0987654321", "0987654322");
    const QString hash = ReadPaymentFile(crlf, PaymentFileFormat::VerwInfo).file->contentHash;
    QCOMPARE(hash.size(), 64);
    QCOMPARE(ReadPaymentFile(lf, PaymentFileFormat::VerwInfo).file->contentHash, hash);
    QVERIFY(ReadPaymentFile(other, PaymentFileFormat::VerwInfo).file->contentHash != hash);
}

// The format is judged from the first record alone. An empty input and a semicolon-separated text
// line give no format.
void TestPaymentFile::theFormatIsRecognisedFromTheFirstRecord()
{
    QCOMPARE(DetectPaymentFileFormat(smallVerwInfo()), PaymentFileFormat::VerwInfo);
    QCOMPARE(DetectPaymentFileFormat(JoinRecords({Giro::Header(1), Giro::End()}, "")), PaymentFileFormat::Giro);
    QCOMPARE(DetectPaymentFileFormat(JoinRecords({Telebanking::Description("X")})), PaymentFileFormat::Telebanking);
    QVERIFY(!DetectPaymentFileFormat(QByteArray()));
    QVERIFY(!DetectPaymentFileFormat("naam;bedrag\r\n"));
}

// Each row gives the format, the content, the line the error must name and a fragment its text
// must contain.
void TestPaymentFile::malformedFilesAreRefusedWithTheirLine_data()
{
    QTest::addColumn<PaymentFileFormat>("format");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("says");
    const auto verw = [](QList<QByteArray> records) { return JoinRecords(records); };
    using namespace VerwInfo;
    const QByteArray header = Header(1);
    const QByteArray batch = Batch("0123456789");
    const QByteArray amount = Amount(1000, "0987654321");
    const QByteArray reference = Reference(1234567);
    const QByteArray trailer = Trailer(1, 1000);
    QByteArray lettered = amount;
    // Three characters at offset 10 of the amount record are replaced by "1O0", with the letter O
    // among the digits.
    lettered.replace(10, 3, "1O0");
    QByteArray shortLine = reference;
    // Dropping one character leaves a 69-character reference record, one short of the 70 every
    // VerwInfo record built here has.
    shortLine.chop(1);

    QTest::newRow("empty") << PaymentFileFormat::VerwInfo << QByteArray() << 1 << "leeg";
    QTest::newRow("only line ends") << PaymentFileFormat::VerwInfo << QByteArray("\r\n\r\n") << 1 << "leeg";
    QTest::newRow("truncated in a batch")
        << PaymentFileFormat::VerwInfo << verw({header, batch, amount, reference}) << 4 << "niet volledig";
    QTest::newRow("last line cut short") << PaymentFileFormat::VerwInfo << verw({header, batch, amount, shortLine}) << 4
                                         << "69 tekens";
    QTest::newRow("letters in an amount")
        << PaymentFileFormat::VerwInfo << verw({header, batch, lettered, reference, trailer}) << 3 << "1O0";
    QTest::newRow("letters in a total") << PaymentFileFormat::VerwInfo
                                        << verw({header, batch, amount, reference,
                                                 FixedRecord(70).put(1, "950").number(18, 24, 1).put(25, "ABC")})
                                        << 5 << "geen geheel getal";
    QTest::newRow("unknown record kind") << PaymentFileFormat::VerwInfo
                                         << verw({header, batch, FixedRecord(70).put(1, "777"), trailer}) << 3
                                         << "onbekende recordsoort \"777\"";
    QTest::newRow("reference without amount")
        << PaymentFileFormat::VerwInfo << verw({header, batch, reference, trailer}) << 3 << "zonder bedragrecord";
    QTest::newRow("second reference reuses no amount")
        << PaymentFileFormat::VerwInfo << verw({header, batch, amount, reference, reference, trailer}) << 5
        << "zonder bedragrecord";
    QTest::newRow("payment outside a batch")
        << PaymentFileFormat::VerwInfo << verw({header, amount, reference}) << 2 << "buiten een batch";
    QTest::newRow("no header") << PaymentFileFormat::VerwInfo << verw({batch, amount, reference, trailer}) << 1
                               << "bestandskop 010";
    QTest::newRow("version 4.0") << PaymentFileFormat::VerwInfo << verw({Header(1, "270103", "4.0"), batch, trailer})
                                 << 1 << "4.0";
    QTest::newRow("bad creation date") << PaymentFileFormat::VerwInfo << verw({Header(1, "271303"), batch, trailer})
                                       << 1 << "geen geldige datum";
    QTest::newRow("batch without receipts")
        << PaymentFileFormat::VerwInfo << verw({header, Batch("0123456789", false, 'D'), trailer}) << 2 << "\"C\"";
    QTest::newRow("a giro file read as VerwInfo")
        << PaymentFileFormat::VerwInfo << JoinRecords({Giro::Header(1), Giro::End()}) << 1 << "giro-bestand";
    QTest::newRow("a VerwInfo file read as giro")
        << PaymentFileFormat::Giro << verw({header, batch, trailer}) << 1 << "VerwInfo-bestand";
    QTest::newRow("giro without end record")
        << PaymentFileFormat::Giro
        << JoinRecords({Giro::Header(1), Giro::Batch("1234567"), Giro::Amount(100, "1"), Giro::Reference(1),
                        Giro::Trailer(1, 100)})
        << 5 << "9999";
    QTest::newRow("giro stream cut in a record")
        << PaymentFileFormat::Giro
        << JoinRecords({Giro::Header(1), Giro::Batch("1234567"), Giro::Amount(100, "1").left(30)}, "") << 3
        << "30 tekens";
    QTest::newRow("giro letters in an amount")
        << PaymentFileFormat::Giro
        << JoinRecords({Giro::Header(1), Giro::Batch("1234567"),
                        FixedRecord(50).put(1, "0100").put(10, "00000000010A").put(42, "20270104"), Giro::End()})
        << 3 << "geen geheel getal";
    // Telebanking records are 128 characters. A comma in the amount field makes it not a whole
    // number.
    QTest::newRow("telebanking letters in an amount") << PaymentFileFormat::Telebanking
                                                      << JoinRecords({FixedRecord(128)
                                                                          .put(1, "0123456789")
                                                                          .put(24, "2")
                                                                          .put(74, "00000000010,0")
                                                                          .put(87, "C")
                                                                          .put(94, "270104")})
                                                      << 1 << "geen geheel getal";
    QTest::newRow("telebanking unknown kind")
        << PaymentFileFormat::Telebanking
        << JoinRecords(
               {Telebanking::Transaction("0123456789", "1", 100, 'C', "270104", "1"), FixedRecord(128).put(24, "7")})
        << 2 << "onbekende recordsoort";
    // One extra character makes the transaction 129 characters, and the record is refused.
    QTest::newRow("telebanking line too long")
        << PaymentFileFormat::Telebanking
        << JoinRecords({Telebanking::Transaction("0123456789", "1", 100, 'C', "270104", "1") + "x"}) << 1
        << "129 tekens";
}

// Each malformed row must fail, name its line in errorLine and in the "Regel n:" prefix, and
// mention its fragment in the text.
void TestPaymentFile::malformedFilesAreRefusedWithTheirLine()
{
    QFETCH(PaymentFileFormat, format);
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, says);
    const PaymentFileReadResult read = ReadPaymentFile(content, format);
    QVERIFY(!read.ok());
    QCOMPARE(read.errorLine, line);
    QVERIFY2(read.error.startsWith(QStringLiteral("Regel %1:").arg(line)), qPrintable(read.error));
    QVERIFY2(read.error.contains(says), qPrintable(read.error));
}

QTEST_GUILESS_MAIN(TestPaymentFile)
#include "tst_paymentfile.moc"
