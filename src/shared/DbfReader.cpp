/*
 * Reads DBF tables by mapping the table file, and its memo file when a memo field exists, into
 * memory and reading values straight out of the mapped bytes. open() maps the file, readHeader()
 * parses the record count, lengths and field descriptors and picks a text decoder, then openMemo()
 * finds and maps the memo file and works out its block size. readRecord() only sets the current
 * record index; each value accessor then reads from the map at headerLength + current *
 * recordLength plus the field's offset. close() drops the maps and fields and resets the current
 * index, so accessors give empty values until a record is selected again.
 */
#include "DbfReader.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>

namespace {

// The table header and each field descriptor are this many bytes; the first descriptor starts
// right after the table header.
constexpr int descriptorSize = 32;
constexpr uchar headerEnd = 0x0D;
// First byte of a record; a record starting with it counts as deleted.
constexpr uchar deletedFlag = '*';
// Ends a memo in the memo files read by the last branch of memo().
constexpr uchar dbaseMemoEnd = 0x1A;

// The code page a table names in its language byte (offset 29).
QByteArray codePageOfLanguageByte(uchar byte)
{
    // A language byte not listed gives an empty name, so readHeader() falls back to windows-1252.
    switch (byte) {
    case 0x01:
        return "IBM437";
    case 0x02:
    case 0x64:
        return "IBM850";
    case 0x03:
    case 0x57:
    case 0x58:
    case 0x59:
        return "windows-1252";
    default:
        return {};
    }
}

// A field of only spaces or NULs, including an empty one, counts as blank; date() and memoBlock()
// use this to tell an unfilled field from a value.
bool isBlank(const QByteArray &bytes)
{
    for (const char c : bytes)
        if (c != ' ' && c != '\0')
            return false;
    return true;
}

// "12.50", "-3", ".5" as exact decimal text; empty when it is no number.
QString plainDecimal(const QByteArray &bytes)
{
    // A comma is read as the decimal point, so "1,5" becomes "1.5".
    QString text = QString::fromLatin1(bytes).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return {};
    bool ok = false;
    text.toDouble(&ok);
    if (!ok || text.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return {};
    // A bare leading point gets a zero: ".5" becomes "0.5" and "-.5" becomes "-0.5".
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    else if (text.startsWith(QLatin1String("-.")))
        text.insert(1, QLatin1Char('0'));
    return text;
}

} // namespace

// A null or empty code page leaves requestedCodePage empty, so the table's language byte decides.
DbfReader::DbfReader(const char *codePage)
    : requestedCodePage(codePage)
{}

DbfReader::~DbfReader()
{
    close();
}

// An exact match is tried first; otherwise the entries are listed sorted by name and the first
// case-insensitive match wins.
QString DbfReader::FindFile(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return {};
}

bool DbfReader::fail(const QString &text, QString *error)
{
    if (error)
        *error = text;
    return false;
}

bool DbfReader::open(const QString &fileName, QString *error)
{
    // Closing first drops any previous table's maps and fields, so one reader can open another
    // file.
    close();
    tableFile.setFileName(fileName);
    if (!tableFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Het bestand %1 kan niet geopend worden: %2")
                        .arg(QDir::toNativeSeparators(fileName), tableFile.errorString()),
                    error);
    tableSize = tableFile.size();
    // An empty file is never mapped, so it fails below as not a dBase file.
    if (tableSize > 0)
        tableMap = tableFile.map(0, tableSize);
    if (!tableMap || !readHeader(error)) {
        // readHeader() may already have left a more specific reason, such as an unavailable code
        // page; a map failure leaves none and gets the generic message.
        if (error && error->isEmpty())
            *error = QStringLiteral("Het bestand %1 is geen dBase-bestand.").arg(QDir::toNativeSeparators(fileName));
        const QString reason = error ? *error : QString();
        // close() unmaps the table and clears the fields, so after a failed open isOpen() is false
        // and recordCount() is 0.
        close();
        return fail(reason, error);
    }
    // A table without memo fields succeeds here without any memo file being looked for.
    return openMemo(error);
}

void DbfReader::close()
{
    if (tableMap)
        tableFile.unmap(const_cast<uchar *>(tableMap));
    if (memoMap)
        memoFile.unmap(const_cast<uchar *>(memoMap));
    tableMap = nullptr;
    memoMap = nullptr;
    tableFile.close();
    memoFile.close();
    tableFields.clear();
    records = 0;
    // -1 means no current record, which the value accessors check before touching the map.
    current = -1;
}

bool DbfReader::readHeader(QString *error)
{
    const QString notDbf =
        QStringLiteral("Het bestand %1 is geen dBase-bestand.").arg(QDir::toNativeSeparators(tableFile.fileName()));
    // The file must hold at least the 32-byte header and the terminator byte.
    if (tableSize < descriptorSize + 1)
        return fail(notDbf, error);
    // Offsets 4, 8 and 10 hold the record count and the header and record lengths, all
    // little-endian.
    records = int(qFromLittleEndian<quint32>(tableMap + 4));
    headerLength = qFromLittleEndian<quint16>(tableMap + 8);
    recordLength = qFromLittleEndian<quint16>(tableMap + 10);
    // Rejects a header reaching past the file, or records with no room even for the deletion flag.
    if (headerLength < descriptorSize + 1 || headerLength > tableSize || recordLength < 1)
        return fail(notDbf, error);
    // Field offsets start at 1 because byte 0 of each record is the deletion flag.
    int offset = 1;
    // Descriptors are read until the terminator byte or until the next one would reach past
    // headerLength.
    for (int at = descriptorSize; at + descriptorSize <= headerLength && tableMap[at] != headerEnd;
         at += descriptorSize) {
        const uchar *d = tableMap + at;
        DbfField field;
        // The name takes at most 11 bytes and ends at its first NUL.
        const QByteArray name(reinterpret_cast<const char *>(d), qstrnlen(reinterpret_cast<const char *>(d), 11));
        field.name = QString::fromLatin1(name).trimmed();
        field.type = char(d[11]);
        field.width = d[16];
        // For a C field with width byte 44 and decimals byte 1 the width below becomes 44 + 256 =
        // 300.
        field.decimals = d[17];
        // FoxPro text fields wider than 255 keep the high byte in the decimals.
        if (field.type == 'C' && field.decimals > 0)
            field.width += field.decimals * 256, field.decimals = 0;
        field.offset = offset;
        offset += field.width;
        tableFields << field;
    }
    // The fields together must fit in the record after its flag byte; a record may be longer than
    // they need.
    if (tableFields.isEmpty() || offset > recordLength)
        return fail(notDbf, error);
    // A table cut short holds only its whole records.
    const qint64 available = (tableSize - headerLength) / recordLength;
    // A header count above the int range turns negative in the cast above and is raised to 0 here.
    records = int(qMax<qint64>(0, qMin<qint64>(records, available)));

    // A code page given to the constructor wins over the language byte at offset 29.
    QByteArray page = requestedCodePage;
    if (page.isEmpty())
        page = codePageOfLanguageByte(tableMap[29]);
    if (page.isEmpty())
        page = "windows-1252";
    // A stateless decoder keeps nothing between decode() calls, so each field decodes on its own.
    decoder = std::make_unique<QStringDecoder>(page.constData(), QStringConverter::Flag::Stateless);
    if (!decoder->isValid())
        return fail(QStringLiteral("De tekenset %1 is op dit systeem niet beschikbaar.").arg(QString::fromLatin1(page)),
                    error);
    codePageName = QString::fromLatin1(page);
    return true;
}

bool DbfReader::openMemo(QString *error)
{
    // The memo file is looked for only when some field has type M.
    bool needsMemo = false;
    for (const DbfField &field : tableFields)
        needsMemo = needsMemo || field.type == 'M';
    if (!needsMemo)
        return true;
    const QFileInfo info(tableFile.fileName());
    const QString base = info.completeBaseName();
    // A .fpt file is preferred; foxProMemo records which kind was found and decides the block
    // layout memo() expects.
    QString memoPath = FindFile(info.absolutePath(), base + QStringLiteral(".fpt"));
    foxProMemo = !memoPath.isEmpty();
    if (!foxProMemo)
        memoPath = FindFile(info.absolutePath(), base + QStringLiteral(".dbt"));
    // Without its memo file the table is still read; memo() reports it.
    if (memoPath.isEmpty())
        return true;
    memoFile.setFileName(memoPath);
    if (!memoFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Het memobestand %1 kan niet geopend worden: %2")
                        .arg(QDir::toNativeSeparators(memoPath), memoFile.errorString()),
                    error);
    memoSize = memoFile.size();
    // A memo file shorter than 512 bytes is not mapped; open() still succeeds and memo() reports
    // each non-empty memo as unreadable.
    if (memoSize >= 512)
        memoMap = memoFile.map(0, memoSize);
    if (!memoMap)
        return true;
    if (foxProMemo) {
        // FoxPro keeps its block size big-endian at offset 6 of the memo header.
        memoBlockSize = qFromBigEndian<quint16>(memoMap + 6);
    } else {
        // dBase IV keeps its block size at 20; dBase III always uses 512.
        memoBlockSize = qFromLittleEndian<quint16>(memoMap + 20);
        if (tableMap[0] == 0x83 || memoBlockSize == 0)
            memoBlockSize = 512;
    }
    // From a quint16 the size is never negative, so this only catches a FoxPro header holding 0,
    // which would put every block at offset 0.
    if (memoBlockSize <= 0)
        memoBlockSize = 512;
    return true;
}

int DbfReader::fieldIndex(const QString &name) const
{
    // A linear search; with duplicate names the first field wins.
    for (int i = 0; i < tableFields.size(); ++i)
        if (tableFields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool DbfReader::readRecord(int index, QString *error)
{
    // A closed reader fails for every index; the message numbers records from 1.
    if (!tableMap || index < 0 || index >= records) {
        // Clearing current on failure makes the accessors give empty values rather than the
        // previous record's.
        current = -1;
        return fail(QStringLiteral("Record %1 bestaat niet in %2.").arg(index + 1).arg(tableFile.fileName()), error);
    }
    current = index;
    return true;
}

bool DbfReader::isDeleted() const
{
    // The qint64 keeps current * recordLength from overflowing int on large tables.
    return current >= 0 && tableMap[headerLength + qint64(current) * recordLength] == deletedFlag;
}

QByteArray DbfReader::rawRecord() const
{
    if (current < 0)
        return {};
    const auto *start = reinterpret_cast<const char *>(tableMap + headerLength + qint64(current) * recordLength);
    // Skips the flag byte, leaving the recordLength - 1 bytes after it.
    return QByteArray(start + 1, recordLength - 1);
}

QString DbfReader::rawText() const
{
    return decode(rawRecord());
}

QByteArray DbfReader::fieldBytes(int field) const
{
    if (current < 0 || field < 0 || field >= tableFields.size())
        return {};
    const DbfField &info = tableFields[field];
    // The bytes are taken as stored, padding included; the offset from readHeader() already counts
    // the flag byte.
    const auto *start = reinterpret_cast<const char *>(tableMap + headerLength + qint64(current) * recordLength);
    return QByteArray(start + info.offset, info.width);
}

QString DbfReader::decode(const QByteArray &bytes) const
{
    QByteArray clean = bytes;
    // NUL padding becomes spaces so it decodes as blanks; without a decoder the bytes are read as
    // Latin-1.
    clean.replace('\0', ' ');
    return decoder ? decoder->decode(clean) : QString::fromLatin1(clean);
}

QString DbfReader::text(int field) const
{
    if (field < 0 || field >= tableFields.size())
        return {};
    switch (tableFields[field].type) {
    case 'M':
        return memo(field);
    case 'I':
    case 'Y':
        return decimalText(field);
    default:
        return decode(fieldBytes(field));
    }
}

QString DbfReader::decimalText(int field) const
{
    if (field < 0 || field >= tableFields.size() || current < 0)
        return {};
    const DbfField &info = tableFields[field];
    const QByteArray bytes = fieldBytes(field);
    if (info.type == 'I' && bytes.size() == 4)
        return QString::number(qFromLittleEndian<qint32>(bytes.constData()));
    // Y holds a little-endian count of ten-thousandths: -123456 becomes "-12.3456" and 50000
    // becomes "5.0000".
    if (info.type == 'Y' && bytes.size() == 8) {
        const qint64 tenThousandths = qFromLittleEndian<qint64>(bytes.constData());
        const QString sign = tenThousandths < 0 ? QStringLiteral("-") : QString();
        // Negating tenThousandths + 1 and adding 1 after widening gives the magnitude even for the
        // most negative value, whose plain negation overflows.
        const quint64 magnitude = tenThousandths < 0 ? quint64(-(tenThousandths + 1)) + 1 : quint64(tenThousandths);
        return sign + QString::number(magnitude / 10000) + QLatin1Char('.') +
               QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    }
    if (info.type == 'N' || info.type == 'F')
        return plainDecimal(bytes);
    return {};
}

std::optional<qint64> DbfReader::integer(int field) const
{
    const QString text = decimalText(field);
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 whole = text.toLongLong(&ok);
    // Whole numbers such as "7" or "-12" return here.
    if (ok)
        return whole;
    // Digits beyond a double's precision are kept by reading the whole part as text.
    const QString wholePart = text.section(QLatin1Char('.'), 0, 0);
    // Text with a fraction keeps only its whole part: "12.50" gives 12 and "-0.5" gives 0; a whole
    // part of just "-" reads as 0.
    const qint64 truncated = wholePart == QLatin1String("-") ? 0 : wholePart.toLongLong(&ok);
    if (ok)
        return truncated;
    return std::nullopt;
}

QDate DbfReader::date(int field) const
{
    if (field < 0 || field >= tableFields.size() || tableFields[field].type != 'D')
        return {};
    const QByteArray bytes = fieldBytes(field);
    // An all-zero date counts as blank; other text that is no valid yyyyMMdd date gives an invalid
    // QDate from fromString.
    if (isBlank(bytes) || bytes == "00000000")
        return {};
    return QDate::fromString(QString::fromLatin1(bytes), QStringLiteral("yyyyMMdd"));
}

bool DbfReader::logical(int field) const
{
    if (field < 0 || field >= tableFields.size() || tableFields[field].type != 'L')
        return false;
    const QByteArray bytes = fieldBytes(field);
    // Only the first byte counts: T, Y and J in either case are true, anything else, a blank
    // included, is false.
    return !bytes.isEmpty() && QByteArrayView("TtYyJj").contains(bytes.at(0));
}

std::optional<quint32> DbfReader::memoBlock(int field) const
{
    const QByteArray bytes = fieldBytes(field);
    // A 4-byte field holds the block number as a little-endian binary value; other widths hold it
    // as digits.
    if (bytes.size() == 4)
        return qFromLittleEndian<quint32>(bytes.constData());
    // A blank field means no memo and is reported as block 0.
    if (isBlank(bytes))
        return quint32(0);
    bool ok = false;
    const quint32 block = QString::fromLatin1(bytes).trimmed().toUInt(&ok);
    // Text that is no number makes the memo unreadable rather than empty.
    if (!ok)
        return std::nullopt;
    return block;
}

QString DbfReader::memo(int field, bool *ok) const
{
    if (ok)
        *ok = false;
    if (field < 0 || field >= tableFields.size() || tableFields[field].type != 'M' || current < 0)
        return {};
    const std::optional<quint32> block = memoBlock(field);
    if (!block)
        return {};
    // Block 0 is an empty memo and succeeds even without a memo file.
    if (*block == 0) {
        if (ok)
            *ok = true;
        return QStringLiteral("");
    }
    if (!memoMap)
        return {};
    // The block number times the block size gives the byte offset: block 8 with 64-byte blocks
    // starts at 512.
    const qint64 start = qint64(*block) * memoBlockSize;
    // At least the 8 bytes of a block header must lie within the file.
    if (start + 8 > memoSize)
        return {};
    const uchar *at = memoMap + start;
    QByteArray bytes;
    if (foxProMemo) {
        // A FoxPro block starts with a big-endian type and length; the text follows its 8-byte
        // header.
        const quint32 length = qFromBigEndian<quint32>(at + 4);
        if (start + 8 + qint64(length) > memoSize)
            return {};
        bytes = QByteArray(reinterpret_cast<const char *>(at + 8), qsizetype(length));
    } else if (at[0] == 0xFF && at[1] == 0xFF && at[2] == 0x08 && at[3] == 0x00) {
        // dBase IV: the length counts the eight bytes of the block header.
        const quint32 length = qFromLittleEndian<quint32>(at + 4);
        if (length < 8 || start + qint64(length) > memoSize)
            return {};
        bytes = QByteArray(reinterpret_cast<const char *>(at + 8), qsizetype(length - 8));
    } else {
        // Otherwise the text runs from the block start to the first end marker, or to the end of
        // the file when there is none.
        const auto *begin = reinterpret_cast<const char *>(at);
        const auto *end = reinterpret_cast<const char *>(memoMap + memoSize);
        const char *stop = std::find(begin, end, char(dbaseMemoEnd));
        bytes = QByteArray(begin, stop - begin);
    }
    if (ok)
        *ok = true;
    // Everything after the first NUL is dropped, so padding inside the memo never reaches the
    // result.
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return decoder ? decoder->decode(bytes) : QString::fromLatin1(bytes);
}
