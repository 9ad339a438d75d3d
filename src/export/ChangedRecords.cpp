/*
 * Writes members to, and reads them from, the XML changes file that carries member records between
 * installations. Writing opens the changed or all members through TdmLeden, narrows them with a
 * stored selection, sets which fields are visible, and lets ExportDataset write the file sorted by
 * NAAM. Reading parses LEDENREGEL elements into rows keyed by upper-cased element name. For each
 * row it edits or inserts the member with that RECORD_ID in MutatieLeden, converts each element to
 * its field type, adds missing lookup codes, posts the member and collects failures per row.
 * Afterwards the record-id generator is pushed past the highest identifier saved, and MutatieLeden
 * is reopened.
 */
#include "ChangedRecords.h"

#include "ExportDataset.h"

#include "core/QrxSysteemVar.h"
#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "selections/ApplySelection.h"
#include "shared/Connection.h"
#include "shared/IniSettings.h"
#include "shared/MemberRules.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"
#include "shared/CollectingPrompter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QXmlStreamReader>

namespace {

// One row's failure: the field where it stopped (empty when the row as a whole failed) and the
// text shown to the user.
struct RowFailure
{
    QString field;
    QString reason;
};

// Names of the fields flagged for the exchange export, trimmed, in their export order; the list is
// empty when the query fails.
QStringList personalFields(Connection &connection)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    QStringList fields;
    if (query.exec(QStringLiteral("SELECT VELDNAAM FROM V_INSTELKOLOM WHERE VOOREXPORT <> 0 ORDER BY SORTEXPORT")))
        while (query.next())
            fields << query.value(0).toString().trimmed();
    return fields;
}

// Number text as this program writes it ("1.234,50", "12,5") or as the
// database does ("1234.50").
QString plainNumberText(QString text)
{
    // A comma marks the program's form. The dots are thousands separators and are removed, and the
    // comma becomes the decimal point, so "1.234,50" becomes "1234.50". Without a comma the text
    // is kept, so "12.5" stays as it is.
    text = text.trimmed();
    if (text.contains(u',')) {
        text.remove(u'.');
        text.replace(u',', u'.');
    }
    return text;
}

// Copies one file element onto the current member record. An element missing from the row, or a
// name the dataset lacks, is skipped without failure. An element present without text leaves the
// value an invalid QVariant before the rules below.
std::optional<RowFailure> copyElement(ClientDataset &members, const ChangedRecordRow &row, const QString &name,
                                      bool inserting)
{
    const int field = members.fieldIndex(name);
    const auto element = row.constFind(name.toUpper());
    if (field < 0 || element == row.constEnd())
        return std::nullopt;
    const FieldInfo info = members.fields()[field];
    const QVariant fileValue = element.value();
    const QString text = fileValue.isValid() ? fileValue.toString() : QString();
    QVariant value;
    // Numbers pass through as normalised text for setValue to convert. Dates must be in dd-MM-yyyy
    // form, and any other text fails the row naming that field.
    if (fileValue.isValid()) {
        switch (info.type) {
        case FieldType::Integer:
        case FieldType::Decimal:
        case FieldType::Float:
            value = plainNumberText(text);
            break;
        case FieldType::Date:
        case FieldType::DateTime: {
            const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd-MM-yyyy"));
            if (!date.isValid())
                return RowFailure{info.name, QStringLiteral("\"%1\" is geen geldige datum.").arg(text)};
            value = date;
            break;
        }
        default:
            value = text;
            break;
        }
    }
    // LIDNR is normalised from the raw text, with true passed when Basis/Lidnummers equals 1.
    // GEMERKT is cleared only on a new member. BETAALPER keeps its text only when it is a single
    // letter found among the valid period letters, case ignored; otherwise it becomes "J".
    const QString upper = info.name.toUpper();
    if (upper == QLatin1String("LIDNR")) {
        value = NormaliseMemberNumber(
            text, SysVars().GetInteger(QStringLiteral("Basis"), QStringLiteral("Lidnummers"), 0) == 1);
    } else if (upper == QLatin1String("GEMERKT") && inserting) {
        value = 0;
    } else if (upper == QLatin1String("BETAALPER")) {
        const QString letters = SysVars().ValidPeriodLetters();
        if (text.trimmed().size() != 1 || !letters.contains(text.trimmed(), Qt::CaseInsensitive))
            value = QStringLiteral("J");
    }
    // A value the dataset refuses fails the row, with the raw file text in the message.
    if (!members.setValue(field, value))
        return RowFailure{info.name, QStringLiteral("\"%1\" is geen geldige waarde.").arg(text)};
    return std::nullopt;
}

