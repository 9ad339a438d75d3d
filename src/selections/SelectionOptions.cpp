/*
 * Runs bulk operations on the members of a resolved selection: marking, counting, cancelling,
 * collective field changes and changes to group membership. Each operation walks the selection's
 * record ids with a SelectionWalk over the TdmLeden member dataset and writes inside one
 * Transaction on the default connection. Progress is optional and is reported through start, step,
 * stopped and finish. The first failure or a cancel returns before the commit, with the reason in
 * the BulkResult. After a commit the data module is refreshed outside the scope of the walk, and
 * the ResultText functions turn the BulkResult into the text shown to the user.
 */
#include "SelectionOptions.h"

#include "CollectiveFields.h"
#include "FederationRows.h"
#include "SelectionWalk.h"

#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "shared/CollectingPrompter.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Money.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"
#include "shared/TextRules.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString recordIdField = QStringLiteral("RECORD_ID");
const QString markField = QStringLiteral("GEMERKT");
const QString bondslidField = QStringLiteral("BONDSLID");
// The result texts separate their lines with "\n\r".
const QString lineBreak = QStringLiteral("\n\r");
const QString stoppedText = QStringLiteral("Afgebroken: er is niets gewijzigd.");

// Requires a default connection, which the command line sets in withSelection; the pointer is
// dereferenced as it is.
Connection &connection()
{
    return *Connection::defaultConnection();
}

void start(Progress *progress, const QString &caption, int total)
{
    // A null progress reports nothing and can never ask to stop.
    if (progress)
        progress->Start(caption, true, total, false);
}

void step(Progress *progress)
{
    if (progress)
        progress->Step();
}

bool stopped(Progress *progress)
{
    return progress && progress->Cancelled();
}

void finish(Progress *progress)
{
    if (progress)
        progress->Finish();
}

bool commitOrExplain(Transaction &transaction, BulkResult &result)
{
    // ok is set only by a successful commit, so each earlier return leaves it false.
    if (transaction.commit())
        return result.ok = true;
    result.error = QStringLiteral("De wijzigingen zijn niet vastgelegd.\n") +
                   DatabaseErrorText(connection().database().lastError());
    return false;
}

// The text typed for the field as the dataset holds it; empty is NULL
// except for text.
QVariant fieldValue(const FieldInfo &info, const QString &text)
{
    // A decimal typed as "1.234,50" loses its thousands dots and gets a decimal point: "1234.50".
    // An invalid date becomes NULL, and other types are read as a whole number, with blank meaning
    // NULL.
    switch (info.type) {
    case FieldType::Text:
        return text;
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDate date = DateFromText(text);
        return date.isValid() ? QVariant(date) : QVariant();
    }
    case FieldType::Decimal:
    case FieldType::Float:
        if (text.trimmed().isEmpty())
            return QVariant();
        return QString(text).remove(u'.').replace(u',', u'.');
    default:
        return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed().toLongLong());
    }
}

bool isSet(const QVariant &value)
{
    // Flags are stored as integers: NULL or 0 is not set, any other value, such as -1, is set.
    return value.isValid() && value.toLongLong() != 0;
}

bool owesNothing(const QVariant &debet)
{
    // A NULL or missing debet owes nothing. A Money value is tested directly, and any other value
    // is parsed as money; a text that does not parse also counts as owing nothing.
    if (!debet.isValid() || debet.isNull())
        return true;
    if (debet.canConvert<Money>() && debet.userType() == qMetaTypeId<Money>())
        return debet.value<Money>().isZero();
    const std::optional<Money> amount = Money::parse(debet.toString());
    return !amount || amount->isZero();
}

RefusedMember refusedHere(SelectionWalk &walk, qint64 id, const QString &reason)
{
    // An empty reason is replaced by a general message that the member could not be saved.
    return {id, WalkMemberName(walk.members()),
            reason.isEmpty() ? QStringLiteral("Het lid kon niet worden opgeslagen.") : reason};
}

