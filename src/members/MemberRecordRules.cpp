/*
 * Implements the member record's rules that need no database: the derived columns NUMMER and
 * VERJAARDAG, the change code and record identifier of a new member, HOOFDBEW as written, e-mail
 * checking, display names, helpers for SQL text, and address comparison. Each function reads only
 * its arguments and the selection markers, and none of them touches the database.
 */
#include "MemberRecordRules.h"

QString HouseNumberText(const QVariant &huisnummer, const QVariant &toevoeging)
{
    // A NULL or invalid house number gives an empty number, so an addition alone gives "-a".
    const QString number = huisnummer.isValid() && !huisnummer.isNull() ? huisnummer.toString().trimmed() : QString();
    const QString addition = toevoeging.toString().trimmed();
    if (addition.isEmpty())
        return number;
    return number + u'-' + addition;
}

QVariant BirthdayText(const QDate &geboren)
{
    if (!geboren.isValid())
        return QVariant();
    return geboren.toString(QStringLiteral("MM-dd"));
}

int NewMemberChangeCode(const QVariant &bondslid)
{
    // toInt gives 0 for NULL or text that is not a number, so an unknown BONDSLID counts as no
    // federation member.
    return bondslid.toInt() == 0 ? ChangeCode::ChangedNotForFederation : ChangeCode::Registration;
}

qint64 RecordIdForNewMember(qint64 generated, const QTime &now)
{
    if (generated >= 10000)
        return generated;
    const int seconds = now.hour() * 3600 + now.minute() * 60 + now.second();
    // Seconds stay below 86400, well under the factor 100000, so different pairs of id and time
    // never give the same result.
    return generated * 100000 + seconds;
}

QVariant HeadFlagToWrite(const QVariant &hoofdbew, bool writeHeadAsUserChoice)
{
    // Only -1 is changed, and only while the switch is on. NULL and every other value pass through
    // unchanged.
    if (writeHeadAsUserChoice && hoofdbew.isValid() && !hoofdbew.isNull() && hoofdbew.toInt() == -1)
        return -3;
    return hoofdbew;
}

bool IsValidEmail(const QString &text)
{
    if (text.trimmed().isEmpty())
        return true;
    static const QString refused = QStringLiteral(",:;<=>[\\]|\x7f");
    int atSigns = 0;
    // The untrimmed text is checked, so a space anywhere in a non-blank address falls below "#"
    // and is refused.
    for (const QChar c : text) {
        if (c < u'#' || refused.contains(c))
            return false;
        if (c == u'@')
            ++atSigns;
    }
    return atSigns <= 1;
}

QString MemberDisplayName(int kind, const QString &naam, const QString &voorletters, const QString &tussenvoegsel,
                          const QString &titel)
{
    // An empty part becomes "" and a filled part becomes itself plus one separating space, so
    // empty parts leave no double spaces.
    const auto leftTrimmedWithSpace = [](const QString &text) {
        QString spaced = text.trimmed() + u' ';
        while (spaced.startsWith(u' '))
            spaced.remove(0, 1);
        return spaced;
    };
    const QString name = naam.trimmed();
    QString result;
    if (kind == 1) {
        if (name.contains(u','))
            return name;
        result = name + QStringLiteral(", ") + leftTrimmedWithSpace(voorletters) + tussenvoegsel.trimmed();
    } else {
        // Every kind other than 1 uses this order, and only kind 3 adds the title in front.
        result = leftTrimmedWithSpace(voorletters) + leftTrimmedWithSpace(tussenvoegsel) + name;
        if (kind == 3)
            result.prepend(leftTrimmedWithSpace(titel));
    }
    while (result.endsWith(u' '))
        result.chop(1);
    return result;
}

QString QuoteSql(const QString &text)
{
    QString quoted = text;
    // O'Brien becomes O''Brien.
    quoted.replace(u'\'', QLatin1String("''"));
    return quoted;
}

QString HistoryCondition(const QString &prefix, bool history)
{
    return prefix + (history ? QStringLiteral("\"HISTORIE\" IN (-1, 1) ") : QStringLiteral("\"HISTORIE\" IN (0) "));
}

QString RemoveSelectionBlock(const QString &text)
{
    // The end marker is searched only after the first begin marker. Text that follows the end
    // marker is kept: "A<begin>B<end>C" gives "AC".
    const qsizetype begin = text.indexOf(SelectionBlockBegin);
    if (begin < 0)
        return text;
    const qsizetype end = text.indexOf(SelectionBlockEnd, begin);
    if (end < 0)
        return text.left(begin);
    return text.left(begin) + text.mid(end + SelectionBlockEnd.size());
}

bool SameAddress(const TAdresData &a, const TAdresData &b, AddressComparison mode)
{
    // House numbers are compared as text, so a stored 12 and a typed "12" are equal.
    const bool sameNumber = a.huisnummer.toString() == b.huisnummer.toString();
    if (mode == AddressComparison::HouseholdKey)
        return sameNumber && a.toevoeging.compare(b.toevoeging, Qt::CaseInsensitive) == 0 && a.postcode == b.postcode &&
               a.telefoon == b.telefoon;
    return a.straat == b.straat && sameNumber && a.toevoeging == b.toevoeging && a.postcode == b.postcode &&
           a.plaats == b.plaats && a.telefoon == b.telefoon;
}