// True only when the query runs and counts at least one row with the code; a failed query counts
// as the code being absent. The view and column come from the fixed table in addMissingCodes.
bool codeExists(Connection &connection, const QString &view, const QString &column, const QString &code)
{
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(view, column));
    query.addBindValue(code);
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

// Adds a title, category or amount code the member refers to and the
// tables lack.
void addMissingCodes(Connection &connection, const ChangedRecordRow &row)
{
    // Each entry pairs a row element with the view and column used to look it up and the procedure
    // that adds it. Amount codes get two extra zero arguments.
    struct Code
    {
        const char *element;
        const char *view;
        const char *column;
        const char *procedure;
        bool amounts;
    };
    static const Code codes[] = {
        {"TITEL", "V_TITELS", "TITEL", "SP_TITELS_ADD", false},
        {"CATEGORIE", "V_CATEGORIEEN", "CAT", "SP_CATS_ADD", false},
        {"BEDRAGCODE", "V_BEDRAGCODES", "BEDRAGCODE", "SP_BEDRCODE_ADD", true},
    };
    for (const Code &code : codes) {
        const QVariant value = row.value(QString::fromLatin1(code.element));
        const QString text = value.toString().trimmed();
        // A missing or blank element is ignored, so a row without TITEL adds no title.
        if (!value.isValid() || text.isEmpty())
            continue;
        if (codeExists(connection, QString::fromLatin1(code.view), QString::fromLatin1(code.column), text))
            continue;
        QVariantList values{text};
        if (code.amounts)
            values << 0 << 0;
        ExecuteProcValues(QString::fromLatin1(code.procedure), values);
    }
}

// Moves GEN_RECORD_ID past the highest identifier read, so that a member
// added later never gets an identifier that came in from the file.
void raiseRecordIdGenerator(Connection &connection, qint64 highest)
{
    // Step 0 returns the generator's current value without moving it; if that read fails, nothing
    // changes.
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT GEN_ID(GEN_RECORD_ID, 0) FROM RDB$DATABASE")) || !query.next())
        return;
    const qint64 current = query.value(0).toLongLong();
    // The generator only moves forward. For example, with current 500 and highest 520 it is
    // stepped by 20 to 520, while a highest of 480 leaves it alone.
    if (highest <= current)
        return;
    // The step is a number of our own making, not text from the file.
    QSqlQuery raise = connection.query();
    // The generator moves when the row is fetched.
    if (raise.exec(QStringLiteral("SELECT GEN_ID(GEN_RECORD_ID, %1) FROM RDB$DATABASE").arg(highest - current)))
        raise.next();
}

} // namespace

// The moment to the minute, plus .xml; a moment at 09:07 gives a name ending in 0907.xml.
QString ChangedRecordsFileName(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyyMMddhhmm")) + QStringLiteral(".xml");
}

