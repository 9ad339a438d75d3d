/*
 * Turns request rows into ClieOp03 record lists. Builder checks each row into a Transaction and
 * stores its fixed-width records through Record. When the record limit is near, it closes the
 * current file with its totals and opens the next one under the next sequence number. Each file
 * keeps its own count, total and account hash. The free functions convert text to upper-case
 * ASCII, compute the hash, check account forms, step counters, name files and fill the cover
 * letter's @NN placeholders.
 */
#include "ClieOpRecords.h"

#include "members/MemberRecordRules.h"
#include "shared/CodePages.h"

#include <QRegularExpression>

namespace {

// The account hash keeps only its last ten digits.
constexpr qint64 hashModulus = 10000000000LL;
// Every record is exactly this many characters before its CR LF.
constexpr int recordWidth = 50;

// Codes that differ between collection and payment files: the batch group, the transaction type
// without and with name records, and the name and place record codes.
struct KindCodes
{
    QString group;
    QString plainType;
    QString nameType;
    QString nameRecord;
    QString placeRecord;
};

KindCodes codesOf(ClieOpKind kind)
{
    if (kind == ClieOpKind::Collection)
        return {QStringLiteral("10"), QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("0110B"),
                QStringLiteral("0113B")};
    return {QStringLiteral("00"), QStringLiteral("0005"), QStringLiteral("0000"), QStringLiteral("0170B"),
            QStringLiteral("0173B")};
}

QString ddmmyy(const QDate &date)
{
    return date.toString(QStringLiteral("ddMMyy"));
}

// A record built field by field at fixed positions. A value wider than its
// field, or a number that does not fill it, is an error: it would shift every
// field after it.
class Record
{
public:
    // The code takes positions 1 to 5, so fields start at position 6.
    explicit Record(const QString &code)
        : text(code)
    {}

    // Text left-aligned in width positions from position (1-based).
    Record &text_(int position, int width, const QString &value)
    {
        place(position, width, value, false);
        return *this;
    }
    // Digits filling exactly width positions.
    Record &digits(int position, int width, const QString &value)
    {
        place(position, width, value, true);
        return *this;
    }
    // Zero-padded to width. A value with more digits than width, or a negative one (since '-' is
    // no digit), fails in place.
    Record &number(int position, int width, qint64 value)
    {
        return digits(position, width, QString::number(value).rightJustified(width, u'0'));
    }
    bool ok() const { return error.isEmpty(); }
    QString fault() const { return error; }
    // Padded with spaces to 50 characters. Fields that would end past position 50 were already
    // refused in place.
    QString result() const { return text.leftJustified(recordWidth, u' '); }

private:
    // Only the first error is kept, and later fields are skipped. The text is padded to position-1
    // and the value is appended, padded to width. Fields must therefore be placed in rising,
    // non-overlapping order. For example, with code "0001A", digits(6, 6, ...) lands on positions
    // 6 to 11.
    void place(int position, int width, const QString &value, bool numeric)
    {
        static const QRegularExpression allDigits(QStringLiteral("^[0-9]*$"));
        if (!error.isEmpty())
            return;
        // Text may be shorter than its field and is space-padded, but digits must fill it exactly.
        // The field's end, position-1+width, may not pass 50: position 48 with width 1 ends at 48.
        if (value.size() > width || (numeric && (value.size() != width || !allDigits.match(value).hasMatch())) ||
            position - 1 + width > recordWidth) {
            error = QStringLiteral("Het veld op positie %1 van record %2 (\"%3\") past niet in %4 posities.")
                        .arg(position)
                        .arg(text.left(5), value)
                        .arg(width);
            return;
        }
        text = text.leftJustified(position - 1, u' ') + value.leftJustified(width, u' ');
    }

    QString text;
    QString error;
};

// Replaces the 'P' of a giro number, or the first digit of a bank number, with '0', keeping ten
// characters for a valid account.
QString zeroAndLastNine(const QString &account)
{
    return u'0' + account.right(9);
}

// The values of one transaction as they go into the file.
struct Transaction
{
    QString account;
    QString type;
    Money amount;
    QString name;
    QString place;
    QString reference;
    QString description;
    // When true, name and place records follow the transaction record.
    bool nameAndAddress = false;
};

// Holds the files built so far and the first error. settings is held by reference and must outlive
// the Builder.
class Builder
{
public:
    Builder(const ClieOpBuildSettings &settings)
        : settings(settings)
        , codes(codesOf(settings.kind))
    {}

