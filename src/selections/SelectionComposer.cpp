/*
 * Holds the condition lines a user composes for a new selection and turns them into a
 * StoredSelection. chooseField, chooseOperator and setValue act only on the last line. addLine
 * appends a line joined by AND or OR once the current line is complete, up to MaxConditions. build
 * checks every line, writes each value through ConditionValue and fills the operator template. For
 * each condition index it stores the expression, the shown text and, when the value is left open,
 * the field to prompt for.
 */
#include "SelectionComposer.h"

#include "data/Condition.h"
#include "shared/Messages.h"

namespace {

// Longer expressions are refused in build, and shown texts are cut to this length.
constexpr int storedColumnLength = 76;

const QString andConnector = QStringLiteral(" AND ");
const QString orConnector = QStringLiteral(" OR ");

// Only the exact connector strings get a Dutch prefix; the first line, whose connector is empty,
// shows none.
QString shownConnector(const QString &connector)
{
    if (connector == andConnector)
        return QStringLiteral("... EN ");
    if (connector == orConnector)
        return QStringLiteral("... OF ");
    return QString();
}

} // namespace

const QList<SelectionOperator> &SelectionOperators()
{
    // "is leeg" keeps its two tests together in parentheses, so that a
    // condition joined to it by AND cannot be escaped by its OR.
    static const QList<SelectionOperator> operators = {
        {QStringLiteral("begint met"), QStringLiteral("UPPER(<veld>) like UPPER('<waarde>%')"), QString()},
        {QStringLiteral("bevat de tekst"), QStringLiteral("UPPER(<veld>) like UPPER('%<waarde>%')"), QString()},
        {QStringLiteral("is gelijk aan"), QStringLiteral("UPPER(<veld>) = UPPER('<waarde>')"),
         QStringLiteral("<veld> = <waarde>")},
        {QStringLiteral("is kleiner dan"), QStringLiteral("UPPER(<veld>) < UPPER('<waarde>')"),
         QStringLiteral("<veld> < <waarde>")},
        {QStringLiteral("is groter dan"), QStringLiteral("UPPER(<veld>) > UPPER('<waarde>')"),
         QStringLiteral("<veld> > <waarde>")},
        {QStringLiteral("is kleiner of gelijk aan"), QStringLiteral("UPPER(<veld>) <= UPPER('<waarde>')"),
         QStringLiteral("<veld> <= <waarde>")},
        {QStringLiteral("is groter of gelijk aan"), QStringLiteral("UPPER(<veld>) >= UPPER('<waarde>')"),
         QStringLiteral("<veld> >= <waarde>")},
        {QStringLiteral("is ongelijk aan"), QStringLiteral("UPPER(<veld>) <> UPPER('<waarde>')"),
         QStringLiteral("<veld> <> <waarde>")},
        {QStringLiteral("is leeg"), QStringLiteral("(<veld> is NULL OR <veld> = '')"),
         QStringLiteral("<veld> is NULL")},
        {QStringLiteral("is niet leeg"), QStringLiteral("NOT(<veld> is NULL OR <veld> = '')"),
         QStringLiteral("<veld> is not NULL")},
    };
    return operators;
}

QList<int> OperatorRowsFor(FieldClass fieldClass)
{
    QList<int> rows;
    // Rows 0 and 1 ("begint met", "bevat de tekst") have an empty otherTemplate and are offered
    // only for text. For other classes the rows start at 2, so a number field gets rows 2 to 9.
    for (int row = fieldClass == FieldClass::Text ? 0 : 2; row < SelectionOperators().size(); ++row)
        rows << row;
    return rows;
}

bool OperatorTakesValue(int row)
{
    // The two emptiness tests are recognised by "NULL" in their text template; a row out of range,
    // such as -1 for no operator, counts as taking no value.
    return row >= 0 && row < SelectionOperators().size() &&
           !SelectionOperators().at(row).textTemplate.contains(QLatin1String("NULL"));
}

QChar FieldClassLetter(FieldClass fieldClass)
{
    switch (fieldClass) {
    case FieldClass::Date:
        return u'D';
    case FieldClass::Number:
        return u'N';
    case FieldClass::Text:
        break;
    }
    // Text, and any class not listed above, gives 'C'.
    return u'C';
}

QString ConditionExpression(const SelectionComposer::Line &line, const QString &value)
{
    const SelectionOperator &op = SelectionOperators().at(line.op);
    // Text fields use the UPPER template, so text compares without regard to case; number and date
    // fields use the plain template without quotes. For example, "is groter dan" with value 5
    // gives "<veld> > 5", and on a second line joined by AND it is prefixed with " AND ".
    QString expression = line.fieldClass == FieldClass::Text ? op.textTemplate : op.otherTemplate;
    expression.replace(ValuePlaceholder, value);
    expression.replace(FieldPlaceholder, ConditionFieldName(line.fieldName));
    return line.connector + expression;
}

