/*
 * Compiles a condition text against a field list into a typed program, which can then be tested
 * against one row of a RowStore or written out as parameterised SQL. compile parses the text with
 * ParseCondition, and Binder walks the syntax tree into a flat vector of BoundNodes. Binder
 * resolves field names, gives every operand a ValueKind and reads literals as the kind they meet;
 * any failure throws a BindError, which compile turns into an error message. Evaluator computes
 * three-valued truth for a row from the root node, and SqlWriter renders the same nodes as SQL
 * text with ? placeholders. The finished Program is const and held by shared_ptr, so copies of a
 * Condition share it.
 */
#include "Condition.h"

#include "ConditionSyntax.h"
#include "RowStore.h"

#include "shared/DateRules.h"
#include "shared/NumberRules.h"

#include <QDate>
#include <QRegularExpression>

using condition::CompareOp;
using condition::NodeKind;
using condition::SyntaxNode;
using condition::SyntaxTree;

namespace {

// Multiplying a Julian day by this puts a Date on the millisecond scale that the comparison code
// uses for Moment values.
constexpr qint64 msecsPerDay = 86400000;

// What an operand yields: text, an exact number (units of 10^-scale), a
// floating number, a date (Julian day), a moment (see RowStore), a time of
// day or a boolean.
enum class ValueKind { Text, Exact, Real, Date, Moment, Clock, Boolean };

// One node of the bound program. left and right are indexes into Program::nodes, and -1 means no
// child. field indexes the FieldList for Field nodes. Literals carry their value in text, units
// and scale.
struct BoundNode
{
    NodeKind kind = NodeKind::Null;
    CompareOp op = CompareOp::Equal;
    // Used by IsNull and Like to mean IS NOT NULL and NOT LIKE.
    bool negated = false;
    int left = -1;
    int right = -1;
    ValueKind type = ValueKind::Text;
    // Set for values known at bind time. Only these nodes can change type through coerce.
    bool literal = false;
    int field = -1;
    QString text;
    // For Exact, the value times 10^scale. For a Date literal, the Julian day.
    qint64 units = 0;
    int scale = 0;
};

// The value of an operand for one row. null starts true, so a default-constructed Value stands for
// SQL NULL.
struct Value
{
    bool null = true;
    QStringView text;
    // Holds text produced during evaluation (by Upper) so that text can view it.
    QString owned;
    qint64 units = 0;
    int scale = 0;
    double real = 0;
};

// Thrown anywhere inside Binder and caught only in Condition::compile.
struct BindError
{
    QString message;
};

// Kind names for the user-facing error messages. Exact and Real share one word, and so do Date and
// Moment.
QString describe(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Text:
        return QStringLiteral("tekst");
    case ValueKind::Exact:
    case ValueKind::Real:
        return QStringLiteral("getal");
    case ValueKind::Date:
    case ValueKind::Moment:
        return QStringLiteral("datum");
    case ValueKind::Clock:
        return QStringLiteral("tijd");
    case ValueKind::Boolean:
        return QStringLiteral("ja/nee-waarde");
    }
    return QString();
}

bool isNumber(ValueKind kind)
{
    return kind == ValueKind::Exact || kind == ValueKind::Real;
}

bool isDate(ValueKind kind)
{
    return kind == ValueKind::Date || kind == ValueKind::Moment;
}

// Clock, Boolean and Text only meet their own kind. Either number kind meets the other, and either
// date kind meets the other.
bool comparable(ValueKind a, ValueKind b)
{
    return a == b || (isNumber(a) && isNumber(b)) || (isDate(a) && isDate(b));
}

// Counts the characters after the first '.', e.g. "12.50" gives 2 and "7" gives 0. It is applied
// to text that NormaliseNumberText has accepted.
int decimalsOf(const QString &number)
{
    const qsizetype point = number.indexOf(u'.');
    return point < 0 ? 0 : int(number.size() - point - 1);
}

} // namespace

// root is -1 for an empty condition. fields is copied so SqlWriter can look up field details after
// compile returns.
struct Condition::Program
{
    std::vector<BoundNode> nodes;
    int root = -1;
    FieldList fields;
};

