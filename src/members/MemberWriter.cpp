/*
 * Writes one member to LEDEN together with its side rows in EXTLEDEN and BNDLEDEN, and deletes
 * members. insert and update first run prepareValues to derive columns and convert every value.
 * They then write LEDEN and after that the side rows, stopping at the first failure. insert,
 * update and remove reset the error state. On failure they return false, with errorKind and
 * errorMessage set through fail or failWith. update writes only the changed columns and guards
 * them with the values that were read, so a change committed meanwhile by another workstation is
 * reported instead of overwritten. The record-id and INSERT statements are prepared once per
 * writer and reused, and every statement goes through ExecCounted.
 */
#include "MemberWriter.h"

#include "MemberRecordRules.h"

#include "data/Condition.h"
#include "shared/Money.h"

#include <QSqlError>

namespace {

// Shared by every writer and never reset here. It counts each statement passed to ExecCounted,
// whether or not it succeeds, and MemberStatementCount reads it.
int statementCount = 0;

// Recognised as substrings of the database's error text: a duplicate RECORD_ID, and a member
// number that is already in use.
const QString duplicateRecordIdMarker = QStringLiteral("PK_LEDEN");
const QString duplicateMemberNumberMarker = QStringLiteral("UQ_LEDEN_LIDNR_HUIDIG");
const QString memberGone = QStringLiteral("Het lid bestaat niet meer in de database; een ander heeft het verwijderd.");
// How many generated identifiers insert tries when each one meets an existing RECORD_ID.
constexpr int recordIdAttempts = 5;

// For example, 3 gives "?, ?, ?".
QString placeholders(int count)
{
    return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", "));
}

QString quotedColumns(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << QuotedIdentifier(name);
    return quoted.join(QStringLiteral(", "));
}

bool isMissing(const QVariant &value)
{
    // A string variant that holds a null QString also counts as missing. Empty but non-null text
    // does not.
    return !value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull());
}

// The value of an extra or federation column as the database receives it.
// Only the extra fields typed "Text" are written as empty text when missing.
QVariant sideValue(const MemberFieldDefinition &field, const QVariant &value, bool textAsEmpty)
{
    if (isMissing(value))
        return textAsEmpty && field.type == QLatin1String("Text") ? QVariant(QStringLiteral("")) : QVariant();
    return DatabaseValue(value);
}

// A column's value as the database receives it; an unknown birthday stays
// NULL although the column is text.
QVariant writtenForm(int column, const QVariant &value)
{
    if (column == int(Lid::VERJAARDAG) && isMissing(value))
        return QVariant();
    return MemberValueForWriting(MemberColumns()[size_t(column)].kind, value);
}

QString shownValue(const QVariant &value)
{
    if (isMissing(value))
        return QString();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("dd-MM-yyyy"));
    return value.toString().trimmed();
}

// Blank text is not filled. A number, even 0, is.
bool isFilled(const QVariant &value)
{
    if (isMissing(value))
        return false;
    return value.typeId() != QMetaType::QString || !value.toString().trimmed().isEmpty();
}

} // namespace

int MemberStatementCount()
{
    return statementCount;
}

bool ExecCounted(QSqlQuery &query)
{
    ++statementCount;
    return ExecWithLockTimeout(query);
}

bool ExecCounted(QSqlQuery &query, const QString &sql)
{
    ++statementCount;
    return ExecWithLockTimeout(query, sql);
}

// ChangedElsewhere text is already a complete message and is passed as it is. InvalidValue and
// Database get the generic prefix.
QString MemberWriteMessage(MemberWriteError error, const QString &text)
{
    switch (error) {
    case MemberWriteError::None:
        return QString();
    case MemberWriteError::DuplicateMemberNumber:
        return QStringLiteral("Lidnummer komt al voor.");
    case MemberWriteError::Locked:
        return QStringLiteral("Een ander werkstation wijzigt dit lid op dit moment. Het lid is niet opgeslagen; "
                              "probeer het over enkele ogenblikken opnieuw.");
    case MemberWriteError::ChangedElsewhere:
        return text;
    case MemberWriteError::InvalidValue:
    case MemberWriteError::Database:
        break;
    }
    return QStringLiteral("Het lid is niet opgeslagen.\n") + text;
}

MemberWriter::MemberWriter(Connection &connection, const MemberFieldDefinitions &definitions)
    : connection(connection)
    , definitions(definitions)
{}

bool MemberWriter::fail(MemberWriteError kind, const QString &text)
{
    errorKind = kind;
    errorMessage = text;
    return false;
}

