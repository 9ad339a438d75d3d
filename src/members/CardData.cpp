/*
 * Reads what the member card needs beyond the member row: code table values, payment periods, the
 * inputs of the contribution display, whether groups exist, the newest federation error and a
 * duplicate check. Each function runs its own query on the given connection and answers with an
 * empty list, empty text or false when a table is missing or a query fails, so the card shows
 * nothing instead of an error. ReadContributionInputs reads only the values that
 * ContributionPerPeriod will consult, in the same order of precedence that function applies.
 */
#include "CardData.h"

#include "DmLeden.h"

#include "core/QrxSysteemVar.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Procedures.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Table and column names are pasted into SQL text by ReadCodeValues, so only non-empty names made
// of ASCII letters, digits and underscores pass; isLetterOrNumber also accepts non-ASCII letters,
// which the check above 127 turns away.
bool isIdentifier(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'_') || c.unicode() > 127)
            return false;
    return true;
}

QString text(const ClientDataset &members, const char *field)
{
    return members.value(QString::fromLatin1(field)).toString();
}

// Bound as '' rather than NULL.
QString nonNull(const QString &value)
{
    // The duplicate query compares against COALESCE(..., ''), so a NULL parameter would never
    // match a row whose column is empty or NULL.
    return value.isNull() ? QStringLiteral("") : value;
}

} // namespace

QStringList ReadCodeValues(Connection &connection, const QString &table, const QString &column)
{
    QStringList values;
    // The name check runs before TableExists and before the names reach the SQL text; a table that
    // doesn't exist yet gives an empty list.
    if (!isIdentifier(table) || !isIdentifier(column) || !TableExists(connection, table))
        return values;
    QSqlQuery query = connection.query();
    // Both %1 markers take the column, so a column X and a table T give "SELECT X FROM T ORDER BY
    // X".
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(column, table)))
        return values;
    while (query.next())
        values.append(query.value(0).toString().trimmed());
    return values;
}

QList<QStringList> ReadPaymentPeriods()
{
    QList<QStringList> periods;
    // Periods 1 to 4, each as [letter, name, invoices a year]: the shape PeriodForLetter reads,
    // with the count at index 2.
    for (int period = 1; period <= 4; ++period)
        periods.append({SysVars().PeriodSetting(TQrxSysteemVar::PeriodKind::Letter, period),
                        SysVars().PeriodSetting(TQrxSysteemVar::PeriodKind::Name, period),
                        SysVars().PeriodSetting(TQrxSysteemVar::PeriodKind::InvoicesPerYear, period)});
    return periods;
}

namespace {

bool readAmountCode(Connection &connection, const QString &code, Money *contribution)
{
    if (code.trimmed().isEmpty() || !TableExists(connection, QStringLiteral("V_BEDRAGCODES")))
        return false;
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT CONTRIB FROM V_BEDRAGCODES WHERE UPPER(BEDRAGCODE) = UPPER(?)"));
    query.addBindValue(code.trimmed());
    if (!query.exec() || !query.next())
        return false;
    *contribution = DbAmount(query.value(0));
    return true;
}

QList<AgeGroup> readAgeGroups(Connection &connection)
{
    QList<AgeGroup> groups;
    if (!TableExists(connection, QStringLiteral("V_LEEFTIJDGROEP")))
        return groups;
    QSqlQuery query = connection.query();
    if (!query.exec(QStringLiteral("SELECT VANAF, CONTRIB FROM V_LEEFTIJDGROEP ORDER BY VANAF")))
        return groups;
    while (query.next())
        groups.append({query.value(0).toInt(), DbAmount(query.value(1))});
    return groups;
}

} // namespace

