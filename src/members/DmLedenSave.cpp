// The member save and delete of TdmLeden, with their household consequences
// and federation requests.

#include "DmLeden.h"

#include "MemberRecordRules.h"
#include "MemberWriter.h"

#include "core/QrxSysteemVar.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Copies the address and phone of a row into the form the household procedures take. nummer joins
// house number and addition through HouseNumberText; ReadResidents, SetHouseholdFlags and
// CopyAddressToResidents are keyed on it, while DetermineMainResident gets postcode, house number
// and addition separately.
TAdresData addressOf(const MemberRow &row)
{
    TAdresData address;
    address.straat = row.text(Lid::STRAAT);
    address.huisnummer = row[Lid::HUISNUMMER];
    address.toevoeging = row.text(Lid::TOEVOEGING);
    address.nummer = HouseNumberText(row[Lid::HUISNUMMER], row[Lid::TOEVOEGING]);
    address.postcode = row.text(Lid::POSTCODE);
    address.plaats = row.text(Lid::PLAATS);
    address.telefoon = row.text(Lid::TELEFOON);
    return address;
}

// The key by which the main resident is chosen: the same address and set.
bool sameResidence(const MemberRow &a, const MemberRow &b)
{
    // The postcode must match exactly, the house number as text, the addition after trimming and
    // without case, and HISTORIE as a boolean. So additions "b" and "B " are the same, while any
    // difference in the postcode text counts as another address.
    return a.text(Lid::POSTCODE) == b.text(Lid::POSTCODE) &&
           a[Lid::HUISNUMMER].toString() == b[Lid::HUISNUMMER].toString() &&
           a.text(Lid::TOEVOEGING).trimmed().compare(b.text(Lid::TOEVOEGING).trimmed(), Qt::CaseInsensitive) == 0 &&
           DbToBool(a.number(Lid::HISTORIE)) == DbToBool(b.number(Lid::HISTORIE));
}

// Whether a save changed what the choice of the main resident depends on:
// the address, the set, the cancellation date, the birth date, or the flag
// itself. Otherwise the household stays as it was chosen before.
bool decidesHousehold(const MemberRow &old, const MemberRow &now)
{
    if (!sameResidence(old, now))
        return true;
    // Compared as text, so a null value and an empty one count as unchanged.
    for (const Lid column : {Lid::OPZEGDATUM, Lid::GEBOREN, Lid::HOOFDBEW, Lid::MEDEBEW})
        if (old[column].toString() != now[column].toString())
            return true;
    return false;
}

QString connectionError(Connection &connection)
{
    return DatabaseErrorText(connection.database().lastError());
}

} // namespace

// Carries one save through saveMember and its household and request steps: the posted row and its
// previous values, the options PostMember set, the address action decided up front, and the first
// error to show. It lives only for that one call.
struct TdmLeden::SaveState
{
    bool inserting = false;
    MemberRow row;
    // Stays an empty row on insert, so DecideFederationRequest then sees a null old BONDSLID.
    MemberRow old;
    MemberSaveOptions options;
    // Decided only on updates whose options ask for followAddressChange; None otherwise.
    AddressChangeAction addressAction = AddressChangeAction::None;
    QList<Resident> movedResidents; // co-residents who took the member's new address
    QString error;
};

// Reads each known column, each extra field and, when the definitions have them, each federation
// field from the dataset's current values, or from its previous values when old is set. A field
// the dataset lacks is left at the row's default.
MemberRow TdmLeden::rowOf(const ClientDataset &members, bool old) const
{
    const auto valueOf = [&](int field) { return old ? members.oldValue(field) : members.value(field); };
    MemberRow row;
    for (int i = 0; i < MemberColumnCount; ++i) {
        const int field = members.fieldIndex(MemberColumns()[size_t(i)].name);
        if (field >= 0)
            row.columns[size_t(i)] = valueOf(field);
    }
    for (const MemberFieldDefinition &extra : definitions.extra) {
        const int field = members.fieldIndex(extra.name);
        if (field >= 0)
            row.extra.insert(extra.name, valueOf(field));
    }
    if (definitions.hasFederationColumns())
        for (const MemberFieldDefinition &federation : definitions.federation) {
            const int field = members.fieldIndex(federation.name);
            if (field >= 0)
                row.federation.insert(federation.name, valueOf(field));
        }
    return row;
}

