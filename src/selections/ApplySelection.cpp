/*
 * Splices SQL conditions into member queries and puts member selections onto datasets.
 * AddConditionToQuery reads the query once through outerText to find its own WHERE and the first
 * clause after it. It wraps the old and new conditions in parentheses and slots the new bound
 * values in at the matching placeholder position. ApplySelection rebuilds either the dataset's
 * query (group selections) or its filter (other selections) from the state before the last
 * selection, kept as dataset properties, so a new selection replaces the previous one.
 * MemberSelectionQuery produces the same SQL without a dataset.
 */
#include "ApplySelection.h"

#include "data/ClientDataset.h"
#include "members/MemberColumns.h"
#include "members/MemberQueries.h"
#include "shared/Messages.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// The query with everything blanked that is not its own clause text: quoted
// text, comments and the inside of parentheses. Positions stay as they were.
struct OuterText
{
    QString text;            // upper case
    QList<int> placeholders; // every "?" outside quotes and comments
};

// A small state machine. A character reaches text only in the Plain state at parenthesis depth
// zero, so keywords inside quotes, comments or sub-selects are never taken for clauses. In "SELECT
// * FROM T WHERE X IN (SELECT Y FROM U WHERE Z=1)" only the first WHERE survives.
OuterText outerText(const QString &query)
{
    enum class State { Plain, SingleQuote, DoubleQuote, LineComment, BlockComment };
    OuterText outer;
    // Filling with spaces to the same length keeps each index in text equal to its index in query.
    // AddConditionToQuery relies on this when it cuts query.text at positions found in text.
    outer.text.fill(u' ', query.size());
    State state = State::Plain;
    int depth = 0;
    for (int i = 0; i < query.size(); ++i) {
        const QChar c = query.at(i);
        const QChar next = i + 1 < query.size() ? query.at(i + 1) : QChar();
        switch (state) {
        case State::Plain:
            if (c == u'\'')
                state = State::SingleQuote;
            else if (c == u'"')
                state = State::DoubleQuote;
            else if (c == u'-' && next == u'-')
                state = State::LineComment;
            else if (c == u'/' && next == u'*') {
                state = State::BlockComment;
                ++i;
            } else if (c == u'(')
                ++depth;
            else if (c == u')')
                depth = std::max(0, depth - 1);
            else if (c == u'?')
                outer.placeholders << i;
            else if (depth == 0)
                outer.text[i] = c.toUpper();
            break;
        case State::SingleQuote:
            if (c == u'\'')
                state = State::Plain; // a doubled quote reopens at once
            break;
        case State::DoubleQuote:
            if (c == u'"')
                state = State::Plain;
            break;
        case State::LineComment:
            if (c == u'\n')
                state = State::Plain;
            break;
        case State::BlockComment:
            if (c == u'*' && next == u'/') {
                state = State::Plain;
                // Skips the closing '/' so it is not read again in the Plain state.
                ++i;
            }
            break;
        }
    }
    return outer;
}

int clausePosition(const QString &outer, const char *pattern)
{
    // The word boundaries keep a clause from matching inside a longer word: PLAN does not match in
    // PLANNING. Only the first match counts.
    const QRegularExpression clause(QStringLiteral("\\b%1\\b").arg(QLatin1String(pattern)));
    const QRegularExpressionMatch match = clause.match(outer);
    return match.hasMatch() ? int(match.capturedStart()) : -1;
}

QString groupSubSelect(const QString &where)
{
    // The text in where follows the alias G directly. An empty where gives every RECORD_ID that
    // has any group row.
    return QStringLiteral("(SELECT DISTINCT G.\"RECORD_ID\" FROM \"GROEPREL\" G%1)").arg(where);
}

} // namespace