SelectionComposer::SelectionComposer()
{
    reset();
}

void SelectionComposer::reset()
{
    // Starts from one empty line, so current() and composed.last() always have a line to work on.
    composed = {Line()};
}

void SelectionComposer::refreshShown(Line &line) const
{
    QString text = shownConnector(line.connector) + line.fieldLabel;
    // A line with no operator shows only its connector and field label; the trimmed value is added
    // only when the operator takes one and it is not blank.
    if (line.op >= 0)
        text += u' ' + SelectionOperators().at(line.op).caption;
    if (line.op >= 0 && OperatorTakesValue(line.op) && !line.value.trimmed().isEmpty())
        text += u' ' + line.value.trimmed();
    line.shown = text;
}

void SelectionComposer::chooseField(const FieldInfo &field)
{
    Line &line = composed.last();
    line.fieldName = field.name;
    line.fieldLabel = field.displayLabel.isEmpty() ? field.name : field.displayLabel;
    line.fieldClass = field.fieldClass();
    // A new field clears the operator and value, because the rows offered depend on the field's
    // class.
    line.op = -1;
    line.value.clear();
    refreshShown(line);
}

bool SelectionComposer::chooseOperator(int row)
{
    Line &line = composed.last();
    // A line without a field is refused, as its class would still be the default Text class.
    if (line.fieldName.isEmpty() || !OperatorRowsFor(line.fieldClass).contains(row))
        return false;
    line.op = row;
    // A test for emptiness keeps no value, so the shown text and build see none.
    if (!OperatorTakesValue(row))
        line.value.clear();
    refreshShown(line);
    return true;
}

void SelectionComposer::setValue(const QString &typed)
{
    Line &line = composed.last();
    // Blank input keeps the last value typed; a value is not stored for an operator that takes
    // none, including for a line with no operator yet.
    if (typed.trimmed().isEmpty() || !OperatorTakesValue(line.op))
        return;
    line.value = typed;
    refreshShown(line);
}

bool SelectionComposer::isComplete() const
{
    return !current().fieldName.isEmpty() && current().op >= 0;
}

bool SelectionComposer::checkCurrentValue(const ValueRules &rules) const
{
    const Line &line = current();
    // A blank value is accepted because build leaves it open as a prompt instead of refusing it.
    if (!OperatorTakesValue(line.op) || line.value.trimmed().isEmpty())
        return true;
    return ConditionValue(line.fieldName, line.fieldClass, line.value, rules).has_value();
}

bool SelectionComposer::canAddLine() const
{
    // Needs a field and an operator on the current line, and fewer than MaxConditions lines.
    return isComplete() && composed.size() < MaxConditions;
}

bool SelectionComposer::addLine(Connector connector)
{
    if (!canAddLine())
        return false;
    Line line;
    line.connector = connector == Connector::And ? andConnector : orConnector;
    refreshShown(line);
    composed << line;
    return true;
}

std::optional<StoredSelection> SelectionComposer::build(const QString &name, SelectionKind kind,
                                                        const ValueRules &rules) const
{
    StoredSelection selection;
    selection.description = name.trimmed();
    selection.kind = kind;
    for (int n = 0; n < composed.size(); ++n) {
        const Line &line = composed.at(n);
        if (line.fieldName.isEmpty() || line.op < 0)
            return std::nullopt;
        // An operator that takes a value but has none typed keeps the "<waarde>" placeholder in
        // the stored expression and records the field as a prompt.
        const bool asksValue = OperatorTakesValue(line.op) && line.value.trimmed().isEmpty();
        QString value = ValuePlaceholder;
        if (OperatorTakesValue(line.op) && !asksValue) {
            const std::optional<QString> written = ConditionValue(line.fieldName, line.fieldClass, line.value, rules);
            if (!written)
                return std::nullopt;
            value = *written;
        }
        const QString expression = ConditionExpression(line, value);
        // The length check includes the connector prefix; n + 1 is the condition's number from 1,
        // passed to the message.
        if (expression.size() > storedColumnLength) {
            ShowStoredMessage(QStringLiteral("SelTeLang"), QString::number(n + 1));
            return std::nullopt;
        }
        // The expression, shown text and prompt at index n all belong to the same condition.
        selection.expressions[n] = expression;
        // The shown text is cut silently, unlike the expression, which refuses the whole build.
        selection.texts[n] = line.shown.left(storedColumnLength);
        if (asksValue)
            selection.prompts[n] = line.fieldName;
    }
    return selection;
}