// The values the database assigned or derived, back into the row being posted.
void TdmLeden::writeBack(ClientDataset &members, const MemberRow &row)
{
    const qint64 recordId = row.number(Lid::RECORD_ID);
    QVariantHash values{{QStringLiteral("RECORD_ID"), recordId},
                        {QStringLiteral("NUMMER"), row[Lid::NUMMER]},
                        {QStringLiteral("VERJAARDAG"), row[Lid::VERJAARDAG]},
                        {QStringLiteral("GEWIJZIGD"), row[Lid::GEWIJZIGD]},
                        {QStringLiteral("HOOFDBEW"), row[Lid::HOOFDBEW]}};
    // Household values for this same record override the row's own, since they are inserted
    // afterwards. For example, a HOOFDBEW that DetermineMainResident gave the saved member
    // replaces the one it was written with. take() removes them, so applyPendingRows does not edit
    // the posted row again.
    const QVariantHash household = pendingRows.take(recordId);
    for (auto value = household.begin(); value != household.end(); ++value)
        values.insert(value.key(), value.value());
    // Fields the dataset does not have are skipped.
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        if (members.hasField(value.key()))
            members.setValue(value.key(), value.value());
}

void TdmLeden::fillNewMember(ClientDataset &members)
{
    // Defaults for a new record: the next member number, today as the join date, and payment
    // period, payment method, category and amount code from the Standaardwaarden system variables,
    // falling back to "J", "A" and empty.
    members.setValue(QStringLiteral("LIDNR"), NextMemberNumber());
    members.setValue(QStringLiteral("LID_SINDS"), Today());
    members.setValue(
        QStringLiteral("BETAALPER"),
        SysVars().GetString(QStringLiteral("Standaardwaarden"), QStringLiteral("betaalperiode"), QStringLiteral("J")));
    members.setValue(
        QStringLiteral("BETAALWIJZE"),
        SysVars().GetString(QStringLiteral("Standaardwaarden"), QStringLiteral("Betaalwijze"), QStringLiteral("A")));
    members.setValue(QStringLiteral("CATEGORIE"),
                     SysVars().GetString(QStringLiteral("Standaardwaarden"), QStringLiteral("cat"), QString()));
    members.setValue(QStringLiteral("BEDRAGCODE"),
                     SysVars().GetString(QStringLiteral("Standaardwaarden"), QStringLiteral("bedragcode"), QString()));
    members.setValue(QStringLiteral("HISTORIE"), 0);
}

bool TdmLeden::PostMember(ClientDataset &members, const MemberSaveOptions &options)
{
    // saveMember reads saveOptions, so these options hold only for this post and are reset to
    // defaults afterwards. A post made any other way saves with default options. postingMember
    // marks the same span.
    saveOptions = options;
    postingMember = true;
    const bool posted = members.post();
    postingMember = false;
    saveOptions = MemberSaveOptions();
    return posted;
}

