/*
 * Builds the SQL text that reads members: the LEDEN columns under alias L, plus the club's extra
 * columns (EXTLEDEN, alias E) and the federation's columns (BNDLEDEN, alias B).
 * ReadMemberFieldDefinitions first lists each side table's real columns from the Firebird
 * catalogue through TableColumns, then keeps only the definition rows that name one of them. The
 * Build functions turn those definitions into a select list and matching LEFT JOINs, so a member
 * without a side row still appears with NULLs there. The select list holds LEDEN's columns first,
 * then the extra columns, then the federation columns, each group in definition order.
 */
#include "MemberQueries.h"

#include "MemberColumns.h"
#include "MemberRecordRules.h"
#include "MemberWriter.h"

#include "data/Condition.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

// Reads one definition table in VOLGNR order and keeps a row only when its VELDNAAM matches an
// existing column under nameCase. The stored name is the catalogue's spelling, so a definition
// "naam" matched case-insensitively yields "NAAM". RECORD_ID is left out because it is the join
// key, and the side row writes set it separately.
QList<MemberFieldDefinition> readDefinitions(Connection &connection, const QString &table,
                                             const QStringList &existingColumns, Qt::CaseSensitivity nameCase)
{
    QList<MemberFieldDefinition> definitions;
    // With no columns the definition table is not read at all, so a missing side table gives no
    // definitions.
    if (existingColumns.isEmpty())
        return definitions;
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // A failed read gives an empty list rather than an error. The table name is inserted as it
    // stands; only the fixed names EXTINST and BNDINST are passed in.
    if (!query.exec(
            QStringLiteral("SELECT VELDNAAM, VELDOMSCHR, VELDTYPE, VELDLENGTE, VELDVISIBLE, VELDDECIMALEN FROM %1 "
                           "ORDER BY VOLGNR")
                .arg(table)))
        return definitions;
    while (query.next()) {
        const QString wanted = query.value(0).toString().trimmed();
        const auto column = std::find_if(existingColumns.begin(), existingColumns.end(),
                                         [&](const QString &name) { return name.compare(wanted, nameCase) == 0; });
        if (wanted.isEmpty() || column == existingColumns.end() || *column == QLatin1String("RECORD_ID"))
            continue;
        MemberFieldDefinition definition;
        definition.name = *column;
        definition.label = query.value(1).toString().trimmed();
        definition.type = query.value(2).toString().trimmed();
        // A NULL length leaves length unset. visible holds only for exactly 1, and a NULL decimals
        // reads as 0.
        if (!query.value(3).isNull())
            definition.length = query.value(3).toInt();
        definition.visible = query.value(4).toInt() == 1;
        definition.decimals = query.value(5).toInt();
        definitions << definition;
    }
    return definitions;
}

// Each column gets its alias, a leading comma for all but the first, and a trailing space, so the
// text always begins with a space. BuildMemberGroupQuery drops that space with mid(1) because it
// already ends in a comma.
QString columnList(const MemberFieldDefinitions &definitions)
{
    QString text;
    for (const MemberColumn &column : MemberColumns())
        text +=
            (text.isEmpty() ? QStringLiteral(" L.") : QStringLiteral(" ,L.")) + QuotedIdentifier(column.name) + u' ';
    for (const MemberFieldDefinition &field : definitions.extra)
        text += QStringLiteral(" ,E.") + QuotedIdentifier(field.name) + u' ';
    if (definitions.hasFederationColumns())
        for (const MemberFieldDefinition &field : definitions.federation)
            text += QStringLiteral(" ,B.") + QuotedIdentifier(field.name) + u' ';
    return text;
}

// The joins use the same conditions as columnList, so an alias is never selected without its join.
// LEFT JOIN keeps members that lack an EXTLEDEN or BNDLEDEN row.
QString optionalJoins(const MemberFieldDefinitions &definitions)
{
    QString text;
    if (definitions.hasExtraColumns())
        text += QStringLiteral("LEFT JOIN \"EXTLEDEN\" E ON (L.\"RECORD_ID\"=E.\"RECORD_ID\") ");
    if (definitions.hasFederationColumns())
        text += QStringLiteral("LEFT JOIN \"BNDLEDEN\" B ON (L.\"RECORD_ID\"=B.\"RECORD_ID\") ");
    return text;
}

} // namespace

QStringList TableColumns(Connection &connection, const QString &table)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // The table name is bound, not inserted. TRIM is there because the catalogue pads its names. A
    // missing table or a failed statement gives an empty list.
    query.prepare(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                                 "ORDER BY RDB$FIELD_POSITION"));
    query.addBindValue(table);
    QStringList columns;
    if (ExecCounted(query))
        while (query.next())
            columns << query.value(0).toString();
    return columns;
}

MemberFieldDefinitions ReadMemberFieldDefinitions(Connection &connection)
{
    MemberFieldDefinitions definitions;
    // Extra fields are named without quotes, so in upper case; the
    // federation's columns keep the case the schema gave them.
    definitions.extra = readDefinitions(connection, QStringLiteral("EXTINST"),
                                        TableColumns(connection, QStringLiteral("EXTLEDEN")), Qt::CaseInsensitive);
    const QStringList federationColumns = TableColumns(connection, QStringLiteral("BNDLEDEN"));
    // Set from the real columns even when BNDINST describes none of them, so the writer still
    // deletes and checks BNDLEDEN rows.
    definitions.federationTableExists = !federationColumns.isEmpty();
    definitions.federation =
        readDefinitions(connection, QStringLiteral("BNDINST"), federationColumns, Qt::CaseSensitive);
    return definitions;
}

// With history empty no WHERE is added, which BuildChangedMembersQuery and BuildSingleMemberQuery
// rely on when they append their own WHERE.
QString BuildMemberQuery(const MemberFieldDefinitions &definitions, std::optional<bool> history)
{
    QString text = QStringLiteral("SELECT") + columnList(definitions) + QStringLiteral("FROM \"LEDEN\" L ") +
                   optionalJoins(definitions);
    if (history)
        text += QStringLiteral("WHERE ") + HistoryCondition(QStringLiteral("L."), *history);
    return text;
}

QString BuildMemberGroupQuery(const MemberFieldDefinitions &definitions, bool history)
{
    // One row per GROEPREL membership, with the group code as the first column, followed by the
    // same columns as the member query.
    return QStringLiteral("SELECT G.\"GROEPSCODE\" ,") + columnList(definitions).mid(1) +
           QStringLiteral("FROM \"LEDEN\" L JOIN \"GROEPREL\" G ON (L.\"RECORD_ID\"=G.\"RECORD_ID\") ") +
           optionalJoins(definitions) + QStringLiteral("WHERE ") + HistoryCondition(QStringLiteral("L."), history);
}

QString BuildChangedMembersQuery(const MemberFieldDefinitions &definitions)
{
    return BuildMemberQuery(definitions, std::nullopt) + QStringLiteral("WHERE L.\"GEWIJZIGD\" <> 0 ");
}

QString BuildSingleMemberQuery(const MemberFieldDefinitions &definitions)
{
    return BuildMemberQuery(definitions, std::nullopt) + QStringLiteral("WHERE L.\"RECORD_ID\" = ? ");
}