ChangedRecordsWriteResult WriteChangedRecordsFile(TdmLeden &data, const ChangedRecordsWriteOptions &options,
                                                  Progress *progress)
{
    ChangedRecordsWriteResult result;
    // A given file name decides the folder; otherwise the folder option is used. Trailing slashes
    // and backslashes are dropped, but a lone "/" is kept so a root still tests as a directory.
    QString folder = options.fileName.isEmpty() ? options.folder.trimmed() : QFileInfo(options.fileName).absolutePath();
    while (folder.size() > 1 && (folder.endsWith(u'/') || folder.endsWith(u'\\')))
        folder.chop(1);
    // A missing or empty folder stops the write before any database work.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        result.error = FolderMissingText;
        return result;
    }
    Connection *connection = Connection::defaultConnection();
    if (!connection) {
        result.error = QStringLiteral("Er is geen verbinding met de database.");
        return result;
    }
    ClientDataset members(QStringLiteral("ibcdsGewijzigdeLeden"));
    // allRecords reads BuildMemberQuery(true); otherwise only the changed members are read, and
    // the selection below may narrow them further.
    const QString query = options.allRecords ? data.BuildMemberQuery(true) : data.BuildChangedMembersQuery();
    if (!data.OpenMemberDataset(members, query)) {
        result.error = members.lastError();
        return result;
    }
    // The selection is applied only when writing changed members, and only when it has a condition
    // or is a group selection. If it cannot be applied, the write ends with its description in the
    // error.
    if (!options.allRecords && options.selection &&
        (!options.selection->condition.trimmed().isEmpty() || options.selection->isGroupSelection()) &&
        !ApplySelection(members, *options.selection)) {
        result.error = QStringLiteral("De selectie %1 kan niet worden gebruikt.").arg(options.selection->description);
        return result;
    }
    // Every field goes, also those hidden in the lists: the other side gets
    // the member whole.
    QStringList chosen;
    // With personalFieldsOnly, only the exchange fields and RECORD_ID stay visible, with names
    // compared case-insensitively. Calculated fields are never visible.
    if (options.personalFieldsOnly)
        chosen = personalFields(*connection) << QStringLiteral("RECORD_ID");
    for (const FieldInfo &field : FieldList(members.fields())) {
        FieldInfo shown = field;
        shown.visible =
            !field.calculated && (!options.personalFieldsOnly || chosen.contains(field.name, Qt::CaseInsensitive));
        members.setFieldInfo(shown);
    }
    // Progress counts the records of the opened set.
    if (progress)
        progress->Start(QStringLiteral("Aanmaken bestand met gewijzigde records"), true, members.recordCount(), false);
    ExportOptions exportOptions;
    // Without a file name, the file goes into the folder under the moment's name; a given name is
    // made absolute.
    exportOptions.fileName = options.fileName.isEmpty() ? QDir(folder).filePath(ChangedRecordsFileName(options.moment))
                                                        : QFileInfo(options.fileName).absoluteFilePath();
    exportOptions.format = ExportFormat::Xml;
    exportOptions.indexFieldNames = QStringLiteral("NAAM");
    // Any filter active on the dataset is passed to the writer as well.
    exportOptions.filter = members.isFiltered() ? members.filter() : QString();
    const ExportResult exported = ExportDataset(members, exportOptions, progress);
    // The count is the writer's row count; ok() needs a non-negative count and no error.
    result.count = exported.rows;
    result.error = exported.error;
    result.warnings = exported.warnings;
    result.fileName = exportOptions.fileName;
    return result;
}

// Any top-level element is accepted as the root. Its children named LEDENREGEL, in any case,
// become rows, and all other children are skipped. A file that cannot be opened, an empty
// document, or an XML error anywhere gives InvalidImportFileText and no rows.
std::optional<QList<ChangedRecordRow>> LoadChangedRecordsFile(const QString &fileName, QString *error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = InvalidImportFileText;
        return std::nullopt;
    }
    QXmlStreamReader reader(&file);
    QList<ChangedRecordRow> rows;
    if (!reader.readNextStartElement()) {
        *error = InvalidImportFileText;
        return std::nullopt;
    }
    while (reader.readNextStartElement()) {
        if (reader.name().compare(QLatin1String("LEDENREGEL"), Qt::CaseInsensitive) != 0) {
            reader.skipCurrentElement();
            continue;
        }
        ChangedRecordRow row;
        while (reader.readNextStartElement()) {
            // Text of nested elements is included. Empty text becomes an invalid QVariant, and a
            // repeated element keeps its last text.
            const QString name = reader.name().toString().toUpper();
            const QString text = reader.readElementText(QXmlStreamReader::IncludeChildElements);
            row.insert(name, text.isEmpty() ? QVariant() : QVariant(text));
        }
        // A LEDENREGEL without children adds no row.
        if (!row.isEmpty())
            rows << row;
    }
    if (reader.hasError()) {
        *error = InvalidImportFileText;
        return std::nullopt;
    }
    return rows;
}

