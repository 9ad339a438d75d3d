#pragma once

#include "SelectionTypes.h"
#include "SelectionValues.h"

#include "data/FieldInfo.h"

#include <QList>
#include <QString>
#include <optional>

// One row of the operator list: what the user picks, and the condition it
// makes for a text field and for a number or date field ("<veld>" and
// "<waarde>" stand for the field and the value; empty: not offered).
struct SelectionOperator
{
    QString caption;
    QString textTemplate;
    QString otherTemplate;
};

// The ten operators in the order they are offered.
const QList<SelectionOperator> &SelectionOperators();
// The rows offered for a field of the class: all ten for text, rows 2 to 9
// otherwise.
QList<int> OperatorRowsFor(FieldClass fieldClass);
// Whether the operator compares with a value ("is leeg" and "is niet leeg"
// do not).
bool OperatorTakesValue(int row);
// "D", "N" or "C".
QChar FieldClassLetter(FieldClass fieldClass);

// The conditions of a new selection as the user composes them: a field, an
// operator and, when the operator takes one, a value; further conditions are
// joined by AND ("... EN ") or OR ("... OF "), up to seven.
class SelectionComposer
{
public:
    enum class Connector { And, Or };

    struct Line
    {
        QString connector; // "", " AND " or " OR "
        QString fieldName;
        QString fieldLabel;
        FieldClass fieldClass = FieldClass::Text;
        int op = -1;
        QString value; // the last non-blank value typed
        QString shown; // the line as the user sees it
    };

    SelectionComposer();

    // Back to one empty line.
    void reset();
    const QList<Line> &lines() const { return composed; }
    const Line &current() const { return composed.last(); }

    void chooseField(const FieldInfo &field);
    // False for a row the field's class does not offer.
    bool chooseOperator(int row);
    // A blank value is ignored: the line keeps the last value typed.
    void setValue(const QString &typed);
    // Starts a new line; false at seven lines or while the current line has
    // no operator.
    bool addLine(Connector connector);
    bool canAddLine() const;
    // The current line has a field and an operator.
    bool isComplete() const;
    // The value of the current line, when it has one, is acceptable; shows
    // why not.
    bool checkCurrentValue(const ValueRules &rules) const;

    // The selection to store under the name. Values are checked and written
    // by ConditionValue; a condition whose value is left open asks for it
    // each time it is used. A condition that does not fit its column (76
    // characters) shows "SelTeLang". Nothing when a value is refused.
    std::optional<StoredSelection> build(const QString &name, SelectionKind kind, const ValueRules &rules) const;

private:
    void refreshShown(Line &line) const;

    QList<Line> composed;
};

// The condition text of a line with its value (already written by
// ConditionValue) or with "<waarde>" when the value is left open.
QString ConditionExpression(const SelectionComposer::Line &line, const QString &value);