// Saves the member being edited; on a refusal the edit is undone, the
// member and reason kept in the result and false given.
bool saveOrRefuse(SelectionWalk &walk, qint64 id, CollectingPrompter &collector, BulkResult &result,
                  MemberChangeResult *outcome = nullptr)
{
    // Drops messages collected before the save, so the take() after a refusal returns only what
    // the save reported.
    collector.take();
    MemberChangeOptions options;
    options.readBack = false;
    const MemberChangeResult saved = walk.data().SaveMemberChange(walk.members(), options);
    if (outcome)
        *outcome = saved;
    if (saved.saved())
        return true;
    // The refused list becomes just this member, and the edit is cancelled so the dataset does not
    // stay in edit mode.
    result.refused = {refusedHere(walk, id, collector.take())};
    walk.members().cancel();
    result.error = RefusedMemberText(result.refused.first());
    return false;
}

} // namespace

QString RefusedMemberText(const RefusedMember &member)
{
    return QStringLiteral("%1: %2\nEr is niets gewijzigd.").arg(member.name, member.reason);
}

// --- Marking and counting --------------------------------------------------------

BulkResult MarkSelection(TdmLeden &data, const SelectionResult &selection, MarkAction action, Progress *progress)
{
    BulkResult result;
    {
        SelectionWalk walk(data);
        if (!walk.open(selection, &result.error))
            return result;
        ClientDataset &members = walk.members();
        // The column index is looked up once and read per row with valueAt.
        const int mark = members.fieldIndex(markField);
        Transaction transaction(connection());
        QSqlQuery update = connection().query();
        // Marks are written with a direct UPDATE by RECORD_ID instead of a member save; a failing
        // transaction or prepare is reported from the query's last error.
        if (!transaction.isActive() ||
            !update.prepare(QStringLiteral("UPDATE LEDEN SET GEMERKT = ? WHERE RECORD_ID = ?"))) {
            result.error = DatabaseErrorText(update.lastError());
            return result;
        }
        start(progress, QStringLiteral("Merken (") + selection.description + u')', members.recordCount());
        // Row position in the dataset and the index into walk.ids() are used as one, so both must
        // be in the same order.
        for (int position = 0; position < members.recordCount(); ++position) {
            if (stopped(progress)) {
                result.cancelled = true;
                result.error = stoppedText;
                finish(progress);
                return result;
            }
            const bool marked = isSet(members.valueAt(position, mark));
            // Replace toggles each record, Add sets the mark and Remove clears it; every record is
            // written even when it is already in that state.
            const bool now = action == MarkAction::Replace ? !marked : action == MarkAction::Add;
            update.bindValue(0, BoolToDb(now));
            update.bindValue(1, walk.ids().at(position));
            if (!ExecWithLockTimeout(update)) {
                result.error =
                    QStringLiteral("Het merkteken is niet opgeslagen.\n") + DatabaseErrorText(update.lastError());
                finish(progress);
                return result;
            }
            // Counts records left marked for Add and Replace, and records left unmarked for
            // Remove. For example, Replace on three records of which two are marked leaves one
            // marked, so it counts 1.
            if (now == (action != MarkAction::Remove))
                ++result.processed;
            step(progress);
        }
        finish(progress);
        if (!commitOrExplain(transaction, result))
            return result;
    }
    // Refreshed only after the commit and after the walk's scope has ended.
    data.RefreshMutatieLeden();
    return result;
}

QString MarkResultText(const QString &description, MarkAction action, int count)
{
    // For Remove the text reads "Aantal niet-gemerkte records: N".
    return description + lineBreak + QStringLiteral("Aantal ") +
           (action == MarkAction::Remove ? QStringLiteral("niet-") : QString()) + QStringLiteral("gemerkte records: ") +
           QString::number(count);
}

BulkResult CountSelection(TdmLeden &data, const SelectionResult &selection)
{
    BulkResult result;
    SelectionWalk walk(data);
    if (!walk.open(selection, &result.error))
        return result;
    // Counting only opens the walk: no transaction, no progress, and the count is the number of
    // selected ids.
    result.processed = int(walk.ids().size());
    result.ok = true;
    return result;
}