bool TdmLeden::saveMember(ClientDataset &members)
{
    // Posts made by applyPendingRows only bring the dataset up to values already in the database,
    // so nothing is written for them.
    if (applyingPendingRows)
        return true;
    // Counting statements before and after gives lastSaveStatements, which is set on failure as
    // well.
    const int statementsBefore = MemberStatementCount();
    FieldDefinitions();
    SaveState state;
    state.inserting = members.state() == DatasetState::Insert;
    state.row = rowOf(members, false);
    state.old = state.inserting ? MemberRow() : rowOf(members, true);
    state.options = saveOptions;
    // The address action is decided only for updates whose options ask for it, from the old and
    // new address and the new row's MEDEBEW.
    if (!state.inserting && state.options.followAddressChange)
        state.addressAction = DecideAddressChange(addressOf(state.old), addressOf(state.row),
                                                  DbToBool(state.row[Lid::MEDEBEW].toLongLong()));

    // Values left from an earlier save must not be applied after this one.
    pendingRows.clear();
    Transaction transaction(connection());
    MemberWriter writer(connection(), definitions);
    // keepRecordIdOnce counts only for an insert and is cleared after one succeeds, so it affects
    // a single insert.
    const MemberWriteRules rules{writeHeadAsUserChoice, state.inserting && keepRecordIdOnce, QTime()};
    bool ok = state.inserting ? writer.insert(state.row, rules) : writer.update(state.row, state.old, rules);
    if (!ok)
        state.error = MemberWriteMessage(writer.error(), writer.errorText());
    // Short-circuit: the household and the federation request are handled only when the row itself
    // was written, all in the one transaction. Each failing step leaves its own message in
    // state.error.
    ok = ok && writeHousehold(state) && queueRequests(state);
    if (ok && !transaction.commit()) {
        ok = false;
        state.error = QStringLiteral("Het lid is niet opgeslagen.\n") + connectionError(connection());
    }
    lastSaveStatements = MemberStatementCount() - statementsBefore;
    // On failure everything in the transaction is undone, so the household values gathered for the
    // dataset are dropped too.
    if (!ok) {
        transaction.rollback();
        pendingRows.clear();
        Prompter::current().warning(state.error);
        return false;
    }
    if (state.inserting)
        keepRecordIdOnce = false;
    // The assigned and derived values go into the posted row only after the commit.
    writeBack(members, state.row);
    // Read back only on updates whose options ask for it.
    if (!state.inserting && state.options.readBack)
        showStoredRow(members, state.row.number(Lid::RECORD_ID));
    // The information is shown only once the copy has been committed.
    if (state.addressAction == AddressChangeAction::CopyAndInform)
        ShowInformation(AddressCopiedTitle, AddressCopiedText);
    return true;
}

// The row as the database now holds it, with what other workstations saved
// in fields this save left alone.
void TdmLeden::showStoredRow(ClientDataset &members, qint64 recordId)
{
    MemberRow stored;
    QString error;
    // A failed read leaves the dataset as posted, without a message.
    if (!readMember(recordId, &stored, &error))
        return;
    for (int i = 0; i < MemberColumnCount; ++i) {
        const QString &name = MemberColumns()[size_t(i)].name;
        // Calculated fields are skipped. Extra fields are not touched, since readMember fills only
        // columns and federation fields.
        if (members.hasField(name) && !members.field(name).calculated)
            members.setValue(name, stored.columns[size_t(i)]);
    }
    for (auto value = stored.federation.cbegin(); value != stored.federation.cend(); ++value)
        if (members.hasField(value.key()) && !members.field(value.key()).calculated)
            members.setValue(value.key(), value.value());
}

bool TdmLeden::writeHousehold(SaveState &state)
{
    QList<ResidentFlags> flags;
    QString error;
    // Both household steps add to one list of flags, which reaches pendingRows only when both
    // succeed. The address step runs first, so the main residents are chosen with the co-residents
    // already moved.
    if (!followAddressChange(state, flags, error) || !chooseMainResidents(state, flags, error)) {
        state.error =
            QStringLiteral("Het lid is niet opgeslagen: de huishoudgegevens konden niet worden bijgewerkt.\n") + error;
        return false;
    }
    rememberFlags(flags);
    return true;
}