    ClieOpBuildResult build(const QList<ClieOpRow> &rows);

private:
    bool transactionOf(const ClieOpRow &row, Transaction *transaction);
    bool store(ClieOpBuiltFile &file, const Record &record);
    bool storeText(ClieOpBuiltFile &file, const QString &code, int width, const QString &value);
    bool startFile(int sequence);
    bool finishFile();
    bool addTransaction(const Transaction &transaction);
    bool fail(const QString &text)
    {
        if (error.isEmpty())
            error = text;
        return false;
    }

    const ClieOpBuildSettings &settings;
    KindCodes codes;
    QList<ClieOpBuiltFile> files;
    QString error;

public:
    // Set when a file would be closed without transactions, so the caller can tell "no positive
    // rows" apart from other errors.
    bool noTransactions = false;
};

// A record that failed while fields were placed, or that holds a character outside ASCII, is
// refused. Even after conversion it must still be exactly 50 characters.
bool Builder::store(ClieOpBuiltFile &file, const Record &record)
{
    if (!record.ok())
        return fail(record.fault());
    QString text;
    QString refused;
    if (!ClieOpText(record.result(), &text, &refused))
        return fail(QStringLiteral("Het teken \"%1\" kan niet in het bankbestand worden opgeslagen (record %2).")
                        .arg(refused, record.result().left(5)));
    if (text.size() != recordWidth)
        return fail(QStringLiteral("Record %1 is geen %2 tekens lang.").arg(text.left(5)).arg(recordWidth));
    file.records.append(text);
    return true;
}

// A record of a code and one text; left out when the text is blank.
bool Builder::storeText(ClieOpBuiltFile &file, const QString &code, int width, const QString &value)
{
    QString text;
    QString refused;
    if (!ClieOpText(value, &text, &refused))
        return fail(QStringLiteral("Het teken \"%1\" in \"%2\" kan niet in het bankbestand worden opgeslagen.")
                        .arg(refused, value.trimmed()));
    // The blank test comes after conversion, so a value of only control characters, which become
    // spaces, also writes no record.
    text = text.trimmed();
    if (text.isEmpty())
        return true;
    // Text longer than the field is cut to width here, where Record would refuse it.
    return store(file, Record(code).text_(6, width, text.left(width)));
}

// The file id is the day of the month and the two-digit sequence: sequence 7 on the 15th gives
// 1507.
bool Builder::startFile(int sequence)
{
    ClieOpBuiltFile file;
    file.sequence = sequence;
    file.fileId = settings.today.toString(QStringLiteral("dd")) + QString::number(sequence).rightJustified(2, u'0');
    QString sender;
    QString clubName;
    QString description;
    QString refused;
    if (!ClieOpText(settings.senderId, &sender, &refused) || !ClieOpText(settings.clubName, &clubName, &refused) ||
        !ClieOpText(settings.description, &description, &refused))
        return fail(QStringLiteral("Het teken \"%1\" kan niet in het bankbestand worden opgeslagen.").arg(refused));
    const bool ok = store(file, Record(QStringLiteral("0001A"))
                                    .digits(6, 6, ddmmyy(settings.today))
                                    .text_(12, 8, QStringLiteral("CLIEOP03"))
                                    .text_(20, 5, sender.left(5).leftJustified(5, u' '))
                                    .digits(25, 4, file.fileId)
                                    .digits(29, 1, settings.duplicate ? QStringLiteral("2") : QStringLiteral("1"))) &&
                    store(file, Record(QStringLiteral("0010B"))
                                    .digits(6, 2, codes.group)
                                    .text_(8, 10, zeroAndLastNine(settings.principalAccount))
                                    .digits(18, 4, QStringLiteral("0001"))
                                    .text_(22, 3, QStringLiteral("EUR"))) &&
                    store(file, Record(QStringLiteral("0020A")).text_(6, 32, description.left(32))) &&
                    store(file, Record(QStringLiteral("0030B"))
                                    .digits(6, 1, QStringLiteral("1"))
                                    .digits(7, 6, ddmmyy(settings.processingDate))
                                    .text_(13, 35, clubName.left(35))
                                    .text_(48, 1, settings.production ? QStringLiteral("P") : QStringLiteral("T")));
    // Appended even when a header record failed, so files.last() stays valid for later calls. The
    // failure is carried in error.
    files.append(file);
    return ok;
}

// Closes the last file with its total in cents, hash and count, then the 9999A end record. Only
// the first file of a build can be empty, since build opens a new file only after one with
// transactions, so an empty file means no row had a positive amount.
bool Builder::finishFile()
{
    ClieOpBuiltFile &file = files.last();
    if (file.transactions == 0) {
        noTransactions = true;
        return fail(QStringLiteral("Er zijn geen posten met een bedrag groter dan 0."));
    }
    return store(file, Record(QStringLiteral("9990A"))
                           .number(6, 18, file.total.cents())
                           .number(24, 10, file.hash)
                           .number(34, 7, file.transactions)) &&
           store(file, Record(QStringLiteral("9999A")));
}

// Checks a row's account and derives its type, reference, description, name and place. An invalid
// account fails with the holder's display name in the message.
bool Builder::transactionOf(const ClieOpRow &row, Transaction *transaction)
{
    const QString account = row.account.left(10).trimmed().toUpper();
    const QString who = settings.kind == ClieOpKind::Collection
                            ? MemberDisplayName(MemberNameStyle::InitialsFirst, row.name.trimmed(),
                                                row.initials.trimmed(), row.infix.trimmed())
                            : row.name.trimmed();
    if (!IsClieOpAccount(account))
        return fail(QStringLiteral("Het rekeningnummer \"%1\" van %2 is geen bank- of gironummer van 10 posities; "
                                   "er is geen bestand gemaakt.")
                        .arg(row.account.trimmed(), who));
    transaction->account = account;
    transaction->amount = row.amount;
    const bool giro = account.startsWith(u'P');
    // A negative status counts as 0.
    const int status = std::max(0, row.accountHolderStatus);
    // Only giro accounts get name records. Outside a duplicate file a status of 0 needs them, in a
    // duplicate file 0 or 1, and nameOnFollowUp forces them for all giro rows. So status 1 in a
    // non-duplicate file without nameOnFollowUp gets none.
    if (giro)
        transaction->nameAndAddress =
            (!settings.duplicate && status == 0) || (settings.duplicate && status <= 1) || settings.nameOnFollowUp;
    transaction->type = transaction->nameAndAddress ? codes.nameType : codes.plainType;
    if (settings.kind == ClieOpKind::Collection) {
        // "Lidnr." plus the member number, cut to 16. A blank member number gives no reference
        // record.
        transaction->reference =
            row.memberNumber.trimmed().isEmpty() ? QString() : (QStringLiteral("Lidnr.") + row.memberNumber).left(16);
        transaction->description =
            (row.longDescription.trimmed().isEmpty() ? row.shortDescription : row.longDescription).left(32);
        // For a giro account, a holder from V_TENAAM with a name replaces the member's own name
        // and place. The padding in the else branch is trimmed off again in storeText.
        const auto holder = settings.holders.constFind(account);
        if (giro && holder != settings.holders.constEnd() && !holder->name.trimmed().isEmpty()) {
            transaction->name = holder->name.left(40);
            transaction->place = holder->place.left(19);
        } else {
            transaction->name = who.leftJustified(40, u' ').left(40);
            transaction->place = row.place.leftJustified(18, u' ').left(19);
        }
    } else {
        transaction->reference = row.reference.left(16);
        transaction->name = row.name.left(40);
        transaction->place = row.place.left(19);
    }
    return true;
}

// Count, total and hash change before the records are stored. A failing store stops the whole
// build, so the figures are never used.
bool Builder::addTransaction(const Transaction &t)
{
    ClieOpBuiltFile &file = files.last();
    file.transactions += 1;
    file.total += t.amount;
    // Both the principal and the counter account's parts are added for each transaction. Parts
    // 123456789 and 987654321 move a hash of 0 to 1111111110, still below the modulus.
    file.hash = AddToAccountHash(file.hash, AccountHashPart(settings.principalAccount));
    file.hash = AddToAccountHash(file.hash, AccountHashPart(t.account));
    const bool collection = settings.kind == ClieOpKind::Collection;
    const QString principal = zeroAndLastNine(settings.principalAccount);
    const QString counter = zeroAndLastNine(t.account);
    // Collections put the counter account in the first account field and the principal in the
    // second, and payments the other way round.
    if (!store(file, Record(QStringLiteral("0100A"))
                         .digits(6, 4, t.type)
                         .number(10, 12, t.amount.cents())
                         .text_(22, 10, collection ? counter : principal)
                         .text_(32, 10, collection ? principal : counter)))
        return false;
    const auto nameRecords = [&] {
        return !t.nameAndAddress ||
               (storeText(file, codes.nameRecord, 40, t.name) && storeText(file, codes.placeRecord, 19, t.place));
    };
    // Collections write name and place before reference and description. Payments write the
    // reference before name and place.
    if (collection)
        return nameRecords() && storeText(file, QStringLiteral("0150A"), 16, t.reference) &&
               storeText(file, QStringLiteral("0160A"), 32, t.description);
    return storeText(file, QStringLiteral("0150A"), 16, t.reference) && nameRecords();
}

// Rows of zero or less are skipped. The first invalid row or failed record stops the loop and
// fails the whole build, so no files are returned. A failure while a file closes or the next one
// opens stops it too.
ClieOpBuildResult Builder::build(const QList<ClieOpRow> &rows)
{
    ClieOpBuildResult result;
    if (!IsClieOpAccount(settings.principalAccount.trimmed().toUpper())) {
        result.error = QStringLiteral("Het rekeningnummer van de opdrachtgever \"%1\" is geen bank- of gironummer "
                                      "van 10 posities.")
                           .arg(settings.principalAccount.trimmed());
        return result;
    }
    int sequence = settings.firstSequence;
    if (!startFile(sequence)) {
        result.error = error;
        return result;
    }
    for (const ClieOpRow &row : rows) {
        if (row.amount <= Money())
            continue;
        Transaction transaction;
        if (!transactionOf(row, &transaction))
            break;
        // Rolls over before a transaction when the current file already has one and five more
        // records would reach recordLimit. With recordLimit 100, a file holding 95 records is
        // closed first.
        if (files.last().transactions > 0 && files.last().records.size() + 5 >= settings.recordLimit) {
            sequence = NextClieOpSequence(sequence);
            if (!finishFile() || !startFile(sequence))
                break;
        }
        if (!addTransaction(transaction))
            break;
    }
    if (error.isEmpty())
        finishFile();
    result.error = error;
    result.ok = error.isEmpty();
    if (result.ok)
        result.files = files;
    return result;
}

} // namespace