QString CountResultText(const QString &description, int count)
{
    return description + lineBreak + QStringLiteral("Aantal getelde records: ") + QString::number(count);
}

// --- Cancelling -------------------------------------------------------------------

namespace {

// Puts the cancellation on the member being edited; whether it moves to history.
bool applyCancellation(ClientDataset &members, const CancelOptions &options)
{
    // An invalid date clears OPZEGDATUM.
    members.setValue(QStringLiteral("OPZEGDATUM"), options.date.isValid() ? QVariant(options.date) : QVariant());
    // The cancellation date is always put on the member, but the move to history happens only when
    // asked and when DEBET owes nothing.
    if (!options.toHistory || !owesNothing(members.value(QStringLiteral("DEBET"))))
        return false;
    members.setValue(QStringLiteral("HISTORIE"), -1);
    members.setValue(QStringLiteral("HOOFDBEW"), -1);
    members.setValue(QStringLiteral("MEDEBEW"), 0);
    return true;
}

// The members the member save would refuse to cancel, with the reasons;
// nothing is written.
QList<RefusedMember> membersRefusingCancellation(SelectionWalk &walk, const CancelOptions &options)
{
    QList<RefusedMember> refused;
    CollectingPrompter collector;
    for (const qint64 id : walk.ids()) {
        // Members that cannot be found or edited are skipped in this check; in the write loop an
        // edit failure stops everything.
        if (!walk.go(id) || !walk.members().edit())
            continue;
        applyCancellation(walk.members(), options);
        // A non-empty result from CheckMemberRecord marks the member as refused, with the reason
        // taken from the messages the check raised.
        if (!walk.data().CheckMemberRecord(walk.members()).isEmpty())
            refused << refusedHere(walk, id, collector.take());
        // The edit is undone so the check writes nothing, and the collector is emptied so the next
        // member's reason is its own.
        walk.members().cancel();
        collector.take();
    }
    return refused;
}

} // namespace

BulkResult CancelSelection(TdmLeden &data, const SelectionResult &selection, const CancelOptions &options,
                           Progress *progress)
{
    BulkResult result;
    // Checked before the walk is opened, so nothing is read or changed without a date.
    if (options.toHistory && !options.date.isValid()) {
        result.error = QStringLiteral("Vul een opzegdatum in: leden gaan alleen met een opzegdatum naar de historie.");
        return result;
    }
    {
        SelectionWalk walk(data);
        if (!walk.open(selection, &result.error))
            return result;
        // The check runs as a separate pass before anything is written, so the choice to go on
        // without the refused members is made first.
        const QList<RefusedMember> refused = membersRefusingCancellation(walk, options);
        QSet<qint64> passOver;
        if (!refused.isEmpty()) {
            // Without goOnWithout, or when it declines, nothing is changed and every refused
            // member is returned.
            if (!options.goOnWithout || !options.goOnWithout(refused)) {
                result.refused = refused;
                result.error =
                    QStringLiteral("%1 leden kunnen niet worden opgezegd; er is niets gewijzigd.").arg(refused.size());
                return result;
            }
            for (const RefusedMember &member : refused)
                passOver.insert(member.recordId);
        }
        // The transaction starts only after that choice, so the check pass runs outside it.
        Transaction transaction(connection());
        CollectingPrompter collector;
        start(progress, QStringLiteral("Opzeggen/Overzetten (") + selection.description + u')', int(walk.ids().size()));
        for (const qint64 id : walk.ids()) {
            if (stopped(progress)) {
                result.cancelled = true;
                result.error = stoppedText;
                finish(progress);
                return result;
            }
            step(progress);
            // Progress steps before the skip, so members passed over or not found still advance
            // it.
            if (passOver.contains(id) || !walk.go(id))
                continue;
            if (!walk.members().edit()) {
                result.refused = {refusedHere(walk, id, walk.members().lastError())};
                result.error = RefusedMemberText(result.refused.first());
                finish(progress);
                return result;
            }
            const bool moves = applyCancellation(walk.members(), options);
            if (!saveOrRefuse(walk, id, collector, result)) {
                finish(progress);
                return result;
            }
            ++result.processed;
            result.moved += moves ? 1 : 0;
        }
        finish(progress);
        if (!commitOrExplain(transaction, result))
            return result;
        // Set after the commit so the result text lists the members passed over; an earlier
        // failure has already set its own refused member.
        result.refused = refused;
    }
    data.RefreshMemberDatasets();
    return result;
}

