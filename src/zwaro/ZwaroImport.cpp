/*
 * Reads the federation's return file and writes its data onto the matching members, all inside one
 * database transaction. Each Latin-1 line is split on tabs by SplitZwaroReturnLine, parsed into
 * ZwaroReturnValues by ReadZwaroReturnValues, and matched to a member by Matcher, which tries
 * lettered steps in a fixed order until one finds someone or fails. A matched member is read with
 * readMember, changed by applyLine and written by MemberWriter under a savepoint for that line;
 * when its address moved, followHousehold then redoes the households. Lines that cannot be read,
 * matched or saved go to a log with their reason, while a database failure rolls everything back.
 * The log is written before the commit, so a log that cannot be written also leaves the database
 * unchanged.
 */
#include "ZwaroImport.h"

#include "ZwaroExport.h"

#include "members/Households.h"
#include "members/MemberColumns.h"
#include "members/MemberQueries.h"
#include "members/MemberWriter.h"
#include "shared/CodePages.h"
#include "shared/TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The reason given for a line too short to read and for a line that no step matched.
const QString unknownMember = QStringLiteral("lid onbekend");

// The seven columns by which a member is recognised without a key.
const QString addressCondition =
    QStringLiteral("COALESCE(L.NAAM, '') = ? AND COALESCE(L.VOORLETTERS, '') = ? AND COALESCE(L.POSTCODE, '') = ? "
                   "AND L.HUISNUMMER IS NOT DISTINCT FROM ? AND COALESCE(L.TOEVOEGING, '') = ? "
                   "AND COALESCE(L.GESLACHT, '') = ?");
// Limits a step to members that have an EXTLEDEN row.
const QString hasExtraRow = QStringLiteral("EXISTS (SELECT 1 FROM EXTLEDEN E WHERE E.RECORD_ID = L.RECORD_ID)");

// A typed null, so that a line without a house number binds NULL as its parameter.
QVariant houseNumberValue(const ZwaroReturnValues &values)
{
    return values.houseNumber ? QVariant(*values.houseNumber) : QVariant(QMetaType::fromType<int>());
}

QVariant birthDateValue(const ZwaroReturnValues &values)
{
    return values.birthDate.isValid() ? QVariant(values.birthDate) : QVariant(QMetaType::fromType<QDate>());
}

QVariantList addressValues(const ZwaroReturnValues &values)
{
    return {values.surname, values.initials, values.postcode, houseNumberValue(values), values.suffix, values.gender};
}

// The members a query finds, with the columns after RECORD_ID.
struct Candidate
{
    qint64 recordId = 0;
    QString initials;
    QDate birthDate;
};

// Runs sql with the bound values in order. A query with more than two columns also fills initials
// and birth date, for stepE and stepF. On failure the database error goes to error and nullopt is
// returned, which the caller treats as a failed step rather than as no members.
std::optional<QList<Candidate>> candidates(Connection &connection, const QString &sql, const QVariantList &bound,
                                           QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &value : bound)
        query.addBindValue(value);
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    QList<Candidate> found;
    while (query.next()) {
        Candidate candidate;
        candidate.recordId = query.value(0).toLongLong();
        if (query.record().count() > 2) {
            candidate.initials = query.value(1).toString();
            candidate.birthDate = query.value(2).toDate();
        }
        found << candidate;
    }
    return found;
}

// Uses the same ddMMyyyy form the export writes, so stepE and stepF can compare it with the text
// as it came from the file. An invalid date gives empty text, which matches a line without a birth
// date.
QString birthText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("ddMMyyyy")) : QString();
}

// Whether the reference is a whole record id: shorter than the export's
// field, or the id of exactly one member that no longer id could have been
// cut to.
std::optional<bool> isWholeReference(Connection &connection, const QString &reference, QString *error)
{
    // Only five digits fit after "@" in the export's six-character reference.
    static constexpr int referenceDigits = 5;
    if (reference.size() < referenceDigits)
        return true;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Counts members with a larger id whose decimal text begins with the reference. For "12345", a
    // member 123456 counts, so the reference may have been cut and step a is skipped; zero means
    // the reference is the whole id.
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM LEDEN WHERE RECORD_ID > ? AND "
                                 "CAST(RECORD_ID AS VARCHAR(20)) STARTING WITH ?"));
    query.addBindValue(reference.toLongLong());
    query.addBindValue(reference);
    if (!query.exec() || !query.next()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    return query.value(0).toInt() == 0;
}

