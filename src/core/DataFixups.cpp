/*
 * Runs the data repairs after login on one connection. ApplyDataFixups checks which optional
 * tables exist, opens one transaction and calls each repair in turn. Every repair goes through
 * execute or count, which prepare a statement and bind values to its ? marks in list order. Each
 * repair first checks whether its work is already done, so a second run changes nothing, and a
 * false from any step stops the rest and rolls everything back.
 */
#include "DataFixups.h"

#include "shared/Connection.h"
#include "shared/Procedures.h"

#include <QSqlQuery>
#include <QVariant>
#include <optional>

namespace {

// True only when the statement both prepares and runs, the run going through ExecWithLockTimeout.
bool execute(Connection &connection, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = connection.query();
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return ExecWithLockTimeout(query);
}

// Gives the first column of the first row as an integer, or nothing when preparing, running or
// fetching a row fails; a COUNT(*) yields a row, so nothing here means an error.
std::optional<int> count(Connection &connection, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query = connection.query();
    if (!query.prepare(sql))
        return std::nullopt;
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return query.value(0).toInt();
}

// Older versions stored the main-resident test as "=-1", which misses rows
// written with another non-zero value.
bool fixMainResidentSelections(Connection &connection)
{
    // Matching on UPPER(EXPRESSIE1) finds the old text in any letter case; once rewritten it no
    // longer matches, so a rerun updates no rows.
    const QString sql = QStringLiteral("UPDATE SELECTIE SET EXPRESSIE1 = ? WHERE SEL_ID = ? AND UPPER(EXPRESSIE1) = ?");
    return execute(connection, sql, {QStringLiteral("HOOFDBEW<>0"), 9, QStringLiteral("HOOFDBEW=-1")}) &&
           execute(connection, sql,
                   {QStringLiteral("HOOFDBEW<>0 AND (OPZEGDATUM IS NULL)"), 8,
                    QStringLiteral("HOOFDBEW=-1 AND (OPZEGDATUM IS NULL)")});
}

bool moveInvoiceListColumn(Connection &connection, int from, int to, const QString &heading)
{
    // A column moves only when both its position and its heading match, so one already moved is
    // left alone.
    return execute(connection,
                   QStringLiteral("UPDATE SYSLIJST SET VOLGNR = ? WHERE REPORT = 'NOTALIJST' AND VOLGNR = ? "
                                  "AND UPPER(KOP) = ?"),
                   {to, from, heading});
}

// The invoice list gains the column "Kenmerk" at position 7; the address
// column narrows to make room. The columns behind it move up one, the last
// first, so that no two rows share a position on the way.
bool addReferenceToInvoiceList(Connection &connection)
{
    // The address column at position 3 with width 30 marks the old layout; after this repair its
    // width is 25, the count is 0 and a rerun returns true at once.
    const std::optional<int> oldLayout = count(connection, QStringLiteral("SELECT COUNT(*) FROM SYSLIJST WHERE "
                                                                          "REPORT = 'NOTALIJST' AND VOLGNR = 3 AND "
                                                                          "UPPER(KOP) = 'ADRES' AND LETTERS = 30"));
    if (!oldLayout)
        return false;
    if (*oldLayout == 0)
        return true;
    const struct
    {
        int from;
        int to;
        const char *heading;
    } moves[] = {{11, 12, "OPENSTAAND"}, {10, 11, "BETAALD"}, {9, 10, "BEDRAG"}, {8, 9, "VRW"}, {7, 8, "DATUM"}};
    // Width 30 becomes 25 and the new column gets 5, so the five letters stay in the row's total.
    if (!execute(connection, QStringLiteral("UPDATE SYSLIJST SET LETTERS = 25 WHERE REPORT = 'NOTALIJST' AND "
                                            "VOLGNR = 3 AND UPPER(KOP) = 'ADRES' AND LETTERS = 30")))
        return false;
    // Last first: 11 goes to 12 before 10 goes to 11, down to 7 going to 8, which frees position 7
    // for the insert.
    for (const auto &move : moves) {
        if (!moveInvoiceListColumn(connection, move.from, move.to, QString::fromLatin1(move.heading)))
            return false;
    }
    return execute(connection,
                   QStringLiteral("INSERT INTO SYSLIJST (REPORT, VOLGNR, LETTERS, KOP, EXPRESSIE, VELDTYPE, TOTAL, "
                                  "ISBEDRAG, ATTRIB) VALUES ('NOTALIJST', 7, 5, 'Kenmerk', 'TABEL.Kenmerk', 'N', 0, "
                                  "0, NULL)"));
}

bool addTestFileMessage(Connection &connection)
{
    // The message is inserted only when no row with that identifier exists yet.
    const std::optional<int> present =
        count(connection, QStringLiteral("SELECT COUNT(*) FROM DBFOUTEN WHERE FOUTID = 'TESTFILE'"));
    if (!present)
        return false;
    if (*present > 0)
        return true;
    return execute(connection, QStringLiteral("INSERT INTO DBFOUTEN (FOUTID, FOUTTEKST, TITEL) VALUES "
                                              "('TESTFILE', 'Dit is een testbestand ...', NULL)"));
}

// The member card checks the member data when it opens unless this says no.
bool setMemberCheckDefault(Connection &connection)
{
    const QVariantList key{QStringLiteral("AUTOCONTROLE"), QStringLiteral("LEDEN")};
    const ProcedureResult stored = CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_GET"), key);
    if (!stored.ok)
        return false;
    // Any stored value is kept; only an empty one is replaced with 1.
    if (!stored.outputs.value(QStringLiteral("VWAARDE")).toString().isEmpty())
        return true;
    return CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"), key + QVariantList{QStringLiteral("1")}).ok;
}

} // namespace

bool ApplyDataFixups(Connection &connection)
{
    if (!connection.isOpen())
        return false;
    // Looked up before the transaction starts; addTestFileMessage and setMemberCheckDefault run
    // without such a check.
    const bool hasSelections = TableExists(connection, QStringLiteral("SELECTIE"));
    const bool hasListDefinitions = TableExists(connection, QStringLiteral("SYSLIJST"));

    Transaction transaction(connection);
    if (!transaction.isActive())
        return false;
    // The && chain stops at the first false, so later repairs are skipped and the rollback undoes
    // the earlier ones.
    const bool done = (!hasSelections || fixMainResidentSelections(connection)) &&
                      (!hasListDefinitions || addReferenceToInvoiceList(connection)) &&
                      addTestFileMessage(connection) && setMemberCheckDefault(connection);
    if (!done) {
        transaction.rollback();
        return false;
    }
    return transaction.commit();
}