// The 37 fixed elements followed by EXTRA1 to EXTRA20, in print order.
QStringList ChangedRecordPrintElements()
{
    QStringList elements{"RECORD_ID",   "LIDNR",      "NAAM",       "VOORLETTERS", "TUSSENVOEGSEL", "STRAAT",
                         "NUMMER",      "HUISNUMMER", "TOEVOEGING", "POSTCODE",    "PLAATS",        "TELEFOON",
                         "TELMOBIEL",   "GESLACHT",   "GEBOREN",    "BGNUMMER",    "LAND",          "LID_SINDS",
                         "BETAALWIJZE", "TITEL",      "EMAIL",      "MEMO",        "CONTRIBUTIE",   "OPZEGDATUM",
                         "GEMERKT",     "BETAALPER",  "BEDRAGCODE", "HOOFDBEW",    "MEDEBEW",       "CATEGORIE",
                         "EXTRANAAM",   "PB_STATUS",  "HISTORIE",   "BONDSLID",    "BONDSNUMMER",   "AANMELDDATUM",
                         "AFMELDDATUM"};
    for (int n = 1; n <= 20; ++n)
        elements << QStringLiteral("EXTRA%1").arg(n);
    return elements;
}

// Adds GEWIJZIGD and, by the federation name trimmed and upper-cased, the extra elements of KNHB
// or KNWV; any other name, including an empty one, adds none. The mixed-case names still match the
// row keys because copyElement upper-cases the name before lookup.
QStringList ChangedRecordElements(const QString &federationName)
{
    QStringList elements = ChangedRecordPrintElements();
    elements << QStringLiteral("GEWIJZIGD");
    const QString federation = federationName.trimmed().toUpper();
    if (federation == QLatin1String("KNHB"))
        elements << QStringList{
            "Overlijdensdatum", "Nationaliteit",      "TenaamstellingRekeninghouder", "PlaatsRekeninghouder",
            "Spelend",          "Leeftijdscategorie", "GeroyeerdBijVereniging",       "GeroyeerdReden",
            "Functiecode_KNHB", "Spelactiviteiten",   "Verenigingsfuncties",          "Verenigingstrainer"};
    else if (federation == QLatin1String("KNWV"))
        elements << QStringList{"SoortLidmaatschap", "Kategorie", "Betalingswijze", "LandBankrekeninNummer",
                                "FunctieVereniging"};
    return elements;
}