QueryWithValues AddConditionToQuery(const QueryWithValues &query, const SqlCondition &condition)
{
    const OuterText outer = outerText(query.text);
    // The first clause that follows WHERE ends it. COLLATE is no clause of
    // its own: it belongs to the expression or sort key before it.
    int split = int(query.text.size());
    for (const char *clause : {"GROUP\\s+BY", "UNION", "PLAN", "ORDER\\s+BY"})
        if (const int at = clausePosition(outer.text, clause); at >= 0)
            split = std::min(split, at);
    // Only a WHERE before split counts, so a WHERE in a second UNION branch is left alone.
    const int where = clausePosition(outer.text.left(split), "WHERE");

    QString head;
    if (where >= 0) {
        // The existing condition keeps its own meaning: an OR in it cannot
        // take the new condition along.
        const QString existing = query.text.mid(where + 5, split - where - 5).trimmed();
        head = query.text.left(where) + QStringLiteral("WHERE (") + existing + QStringLiteral(") AND (");
    } else {
        head = query.text.left(split).trimmed() + QStringLiteral(" WHERE (");
    }
    head += condition.text + u')';
    const QString tail = query.text.mid(split).trimmed();

    // Values of the placeholders before split stay in front of the condition's values, and the
    // rest follow. Placeholders at 30 and 80 with split at 60 give valuesBefore 1, so the values
    // become q0, the condition's values, then q1.
    const qsizetype valuesBefore =
        std::count_if(outer.placeholders.cbegin(), outer.placeholders.cend(), [&](int at) { return at < split; });
    QueryWithValues result;
    result.text = (head + u' ' + tail).trimmed();
    result.values = query.values.mid(0, valuesBefore) + condition.values + query.values.mid(valuesBefore);
    return result;
}

SqlCondition GroupSelectionSql(GroupSelection group, const QString &code)
{
    const QString match = QStringLiteral(" WHERE G.\"GROEPSCODE\" STARTING WITH ?");
    switch (group) {
    case GroupSelection::MemberOf:
        // STARTING WITH makes the match a prefix match on the bound code.
        return {QStringLiteral("L.\"RECORD_ID\" IN ") + groupSubSelect(match), {code}};
    case GroupSelection::NotMemberOf:
        return {QStringLiteral("L.\"RECORD_ID\" NOT IN ") + groupSubSelect(match), {code}};
    case GroupSelection::AnyGroup:
        // The code is ignored here and no value is bound.
        return {QStringLiteral("L.\"RECORD_ID\" IN ") + groupSubSelect(QString()), {}};
    case GroupSelection::None:
        break;
    }
    return {};
}

namespace {

// What a dataset held before a selection was put on it, kept on the dataset,
// so that the next selection takes the place of the last one instead of
// stacking on it. The record is only believed while the dataset still holds
// what the last selection made of it.
const char *const baseQueryProperty = "selectionBaseQuery";
const char *const baseValuesProperty = "selectionBaseValues";
// Holds the exact query text the last group selection set. queryBeforeSelection compares it with
// the current text to decide whether the stored base still applies.
const char *const selectedQueryProperty = "selectionQuery";
const char *const baseFilterProperty = "selectionBaseFilter";
const char *const baseFilteredProperty = "selectionBaseFiltered";
const char *const selectedFilterProperty = "selectionFilter";

// When the query was changed elsewhere after the last selection, the texts differ and the current
// query and values become the base.
QueryWithValues queryBeforeSelection(const ClientDataset &dataset)
{
    const QVariant selected = dataset.property(selectedQueryProperty);
    if (selected.isValid() && selected.toString() == dataset.queryText())
        return {dataset.property(baseQueryProperty).toString(), dataset.property(baseValuesProperty).toList()};
    return {dataset.queryText(), dataset.queryValues()};
}

bool applyGroupSelection(ClientDataset &dataset, const SelectionResult &members)
{
    // The query as it stands now, restored if the spliced one fails to open. It differs from base
    // when a group selection is already on.
    const QueryWithValues before{dataset.queryText(), dataset.queryValues()};
    const QueryWithValues base = queryBeforeSelection(dataset);
    const QueryWithValues spliced =
        AddConditionToQuery(base, GroupSelectionSql(members.group, members.groupCode.trimmed()));
    dataset.close();
    // A group selection takes the place of any filter, so filtering is switched off.
    dataset.setFiltered(false);
    dataset.setQuery(spliced.text, spliced.values);
    if (dataset.open()) {
        dataset.setProperty(baseQueryProperty, base.text);
        dataset.setProperty(baseValuesProperty, base.values);
        dataset.setProperty(selectedQueryProperty, spliced.text);
        // Clearing the stored filter makes a following filter selection take the dataset's current
        // filter state as its base.
        dataset.setProperty(selectedFilterProperty, QVariant());
        return true;
    }
    const QString error = dataset.lastError();
    // On failure the old query and values are put back and reopened. The stored properties are
    // left as they were, so they still describe the earlier selection.
    dataset.setQuery(before.text, before.values);
    dataset.open();
    ShowStoredMessage(QStringLiteral("SelOngeld"), error);
    return false;
}

bool applyFilter(ClientDataset &dataset, const QString &condition)
{
    const QString previousFilter = dataset.filter();
    const bool previouslyFiltered = dataset.isFiltered();
    QString baseFilter = previousFilter;
    bool baseFiltered = previouslyFiltered;
    const QVariant selected = dataset.property(selectedFilterProperty);
    // The stored base is used only while filtering is on and the current filter is exactly the one
    // the last selection set; otherwise the current filter is the base.
    if (selected.isValid() && previouslyFiltered && selected.toString() == previousFilter) {
        baseFilter = dataset.property(baseFilterProperty).toString();
        baseFiltered = dataset.property(baseFilteredProperty).toBool();
    }
    QString filter = condition.trimmed();
    // A base filter "A=1" with the condition "B=2" gives "(A=1) AND (B=2)". An empty condition
    // leaves only the base filter, and an inactive base is dropped.
    if (baseFiltered && !baseFilter.trimmed().isEmpty())
        filter = filter.isEmpty() ? baseFilter : QStringLiteral("(%1) AND (%2)").arg(baseFilter.trimmed(), filter);
    // The filter is compiled against the open dataset's fields before anything changes, so a bad
    // condition leaves the dataset as it was. A closed dataset skips this check.
    if (dataset.isOpen()) {
        QString reason;
        if (!Condition::compile(filter, dataset.fields(), &reason)) {
            ShowStoredMessage(QStringLiteral("SelOngeld"), reason);
            return false;
        }
    }
    dataset.close();
    dataset.setFilter(filter);
    // Filtering is switched on even when the resulting filter is empty.
    dataset.setFiltered(true);
    if (dataset.open()) {
        dataset.setProperty(baseFilterProperty, baseFilter);
        dataset.setProperty(baseFilteredProperty, baseFiltered);
        dataset.setProperty(selectedFilterProperty, filter);
        return true;
    }
    const QString error = dataset.lastError();
    // Puts back the filter text and the filtered flag as they were on entry, and leaves the stored
    // properties unchanged.
    dataset.setFilter(previousFilter);
    dataset.setFiltered(previouslyFiltered);
    dataset.open();
    ShowStoredMessage(QStringLiteral("SelOngeld"), error);
    return false;
}

} // namespace