namespace {

// Builds nodes children-first, so every child index is lower than its parent's. bind moves the
// result out, so each Binder is used once.
class Binder
{
public:
    Binder(const SyntaxTree &tree, const FieldList &fields)
        : tree(tree)
        , fields(fields)
    {}

    Condition::Program bind()
    {
        program.fields = fields;
        // An empty syntax tree leaves root at -1 and the node list empty.
        if (tree.root >= 0)
            program.root = bindCondition(tree.root);
        return std::move(program);
    }

private:
    // Throwing abandons the whole bind; no partially bound program is returned.
    [[noreturn]] void fail(const QString &message) { throw BindError{message}; }

    // push_back may reallocate, so references obtained from node() are invalid after any later
    // add.
    int add(BoundNode node)
    {
        program.nodes.push_back(std::move(node));
        return int(program.nodes.size()) - 1;
    }

    BoundNode &node(int index) { return program.nodes[index]; }

    // Condition nodes copy kind, op and negated from the syntax node. Children are bound before
    // the node itself is added.
    int bindCondition(int index)
    {
        const SyntaxNode &syntax = tree.nodes[index];
        BoundNode bound;
        bound.kind = syntax.kind;
        bound.op = syntax.op;
        bound.negated = syntax.negated;
        switch (syntax.kind) {
        case NodeKind::Or:
        case NodeKind::And:
            bound.left = bindCondition(syntax.left);
            bound.right = bindCondition(syntax.right);
            break;
        case NodeKind::Not:
            bound.left = bindCondition(syntax.left);
            break;
        case NodeKind::IsNull:
            bound.left = bindOperand(syntax.left);
            break;
        case NodeKind::Truthy:
            bound.left = bindOperand(syntax.left);
            // A bare operand used as a condition must be a number or a boolean; text, dates and
            // times are rejected.
            if (!isNumber(node(bound.left).type) && node(bound.left).type != ValueKind::Boolean)
                fail(QStringLiteral("%1 is geen voorwaarde (positie %2)")
                         .arg(tree.nodes[syntax.left].text, position(syntax.left)));
            break;
        case NodeKind::Compare:
            bindComparison(bound, syntax);
            break;
        case NodeKind::Like:
            bound.left = bindOperand(syntax.left);
            bound.right = bindOperand(syntax.right);
            requireText(bound.left, syntax.left);
            requireText(bound.right, syntax.right);
            break;
        // Any syntax kind without a case here cannot act as a condition.
        default:
            fail(QStringLiteral("Voorwaarde verwacht op positie %1").arg(syntax.position));
        }
        return add(bound);
    }

    QString position(int syntaxIndex) const { return QString::number(tree.nodes[syntaxIndex].position); }

    // A literal takes the kind of the non-literal side, e.g. Price > '12.5' reads '12.5' as Exact
    // 125 with scale 1. Two non-literals are never coerced and must already be comparable.
    void bindComparison(BoundNode &bound, const SyntaxNode &syntax)
    {
        bound.left = bindOperand(syntax.left);
        bound.right = bindOperand(syntax.right);
        BoundNode &left = node(bound.left);
        BoundNode &right = node(bound.right);
        if (left.literal && !right.literal)
            coerce(bound.left, right.type, syntax.left);
        else if (right.literal && !left.literal)
            coerce(bound.right, node(bound.left).type, syntax.right);
        else if (left.literal && right.literal && left.type != right.type) {
            // When both sides are literals, a Text literal is read as the other kind; otherwise
            // the right side is made to match the left. For example, 5 = '3' reads '3' as a
            // number.
            if (left.type == ValueKind::Text)
                coerce(bound.left, right.type, syntax.left);
            else
                coerce(bound.right, left.type, syntax.right);
        }
        const ValueKind a = node(bound.left).type;
        const ValueKind b = node(bound.right).type;
        if (!comparable(a, b))
            fail(QStringLiteral("Een %1 kan niet met een %2 worden vergeleken (positie %3)")
                     .arg(describe(a), describe(b))
                     .arg(syntax.position));
    }