// Files come back only when ok. noTransactions is copied so the caller can show its own message.
ClieOpBuildResult BuildClieOpFiles(const ClieOpBuildSettings &settings, const QList<ClieOpRow> &rows)
{
    Builder builder(settings);
    ClieOpBuildResult result = builder.build(rows);
    result.noTransactions = builder.noTransactions;
    return result;
}

// toLatin1 is enough because ClieOpText leaves only ASCII in the records.
QByteArray ClieOpFileBytes(const QStringList &records)
{
    QByteArray bytes;
    bytes.reserve(records.size() * (recordWidth + 2));
    for (const QString &record : records)
        bytes += record.toLatin1() + "\r\n";
    return bytes;
}

// Upper-cases, turns control characters and DEL into spaces, then encodes as US-ASCII. The first
// character that cannot be encoded is reported through refused, and the call returns false.
bool ClieOpText(const QString &text, QString *out, QString *refused)
{
    static CodePageEncoder ascii("US-ASCII");
    QString upper = text.toUpper();
    for (QChar &c : upper)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u' ';
    QByteArray bytes;
    if (!ascii.encode(upper, &bytes, refused))
        return false;
    *out = QString::fromLatin1(bytes).toUpper();
    return true;
}

// Reads the ASCII digits at the start of the last nine characters. P123456789 gives 123456789,
// 12345678X gives 12345678, and text that starts with a non-digit gives 0.
qint64 AccountHashPart(const QString &account)
{
    const QString last = account.right(9);
    int digits = 0;
    while (digits < last.size() && last.at(digits).isDigit() && last.at(digits).unicode() < 0x80)
        ++digits;
    return digits == 0 ? 0 : last.left(digits).toLongLong();
}

