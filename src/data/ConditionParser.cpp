/*
 * Turns condition text into a SyntaxTree in two passes. Lexer cuts the text into tokens with
 * 1-based positions and ends the list with one End token. Parser then descends through OR, AND,
 * NOT and predicates, appending each node to the tree's flat node list and linking children by
 * their index in that list. Both passes report a problem by throwing SyntaxError with a Dutch
 * message, and ParseCondition catches it and turns it into an empty result plus the message. Field
 * names stay as plain text at this stage.
 */
#include "ConditionSyntax.h"

#include <QRegularExpression>

namespace condition {
namespace {

// Minus is kept apart from Operator because the parser joins it to the number that follows.
enum class TokenKind { Identifier, QuotedIdentifier, Text, Number, Date, Operator, Minus, Open, Close, End };

struct Token
{
    TokenKind kind = TokenKind::End;
    QString text;
    // 1-based position of the token's first character, used only in messages; the End token sits
    // one past the last character.
    int position = 0;
};

// Thrown by Lexer and Parser for any bad input and caught in ParseCondition, so a syntax problem
// unwinds the whole recursive descent at once.
struct SyntaxError
{
    QString message;
};

bool isIdentifierStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

// Digits, '$' and '.' may follow the first character but cannot start a name, so A.NAAM lexes as
// one identifier.
bool isIdentifierPart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'.';
}

// Only ASCII 0-9, unlike QChar::isDigit, so digits of other scripts never start a number.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Holds a reference to the text, so a Lexer must not outlive the string it was built on; at only
// moves forward, so tokens() is meant to be called once.
class Lexer
{
public:
    explicit Lexer(const QString &text)
        : source(text)
    {}

    // Always ends the list with exactly one End token, which the parser relies on to stop; blank
    // text yields just that End token.
    std::vector<Token> tokens()
    {
        std::vector<Token> result;
        for (;;) {
            skipBlanks();
            if (at >= source.size()) {
                result.push_back({TokenKind::End, QString(), int(at) + 1});
                return result;
            }
            result.push_back(next());
        }
    }

private:
    void skipBlanks()
    {
        while (at < source.size() && source[at].isSpace())
            ++at;
    }

    // The first character decides the token: quotes, digits and identifier starts consume their
    // own length, and any other character is read as a one- or two-character symbol.
    Token next()
    {
        const int start = int(at);
        const QChar c = source[at];
        if (c == u'\'')
            return {TokenKind::Text, quoted(u'\''), start + 1};
        if (c == u'"')
            return {TokenKind::QuotedIdentifier, quoted(u'"'), start + 1};
        if (isDigit(c))
            return numberOrDate();
        if (isIdentifierStart(c)) {
            while (at < source.size() && isIdentifierPart(source[at]))
                ++at;
            return {TokenKind::Identifier, source.mid(start, at - start), start + 1};
        }
        // Advanced before the switch, so comparison() looks at the character after the symbol.
        ++at;
        switch (c.unicode()) {
        case u'(':
            return {TokenKind::Open, QStringLiteral("("), start + 1};
        case u')':
            return {TokenKind::Close, QStringLiteral(")"), start + 1};
        case u'-':
            return {TokenKind::Minus, QStringLiteral("-"), start + 1};
        case u'=':
            return {TokenKind::Operator, QStringLiteral("="), start + 1};
        case u'<':
        case u'>':
        case u'!':
            return comparison(c, start);
        default:
            throw SyntaxError{QStringLiteral("Onverwacht teken '%1' op positie %2").arg(c).arg(start + 1)};
        }
    }

    // Joins a following '=' to '<', '>' or '!', and a following '>' to '<', giving <=, >=, !=, <>;
    // "><" lexes as two operators, and a lone '!' is an error.
    Token comparison(QChar first, int start)
    {
        QString op(first);
        if (at < source.size() && (source[at] == u'=' || (first == u'<' && source[at] == u'>'))) {
            op += source[at];
            ++at;
        }
        if (op == QLatin1String("!"))
            throw SyntaxError{QStringLiteral("Onverwacht teken '!' op positie %1").arg(start + 1)};
        return {TokenKind::Operator, op, start + 1};
    }

