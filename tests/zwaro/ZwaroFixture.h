/*
 * Inserts one test member into LEDEN and, when extra values are given, a row with the same
 * RECORD_ID into EXTLEDEN. LEDEN gets a default LIDNR and NAAM unless the caller supplies them.
 * Columns and bound values come from the hashes' keys, so every key must name a column of its
 * table.
 */
#pragma once

// Members written straight into LEDEN and EXTLEDEN, as the export and the
// import of the tennis federation's files find them.
#include "TestDatabase.h"

#include <QStringList>
#include <QVariantHash>

inline bool InsertZwaroMember(Connection &connection, qint64 recordId, const QVariantHash &leden,
                              const QVariantHash &extra = {})
{
    // values is taken by value, so the added defaults do not change the caller's hash.
    const auto insert = [&](const QString &table, QVariantHash values) {
        values.insert(QStringLiteral("RECORD_ID"), recordId);
        if (table == QLatin1String("LEDEN")) {
            if (!values.contains(QStringLiteral("LIDNR")))
                values.insert(QStringLiteral("LIDNR"), QString::number(recordId).rightJustified(10, u' '));
            if (!values.contains(QStringLiteral("NAAM")))
                values.insert(QStringLiteral("NAAM"), QStringLiteral("Lid%1").arg(recordId));
        }
        QStringList columns;
        QStringList marks;
        QVariantList bound;
        // Columns, marks and values are filled in one pass over the hash, so they stay in the same
        // order whatever order the hash uses.
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            columns << value.key();
            marks << QStringLiteral("?");
            bound << value.value();
        }
        return RunStatement(
            connection,
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), marks.join(u',')), bound);
    };
    if (!insert(QStringLiteral("LEDEN"), leden))
        return false;
    // With no extra values EXTLEDEN is skipped; if its insert fails, the LEDEN row stays.
    return extra.isEmpty() || insert(QStringLiteral("EXTLEDEN"), extra);
}
