#pragma once

#include <QString>
#include <array>

// What a selection selects: members or invoices. Stored in BESTAND as
// "Leden" or "Notas".
enum class SelectionKind { Members = 0, Invoices = 1 };

QString KindFileName(SelectionKind kind);

inline constexpr int MaxConditions = 7;

// One stored selection, as the table SELECTIE holds it. Condition n is
// expressions[n] (with its connector in front, the first has none); texts[n]
// is how the user composed it; a non-blank prompts[n] names the field whose
// value is asked each time the selection is used, "<waarde>" in the
// expression standing for it.
struct StoredSelection
{
    int id = 0;
    QString description;
    std::array<QString, MaxConditions> expressions;
    std::array<QString, MaxConditions> texts;
    std::array<QString, MaxConditions> prompts;
    SelectionKind kind = SelectionKind::Members;
    bool system = false;

    int conditionCount() const;
};

// The three member selections on group membership, known by their
// descriptions. They select in SQL, as memberships live in another table.
enum class GroupSelection { None, MemberOf, NotMemberOf, AnyGroup };

GroupSelection GroupSelectionFor(const QString &description, SelectionKind kind);

// A selection as chosen for use: its description with the values asked, the
// condition text in the condition language, and for a group selection the
// group and the group code asked.
struct SelectionResult
{
    QString description;
    QString condition;
    QString groupCode;
    GroupSelection group = GroupSelection::None;

    bool isGroupSelection() const { return group != GroupSelection::None; }
};

// The placeholder of an asked value in a stored condition.
inline const QString ValuePlaceholder = QStringLiteral("<waarde>");
// The placeholder of the field in an operator's template.
inline const QString FieldPlaceholder = QStringLiteral("<veld>");
