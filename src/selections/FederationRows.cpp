/*
 * Inserts a BNDLEDEN row for each current federation member (BONDSLID -1, HISTORIE 0) that has
 * none, only when the federation exchange is on and the table exists. It reads the columns that
 * may not be null from the catalogue, in field order, and gives each a constant empty value by its
 * catalogue type. A single INSERT … SELECT over LEDEN then adds all the rows inside a Transaction,
 * which is committed only after the insert succeeds.
 */
#include "FederationRows.h"

#include "data/Condition.h"
#include "shared/Connection.h"
#include "shared/IniSettings.h"
#include "shared/Procedures.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The empty value of a column by its type in the catalogue.
QString emptyValueOf(int type)
{
    switch (type) {
    case 7:  // SMALLINT
    case 8:  // INTEGER
    case 10: // FLOAT
    case 16: // BIGINT, NUMERIC
    case 27: // DOUBLE
        return QStringLiteral("0");
    case 12: // DATE
    case 35: // TIMESTAMP
        return QStringLiteral("DATE '1899-01-01'");
    case 13: // TIME
        return QStringLiteral("TIME '00:00:00'");
    default:
        return QStringLiteral("''");
    }
}

const QString missingMembers =
    QStringLiteral(" FROM LEDEN L WHERE L.BONDSLID = -1 AND L.HISTORIE = 0 "
                   "AND NOT EXISTS (SELECT * FROM BNDLEDEN B WHERE B.RECORD_ID = L.RECORD_ID)");

} // namespace

int AddMissingFederationRows(Connection &connection, QString *error)
{
    // Returns 0 without touching the database when the exchange is off or the table is missing.
    if (!Ini().bond.kolibri || !TableExists(connection, QStringLiteral("BNDLEDEN")))
        return 0;
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    QStringList columns{QStringLiteral("\"RECORD_ID\"")};
    QStringList values{QStringLiteral("L.RECORD_ID")};
    // Names come from the catalogue and are quoted, never from data.
    if (!query.exec(
            QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
                           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "WHERE RF.RDB$RELATION_NAME = 'BNDLEDEN' AND (RF.RDB$NULL_FLAG = 1 OR F.RDB$NULL_FLAG = 1) "
                           "ORDER BY RF.RDB$FIELD_POSITION"))) {
        *error = DatabaseErrorText(query.lastError());
        return -1;
    }
    while (query.next()) {
        const QString column = query.value(0).toString();
        // RECORD_ID is already the first column, filled from L.RECORD_ID, so it is skipped if the
        // catalogue lists it as required.
        if (column == QLatin1String("RECORD_ID"))
            continue;
        columns << QuotedIdentifier(column);
        values << emptyValueOf(query.value(1).toInt());
    }
    // Releases the catalogue result before the insert runs on the same connection.
    query.finish();
    QSqlQuery insert = connection.query();
    const QString sql =
        QStringLiteral("INSERT INTO BNDLEDEN (%1) SELECT %2").arg(columns.join(u','), values.join(u',')) +
        missingMembers;
    // Any failure returns -1 before commit is reached.
    if (!ExecWithLockTimeout(insert, sql)) {
        *error = DatabaseErrorText(insert.lastError());
        return -1;
    }
    const int added = insert.numRowsAffected();
    if (!transaction.commit()) {
        *error = DatabaseErrorText(connection.database().lastError());
        return -1;
    }
    // numRowsAffected gives -1 when the count is unknown; qMax turns that into 0, so only an error
    // returns -1.
    return qMax(added, 0);
}
