/*
 * Writes a FoxPro-form DBF table and, when a memo column exists, its memo file, both through
 * QSaveFile so the target files are only replaced at commit(). create() normalises the columns,
 * computes each column's offset and the record length, opens the files and writes a provisional
 * header. Each record is built in the record buffer between beginRecord() and endRecord(): the set
 * methods write encoded bytes at the column offsets, and setMemo() appends blocks to the memo file
 * and stores the first block's number in the record. commit() appends the end-of-file byte,
 * rewrites the header with the final record count and the memo header with the next free block,
 * then commits both files.
 */
#include "DbfWriter.h"

#include <QFileInfo>
#include <QSet>
#include <QtEndian>

namespace {

// The first header byte, chosen in writeHeader() by whether any column is a memo.
constexpr quint8 foxProWithMemo = 0xF5;
constexpr quint8 foxProWithoutMemo = 0x03;
// Memos use 64-byte blocks after a 512-byte header, so the first memo lands in block 512 / 64 = 8.
constexpr int memoBlockSize = 64;
constexpr int memoHeaderSize = 512;
// Ten characters leave the last byte of each 11-byte name area as its terminating NUL, where the
// reader's qstrnlen stops.
constexpr int maximumNameLength = 10;

} // namespace

// encoder keeps the IBM850 given in its member initialiser.
DbfWriter::DbfWriter(const QString &fileName)
    : tableName(fileName)
{}

DbfWriter::DbfWriter(const QString &fileName, const char *codePage)
    : tableName(fileName)
    , encoder(codePage)
{}

// A writer destroyed without commit() discards both files.
DbfWriter::~DbfWriter()
{
    cancel();
}

QString DbfWriter::MemoFileName(const QString &tableFileName)
{
    const QFileInfo info(tableFileName);
    const QString suffix = info.suffix();
    // The memo suffix follows the case of the table suffix: "LEDEN.DBF" gives "LEDEN.FPT"; a name
    // without a suffix gets ".fpt" appended.
    const bool upper = !suffix.isEmpty() && suffix == suffix.toUpper();
    const QString memoSuffix = upper ? QStringLiteral("FPT") : QStringLiteral("fpt");
    QString base = tableFileName;
    if (!suffix.isEmpty())
        base.chop(suffix.size() + 1);
    return base + u'.' + memoSuffix;
}

QStringList DbfWriter::ColumnNames(const QStringList &names)
{
    QStringList result;
    QSet<QString> taken;
    for (const QString &name : names) {
        QString clean;
        for (const QChar c : name.toUpper())
            clean += (c.unicode() < 0x80 && (c.isLetterOrNumber() || c == u'_')) ? c : QChar(u'_');
        // A name that is empty or starts with a digit gets an F in front: "1st name" becomes
        // "F1ST_NAME".
        if (clean.isEmpty() || clean.front().isDigit())
            clean.prepend(u'F');
        QString candidate = clean.left(maximumNameLength);
        // A clash gets a numbered tail replacing the end of the cut name: a second "OMSCHRIJVING"
        // becomes "OMSCHRIJ_1", a third "OMSCHRIJ_2".
        for (int n = 1; taken.contains(candidate); ++n) {
            const QString tail = QStringLiteral("_%1").arg(n);
            candidate = clean.left(maximumNameLength - tail.size()) + tail;
        }
        taken.insert(candidate);
        result << candidate;
    }
    return result;
}

bool DbfWriter::fail(const QString &text, QString *error)
{
    if (error)
        *error = text;
    return false;
}