    // Reads up to the matching closing quote, and a doubled quote inside stands for one: 'it''s'
    // gives it's. Running off the end throws with the position of the opening quote.
    QString quoted(QChar quote)
    {
        const int start = int(at);
        QString value;
        ++at;
        for (;;) {
            if (at >= source.size())
                throw SyntaxError{
                    QStringLiteral("Geen afsluitend aanhalingsteken voor de tekst op positie %1").arg(start + 1)};
            if (source[at] == quote) {
                if (at + 1 < source.size() && source[at + 1] == quote) {
                    value += quote;
                    at += 2;
                    continue;
                }
                ++at;
                return value;
            }
            value += source[at++];
        }
    }

    // A date is tried first, since 31-12-2024 also starts with a number; the lookahead rejects a
    // fifth year digit. The number pattern always matches at least one digit here because the
    // first character is a digit.
    Token numberOrDate()
    {
        static const QRegularExpression date(QStringLiteral("\\G\\d{1,2}-\\d{1,2}-\\d{4}(?!\\d)"));
        static const QRegularExpression number(QStringLiteral("\\G\\d+([.,]\\d+)?"));
        const int start = int(at);
        const QRegularExpressionMatch dateMatch = date.match(source, at);
        if (dateMatch.hasMatch()) {
            at += dateMatch.capturedLength();
            return {TokenKind::Date, dateMatch.captured(), start + 1};
        }
        const QRegularExpressionMatch numberMatch = number.match(source, at);
        at += numberMatch.capturedLength();
        // A letter, digit, '_', '$' or '.' straight after the number makes the token invalid, so
        // 12abc and 1.2.3 are errors rather than a number followed by a name.
        if (at < source.size() && isIdentifierPart(source[at]))
            throw SyntaxError{QStringLiteral("Ongeldig getal op positie %1").arg(start + 1)};
        QString text = numberMatch.captured();
        // Both decimal marks are stored as '.', so 12,5 and 12.5 give the same text "12.5".
        text.replace(u',', u'.');
        return {TokenKind::Number, text, start + 1};
    }

    const QString &source;
    qsizetype at = 0;
};

// '<>' and '!=' map to the same operator; every Operator token the lexer produces is in this list.
std::optional<CompareOp> comparisonOf(const QString &op)
{
    if (op == QLatin1String("="))
        return CompareOp::Equal;
    if (op == QLatin1String("<>") || op == QLatin1String("!="))
        return CompareOp::NotEqual;
    if (op == QLatin1String("<"))
        return CompareOp::Less;
    if (op == QLatin1String(">"))
        return CompareOp::Greater;
    if (op == QLatin1String("<="))
        return CompareOp::LessEqual;
    if (op == QLatin1String(">="))
        return CompareOp::GreaterEqual;
    return std::nullopt;
}

// Recursive descent over the token list: each parse method returns the index of the node it
// appended to tree.nodes, children are appended before their parent, and index only moves forward.
class Parser
{
public:
    explicit Parser(std::vector<Token> tokens)
        : tokens(std::move(tokens))
    {}

    // A first token of End leaves root at -1, the empty condition; any token left after the
    // outermost OR, such as a stray ')', is an error.
    SyntaxTree parse()
    {
        if (peek().kind == TokenKind::End)
            return tree;
        tree.root = parseOr();
        if (peek().kind != TokenKind::End)
            fail(QStringLiteral("Onverwacht '%1' op positie %2").arg(peek().text).arg(peek().position));
        return tree;
    }

private:
    [[noreturn]] void fail(const QString &message) { throw SyntaxError{message}; }

    const Token &peek() const { return tokens[index]; }
    // Never moves past the last token, so once End is reached every further take() returns End
    // again and peek() stays in range.
    const Token &take() { return tokens[index < tokens.size() - 1 ? index++ : index]; }