QString CancelResultText(const QString &description, const CancelOptions &options, const BulkResult &result)
{
    QString text = description + lineBreak + QStringLiteral("Verwerkte records: ") + lineBreak +
                   QStringLiteral("Opzeggingen : ") + QString::number(result.processed);
    // The moved count appears only when history was asked for; the processed count includes the
    // members that moved.
    if (options.toHistory)
        text += lineBreak + QStringLiteral("Overgezet naar historie:") + QString::number(result.moved);
    if (!result.refused.isEmpty()) {
        text += lineBreak + QStringLiteral("Niet opgezegd:");
        for (const RefusedMember &member : result.refused)
            text += u'\n' + member.name + QStringLiteral(": ") + member.reason;
    }
    return text;
}

// --- Collective change ------------------------------------------------------------

int CollectiveFederationState(const QString &field, const QString &value)
{
    // Gives 0 unless both the association and federation settings tested here are on, 2 for any
    // field other than BONDSLID, 1 when BONDSLID is set to "-1", and 3 for any other BONDSLID
    // value.
    if (!Ini().vereniging.bondsLid || !Ini().bond.kolibri)
        return 0;
    if (field.compare(bondslidField, Qt::CaseInsensitive) != 0)
        return 2;
    return value == QLatin1String("-1") ? 1 : 3;
}

std::optional<QString> CollectiveChangeMessage(TdmLeden &data, const CollectiveChangeOptions &options, QString *error)
{
    const QList<CollectiveField> fields = CollectiveChangeFields(data);
    const std::optional<CollectiveField> field = FindCollectiveField(fields, options.field, error);
    if (!field)
        return std::nullopt;
    const std::optional<CollectiveValue> value = CheckCollectiveValue(*field, options.value, error);
    if (!value)
        return std::nullopt;
    QString message = QStringLiteral("Collectief wijzigen van ") + field->label +
                      (value->text.trimmed().isEmpty() ? QStringLiteral(" in een lege waarde")
                                                       : QStringLiteral(" in de waarde ") + value->displayText);
    // For BETAALWIJZE set to "I", the message warns that only members with a Bank/gironr are
    // changed, which ChangeSelection applies through bankOnly.
    if (field->name == QLatin1String("BETAALWIJZE") && value->text == QLatin1String("I"))
        message += QStringLiteral(",\r\nals het Bank/gironr is ingevuld");
    return message;
}

