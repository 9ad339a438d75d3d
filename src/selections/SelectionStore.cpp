/*
 * Reads, stores and applies saved selections. One reader template turns a row of V_SELECTIE into a
 * StoredSelection, whether the row comes from the open dataset or a query. New, renamed and
 * deleted selections go through the SP_SELECTIE stored procedures. ResolveSelection joins a
 * selection's non-empty conditions into one condition text, filling each asked value from the
 * user's answers, and caps the text at MaxConditionLength. StandardSelection joins the conditions
 * without asking anything. The fields offered for conditions come from a source registered for the
 * kind, or else from an empty query on the member or invoice data.
 */
#include "SelectionStore.h"

#include "bookkeeping/DmBoekhouding.h"
#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "members/MemberColumns.h"
#include "shared/Connection.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The stored columns count from 1: n = 0 gives "EXPRESSIE1", n = 2 gives "EXPRESSIE3".
QString numbered(const char *column, int n)
{
    return QString::fromLatin1(column) + QString::number(n + 1);
}

// A function-local static, so the map exists on first use. Its keys are int(kind).
// SetSelectionFieldSource fills it and SelectionFields reads it.
QHash<int, std::function<FieldList()>> &fieldSources()
{
    static QHash<int, std::function<FieldList()>> sources;
    return sources;
}

// Read is any callable that takes a field name and returns a QVariant, so a dataset row and a
// query record share one mapping. A BESTAND of "Notas" makes an invoice selection; any other value
// makes a member selection.
template <typename Read> StoredSelection selectionFrom(const Read &read)
{
    StoredSelection selection;
    selection.id = read(QStringLiteral("SEL_ID")).toInt();
    selection.description = read(QStringLiteral("OMSCHR")).toString().trimmed();
    for (int n = 0; n < MaxConditions; ++n) {
        selection.expressions[n] = read(numbered("EXPRESSIE", n)).toString().trimmed();
        selection.texts[n] = read(numbered("TEKST", n)).toString().trimmed();
        selection.prompts[n] = read(numbered("VELD", n)).toString().trimmed();
    }
    selection.kind = read(QStringLiteral("BESTAND")).toString().trimmed() == QLatin1String("Notas")
                         ? SelectionKind::Invoices
                         : SelectionKind::Members;
    selection.system = read(QStringLiteral("SYSTEM")).toInt() != 0;
    return selection;
}

// An unknown column gives a negative index and so counts as not memo.
bool isMemoColumn(const QString &name)
{
    const int index = MemberColumnIndex(name);
    return index >= 0 && MemberColumns()[index].kind == MemberColumnKind::Memo;
}

// Takes the fields from the member dataset when it is open. Otherwise it opens a scratch dataset
// on the member query with "AND 1 = 0", so that only the structure is read. Gives an empty list
// when there is no member module or the scratch open fails. Hidden fields, byte fields and memo
// columns are dropped.
FieldList memberFields()
{
    TdmLeden *members = dmLeden();
    if (!members)
        return {};
    FieldList fields;
    if (members->Leden.isOpen()) {
        fields = members->Leden.fields();
    } else {
        // Only the fields are wanted, not the members.
        ClientDataset scratch;
        if (members->OpenMemberDataset(scratch, members->BuildMemberQuery(true) + QStringLiteral(" AND 1 = 0 ")))
            fields = scratch.fields();
    }
    FieldList usable;
    for (const FieldInfo &field : fields)
        if (field.visible && field.type != FieldType::Bytes && !isMemoColumn(field.name))
            usable << field;
    return usable;
}

// The fields of the invoice dataset, as the invoice list shows them.
FieldList invoiceFields()
{
    // Gives an empty list without an open default connection or when the open fails. The field
    // settings are given before the open, and WHERE 1 = 0 fetches no rows.
    Connection *connection = Connection::defaultConnection();
    if (!connection || !connection->isOpen())
        return {};
    ClientDataset scratch;
    scratch.setConnection(connection);
    scratch.setQuery(QStringLiteral("SELECT * FROM V_NOTA WHERE 1 = 0"));
    DescribeInvoiceFields(scratch);
    if (!scratch.open())
        return {};
    FieldList usable;
    for (const FieldInfo &field : scratch.fields())
        if (field.visible && field.type != FieldType::Bytes)
            usable << field;
    return usable;
}

} // namespace

void PrepareSelectieDataset(ClientDataset &selectie)
{
    // Hides the key, the kind, the system flag and every numbered expression, text and prompt
    // column. Only OMSCHR stays shown, labelled "Omschrijving" and 60 wide.
    const QStringList hidden = [] {
        QStringList names = {QStringLiteral("SEL_ID"), QStringLiteral("BESTAND"), QStringLiteral("SYSTEM")};
        for (int n = 0; n < MaxConditions; ++n)
            names << numbered("EXPRESSIE", n) << numbered("TEKST", n) << numbered("VELD", n);
        return names;
    }();
    for (const QString &name : hidden) {
        FieldInfo info;
        info.name = name;
        info.visible = false;
        selectie.setFieldInfo(info);
    }
    FieldInfo description;
    description.name = QStringLiteral("OMSCHR");
    description.displayLabel = QStringLiteral("Omschrijving");
    description.displayWidth = 60;
    selectie.setFieldInfo(description);
}

StoredSelection SelectionFromRow(const ClientDataset &selectie)
{
    return selectionFrom([&](const QString &field) { return selectie.value(field); });
}

