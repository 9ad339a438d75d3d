/*
 * Imports one dBase file into the member table through a user-made field mapping. ImportTargets
 * reads the LEDEN and EXTLEDEN catalogue types, and CheckImportMapping tests the mapping against
 * them and the file's fields. run then turns each record that is not deleted into a MemberRow,
 * using importValue for the value and assign for the column. It fills defaults, member numbers and
 * head-of-household flags, and writes all rows through one MemberWriter inside one Transaction,
 * which is committed only after the last record.
 */
#include "DmImport.h"

#include "ConversionRules.h"

#include "members/MemberWriter.h"
#include "shared/Connection.h"
#include "shared/MemberRules.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The member fields of the member insert an import may fill, in its order.
const QStringList &memberTargetNames()
{
    // Names missing from LEDEN are dropped by ImportTargets, so this list only fixes the order of
    // the targets.
    static const QStringList names{
        QStringLiteral("LIDNR"),         QStringLiteral("NAAM"),        QStringLiteral("VOORLETTERS"),
        QStringLiteral("TUSSENVOEGSEL"), QStringLiteral("STRAAT"),      QStringLiteral("HUISNUMMER"),
        QStringLiteral("TOEVOEGING"),    QStringLiteral("NUMMER"),      QStringLiteral("POSTCODE"),
        QStringLiteral("PLAATS"),        QStringLiteral("TELEFOON"),    QStringLiteral("TELMOBIEL"),
        QStringLiteral("GESLACHT"),      QStringLiteral("GEBOREN"),     QStringLiteral("BGNUMMER"),
        QStringLiteral("LAND"),          QStringLiteral("LID_SINDS"),   QStringLiteral("BETAALWIJZE"),
        QStringLiteral("TITEL"),         QStringLiteral("EMAIL"),       QStringLiteral("MEMO"),
        QStringLiteral("CONTRIBUTIE"),   QStringLiteral("OPZEGDATUM"),  QStringLiteral("GEMERKT"),
        QStringLiteral("BETAALPER"),     QStringLiteral("BEDRAGCODE"),  QStringLiteral("HOOFDBEW"),
        QStringLiteral("MEDEBEW"),       QStringLiteral("CATEGORIE"),   QStringLiteral("EXTRANAAM"),
        QStringLiteral("HISTORIE"),      QStringLiteral("BONDSLID"),    QStringLiteral("BONDSNUMMER"),
        QStringLiteral("AANMELDDATUM"),  QStringLiteral("AFMELDDATUM"), QStringLiteral("BONDSSTATUS")};
    return names;
}

// The kind of a column after RDB$FIELDS.
ImportFieldKind kindOf(int fieldType, int subType, int scale)
{
    // The type code picks the kind; for the three integer codes a negative scale makes the column
    // Decimal instead.
    switch (fieldType) {
    case 7:
        return scale < 0 ? ImportFieldKind::Decimal : ImportFieldKind::SmallInt;
    case 8:
        return scale < 0 ? ImportFieldKind::Decimal : ImportFieldKind::Integer;
    case 16:
        return scale < 0 ? ImportFieldKind::Decimal : ImportFieldKind::LargeInt;
    case 10:
    case 27:
        return ImportFieldKind::Float;
    case 12:
        return ImportFieldKind::Date;
    case 35:
        return ImportFieldKind::Timestamp;
    case 14:
    case 37:
        return ImportFieldKind::Text;
    case 261:
        // Only sub type 1 counts as Memo; every other sub type of this code is Blob.
        return subType == 1 ? ImportFieldKind::Memo : ImportFieldKind::Blob;
    default:
        return ImportFieldKind::Other;
    }
}

