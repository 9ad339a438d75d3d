/*
 * Turns each changed member into a fixed-width ISO-8859-1 line for the federation, and sorts the
 * lines into an export file and a log of refused records. RunZwaroExport reads the members with
 * changedMembersQuery. BuildZwaroExportRecord maps their columns onto a ZwaroExportRecord,
 * ZwaroExportLine lays the fields out by the lineFields table, and ValidateExportRecord applies
 * the federation's rules in order. A line that cannot be encoded, or that breaks a rule, goes to
 * the log with its reason; every other line goes to the export file. Both files are QSaveFile
 * objects, so neither replaces the old file until the run reaches its commits.
 */
#include "ZwaroExport.h"

#include "shared/CodePages.h"
#include "shared/TextRules.h"

#include <QDir>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace {

// Both the export line and the log's messages are encoded in this code page, and it is named in
// the refusal text for a character it lacks.
const char *const fileCodePage = "ISO-8859-1";
// Every line of both files ends in CR LF.
const QByteArray lineEnd("\r\n");

// The changed members, with their extra columns. A member the federation does
// not know yet (-1 and a federation member) counts as a change.
const QString changedMembersQuery =
    QStringLiteral("SELECT L.RECORD_ID, L.GEWIJZIGD, L.NAAM, L.EXTRANAAM, L.TUSSENVOEGSEL, L.VOORLETTERS, L.STRAAT, "
                   "L.HUISNUMMER, L.TOEVOEGING, L.POSTCODE, L.PLAATS, L.TELEFOON, L.GESLACHT, L.GEBOREN, "
                   "E.EXTRA1, E.EXTRA3, E.EXTRA4, E.EXTRA5, E.EXTRA7 "
                   "FROM LEDEN L LEFT JOIN EXTLEDEN E ON (L.RECORD_ID = E.RECORD_ID) "
                   "WHERE L.GEWIJZIGD IN (1, 2, 3) OR (L.GEWIJZIGD = -1 AND L.BONDSLID = -1) "
                   "ORDER BY L.RECORD_ID");

// Left pads with blanks after the text and Right pads before it; Unpadded only cuts. All three cut
// text that is longer than the width.
enum class Align { Left, Right, Unpadded };

// One fixed-width field of the line: the record member its text comes from, its width in bytes,
// its alignment, and the name used in a refusal message.
struct LineField
{
    const QString ZwaroExportRecord::*value;
    int width;
    Align align;
    const char *name;
};

// Fields in the order they appear on the line. The widths add up to 187, ZwaroLineLength, when the
// club number has its full five characters. The entry with a null member writes a single blank
// between the international postcode and the gender.
const LineField lineFields[] = {
    {&ZwaroExportRecord::clubNumber, 5, Align::Unpadded, "Verenigingsnummer"},
    {&ZwaroExportRecord::federationNumber, 8, Align::Left, "Bondsnummer"},
    {&ZwaroExportRecord::mutationCode, 1, Align::Left, "Mutatiecode"},
    {&ZwaroExportRecord::surname, 25, Align::Left, "NAAM"},
    {&ZwaroExportRecord::extraName, 15, Align::Left, "EXTRANAAM"},
    {&ZwaroExportRecord::prefix, 10, Align::Left, "TUSSENVOEGSEL"},
    {&ZwaroExportRecord::initials, 8, Align::Left, "VOORLETTERS"},
    {&ZwaroExportRecord::street, 25, Align::Left, "STRAAT"},
    {&ZwaroExportRecord::houseNumber, 5, Align::Right, "HUISNUMMER"},
    {&ZwaroExportRecord::suffix, 5, Align::Left, "TOEVOEGING"},
    {&ZwaroExportRecord::dutchPostcode, 6, Align::Left, "POSTCODE"},
    {&ZwaroExportRecord::place, 25, Align::Left, "PLAATS"},
    {&ZwaroExportRecord::countryCode, 2, Align::Left, "Landcode"},
    {&ZwaroExportRecord::telephone, 11, Align::Left, "TELEFOON"},
    {&ZwaroExportRecord::internationalPostcode, 7, Align::Left, "POSTCODE"},
    {nullptr, 1, Align::Left, ""},
    {&ZwaroExportRecord::gender, 1, Align::Left, "GESLACHT"},
    {&ZwaroExportRecord::birthDate, 8, Align::Left, "GEBOREN"},
    {&ZwaroExportRecord::singles, 2, Align::Left, "Speelsterkte enkel"},
    {&ZwaroExportRecord::doubles, 2, Align::Left, "Speelsterkte dubbel"},
    {&ZwaroExportRecord::photoNumber, 9, Align::Left, "Fotonummer"},
    {&ZwaroExportRecord::reference, 6, Align::Left, "Recordverwijzing"},
};