bool MemberWriter::failWith(const QSqlQuery &query)
{
    // A lock conflict is checked first. A duplicate RECORD_ID is not told apart here: it falls
    // under Database, and insert detects it itself.
    if (IsLockConflict(query.lastError()))
        return fail(MemberWriteError::Locked, LockConflictText());
    const QString text = query.lastError().databaseText();
    if (text.contains(duplicateMemberNumberMarker))
        return fail(MemberWriteError::DuplicateMemberNumber, DatabaseErrorText(query.lastError()));
    return fail(MemberWriteError::Database, DatabaseErrorText(query.lastError()));
}

std::optional<qint64> MemberWriter::nextRecordId()
{
    // Prepared on first use and kept for later calls. finish releases the result so the statement
    // can run again.
    if (!recordIdStatement) {
        recordIdStatement.emplace(connection.query());
        recordIdStatement->prepare(QStringLiteral("EXECUTE PROCEDURE PR_GETRECORDID"));
    }
    if (!ExecCounted(*recordIdStatement) || !recordIdStatement->next()) {
        failWith(*recordIdStatement);
        // The prefix is added after failWith, so the error kind failWith chose is kept.
        errorMessage = QStringLiteral("Er kon geen recordnummer voor het lid worden verkregen.\n") + errorMessage;
        return std::nullopt;
    }
    const qint64 id = recordIdStatement->value(0).toLongLong();
    recordIdStatement->finish();
    if (id <= 0) {
        fail(MemberWriteError::Database, QStringLiteral("Er kon geen recordnummer voor het lid worden verkregen."));
        return std::nullopt;
    }
    return id;
}

// Derives NUMMER and VERJAARDAG, applies the HOOFDBEW rule and puts every
// value in the form the database receives. A value that cannot be written
// (an amount that is no number) refuses the row rather than becoming NULL.
bool MemberWriter::prepareValues(MemberRow &row, const MemberWriteRules &rules)
{
    // The derived columns are always recomputed from the row's own values, overwriting whatever
    // the caller put there.
    row[Lid::NUMMER] = HouseNumberText(row[Lid::HUISNUMMER], row[Lid::TOEVOEGING]);
    row[Lid::VERJAARDAG] = BirthdayText(row[Lid::GEBOREN].toDate());
    row[Lid::HOOFDBEW] = HeadFlagToWrite(row[Lid::HOOFDBEW], rules.writeHeadAsUserChoice);
    // Every column is replaced in place by its written form. Afterwards the row holds exactly what
    // is bound, which update compares against old put through writtenForm.
    for (int i = 0; i < MemberColumnCount; ++i) {
        const MemberColumn &column = MemberColumns()[size_t(i)];
        QVariant &value = row.columns[size_t(i)];
        const QVariant written = writtenForm(i, value);
        // Only a value that was present and disappeared in conversion is refused. A value that was
        // already missing stays missing without an error.
        if (!isMissing(value) && isMissing(written))
            return fail(MemberWriteError::InvalidValue,
                        QStringLiteral("\"%1\" is geen geldige waarde voor %2.").arg(value.toString(), column.label));
        value = written;
    }
    return true;
}

bool MemberWriter::insertMemberRow(const MemberRow &row)
{
    // Columns and placeholders both follow MemberColumns order, so the binding is by position.
    if (!insertStatement) {
        QStringList names;
        for (const MemberColumn &column : MemberColumns())
            names << column.name;
        insertStatement.emplace(connection.query());
        insertStatement->prepare(QStringLiteral("INSERT INTO \"LEDEN\" (%1) VALUES (%2)")
                                     .arg(quotedColumns(names), placeholders(MemberColumnCount)));
    }
    for (int i = 0; i < MemberColumnCount; ++i)
        insertStatement->bindValue(i, row.columns[size_t(i)]);
    return ExecCounted(*insertStatement);
}