bool DbfWriter::create(const QList<DbfColumn> &columns, QString *error)
{
    if (columns.isEmpty())
        return fail(QStringLiteral("Er zijn geen velden om in het DBF bestand op te nemen."), error);
    if (columns.size() > 255)
        return fail(QStringLiteral("Een DBF bestand kan hoogstens 255 velden bevatten."), error);
    if (!encoder.isValid())
        return fail(QStringLiteral("De tekenset IBM850 is op dit systeem niet beschikbaar."), error);
    QStringList names;
    for (const DbfColumn &column : columns)
        names << column.name;
    // Names are made unique across all columns before any column type is checked.
    names = ColumnNames(names);
    tableColumns = columns;
    offsets.clear();
    recordLength = 1;
    hasMemo = false;
    for (int i = 0; i < tableColumns.size(); ++i) {
        DbfColumn &column = tableColumns[i];
        column.name = names[i];
        switch (column.type) {
        case 'C':
            column.width = qBound(1, column.width, 254);
            column.decimals = 0;
            break;
        case 'N':
        case 'F':
            column.width = qBound(1, column.width, 20);
            // At least two positions stay free of decimals: width 10 allows up to 8, width 1 or 2
            // allows none.
            column.decimals = qBound(0, column.decimals, qMax(0, column.width - 2));
            break;
        case 'D':
            column.width = 8, column.decimals = 0;
            break;
        case 'L':
            column.width = 1, column.decimals = 0;
            break;
        case 'M':
            column.width = 10, column.decimals = 0;
            hasMemo = true;
            break;
        default:
            return fail(
                QStringLiteral("Onbekend veldtype %1 voor %2.").arg(QChar::fromLatin1(column.type), column.name),
                error);
        }
        // Offsets start at 1 after the deletion flag; columns of widths 10 and 8 get offsets 1 and
        // 11 and a record length of 19.
        offsets << recordLength;
        recordLength += column.width;
    }
    // The header stores the record length in 16 bits.
    if (recordLength > 65535)
        return fail(QStringLiteral("De velden zijn samen te breed voor een DBF bestand."), error);

    table = std::make_unique<QSaveFile>(tableName);
    if (!table->open(QIODevice::WriteOnly))
        return fail(table->errorString(), error);
    if (hasMemo) {
        memo = std::make_unique<QSaveFile>(MemoFileName(tableName));
        if (!memo->open(QIODevice::WriteOnly))
            return fail(memo->errorString(), error);
        // The memo header holds the next free block big-endian at offset 0 and the block size at
        // offset 6; commit() rewrites the first once the memos are written.
        QByteArray header(memoHeaderSize, '\0');
        nextMemoBlock = memoHeaderSize / memoBlockSize;
        qToBigEndian<quint32>(nextMemoBlock, header.data());
        qToBigEndian<quint16>(memoBlockSize, header.data() + 6);
        memo->write(header);
    }
    records = 0;
    // This header holds a record count of 0 and leaves the file positioned after it, so records
    // follow; commit() writes it again with the final count.
    if (!writeHeader())
        return fail(table->errorString(), error);
    return true;
}

bool DbfWriter::writeHeader()
{
    // One 32-byte table header, one 32-byte descriptor per column and the terminator: three
    // columns give 129 bytes.
    const int headerLength = 32 + 32 * int(tableColumns.size()) + 1;
    QByteArray header(headerLength, '\0');
    auto *bytes = reinterpret_cast<uchar *>(header.data());
    bytes[0] = hasMemo ? foxProWithMemo : foxProWithoutMemo;
    const QDate today = QDate::currentDate();
    // The last-update date is stored as years since 1900, month and day.
    bytes[1] = uchar(today.year() - 1900);
    bytes[2] = uchar(today.month());
    bytes[3] = uchar(today.day());
    qToLittleEndian<quint32>(quint32(records), bytes + 4);
    qToLittleEndian<quint16>(quint16(headerLength), bytes + 8);
    qToLittleEndian<quint16>(quint16(recordLength), bytes + 10);
    for (int i = 0; i < tableColumns.size(); ++i) {
        const DbfColumn &column = tableColumns[i];
        uchar *descriptor = bytes + 32 + 32 * i;
        const QByteArray name = column.name.toLatin1();
        std::copy(name.begin(), name.end(), descriptor);
        descriptor[11] = uchar(column.type);
        // Each descriptor also carries the column's offset within the record at byte 12.
        qToLittleEndian<quint32>(quint32(offsets[i]), descriptor + 12);
        descriptor[16] = uchar(column.width);
        descriptor[17] = uchar(column.decimals);
    }
    bytes[headerLength - 1] = 0x0D;
    // Seeking to 0 lets commit() overwrite the earlier header in place; its length is unchanged
    // since the columns stay the same.
    return table->seek(0) && table->write(header) == header.size();
}

void DbfWriter::beginRecord()
{
    // Every byte, the deletion flag included, starts as a space, so the record is not deleted and
    // unset columns read as blank; this must precede the setters of each record.
    record.fill(' ', recordLength);
}

bool DbfWriter::setText(int column, QStringView text, QString *error)
{
    // The column index is not checked; it must be below columns().size().
    const DbfColumn &info = tableColumns[column];
    buffer.clear();
    QString refused;
    // Any character the code page cannot hold fails the whole value, with refused naming those
    // characters.
    if (!encoder.encode(text, &buffer, &refused))
        return fail(RefusedCharacterText(refused, info.name, encoder.codePageName()), error);
    // Trailing blanks are the format's padding.
    const int length = int(qMin<qsizetype>(buffer.size(), info.width));
    if (buffer.size() > info.width)
        return fail(QStringLiteral("De waarde van %1 is langer dan de %2 tekens van het DBF veld.")
                        .arg(info.name)
                        .arg(info.width),
                    error);
    // Text is left-aligned; the rest of the column keeps the spaces from beginRecord().
    std::copy(buffer.constBegin(), buffer.constBegin() + length, record.begin() + offsets[column]);
    return true;
}