// The co-residents take the new address, or the old household is put right.
bool TdmLeden::followAddressChange(SaveState &state, QList<ResidentFlags> &flags, QString &error)
{
    const TAdresData now = addressOf(state.row);
    const TAdresData old = addressOf(state.old);
    // Uses the module's historyMode, while chooseMainResidents takes HISTORIE from each row.
    const int history = BoolToDb(historyMode);
    switch (state.addressAction) {
    case AddressChangeAction::None:
        return true;
    // The member leaves alone. Its old address gets its flags and main resident again, and the new
    // address is left to chooseMainResidents.
    case AddressChangeAction::KeepOldHousehold:
        return ::SetHouseholdFlags(connection(), old.postcode, old.nummer, history, &flags, &error) &&
               ::DetermineMainResident(connection(), old.postcode, old.huisnummer.toString(), old.toevoeging, history,
                                       &flags, &error);
    case AddressChangeAction::CopyAndInform:
    case AddressChangeAction::CopyToResidents:
        break;
    }
    // The residents registered at the old address; the member's own record is excluded below, so
    // only the others move.
    QList<Resident> residents;
    if (!ReadResidents(connection(), old.postcode, old.nummer, history, &residents, &error))
        return false;
    QList<qint64> ids;
    for (const Resident &resident : std::as_const(residents))
        if (resident.recordId != state.row.number(Lid::RECORD_ID)) {
            ids << resident.recordId;
            state.movedResidents << resident;
        }
    // The copy is written in the same transaction as the member.
    if (!CopyAddressToResidents(connection(), ids, now, &error))
        return false;
    // The dataset's copies of the moved rows get the same address once applyPendingRows runs.
    for (const qint64 id : std::as_const(ids))
        pendingRows[id] = {
            {QStringLiteral("STRAAT"), now.straat},         {QStringLiteral("HUISNUMMER"), now.huisnummer},
            {QStringLiteral("TOEVOEGING"), now.toevoeging}, {QStringLiteral("NUMMER"), now.nummer},
            {QStringLiteral("POSTCODE"), now.postcode},     {QStringLiteral("PLAATS"), now.plaats},
            {QStringLiteral("TELEFOON"), now.telefoon},     {QStringLiteral("GEWIJZIGD"), -1}};
    // Flags are set for the new address, which now holds the member and the moved residents
    // together.
    return ::SetHouseholdFlags(connection(), now.postcode, now.nummer, history, &flags, &error);
}

// The main resident of the member's address, and of the household it left.
bool TdmLeden::chooseMainResidents(SaveState &state, QList<ResidentFlags> &flags, QString &error)
{
    // Inserts always choose. Updates choose only when decidesHousehold sees a change, so editing,
    // say, the e-mail address leaves the main resident alone.
    if (!state.options.determineMainResident || (!state.inserting && !decidesHousehold(state.old, state.row)))
        return true;
    const TAdresData now = addressOf(state.row);
    const TAdresData old = addressOf(state.old);
    // Each address uses the HISTORIE of the row that is at it.
    if (!::DetermineMainResident(connection(), now.postcode, now.huisnummer.toString(), now.toevoeging,
                                 int(state.row.number(Lid::HISTORIE)), &flags, &error))
        return false;
    // The old household needs a new main resident when the member moved away from it, unless
    // KeepOldHousehold already handled it in followAddressChange. For example, a move from number
    // 5 to 7 with action None redetermines both 7 and 5; an insert, or a save at the same address,
    // redetermines only the current one.
    const bool left = !state.inserting && !sameResidence(state.old, state.row) &&
                      state.addressAction != AddressChangeAction::KeepOldHousehold;
    return !left || ::DetermineMainResident(connection(), old.postcode, old.huisnummer.toString(), old.toevoeging,
                                            int(state.old.number(Lid::HISTORIE)), &flags, &error);
}

bool TdmLeden::queueRequests(SaveState &state)
{
    // Without the option or the exchange, the save goes on without a request.
    if (!state.options.registerFederationRequest || !FederationExchangeEnabled())
        return true;
    const auto failed = [&](const QString &text) {
        state.error = QStringLiteral("Het lid is niet opgeslagen: het verzoek aan de bond kon niet worden "
                                     "klaargezet.\n") +
                      text;
        return false;
    };
    QString error;
    // On insert the old BONDSLID is that of an empty row, so only a member in the new row gives a
    // request, a registration. A kind of None queues nothing.
    const FederationRequestKind kind = DecideFederationRequest(state.inserting, state.row[Lid::BONDSLID],
                                                               state.old[Lid::BONDSLID], state.options.reactivation);
    if (!QueueFederationRequest(connection(), state.row, kind, state.options.passThrough, definitions.federation,
                                &error))
        return failed(error);
    // Each moved co-resident who is a federation member gets a change request. It is built from
    // that resident's row read again after the address copy, so it carries the new address.
    for (const Resident &resident : std::as_const(state.movedResidents)) {
        if (resident.bondslid == 0)
            continue;
        MemberRow coResident;
        if (!readMember(resident.recordId, &coResident, &error) ||
            !QueueFederationRequest(connection(), coResident, FederationRequestKind::Change, state.options.passThrough,
                                    definitions.federation, &error))
            return failed(error);
    }
    return true;
}