// Right-aligned text is padded before it is cut, so "12" in the house number's width of 5 becomes
// "   12". Text that is too long keeps its first width bytes, never its last.
QByteArray fitted(QByteArray bytes, int width, Align align)
{
    if (align == Align::Right && bytes.size() < width)
        bytes.prepend(QByteArray(width - bytes.size(), ' '));
    if (bytes.size() > width)
        bytes.truncate(width);
    if (align == Align::Left && bytes.size() < width)
        bytes.append(QByteArray(width - bytes.size(), ' '));
    return bytes;
}

// The text as a signed 32-bit integer, as the federation reads numbers.
std::optional<qint64> readNumber(const QString &text)
{
    // A single leading sign is allowed; empty text or a lone sign has no digits after it and is
    // refused.
    int start = 0;
    if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+'))
        start = 1;
    if (start >= text.size())
        return std::nullopt;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return std::nullopt;
    // Every character after the sign is a digit by now, so toLongLong can only fail on overflow;
    // the range check then keeps the value within 32 bits and refuses, for example, "2147483648".
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < -2147483648LL || number > 2147483647LL)
        return std::nullopt;
    return number;
}

bool isNumeric(const QString &text)
{
    return readNumber(text).has_value();
}

bool isCapital(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// Empty text, zero and any value outside 1 to 9 are refused; "+5" passes because readNumber
// accepts the sign.
bool isPlayingStrength(const QString &text)
{
    const std::optional<qint64> number = readNumber(text);
    return number && *number >= 1 && *number <= 9;
}

// The query also selects members with GEWIJZIGD -1, and they are exported with code "2". A null
// value gives an empty code, which ValidateExportRecord refuses for its length.
QString mutationCode(const QVariant &gewijzigd)
{
    const QString code = gewijzigd.isNull() ? QString() : gewijzigd.toString().trimmed();
    return code == QLatin1String("-1") ? QStringLiteral("2") : code;
}

QString genderCode(const QString &geslacht)
{
    const QString gender = geslacht.trimmed();
    // An unknown gender stays empty, so that a new member without one is
    // refused rather than registered as a woman.
    return gender == QLatin1String("M") || gender == QLatin1String("V") ? gender : QString();
}

// Only a value of exactly eight characters after trimming is used. Any other length leaves the
// federation number empty, which ValidateExportRecord refuses unless the code is "1".
QString federationNumber(const QVariant &extra7)
{
    const QString text = extra7.isNull() ? QString() : extra7.toString().trimmed();
    return text.size() == 8 ? text : QString();
}

// A short write counts as a failure just like an error, so RunZwaroExport stops on either.
bool writeAll(QSaveFile &file, const QByteArray &bytes)
{
    return file.write(bytes) == bytes.size();
}

} // namespace

