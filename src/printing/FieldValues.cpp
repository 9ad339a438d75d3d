/*
 * Turns stored column and label expressions into printed text. FieldExpression::parse classifies
 * an expression once. FieldEvaluator then evaluates it row by row over one PrintData: it looks up
 * field names when first used and caches them, and looks up the name and address fields for the
 * FormatVeld letters in its constructor. Values become text by type: flags, dates, money, and
 * toString for the rest. Amount columns go through PrintedAmount, which prints nothing for zero.
 */
#include "FieldValues.h"

#include "KixBars.h"
#include "PrintData.h"
#include "members/MemberRecordRules.h"
#include "shared/Money.h"

#include <QDate>
#include <QRegularExpression>

FieldExpression FieldExpression::parse(const QString &expression, bool amount)
{
    FieldExpression parsed;
    const QString trimmed = expression.trimmed();
    // Matches FormatVeld("x") with exactly one character between the quotes, in any case.
    static const QRegularExpression formatPattern(QStringLiteral("^FORMATVELD\\(\\s*\"(.)\"\\s*\\)$"),
                                                  QRegularExpression::CaseInsensitiveOption);
    // Space() with or without a number is blank; the number is not used.
    static const QRegularExpression spacePattern(QStringLiteral("^SPACE\\(\\s*\\d*\\s*\\)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // The order of the checks matters: blank comes first, then quoted text, then the counter, then
    // FormatVeld, then field names.
    if (trimmed.isEmpty() || spacePattern.match(trimmed).hasMatch()) {
        parsed.kind = Kind::Blank;
    } else if (trimmed.startsWith(u'"')) {
        parsed.kind = Kind::Fixed;
        // Up to the last quote, so that a quote inside the text stays.
        const int end = trimmed.lastIndexOf(u'"');
        // For example, "abc" gives abc, "ab"c" gives ab"c, and a text with no closing quote, "abc,
        // gives abc.
        parsed.fixedText = end <= 0 ? trimmed.mid(1) : trimmed.mid(1, end - 1);
    } else if (trimmed.compare(QLatin1String("GETTELLER()"), Qt::CaseInsensitive) == 0) {
        parsed.kind = Kind::Counter;
    } else if (const QRegularExpressionMatch match = formatPattern.match(trimmed); match.hasMatch()) {
        parsed.kind = Kind::Format;
        // The letter is upper-cased, so FormatVeld("a") is the same as "A".
        parsed.format = match.captured(1).at(0).toUpper();
    } else if (trimmed.startsWith(QLatin1String("TABEL."), Qt::CaseInsensitive)) {
        parsed.kind = amount ? Kind::Amount : Kind::Field;
        // For example, "Tabel.NAAM" gives NAAM; the prefix is matched in any case.
        parsed.fieldName = trimmed.mid(6).trimmed();
    } else {
        // An expression of an older kind: a field name on its own.
        parsed.kind = amount ? Kind::Amount : Kind::Field;
        parsed.fieldName = trimmed;
    }
    return parsed;
}

QString PrintedAmount(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    std::optional<Money> money;
    // A stored Money is used as it is. Anything else is parsed from its text, and text that cannot
    // be parsed prints empty.
    if (value.canConvert<Money>() && value.metaType() == QMetaType::fromType<Money>())
        money = value.value<Money>();
    else
        money = Money::parse(value.toString());
    if (!money || money->isZero())
        return QString();
    return money->toDisplayString();
}

// The nine name and address positions are looked up once here. A missing field gets whatever index
// fieldIndex returns, and text treats a negative index as no value.
FieldEvaluator::FieldEvaluator(const PrintData &data)
    : data(data)
    , naam(data.fieldIndex(QStringLiteral("NAAM")))
    , voorletters(data.fieldIndex(QStringLiteral("VOORLETTERS")))
    , tussenvoegsel(data.fieldIndex(QStringLiteral("TUSSENVOEGSEL")))
    , titel(data.fieldIndex(QStringLiteral("TITEL")))
    , extranaam(data.fieldIndex(QStringLiteral("EXTRANAAM")))
    , straat(data.fieldIndex(QStringLiteral("STRAAT")))
    , nummer(data.fieldIndex(QStringLiteral("NUMMER")))
    , postcode(data.fieldIndex(QStringLiteral("POSTCODE")))
    , plaats(data.fieldIndex(QStringLiteral("PLAATS")))
{}

int FieldEvaluator::fieldOf(const QString &name) const
{
    // The cache is mutable so a const evaluate can fill it. The index for a missing name is cached
    // too, so each name is looked up only once.
    auto found = fieldPositions.constFind(name);
    if (found == fieldPositions.constEnd())
        found = fieldPositions.insert(name, data.fieldIndex(name));
    return found.value();
}

QString FieldEvaluator::text(int row, int field) const
{
    if (field < 0)
        return QString();
    const QVariant value = data.value(row, field);
    if (!value.isValid() || value.isNull())
        return QString();
    // A flag prints "Ja" when its value is nonzero or true, and nothing otherwise.
    if (data.isBooleanField(field))
        return value.toInt() != 0 || value.toBool() ? QStringLiteral("Ja") : QString();
    // Dates print as day-month-year with leading zeros, separated by dashes.
    if (value.metaType() == QMetaType::fromType<QDate>())
        return value.toDate().toString(QStringLiteral("dd-MM-yyyy"));
    if (value.metaType() == QMetaType::fromType<Money>())
        return value.value<Money>().toDisplayString();
    return value.toString();
}

QString FieldEvaluator::format(QChar letter, int row, bool narrowLabel) const
{
    // Each part is trimmed and cut to a maximum length before being joined: surname 28, initials
    // 10 or extra name 28, tussenvoegsel 7, and title 26 only for the titled style.
    const auto name = [&](MemberNameStyle style, bool extraName) {
        const QString first =
            extraName ? text(row, extranaam).trimmed().left(28) : text(row, voorletters).trimmed().left(10);
        return MemberDisplayName(style, text(row, naam).trimmed().left(28), first,
                                 text(row, tussenvoegsel).trimmed().left(7),
                                 style == MemberNameStyle::WithTitle ? text(row, titel).trimmed().left(26) : QString());
    };
    // A to H select name, address and Kix formats. G and H use EXTRANAAM in place of the initials.
    // Any other letter prints nothing.
    switch (letter.unicode()) {
    case 'A':
        return name(MemberNameStyle::SurnameFirst, false);
    case 'B':
        return name(MemberNameStyle::InitialsFirst, false);
    case 'C':
        return name(MemberNameStyle::WithTitle, false);
    case 'D':
        // Joining and then trimming means a missing number leaves just the street, with no
        // trailing space.
        return (text(row, straat).trimmed() + u' ' + text(row, nummer).trimmed()).trimmed();
    case 'E':
        return (text(row, postcode).trimmed() + u' ' + text(row, plaats).trimmed()).trimmed();
    case 'F':
        return KixText(text(row, postcode), text(row, nummer), narrowLabel);
    case 'G':
        return name(MemberNameStyle::SurnameFirst, true);
    case 'H':
        return name(MemberNameStyle::InitialsFirst, true);
    default:
        return QString();
    }
}

QString FieldEvaluator::evaluate(const FieldExpression &expression, int row, int counter, bool narrowLabel) const
{
    switch (expression.kind) {
    case FieldExpression::Kind::Field:
        return text(row, fieldOf(expression.fieldName));
    case FieldExpression::Kind::Amount: {
        const int field = fieldOf(expression.fieldName);
        // An amount column whose field is missing prints nothing rather than failing.
        return field < 0 ? QString() : PrintedAmount(data.value(row, field));
    }
    case FieldExpression::Kind::Fixed:
        return expression.fixedText;
    case FieldExpression::Kind::Counter:
        return QString::number(counter);
    case FieldExpression::Kind::Format:
        return format(expression.format, row, narrowLabel);
    case FieldExpression::Kind::Blank:
        // Blank falls through to the empty text at the end.
        break;
    }
    return QString();
}
