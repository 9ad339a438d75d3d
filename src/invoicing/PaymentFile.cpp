/*
 * Parses a bank payment file of fixed-width records (VerwInfo, giro or telebankieren) into a
 * PaymentFile of batches and payments, and can guess the format from the content. ReadPaymentFile
 * splits the bytes into numbered records, with giro data also allowed as an unbroken stream. A
 * single Reader then walks the records in order and hands each to its format's handler. The
 * handlers share the Reader's state: the open batch index, the pending payment waiting for its
 * reference record, and the giro end flag. When a record breaks a rule, reading stops with the
 * line and message; a batch whose totals disagree only adds a warning. On success the result also
 * carries a SHA-256 hash of the records read.
 */
#include "PaymentFile.h"

#include "shared/AccountRules.h"
#include "shared/DateRules.h"

#include <QCryptographicHash>

namespace {

// Exact record lengths; Reader::read rejects any record of another length before looking at its
// contents.
constexpr int verwInfoLength = 70;
constexpr int giroLength = 50;
constexpr int telebankingLength = 128;

// A record's text with the line number used in messages; in a giro stream the number is the
// record's position instead.
struct RawRecord
{
    QString text;
    int line = 0;
};

// The text at 1-based positions from..to.
QString field(const QString &record, int from, int to)
{
    // Converts 1-based inclusive positions to QString::mid. For example, field(r, 13, 15) is
    // mid(12, 3), three characters. Past the end of the text it returns fewer characters or an
    // empty string.
    return record.mid(from - 1, to - from + 1);
}

bool allDigits(const QString &text)
{
    // Empty text is not a number, so a field lying wholly beyond the record's end fails the digit
    // checks.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Lines of text, Latin-1 so that every byte keeps its position; a CR before
// the line end, empty lines and an end-of-file mark at the end are dropped.
QList<RawRecord> splitLines(const QByteArray &content)
{
    QList<RawRecord> records;
    const QList<QByteArray> lines = content.split('\n');
    // Line numbers count every line, including empty ones in the middle. Those are kept and will
    // later fail the length check with their own line number.
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        // Latin-1 maps each byte to one character, so positions in the text equal byte offsets in
        // the record.
        records.append({QString::fromLatin1(line), i + 1});
    }
    // Only trailing empty lines and the end-of-file mark are dropped; this also removes the empty
    // piece that split leaves after a final newline.
    while (!records.isEmpty()) {
        const QString last = records.last().text;
        if (last.isEmpty() || last == QStringLiteral("\x1a"))
            records.removeLast();
        else
            break;
    }
    return records;
}

// Giro records follow each other with CR LF, or form one stream of 50-byte
// records (line ends at most after the last); in a stream the record's number
// stands for its line.
QList<RawRecord> splitGiro(const QByteArray &content)
{
    // Trailing line ends and end-of-file marks are stripped only to decide the layout; the
    // line-based path still receives the original content.
    QByteArray stream = content;
    while (stream.endsWith('\n') || stream.endsWith('\r') || stream.endsWith('\x1a'))
        stream.chop(1);
    // Any line break left inside the data means line-separated records.
    if (stream.contains('\n'))
        return splitLines(content);
    QList<RawRecord> records;
    // For example, 150 bytes give records 1, 2 and 3. A length that is not a multiple of 50 leaves
    // a short last record, which read rejects on length.
    for (qsizetype at = 0, number = 1; at < stream.size(); at += giroLength, ++number)
        records.append({QString::fromLatin1(stream.mid(at, giroLength)), int(number)});
    return records;
}

// Single-use parser: one Reader is built per file, and its fields carry state from one record to
// the next.
class Reader
{
public:
    explicit Reader(PaymentFileFormat format) { file.format = format; }

    PaymentFileReadResult read(const QList<RawRecord> &records);

private:
    bool verwInfo(const RawRecord &record);
    bool giro(const RawRecord &record);
    bool telebanking(const RawRecord &record);
    bool finish(int lastLine);