// Maps one member's columns onto the record without checking them. The checks are left to
// ValidateExportRecord, so a record that breaks a rule can still be written to the log in full.
ZwaroExportRecord BuildZwaroExportRecord(const ZwaroMember &member, const QString &clubNumber)
{
    ZwaroExportRecord record;
    // Cut to the field's five characters; a shorter number stays short and fails validation.
    record.clubNumber = clubNumber.left(5);
    record.federationNumber = federationNumber(member.extra7);
    record.mutationCode = mutationCode(member.gewijzigd);
    record.surname = member.naam.trimmed();
    record.extraName = member.extranaam.trimmed();
    record.prefix = member.tussenvoegsel.trimmed();
    record.initials = member.voorletters.trimmed();
    record.street = member.straat.trimmed();
    record.houseNumber = member.huisnummer.isNull() ? QString() : member.huisnummer.toString().trimmed();
    record.suffix = member.toevoeging.trimmed();
    const QString postcode = member.postcode.trimmed();
    // A postcode like "1234 AB" goes to the Dutch field without its blank, as "1234AB". Anything
    // else, including "1234AB" without the blank, goes unchanged to the international postcode.
    if (IsDutchPostcode(postcode, 7))
        record.dutchPostcode = postcode.left(4) + postcode.mid(5, 2);
    else
        record.internationalPostcode = postcode;
    record.place = member.plaats.trimmed();
    record.countryCode = member.extra1.trimmed();
    record.telephone = member.telefoon.trimmed();
    record.gender = genderCode(member.geslacht);
    // For 2 March 1990 this gives "02031990"; an invalid date leaves the field empty.
    record.birthDate = member.geboren.isValid() ? member.geboren.toString(QStringLiteral("ddMMyyyy")) : QString();
    record.singles = member.extra3.trimmed();
    record.doubles = member.extra4.trimmed();
    record.photoNumber = member.extra5.trimmed();
    // The import reads an "@" reference back as a record id. The six-character result leaves room
    // for five digits, so id 123456 is written as "@12345", which the import resolves with
    // isWholeReference.
    record.reference = (QStringLiteral("@") + QString::number(member.recordId)).left(6);
    return record;
}

// A fresh encoder is made for each line. Every field is still written after a failure so that the
// log shows the whole line, but only the first refused character's reason is kept in refused.
bool ZwaroExportLine(const ZwaroExportRecord &record, QByteArray *line, QString *refused)
{
    CodePageEncoder encoder(fileCodePage);
    line->clear();
    bool ok = true;
    for (const LineField &field : lineFields) {
        QByteArray bytes;
        if (field.value) {
            QString character;
            if (!encoder.encode((record.*field.value).trimmed(), &bytes, &character)) {
                if (ok && refused)
                    *refused = RefusedCharacterText(character, QString::fromLatin1(field.name),
                                                    QString::fromLatin1(fileCodePage));
                ok = false;
                // The field falls back to its Latin-1 conversion so that the line keeps its layout
                // for the log.
                bytes = (record.*field.value).trimmed().toLatin1();
            }
        }
        // A field without a member has empty bytes, which fitted pads to its single blank.
        line->append(fitted(bytes, field.width, field.align));
    }
    return ok;
}

