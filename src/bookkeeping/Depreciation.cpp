/*
 * Reads, validates, saves, deletes and books the assets of the depreciation register. Records come
 * from V_AFSCHR through fromQuery and go back through the SP_AFSCHRIJVINGEN_* procedures via save,
 * with values in the procedures' parameter order. BerekenTermijn fills in the current term in
 * memory, and BoekAfschrijving posts it through JournalWriter and saves the updated record in the
 * same transaction. The accounts of the last saved record are kept in the system variables under
 * "Afschrijvingen", and NewDepreciation proposes them. The functions that change a record work on
 * a copy and assign it back only on success.
 */
#include "Depreciation.h"

#include "Journal.h"

#include "core/QrxSysteemVar.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QSqlError>

namespace {

// Category of the system variables that hold the last used accounts.
const QString category = QStringLiteral("Afschrijvingen");

// Reads the columns by position, so their order must match the columns string below.
Depreciation fromQuery(const QSqlQuery &query)
{
    Depreciation record;
    record.id = query.value(0).toInt();
    record.description = query.value(1).toString().trimmed();
    record.price = DbAmount(query.value(2));
    record.purchaseDate = query.value(3).toDate();
    record.terms = query.value(4).toInt();
    record.firstYear = query.value(5).toInt();
    record.residualValue = DbAmount(query.value(6));
    record.depreciationAccount = query.value(7).toString().trimmed();
    record.counterAccount = query.value(8).toString().trimmed();
    record.lastYear = query.value(9).toInt();
    record.lastTerm = DbAmount(query.value(10));
    record.currentTerm = DbAmount(query.value(11));
    record.totalBooked = DbAmount(query.value(12));
    return record;
}

// Shared by both reads; changing it means changing the indexes in fromQuery too.
const QString columns = QStringLiteral("AFSCHR_ID, OMSCHR, PRIJS, DATUM, TERMIJNEN, JAAR1, RESTWAARDE, AFS_REKNR, "
                                       "TEG_REKNR, JAAR_MIN1, TERM_MIN1, TERM_NU, TOT_AF");

// Gives the parameter order of the add and update procedures, without the id. Amounts are sent as
// text so their decimals reach the database without passing through a double, and the description
// is cut to 40 characters.
QVariantList values(const Depreciation &record)
{
    return {record.description.left(40),
            record.price.toString(),
            record.purchaseDate,
            record.terms,
            record.firstYear,
            record.residualValue.toString(),
            record.depreciationAccount,
            record.counterAccount,
            record.lastYear,
            record.lastTerm.toString(),
            record.currentTerm.toString(),
            record.totalBooked.toString()};
}

// An id of 0 means a new record: SP_AFSCHRIJVINGEN_ADD is called without an id, and its AFSCHR_ID
// output is copied into record.id. Otherwise the id is prepended and SP_AFSCHRIJVINGEN_UPD is
// called.
bool save(Connection &connection, Depreciation &record, QString *error)
{
    QVariantList inputs = values(record);
    if (record.id != 0)
        inputs.prepend(record.id);
    const ProcedureResult result = CallProcedure(
        connection, record.id != 0 ? QStringLiteral("SP_AFSCHRIJVINGEN_UPD") : QStringLiteral("SP_AFSCHRIJVINGEN_ADD"),
        inputs);
    if (!result.ok) {
        *error = result.errorText();
        return false;
    }
    if (record.id == 0)
        record.id = result.outputs.value(QStringLiteral("AFSCHR_ID")).toInt();
    return true;
}

} // namespace

std::optional<QList<Depreciation>> ReadDepreciations(Connection &connection, QString *error)
{
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // Ordered by purchase date, with ties broken by id.
    if (!query.exec(QStringLiteral("SELECT %1 FROM V_AFSCHR ORDER BY DATUM, AFSCHR_ID").arg(columns))) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    QList<Depreciation> records;
    while (query.next())
        records.append(fromQuery(query));
    transaction.commit();
    return records;
}