    // Keeps only the latest failure; read copies errorLine and error into the result.
    bool fail(int line, const QString &text)
    {
        errorLine = line;
        error = QStringLiteral("Regel %1: %2").arg(line).arg(text);
        return false;
    }
    // A whole number of cents at positions from..to.
    bool cents(const RawRecord &record, int from, int to, Money *amount)
    {
        // Only plain digits are accepted (no sign, spaces or separator), and the value is taken as
        // cents. For example, "0000000012345" is 123.45.
        const QString text = field(record.text, from, to);
        if (!allDigits(text))
            return fail(record.line, QStringLiteral("het bedrag \"%1\" (posities %2-%3) is geen geheel getal.")
                                         .arg(text.trimmed())
                                         .arg(from)
                                         .arg(to));
        *amount = Money::fromCents(text.toLongLong());
        return true;
    }
    bool number(const RawRecord &record, int from, int to, const QString &what, int *value)
    {
        const QString text = field(record.text, from, to);
        if (!allDigits(text))
            return fail(record.line, QStringLiteral("%1 \"%2\" (posities %3-%4) is geen getal.")
                                         .arg(what, text.trimmed())
                                         .arg(from)
                                         .arg(to));
        *value = text.toInt();
        return true;
    }
    bool date(const RawRecord &record, int from, int to, QDate *value)
    {
        const QString text = field(record.text, from, to);
        QDate parsed;
        // Six digits are read as YYMMDD, with the year widened by FullYear; eight digits are read
        // as YYYYMMDD. Any other length, any non-digit or an impossible day leaves the date
        // invalid, and reading fails.
        if (allDigits(text) && text.size() == 6)
            parsed = QDate(FullYear(text.left(2).toInt()), text.mid(2, 2).toInt(), text.mid(4, 2).toInt());
        else if (allDigits(text) && text.size() == 8)
            parsed = QDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
        if (!parsed.isValid())
            return fail(record.line,
                        QStringLiteral("\"%1\" (posities %2-%3) is geen geldige datum.").arg(text).arg(from).arg(to));
        *value = parsed;
        return true;
    }
    bool inBatch(const RawRecord &record)
    {
        // openBatch is -1 outside a batch. Payment, reference and trailer records of VerwInfo and
        // giro require an open batch.
        if (openBatch < 0)
            return fail(record.line,
                        QStringLiteral("een betaling buiten een batch (er ging geen batchkop aan vooraf)."));
        return true;
    }
    void addReference(const RawRecord &record, const QString &full, const QString &digits)
    {
        // Precondition: pending holds a value, which every caller checks first. The payment is
        // moved out, so a second reference record for it is rejected.
        PaymentRecord payment = pending.value();
        pending.reset();
        payment.fullReference = full.trimmed();
        // A reference whose seven-digit tail is not all digits gets reference number 0; the full
        // text is kept in either case.
        payment.referenceNumber = allDigits(digits) ? digits.toLongLong() : 0;
        payment.referenceLine = record.line;
        if (payment.batch >= 0) {
            PaymentBatch &batch = file.batches[payment.batch];
            ++batch.found;
            // Every payment with a reference counts in found, but only amounts above zero go into
            // sum and count. These are the figures the batch trailer is compared with.
            if (payment.amount > Money()) {
                batch.sum += payment.amount;
                ++batch.count;
            }
        }
        file.payments.append(payment);
    }
    int batchForAccount(const QString &account, int line)
    {
        // Telebanking has no batch records, so batches are keyed by the normalised own account:
        // the first transaction for an account creates its batch and later ones reuse it.
        const QString normalised = NormaliseAccountNumber(account.trimmed());
        for (int i = 0; i < file.batches.size(); ++i)
            if (file.batches.at(i).normalisedAccount == normalised)
                return i;
        PaymentBatch batch;
        batch.account = account.trimmed();
        batch.normalisedAccount = normalised;
        batch.line = line;
        file.batches.append(batch);
        return int(file.batches.size() - 1);
    }
    void closeBatch(const RawRecord &record, Money total, int count)
    {
        PaymentBatch &batch = file.batches[openBatch];
        batch.hasTrailer = true;
        batch.trailerTotal = total;
        batch.trailerCount = count;
        batch.trailerLine = record.line;
        // A trailer that disagrees with the payments read becomes a warning, not a failure. For
        // example, a trailer saying 3 payments against 2 read is still accepted.
        if (total != batch.sum || count != batch.count)
            file.warnings.append({record.line, QStringLiteral("Regel %1: het totaal van de batch (%2 in %3 betalingen) "
                                                              "verschilt van de gelezen betalingen (%4 in %5).")
                                                   .arg(record.line)
                                                   .arg(total.toDisplayString())
                                                   .arg(count)
                                                   .arg(batch.sum.toDisplayString())
                                                   .arg(batch.count)});
        // Closing the batch also drops any payment still waiting for a reference, so that payment
        // never reaches file.payments.
        openBatch = -1;
        pending.reset();
    }