BulkResult ChangeSelection(TdmLeden &data, const SelectionResult &selection, const CollectiveChangeOptions &options,
                           Progress *progress)
{
    BulkResult result;
    const QList<CollectiveField> fields = CollectiveChangeFields(data);
    // The field and value checks are repeated so the change does not depend on
    // CollectiveChangeMessage having run.
    const std::optional<CollectiveField> field = FindCollectiveField(fields, options.field, &result.error);
    if (!field)
        return result;
    const std::optional<CollectiveValue> value = CheckCollectiveValue(*field, options.value, &result.error);
    if (!value)
        return result;
    const int state = CollectiveFederationState(field->name, value->text);
    const bool bankOnly = field->name == QLatin1String("BETAALWIJZE") && value->text == QLatin1String("I");
    QString federationError;
    // Missing federation rows are added before the walk (not on a dry run) and again after the
    // commit; a negative result only raises a warning and does not stop the change.
    if (!options.dryRun && AddMissingFederationRows(connection(), &federationError) < 0)
        Prompter::current().warning(federationError);
    {
        SelectionWalk walk(data);
        if (!walk.open(selection, &result.error))
            return result;
        ClientDataset &members = walk.members();
        // The field list comes from the data module, while the walk's dataset may still lack the
        // field, so its presence is checked here.
        if (!members.hasField(field->name)) {
            result.error = QStringLiteral("Het veld %1 komt niet voor bij de leden.").arg(field->label);
            return result;
        }
        const FieldInfo info = members.field(field->name);
        // The value is converted once from the checked text and set on every member.
        const QVariant newValue = fieldValue(info, value->text);
        Transaction transaction(connection());
        CollectingPrompter collector;
        start(progress, QStringLiteral("Collectief Wijzigen (") + selection.description + u')', int(walk.ids().size()));
        for (const qint64 id : walk.ids()) {
            if (stopped(progress)) {
                result.cancelled = true;
                result.error = stoppedText;
                finish(progress);
                return result;
            }
            step(progress);
            if (!walk.go(id))
                continue;
            // Members with a blank BGNUMMER are left out and not counted when the payment method
            // is set to "I".
            if (bankOnly && IsBlank(members.value(QStringLiteral("BGNUMMER"))))
                continue;
            // The old BONDSLID is kept to tell whether this change switched the flag.
            const QVariant oldFederation = members.value(bondslidField);
            if (!members.edit() || !members.setValue(field->name, newValue)) {
                result.refused = {
                    refusedHere(walk, id, QStringLiteral("De waarde past niet in het veld ") + field->label)};
                members.cancel();
                result.error = RefusedMemberText(result.refused.first());
                finish(progress);
                return result;
            }
            // Only a switch between set and not set counts, so a change from -1 to 1 does not.
            const bool federationChanged = isSet(members.value(bondslidField)) != isSet(oldFederation);
            const QString dateField = state == 1 ? QStringLiteral("AANMELDDATUM") : QStringLiteral("AFMELDDATUM");
            // State 1 stamps AANMELDDATUM and state 3 stamps AFMELDDATUM with today, only when the
            // flag switched and the date is still empty; an existing date is kept.
            if ((state == 1 || state == 3) && federationChanged && members.hasField(dateField) &&
                !members.value(dateField).toDate().isValid())
                members.setValue(dateField, Today());
            MemberChangeResult saved;
            if (!saveOrRefuse(walk, id, collector, result, &saved)) {
                finish(progress);
                return result;
            }
            ++result.processed;
            // State 2 counts each save whose outcome is Saved; states 1 and 3 count the members
            // whose flag switched.
            if ((state == 2 && saved.outcome == MemberChangeResult::Outcome::Saved) ||
                ((state == 1 || state == 3) && federationChanged))
                ++result.federationChanges;
        }
        finish(progress);
        // A dry run edits and saves every member as in a real run, then rolls back and reports ok
        // with the counts, without adding federation rows or refreshing.
        if (options.dryRun) {
            transaction.rollback();
            result.ok = true;
            return result;
        }
        if (!commitOrExplain(transaction, result))
            return result;
    }
    // The second call runs after the commit, outside the walk's scope.
    if (AddMissingFederationRows(connection(), &federationError) < 0)
        Prompter::current().warning(federationError);
    data.RefreshMutatieLeden();
    return result;
}

QString ChangeResultText(const QString &description, const BulkResult &result)
{
    QString text = ProcessedResultText(description, result.processed);
    if (result.federationChanges > 0)
        text += lineBreak + QStringLiteral("Aantal bondsmutaties: ") + QString::number(result.federationChanges);
    return text;
}

QString ProcessedResultText(const QString &description, int count)
{
    return description + lineBreak + QStringLiteral("Aantal verwerkte records: ") + QString::number(count);
}

// --- Groups -------------------------------------------------------------------------