// The rules are checked in a fixed order and the first one broken decides the message, so a record
// that breaks several rules reports only the earliest.
QString ValidateExportRecord(const ZwaroExportRecord &record)
{
    const QString code = record.mutationCode.trimmed();
    // Code "1" is treated as a registration: it skips the federation number checks and makes
    // surname, initials, house number and gender required.
    const bool registration = code == QLatin1String("1");
    if (code.size() != 1)
        return QStringLiteral("De Mutatiecode moet 1 positie lang zijn");
    if (!isNumeric(code))
        return QStringLiteral("De Mutatiecode moet numeriek zijn");
    if (!QStringLiteral("123").contains(code))
        return QStringLiteral("De Mutatiecode moet 1, 2 of 3 zijn");
    const QString club = record.clubNumber.trimmed();
    if (club.size() != 5)
        return QStringLiteral("Het Verenigingsnummer moet 5 posities lang zijn");
    if (!isNumeric(club))
        return QStringLiteral("Het Verenigingsnummer moet numeriek zijn");
    // For codes "2" and "3" the number must be eight digits, above 10000000, and pass
    // IsElevenProof. readNumber cannot fail here because isNumeric passed just before.
    if (!registration) {
        const QString number = record.federationNumber.trimmed();
        if (number.size() != 8)
            return QStringLiteral("Het Bondsnummer moet 8 posities lang zijn");
        if (!isNumeric(number))
            return QStringLiteral("Het Bondsnummer moet numeriek zijn");
        if (*readNumber(number) <= 10000000)
            return QStringLiteral("Het Bondsnummer moet groter dan 10000000 zijn");
        if (!IsElevenProof(number))
            return QStringLiteral("Het Bondsnummer moet 11-proof zijn");
    }
    if (registration && record.surname.trimmed().isEmpty())
        return QStringLiteral("Achternaam is verplicht bij het aanmelden van een nieuw lid");
    if (registration && record.initials.trimmed().isEmpty())
        return QStringLiteral("Voorletters is verplicht bij het aanmelden van een nieuw lid");
    // Checked for every code, so empty initials pass unless the code is "1".
    if (!IsValidZwaroInitials(record.initials))
        return QStringLiteral("Maximaal 4 voorletters gescheiden- en afgesloten door een punt.");
    const QString houseNumber = record.houseNumber.trimmed();
    if (registration && houseNumber.isEmpty())
        return QStringLiteral("Huisnummer is verplicht bij aanmeldingen");
    // readNumber does not treat empty text as a number, so this check also turns away a record
    // without a house number for every code, not only for registrations.
    if (!isNumeric(houseNumber))
        return QStringLiteral("Huisnummer moet numeriek zijn");
    const QString country = record.countryCode.trimmed();
    // An empty country code counts as a Dutch address.
    const bool dutchAddress = country.isEmpty() || country == QLatin1String("NL");
    const QString dutchPostcode = record.dutchPostcode.trimmed();
    if (registration && dutchAddress && dutchPostcode.isEmpty())
        return QStringLiteral("Bij buitenlandse adressen is landcode verplicht");
    if (!dutchPostcode.isEmpty() && !IsDutchPostcode(dutchPostcode, 6))
        return QStringLiteral("Ongeldige Nederelandse postcode");
    // An international postcode is only accepted with a country code other than empty or "NL". A
    // postcode that was not in the "1234 AB" form lands in this field for Dutch members too.
    if (!record.internationalPostcode.trimmed().isEmpty() && dutchAddress)
        return QStringLiteral("Internationale postcode mag alleen ingevuld worden bij een niet Nederlands adres");
    const QString gender = record.gender.trimmed();
    if (registration && gender != QLatin1String("M") && gender != QLatin1String("V"))
        return QStringLiteral("Geslacht is verplicht bij aanmeldingen en moet de waarde 'M' of 'V' hebben");
    // Playing strengths are optional; when filled, each must be a single value from 1 to 9.
    if (!record.singles.trimmed().isEmpty() && !isPlayingStrength(record.singles.trimmed()))
        return QStringLiteral("Speelsterkte enkel moet numeriek zijn en kan de waarden 1 t/m 9 bevatten.");
    if (!record.doubles.trimmed().isEmpty() && !isPlayingStrength(record.doubles.trimmed()))
        return QStringLiteral("Speelsterkte dubbel moet numeriek zijn en kan de waarden 1 t/m 9 bevatten.");
    if (!record.photoNumber.trimmed().isEmpty() && !IsTwentySixProof(record.photoNumber))
        return QStringLiteral("Fotonummer moet exact 9 posities lang zijn en voldoen aan de 26-proof.");
    return QString();
}

