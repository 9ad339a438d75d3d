#pragma once

#include "SelectionTypes.h"

#include "data/Condition.h"

#include <QString>
#include <QVariantList>
#include <optional>

class ClientDataset;
class Connection;
struct MemberFieldDefinitions;

// A query text with its bound values in order.
struct QueryWithValues
{
    QString text;
    QVariantList values;
};

// Adds the condition to the query's outermost WHERE clause ("AND") or gives
// it one ("WHERE"), before the first of its GROUP BY, UNION, PLAN and ORDER BY
// clauses (a COLLATE belongs to the key before it). Only the query's own clauses count: text in quotes,
// comments and sub-selects is passed over. The condition's values are placed
// among the query's at the position of its placeholders.
QueryWithValues AddConditionToQuery(const QueryWithValues &query, const SqlCondition &condition);

// The SQL of a group selection on members under the alias L, the group code
// bound: membership of every group whose code begins with it (JEU also
// selects JEUGD), as the selections delivered with the database intend.
SqlCondition GroupSelectionSql(GroupSelection group, const QString &code);

// Puts the member selection onto a dataset whose query selects members under
// the alias L, and opens it. A group selection becomes part of the query (the
// groups whose code begins with the code given) and switches the filter off; any other selection
// becomes the filter, in parentheses beside a filter already active. A
// condition that cannot be used shows "SelOngeld" and leaves the dataset as it
// was.
bool ApplySelection(ClientDataset &dataset, const SelectionResult &members);

// How each member field is written in SQL: L."NAAM", E."EXTRA1", B."Sportklasse".
Condition::ColumnNaming MemberColumnNaming(const MemberFieldDefinitions &definitions);

// The whole member selection in SQL: the condition and the group condition
// added to the member query. Nothing (with the reason) when the condition
// cannot be read against the fields.
std::optional<QueryWithValues> MemberSelectionQuery(const QueryWithValues &query, const SelectionResult &members,
                                                    const FieldList &fields, const Condition::ColumnNaming &naming,
                                                    QString *error = nullptr);