namespace {

bool groupExists(const QString &code)
{
    QSqlQuery query = connection().query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM GROEPEN WHERE GROEPSCODE = ?"));
    query.addBindValue(code);
    // A failing query counts as no group.
    return query.exec() && query.next() && query.value(0).toInt() > 0;
}

// The group codes of every member, by record id.
QMultiHash<qint64, QString> memberships(const QString &code, QString *error)
{
    QMultiHash<qint64, QString> rows;
    QSqlQuery query = connection().query();
    query.setForwardOnly(true);
    // An empty code reads the memberships of all groups, as used for RemoveFromAll.
    if (code.isEmpty()) {
        query.prepare(QStringLiteral("SELECT RECORD_ID, GROEPSCODE FROM GROEPREL"));
    } else {
        query.prepare(QStringLiteral("SELECT RECORD_ID, GROEPSCODE FROM GROEPREL WHERE GROEPSCODE = ?"));
        query.addBindValue(code);
    }
    // On a failed exec the loop reads no rows, and the caller returns because error is set.
    if (!query.exec())
        *error = DatabaseErrorText(query.lastError());
    while (query.next())
        rows.insert(query.value(0).toLongLong(), query.value(1).toString().trimmed());
    return rows;
}

} // namespace

BulkResult ChangeGroupMembership(TdmLeden &data, const SelectionResult &selection, GroupAction action,
                                 const QString &groupCode, Progress *progress)
{
    BulkResult result;
    const QString code = groupCode.trimmed();
    // RemoveFromAll needs no group code, so the existence check is skipped.
    if (action != GroupAction::RemoveFromAll && !groupExists(code)) {
        result.error = QStringLiteral("Er is geen groep %1.").arg(code);
        return result;
    }
    {
        SelectionWalk walk(data);
        if (!walk.open(selection, &result.error))
            return result;
        Transaction transaction(connection());
        // Memberships are read once, inside the transaction and before any change, and every
        // decision in the loop uses them.
        const QMultiHash<qint64, QString> rows =
            memberships(action == GroupAction::RemoveFromAll ? QString() : code, &result.error);
        if (!result.error.isEmpty())
            return result;
        QSqlQuery add = connection().query();
        QSqlQuery remove = connection().query();
        if (!add.prepare(QStringLiteral("EXECUTE PROCEDURE SP_GROEPREL_ADD(?, ?)")) ||
            !remove.prepare(QStringLiteral("EXECUTE PROCEDURE SP_GROEPREL_DEL(?, ?)"))) {
            result.error = DatabaseErrorText(add.lastError());
            return result;
        }
        QString caption = action == GroupAction::AddTo        ? QStringLiteral("Indelen bij de groep ") + code
                          : action == GroupAction::RemoveFrom ? QStringLiteral("Verwijderen uit de groep ") + code
                                                              : QStringLiteral("Uit alle groepen verwijderen");
        start(progress, caption, int(walk.ids().size()));
        for (const qint64 id : walk.ids()) {
            if (stopped(progress)) {
                result.cancelled = true;
                result.error = stoppedText;
                finish(progress);
                return result;
            }
            step(progress);
            QList<QPair<QSqlQuery *, QString>> statements;
            // AddTo calls the add procedure only when the member has no row for the code.
            // RemoveFrom removes that one code, and RemoveFromAll removes each group the member
            // has. For example, a member in two groups gets two SP_GROEPREL_DEL calls.
            if (action == GroupAction::AddTo && !rows.contains(id))
                statements << qMakePair(&add, code);
            else if (action != GroupAction::AddTo)
                for (const QString &member : rows.values(id))
                    statements << qMakePair(&remove, member);
            for (const auto &[statement, groupOf] : statements) {
                statement->bindValue(0, id);
                statement->bindValue(1, groupOf);
                if (!ExecWithLockTimeout(*statement)) {
                    // The walk is moved to the member so that refusedHere reads the name of the
                    // member whose statement failed.
                    walk.go(id);
                    result.refused = {refusedHere(walk, id, DatabaseErrorText(statement->lastError()))};
                    result.error = RefusedMemberText(result.refused.first());
                    finish(progress);
                    return result;
                }
            }
            // Every member walked is counted, including those that needed no statement.
            ++result.processed;
        }
        finish(progress);
        if (!commitOrExplain(transaction, result))
            return result;
    }
    data.RefreshMutatieLeden();
    return result;
}