bool TdmLeden::readMember(qint64 recordId, MemberRow *row, QString *error)
{
    const QString sql = BuildSingleMemberQuery(definitions);
    QSqlError failure;
    const std::shared_ptr<QSqlQuery> prepared = connection().preparedQuery(sql, &failure);
    if (!prepared) {
        *error = DatabaseErrorText(failure);
        return false;
    }
    QSqlQuery &query = *prepared;
    query.addBindValue(recordId);
    // A missing row is not a database error, so it gets its own message naming the record id.
    if (!ExecCounted(query) || !query.next()) {
        *error = query.lastError().isValid() ? query.lastError().text()
                                             : QStringLiteral("Lid %1 bestaat niet.").arg(recordId);
        query.finish();
        return false;
    }
    // Column positions are looked up once per query text and reused while the text stays the same.
    // A column the query does not return stays -1 and reads as a null value; federation fields it
    // lacks are left out of the row.
    if (storedRowColumns.sql != sql) {
        const QSqlRecord record = query.record();
        storedRowColumns = {sql, {}, {}};
        for (int i = 0; i < MemberColumnCount; ++i)
            storedRowColumns.columns << record.indexOf(MemberColumns()[size_t(i)].name);
        for (const MemberFieldDefinition &federation : definitions.federation)
            if (const int column = record.indexOf(federation.name); column >= 0)
                storedRowColumns.federation.append({federation.name, column});
    }
    for (int i = 0; i < MemberColumnCount; ++i) {
        const int column = storedRowColumns.columns[i];
        row->columns[size_t(i)] = column >= 0 ? query.value(column) : QVariant();
    }
    for (const auto &[name, column] : std::as_const(storedRowColumns.federation))
        row->federation.insert(name, query.value(column));
    // finish() releases the result so the prepared query can run again.
    query.finish();
    return true;
}

void TdmLeden::rememberFlags(const QList<ResidentFlags> &flags)
{
    // Flags from several addresses go into one hash per record, and a record flagged twice keeps
    // the last values. For example, flags from chooseMainResidents override those from
    // followAddressChange for the same resident.
    for (const ResidentFlags &resident : flags) {
        QVariantHash &values = pendingRows[resident.recordId];
        values.insert(QStringLiteral("HOOFDBEW"), resident.hoofdbew);
        values.insert(QStringLiteral("MEDEBEW"), resident.medebew);
    }
}

// Brings the rows of the other household members up to date in the dataset
// that posted, without writing them again.
void TdmLeden::applyPendingRows(ClientDataset &members)
{
    if (applyingPendingRows || pendingRows.isEmpty())
        return;
    // The pending values are taken out first, so they are used at most once and are dropped when
    // the dataset has no RECORD_ID.
    const QHash<qint64, QVariantHash> pending = std::exchange(pendingRows, {});
    if (!members.hasField(QStringLiteral("RECORD_ID")))
        return;
    // While this is set, saveMember returns without writing, so these posts only put the values
    // into the dataset.
    applyingPendingRows = true;
    const ClientDataset::Bookmark current = members.bookmark();
    for (auto row = pending.cbegin(); row != pending.cend(); ++row) {
        // Rows not in this dataset are skipped.
        if (!members.locate(QStringLiteral("RECORD_ID"), {row.key()}))
            continue;
        const QVariantHash &values = row.value();
        // A row is edited and posted only when some field it has differs as text, so rows already
        // up to date cause no post. A failed edit skips the row.
        const bool differs = std::any_of(values.keyBegin(), values.keyEnd(), [&](const QString &field) {
            return members.hasField(field) && members.value(field).toString() != values.value(field).toString();
        });
        if (!differs || !members.edit())
            continue;
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            if (members.hasField(value.key()))
                members.setValue(value.key(), value.value());
        members.post();
    }
    // The cursor returns to the row it was on.
    members.gotoBookmark(current);
    applyingPendingRows = false;
}