std::optional<Depreciation> ReadDepreciation(Connection &connection, int id, QString *error)
{
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM V_AFSCHR WHERE AFSCHR_ID = ?").arg(columns));
    query.addBindValue(id);
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    // No row means the record was deleted after the list was read.
    if (!query.next()) {
        *error = QStringLiteral("Deze afschrijving bestaat niet meer; ze is intussen verwijderd.");
        return std::nullopt;
    }
    const Depreciation record = fromQuery(query);
    transaction.commit();
    return record;
}

Depreciation NewDepreciation(Connection &connection, int currentYear)
{
    Depreciation record;
    record.purchaseDate = Today();
    record.terms = 1;
    record.firstYear = currentYear;
    // Set one year before the first year, so the current term does not count as booked already.
    record.lastYear = currentYear - 1;
    record.depreciationAccount = SysVars().GetString(category, QStringLiteral("AfsReknr"), QString()).trimmed();
    record.counterAccount = SysVars().GetString(category, QStringLiteral("TegReknr"), QString()).trimmed();
    // Returns the first account of a kind as LedgerAccounts lists it, or empty when there is none.
    const auto first = [&](const QString &kind) {
        const QList<LedgerAccount> accounts = LedgerAccounts(connection, kind);
        return accounts.isEmpty() ? QString() : accounts.first().account;
    };
    // Used only when no account was remembered: "V" for the cost account and "B" for the asset.
    if (record.depreciationAccount.isEmpty())
        record.depreciationAccount = first(QStringLiteral("V"));
    if (record.counterAccount.isEmpty())
        record.counterAccount = first(QStringLiteral("B"));
    return record;
}

QString DepreciationProblem(Connection &connection, const Depreciation &record)
{
    // The checks run in this order and the first failure is returned, so the user sees one problem
    // at a time.
    if (record.description.trimmed().isEmpty())
        return StoredMessageText(QStringLiteral("NotEmpty"), QStringLiteral("OMSCHRIJVING"));
    if (record.terms < 1 || record.terms > 99)
        return QStringLiteral("Het aantal termijnen moet tussen 1 en 99 liggen.");
    if (record.price.isNegative())
        return QStringLiteral("De aanschafprijs mag niet negatief zijn.");
    if (record.residualValue.isNegative() || record.residualValue > record.price)
        return QStringLiteral("De restwaarde moet tussen 0 en de aanschafprijs liggen.");
    if (record.firstYear < 1900 || record.firstYear > 9999)
        return QStringLiteral("Het jaar van de eerste termijn is ongeldig.");
    // Both accounts are checked the same way, trimmed: first that one is given, then that it
    // exists.
    for (const QString &account : {record.depreciationAccount, record.counterAccount}) {
        if (account.trimmed().isEmpty())
            return StoredMessageText(QStringLiteral("NotEmpty"), QStringLiteral("REKNR"));
        if (!RekeningBestaat(connection, account.trimmed()))
            return StoredMessageText(QStringLiteral("ReknrFout"), account.trimmed());
    }
    if (record.depreciationAccount.trimmed() == record.counterAccount.trimmed())
        return QStringLiteral("De afschrijvingsrekening en de tegenrekening moeten verschillen.");
    return QString();
}

bool BewaarAfschrijving(Connection &connection, Depreciation &record, QString *error)
{
    const QString problem = DepreciationProblem(connection, record);
    if (!problem.isEmpty()) {
        *error = problem;
        return false;
    }
    // The copy leaves the caller's record untouched when saving fails; only on success does the
    // record get its new id.
    Depreciation saved = record;
    if (!save(connection, saved, error))
        return false;
    record = saved;
    // The accounts are remembered only after a successful save.
    SysVars().SetString(category, QStringLiteral("AfsReknr"), record.depreciationAccount);
    SysVars().SetString(category, QStringLiteral("TegReknr"), record.counterAccount);
    return true;
}