    // A non-text literal such as a number reaches coerce with a Text target and fails there. A
    // non-literal must already be Text.
    void requireText(int bound, int syntaxIndex)
    {
        if (node(bound).literal)
            coerce(bound, ValueKind::Text, syntaxIndex);
        if (node(bound).type != ValueKind::Text)
            fail(QStringLiteral("Tekst verwacht op positie %1").arg(position(syntaxIndex)));
    }

    // Reads a literal as the kind of value it is compared with.
    void coerce(int index, ValueKind target, int syntaxIndex)
    {
        BoundNode &literal = node(index);
        // Nothing changes when the kinds already match, when an Exact literal meets either number
        // kind, or when a Date literal meets either date kind. Only Text literals are reparsed.
        if (literal.type == target || (isNumber(target) && literal.type == ValueKind::Exact) ||
            (isDate(target) && literal.type == ValueKind::Date))
            return;
        if (literal.type != ValueKind::Text)
            fail(QStringLiteral("Een %1 kan niet met een %2 worden vergeleken (positie %3)")
                     .arg(describe(literal.type), describe(target), position(syntaxIndex)));
        // A Text target was handled by the first check, so the last branch covers Clock and
        // Boolean targets, which text literals cannot be read as.
        if (isNumber(target))
            readNumber(literal, literal.text, syntaxIndex);
        else if (isDate(target))
            readDate(literal, literal.text, syntaxIndex);
        else
            fail(QStringLiteral("'%1' kan niet met een %2 worden vergeleken (positie %3)")
                     .arg(literal.text, describe(target), position(syntaxIndex)));
    }

    // Stores the number as an integer plus a scale: "12.50" gives units 1250 and scale 2. The
    // original text is kept for the error message.
    void readNumber(BoundNode &literal, const QString &text, int syntaxIndex)
    {
        QString normalised = text.trimmed();
        if (!NormaliseNumberText(normalised, false, false))
            fail(QStringLiteral("'%1' is geen geldig getal (positie %2)").arg(text, position(syntaxIndex)));
        const int scale = decimalsOf(normalised);
        const std::optional<qint64> units = ParseScaledDecimal(normalised, scale);
        // A scale above 18 is rejected, which fits the NUMERIC(18,scale) cast that SqlWriter uses
        // for such literals.
        if (!units || scale > 18)
            fail(QStringLiteral("'%1' is geen geldig getal (positie %2)").arg(text, position(syntaxIndex)));
        literal.type = ValueKind::Exact;
        literal.units = *units;
        literal.scale = scale;
    }

    void readDate(BoundNode &literal, const QString &text, int syntaxIndex)
    {
        // The date is stored as its Julian day in units, and scale stays 0.
        const QDate date = DateFromText(text.trimmed());
        if (!date.isValid())
            fail(QStringLiteral("'%1' is geen geldige datum (positie %2)").arg(text, position(syntaxIndex)));
        literal.type = ValueKind::Date;
        literal.units = date.toJulianDay();
    }

    // Integer and Decimal both read as Exact. Bytes falls out of the switch to fail, which never
    // returns, so the function needs no return statement there.
    ValueKind kindOfField(const FieldInfo &field, int syntaxIndex)
    {
        switch (field.type) {
        case FieldType::Text:
            return ValueKind::Text;
        case FieldType::Integer:
        case FieldType::Decimal:
            return ValueKind::Exact;
        case FieldType::Float:
            return ValueKind::Real;
        case FieldType::Date:
            return ValueKind::Date;
        case FieldType::DateTime:
            return ValueKind::Moment;
        case FieldType::Time:
            return ValueKind::Clock;
        case FieldType::Boolean:
            return ValueKind::Boolean;
        case FieldType::Bytes:
            break;
        }
        fail(QStringLiteral("Het veld %1 kan niet in een voorwaarde worden gebruikt (positie %2)")
                 .arg(field.name, position(syntaxIndex)));
    }

