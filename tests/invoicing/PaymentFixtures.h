/*
 * Builds fixed-width payment-file records for the VerwInfo, Giro and Telebanking layouts. Each
 * record starts as spaces, then chained put and number calls overwrite chosen positions.
 * JoinRecords concatenates the finished records into one file body.
 */
#pragma once

#include <QByteArray>
#include <QList>

// Payment files built record by record from the bank's layouts: every field
// is put at the positions (1-based) the layout gives it, the rest is blank.
class FixedRecord
{
public:
    // The record keeps this length as long as every field put into it ends inside it.
    explicit FixedRecord(int length)
        : bytes(length, ' ')
    {}
    FixedRecord &put(int position, const QByteArray &value)
    {
        // Positions are 1-based, so put(1, ...) writes from the first byte. Exactly value.size()
        // bytes are replaced, which keeps the length unchanged for a field that fits.
        bytes.replace(position - 1, value.size(), value);
        return *this;
    }
    // A number right-aligned with leading zeros in positions from..to.
    FixedRecord &number(int from, int to, qint64 value)
    {
        // The width is to - from + 1, so number(36, 39, 7) writes "0007" into 36..39.
        // rightJustified does not truncate here, so a value with more digits is written whole and
        // covers the positions after to.
        return put(from, QByteArray::number(value).rightJustified(to - from + 1, '0'));
    }
    operator QByteArray() const { return bytes; }

private:
    QByteArray bytes;
};

// Every record, the last one included, is followed by end, which defaults to CRLF. An empty list
// gives an empty file.
inline QByteArray JoinRecords(const QList<QByteArray> &records, const QByteArray &end = "\r\n")
{
    QByteArray file;
    for (const QByteArray &record : records)
        file += record + end;
    return file;
}

// VerwInfo: lines of 70.
namespace VerwInfo {
inline QByteArray Header(int fileNumber, const QByteArray &yymmdd = "270103", const QByteArray &version = "4.1")
{
    // Record type 010, version at 13, date at 16 and a four-digit file number at 36..39.
    return FixedRecord(70).put(1, "010").put(13, version).put(16, yymmdd).number(36, 39, fileNumber);
}
inline QByteArray Batch(const QByteArray &account, bool test = false, char kind = 'C')
{
    // Position 42 holds T for a test batch and P otherwise. Position 43 holds the one-character
    // kind, C by default.
    return FixedRecord(70).put(1, "050").put(4, account).put(42, test ? "T" : "P").put(43, QByteArray(1, kind));
}
inline QByteArray Amount(qint64 cents, const QByteArray &payer)
{
    // The amount in cents is zero-padded into 4..16, and the payer starts at 17.
    return FixedRecord(70).put(1, "100").number(4, 16, cents).put(17, payer);
}
// The full reference is 16: nine leading digits and the seven-digit number.
inline QByteArray Reference(qint64 number, const QByteArray &run = "0001",
                            const QByteArray &enquiry = "000000000012345")
{
    // Nine fixed digits sit at 4..12 and the number at 13..19, which together make 16 characters.
    // The run code follows at 20 and the enquiry at 24.
    return FixedRecord(70).put(1, "105").put(4, "123456789").number(13, 19, number).put(20, run).put(24, enquiry);
}
inline QByteArray Trailer(int count, qint64 cents)
{
    // The count takes 18..24 and the cent total 25..42.
    return FixedRecord(70).put(1, "950").number(18, 24, count).number(25, 42, cents);
}
} // namespace VerwInfo

// Giro: records of 50.
namespace Giro {
inline QByteArray Header(int fileNumber, const QByteArray &yyyymmdd = "20270103", bool production = true)
{
    // Position 37 is 1 for production and 0 otherwise. The file number takes two digits at 38..39.
    return FixedRecord(50).put(1, "0001").put(6, yyyymmdd).put(37, production ? "1" : "0").number(38, 39, fileNumber);
}
inline QByteArray Batch(const QByteArray &giro)
{
    return FixedRecord(50).put(1, "0010").put(10, giro);
}
inline QByteArray Amount(qint64 cents, const QByteArray &payer, const QByteArray &yyyymmdd = "20270104")
{
    // The cents take 10..21, the payer starts at 22, and the eight-digit date starts at 42.
    return FixedRecord(50).put(1, "0100").number(10, 21, cents).put(22, payer).put(42, yyyymmdd);
}
inline QByteArray Enquiry(const QByteArray &number)
{
    return FixedRecord(50).put(1, "0230").put(13, number);
}
inline QByteArray Reference(qint64 number)
{
    // Eight fixed digits at 6..13 come before the seven-digit number at 14..20.
    return FixedRecord(50).put(1, "0500").put(6, "12345678").number(14, 20, number);
}
inline QByteArray Trailer(int count, qint64 cents)
{
    // Unlike VerwInfo, the cent total comes first, in 10..27, and the count follows in 38..44.
    return FixedRecord(50).put(1, "9990").number(10, 27, cents).number(38, 44, count);
}
inline QByteArray End()
{
    return FixedRecord(50).put(1, "9999");
}
} // namespace Giro

// Telebanking: lines of 128, kind at 24.
namespace Telebanking {
inline QByteArray Transaction(const QByteArray &own, const QByteArray &counter, qint64 cents, char sign,
                              const QByteArray &yymmdd, const QByteArray &reference)
{
    // Position 24 holds 2, marking a transaction line. The amount takes 74..86 and is followed by
    // a one-character sign at 87.
    return FixedRecord(128)
        .put(1, own)
        .put(24, "2")
        .put(39, counter)
        .number(74, 86, cents)
        .put(87, QByteArray(1, sign))
        .put(94, yymmdd)
        .put(109, reference);
}
inline QByteArray Description(const QByteArray &text)
{
    // Position 24 holds 3, marking a description line, and the text starts at 89.
    return FixedRecord(128).put(24, "3").put(89, text);
}
} // namespace Telebanking
