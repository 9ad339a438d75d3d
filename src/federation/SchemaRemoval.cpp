/*
 * Empties the whole schema store by collecting every statement first and then running them in one
 * transaction: it deletes the schema and field-setting rows, drops the federation tables that
 * exist, and resets the generators.
 */
#include "SchemaRemoval.h"

#include "shared/Procedures.h"

#include <QSqlError>
#include <QSqlQuery>

bool RemoveAllSchemas(Connection &connection, QString *error)
{
    QStringList statements;
    for (const char *table : {"Schema", "HDRInfo", "APPInfo", "BNDInfo", "BSTInfo", "HDRContent", "APPContent",
                              "BNDContent", "BSTContent", "Veld", "BNDINST"})
        statements << QStringLiteral("DELETE FROM \"%1\"").arg(QLatin1String(table));
    // Only tables that exist are dropped, because dropping a missing table would fail and roll
    // back the whole removal.
    for (const char *table : {"BNDLEDEN", "TEVERZENDEN", "ONTVANGEN"})
        if (TableExists(connection, QLatin1String(table)))
            statements << QStringLiteral("DROP TABLE \"%1\"").arg(QLatin1String(table));
    for (const char *generator : {"GEN_SCHEMA_ID", "GEN_HDRINFO_ID", "GEN_APPINFO_ID", "GEN_BNDINFO_ID",
                                  "GEN_BSTINFO_ID", "GEN_ELEMENT_ID", "GEN_VERZOEK_ID", "GEN_MESSAGE_ID"})
        statements << QStringLiteral("SET GENERATOR \"%1\" TO 0").arg(QLatin1String(generator));
    statements << QStringLiteral("SET GENERATOR \"GEN_DOMEIN_ID\" TO 1");

    Transaction transaction(connection);
    QStringList failures;
    // Every statement runs even after an earlier one fails, so the message lists all the errors.
    // The commit happens only when none failed, and a failed commit adds the connection's last
    // error.
    for (const QString &statement : std::as_const(statements)) {
        QSqlQuery query = connection.query();
        if (!query.exec(statement))
            failures << statement + QStringLiteral(": ") + DatabaseErrorText(query.lastError());
    }
    if (failures.isEmpty() && transaction.commit())
        return true;
    if (failures.isEmpty())
        failures << DatabaseErrorText(connection.database().lastError());
    transaction.rollback();
    *error = QStringLiteral("Fout(en) bij het verwijderen van de Kolibri schema's uit de database.\n"
                            "Transactie teruggedraaid.\n") +
             failures.join(u'\n');
    return false;
}