ContributionInputs ReadContributionInputs(Connection &connection, TdmLeden &data, const ClientDataset &members)
{
    ContributionInputs in;
    const QString diversen = QStringLiteral("Diversen");
    // A letter that matches no period gives count 0, which ContributionPerPeriod treats as "do not
    // divide".
    in.periodCount = PeriodForLetter(text(members, "BETAALPER"), ReadPaymentPeriods()).count;
    in.personalAmount = members.value(QStringLiteral("CONTRIBUTIE")).value<Money>();
    in.useGroups = SysVars().GetBool(diversen, QStringLiteral("UseGroepen"), false);
    in.groupsWithAmountCode = SysVars().GetBool(diversen, QStringLiteral("GroepenBContributie"), false);
    in.groupsWithAge = SysVars().GetBool(diversen, QStringLiteral("GroepenContributie"), false);
    in.ageContribution = SysVars().GetBool(diversen, QStringLiteral("LeeftijdsContributie"), true);
    // A positive personal amount wins outright in yearlyAmount, so nothing else needs reading.
    if (in.personalAmount > Money())
        return in;
    in.amountCodeFound = readAmountCode(connection, text(members, "BEDRAGCODE"), &in.amountCodeContribution);
    // Age groups are read only when no amount code matched and age contribution is on, the same
    // fallback yearlyAmount takes.
    if (!in.amountCodeFound && in.ageContribution) {
        in.ageGroups = readAgeGroups(connection);
        in.age = MemberAge(members.value(QStringLiteral("GEBOREN")).toDate(), Today());
    }
    // Group amounts count only when groups are in use and the flag of the path taken is set:
    // GroepenBContributie after a found amount code, GroepenContributie otherwise.
    const bool groupsCount = in.useGroups && (in.amountCodeFound ? in.groupsWithAmountCode : in.groupsWithAge);
    if (groupsCount) {
        QString codes;
        // Only the amount is used; the group codes GroupContribution fills in are thrown away.
        data.GroupContribution(members.value(QStringLiteral("RECORD_ID")).toLongLong(), in.groupContribution, codes);
    }
    return in;
}

bool GroupsExist(Connection &connection)
{
    QSqlQuery query = connection.query();
    // FIRST 1 stops at one row; the answer is true only when the query ran and that row came back.
    return query.exec(QStringLiteral("SELECT FIRST 1 GROEPSCODE FROM GROEPEN")) && query.next();
}

QString FederationErrorText(Connection &connection, qint64 recordId)
{
    if (!TableExists(connection, QStringLiteral("ONTVANGEN")))
        return QString();
    QSqlQuery query = connection.query();
    // The quoted names are case-sensitive identifiers and need their quotes. Answers are joined to
    // the requests they belong to through VerzoekID, newest first, and only the first row is read.
    query.prepare(QStringLiteral("SELECT O.\"FoutCode\", O.\"FoutString\", O.\"FoutActor\", "
                                 "  O.\"FoutDetailInformatie\", O.\"FoutVeld\" "
                                 "FROM \"ONTVANGEN\" O JOIN \"TEVERZENDEN\" V "
                                 "  ON (O.\"VerzoekID\" = V.\"VerzoekID\") "
                                 "WHERE V.\"RECORD_ID\" = ? "
                                 "ORDER BY O.\"DatumTijdStempel\" DESC "));
    query.addBindValue(recordId);
    if (!query.exec() || !query.next())
        return QString();
    // Label i belongs to column i of the select; the padding lines the values up, e.g. "FoutCode
    // : " followed by the code.
    const QStringList labels{QStringLiteral("FoutCode  : "), QStringLiteral("FoutString: "),
                             QStringLiteral("FoutActor : "), QStringLiteral("DetailInfo: "),
                             QStringLiteral("FoutVeld  : ")};
    QStringList lines;
    for (int i = 0; i < labels.size(); ++i)
        lines.append(labels.at(i) + query.value(i).toString());
    return lines.join(QStringLiteral("\n"));
}

bool SameMemberExists(Connection &connection, const ClientDataset &members)
{
    QSqlQuery query = connection.query();
    // NULL columns are compared as '' (or 0 for HUISNUMMER, matching a null number read as 0), so
    // a missing value matches an empty one; the addition is compared case-insensitively, being
    // upper-cased on both sides.
    query.prepare(QStringLiteral("SELECT NAAM FROM LEDEN WHERE NAAM = ? AND COALESCE(TUSSENVOEGSEL, '') = ? "
                                 "AND COALESCE(VOORLETTERS, '') = ? AND COALESCE(STRAAT, '') = ? "
                                 "AND COALESCE(HUISNUMMER, 0) = ? AND UPPER(COALESCE(TOEVOEGING, '')) = ?"));
    query.addBindValue(nonNull(text(members, "NAAM")));
    query.addBindValue(nonNull(text(members, "TUSSENVOEGSEL")));
    query.addBindValue(nonNull(text(members, "VOORLETTERS")));
    query.addBindValue(nonNull(text(members, "STRAAT")));
    query.addBindValue(members.value(QStringLiteral("HUISNUMMER")).toLongLong());
    query.addBindValue(nonNull(text(members, "TOEVOEGING").toUpper()));
    return query.exec() && query.next();
}
