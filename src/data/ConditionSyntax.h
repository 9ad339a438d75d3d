#pragma once

#include <QString>
#include <optional>
#include <vector>

// The parsed form of a condition, before its fields are known. Internal to
// Condition; see Condition.h for the language.
namespace condition {

enum class NodeKind {
    Or,
    And,
    Not,
    Compare,
    Like,
    IsNull,
    Truthy,
    Field,
    Text,
    Number,
    Date,
    Null,
    Upper,
    Month,
    Year
};

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

struct SyntaxNode
{
    NodeKind kind = NodeKind::Null;
    CompareOp op = CompareOp::Equal;
    bool negated = false; // NOT LIKE, IS NOT NULL
    int left = -1;
    int right = -1;
    QString text;     // field name, text literal, number ("-12.5") or date text
    int position = 0; // in the condition text, for messages
};

struct SyntaxTree
{
    std::vector<SyntaxNode> nodes;
    int root = -1; // -1: the empty condition
};

std::optional<SyntaxTree> ParseCondition(const QString &text, QString *error);

} // namespace condition