// At most 18 digits, so toLongLong on the reference cannot overflow.
bool isDigits(const QString &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// Tries the match steps for one return line in order and keeps the outcome of the first step that
// decides. match starts in its default state and is returned unchanged when no step decides.
class Matcher
{
public:
    Matcher(Connection &connection, const ZwaroReturnValues &values)
        : connection(connection)
        , values(values)
    {}

    // Step a uses the record id of an "@" reference and b the federation number, except for
    // registrations and confirmations. Step c uses the seven columns among members with an
    // EXTLEDEN row, except for confirmations. Steps d, e and f run only for confirmations, and g
    // uses the surname with the member number of a reference without "@".
    ZwaroMatch run()
    {
        if (values.recordMode && isDigits(values.reference)) {
            // A database error here stops the match without setting a step letter.
            const std::optional<bool> whole = isWholeReference(connection, values.reference, &match.error);
            if (!whole)
                return failed();
            if (*whole &&
                step('a', QStringLiteral("SELECT L.RECORD_ID FROM LEDEN L WHERE L.RECORD_ID = ? AND ") + hasExtraRow,
                     {values.reference.toLongLong()}))
                return match;
        }
        if (!values.isRegistration() && !values.isConfirmation() && !values.federationNumber.isEmpty() &&
            step('b',
                 QStringLiteral("SELECT L.RECORD_ID FROM EXTLEDEN E JOIN LEDEN L ON (L.RECORD_ID = E.RECORD_ID) "
                                "WHERE E.EXTRA7 = ?"),
                 {values.federationNumber.toInt()}))
            return match;
        const QString sevenColumns = QStringLiteral("SELECT L.RECORD_ID FROM LEDEN L WHERE ") + addressCondition +
                                     QStringLiteral(" AND L.GEBOREN IS NOT DISTINCT FROM ?");
        QVariantList seven = addressValues(values);
        seven << birthDateValue(values);
        if (!values.isConfirmation() && step('c', sevenColumns + QStringLiteral(" AND ") + hasExtraRow, seven))
            return match;
        if (values.isConfirmation()) {
            if (step('d', sevenColumns, seven) || stepE() || stepF())
                return match;
        }
        // LIDNR is compared right-justified to ten characters, so reference "123" is looked up as
        // seven blanks followed by "123".
        if (!values.recordMode && !values.reference.isEmpty() &&
            step('g',
                 QStringLiteral("SELECT L.RECORD_ID FROM LEDEN L WHERE COALESCE(L.NAAM, '') = ? AND L.LIDNR = ? AND ") +
                     hasExtraRow,
                 {values.surname, values.reference.rightJustified(10, u' ')}))
            return match;
        // Reached when no step found a member.
        return match;
    }

private:
    ZwaroMatch failed()
    {
        match.outcome = ZwaroMatch::Outcome::Failed;
        return match;
    }

    // Whether the step decided: it found one member, several, or failed.
    bool step(char name, const QString &sql, const QVariantList &bound)
    {
        // A query error decides the match as Failed with this step's letter, so no later step
        // runs.
        const std::optional<QList<Candidate>> found = candidates(connection, sql, bound, &match.error);
        if (!found) {
            match.outcome = ZwaroMatch::Outcome::Failed;
            match.step = name;
            return true;
        }
        return decide(name, *found);
    }

    // An empty result lets the next step try. One result is Found and more are Ambiguous with
    // their count; either way recordId is the first candidate's.
    bool decide(char name, const QList<Candidate> &found)
    {
        if (found.isEmpty())
            return false;
        match.step = name;
        match.candidates = int(found.size());
        match.outcome = found.size() == 1 ? ZwaroMatch::Outcome::Found : ZwaroMatch::Outcome::Ambiguous;
        match.recordId = found.first().recordId;
        return true;
    }

    // Six columns, and the birth date as it came from the file.
    bool stepE()
    {
        // Uses the same six columns as step c, but without the birth date in the SQL; the date is
        // compared afterwards as text, so a file date of "2-3-1990" never equals the stored
        // "02031990".
        const std::optional<QList<Candidate>> found = candidates(
            connection,
            QStringLiteral("SELECT L.RECORD_ID, L.VOORLETTERS, L.GEBOREN FROM LEDEN L WHERE ") + addressCondition,
            addressValues(values), &match.error);
        if (!found)
            return failedStep('e');
        QList<Candidate> accepted;
        for (const Candidate &candidate : *found)
            if (birthText(candidate.birthDate) == values.birthText)
                accepted << candidate;
        return decide('e', accepted);
    }

    // Surname and address; the first letter of the initials and the birth
    // date as it came from the file.
    bool stepF()
    {
        const std::optional<QList<Candidate>> found = candidates(
            connection,
            QStringLiteral("SELECT L.RECORD_ID, L.VOORLETTERS, L.GEBOREN FROM LEDEN L WHERE "
                           "COALESCE(L.NAAM, '') = ? AND COALESCE(L.POSTCODE, '') = ? "
                           "AND L.HUISNUMMER IS NOT DISTINCT FROM ? AND COALESCE(L.TOEVOEGING, '') = ? "
                           "AND COALESCE(L.GESLACHT, '') = ?"),
            {values.surname, values.postcode, houseNumberValue(values), values.suffix, values.gender}, &match.error);
        if (!found)
            return failedStep('f');
        // Compared case-insensitively on the first character; a line without initials accepts no
        // candidate here.
        const QString letter = values.initials.left(1).toUpper();
        QList<Candidate> accepted;
        for (const Candidate &candidate : *found)
            if (!letter.isEmpty() && candidate.initials.trimmed().left(1).toUpper() == letter &&
                birthText(candidate.birthDate) == values.birthText)
                accepted << candidate;
        return decide('f', accepted);
    }

    bool failedStep(char name)
    {
        match.outcome = ZwaroMatch::Outcome::Failed;
        match.step = name;
        return true;
    }

    Connection &connection;
    const ZwaroReturnValues &values;
    ZwaroMatch match;
};

// Reads one member through the shared single-member query. A column the result lacks is left null,
// and extra or federation fields enter the row only when the result has them. With no row at all,
// the error is "Lid <id> bestaat niet." unless the query reported an error.
bool readMember(Connection &connection, const MemberFieldDefinitions &definitions, qint64 recordId, MemberRow *row,
                QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(BuildSingleMemberQuery(definitions));
    query.addBindValue(recordId);
    if (!ExecCounted(query) || !query.next()) {
        *error = query.lastError().isValid() ? DatabaseErrorText(query.lastError())
                                             : QStringLiteral("Lid %1 bestaat niet.").arg(recordId);
        return false;
    }
    const QSqlRecord record = query.record();
    for (int i = 0; i < MemberColumnCount; ++i) {
        const int column = record.indexOf(MemberColumns()[size_t(i)].name);
        row->columns[size_t(i)] = column >= 0 ? query.value(column) : QVariant();
    }
    for (const MemberFieldDefinition &extra : definitions.extra)
        if (const int column = record.indexOf(extra.name); column >= 0)
            row->extra.insert(extra.name, query.value(column));
    for (const MemberFieldDefinition &federation : definitions.federation)
        if (const int column = record.indexOf(federation.name); column >= 0)
            row->federation.insert(federation.name, query.value(column));
    return true;
}

// An empty value from the file never clears what is stored.
void setIfFilled(MemberRow &row, Lid column, const QString &value)
{
    if (!value.isEmpty())
        row[column] = value;
}

void setExtraIfFilled(MemberRow &row, const char *column, const QVariant &value, bool filled)
{
    if (filled)
        row.extra.insert(QString::fromLatin1(column), value);
}

// The federation's data of the line, on the member as read.
void applyLine(MemberRow &row, const ZwaroReturnValues &values)
{
    // A confirmation only sets the federation number column and BONDSLID to -1; every other value
    // on the line is ignored.
    if (values.isConfirmation()) {
        setIfFilled(row, Lid::BONDSNUMMER, values.federationNumber);
        row[Lid::BONDSLID] = -1;
    } else {
        setExtraIfFilled(row, "EXTRA7", values.federationNumber.toInt(), !values.federationNumber.isEmpty());
        // A new surname first clears the stored prefix, and the file's prefix, if filled, is set
        // just below, so an old prefix never stays with a new surname.
        if (!values.surname.isEmpty()) {
            row[Lid::NAAM] = values.surname;
            row[Lid::TUSSENVOEGSEL] = QString();
        }
        setIfFilled(row, Lid::VOORLETTERS, values.initials);
        setIfFilled(row, Lid::TUSSENVOEGSEL, values.prefix);
        setIfFilled(row, Lid::EXTRANAAM, values.extraName);
        setIfFilled(row, Lid::STRAAT, values.street);
        // The suffix is only touched together with a house number: it is cleared, then set from
        // the file when filled.
        if (values.houseNumber) {
            row[Lid::HUISNUMMER] = *values.houseNumber;
            row[Lid::TOEVOEGING] = QString();
            setIfFilled(row, Lid::TOEVOEGING, values.suffix);
        }
        setIfFilled(row, Lid::POSTCODE, values.postcode);
        setIfFilled(row, Lid::PLAATS, values.place);
        setExtraIfFilled(row, "EXTRA1", values.countryCode, !values.countryCode.isEmpty());
        setIfFilled(row, Lid::TELEFOON, values.telephone);
        // Only a mobile number starting with "06" is taken over.
        if (values.mobile.startsWith(QLatin1String("06")))
            row[Lid::TELMOBIEL] = values.mobile;
        setIfFilled(row, Lid::GESLACHT, values.gender);
        if (values.birthDate.isValid())
            row[Lid::GEBOREN] = values.birthDate;
        setExtraIfFilled(row, "EXTRA3", values.singles, !values.singles.isEmpty());
        setExtraIfFilled(row, "EXTRA4", values.doubles, !values.doubles.isEmpty());
        setExtraIfFilled(row, "EXTRA5", values.photoNumber, !values.photoNumber.isEmpty());
    }
    // The federation has the member's data now: nothing is pending for it.
    row[Lid::GEWIJZIGD] = 0;
}

// Postcode and house number must match exactly; the suffix is compared regardless of case.
bool sameResidence(const MemberRow &a, const MemberRow &b)
{
    return a.text(Lid::POSTCODE) == b.text(Lid::POSTCODE) && a[Lid::HUISNUMMER] == b[Lid::HUISNUMMER] &&
           a.text(Lid::TOEVOEGING).toUpper() == b.text(Lid::TOEVOEGING).toUpper();
}

// The main resident of the member's new address and of the one it left.
bool followHousehold(Connection &connection, const MemberRow &row, const MemberRow &old, QString *error)
{
    // Nothing is redone when the address did not change. Otherwise the new address and then the
    // old one each get their main resident determined again, using the member's HISTORIE value.
    if (sameResidence(row, old))
        return true;
    for (const MemberRow *address : {&row, &old})
        if (!DetermineMainResident(connection, address->text(Lid::POSTCODE),
                                   (*address)[Lid::HUISNUMMER].isNull() ? QString()
                                                                        : (*address)[Lid::HUISNUMMER].toString(),
                                   address->text(Lid::TOEVOEGING), int(address->number(Lid::HISTORIE)), nullptr, error))
            return false;
    return true;
}

// Used for the savepoint statements, which take no parameters; the caller reads the error from the
// database handle.
bool exec(Connection &connection, const QString &sql)
{
    QSqlQuery query = connection.query();
    return query.exec(sql);
}

// The file is read as Latin-1. A final empty piece left by a trailing line feed is dropped and a
// CR before each LF is removed, so both CR LF and LF files work. An empty file gives no lines.
std::optional<QStringList> readLines(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("Het importbestand %1 kan niet worden geopend: %2").arg(fileName, file.errorString());
        return std::nullopt;
    }
    const QString text = QString::fromLatin1(file.readAll());
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(u'\r'))
            line.chop(1);
    return lines;
}

} // namespace

