/*
 * Reads the member view's field descriptions from the database catalogue and holds the
 * process-wide registration points of the member module. appendTableFields queries the system
 * tables for one table's columns in position order and turns each into a FieldInfo, and
 * MemberViewFields chains the base table with the optional extra tables. The registered field
 * source and the column-choice notifier are function-local statics, created on first use and
 * shared by every caller.
 */
#include "MemberFieldSource.h"

#include "shared/Connection.h"
#include "shared/Procedures.h"

#include <QSqlQuery>

namespace {

FieldType fieldTypeOf(int firebirdType, int scale, int subType)
{
    switch (firebirdType) {
    case 7:
    case 8:
    case 16:
        // These type codes become Decimal when the catalogue gives a negative scale, and Integer
        // otherwise.
        return scale < 0 ? FieldType::Decimal : FieldType::Integer;
    case 10:
    case 27:
        return FieldType::Float;
    case 12:
        return FieldType::Date;
    case 13:
        return FieldType::Time;
    case 35:
        return FieldType::DateTime;
    case 23:
        return FieldType::Boolean;
    case 261:
        // Only sub-type 1 of this code is read as text; every other sub-type is kept as bytes.
        return subType == 1 ? FieldType::Text : FieldType::Bytes;
    default:
        return FieldType::Text;
    }
}

void appendTableFields(Connection &connection, const QString &table, bool withKey, FieldList &fields)
{
    QSqlQuery query = connection.query();
    query.prepare(
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0), "
                       "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), "
                       "COALESCE(F.RDB$FIELD_PRECISION, 0) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"));
    query.addBindValue(table);
    if (!query.exec())
        return;
    while (query.next()) {
        FieldInfo field;
        field.name = query.value(0).toString();
        // The extra tables repeat RECORD_ID, so only the base table's copy is kept.
        if (!withKey && field.name == QLatin1String("RECORD_ID"))
            continue;
        const int firebirdType = query.value(1).toInt();
        // The scale arrives with the opposite sign and is negated here: a catalogue value of -2
        // gives scale 2, and fieldTypeOf is handed the original sign back.
        field.scale = -query.value(2).toInt();
        field.type = fieldTypeOf(firebirdType, -field.scale, query.value(3).toInt());
        // Decimals take their size from the precision column; other fields take it from the
        // character length, or the field length when that is missing.
        field.size = field.type == FieldType::Decimal ? query.value(5).toInt() : query.value(4).toInt();
        field.amount = field.type == FieldType::Decimal && field.scale == 2;
        field.displayLabel = field.name;
        // A memo (blob) column is shown 40 characters wide.
        field.displayWidth = firebirdType == 261 ? 40 : DefaultDisplayWidth(field);
        fields << field;
    }
}

MemberFieldSource &registeredSource()
{
    static MemberFieldSource source;
    return source;
}

} // namespace

FieldList MemberViewFields(Connection &connection)
{
    FieldList fields;
    appendTableFields(connection, QStringLiteral("LEDEN"), true, fields);
    for (const QString &table : {QStringLiteral("EXTLEDEN"), QStringLiteral("BNDLEDEN")})
        if (TableExists(connection, table))
            appendTableFields(connection, table, false, fields);
    return fields;
}

void SetMemberFieldSource(MemberFieldSource source)
{
    // Replaces any earlier registration; the single stored source is what every caller of
    // RegisteredMemberFieldSource sees.
    registeredSource() = std::move(source);
}

const MemberFieldSource &RegisteredMemberFieldSource()
{
    return registeredSource();
}

ColumnChoicesNotifier &ColumnChoicesNotifier::instance()
{
    static ColumnChoicesNotifier notifier;
    return notifier;
}