// "1234AB" passes for length 6 and "1234 AB" for length 7. Only the first four characters, the
// blank at position five for length 7, and the last two positions below length are checked, so
// text longer than length is not refused.
bool IsDutchPostcode(const QString &text, int length)
{
    // Lengths below 6 are always refused, and so is text shorter than length.
    if (length < 6 || text.size() < length)
        return false;
    for (int i = 0; i < 4; ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    if (length == 7 && text[4] != u' ')
        return false;
    return isCapital(text[length - 2]) && isCapital(text[length - 1]);
}

// For "12345679" the digits, weighted 1 to 8 from the right, sum to 9+14+18+20+20+18+14+8 = 121.
// That is a multiple of 11, so it passes.
bool IsElevenProof(const QString &text)
{
    if (text.isEmpty() || text[0] == u' ')
        return false;
    const std::optional<qint64> number = readNumber(text);
    if (!number || *number <= 10000000)
        return false;
    // The digits are taken from the parsed number, so a leading sign is not weighed.
    const QString digits = QString::number(*number);
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i)
        sum += (i + 1) * digits[digits.size() - 1 - i].digitValue();
    return sum % 11 == 0;
}

// For "001000025" the first three characters give 1 and the last six give 25; 1 + 25 = 26, so it
// passes.
bool IsTwentySixProof(const QString &text)
{
    const QString photo = text.trimmed();
    if (photo.size() != 9)
        return false;
    // Both parts go through readNumber, so a non-digit in either part makes the check fail.
    const std::optional<qint64> last = readNumber(photo.mid(3, 6));
    const std::optional<qint64> first = readNumber(photo.left(3));
    return last && first && (*last + *first) % 26 == 0;
}

// "A.B." passes. More than four letters, an odd length, a lower-case letter or a missing period is
// refused. Empty text has no pairs and passes.
bool IsValidZwaroInitials(const QString &text)
{
    const QString initials = text.trimmed();
    if (initials.size() > 8 || initials.size() % 2 != 0)
        return false;
    for (int i = 0; i < initials.size(); i += 2)
        if (!isCapital(initials[i]) || initials[i + 1] != u'.')
            return false;
    return true;
}

// "123" becomes "00123". rightJustified does not cut, so a number longer than five characters
// stays whole.
QString ZwaroPaddedClubNumber(const QString &iniNumber)
{
    return iniNumber.trimmed().rightJustified(5, u'0');
}

QString ZwaroClubNumber(const QString &iniNumber, const QString &storedClubNumber)
{
    const QString padded = ZwaroPaddedClubNumber(iniNumber);
    // An empty INI value, or one such as "0", pads to "00000", which selects the stored club
    // number instead.
    return padded == QLatin1String("00000") ? storedClubNumber : padded;
}

QString ZwaroExportFile(const QString &folder, const QString &clubNumber)
{
    return QDir(folder).filePath(QStringLiteral("Exp") + clubNumber + QStringLiteral(".txt"));
}

QString ZwaroExportLogFile(const QString &folder, const QString &clubNumber)
{
    return QDir(folder).filePath(QStringLiteral("ExpLog") + clubNumber + QStringLiteral(".txt"));
}

// When the run stopped, the error takes its own line before the two counts.
QString ZwaroExportSummary(const ZwaroExportResult &result)
{
    QString summary;
    if (!result.ok)
        summary = result.error + QStringLiteral("\n");
    return summary + QString::number(result.exported) + QStringLiteral(" records geexporteerd; \n") +
           QString::number(result.rejected) + QStringLiteral(" records afgekeurd.");
}