// Lines under ten characters are refused. Fields are trimmed and padded with empty ones up to
// ZwaroReturnFieldCount, and any extra fields are kept.
std::optional<QStringList> SplitZwaroReturnLine(const QString &line)
{
    if (line.size() < 10)
        return std::nullopt;
    QStringList fields = line.split(u'\t');
    for (QString &field : fields)
        field = field.trimmed();
    while (fields.size() < ZwaroReturnFieldCount)
        fields << QString();
    return fields;
}

// Field numbers below are 1-based, and fields 1, 15 and 17 are not read. values is only written
// when every check passes.
bool ReadZwaroReturnValues(const QStringList &fields, ZwaroReturnValues *values, QString *reason)
{
    const auto field = [&fields](int number) { return fields.value(number - 1); };
    ZwaroReturnValues read;
    read.federationNumber = field(2);
    read.code = field(3);
    read.surname = field(4);
    read.extraName = field(5);
    read.prefix = field(6);
    read.initials = field(7);
    read.street = field(8);
    read.suffix = field(10);
    // A six-character postcode such as "1234ab" passes the check through toUpper and becomes "1234
    // ab", its letters left as they were.
    read.postcode = field(11);
    // Only four digits directly followed by two letters get their blank.
    if (read.postcode.size() == 6 && IsDutchPostcode(read.postcode.toUpper(), 6))
        read.postcode = read.postcode.left(4) + u' ' + read.postcode.mid(4);
    read.place = field(12);
    read.countryCode = field(13);
    read.telephone = field(14);
    read.mobile = field(16);
    read.gender = field(18);
    // Gender codes "1" and "2" become "M" and "V"; any other single character passes unchanged.
    if (read.gender == QLatin1String("1"))
        read.gender = QStringLiteral("M");
    else if (read.gender == QLatin1String("2"))
        read.gender = QStringLiteral("V");
    read.birthText = field(19);
    read.singles = field(20);
    read.doubles = field(21);
    read.photoNumber = field(22);
    read.reference = field(23);
    // An "@" reference switches to record mode: the rest is taken as a record id by step a instead
    // of a member number by step g.
    if (read.reference.startsWith(u'@')) {
        read.recordMode = true;
        read.reference = read.reference.mid(1);
    }
    if (!field(9).isEmpty()) {
        bool ok = false;
        read.houseNumber = field(9).toInt(&ok);
        if (!ok) {
            *reason = QStringLiteral("huisnummer \"%1\" is geen getal").arg(field(9));
            return false;
        }
    }
    // Confirmations skip this check, because applyLine stores their federation number as text in
    // BONDSNUMMER.
    if (!read.isConfirmation() && !read.federationNumber.isEmpty()) {
        bool ok = false;
        read.federationNumber.toInt(&ok);
        if (!ok) {
            *reason = QStringLiteral("bondsnummer \"%1\" is geen getal").arg(read.federationNumber);
            return false;
        }
    }
    if (!read.birthText.isEmpty()) {
        QString dated = read.birthText;
        // "02031990" becomes "02-03-1990" before parsing, while a date that already has dashes,
        // like "2-3-1990", is parsed as it is.
        if (!dated.contains(u'-'))
            dated = dated.left(2) + u'-' + dated.mid(2, 2) + u'-' + dated.mid(4);
        read.birthDate = QDate::fromString(dated, QStringLiteral("d-M-yyyy"));
        if (!read.birthDate.isValid()) {
            *reason = QStringLiteral("geboortedatum \"%1\" is geen datum").arg(read.birthText);
            return false;
        }
    }
    // Reached only after the mapping above, so any value longer than one character is unknown.
    if (read.gender.size() > 1) {
        *reason = QStringLiteral("geslacht \"%1\" is onbekend").arg(read.gender);
        return false;
    }
    *values = read;
    return true;
}