// The sum is kept below 10^10: 9999999999 plus 2 gives 1.
qint64 AddToAccountHash(qint64 hash, qint64 part)
{
    return (hash + part) % hashModulus;
}

// Reads at most six leading ASCII digits after trimming, which keeps the value well inside int:
// "12abc" gives 12, and "abc" gives 0.
int ParseAccountHolderStatus(const QString &text)
{
    const QString trimmed = text.trimmed();
    int digits = 0;
    while (digits < trimmed.size() && digits < 6 && trimmed.at(digits).isDigit() && trimmed.at(digits).unicode() < 0x80)
        ++digits;
    return digits == 0 ? 0 : trimmed.left(digits).toInt();
}

// Exactly ten digits, or an upper-case 'P' and nine digits. Callers upper-case the account first.
bool IsClieOpAccount(const QString &account)
{
    static const QRegularExpression form(QStringLiteral("^(P[0-9]{9}|[0-9]{10})$"));
    return form.match(account).hasMatch();
}

// Wraps 99 to 0, which keeps the sequence to two digits in the file id.
int NextClieOpSequence(int sequence)
{
    return (sequence + 1) % 100;
}

// Wraps 999 to 1, so disk 0 is never produced.
int NextClieOpDiskNumber(int diskNumber)
{
    return diskNumber + 1 > 999 ? 1 : diskNumber + 1;
}