bool VerwijderAfschrijving(Connection &connection, int id, QString *error)
{
    const ProcedureResult result = CallProcedure(connection, QStringLiteral("SP_AFSCHRIJVINGEN_DEL"), {id});
    if (!result.ok)
        *error = result.errorText();
    return result.ok;
}

bool BerekenTermijn(Depreciation &record, int currentYear)
{
    // Returns false without touching currentTerm before the first year or with fewer than one
    // term.
    if (currentYear < record.firstYear || record.terms < 1)
        return false;
    // For example, price 1000, residual 100 and 3 terms give 300 each. With 700 booked, 200
    // remains, so the term is 200; with 900 booked it is 0. A negative remainder, when more than
    // price minus residual was booked, is clamped to 0.
    Money term = (record.price - record.residualValue).scaledBy(1, record.terms);
    const Money remaining = record.price - record.totalBooked - record.residualValue;
    if (term > remaining)
        term = remaining;
    if (term.isNegative())
        term = Money();
    record.currentTerm = term;
    return true;
}

bool BoekAfschrijving(Connection &connection, const BookkeepingSettings &settings, Depreciation &record,
                      DepreciationBooking kind, int currentYear, const QDate &date, QString *error)
{
    // Both the journal entry and the record update need a stored id.
    if (record.id == 0) {
        *error = QStringLiteral("Sla de afschrijving eerst op.");
        return false;
    }
    // Booking the whole book value stays allowed in a year whose term is already booked.
    if (kind == DepreciationBooking::CurrentTerm && record.lastYear == currentYear) {
        *error = StoredMessageText(QStringLiteral("AlGeboekt"));
        return false;
    }
    Depreciation booked = record;
    // Book value is the price minus everything booked, ignoring the residual value, which is set
    // to 0 further down.
    if (kind == DepreciationBooking::BookValue)
        booked.currentTerm = record.bookValue();
    if (booked.currentTerm.isZero()) {
        *error = StoredMessageText(QStringLiteral("TermIsNul"));
        return false;
    }
    if (booked.currentTerm.isNegative()) {
        *error = QStringLiteral("Een negatieve termijn wordt niet geboekt.");
        return false;
    }
    // The accounts are checked again here because they may have been removed after the record was
    // saved.
    for (const QString &account : {record.depreciationAccount, record.counterAccount})
        if (account.trimmed().isEmpty() || !RekeningBestaat(connection, account.trimmed())) {
            *error = StoredMessageText(QStringLiteral("ReknrFout"), account.trimmed());
            return false;
        }
    // All refusals above happen before the transaction begins; from here, every return before the
    // commit leaves it uncommitted.
    Transaction transaction(connection);
    JournalWriter writer(connection);
    writer.setBookkeepingOn(settings.bookkeepingOn);
    JournalEntry entry;
    entry.account = record.depreciationAccount.trimmed();
    entry.counterAccount = record.counterAccount.trimmed();
    entry.documentNumber = QStringLiteral("AFSCHR.");
    // The journal description is cut to 30 characters.
    entry.description = record.description.left(30).trimmed();
    entry.side = Side::Debit;
    // An invalid date means today.
    entry.date = date.isValid() ? date : Today();
    entry.amount = booked.currentTerm;
    entry.bothSides = true;
    if (!writer.BoekMutatie(entry)) {
        *error = writer.errorText();
        return false;
    }
    // lastYear marks this year as booked, which makes a second current-term booking refused later.
    booked.lastYear = currentYear;
    booked.lastTerm = booked.currentTerm;
    booked.totalBooked += booked.currentTerm;
    booked.currentTerm = Money();
    if (kind == DepreciationBooking::BookValue)
        booked.residualValue = Money();
    if (!save(connection, booked, error))
        return false;
    if (!transaction.commit()) {
        *error = QStringLiteral("De afschrijving kon niet worden vastgelegd.");
        return false;
    }
    // The caller's record changes only after the commit.
    record = booked;
    return true;
}