ZwaroMatch MatchZwaroReturnLine(Connection &connection, const ZwaroReturnValues &values)
{
    return Matcher(connection, values).run();
}

QString ZwaroReturnFile(const QString &folder, const QString &clubNumber)
{
    return QDir(folder).filePath(QStringLiteral("Ret") + clubNumber + QStringLiteral(".txt"));
}

QString ZwaroReturnLogFile(const QString &importFile, const QString &clubNumber)
{
    return QFileInfo(importFile).absoluteDir().filePath(QStringLiteral("RetLog") + clubNumber + QStringLiteral(".txt"));
}

QString ZwaroImportSummary(const ZwaroImportResult &result)
{
    QString summary;
    if (!result.ok)
        summary = result.error + QStringLiteral("\n");
    return summary + QStringLiteral("ZWARO import afgerond. \n") + QString::number(result.processed) +
           QStringLiteral(" records verwerkt.\n") + QString::number(result.rejected) +
           QStringLiteral(" records afgekeurd.");
}

// One transaction covers the whole file. Each line either counts as processed, goes to the log, or
// stops the import and rolls everything back.
ZwaroImportResult RunZwaroImport(Connection &connection, const ZwaroImportOptions &options)
{
    ZwaroImportResult result;
    // Only processed is reset; rejected keeps its count.
    const auto fail = [&result](const QString &error) {
        result.ok = false;
        result.error = error;
        result.processed = 0;
        return result;
    };
    const QString fileName = StripQuotes(options.file.trimmed());
    // The log is placed beside the import file, whichever folder that is.
    result.logFile = ZwaroReturnLogFile(fileName, options.clubNumber);
    QString error;
    const std::optional<QStringList> lines = readLines(fileName, &error);
    if (!lines)
        return fail(error);

    QByteArray log;
    CodePageEncoder encoder("ISO-8859-1");
    // The reason is appended directly after the line text, and the pair is written in ISO-8859-1
    // ending in CR LF.
    const auto reject = [&](const QString &line, const QString &reason) {
        QByteArray bytes;
        encoder.encode(line + reason, &bytes);
        log += bytes + "\r\n";
        ++result.rejected;
    };

    // Read before the transaction starts, and shared by readMember and the writer.
    const MemberFieldDefinitions definitions = ReadMemberFieldDefinitions(connection);
    Transaction transaction(connection);
    if (!transaction.isActive())
        return fail(QStringLiteral("De import kan niet beginnen: ") +
                    DatabaseErrorText(connection.database().lastError()));
    MemberWriter writer(connection, definitions);
    int lineNumber = 0;
    for (const QString &line : *lines) {
        ++lineNumber;
        // Rolls back every earlier line too and reports the line number where the import stopped.
        const auto stopped = [&](const QString &reason) {
            transaction.rollback();
            return fail(QStringLiteral("De import is afgebroken bij regel %1; er is niets vastgelegd.\n%2")
                            .arg(lineNumber)
                            .arg(reason));
        };
        const std::optional<QStringList> fields = SplitZwaroReturnLine(line);
        ZwaroReturnValues values;
        QString reason;
        if (!fields) {
            reject(line, unknownMember);
            continue;
        }
        if (!ReadZwaroReturnValues(*fields, &values, &reason)) {
            reject(line, QStringLiteral("regel onjuist: ") + reason);
            continue;
        }
        // Only a database error stops the import; a member that is not found, or found more than
        // once, is logged and skipped.
        const ZwaroMatch match = MatchZwaroReturnLine(connection, values);
        if (match.outcome == ZwaroMatch::Outcome::Failed)
            return stopped(match.error);
        if (match.outcome == ZwaroMatch::Outcome::NotFound) {
            reject(line, unknownMember);
            continue;
        }
        if (match.outcome == ZwaroMatch::Outcome::Ambiguous) {
            reject(line, QStringLiteral("lid niet eenduidig: %1 leden gevonden").arg(match.candidates));
            continue;
        }
        MemberRow old;
        if (!readMember(connection, definitions, match.recordId, &old, &error))
            return stopped(error);
        MemberRow row = old;
        applyLine(row, values);
        // The savepoint lets a refused write be undone without losing the lines already stored in
        // the transaction.
        if (!exec(connection, QStringLiteral("SAVEPOINT ZWARO_REGEL")))
            return stopped(DatabaseErrorText(connection.database().lastError()));
        if (!writer.update(row, old, MemberWriteRules())) {
            const MemberWriteError kind = writer.error();
            // A lock or a change made elsewhere stops the import, while other write errors only
            // reject this line.
            if (kind == MemberWriteError::Locked || kind == MemberWriteError::ChangedElsewhere)
                return stopped(MemberWriteMessage(kind, writer.errorText()));
            // If the partial write cannot be undone, the whole import stops.
            if (!exec(connection, QStringLiteral("ROLLBACK TO SAVEPOINT ZWARO_REGEL")))
                return stopped(MemberWriteMessage(kind, writer.errorText()));
            reject(line, QStringLiteral("niet opgeslagen: ") + MemberWriteMessage(kind, writer.errorText()));
            continue;
        }
        // Runs only after a successful write; if it fails, the import stops.
        if (!followHousehold(connection, row, old, &error))
            return stopped(error);
        ++result.processed;
    }
    // The log is written before the commit, even when it is empty, so a log that cannot be written
    // rolls back the whole import.
    QSaveFile logFile(result.logFile);
    if (!logFile.open(QIODevice::WriteOnly) || logFile.write(log) != log.size() || !logFile.commit()) {
        transaction.rollback();
        return fail(QStringLiteral("Het logbestand %1 kan niet worden geschreven; er is niets vastgelegd.")
                        .arg(result.logFile));
    }
    // A failed commit reports the database error; by then the log file has already been replaced.
    if (!transaction.commit())
        return fail(QStringLiteral("De import kon niet worden vastgelegd: ") +
                    DatabaseErrorText(connection.database().lastError()));
    result.ok = true;
    return result;
}