// The folder must exist, and both files are opened before the query runs, so a write problem is
// found before any member is read.
ZwaroExportResult RunZwaroExport(Connection &connection, const ZwaroExportOptions &options)
{
    ZwaroExportResult result;
    const QString folder = StripQuotes(options.folder.trimmed());
    // Resets both counts so that a stopped run never reports partial numbers. The QSaveFile
    // objects are not committed on this path, so the old files stay in place.
    const auto fail = [&result](const QString &error) {
        result.ok = false;
        result.error = error;
        result.exported = 0;
        result.rejected = 0;
        return result;
    };
    if (folder.isEmpty() || !QDir(folder).exists())
        return fail(QStringLiteral("De exportmap \"%1\" bestaat niet.").arg(folder));
    result.exportFile = ZwaroExportFile(folder, options.clubNumber);
    result.logFile = ZwaroExportLogFile(folder, options.clubNumber);
    QSaveFile exportFile(result.exportFile);
    QSaveFile logFile(result.logFile);
    if (!exportFile.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Het exportbestand %1 kan niet worden geschreven: %2")
                        .arg(result.exportFile, exportFile.errorString()));
    if (!logFile.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Het logbestand %1 kan niet worden geschreven: %2")
                        .arg(result.logFile, logFile.errorString()));

    QSqlQuery query = connection.query();
    // The rows are read once, in RECORD_ID order, so forward-only reading is enough.
    query.setForwardOnly(true);
    if (!query.exec(changedMembersQuery))
        return fail(QStringLiteral("De gewijzigde leden konden niet worden gelezen.\n") +
                    DatabaseErrorText(query.lastError()));
    while (query.next()) {
        ZwaroMember member;
        member.recordId = query.value(0).toLongLong();
        member.gewijzigd = query.value(1);
        member.naam = query.value(2).toString();
        member.extranaam = query.value(3).toString();
        member.tussenvoegsel = query.value(4).toString();
        member.voorletters = query.value(5).toString();
        member.straat = query.value(6).toString();
        member.huisnummer = query.value(7);
        member.toevoeging = query.value(8).toString();
        member.postcode = query.value(9).toString();
        member.plaats = query.value(10).toString();
        member.telefoon = query.value(11).toString();
        member.geslacht = query.value(12).toString();
        member.geboren = query.value(13).toDate();
        member.extra1 = query.value(14).toString();
        member.extra3 = query.value(15).toString();
        member.extra4 = query.value(16).toString();
        member.extra5 = query.value(17).toString();
        member.extra7 = query.value(18);
        const ZwaroExportRecord record = BuildZwaroExportRecord(member, options.clubNumber);
        QByteArray line;
        QString reason;
        // Validation runs only once the line has been encoded, so an encoding refusal is the
        // reason the log shows.
        if (ZwaroExportLine(record, &line, &reason))
            reason = ValidateExportRecord(record);
        bool written = false;
        if (reason.isEmpty()) {
            written = writeAll(exportFile, line + lineEnd);
            ++result.exported;
        } else {
            QByteArray message;
            CodePageEncoder(fileCodePage).encode(QStringLiteral("Message: ") + reason, &message);
            // The log gets the line itself followed by a "Message: " line with the reason, each
            // ending in CR LF.
            written = writeAll(logFile, line + lineEnd + message + lineEnd);
            ++result.rejected;
        }
        // The message uses the export file's error when it has one, and otherwise the log file's.
        if (!written)
            return fail(
                QStringLiteral("Het schrijven van de exportbestanden is mislukt: ") +
                (exportFile.error() != QFileDevice::NoError ? exportFile.errorString() : logFile.errorString()));
    }
    // query.next() returning false also covers a fetch error, which lastError reveals here.
    if (query.lastError().isValid())
        return fail(QStringLiteral("De gewijzigde leden konden niet worden gelezen.\n") +
                    DatabaseErrorText(query.lastError()));
    query.finish();
    // Neither file received a line, so the caller can show NoChangedRecordsText instead of the
    // counts.
    result.nothingChanged = result.exported == 0 && result.rejected == 0;
    // The files replace their old versions only here; if the export file's commit fails, the log
    // is not committed at all.
    if (!exportFile.commit() || !logFile.commit())
        return fail(QStringLiteral("Het schrijven van de exportbestanden is mislukt: ") +
                    (exportFile.error() != QFileDevice::NoError ? exportFile.errorString() : logFile.errorString()));
    result.ok = true;
    return result;
}