bool DbfWriter::setNumber(int column, const QString &text, QString *error)
{
    const DbfColumn &info = tableColumns[column];
    if (text.size() > info.width)
        return fail(QStringLiteral("Het getal %1 past niet in de %2 posities van DBF veld %3.")
                        .arg(text)
                        .arg(info.width)
                        .arg(info.name),
                    error);
    const QByteArray bytes = text.toLatin1();
    // Numbers are right-aligned: "12.5" in a width-8 column fills its last four positions.
    std::copy(bytes.begin(), bytes.end(), record.begin() + offsets[column] + info.width - bytes.size());
    return true;
}

void DbfWriter::setDate(int column, const QDate &date)
{
    // An invalid date leaves the eight spaces from beginRecord(), the blank date the reader
    // expects.
    if (!date.isValid())
        return;
    const QByteArray bytes = date.toString(QStringLiteral("yyyyMMdd")).toLatin1();
    // A year that does not format to four digits gives another length, and the field is left blank
    // as well.
    if (bytes.size() == 8)
        std::copy(bytes.begin(), bytes.end(), record.begin() + offsets[column]);
}

void DbfWriter::setLogical(int column, bool value)
{
    record[offsets[column]] = value ? 'T' : 'F';
}

bool DbfWriter::setMemo(int column, QStringView text, QString *error)
{
    const DbfColumn &info = tableColumns[column];
    // Empty text writes no block and leaves the column blank, which the reader takes as an empty
    // memo.
    if (text.isEmpty())
        return true;
    buffer.clear();
    QString refused;
    if (!encoder.encode(text, &buffer, &refused))
        return fail(RefusedCharacterText(refused, info.name, encoder.codePageName()), error);
    QByteArray block(8, '\0');
    qToBigEndian<quint32>(1, block.data()); // 1: text
    qToBigEndian<quint32>(quint32(buffer.size()), block.data() + 4);
    block += buffer;
    // Header and text are padded to whole blocks: 100 bytes of text make 108 bytes, rounded up to
    // 2 blocks of 64, so 128 bytes are written.
    const int blocks = int((block.size() + memoBlockSize - 1) / memoBlockSize);
    block.append(QByteArray(qsizetype(blocks) * memoBlockSize - block.size(), '\0'));
    if (memo->write(block) != block.size())
        return fail(memo->errorString(), error);
    const QByteArray number = QByteArray::number(nextMemoBlock);
    // The starting block number goes right-aligned into the column as digits; in the example above
    // the next memo starts 2 blocks later.
    std::copy(number.begin(), number.end(), record.begin() + offsets[column] + info.width - number.size());
    nextMemoBlock += quint32(blocks);
    return true;
}

bool DbfWriter::endRecord(QString *error)
{
    // The buffer is written as it stands, so beginRecord() must have sized it to recordLength.
    if (table->write(record) != record.size())
        return fail(table->errorString(), error);
    ++records;
    return true;
}

bool DbfWriter::commit(QString *error)
{
    if (!table)
        return fail(QStringLiteral("Het DBF bestand is niet aangemaakt."), error);
    const char endOfFile = 0x1A;
    // The end-of-file byte follows the last record, then the header is rewritten with the final
    // record count.
    if (table->write(&endOfFile, 1) != 1 || !writeHeader())
        return fail(table->errorString(), error);
    if (memo) {
        QByteArray next(4, '\0');
        qToBigEndian<quint32>(nextMemoBlock, next.data());
        // The memo file is committed before the table.
        if (!memo->seek(0) || memo->write(next) != 4 || !memo->commit())
            return fail(memo->errorString(), error);
    }
    // When the table cannot be committed, the memo file already committed is removed so no memo
    // file is left without its table.
    if (!table->commit()) {
        const QString reason = table->errorString();
        if (memo)
            QFile::remove(memo->fileName());
        memo.reset();
        table.reset();
        return fail(reason, error);
    }
    memo.reset();
    table.reset();
    return true;
}

void DbfWriter::cancel()
{
    // After this, a later commit() fails with the not-created message, since both files are reset.
    if (memo)
        memo->cancelWriting();
    if (table)
        table->cancelWriting();
    memo.reset();
    table.reset();
}
