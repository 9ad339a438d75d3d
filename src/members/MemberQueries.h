#pragma once

#include "shared/Connection.h"

#include <QList>
#include <QString>
#include <optional>

// One row of EXTINST or BNDINST whose column really exists: name is the
// column's name as the catalogue holds it.
struct MemberFieldDefinition
{
    QString name;
    QString label;             // VELDOMSCHR
    QString type;              // VELDTYPE
    std::optional<int> length; // VELDLENGTE
    bool visible = true;       // VELDVISIBLE 1
    int decimals = 0;          // VELDDECIMALEN, for a numeric field
};

// The club's extra columns (EXTLEDEN) and the federation's columns
// (BNDLEDEN), in definition order.
struct MemberFieldDefinitions
{
    QList<MemberFieldDefinition> extra;
    QList<MemberFieldDefinition> federation;
    bool federationTableExists = false; // BNDLEDEN, whether or not BNDINST describes it

    bool hasExtraColumns() const { return !extra.isEmpty(); }
    bool hasFederationColumns() const { return federationTableExists && !federation.isEmpty(); }
};

// Reads the definitions. A definition whose column is missing from its table
// is left out, so that no name from data reaches a statement unchecked; an
// unreadable or empty definition table gives no columns.
MemberFieldDefinitions ReadMemberFieldDefinitions(Connection &connection);

// The column names of a table as the catalogue holds them, in position
// order; empty when the table does not exist.
QStringList TableColumns(Connection &connection, const QString &table);

// The full member query: every LEDEN column, then the extra and federation
// columns, with their joins; with a history condition when history is given.
QString BuildMemberQuery(const MemberFieldDefinitions &definitions, std::optional<bool> history);
// The same with the group code of every membership, always for one set.
QString BuildMemberGroupQuery(const MemberFieldDefinitions &definitions, bool history);
// The members whose changes are pending (GEWIJZIGD not 0), current and history.
QString BuildChangedMembersQuery(const MemberFieldDefinitions &definitions);
// The member query for one RECORD_ID (a bound value).
QString BuildSingleMemberQuery(const MemberFieldDefinitions &definitions);