    int bindOperand(int index)
    {
        const SyntaxNode &syntax = tree.nodes[index];
        BoundNode bound;
        bound.kind = syntax.kind;
        switch (syntax.kind) {
        case NodeKind::Field: {
            bound.field = FindField(fields, syntax.text);
            if (bound.field < 0)
                fail(QStringLiteral("Onbekend veld %1 (positie %2)").arg(syntax.text).arg(syntax.position));
            // Decimal fields keep their scale so that raw row numbers are read as units of
            // 10^-scale. Every other field uses scale 0.
            const FieldInfo &field = fields[bound.field];
            bound.type = kindOfField(field, index);
            bound.scale = field.type == FieldType::Decimal ? field.scale : 0;
            break;
        }
        // A text literal keeps kind Text until a comparison or requireText coerces it.
        case NodeKind::Text:
            bound.literal = true;
            bound.text = syntax.text;
            break;
        case NodeKind::Number:
            bound.literal = true;
            readNumber(bound, syntax.text, index);
            break;
        case NodeKind::Date:
            bound.literal = true;
            readDate(bound, syntax.text, index);
            break;
        case NodeKind::Upper:
            return bindUpper(syntax);
        // The argument must be a Date or Moment; a text literal is read as a date first. The
        // result is an Exact with scale 0.
        case NodeKind::Month:
        case NodeKind::Year:
            bound.left = bindOperand(syntax.left);
            if (node(bound.left).literal)
                coerce(bound.left, ValueKind::Date, syntax.left);
            if (!isDate(node(bound.left).type))
                fail(QStringLiteral("Datum verwacht op positie %1").arg(position(syntax.left)));
            bound.type = ValueKind::Exact;
            break;
        case NodeKind::Null:
            // fail never returns, so this case does not fall through into default.
            fail(QStringLiteral("NULL kan alleen met =, <> of IS worden gebruikt (positie %1)").arg(syntax.position));
        default:
            fail(QStringLiteral("Waarde verwacht op positie %1").arg(syntax.position));
        }
        return add(bound);
    }

    // UPPER of a literal is folded at bind time: the literal's own node gets upper-cased text and
    // no Upper node is added.
    int bindUpper(const SyntaxNode &syntax)
    {
        const int argument = bindOperand(syntax.left);
        requireText(argument, syntax.left);
        if (node(argument).literal) {
            node(argument).text = node(argument).text.toUpper();
            return argument;
        }
        BoundNode bound;
        bound.kind = NodeKind::Upper;
        bound.left = argument;
        bound.type = ValueKind::Text;
        return add(bound);
    }