bool MemberWriter::insert(MemberRow &row, const MemberWriteRules &rules)
{
    errorKind = MemberWriteError::None;
    errorMessage.clear();
    const QTime now = rules.now.isValid() ? rules.now : QTime::currentTime();
    // There are three cases. With keepRecordId the id must be positive and is kept. Otherwise an
    // id of 0 or below is generated, and a positive id is passed through RecordIdForNewMember, so
    // an id below 10000 gets the time suffix.
    const bool generateId = !rules.keepRecordId && row[Lid::RECORD_ID].toLongLong() <= 0;
    if (rules.keepRecordId && row[Lid::RECORD_ID].toLongLong() <= 0)
        return fail(MemberWriteError::InvalidValue, QStringLiteral("Het lid heeft geen recordnummer."));

    // Set before prepareValues so that the change code is converted like every other column.
    row[Lid::GEWIJZIGD] = NewMemberChangeCode(row[Lid::BONDSLID]);
    if (!prepareValues(row, rules))
        return false;
    // Only generated identifiers are retried, up to recordIdAttempts. A duplicate of a
    // caller-supplied id fails at once.
    for (int attempt = 1;; ++attempt) {
        if (generateId) {
            const std::optional<qint64> generated = nextRecordId();
            if (!generated)
                return false;
            row[Lid::RECORD_ID] = RecordIdForNewMember(*generated, now);
        } else if (!rules.keepRecordId) {
            row[Lid::RECORD_ID] = RecordIdForNewMember(row[Lid::RECORD_ID].toLongLong(), now);
        }
        if (insertMemberRow(row))
            break;
        // An identifier made from the time of day can meet one the generator
        // handed out later; the next number is free.
        const bool idTaken = insertStatement->lastError().databaseText().contains(duplicateRecordIdMarker);
        // On the last attempt failWith files a duplicate RECORD_ID under Database.
        if (!generateId || !idTaken || attempt == recordIdAttempts)
            return failWith(*insertStatement);
    }

    const qint64 recordId = row.number(Lid::RECORD_ID);
    // An EXTLEDEN row is created only when some extra value is filled. A BNDLEDEN row is created
    // whenever writesFederationRow holds, even with every field empty.
    const bool anyExtra =
        std::any_of(definitions.extra.begin(), definitions.extra.end(),
                    [&](const MemberFieldDefinition &field) { return isFilled(row.extra.value(field.name)); });
    if (anyExtra && !insertSideRow(QStringLiteral("EXTLEDEN"), definitions.extra, row.extra, recordId, true))
        return false;
    if (writesFederationRow(row) &&
        !insertSideRow(QStringLiteral("BNDLEDEN"), definitions.federation, row.federation, recordId, false))
        return false;
    return true;
}

bool MemberWriter::update(MemberRow &row, const MemberRow &old, const MemberWriteRules &rules)
{
    errorKind = MemberWriteError::None;
    errorMessage.clear();
    // The id comes from old when old has one, so the row being written cannot move the update to
    // another member. It is restored after prepareValues has converted the row.
    const qint64 recordId = old[Lid::RECORD_ID].isValid() ? old.number(Lid::RECORD_ID) : row.number(Lid::RECORD_ID);
    if (!prepareValues(row, rules))
        return false;
    row[Lid::RECORD_ID] = recordId;

    QStringList changed;
    QVariantList values;
    QList<int> compared;
    QVariantList readValues;
    for (int i = 1; i < MemberColumnCount; ++i) {
        const MemberColumn &column = MemberColumns()[size_t(i)];
        const QVariant &now = row.columns[size_t(i)];
        const QVariant before = writtenForm(i, old.columns[size_t(i)]);
        // The isNull check tells NULL apart from empty text, which QVariant's == can treat as
        // equal.
        if (now == before && now.isNull() == before.isNull())
            continue;
        changed << QuotedIdentifier(column.name) + QStringLiteral(" = ?");
        values << now;
        // Derived and memo columns are set but not guarded.
        if (isComparedOnSave(i)) {
            compared << i;
            readValues << before;
        }
    }
    if (!changed.isEmpty()) {
        // Written only while the changed columns still hold what was read:
        // a change another workstation committed meanwhile is never
        // overwritten unseen.
        QStringList conditions{QStringLiteral("\"RECORD_ID\" = ?")};
        for (const int i : std::as_const(compared))
            conditions << QuotedIdentifier(MemberColumns()[size_t(i)].name) + QStringLiteral(" IS NOT DISTINCT FROM ?");
        // Binds the SET values, then the record id, then, only when guarded, the values that were
        // read, in the order the placeholders appear. IS NOT DISTINCT FROM lets a NULL that was
        // read match a NULL that is stored. The result is the number of rows affected, or nothing
        // on failure with the error already set.
        const auto write = [&](bool guarded) -> std::optional<int> {
            const QString sql = QStringLiteral("UPDATE \"LEDEN\" SET %1 WHERE %2")
                                    .arg(changed.join(u','),
                                         guarded ? conditions.join(QStringLiteral(" AND ")) : conditions.constFirst());
            QSqlError failure;
            const std::shared_ptr<QSqlQuery> prepared = connection.preparedQuery(sql, &failure);
            if (!prepared) {
                fail(MemberWriteError::Database, DatabaseErrorText(failure));
                return std::nullopt;
            }
            QSqlQuery &query = *prepared;
            for (const QVariant &value : values)
                query.addBindValue(value);
            query.addBindValue(recordId);
            if (guarded)
                for (const QVariant &value : std::as_const(readValues))
                    query.addBindValue(value);
            if (!ExecCounted(query)) {
                failWith(query);
                return std::nullopt;
            }
            return query.numRowsAffected();
        };
        std::optional<int> written = write(true);
        if (!written)
            return false;
        // No row matched. Either the member is gone, or a guarded column changed elsewhere, or it
        // differs only in written form. rowChangedElsewhere decides which.
        if (*written == 0) {
            const std::optional<bool> changedElsewhere = rowChangedElsewhere(recordId, compared, old, row);
            // Both a failure and a real conflict return false with the error already set. Only
            // "unchanged after all" continues.
            if (!changedElsewhere || *changedElsewhere)
                return false;
            // The columns hold what was read, only written differently
            // (padding, number form): nothing of another workstation is lost.
            written = write(false);
            if (!written)
                return false;
            // Even the unguarded write hit nothing, so the row was deleted meanwhile.
            if (*written == 0)
                return fail(MemberWriteError::Database, memberGone);
        }
    }
    // The EXTLEDEN row is left alone when nothing in it changed. The BNDLEDEN row is required, so
    // it is created if it is missing.
    if (!updateSideRow(QStringLiteral("EXTLEDEN"), definitions.extra, row.extra, old.extra, recordId, true, false))
        return false;
    if (writesFederationRow(row) && !updateSideRow(QStringLiteral("BNDLEDEN"), definitions.federation, row.federation,
                                                   old.federation, recordId, false, true))
        return false;
    return true;
}