bool TdmLeden::deleteMember(ClientDataset &members)
{
    const int statementsBefore = MemberStatementCount();
    FieldDefinitions();
    const MemberRow row = rowOf(members, false);
    const TAdresData address = addressOf(row);
    // Stale household values from an earlier save are dropped.
    pendingRows.clear();
    Transaction transaction(connection());
    MemberWriter writer(connection(), definitions);
    QString error;
    QList<ResidentFlags> flags;
    // The delete and the new main resident at the address form one transaction. The flags reach
    // pendingRows only after the commit.
    bool ok = writer.remove(row.number(Lid::RECORD_ID));
    if (!ok)
        error = writer.errorText();
    // The others at the address need a main resident again.
    ok = ok && ::DetermineMainResident(connection(), address.postcode, address.huisnummer.toString(),
                                       address.toevoeging, int(row.number(Lid::HISTORIE)), &flags, &error);
    if (ok && !transaction.commit()) {
        ok = false;
        error = connectionError(connection());
    }
    lastSaveStatements = MemberStatementCount() - statementsBefore;
    if (!ok) {
        transaction.rollback();
        Prompter::current().warning(QStringLiteral("Het lid is niet verwijderd.\n") + error);
        return false;
    }
    rememberFlags(flags);
    return true;
}

// For requests made outside a member save: the old BONDSLID comes from the caller, and the request
// gets its own transaction.
bool TdmLeden::RegisterFederationRequest(ClientDataset &members, bool isNew, const FederationPassThrough &passThrough,
                                         const QVariant &oldBondslid, bool reactivation)
{
    if (!FederationExchangeEnabled())
        return true;
    FieldDefinitions();
    MemberRow row = rowOf(members, false);
    const FederationRequestKind kind = DecideFederationRequest(isNew, row[Lid::BONDSLID], oldBondslid, reactivation);
    // Row values come straight from the dataset, so each is converted by its column kind to the
    // form that is written.
    for (int i = 0; i < MemberColumnCount; ++i)
        row.columns[size_t(i)] = MemberValueForWriting(MemberColumns()[size_t(i)].kind, row.columns[size_t(i)]);
    Transaction transaction(connection());
    QString error;
    if (QueueFederationRequest(connection(), row, kind, passThrough, definitions.federation, &error) &&
        transaction.commit())
        return true;
    transaction.rollback();
    Prompter::current().warning(QStringLiteral("Het verzoek aan de bond kon niet worden klaargezet.\n") + error);
    return false;
}

// --- Households ---------------------------------------------------------------------

bool TdmLeden::DetermineMainResident(const QString &postcode, const QString &houseNumber, const QString &addition,
                                     int history)
{
    // The flags are not kept, so the dataset is not brought up to date by this call, and no
    // transaction is opened here.
    QList<ResidentFlags> flags;
    // A database error leaves the flags as they were, without a message.
    return ::DetermineMainResident(connection(), postcode, houseNumber, addition, history, &flags, nullptr);
}

bool TdmLeden::SetHouseholdFlags(const QString &postcode, const QString &number, int history)
{
    Transaction transaction(connection());
    QString error;
    // No flag list is passed, so pendingRows is untouched. On failure the message from the
    // procedure is shown.
    if (::SetHouseholdFlags(connection(), postcode, number, history, nullptr, &error) && transaction.commit())
        return true;
    transaction.rollback();
    Prompter::current().warning(error);
    return false;
}