bool ApplySelection(ClientDataset &dataset, const SelectionResult &members)
{
    return members.isGroupSelection() ? applyGroupSelection(dataset, members) : applyFilter(dataset, members.condition);
}

Condition::ColumnNaming MemberColumnNaming(const MemberFieldDefinitions &definitions)
{
    // Compares names exactly, with case, against each definition.
    const auto holds = [](const QList<MemberFieldDefinition> &list, const QString &name) {
        return std::any_of(list.cbegin(), list.cend(),
                           [&](const MemberFieldDefinition &field) { return field.name == name; });
    };
    return [definitions, holds](const FieldInfo &field) {
        // The order of the checks decides the alias: a member column gets L even if an extra or
        // federation definition has the same name.
        if (MemberColumnIndex(field.name) >= 0)
            return QStringLiteral("L.") + QuotedIdentifier(field.name);
        if (holds(definitions.extra, field.name))
            return QStringLiteral("E.") + QuotedIdentifier(field.name);
        if (holds(definitions.federation, field.name))
            return QStringLiteral("B.") + QuotedIdentifier(field.name);
        // A name found in none of the lists stays unqualified.
        return QuotedIdentifier(field.name);
    };
}

std::optional<QueryWithValues> MemberSelectionQuery(const QueryWithValues &query, const SelectionResult &members,
                                                    const FieldList &fields, const Condition::ColumnNaming &naming,
                                                    QString *error)
{
    // A group selection uses only the group condition; members.condition is not compiled here.
    if (members.isGroupSelection())
        return AddConditionToQuery(query, GroupSelectionSql(members.group, members.groupCode.trimmed()));
    const std::optional<Condition> condition = Condition::compile(members.condition, fields, error);
    if (!condition)
        return std::nullopt;
    // An empty condition returns the query unchanged, without adding a WHERE.
    if (condition->isEmpty())
        return query;
    const std::optional<SqlCondition> sql = condition->toSql(naming, error);
    if (!sql)
        return std::nullopt;
    return AddConditionToQuery(query, *sql);
}