    bool isKeyword(const Token &token, const char *word) const
    {
        return token.kind == TokenKind::Identifier && token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    bool takeKeyword(const char *word)
    {
        if (!isKeyword(peek(), word))
            return false;
        take();
        return true;
    }

    void expectKeyword(const char *word)
    {
        if (!takeKeyword(word))
            fail(expected(QString::fromLatin1(word)));
    }

    // Names the end of the text, or else the position and text of the token actually found.
    QString expected(const QString &what) const
    {
        if (peek().kind == TokenKind::End)
            return QStringLiteral("Onverwacht einde van de voorwaarde: %1 verwacht").arg(what);
        return QStringLiteral("%1 verwacht op positie %2 in plaats van '%3'")
            .arg(what)
            .arg(peek().position)
            .arg(peek().text);
    }

    int add(SyntaxNode node)
    {
        tree.nodes.push_back(std::move(node));
        return int(tree.nodes.size()) - 1;
    }

    int binary(NodeKind kind, int left, int right, int position)
    {
        SyntaxNode node;
        node.kind = kind;
        node.left = left;
        node.right = right;
        node.position = position;
        return add(node);
    }

    // Left-associative: A OR B OR C builds Or(Or(A,B),C). AND binds tighter because each OR
    // operand is a full parseAnd.
    int parseOr()
    {
        int left = parseAnd();
        while (isKeyword(peek(), "OR")) {
            const int position = take().position;
            left = binary(NodeKind::Or, left, parseAnd(), position);
        }
        return left;
    }

    int parseAnd()
    {
        int left = parseNot();
        while (isKeyword(peek(), "AND")) {
            const int position = take().position;
            left = binary(NodeKind::And, left, parseNot(), position);
        }
        return left;
    }

    // Guards the stack against absurdly nested text.
    struct Depth
    {
        explicit Depth(Parser &parser)
            : parser(parser)
        {
            if (++parser.depth > maximumDepth)
                parser.fail(QStringLiteral("De voorwaarde is te diep genest"));
        }
        // Also runs while a SyntaxError unwinds, so the count always equals the number of live
        // guards.
        ~Depth() { --parser.depth; }
        Parser &parser;
    };
    // Counted by every parseNot and parseOperand call, so each nested '(', NOT or function call
    // costs a level; reaching level 201 throws before the stack grows further.
    static constexpr int maximumDepth = 200;

    // NOT may repeat: NOT NOT A gives Not(Not(A)). A Not node keeps its operand in left and -1 in
    // right.
    int parseNot()
    {
        const Depth guard(*this);
        if (isKeyword(peek(), "NOT")) {
            const int position = take().position;
            return binary(NodeKind::Not, parseNot(), -1, position);
        }
        return parsePredicate();
    }

    int parsePredicate()
    {
        // The brackets get no node of their own; the inner condition's node is returned as it is.
        if (peek().kind == TokenKind::Open) {
            take();
            const int inner = parseOr();
            if (peek().kind != TokenKind::Close)
                fail(expected(QStringLiteral("')'")));
            take();
            return inner;
        }
        // The position of the predicate's first token is kept for every node built from it.
        const int position = peek().position;
        const int left = parseOperand();
        if (peek().kind == TokenKind::Operator)
            return parseComparison(left, position);
        // X IS NULL and X IS NOT NULL become one IsNull node, with negated set by the NOT.
        if (isKeyword(peek(), "IS")) {
            take();
            SyntaxNode node;
            node.kind = NodeKind::IsNull;
            node.negated = takeKeyword("NOT");
            expectKeyword("NULL");
            node.left = left;
            node.position = position;
            return add(node);
        }
        // Looks one token past NOT without taking it, so NOT is used up only when LIKE follows;
        // index + 1 is in range because a NOT token is never the last, End token.
        const bool negated = isKeyword(peek(), "NOT") && isKeyword(tokens[index + 1], "LIKE");
        if (negated)
            take();
        if (takeKeyword("LIKE")) {
            const int pattern = parseOperand();
            const int like = binary(NodeKind::Like, left, pattern, position);
            tree.nodes[like].negated = negated;
            return like;
        }
        // With no operator, IS or LIKE after it, only a bare field may stand alone, as a Truthy
        // test; UPPER(X) or 5 on its own is an error.
        if (tree.nodes[left].kind != NodeKind::Field)
            fail(expected(QStringLiteral("Een vergelijking")));
        return binary(NodeKind::Truthy, left, -1, position);
    }

    int parseComparison(int left, int position)
    {
        const Token op = take();
        // comparison always has a value here, because the token taken was an Operator and every
        // operator the lexer makes is mapped.
        const std::optional<CompareOp> comparison = comparisonOf(op.text);
        const int right = parseOperand();
        // NULL may stand on either side: NULL = X is read like X = NULL.
        const bool withNull = tree.nodes[left].kind == NodeKind::Null || tree.nodes[right].kind == NodeKind::Null;
        if (withNull) {
            // "X = NULL" and "X <> NULL" test for NULL, as the older filters use them.
            if (*comparison != CompareOp::Equal && *comparison != CompareOp::NotEqual)
                fail(QStringLiteral("NULL kan alleen met = of <> worden vergeleken (positie %1)").arg(op.position));
            SyntaxNode node;
            node.kind = NodeKind::IsNull;
            node.negated = *comparison == CompareOp::NotEqual;
            // The IsNull node tests the side that is not NULL; with NULL on both sides it tests
            // the right one.
            node.left = tree.nodes[left].kind == NodeKind::Null ? right : left;
            node.position = position;
            return add(node);
        }
        const int compare = binary(NodeKind::Compare, left, right, position);
        tree.nodes[compare].op = *comparison;
        return compare;
    }

    int leaf(NodeKind kind, const Token &token, const QString &text)
    {
        SyntaxNode node;
        node.kind = kind;
        node.text = text;
        node.position = token.position;
        return add(node);
    }

    // Takes exactly one token before deciding, so an unexpected token is reported at its own
    // position.
    int parseOperand()
    {
        const Depth guard(*this);
        const Token token = take();
        switch (token.kind) {
        case TokenKind::Text:
            return leaf(NodeKind::Text, token, token.text);
        case TokenKind::QuotedIdentifier:
            return leaf(NodeKind::Field, token, token.text);
        case TokenKind::Number:
            return leaf(NodeKind::Number, token, token.text);
        case TokenKind::Date:
            return leaf(NodeKind::Date, token, token.text);
        // A minus is allowed only before a number, blanks between included, and folds into it: '-'
        // then '12.5' gives a Number node "-12.5" at the minus's position.
        case TokenKind::Minus: {
            const Token number = take();
            if (number.kind != TokenKind::Number)
                fail(QStringLiteral("Getal verwacht na '-' op positie %1").arg(token.position));
            return leaf(NodeKind::Number, token, u'-' + number.text);
        }
        case TokenKind::Identifier:
            return identifierOperand(token);
        case TokenKind::End:
            fail(QStringLiteral("Onverwacht einde van de voorwaarde"));
        default:
            fail(QStringLiteral("Onverwacht '%1' op positie %2").arg(token.text).arg(token.position));
        }
    }

    // NULL in any letter case becomes a Null leaf. AND, OR, NOT, LIKE and IS cannot be bare field
    // names, though their double-quoted form can.
    int identifierOperand(const Token &token)
    {
        const QString word = token.text.toUpper();
        if (word == QLatin1String("NULL"))
            return leaf(NodeKind::Null, token, QString());
        static const char *const keywords[] = {"AND", "OR", "NOT", "LIKE", "IS"};
        for (const char *keyword : keywords)
            if (word == QLatin1String(keyword))
                fail(QStringLiteral("Onverwacht '%1' op positie %2").arg(token.text).arg(token.position));
        // Only an identifier followed by '(' is a function call; otherwise it is a field name kept
        // as written.
        if (peek().kind != TokenKind::Open)
            return leaf(NodeKind::Field, token, token.text);
        NodeKind function;
        if (word == QLatin1String("UPPER"))
            function = NodeKind::Upper;
        else if (word == QLatin1String("MONTH"))
            function = NodeKind::Month;
        else if (word == QLatin1String("YEAR"))
            function = NodeKind::Year;
        else
            fail(QStringLiteral("Onbekende functie %1 op positie %2").arg(token.text).arg(token.position));
        take();
        const int argument = parseOperand();
        if (peek().kind != TokenKind::Close)
            fail(expected(QStringLiteral("')'")));
        take();
        // The argument is kept in left, so nesting such as UPPER(UPPER(X)) is accepted.
        const int call = binary(function, argument, -1, token.position);
        return call;
    }

    std::vector<Token> tokens;
    size_t index = 0;
    int depth = 0;
    SyntaxTree tree;
};

} // namespace

// Returns the tree, or nothing with the message written to error when error is not null.
std::optional<SyntaxTree> ParseCondition(const QString &text, QString *error)
{
    try {
        return Parser(Lexer(text).tokens()).parse();
    } catch (const SyntaxError &syntaxError) {
        if (error)
            *error = syntaxError.message;
        return std::nullopt;
    }
}

} // namespace condition