    PaymentFile file;
    // Index into file.batches of the batch being read, or -1 when none is open.
    int openBatch = -1;
    bool ended = false; // giro: the 9999 record was read
    // A payment whose amount record has been read but whose reference record has not yet arrived.
    std::optional<PaymentRecord> pending;
    int errorLine = 0;
    QString error;
};

int recordLength(PaymentFileFormat format)
{
    switch (format) {
    case PaymentFileFormat::VerwInfo:
        return verwInfoLength;
    case PaymentFileFormat::Giro:
        return giroLength;
    case PaymentFileFormat::Telebanking:
        return telebankingLength;
    // Camt053 has no fixed record length, and ReadPaymentFile never hands it to a Reader.
    case PaymentFileFormat::Camt053:
        break;
    }
    return 0;
}

PaymentFileReadResult Reader::read(const QList<RawRecord> &records)
{
    PaymentFileReadResult result;
    const auto failed = [&] {
        result.errorLine = errorLine;
        result.error = error;
        return result;
    };
    if (records.isEmpty()) {
        fail(1, QStringLiteral("het bestand is leeg."));
        return failed();
    }
    const QString name = PaymentFileFormatName(file.format);
    const int length = recordLength(file.format);
    QByteArray hashed;
    for (const RawRecord &record : records) {
        // Records after a giro 9999 end record are not checked, hashed or counted.
        if (ended)
            break;
        // Wrong length is reported first. On the first record, a different detectable format is
        // named instead of the length mismatch.
        if (record.text.size() != length) {
            const std::optional<PaymentFileFormat> other = DetectPaymentFileFormat(record.text.toLatin1());
            if (record.line == records.first().line && other && *other != file.format)
                fail(record.line, QStringLiteral("dit is geen %1-bestand maar een %2-bestand.")
                                      .arg(name, PaymentFileFormatName(*other)));
            else
                fail(record.line, QStringLiteral("de regel is %1 tekens lang; een %2-regel heeft er %3.")
                                      .arg(record.text.size())
                                      .arg(name)
                                      .arg(length));
            return failed();
        }
        // Each record is hashed with a plain newline, so LF, CR LF and stream layouts of the same
        // records give the same hash.
        hashed += record.text.toLatin1() + '\n';
        ++file.recordCount;
        bool ok = false;
        switch (file.format) {
        case PaymentFileFormat::VerwInfo:
            ok = verwInfo(record);
            break;
        case PaymentFileFormat::Giro:
            ok = giro(record);
            break;
        case PaymentFileFormat::Telebanking:
            ok = telebanking(record);
            break;
        case PaymentFileFormat::Camt053:
            break;
        }
        if (!ok)
            return failed();
    }
    // Whole-file rules that depend on having seen every record are checked only after the loop.
    if (!finish(records.last().line))
        return failed();
    // The hash and file are filled in only on success; a failed result carries just the error line
    // and message.
    file.contentHash = QString::fromLatin1(QCryptographicHash::hash(hashed, QCryptographicHash::Sha256).toHex());
    result.file = file;
    return result;
}

bool Reader::finish(int lastLine)
{
    // Telebanking files have no file header, so headerLine stays 0 for them and this check is
    // skipped.
    if (file.format != PaymentFileFormat::Telebanking && file.headerLine == 0)
        return fail(1, QStringLiteral("het bestand begint niet met een bestandskop."));
    if (openBatch >= 0)
        return fail(lastLine, QStringLiteral("het bestand houdt op midden in de batch van regel %1 (geen "
                                             "batchsluitrecord): het is niet volledig.")
                                  .arg(file.batches.at(openBatch).line));
    if (file.format == PaymentFileFormat::Giro && !ended)
        return fail(lastLine, QStringLiteral("het bestand houdt op zonder sluitrecord 9999: het is niet volledig."));
    // For telebanking, lastBookingDate is set by every transaction record, so a null date means no
    // transaction record was read.
    if (file.format == PaymentFileFormat::Telebanking && file.lastBookingDate.isNull())
        return fail(lastLine, QStringLiteral("het bestand bevat geen enkele transactie."));
    return true;
}

bool Reader::verwInfo(const RawRecord &record)
{
    const QString &text = record.text;
    const QString kind = field(text, 1, 3);
    // Until a header has been read, the record must be the 010 file header; otherwise the message
    // names another detected format when there is one.
    if (file.headerLine == 0) {
        if (kind != QStringLiteral("010")) {
            const std::optional<PaymentFileFormat> other = DetectPaymentFileFormat(text.toLatin1());
            if (other && *other != PaymentFileFormat::VerwInfo)
                return fail(record.line, QStringLiteral("dit is geen VerwInfo-bestand maar een %1-bestand.")
                                             .arg(PaymentFileFormatName(*other)));
            return fail(record.line, QStringLiteral("een VerwInfo-bestand begint met een bestandskop 010, niet met "
                                                    "\"%1\".")
                                         .arg(kind));
        }
    }
    if (kind == QStringLiteral("010")) {
        if (file.headerLine != 0)
            return fail(record.line, QStringLiteral("een tweede bestandskop 010."));
        file.headerLine = record.line;
        file.version = field(text, 13, 15);
        // Only layout "4.1" at positions 13-15 is accepted.
        if (file.version != QStringLiteral("4.1"))
            return fail(record.line,
                        QStringLiteral("indeling \"%1\" wordt niet ondersteund; verwacht is 4.1.").arg(file.version));
        // Positions 16-21 hold six digits, so the creation date goes through the YYMMDD branch of
        // date.
        return date(record, 16, 21, &file.creationDate) &&
               number(record, 36, 39, QStringLiteral("het bestandsvolgnummer"), &file.fileNumber);
    }
    if (kind == QStringLiteral("050")) {
        if (openBatch >= 0)
            return fail(record.line, QStringLiteral("een nieuwe batch terwijl die van regel %1 nog niet is gesloten.")
                                         .arg(file.batches.at(openBatch).line));
        // A batch with anything other than "C" at position 43 fails the whole file, not just that
        // batch.
        if (field(text, 43, 43) != QStringLiteral("C"))
            return fail(record.line, QStringLiteral("de batch bevat geen ontvangsten (positie 43 is geen \"C\")."));
        PaymentBatch batch;
        batch.account = field(text, 4, 13).trimmed();
        batch.normalisedAccount = NormaliseAccountNumber(batch.account);
        batch.line = record.line;
        // One test batch marks the whole file as a test file.
        batch.testFile = field(text, 42, 42) == QStringLiteral("T");
        file.testFile = file.testFile || batch.testFile;
        file.batches.append(batch);
        openBatch = int(file.batches.size() - 1);
        pending.reset();
        return true;
    }
    if (kind == QStringLiteral("100")) {
        if (!inBatch(record))
            return false;
        PaymentRecord payment;
        if (!cents(record, 4, 16, &payment.amount))
            return false;
        payment.amountLine = record.line;
        payment.payerAccount = field(text, 17, 26).trimmed();
        payment.payerAccountLine = record.line;
        // VerwInfo payments carry no date of their own, so they take the file's creation date, and
        // the header's line is the one reported for it.
        payment.bookingDate = file.creationDate;
        payment.bookingDateLine = file.headerLine;
        payment.batch = openBatch;
        pending = payment;
        return true;
    }
    if (kind == QStringLiteral("105")) {
        if (!inBatch(record))
            return false;
        if (!pending)
            return fail(record.line, QStringLiteral("een betalingskenmerk zonder bedragrecord 100 ervoor."));
        pending->runNumber = field(text, 20, 23).trimmed();
        pending->enquiryNumber = field(text, 24, 38).trimmed();
        pending->enquiryLine = record.line;
        // The full reference spans positions 4-19; its last seven characters (13-19) form the
        // reference number.
        addReference(record, field(text, 4, 19), field(text, 13, 19));
        return true;
    }
    if (kind == QStringLiteral("950")) {
        if (!inBatch(record))
            return false;
        Money total;
        int count = 0;
        // The count is read before the total; the first field that fails decides the error
        // message.
        if (!number(record, 18, 24, QStringLiteral("het aantal betalingen"), &count) || !cents(record, 25, 42, &total))
            return false;
        closeBatch(record, total, count);
        return true;
    }
    return fail(record.line, QStringLiteral("onbekende recordsoort \"%1\" in een VerwInfo-bestand.").arg(kind));
}

bool Reader::giro(const RawRecord &record)
{
    const QString &text = record.text;
    const QString kind = field(text, 1, 4);
    // The first record must be the 0001 header, reported the same way as for VerwInfo.
    if (file.headerLine == 0 && kind != QStringLiteral("0001")) {
        const std::optional<PaymentFileFormat> other = DetectPaymentFileFormat(text.toLatin1());
        if (other && *other != PaymentFileFormat::Giro)
            return fail(
                record.line,
                QStringLiteral("dit is geen giro-bestand maar een %1-bestand.").arg(PaymentFileFormatName(*other)));
        return fail(record.line,
                    QStringLiteral("een giro-bestand begint met een bestandskop 0001, niet met \"%1\".").arg(kind));
    }
    if (kind == QStringLiteral("0001")) {
        if (file.headerLine != 0)
            return fail(record.line, QStringLiteral("een tweede bestandskop 0001."));
        file.headerLine = record.line;
        // Anything other than "1" at position 37, including a blank, marks the file as a test
        // file.
        file.testFile = field(text, 37, 37) != QStringLiteral("1");
        return date(record, 6, 13, &file.creationDate) &&
               number(record, 38, 39, QStringLiteral("het bestandsvolgnummer"), &file.fileNumber);
    }
    if (kind == QStringLiteral("0010")) {
        if (openBatch >= 0)
            return fail(record.line, QStringLiteral("een nieuwe batch terwijl die van regel %1 nog niet is gesloten.")
                                         .arg(file.batches.at(openBatch).line));
        PaymentBatch batch;
        // Only positions 10-16 hold the batch account, so a giro batch account is at most seven
        // characters before normalising.
        batch.account = field(text, 10, 16).trimmed();
        batch.normalisedAccount = NormaliseAccountNumber(batch.account);
        batch.line = record.line;
        file.batches.append(batch);
        openBatch = int(file.batches.size() - 1);
        pending.reset();
        return true;
    }
    if (kind == QStringLiteral("0100")) {
        if (!inBatch(record))
            return false;
        PaymentRecord payment;
        // Unlike VerwInfo, each giro payment has its own eight-digit booking date.
        if (!cents(record, 10, 21, &payment.amount) || !date(record, 42, 49, &payment.bookingDate))
            return false;
        payment.amountLine = record.line;
        payment.payerAccount = field(text, 22, 31).trimmed();
        payment.payerAccountLine = record.line;
        payment.bookingDateLine = record.line;
        payment.batch = openBatch;
        // Updated by every payment, so after reading it holds the booking date of the last payment
        // in the file.
        file.lastBookingDate = payment.bookingDate;
        pending = payment;
        return true;
    }
    if (kind == QStringLiteral("0230")) {
        if (!inBatch(record))
            return false;
        if (!pending)
            return fail(record.line, QStringLiteral("een navraagnummer zonder bedragrecord 0100 ervoor."));
        // The enquiry number is attached to the pending payment and does not complete it; a 0500
        // reference record is still needed.
        pending->enquiryNumber = field(text, 13, 26).trimmed();
        pending->enquiryLine = record.line;
        return true;
    }
    if (kind == QStringLiteral("0500")) {
        if (!inBatch(record))
            return false;
        if (!pending)
            return fail(record.line, QStringLiteral("een betalingskenmerk zonder bedragrecord 0100 ervoor."));
        // Positions 6-20 form the full reference and 14-20 its seven-digit number.
        addReference(record, field(text, 6, 20), field(text, 14, 20));
        return true;
    }
    if (kind == QStringLiteral("9990")) {
        if (!inBatch(record))
            return false;
        Money total;
        int count = 0;
        if (!cents(record, 10, 27, &total) || !number(record, 38, 44, QStringLiteral("het aantal betalingen"), &count))
            return false;
        closeBatch(record, total, count);
        return true;
    }
    // Sets the flag that ends the record loop; finish needs it to accept a giro file.
    if (kind == QStringLiteral("9999")) {
        ended = true;
        return true;
    }
    return fail(record.line, QStringLiteral("onbekende recordsoort \"%1\" in een giro-bestand.").arg(kind));
}

bool Reader::telebanking(const RawRecord &record)
{
    const QString &text = record.text;
    // The record kind sits at position 24 here, not at the start of the record.
    const QString kind = field(text, 24, 24);
    if (kind == QStringLiteral("2")) {
        pending.reset();
        QDate day;
        if (!date(record, 94, 99, &day))
            return false;
        file.lastBookingDate = day;
        // The batch is looked up, or created, before the credit/debit check, so a debit-only
        // account still gets an empty batch.
        const int batch = batchForAccount(field(text, 1, 10), record.line);
        if (field(text, 87, 87) != QStringLiteral("C")) {
            if (field(text, 87, 87) != QStringLiteral("D"))
                return fail(record.line, QStringLiteral("positie 87 is \"%1\"; verwacht is C (ontvangen) of D "
                                                        "(betaald).")
                                             .arg(field(text, 87, 87)));
            // Debit (D) transactions are skipped without error and do not become payments.
            return true;
        }
        PaymentRecord payment;
        if (!cents(record, 74, 86, &payment.amount))
            return false;
        payment.amountLine = record.line;
        payment.payerAccount = field(text, 39, 48).trimmed();
        payment.payerAccountLine = record.line;
        payment.bookingDate = day;
        payment.bookingDateLine = record.line;
        payment.fullReference = field(text, 109, 124).trimmed();
        // Telebanking has no run numbers, so every payment gets "0000".
        payment.runNumber = QStringLiteral("0000");
        payment.batch = batch;
        pending = payment;
        return true;
    }
    if (kind == QStringLiteral("3")) {
        // Only a follow-up record with BETALINGSKENM at positions 89-101 turns the pending credit
        // into a payment. Credits without one are dropped at the next transaction record or at the
        // end of the file.
        if (pending && field(text, 89, 101) == QStringLiteral("BETALINGSKENM")) {
            const QString full = pending->fullReference;
            // The reference comes from positions 109-124 of the transaction record, and its last
            // seven characters are used as the number.
            addReference(record, full, full.right(7));
            // The reference stands on the transaction line itself.
            file.payments.last().referenceLine = file.payments.last().amountLine;
        }
        return true;
    }
    return fail(record.line, QStringLiteral("onbekende recordsoort \"%1\" (positie 24) in een "
                                            "telebankieren-bestand.")
                                 .arg(kind));
}

} // namespace