// Disk 7 gives CLIEOP03.007.
QString ClieOpFileName(int diskNumber)
{
    return QStringLiteral("CLIEOP03.") + QString::number(diskNumber).rightJustified(3, u'0');
}

// Text for placeholder @NN, with most items padded to a fixed width so the letter's columns line
// up. Items 7 and 16 are the last 5 and 7 digits of the zero-padded ten-digit hash. Numbers
// outside 1..16 give empty text.
QString ClieOpLetterItems::item(int n) const
{
    const QString hashText = QString::number(hash).rightJustified(10, u'0');
    switch (n) {
    case 1:
        return clubName.leftJustified(30, u' ');
    case 2:
        return clubPlace.leftJustified(20, u' ');
    case 3:
        return processingDate.toString(QStringLiteral("dd-MM-yyyy"));
    case 4:
        return QString::number(transactions).rightJustified(7, u' ');
    case 5:
        return total.toString().replace(u'.', u',').rightJustified(12, u' ');
    case 6:
        return principalAccount;
    case 7:
        return hashText.right(5);
    case 8:
        return fileName;
    case 9:
        return fileId.leftJustified(7, u' ');
    case 10:
        return QStringLiteral("  1");
    case 11:
        return today.toString(QStringLiteral("dd-MM-yyyy"));
    case 12:
        return (kind == ClieOpKind::Collection ? QStringLiteral("incasso") : QStringLiteral("betalingen"))
            .leftJustified(10, u' ');
    case 13:
        return clubPostcode.leftJustified(7, u' ');
    case 14:
        return clubAddress.leftJustified(30, u' ');
    case 15:
        return directory;
    case 16:
        return hashText.right(7);
    default:
        return QString();
    }
}

// Each '@' followed by two digits from 01 to 16 is replaced in place, and any other '@' stays as
// it is. Short lines are padded first.
QStringList FillLetterTemplate(const QStringList &lines, const ClieOpLetterItems &items)
{
    QStringList filled;
    filled.reserve(lines.size());
    for (QString line : lines) {
        qsizetype at = 0;
        while ((at = line.indexOf(u'@', at)) >= 0) {
            const QString digits = line.mid(at + 1, 2);
            bool numeric = digits.size() == 2 && digits.at(0).isDigit() && digits.at(1).isDigit();
            const int n = numeric ? digits.toInt() : 0;
            if (n < 1 || n > 16) {
                ++at;
                continue;
            }
            const QString item = items.item(n);
            // The item overwrites at least the three characters "@NN" and as many more as it is
            // long, without shifting the rest of the line. The 7-character item 4 replaces "@04"
            // and the next four characters.
            const qsizetype width = std::max<qsizetype>(item.size(), 3);
            if (line.size() < at + width)
                line = line.leftJustified(at + width, u' ');
            line.replace(at, width, item.leftJustified(width, u' '));
            at += width;
        }
        filled.append(line);
    }
    return filled;
}