bool TdmLeden::RefreshHouseholdFlags(const QString &postcode, const QString &number, int history)
{
    // With nobody left at the address there is nothing to mark.
    return SetHouseholdFlags(postcode, number, history);
}

void TdmLeden::FillFromCoResident(ClientDataset &members, int history)
{
    // Works only while the row is being edited, and only when postcode and house number are filled
    // but both street and phone are empty, so typed values are never overwritten.
    if (!members.isEditing())
        return;
    const QString postcode = members.value(QStringLiteral("POSTCODE")).toString().trimmed();
    const QVariant houseNumber = members.value(QStringLiteral("HUISNUMMER"));
    const bool streetEmpty = members.value(QStringLiteral("STRAAT")).toString().trimmed().isEmpty();
    const bool phoneEmpty = members.value(QStringLiteral("TELEFOON")).toString().trimmed().isEmpty();
    if (postcode.isEmpty() || houseNumber.toString().trimmed().isEmpty() || !streetEmpty || !phoneEmpty)
        return;
    const QString number = HouseNumberText(houseNumber, members.value(QStringLiteral("TOEVOEGING")));
    // NUMMER is set even when no co-resident is found.
    members.setValue(QStringLiteral("NUMMER"), number);
    QList<Resident> residents;
    QString error;
    if (!ReadResidents(connection(), postcode, number, history, &residents, &error)) {
        Prompter::current().warning(error);
        return;
    }
    if (residents.isEmpty()) {
        ShowStoredMessage(QStringLiteral("NotFound"));
        return;
    }
    // The first resident listed supplies street, phone and BGNUMMER, and the member's MEDEBEW and
    // HOOFDBEW are set as well.
    const Resident &first = residents.constFirst();
    members.setValue(QStringLiteral("STRAAT"), first.straat);
    members.setValue(QStringLiteral("TELEFOON"), first.telefoon);
    members.setValue(QStringLiteral("BGNUMMER"), first.bgnummer);
    members.setValue(QStringLiteral("MEDEBEW"), -1);
    members.setValue(QStringLiteral("HOOFDBEW"), 0);
}

namespace {

bool holderChanged(const ClientDataset &rows)
{
    // Only a change of NAAM or PLAATS, compared as text with the previous values, counts.
    for (const char *field : {"NAAM", "PLAATS"}) {
        const QString name = QString::fromLatin1(field);
        if (rows.value(name).toString() != rows.oldValue(name).toString())
            return true;
    }
    return false;
}

bool clearAccountHolderStatus(Connection &connection, const QVariant &recordId)
{
    QSqlQuery query = connection.query();
    // Clears PB_STATUS for that one member.
    query.prepare(QStringLiteral("UPDATE LEDEN SET PB_STATUS = NULL WHERE RECORD_ID = ?"));
    query.addBindValue(recordId);
    if (ExecWithLockTimeout(query))
        return true;
    Prompter::current().warning(QStringLiteral("De status van de rekeninghouder kon niet worden gewist.\n") +
                                DatabaseErrorText(query.lastError()));
    return false;
}

} // namespace

bool TdmLeden::PostAccountHolderName(bool *statusCleared)
{
    *statusCleared = false;
    // An unchanged name and place is posted as is, without a transaction, and the status stays.
    if (!holderChanged(TeNaam))
        return TeNaam.post();
    Transaction transaction(connection());
    const QVariant recordId = MutatieLeden.value(QStringLiteral("RECORD_ID"));
    // A member without a stored record id has no status to clear.
    const bool memberStored = recordId.isValid() && !recordId.isNull();
    // The status is cleared before TeNaam posts, both in the one transaction. An inactive
    // transaction ends here without a message.
    if (!transaction.isActive() || (memberStored && !clearAccountHolderStatus(connection(), recordId)) ||
        !TeNaam.post())
        return false;
    if (!transaction.commit()) {
        Prompter::current().warning(QStringLiteral("De te naamstelling is niet opgeslagen.\n") +
                                    connectionError(connection()));
        // The row in memory is ahead of the database: read it again.
        TeNaam.refresh();
        return false;
    }
    *statusCleared = true;
    return true;
}
