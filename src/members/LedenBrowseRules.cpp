/*
 * Applies the rules of the member list grid, where members are edited in rows.
 * ApplyColumnLeaveRule tidies a field as the user leaves its column, and SaveListRow normalises
 * the whole row, runs the data module's field checks and posts it. ToggleMemberMark flips GEMERKT
 * and saves through the same path. MemberListColumns chooses the grid's columns from
 * V_INSTELKOLOM, and ListCounterText shows the position and a changed marker.
 */
#include "LedenBrowseRules.h"

#include "DmLeden.h"
#include "MemberRecordRules.h"
#include "PostcodeTable.h"

#include "core/QrxSysteemVar.h"
#include "shared/AccountRules.h"
#include "shared/MemberRules.h"
#include "shared/Prompter.h"

#include <QSet>
#include <QSqlQuery>

namespace {

// Shown once when any normalising step of a row fails.
const QString formattingFailed = QStringLiteral("Er gaat iets fout bij het formatteren van de veldinhoud");

// The member's own data, typed by the user.
const QSet<QString> &editableMemberColumns()
{
    // Column names are upper case, so callers compare with an upper-cased field name.
    static const QSet<QString> columns{
        QStringLiteral("LIDNR"),         QStringLiteral("NAAM"),        QStringLiteral("VOORLETTERS"),
        QStringLiteral("TUSSENVOEGSEL"), QStringLiteral("STRAAT"),      QStringLiteral("HUISNUMMER"),
        QStringLiteral("TOEVOEGING"),    QStringLiteral("POSTCODE"),    QStringLiteral("PLAATS"),
        QStringLiteral("TELEFOON"),      QStringLiteral("TELMOBIEL"),   QStringLiteral("GESLACHT"),
        QStringLiteral("GEBOREN"),       QStringLiteral("BGNUMMER"),    QStringLiteral("LAND"),
        QStringLiteral("LID_SINDS"),     QStringLiteral("BETAALWIJZE"), QStringLiteral("EMAIL"),
        QStringLiteral("CONTRIBUTIE"),   QStringLiteral("BETAALPER"),   QStringLiteral("EXTRANAAM"),
    };
    return columns;
}

// A setting value of 1 selects alphanumeric member numbers; any other value selects numeric ones.
bool alphanumericMemberNumbers()
{
    return SysVars().GetInteger(QStringLiteral("Basis"), QStringLiteral("Lidnummers"), 0) == 1;
}

QString textOf(const ClientDataset &members, const QString &field)
{
    return members.value(field).toString();
}

QString withCapital(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// Sets the field to the changed text; false when the field does not take it.
bool replaceText(ClientDataset &members, const QString &field, const QString &text)
{
    // A missing field, a NULL value or unchanged text writes nothing and counts as success, so a
    // NULL field is never turned into text.
    if (!members.hasField(field) || members.isNull(field) || textOf(members, field) == text)
        return true;
    return members.setValue(field, text);
}

bool capitalise(ClientDataset &members, const QString &field)
{
    return replaceText(members, field, withCapital(textOf(members, field)));
}

bool normaliseMemberNumber(ClientDataset &members)
{
    const QString field = QStringLiteral("LIDNR");
    // A blank member number is left as it is rather than normalised.
    if (textOf(members, field).trimmed().isEmpty())
        return true;
    return replaceText(members, field, NormaliseMemberNumber(textOf(members, field), alphanumericMemberNumbers()));
}

bool postcodeChanged(const ClientDataset &members)
{
    const QString field = QStringLiteral("POSTCODE");
    // A new row always counts as changed. An existing row compares against its stored value,
    // ignoring surrounding spaces.
    return members.state() == DatasetState::Insert ||
           textOf(members, field).trimmed() != members.oldValue(field).toString().trimmed();
}

bool normalisePostcode(ClientDataset &members)
{
    const QString field = QStringLiteral("POSTCODE");
    const QString typed = textOf(members, field);
    if (!members.hasField(field) || typed.trimmed().isEmpty() || !postcodeChanged(members))
        return true;
    const QString formatted = FormatPostcode(typed, false);
    // A postcode that is still invalid once formatted is left as typed and counts as success;
    // CheckPostcode reports it later.
    if (!IsValidPostcode(formatted))
        return true;
    if (!replaceText(members, field, formatted))
        return false;
    // The place is filled from the postcode table only when the table knows the postcode.
    const QString city = CityForPostcode(formatted).trimmed();
    if (!city.isEmpty() && !replaceText(members, QStringLiteral("PLAATS"), city))
        return false;
    // A recognised postcode empties LAND. This happens even when the country was already empty,
    // because setValue is called directly.
    return !members.hasField(QStringLiteral("LAND")) || members.setValue(QStringLiteral("LAND"), QStringLiteral(""));
}

bool runFieldCheck(const FieldCheck &check)
{
    // A failed check without a message fails silently.
    if (!check.ok && !check.message.isEmpty())
        Prompter::current().warning(check.message);
    return check.ok;
}

} // namespace

QStringList MemberListColumns(Connection &connection, const QList<FieldInfo> &memberFields)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // A field without a place of its own takes its field number's.
    if (!query.exec(QStringLiteral("SELECT VELDNAAM FROM V_INSTELKOLOM WHERE OPLIJST <> 0 "
                                   "ORDER BY COALESCE(SORTLIJST, VELDNUMMER), VELDNUMMER")))
        return {};
    QStringList columns;
    while (query.next()) {
        const int field = FindField(memberFields, query.value(0).toString().trimmed());
        if (field >= 0 && memberFields[field].visible &&
            memberFields[field].name.compare(QLatin1String("GEMERKT"), Qt::CaseInsensitive) != 0 &&
            !columns.contains(memberFields[field].name))
            columns << memberFields[field].name;
    }
    return columns;
}