// The declared kinds of a table's columns by name.
bool columnKinds(Connection &connection, const QString &table, QHash<QString, ImportFieldKind> *kinds, QString *error)
{
    // Fills kinds with one entry per column of the table, by trimmed name. An unknown table gives
    // an empty map and true.
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
                                 "COALESCE(F.RDB$FIELD_SCALE, 0) FROM RDB$RELATION_FIELDS RF "
                                 "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                 "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"));
    query.addBindValue(table);
    if (!query.exec()) {
        // error may be null, as ImportTargets allows.
        if (error)
            *error = DatabaseErrorText(query.lastError());
        return false;
    }
    while (query.next())
        kinds->insert(query.value(0).toString(),
                      kindOf(query.value(1).toInt(), query.value(2).toInt(), query.value(3).toInt()));
    return true;
}

// Case-insensitive and linear; -1 when no target has the name.
int targetIndex(const QList<ImportTarget> &targets, const QString &name)
{
    for (int i = 0; i < targets.size(); ++i)
        if (targets[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A DBF value in the form the member writer takes for a field of that kind.
QVariant importValue(const DbfReader &table, int field, ImportFieldKind kind)
{
    // The DBF type letter picks the conversion; the catalogue kind matters only for numbers.
    const char type = table.fields().at(field).type;
    switch (type) {
    case 'D': {
        const QDate date = table.date(field);
        // An invalid date becomes a null value, not an invalid QDate.
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case 'L':
        // True is stored as -1, the same value run gives MEDEBEW and a household head.
        return table.logical(field) ? -1 : 0;
    case 'M':
        return table.memo(field);
    case 'N':
    case 'F':
    case 'I':
    case 'Y': {
        const QString number = table.decimalText(field);
        if (number.isEmpty())
            return {};
        // Decimal and float targets keep the number as text. Integer targets take table.integer,
        // and a number it cannot give becomes null.
        if (kind == ImportFieldKind::Decimal || kind == ImportFieldKind::Float)
            return number;
        const std::optional<qint64> whole = table.integer(field);
        return whole ? QVariant(*whole) : QVariant();
    }
    default:
        // Character and unknown types are trimmed text.
        return table.text(field).trimmed();
    }
}

// A member with every field of the insert reset: texts empty, flags and
// amounts 0, dates and the rest empty.
MemberRow emptyMember()
{
    // Text and memo columns become a non-null empty string, so a field the mapping leaves out is
    // written as "" rather than null.
    MemberRow row;
    for (int i = 0; i < MemberColumnCount; ++i) {
        const MemberColumnKind kind = MemberColumns()[size_t(i)].kind;
        if (kind == MemberColumnKind::Text || kind == MemberColumnKind::Memo)
            row.columns[size_t(i)] = QStringLiteral("");
    }
    for (const Lid zero : {Lid::CONTRIBUTIE, Lid::GEMERKT, Lid::HISTORIE, Lid::BONDSLID, Lid::BONDSSTATUS})
        row[zero] = 0;
    row[Lid::RECORD_ID] = QVariant();
    row[Lid::VERJAARDAG] = QVariant();
    return row;
}

// The address a household shares: postcode, house number and addition.
QString householdKey(const MemberRow &row)
{
    // Example: postcode " 1234ab", number 12, addition "a" give "1234AB|12|A". Without a postcode
    // or a house number the key is empty, and run then treats the member as a head of household.
    const QString postcode = row.text(Lid::POSTCODE).trimmed().toUpper();
    const QVariant number = row[Lid::HUISNUMMER];
    if (postcode.isEmpty() || !number.isValid() || number.isNull())
        return {};
    return postcode + QLatin1Char('|') + number.toString() + QLatin1Char('|') +
           row.text(Lid::TOEVOEGING).trimmed().toUpper();
}

void assign(MemberRow &row, const QString &target, const QVariant &value)
{
    // Matching is on the upper-cased name, so the mapping's case of the target does not matter
    // here.
    const QString name = target.toUpper();
    if (name == QLatin1String("POSTCODE")) {
        row[Lid::POSTCODE] = FormatPostcode(value.toString(), false);
    } else if (name == QLatin1String("LIDNR")) {
        row[Lid::LIDNR] = NormaliseMemberNumber(value.toString(), true);
    } else if (name == QLatin1String("NUMMER")) {
        // One NUMMER value fills three columns. Because assign runs in mapping order, a HUISNUMMER
        // mapped after NUMMER overwrites the split number, and one mapped before it is
        // overwritten.
        const HouseNumberParts parts = SplitHouseNumber(value.toString());
        row[Lid::HUISNUMMER] = parts.number ? QVariant(*parts.number) : QVariant();
        row[Lid::TOEVOEGING] = parts.addition;
        row[Lid::NUMMER] = parts.memberNumberText();
    } else if (name.startsWith(QLatin1String("EXTRA"))) {
        // Extra fields go to row.extra under their upper-cased name, not to the LEDEN columns.
        row.extra.insert(name, value);
    } else {
        const int column = MemberColumnIndex(name);
        // A name with no member column is ignored.
        if (column >= 0)
            row.columns[size_t(column)] = value;
    }
}

} // namespace

QList<ImportTarget> ImportTargets(Connection &connection, QString *error)
{
    // Both catalogue lookups must succeed; on the first failure the list is returned empty with
    // error set.
    QHash<QString, ImportFieldKind> members;
    QHash<QString, ImportFieldKind> extras;
    QList<ImportTarget> targets;
    if (!columnKinds(connection, QStringLiteral("LEDEN"), &members, error) ||
        !columnKinds(connection, QStringLiteral("EXTLEDEN"), &extras, error))
        return targets;
    for (const QString &name : memberTargetNames())
        if (members.contains(name))
            targets << ImportTarget{name, members.value(name)};
    // Only EXTRA1 to EXTRA20 are looked for, and only those EXTLEDEN has become targets.
    for (int i = 1; i <= 20; ++i) {
        const QString name = QStringLiteral("EXTRA%1").arg(i);
        if (extras.contains(name))
            targets << ImportTarget{name, extras.value(name)};
    }
    return targets;
}

bool ImportTypeFits(char dbfType, ImportFieldKind kind)
{
    using K = ImportFieldKind;
    // The letter must match one of the listed kinds exactly; any other letter fits no kind.
    switch (dbfType) {
    case 'C':
        return kind == K::Text;
    case 'I':
        return kind == K::SmallInt || kind == K::Integer || kind == K::LargeInt;
    case 'N':
    case 'F':
        // N and F fields may fill whole-number columns, but not LargeInt.
        return kind == K::Float || kind == K::Decimal || kind == K::Integer || kind == K::SmallInt;
    case 'M':
        return kind == K::Memo || kind == K::Blob;
    case 'D':
        return kind == K::Date || kind == K::Timestamp;
    case 'L':
        return kind == K::SmallInt || kind == K::Integer;
    default:
        return false;
    }
}

QString ImportTypeMismatchText()
{
    return QStringLiteral("De veldtytes van de velden die u probeert te koppelen komen niet overeen.\n\r"
                          "Koppel alleen velden met overeenkomstige veldtypes.");
}

bool ImportMappingComplete(const ImportMapping &mapping)
{
    // Only the target side is tested, upper-cased and trimmed, so the check does not need the DBF
    // file.
    QSet<QString> targets;
    for (const auto &pair : mapping)
        targets.insert(pair.second.trimmed().toUpper());
    const bool address = targets.contains(QStringLiteral("NAAM")) && targets.contains(QStringLiteral("POSTCODE")) &&
                         targets.contains(QStringLiteral("STRAAT")) && targets.contains(QStringLiteral("PLAATS"));
    // Example: NAAM, STRAAT, POSTCODE, PLAATS and HUISNUMMER pass; the same set without any house
    // number fails.
    return address && (targets.contains(QStringLiteral("NUMMER")) || targets.contains(QStringLiteral("HUISNUMMER")));
}

bool ReadImportMappingFile(const QString &fileName, ImportMapping *mapping, QString *error)
{
    QFile file(fileName);
    // Text mode lets readLine give line ends in the platform's form before trimming.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("Het koppelbestand %1 kan niet gelezen worden: %2").arg(fileName, file.errorString());
        return false;
    }
    // Skipped lines are counted too, so the number in an error is the line's place in the file.
    int lineNumber = 0;
    while (!file.atEnd()) {
        ++lineNumber;
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1Char(';')))
            continue;
        // Only the first "=" splits: "a=b=c" gives field "a" and target "B=C". The target is
        // upper-cased, the field is kept as written.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString field = line.left(equals).trimmed();
        const QString target = line.mid(equals + 1).trimmed().toUpper();
        // The test comes after the split, so a line with no "=" is rejected here. Pairs from
        // earlier lines stay appended to mapping.
        if (equals < 0 || field.isEmpty() || target.isEmpty()) {
            *error = QStringLiteral("Regel %1 van het koppelbestand is geen \"dbfveld=LEDENVELD\": %2")
                         .arg(lineNumber)
                         .arg(line);
            return false;
        }
        // Entries are appended, so whatever mapping already held is kept in front.
        mapping->append({field, target});
    }
    return true;
}

