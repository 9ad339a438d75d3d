#pragma once

#include "FieldInfo.h"

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class RowStore;

// The condition language of filters and stored selections.
//
//   condition  := or
//   or         := and { OR and }
//   and        := not { AND not }
//   not        := NOT not | predicate
//   predicate  := "(" condition ")"
//               | operand ( "=" | "<>" | "!=" | "<" | ">" | "<=" | ">=" ) operand
//               | operand [NOT] LIKE operand          % any text, _ one character
//               | operand IS [NOT] NULL
//               | field                              a number that is not 0
//   operand    := field | "quoted field" | 'text' | number | date | NULL
//               | UPPER(operand) | MONTH(operand) | YEAR(operand)
//
// Keywords and field names are not case-sensitive. Text literals double an
// embedded quote ('''t Hart'). Numbers take either decimal mark ("12,5",
// "12.5") and a leading minus. A bare date 31-12-2024 and a quoted literal
// compared with a date field are dates ("31-12-2024", "31/12/2024"); a quoted
// literal compared with a number is read as a number. Comparing text with a
// number, or anything with a date that is no date, is an error, never a
// silent guess.
//
// NULL, defined once and the same in memory as in the database:
//  - a comparison or LIKE with a NULL operand is UNKNOWN; UPPER, MONTH and
//    YEAR of NULL are NULL;
//  - NOT UNKNOWN is UNKNOWN; FALSE AND UNKNOWN is FALSE, TRUE OR UNKNOWN is
//    TRUE, otherwise AND and OR with UNKNOWN give UNKNOWN;
//  - a row is selected only when the condition is TRUE;
//  - IS NULL and IS NOT NULL are never UNKNOWN; "X = NULL" means X IS NULL and
//    "X <> NULL" means X IS NOT NULL, as the older filters write it;
//  - empty text is a value, not NULL ("is leeg" asks for both).
// Text compares by code point with trailing blanks ignored, as the database
// compares strings; LIKE is case-sensitive unless both sides are in UPPER.
enum class Truth { False, True, Unknown };

// A condition as Firebird SQL: the text with a "?" for every value, and the
// values in order.
struct SqlCondition
{
    QString text;
    QVariantList values;
};

class Condition
{
public:
    // The empty condition: every row is selected.
    Condition();
    ~Condition();
    Condition(const Condition &);
    Condition &operator=(const Condition &);

    // Parses the text and resolves its fields against fields. A blank text
    // gives the empty condition. On failure error receives the reason.
    static std::optional<Condition> compile(const QString &text, const FieldList &fields, QString *error = nullptr);

    bool isEmpty() const;
    QString text() const { return sourceText; }

    Truth evaluate(const RowStore &rows, int row) const;
    bool matches(const RowStore &rows, int row) const { return evaluate(rows, row) == Truth::True; }

    // How a field is written in SQL; by default its name in double quotes.
    using ColumnNaming = std::function<QString(const FieldInfo &)>;
    // The same condition as SQL ("1=1" when empty). Fails for a calculated
    // field, which the database does not know.
    std::optional<SqlCondition> toSql(const ColumnNaming &naming = {}, QString *error = nullptr) const;

    struct Program;

private:
    QString sourceText;
    std::shared_ptr<const Program> program;
};

// "NAAM" -> "\"NAAM\"": a field name as a quoted SQL identifier.
QString QuotedIdentifier(const QString &name);
// A field name as a condition writes it: bare when it is a plain name
// ("NAAM", "Sportklasse"), else quoted ("\"Sport-klasse\"").
QString ConditionFieldName(const QString &name);