bool IsListEditableField(const QString &field, const MemberFieldDefinitions &definitions)
{
    // Besides the fixed member columns, extra fields are editable, and federation fields only when
    // the definitions have federation columns.
    if (editableMemberColumns().contains(field.toUpper()))
        return true;
    const auto named = [&](const MemberFieldDefinition &definition) {
        return definition.name.compare(field, Qt::CaseInsensitive) == 0;
    };
    return std::any_of(definitions.extra.begin(), definitions.extra.end(), named) ||
           (definitions.hasFederationColumns() &&
            std::any_of(definitions.federation.begin(), definitions.federation.end(), named));
}

void ApplyColumnLeaveRule(ClientDataset &members, const QString &field)
{
    // Outside editing nothing is changed, so merely moving across columns leaves the row alone.
    if (!members.isEditing())
        return;
    const QString name = field.toUpper();
    if (name == QLatin1String("STRAAT") || name == QLatin1String("NAAM") || name == QLatin1String("EXTRANAAM"))
        capitalise(members, name);
    else if (name == QLatin1String("LIDNR"))
        normaliseMemberNumber(members);
}

bool NormaliseListRow(ClientDataset &members)
{
    if (!members.isEditing())
        return true;
    // The steps run in order and stop at the first failure, so later fields are left as they were.
    const bool normalised =
        normalisePostcode(members) && capitalise(members, QStringLiteral("GESLACHT")) &&
        capitalise(members, QStringLiteral("STRAAT")) && capitalise(members, QStringLiteral("EXTRANAAM")) &&
        normaliseMemberNumber(members) &&
        replaceText(members, QStringLiteral("VOORLETTERS"), textOf(members, QStringLiteral("VOORLETTERS")).toUpper()) &&
        replaceText(members, QStringLiteral("BGNUMMER"),
                    NormaliseAccountNumber(textOf(members, QStringLiteral("BGNUMMER"))));
    if (!normalised)
        Prompter::current().warning(formattingFailed);
    return normalised;
}

bool ValidateListRow(TdmLeden &data, ClientDataset &members)
{
    // The checks stop at the first failure, so the user sees at most one warning, and
    // CheckBeforeSave runs only after every field check passed.
    return runFieldCheck(data.CheckGeslacht(members)) && runFieldCheck(data.CheckLidnr(members)) &&
           runFieldCheck(data.CheckEmail(members)) && runFieldCheck(data.CheckGeboren(members)) &&
           runFieldCheck(data.CheckPostcode(members)) && runFieldCheck(data.CheckHuisnummer(members)) &&
           runFieldCheck(data.CheckContributie(members)) && runFieldCheck(data.CheckBgnummer(members)) &&
           runFieldCheck(data.CheckBetaalwijze(members)) && runFieldCheck(data.CheckBetaalper(members)) &&
           data.CheckBeforeSave(members);
}

bool SaveListRow(TdmLeden &data, ClientDataset &members)
{
    if (!members.isEditing())
        return true;
    // A failed normalisation has already warned the user, but validation and saving still go on
    // with the row as it is.
    NormaliseListRow(members);
    return ValidateListRow(data, members) && data.PostMember(members, MemberSaveOptions());
}

bool ToggleMemberMark(TdmLeden &data, ClientDataset &members)
{
    const QString field = QStringLiteral("GEMERKT");
    // Nothing is toggled without a GEMERKT field, on an empty set, or when the row cannot be put
    // into editing.
    if (!members.hasField(field) || members.isEmpty() || (!members.isEditing() && !members.edit()))
        return false;
    const bool marked = members.value(field).toInt() != 0;
    // -1 marks and 0 unmarks; any non-zero value counts as marked.
    members.setValue(field, marked ? 0 : -1);
    return SaveListRow(data, members);
}

QString ListCounterText(const ClientDataset &members)
{
    if (!members.isOpen() || members.isEmpty())
        return QStringLiteral("0/0");
    // The position is zero-based, so the first of 12 members shows "1/12", or "1/12 *" when its
    // GEWIJZIGD is the changed code.
    QString text = QString::number(members.position() + 1) + u'/' + QString::number(members.recordCount());
    if (members.hasField(QStringLiteral("GEWIJZIGD")) &&
        members.value(QStringLiteral("GEWIJZIGD")).toInt() == ChangeCode::Changed)
        text += QStringLiteral(" *");
    return text;
}