// Columns that follow from others or from the household are written but not
// compared: another workstation's save of another field also sets them.
bool MemberWriter::isComparedOnSave(int column)
{
    static const QList<Lid> derived{Lid::GEWIJZIGD, Lid::NUMMER, Lid::VERJAARDAG, Lid::HOOFDBEW, Lid::MEDEBEW};
    return !derived.contains(Lid(column)) && MemberColumns()[size_t(column)].kind != MemberColumnKind::Memo;
}

// The update found no row as it was read: gone, or changed by another
// workstation (true; the message names the fields with both values), or
// holding what was read after all (false). Nothing when it failed.
std::optional<bool> MemberWriter::rowChangedElsewhere(qint64 recordId, const QList<int> &compared, const MemberRow &old,
                                                      const MemberRow &mine)
{
    // Only the guarded columns are read back. With none, SELECT 1 just tests whether the row still
    // exists.
    QStringList names;
    for (const int i : compared)
        names << QuotedIdentifier(MemberColumns()[size_t(i)].name);
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM \"LEDEN\" WHERE \"RECORD_ID\" = ?")
                      .arg(names.isEmpty() ? QStringLiteral("1") : names.join(u',')));
    query.addBindValue(recordId);
    if (!ExecCounted(query)) {
        failWith(query);
        return std::nullopt;
    }
    if (!query.next()) {
        fail(MemberWriteError::Database, memberGone);
        return std::nullopt;
    }
    QStringList lines;
    // Cleared on each call, so it holds only this conflict's stored values, keyed by column name.
    conflictValues.clear();
    // A difference is dropped if the variants are equal, if their texts are equal (the same value
    // held as different types), or if NULL is stored where the value read was missing. Only what
    // survives all three checks is reported.
    for (qsizetype n = 0; n < compared.size(); ++n) {
        const int i = compared.at(n);
        const QVariant stored = query.value(int(n));
        const QVariant before = writtenForm(i, old.columns[size_t(i)]);
        if (stored == before && stored.isNull() == before.isNull())
            continue;
        if (stored.toString() == before.toString() && stored.isNull() == before.isNull())
            continue;
        // A NULL read as NULL is unchanged, although text is written as "".
        if (stored.isNull() && isMissing(old.columns[size_t(i)]))
            continue;
        const MemberColumn &column = MemberColumns()[size_t(i)];
        conflictValues.insert(column.name, stored);
        lines << QStringLiteral("%1: nu \"%2\" (u las \"%3\", u maakte er \"%4\" van)")
                     .arg(column.label, shownValue(stored), shownValue(before), shownValue(mine.columns[size_t(i)]));
    }
    query.finish();
    // Nothing really differs, so the caller repeats the write without the guard.
    if (lines.isEmpty())
        return false;
    fail(MemberWriteError::ChangedElsewhere,
         QStringLiteral("Een ander werkstation heeft dit lid gewijzigd nadat u het opende. Uw wijziging is niet "
                        "opgeslagen en staat nog in het scherm.\n%1")
             .arg(lines.join(u'\n')));
    return true;
}