bool CheckImportMapping(const DbfReader &table, const QList<ImportTarget> &targets, const ImportMapping &mapping,
                        QString *error)
{
    QSet<QString> fieldsUsed;
    QSet<QString> targetsUsed;
    // Pairs are tested in mapping order and the first failure is returned; the completeness test
    // runs only after every pair has passed.
    for (const auto &[field, target] : mapping) {
        const int column = table.fieldIndex(field);
        if (column < 0) {
            *error = QStringLiteral("Het veld %1 komt niet voor in het importbestand.").arg(field);
            return false;
        }
        const int targetAt = targetIndex(targets, target);
        if (targetAt < 0) {
            *error = QStringLiteral("%1 is geen veld van de ledentabel.").arg(target);
            return false;
        }
        // Duplicates are compared upper-cased. When the field is the duplicate the message names
        // the field, otherwise it names the target.
        if (fieldsUsed.contains(field.toUpper()) || targetsUsed.contains(target.toUpper())) {
            *error = QStringLiteral("Het veld %1 is meer dan eens gekoppeld.")
                         .arg(fieldsUsed.contains(field.toUpper()) ? field : target);
            return false;
        }
        fieldsUsed.insert(field.toUpper());
        targetsUsed.insert(target.toUpper());
        // The type test runs after the names are recorded, so it sees each field only once.
        if (!ImportTypeFits(table.fields().at(column).type, targets[targetAt].kind)) {
            *error = QStringLiteral("%1 => %2: ").arg(field, target) + ImportTypeMismatchText();
            return false;
        }
    }
    if (!ImportMappingComplete(mapping)) {
        *error = QStringLiteral("Koppel ten minste NAAM, STRAAT, NUMMER of HUISNUMMER, POSTCODE en PLAATS.");
        return false;
    }
    return true;
}

