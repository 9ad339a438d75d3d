/*
 * Keeps the household flags of members at one address through stored procedures and direct updates
 * of LEDEN. DetermineMainResident lets SP_HOOFDBEWONER_BEPALEN choose the main resident, and
 * ReadResidents lists everyone at an address. SetHouseholdFlags rewrites each resident's flags
 * from that list through SP_LEDEN_BEWONERS_UPD. When a member's address changes,
 * DecideAddressChange chooses whether CopyAddressToResidents should give the new address to the
 * others.
 */
#include "Households.h"

#include "MemberWriter.h"

#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Puts the query's database error text into error when one is asked for, and always returns false
// so callers can return it directly.
bool reportFailure(const QSqlQuery &query, QString *error)
{
    if (error)
        *error = DatabaseErrorText(query.lastError());
    return false;
}

} // namespace

bool DetermineMainResident(Connection &connection, const QString &postcode, const QString &houseNumber,
                           const QString &addition, int history, QList<ResidentFlags> *flags, QString *error)
{
    bool isNumber = false;
    const int number = houseNumber.trimmed().toInt(&isNumber);
    // A house number that is not a whole number, such as "12A", or a blank postcode means the
    // address has no household, which counts as success with flags left untouched.
    if (!isNumber || postcode.trimmed().isEmpty())
        return true;
    // The call runs inside this Transaction object, whose commit result becomes the function's
    // result. Every early return leaves before commit.
    Transaction transaction(connection);
    const QString sql = QStringLiteral("SELECT RECORDID, HOOFDBEW, MEDEBEW FROM SP_HOOFDBEWONER_BEPALEN(?, ?, ?, ?)");
    QSqlError failure;
    const std::shared_ptr<QSqlQuery> prepared = connection.preparedQuery(sql, &failure);
    if (!prepared) {
        if (error)
            *error = DatabaseErrorText(failure);
        return false;
    }
    QSqlQuery &query = *prepared;
    query.addBindValue(postcode);
    query.addBindValue(number);
    // A null addition is bound as an empty string, so the procedure gets '' rather than NULL.
    query.addBindValue(addition.isNull() ? QStringLiteral("") : addition);
    query.addBindValue(history);
    if (!ExecCounted(query))
        return reportFailure(query, error);
    while (query.next())
        if (flags)
            flags->append({query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toInt()});
    // An error while fetching rows shows only in lastError after the loop, so it is checked once
    // the rows are read.
    if (query.lastError().isValid())
        return reportFailure(query, error);
    query.finish();
    return transaction.commit();
}

bool ReadResidents(Connection &connection, const QString &postcode, const QString &number, int history,
                   QList<Resident> *residents, QString *error)
{
    // The query is forward-only because the rows are read once, in order.
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT RECORDID, HOOFDBEW, MEDEBEW, OPZEGDATUM, STRAAT, TELEFOON, BGNUMMER, "
                                 "BONDSLID FROM SP_ALLE_MEDEBEWONERS(?, ?, ?)"));
    query.addBindValue(postcode);
    query.addBindValue(number);
    query.addBindValue(history);
    if (!ExecCounted(query))
        return reportFailure(query, error);
    while (query.next()) {
        Resident resident;
        resident.recordId = query.value(0).toLongLong();
        resident.hoofdbew = query.value(1).toInt();
        resident.medebew = query.value(2).toInt();
        resident.opzegdatum = query.value(3).toDate();
        resident.straat = query.value(4).toString();
        resident.telefoon = query.value(5).toString();
        resident.bgnummer = query.value(6).toString();
        resident.bondslid = query.value(7).toInt();
        // residents is appended to without a check, so callers must pass a list.
        residents->append(resident);
    }
    query.finish();
    return true;
}

bool SetHouseholdFlags(Connection &connection, const QString &postcode, const QString &number, int history,
                       QList<ResidentFlags> *flags, QString *error)
{
    QList<Resident> residents;
    if (!ReadResidents(connection, postcode, number, history, &residents, error))
        return false;
    for (const Resident &resident : residents) {
        // The flags follow the household's size. Two residents with HOOFDBEW -1 and 0 become (-1,
        // -1) and (0, -1), keeping who is main. A single resident becomes (-1, 0), the main
        // resident living alone.
        const bool alone = residents.size() == 1;
        const ResidentFlags updated{resident.recordId, alone ? -1 : resident.hoofdbew, alone ? 0 : -1};
        const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_LEDEN_BEWONERS_UPD"),
                                                     {updated.recordId, updated.hoofdbew, updated.medebew});
        // The first failing update stops the loop, so residents after it keep their old flags and
        // flags lists only those already written.
        if (!result.ok) {
            if (error)
                *error = result.databaseText.isEmpty() ? result.otherError : result.shownText();
            return false;
        }
        if (flags)
            flags->append(updated);
    }
    return true;
}

bool CopyAddressToResidents(Connection &connection, const QList<qint64> &recordIds, const TAdresData &address,
                            QString *error)
{
    // An empty list writes nothing and counts as success.
    if (recordIds.isEmpty())
        return true;
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("UPDATE \"LEDEN\" SET \"STRAAT\" = ?, \"HUISNUMMER\" = ?, \"TOEVOEGING\" = ?, "
                                 "\"NUMMER\" = ?, \"POSTCODE\" = ?, \"PLAATS\" = ?, \"TELEFOON\" = ?, "
                                 "\"GEWIJZIGD\" = -1 WHERE \"RECORD_ID\" = ?"));
    // Null texts are bound as empty strings so the columns never become NULL. The house number is
    // bound as it stands.
    const auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
    // One prepared statement is rebound for each member, and the first failing update stops the
    // loop.
    for (const qint64 recordId : recordIds) {
        query.bindValue(0, text(address.straat));
        query.bindValue(1, address.huisnummer);
        query.bindValue(2, text(address.toevoeging));
        query.bindValue(3, text(address.nummer));
        query.bindValue(4, text(address.postcode));
        query.bindValue(5, text(address.plaats));
        query.bindValue(6, text(address.telefoon));
        query.bindValue(7, recordId);
        if (!ExecCounted(query))
            return reportFailure(query, error);
    }
    return true;
}

AddressChangeAction DecideAddressChange(const TAdresData &old, const TAdresData &now, bool coResident)
{
    // Without co-residents, or with an identical address, nothing happens. Next, an unchanged
    // household key copies without asking; only a changed key asks the user.
    if (!coResident || SameAddress(old, now, AddressComparison::WholeAddress))
        return AddressChangeAction::None;
    if (SameAddress(old, now, AddressComparison::HouseholdKey))
        return AddressChangeAction::CopyAndInform;
    return AskConfirmation(AddressChangeQuestion) ? AddressChangeAction::CopyToResidents
                                                  : AddressChangeAction::KeepOldHousehold;
}