ChangedRecordsReadResult ApplyChangedRecordsFile(TdmLeden &data, const QString &fileName, Progress *progress)
{
    ChangedRecordsReadResult result;
    Connection *connection = Connection::defaultConnection();
    if (!connection) {
        result.error = QStringLiteral("Er is geen verbinding met de database.");
        return result;
    }
    const std::optional<QList<ChangedRecordRow>> rows = LoadChangedRecordsFile(fileName, &result.error);
    if (!rows)
        return result;
    // ok turns true once the file parses. Failures in single rows leave it true; only a failure to
    // open MutatieLeden clears it again.
    result.ok = true;

    ClientDataset &members = data.MutatieLeden;
    // MutatieLeden is closed and reopened on BuildMemberQuery(false), so locate searches that set
    // of members.
    members.close();
    if (!data.OpenMemberDataset(members, data.BuildMemberQuery(false))) {
        result.ok = false;
        result.error = members.lastError();
        return result;
    }
    // The federation elements are read only when the club is a federation member or bond.kolibri
    // is set. Otherwise the empty name gives the base list.
    const bool federationInUse = Ini().vereniging.bondsLid || Ini().bond.kolibri;
    const QStringList elements = ChangedRecordElements(federationInUse ? Ini().bond.bondsNaam : QString());
    if (progress)
        progress->Start(QStringLiteral("Inlezen bestand gewijzigde records"), true, int(rows->size()), false);
    // Controls stay disabled for the whole loop, including when it is cancelled, and are enabled
    // again after it.
    members.disableControls();
    qint64 highestId = 0;
    {
        // take() empties the collected messages before each post, so the text taken after a failed
        // post belongs to that member only.
        CollectingPrompter collected;
        for (const ChangedRecordRow &row : *rows) {
            // Cancelling stops between rows; rows already posted stay saved.
            if (progress && progress->Cancelled())
                break;
            const QString idText = row.value(QStringLiteral("RECORD_ID")).toString().trimmed();
            const QString name = row.value(QStringLiteral("NAAM")).toString();
            std::optional<RowFailure> failure;
            bool idOk = false;
            const qint64 id = idText.toLongLong(&idOk);
            // A RECORD_ID that is missing, not a whole number, or not above zero fails the row
            // before the dataset is touched, for example "abc", "0" or "-3".
            if (idText.isEmpty() || !idOk || id <= 0) {
                failure = RowFailure{QString(), InvalidImportFileText};
            } else {
                const bool found = members.locate(QStringLiteral("RECORD_ID"), {id});
                const bool inserting = !found;
                if (found) {
                    members.edit();
                } else {
                    // A new member keeps the identifier from the file. KeepRecordIdOnce is called
                    // before insert, and called again with false when the row fails below.
                    data.KeepRecordIdOnce();
                    members.insert();
                }
                members.setValue(QStringLiteral("RECORD_ID"), id);
                // Elements are copied in list order, and the first failing one stops the row.
                // RECORD_ID is skipped because it was set just above.
                for (const QString &element : elements) {
                    if (element.toUpper() == QLatin1String("RECORD_ID"))
                        continue;
                    failure = copyElement(members, row, element, inserting);
                    if (failure)
                        break;
                }
                // Lookup codes are added before the post, so the codes the member refers to are in
                // their tables when it is saved.
                if (!failure) {
                    addMissingCodes(*connection, row);
                    MemberSaveOptions options;
                    options.followAddressChange = false;
                    collected.take();
                    // A failed post fails the row with the collected message, or with "Niet
                    // opgeslagen." when nothing was collected.
                    if (!data.PostMember(members, options)) {
                        const QString reason = collected.take();
                        failure = RowFailure{QString(), reason.isEmpty() ? QStringLiteral("Niet opgeslagen.") : reason};
                    }
                }
                // GEWIJZIGD is written after the post by its own statement. An element present but
                // empty sets NULL; otherwise its text is stored as an integer, and text that is
                // not a number gives 0.
                if (!failure && row.contains(QStringLiteral("GEWIJZIGD"))) {
                    // The file says whether the change is still to be handled.
                    QSqlQuery query = connection->query();
                    query.prepare(QStringLiteral("UPDATE LEDEN SET GEWIJZIGD = ? WHERE RECORD_ID = ?"));
                    query.addBindValue(row.value(QStringLiteral("GEWIJZIGD")).isValid()
                                           ? QVariant(row.value(QStringLiteral("GEWIJZIGD")).toString().toInt())
                                           : QVariant());
                    query.addBindValue(id);
                    query.exec();
                }
                // A failed row is cancelled, so the next row starts from a clean record. Only
                // saved rows count towards the generator.
                if (failure) {
                    members.cancel();
                    data.KeepRecordIdOnce(false);
                } else {
                    highestId = qMax(highestId, id);
                }
            }
            // Failures are listed with the raw id text and name, so a row with a bad RECORD_ID
            // still shows up.
            if (failure) {
                const QString field = failure->field;
                result.errors << ChangedRecordError{idText, name, field, failure->reason};
            } else {
                ++result.processed;
            }
            if (progress)
                progress->Step();
        }
    }
    members.enableControls();
    if (progress)
        progress->Finish();
    // Runs once after the loop, and only when at least one row was saved.
    if (highestId > 0)
        raiseRecordIdGenerator(*connection, highestId);

    // MutatieLeden ends open on its default query, sorted by the order stored under
    // Index/laatsteledensortering, on its first record.
    data.RefreshMemberDatasets();
    members.close();
    if (data.OpenMemberDataset(members)) {
        members.setIndexFieldNames(
            SysVars().GetString(QStringLiteral("Index"), QStringLiteral("laatsteledensortering"), QString()));
        members.first();
    }
    return result;
}