TdmImport::TdmImport(Connection &connection)
    : connection(connection)
{}

bool TdmImport::readFields(const QString &fileName, QList<DbfField> *fields, QString *error)
{
    // The same code page run uses, so the field names match those a mapping is checked against.
    DbfReader table("windows-1252");
    if (!table.open(fileName, error))
        return false;
    *fields = table.fields();
    return true;
}

QString TdmImport::ConfirmationText(const QString &fileName)
{
    return QStringLiteral("Moet de LEDEN-tabel worden gevuld met de gegevens uit\rhet bestand ") + fileName;
}

QString TdmImport::DoneText(int count)
{
    return QStringLiteral("Er zijn %1 records overgenomen.").arg(count);
}

// Nothing is written until the mapping has passed CheckImportMapping against this file and the
// current catalogue.
ImportResult TdmImport::run(const QString &fileName, const ImportMapping &mapping, Progress *progress)
{
    ImportResult result;
    DbfReader table("windows-1252");
    QString error;
    const QList<ImportTarget> targets = ImportTargets(connection, &error);
    // ImportTargets reports failure only through error, so a non-empty error stops the run before
    // the file is opened.
    if (!error.isEmpty() || !table.open(fileName, &error) || !CheckImportMapping(table, targets, mapping, &error)) {
        result.error = error;
        return result;
    }
    // Field and target indexes are looked up once here. CheckImportMapping has already proved that
    // each exists.
    QList<QPair<int, int>> columns; // DBF field, target
    for (const auto &[field, target] : mapping)
        columns << qMakePair(table.fieldIndex(field), targetIndex(targets, target));

    const MemberFieldDefinitions definitions = ReadMemberFieldDefinitions(connection);
    Transaction transaction(connection);
    MemberWriter writer(connection, definitions);
    QSet<QString> households;
    // A member without a number gets the next free one, as on the member card.
    qint64 lastNumber = 0;
    // Numbering starts after MAXLIDNR. If the procedure fails or gives no number, it starts after
    // 0, so the first generated number is 1.
    const ProcedureResult highest = CallProcedure(connection, QStringLiteral("SP_LIDNUMMER_GET"), {});
    if (highest.ok)
        lastNumber = highest.outputs.value(QStringLiteral("MAXLIDNR")).toString().trimmed().toLongLong();
    if (progress)
        progress->Start(QStringLiteral("Importeren ") + QFileInfo(fileName).fileName(), true, table.recordCount(),
                        false);
    for (int i = 0; i < table.recordCount(); ++i) {
        if (progress && progress->Cancelled()) {
            result.error = QStringLiteral("Het importeren is afgebroken; er is niets overgenomen.");
            // Returning before transaction.commit leaves every record of this run uncommitted.
            return result;
        }
        table.readRecord(i);
        // Deleted records are skipped without a progress step or a count, but i still counts them,
        // so a failing record's number is its place in the file.
        if (table.isDeleted())
            continue;
        MemberRow row = emptyMember();
        for (const auto &[field, target] : columns)
            assign(row, targets[target].name, importValue(table, field, targets[target].kind));
        // Empty payment fields get the defaults "J" and "A".
        if (row.text(Lid::BETAALPER).trimmed().isEmpty())
            row[Lid::BETAALPER] = QStringLiteral("J");
        if (row.text(Lid::BETAALWIJZE).trimmed().isEmpty())
            row[Lid::BETAALWIJZE] = QStringLiteral("A");
        bool numeric = false;
        const qint64 given = row.text(Lid::LIDNR).trimmed().toLongLong(&numeric);
        // A given number that parses as an integer raises the counter. Example: MAXLIDNR 120, a
        // record with 150, then a record with no number gives 151.
        if (numeric)
            lastNumber = qMax(lastNumber, given);
        if (row.text(Lid::LIDNR).trimmed().isEmpty())
            row[Lid::LIDNR] = NormaliseMemberNumber(QString::number(++lastNumber), true);
        row[Lid::MEDEBEW] = -1;
        const QString key = householdKey(row);
        // The first member at an address is head of household (-1); later members at the same key
        // get 0.
        row[Lid::HOOFDBEW] = key.isEmpty() || !households.contains(key) ? -1 : 0;
        households.insert(key);
        if (!writer.insert(row, MemberWriteRules{})) {
            result.error = QStringLiteral("Record %1 kon niet worden overgenomen; er is niets overgenomen.\n%2")
                               .arg(i + 1)
                               .arg(writer.errorText());
            return result;
        }
        ++result.imported;
        if (progress)
            progress->Step();
    }
    if (!transaction.commit()) {
        // On a failed commit the count is reset, so the result never reports records that were not
        // kept.
        result.error = DatabaseErrorText(connection.database().lastError());
        result.imported = 0;
        return result;
    }
    if (progress)
        progress->Finish();
    result.ok = true;
    return result;
}