// A RECORD_ID with no row is not an error: success depends only on the statements running. The
// BNDLEDEN row is deleted by its text key.
bool MemberWriter::remove(qint64 recordId)
{
    errorKind = MemberWriteError::None;
    errorMessage.clear();
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("DELETE FROM \"LEDEN\" WHERE \"RECORD_ID\" = ?"));
    query.addBindValue(recordId);
    if (!ExecCounted(query))
        return failWith(query);
    if (!definitions.federationTableExists)
        return true;
    QSqlQuery federation = connection.query();
    federation.prepare(QStringLiteral("DELETE FROM \"BNDLEDEN\" WHERE \"RECORD_ID\" = ?"));
    federation.addBindValue(sideKey(QStringLiteral("BNDLEDEN"), recordId));
    if (!ExecCounted(federation))
        return failWith(federation);
    return true;
}

bool MemberWriter::hasFederationRow(qint64 recordId)
{
    // A failed existence check counts as no row; the error set by sideRowExists stays on the
    // writer.
    return definitions.federationTableExists && sideRowExists(QStringLiteral("BNDLEDEN"), recordId).value_or(false);
}

bool MemberWriter::writesFederationRow(const MemberRow &row) const
{
    return definitions.federationTableExists && row[Lid::BONDSLID].toInt() != 0;
}

// BNDLEDEN keys its rows by the member's RECORD_ID as text.
QVariant MemberWriter::sideKey(const QString &table, qint64 recordId) const
{
    // 3736005 becomes "3736005"; every other table gets the number.
    if (table == QLatin1String("BNDLEDEN"))
        return QString::number(recordId);
    return recordId;
}

bool MemberWriter::insertSideRow(const QString &table, const QList<MemberFieldDefinition> &fields,
                                 const QVariantHash &values, qint64 recordId, bool textAsEmpty)
{
    // RECORD_ID plus every defined field. Fields without a value are written through sideValue as
    // NULL or as empty text.
    QStringList names{QStringLiteral("RECORD_ID")};
    for (const MemberFieldDefinition &field : fields)
        names << field.name;
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(QuotedIdentifier(table), quotedColumns(names), placeholders(int(names.size()))));
    query.addBindValue(sideKey(table, recordId));
    for (const MemberFieldDefinition &field : fields)
        query.addBindValue(sideValue(field, values.value(field.name), textAsEmpty));
    // failWith always returns false, so the result is true only when the insert ran.
    return ExecCounted(query) || failWith(query);
}

bool MemberWriter::updateSideRow(const QString &table, const QList<MemberFieldDefinition> &fields,
                                 const QVariantHash &values, const QVariantHash &old, qint64 recordId, bool textAsEmpty,
                                 bool rowRequired)
{
    QStringList assignments;
    QVariantList changedValues;
    for (const MemberFieldDefinition &field : fields) {
        // A field absent from values is left untouched rather than set to NULL.
        if (!values.contains(field.name))
            continue;
        const QVariant now = sideValue(field, values.value(field.name), textAsEmpty);
        // Both sides go through sideValue, so missing and NULL compare as equal.
        const QVariant before = sideValue(field, old.value(field.name), textAsEmpty);
        if (now == before && now.isNull() == before.isNull())
            continue;
        assignments << QuotedIdentifier(field.name) + QStringLiteral(" = ?");
        changedValues << now;
    }
    // With nothing to change, a non-required row is left alone. A required row is created only
    // when the count finds none, and a failed count gives false.
    if (assignments.isEmpty()) {
        if (!rowRequired)
            return true;
        const std::optional<bool> exists = sideRowExists(table, recordId);
        return exists && (*exists || insertSideRow(table, fields, values, recordId, textAsEmpty));
    }
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE \"RECORD_ID\" = ?")
                      .arg(QuotedIdentifier(table), assignments.join(u',')));
    for (const QVariant &value : changedValues)
        query.addBindValue(value);
    query.addBindValue(sideKey(table, recordId));
    if (!ExecCounted(query))
        return failWith(query);
    // A member written by another program may lack the row.
    if (query.numRowsAffected() > 0)
        return true;
    // The new row gets every field from values, not only the changed ones.
    return insertSideRow(table, fields, values, recordId, textAsEmpty);
}

std::optional<bool> MemberWriter::sideRowExists(const QString &table, qint64 recordId)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"RECORD_ID\" = ?").arg(QuotedIdentifier(table)));
    query.addBindValue(sideKey(table, recordId));
    if (!ExecCounted(query) || !query.next()) {
        failWith(query);
        return std::nullopt;
    }
    return query.value(0).toInt() > 0;
}