    const SyntaxTree &tree;
    const FieldList &fields;
    Condition::Program program;
};

// Strings compare as the database compares them: the shorter one counts as
// padded with blanks.
int comparePadded(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    const int head = a.left(common).compare(b.left(common));
    if (head != 0)
        return head;
    const QStringView rest = a.size() > b.size() ? a.mid(common) : b.mid(common);
    const int sign = a.size() > b.size() ? 1 : -1;
    for (QChar c : rest)
        if (c != u' ')
            return c < u' ' ? -sign : sign;
    return 0;
}

// % matches any text, _ one character; case-sensitive.
bool likeMatches(QStringView text, QStringView pattern)
{
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starPattern = -1;
    qsizetype starText = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == u'%') {
            starPattern = p++;
            starText = t;
        } else if (p < pattern.size() && (pattern[p] == u'_' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (starPattern >= 0) {
            p = starPattern + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    // After the text is used up, only trailing % signs may remain in the pattern.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

qint64 momentOf(ValueKind kind, qint64 units)
{
    return kind == ValueKind::Date ? units * msecsPerDay : units;
}

// The 128-bit difference of two qint64 values cannot overflow, so its sign is exact.
int sign(__int128 difference)
{
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

// An Exact value is divided by 10^scale, e.g. units 1250 with scale 2 gives 12.5.
double realOf(const Value &value, ValueKind kind)
{
    if (kind == ValueKind::Real)
        return value.real;
    double divisor = 1;
    for (int i = 0; i < value.scale; ++i)
        divisor *= 10;
    return double(value.units) / divisor;
}

// If either side is Real, both are compared as doubles. Otherwise the side with the smaller scale
// is multiplied up in 128 bits, so 12.5 (125, scale 1) and 12.50 (1250, scale 2) compare equal.
int compareNumbers(const Value &a, ValueKind kindA, const Value &b, ValueKind kindB)
{
    if (kindA == ValueKind::Real || kindB == ValueKind::Real) {
        const double x = realOf(a, kindA);
        const double y = realOf(b, kindB);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    __int128 x = a.units;
    __int128 y = b.units;
    for (int i = a.scale; i < b.scale; ++i)
        x *= 10;
    for (int i = b.scale; i < a.scale; ++i)
        y *= 10;
    return sign(x - y);
}

// Turns a three-way result into the operator's truth.
bool holds(CompareOp op, int comparison)
{
    switch (op) {
    case CompareOp::Equal:
        return comparison == 0;
    case CompareOp::NotEqual:
        return comparison != 0;
    case CompareOp::Less:
        return comparison < 0;
    case CompareOp::Greater:
        return comparison > 0;
    case CompareOp::LessEqual:
        return comparison <= 0;
    case CompareOp::GreaterEqual:
        return comparison >= 0;
    }
    return false;
}

Truth truthOf(bool value)
{
    return value ? Truth::True : Truth::False;
}

// Evaluates one row with SQL-style three-valued logic, where NULL operands give Unknown.
class Evaluator
{
public:
    Evaluator(const Condition::Program &program, const RowStore &rows, int row)
        : nodes(program.nodes)
        , rows(rows)
        , row(row)
    {}

    Truth test(int index) const
    {
        const BoundNode &node = nodes[index];
        switch (node.kind) {
        // False on either side decides the result even if the other side is Unknown, and the right
        // side is skipped when the left is False. Unknown AND True gives Unknown.
        case NodeKind::And: {
            const Truth left = test(node.left);
            if (left == Truth::False)
                return Truth::False;
            const Truth right = test(node.right);
            if (right == Truth::False)
                return Truth::False;
            return left == Truth::True && right == Truth::True ? Truth::True : Truth::Unknown;
        }
        case NodeKind::Or: {
            const Truth left = test(node.left);
            if (left == Truth::True)
                return Truth::True;
            const Truth right = test(node.right);
            if (right == Truth::True)
                return Truth::True;
            return left == Truth::False && right == Truth::False ? Truth::False : Truth::Unknown;
        }
        // NOT leaves Unknown as Unknown.
        case NodeKind::Not: {
            const Truth inner = test(node.left);
            return inner == Truth::Unknown ? Truth::Unknown : truthOf(inner == Truth::False);
        }
        case NodeKind::IsNull:
            // Never Unknown: a NULL operand gives True, or False when negated.
            return truthOf(value(node.left).null != node.negated);
        case NodeKind::Truthy: {
            const Value operand = value(node.left);
            if (operand.null)
                return Truth::Unknown;
            // A Real operand is tested through real. Exact and Boolean operands are tested through
            // units, as fieldValue stores them.
            return truthOf(nodes[node.left].type == ValueKind::Real ? operand.real != 0 : operand.units != 0);
        }
        case NodeKind::Compare:
            return compare(node);
        case NodeKind::Like: {
            const Value text = value(node.left);
            const Value pattern = value(node.right);
            // A NULL on either side gives Unknown, even for NOT LIKE.
            if (text.null || pattern.null)
                return Truth::Unknown;
            return truthOf(likeMatches(text.text, pattern.text) != node.negated);
        }
        default:
            return Truth::Unknown;
        }
    }

private:
    // Dispatches on the left kind; the binder has already ensured that the right kind is
    // comparable. Dates are compared on the millisecond scale, and Clock and Boolean values by
    // their raw integers.
    Truth compare(const BoundNode &node) const
    {
        const Value left = value(node.left);
        const Value right = value(node.right);
        if (left.null || right.null)
            return Truth::Unknown;
        const ValueKind kindLeft = nodes[node.left].type;
        const ValueKind kindRight = nodes[node.right].type;
        int comparison = 0;
        if (kindLeft == ValueKind::Text)
            comparison = comparePadded(left.text, right.text);
        else if (isNumber(kindLeft))
            comparison = compareNumbers(left, kindLeft, right, kindRight);
        else if (isDate(kindLeft))
            comparison = sign(__int128(momentOf(kindLeft, left.units)) - momentOf(kindRight, right.units));
        else
            comparison = sign(__int128(left.units) - right.units);
        return truthOf(holds(node.op, comparison));
    }

    Value value(int index) const
    {
        const BoundNode &node = nodes[index];
        Value result;
        // Literals need no row. Their text views the program's own string, and their real stays 0,
        // which is fine because binding never leaves a literal of kind Real.
        if (node.literal) {
            result.null = false;
            result.text = node.text;
            result.units = node.units;
            result.scale = node.scale;
            return result;
        }
        switch (node.kind) {
        case NodeKind::Field:
            return fieldValue(node);
        case NodeKind::Upper: {
            result = value(node.left);
            if (!result.null) {
                result.owned = result.text.toString().toUpper();
                result.text = result.owned;
            }
            return result;
        }
        case NodeKind::Month:
        case NodeKind::Year: {
            const Value date = value(node.left);
            if (date.null)
                return result;
            // A Moment is converted through DateTimeFromRaw to its calendar date, while a Date's
            // units are already a Julian day.
            const QDate day = QDate::fromJulianDay(nodes[node.left].type == ValueKind::Moment
                                                       ? DateTimeFromRaw(date.units).date().toJulianDay()
                                                       : date.units);
            result.null = false;
            result.units = node.kind == NodeKind::Month ? day.month() : day.year();
            return result;
        }
        default:
            return result;
        }
    }

    // Text is a view into the row store and Real is read as a double. Every other kind is read as
    // the raw integer from rows.number, together with the field's decimal scale.
    Value fieldValue(const BoundNode &node) const
    {
        Value result;
        if (rows.isNull(row, node.field))
            return result;
        result.null = false;
        switch (node.type) {
        case ValueKind::Text:
            result.text = rows.text(row, node.field);
            break;
        case ValueKind::Real:
            result.real = rows.real(row, node.field);
            break;
        default:
            result.units = rows.number(row, node.field);
            result.scale = node.scale;
            break;
        }
        return result;
    }

    const std::vector<BoundNode> &nodes;
    const RowStore &rows;
    int row;
};

struct SqlError
{
    QString message;
};

// Renders the program as SQL with ? placeholders. Values are appended in the order their
// placeholders appear, because each left subtree is rendered into a local before the right one.
// Passing both calls straight to arg would leave the order of evaluation unspecified.
class SqlWriter
{
public:
    SqlWriter(const Condition::Program &program, const Condition::ColumnNaming &naming)
        : program(program)
        , naming(naming)
    {}

    SqlCondition write()
    {
        SqlCondition sql;
        sql.text = program.root < 0 ? QStringLiteral("1=1") : expression(program.root);
        sql.values = values;
        return sql;
    }

private:
    static QString comparison(CompareOp op)
    {
        // Indexed by the integer value of CompareOp, so this order must match the enum.
        static const char *const texts[] = {"=", "<>", "<", ">", "<=", ">="};
        return QString::fromLatin1(texts[int(op)]);
    }

    QString literal(const BoundNode &node)
    {
        switch (node.type) {
        case ValueKind::Text:
            // A null QString would reach the database as NULL; '' is a value.
            values.append(node.text.isNull() ? QString(QLatin1String("")) : node.text);
            // The VARCHAR length is the literal's length, and never less than 1.
            return QStringLiteral("CAST(? AS VARCHAR(%1))").arg(std::max<qsizetype>(1, node.text.size()));
        case ValueKind::Exact:
            // Whole numbers are bound as integers. Scaled numbers are bound as decimal text and
            // cast with their own scale.
            if (node.scale == 0) {
                values.append(node.units);
                return QStringLiteral("CAST(? AS BIGINT)");
            }
            values.append(ScaledDecimalText(node.units, node.scale));
            return QStringLiteral("CAST(? AS NUMERIC(18,%1))").arg(node.scale);
        // Only Date literals reach here; they are bound as a QDate rebuilt from the Julian day.
        default:
            values.append(QDate::fromJulianDay(node.units));
            return QStringLiteral("CAST(? AS DATE)");
        }
    }

    QString column(const BoundNode &node)
    {
        const FieldInfo &field = program.fields[node.field];
        // Calculated fields have no database column, so the whole SQL conversion fails. A naming
        // callback, when set, replaces the default quoting.
        if (field.calculated)
            throw SqlError{QStringLiteral("Het veld %1 staat niet in de database").arg(field.name)};
        return naming ? naming(field) : QuotedIdentifier(field.name);
    }

    QString expression(int index)
    {
        const BoundNode &node = program.nodes[index];
        if (node.literal)
            return literal(node);
        switch (node.kind) {
        case NodeKind::Field:
            return column(node);
        case NodeKind::Upper:
            return QStringLiteral("UPPER(%1)").arg(expression(node.left));
        case NodeKind::Month:
            return QStringLiteral("EXTRACT(MONTH FROM %1)").arg(expression(node.left));
        case NodeKind::Year:
            return QStringLiteral("EXTRACT(YEAR FROM %1)").arg(expression(node.left));
        case NodeKind::And:
        case NodeKind::Or: {
            const QString left = expression(node.left);
            const QString right = expression(node.right);
            return QStringLiteral("(%1 %2 %3)")
                .arg(left, node.kind == NodeKind::And ? QStringLiteral("AND") : QStringLiteral("OR"), right);
        }
        case NodeKind::Not:
            return QStringLiteral("(NOT %1)").arg(expression(node.left));
        case NodeKind::IsNull:
            return QStringLiteral("(%1 IS %2NULL)").arg(expression(node.left), node.negated ? "NOT " : "");
        case NodeKind::Truthy:
            // A Boolean operand is tested against TRUE and a number against 0, matching what
            // Evaluator tests for Truthy.
            return QString::fromLatin1(program.nodes[node.left].type == ValueKind::Boolean ? "(%1 = TRUE)"
                                                                                           : "(%1 <> 0)")
                .arg(expression(node.left));
        case NodeKind::Compare: {
            const QString left = expression(node.left);
            const QString right = expression(node.right);
            return QStringLiteral("(%1 %2 %3)").arg(left, comparison(node.op), right);
        }
        case NodeKind::Like: {
            const QString left = expression(node.left);
            const QString right = expression(node.right);
            return QStringLiteral("(%1 %2LIKE %3)").arg(left, node.negated ? "NOT " : "", right);
        }
        default:
            throw SqlError{QStringLiteral("Onbekend deel van de voorwaarde")};
        }
    }

    const Condition::Program &program;
    const Condition::ColumnNaming &naming;
    QVariantList values;
};

} // namespace

Condition::Condition() = default;
Condition::~Condition() = default;
Condition::Condition(const Condition &) = default;
Condition &Condition::operator=(const Condition &) = default;

// Parse errors are reported through ParseCondition's error argument, and binding errors through
// the BindError message. The source text is kept alongside the shared program.
std::optional<Condition> Condition::compile(const QString &text, const FieldList &fields, QString *error)
{
    const std::optional<SyntaxTree> tree = condition::ParseCondition(text, error);
    if (!tree)
        return std::nullopt;
    try {
        Condition result;
        result.sourceText = text;
        result.program = std::make_shared<const Program>(Binder(*tree, fields).bind());
        return result;
    } catch (const BindError &bindError) {
        if (error)
            *error = bindError.message;
        return std::nullopt;
    }
}

bool Condition::isEmpty() const
{
    // A default-constructed Condition has no program and counts as empty.
    return !program || program->root < 0;
}

Truth Condition::evaluate(const RowStore &rows, int row) const
{
    // An empty condition lets every row pass.
    if (isEmpty())
        return Truth::True;
    return Evaluator(*program, rows, row).test(program->root);
}

std::optional<SqlCondition> Condition::toSql(const ColumnNaming &naming, QString *error) const
{
    if (isEmpty())
        return SqlCondition{QStringLiteral("1=1"), {}};
    try {
        return SqlWriter(*program, naming).write();
    } catch (const SqlError &sqlError) {
        if (error)
            *error = sqlError.message;
        return std::nullopt;
    }
}

// Doubles any embedded quote marks and wraps the name in quotes, e.g. a"b becomes "a""b".
QString QuotedIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}

QString ConditionFieldName(const QString &name)
{
    // Names of letters, digits, _ and $ that do not start with a digit stay bare; anything else,
    // such as Order date, is quoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    return plain.match(name).hasMatch() ? name : QuotedIdentifier(name);
}
