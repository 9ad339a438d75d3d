/*
 * Reduces any text to the SEPA character set one UTF-16 unit at a time. Each unit is kept, turned
 * into a space when it is white space, replaced by a table spelling, or replaced by the allowed
 * base letters of its compatibility decomposition; when nothing usable remains it becomes a full
 * stop. SepaText then collapses spaces, trims and cuts the result. SepaIdentifier builds on
 * SepaText and adds the slash rules and the 35-character limit.
 */
#include "SepaText.h"

#include <QHash>

namespace {

constexpr int identifierLength = 35;

// Compares raw UTF-16 values, so only ASCII letters and digits pass; accented letters such as "é"
// fall through to the spelling steps.
bool isSepaCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           QStringView(u"/-?:().,'+ ").contains(c);
}

// The usual spelling of characters that do not decompose into a base letter.
const QHash<char16_t, QString> &spellings()
{
    // Built once on first use (a function-local static); spellingOf looks up both whole characters
    // and the parts of their decomposition here.
    static const QHash<char16_t, QString> table{
        {u'ß', QStringLiteral("ss")},       {u'æ', QStringLiteral("ae")},  {u'Æ', QStringLiteral("AE")},
        {u'œ', QStringLiteral("oe")},       {u'Œ', QStringLiteral("OE")},  {u'ø', QStringLiteral("o")},
        {u'Ø', QStringLiteral("O")},        {u'ł', QStringLiteral("l")},   {u'Ł', QStringLiteral("L")},
        {u'đ', QStringLiteral("d")},        {u'Đ', QStringLiteral("D")},   {u'ð', QStringLiteral("d")},
        {u'Ð', QStringLiteral("D")},        {u'þ', QStringLiteral("th")},  {u'Þ', QStringLiteral("TH")},
        {u'ı', QStringLiteral("i")},        {u'ĳ', QStringLiteral("ij")},  {u'Ĳ', QStringLiteral("IJ")},
        {u'&', QStringLiteral("+")},        {u'€', QStringLiteral("EUR")}, {u'@', QStringLiteral("(at)")},
        {u'"', QStringLiteral("'")},        {u'`', QStringLiteral("'")},   {u'´', QStringLiteral("'")},
        {u'‘', QStringLiteral("'")},        {u'’', QStringLiteral("'")},   {u'‚', QStringLiteral("'")},
        {u'“', QStringLiteral("'")},        {u'”', QStringLiteral("'")},   {u'„', QStringLiteral("'")},
        {u'«', QStringLiteral("'")},        {u'»', QStringLiteral("'")},   {u'–', QStringLiteral("-")},
        {u'—', QStringLiteral("-")},        {u'_', QStringLiteral("-")},   {u'~', QStringLiteral("-")},
        {u'[', QStringLiteral("(")},        {u']', QStringLiteral(")")},   {u'{', QStringLiteral("(")},
        {u'}', QStringLiteral(")")},        {u'<', QStringLiteral("(")},   {u'>', QStringLiteral(")")},
        {u';', QStringLiteral(",")},        {u'!', QStringLiteral(".")},   {u'#', QStringLiteral("nr")},
        {u'%', QStringLiteral(" procent")}, {u'*', QStringLiteral("x")},   {u'=', QStringLiteral("-")},
        {u'\\', QStringLiteral("/")},       {u'|', QStringLiteral("/")},   {u'$', QStringLiteral("USD")},
        {u'£', QStringLiteral("GBP")},      {u'°', QStringLiteral("o")},   {u'²', QStringLiteral("2")},
        {u'³', QStringLiteral("3")},        {u'½', QStringLiteral("1/2")},
    };
    return table;
}

QString spellingOf(QChar c)
{
    // Allowed characters are tested first, so "+", "'" and the like are never looked up in the
    // table.
    if (isSepaCharacter(c))
        return QString(c);
    // Any Unicode white space (tab, line break, no-break space) becomes a plain space; SepaText
    // collapses the runs.
    if (c.isSpace())
        return QStringLiteral(" ");
    // The table comes before decomposition because letters such as ß or æ have no base letter to
    // decompose into.
    if (const auto found = spellings().constFind(c.unicode()); found != spellings().constEnd())
        return *found;
    // Accented letters: the base letters of the decomposition.
    QString base;
    // Compatibility decomposition splits "é" into "e" plus a combining accent; the accent is
    // neither allowed nor in the table and is dropped. A ligature such as "ﬁ" decomposes into "fi"
    // and keeps both letters.
    for (QChar part : QString(c).normalized(QString::NormalizationForm_KD))
        if (isSepaCharacter(part))
            base += part;
        else if (const auto found = spellings().constFind(part.unicode()); found != spellings().constEnd())
            base += *found;
    // A full stop rather than nothing, so a dropped character still leaves a mark in the text.
    return base.isEmpty() ? QStringLiteral(".") : base;
}

} // namespace

QString SepaText(const QString &text, int maximumLength)
{
    QString result;
    // Only a first guess at the size: spellings such as "EUR" or " procent" make the result longer
    // than the input.
    result.reserve(text.size());
    for (QChar c : text) {
        if (c.isLowSurrogate())
            continue; // the high half already gave a full stop
        const QString spelled = spellingOf(c);
        // A space is appended only after a non-space, so leading spaces are dropped and runs
        // shrink to one. This also applies to spaces inside a spelling: "5 %" becomes "5 procent",
        // not "5  procent".
        for (QChar out : spelled)
            if (out != u' ' || (!result.isEmpty() && !result.endsWith(u' ')))
                result += out;
    }
    // Removes the one trailing space the loop can leave.
    result = result.trimmed();
    // The limit counts output characters, after spelling. Trimming again keeps the cut from ending
    // on a space, so the result can be shorter than maximumLength: "Jan de" cut at 4 gives "Jan "
    // and then "Jan".
    if (maximumLength > 0 && result.size() > maximumLength)
        result = result.left(maximumLength).trimmed();
    return result;
}

bool IsSepaText(const QString &text)
{
    // Only checks and never changes anything; empty text passes.
    for (QChar c : text)
        if (!isSepaCharacter(c))
            return false;
    return true;
}

QString SepaIdentifier(const QString &text)
{
    // No length is passed here: the cut to 35 comes after the slash rules, so spaces removed first
    // do not count against it.
    QString id = SepaText(text);
    id.remove(u' ');
    // One replace pass is not enough for longer runs: "///" becomes "-//" after the first pass and
    // "--/" after the second.
    while (id.contains(QStringLiteral("//")))
        id.replace(QStringLiteral("//"), QStringLiteral("-/"));
    if (id.startsWith(u'/'))
        id[0] = u'-';
    // An empty input stays empty; messageId relies on that to fall back to its generated
    // identification.
    id = id.left(identifierLength);
    // Checked after the cut, because cutting can leave a "/" as the last character.
    if (id.endsWith(u'/'))
        id[id.size() - 1] = u'-';
    return id;
}