QString PaymentFileFormatName(PaymentFileFormat format)
{
    switch (format) {
    case PaymentFileFormat::VerwInfo:
        return QStringLiteral("VerwInfo");
    case PaymentFileFormat::Giro:
        return QStringLiteral("giro");
    case PaymentFileFormat::Telebanking:
        return QStringLiteral("telebankieren");
    case PaymentFileFormat::Camt053:
        return QStringLiteral("camt.053");
    }
    return QString();
}

std::optional<PaymentFileFormat> DetectPaymentFileFormat(const QByteArray &content)
{
    // The bank statements are XML; the older files are fixed-width text.
    QByteArray start = content.left(512);
    // A leading three-byte mark is skipped so that an XML file starting with it is still
    // recognised.
    if (start.startsWith("\xEF\xBB\xBF"))
        start.remove(0, 3);
    // Only the first 512 bytes are inspected, and any file whose first non-blank byte is '<' is
    // taken to be camt.053.
    if (start.trimmed().startsWith('<'))
        return PaymentFileFormat::Camt053;
    // Only the first line (without its CR) is used for the fixed-width formats; with no line break
    // it is the whole content.
    QByteArray first = content.left(content.indexOf('\n') < 0 ? content.size() : content.indexOf('\n'));
    if (first.endsWith('\r'))
        first.chop(1);
    // Giro is tried first and accepts either a 50-byte first line or a stream of at least 50 bytes
    // that begins with 0001.
    if (first.startsWith("0001") && (first.size() == giroLength || content.size() >= giroLength))
        return PaymentFileFormat::Giro;
    if (first.size() == verwInfoLength && first.startsWith("010"))
        return PaymentFileFormat::VerwInfo;
    // The first line is exactly 128 bytes here, so at(23), the 24th byte and the kind position, is
    // in range.
    if (first.size() == telebankingLength && (first.at(23) == '2' || first.at(23) == '3'))
        return PaymentFileFormat::Telebanking;
    return std::nullopt;
}

PaymentFileReadResult ReadPaymentFile(const QByteArray &content, PaymentFileFormat format)
{
    if (format == PaymentFileFormat::Camt053) {
        PaymentFileReadResult result;
        result.errorLine = 1;
        result.error = QStringLiteral("Regel 1: een bankafschrift (camt.053) heeft geen regels met vaste posities.");
        return result;
    }
    Reader reader(format);
    // Giro data may be a stream of 50-byte records; the other formats are always split by line.
    return reader.read(format == PaymentFileFormat::Giro ? splitGiro(content) : splitLines(content));
}