// Gives nothing when the query fails or no row matches both the number and the kind.
std::optional<StoredSelection> ReadSelection(Connection &connection, int id, SelectionKind kind)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT * FROM V_SELECTIE WHERE SEL_ID = ? AND BESTAND = ?"));
    query.addBindValue(id);
    query.addBindValue(KindFileName(kind));
    if (!query.exec() || !query.next())
        return std::nullopt;
    const QSqlRecord record = query.record();
    return selectionFrom([&](const QString &field) { return query.value(record.indexOf(field)); });
}

bool AddSelection(const StoredSelection &selection)
{
    // The values go in the procedure's order: the description, all expressions, then all texts,
    // then all prompts, then the kind and 0. An empty text is bound as a null QVariant, so the
    // column stores NULL and not an empty string.
    QVariantList values{selection.description};
    for (const auto *column : {&selection.expressions, &selection.texts, &selection.prompts})
        for (const QString &text : *column)
            values << (text.isEmpty() ? QVariant() : QVariant(text));
    values << KindFileName(selection.kind) << 0;
    return ExecuteProcValues(QStringLiteral("SP_SELECTIE_ADD"), values);
}

bool RenameSelection(int id, const QString &description)
{
    return ExecuteProcValues(QStringLiteral("SP_SELECTIE_UPD"), {id, description.trimmed()});
}

bool DeleteSelection(int id)
{
    return ExecuteProcValues(QStringLiteral("SP_SELECTIE_DEL"), {id});
}

QString EditorFilter(SelectionKind kind, bool groupsInUse)
{
    // Only the first condition is checked, case-insensitively through UPPER. A NULL first
    // condition passes the filter.
    QString filter = QStringLiteral("BESTAND = '%1'").arg(KindFileName(kind));
    if (kind == SelectionKind::Members && !groupsInUse)
        filter += QStringLiteral(" AND (EXPRESSIE1 IS NULL OR NOT (UPPER(EXPRESSIE1) like '%GROEPSCODE%'))");
    return filter;
}

bool OfferedInPicker(const StoredSelection &selection, bool groupsInUse)
{
    // Applies the same rule as EditorFilter to a loaded selection: a case-insensitive substring
    // test on the first expression.
    return groupsInUse || !selection.expressions[0].contains(QLatin1String("GroepsCode"), Qt::CaseInsensitive);
}

FieldList SelectionFields(SelectionKind kind)
{
    // A registered source is used only when its std::function is non-empty. An empty one falls
    // through to the default fields.
    const auto source = fieldSources().constFind(int(kind));
    if (source != fieldSources().constEnd() && *source)
        return (*source)();
    return kind == SelectionKind::Members ? memberFields() : invoiceFields();
}

void SetSelectionFieldSource(SelectionKind kind, std::function<FieldList()> source)
{
    fieldSources().insert(int(kind), std::move(source));
}

std::optional<SelectionResult> ResolveSelection(const StoredSelection &selection,
                                                const std::array<QString, MaxConditions> &answers,
                                                const FieldList &fields, const ValueRules &rules)
{
    SelectionResult result;
    result.group = GroupSelectionFor(selection.description, selection.kind);
    QStringList values;
    QString condition;
    for (int n = 0; n < MaxConditions; ++n) {
        QString expression = selection.expressions[n];
        if (expression.trimmed().isEmpty())
            continue;
        // Only a condition that has a prompt and contains the placeholder asks for a value;
        // answers[n] is ignored for any other condition. One refused value drops the whole
        // selection.
        if (!selection.prompts[n].isEmpty() && expression.contains(ValuePlaceholder)) {
            const PromptField prompt = PromptFieldFor(selection.prompts[n], fields);
            const std::optional<QString> value = PromptValue(prompt, answers[n], rules);
            if (!value)
                return std::nullopt;
            // The group code is taken from the answer, trimmed and upper-cased: " ab " becomes
            // "AB".
            if (prompt.name.compare(QLatin1String("GROEPSCODE"), Qt::CaseInsensitive) == 0)
                result.groupCode = answers[n].trimmed().toUpper();
            expression.replace(ValuePlaceholder, *value);
            // The description shows the trimmed answer as typed, not the formatted value put into
            // the condition.
            values << answers[n].trimmed();
        }
        expression = expression.trimmed();
        // Conditions are joined by one space, and the length is checked after each one is added.
        // For example, 250 characters joined with a 10-character expression make 261, which is
        // over 255, so the function shows SelFout and gives nothing.
        const QString longer = condition.isEmpty() ? expression : condition + u' ' + expression;
        if (longer.size() > MaxConditionLength) {
            ShowStoredMessage(QStringLiteral("SelFout"));
            return std::nullopt;
        }
        condition = longer;
    }
    result.description = selection.description.trimmed();
    // For example, "Leden" with the answers "AB" and "X" becomes "Leden (AB, X)".
    if (!values.isEmpty())
        result.description += QStringLiteral(" (") + values.join(QStringLiteral(", ")) + u')';
    result.condition = condition;
    return result;
}

std::optional<std::pair<SelectionKind, SelectionResult>> StandardSelection(Connection &connection, int number)
{
    // Invoices are tried first, so an invoice selection wins over a member selection with the same
    // number. The expressions are used as stored: no placeholder is filled, the length is not
    // checked and the description is not trimmed.
    for (const SelectionKind kind : {SelectionKind::Invoices, SelectionKind::Members}) {
        const std::optional<StoredSelection> selection = ReadSelection(connection, number, kind);
        if (!selection)
            continue;
        SelectionResult result;
        result.description = selection->description;
        result.group = GroupSelectionFor(selection->description, kind);
        QStringList conditions;
        for (const QString &expression : selection->expressions)
            if (!expression.trimmed().isEmpty())
                conditions << expression.trimmed();
        result.condition = conditions.join(u' ');
        return std::make_pair(kind, result);
    }
    return std::nullopt;
}
