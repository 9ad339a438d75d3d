/*
 * Builds the member fields that a collective change may set, and checks a named field and a typed
 * value against that list. CollectiveChangeFields lists fixed member columns first, some with code
 * lists read from views and some as radio choices with stored values, then the visible extra and
 * federation fields. Each type comes from the open member dataset when it has the field, and
 * otherwise from the column table or the definition. FindCollectiveField resolves a typed name or
 * label after refusing the managed fields. CheckCollectiveValue turns typed text into the value
 * written and the value shown, by control kind and then by field type.
 */
#include "CollectiveFields.h"

#include "core/QrxSysteemVar.h"
#include "data/ClientDataset.h"
#include "data/MultiCodes.h"
#include "members/CodeTables.h"
#include "members/DmLeden.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/NumberRules.h"

#include <QSqlQuery>

namespace {

// Fields the program manages itself or that identify the member: never
// changed for a whole selection at once.
const QStringList forbiddenFields = {
    QStringLiteral("RECORD_ID"),  QStringLiteral("LIDNR"),       QStringLiteral("NUMMER"),
    QStringLiteral("HOOFDBEW"),   QStringLiteral("MEDEBEW"),     QStringLiteral("HISTORIE"),
    QStringLiteral("GEWIJZIGD"),  QStringLiteral("BONDSSTATUS"), QStringLiteral("BONDSNUMMER"),
    QStringLiteral("DEBET"),      QStringLiteral("NOTATOTAAL"),  QStringLiteral("BETAALD"),
    QStringLiteral("VERJAARDAG"), QStringLiteral("GEMERKT"),     QStringLiteral("AFMELDDATUM"),
    QStringLiteral("MEMO"),
};

// Runs sql on the default connection and returns the first column of each row, trimmed. A failing
// query gives an empty list, so the field then offers nothing to choose from. data is not used.
QStringList codes(TdmLeden &data, const QString &sql)
{
    Q_UNUSED(data);
    QStringList items;
    QSqlQuery query = Connection::defaultConnection()->query();
    query.setForwardOnly(true);
    if (query.exec(sql))
        while (query.next())
            items << query.value(0).toString().trimmed();
    return items;
}

FieldInfo memberFieldInfo(TdmLeden &data, const QString &name)
{
    ClientDataset &members = data.Leden;
    // The open dataset's own description of the field wins. Only when the dataset is closed or
    // lacks the field is a type derived from the member column table.
    if (members.isOpen() && members.hasField(name))
        return members.field(name);
    FieldInfo info;
    info.name = name;
    const int column = MemberColumnIndex(name);
    if (column >= 0) {
        switch (MemberColumns()[size_t(column)].kind) {
        case MemberColumnKind::Date:
            info.type = FieldType::Date;
            break;
        case MemberColumnKind::Amount:
            info.type = FieldType::Decimal;
            // Amounts get two decimals. Column kinds not listed here leave the FieldInfo with only
            // its name set.
            info.scale = 2;
            break;
        case MemberColumnKind::Number:
            info.type = FieldType::Integer;
            break;
        default:
            break;
        }
    }
    return info;
}

CollectiveField plain(TdmLeden &data, const QString &name)
{
    CollectiveField field;
    field.name = name;
    const int column = MemberColumnIndex(name);
    // A name that is not a member column serves as its own label.
    field.label = column >= 0 ? MemberColumns()[size_t(column)].label : name;
    // The federation's dates carry a mark in front that the list leaves off.
    field.label = field.label.trimmed();
    // Strips every leading quote mark and space, so a label of "\" Datum" becomes "Datum".
    while (field.label.startsWith(u'"') || field.label.startsWith(u' '))
        field.label.remove(0, 1);
    field.info = memberFieldInfo(data, name);
    return field;
}

CollectiveField list(TdmLeden &data, const QString &name, const QStringList &items)
{
    CollectiveField field = plain(data, name);
    field.control = CollectiveControl::List;
    field.items = items;
    return field;
}

// Reads the definition's type text by prefix, ignoring case. DAT… is a date. NUM… or INT… is a
// number: decimal with scale decimals when decimals > 0, otherwise integer. Anything else is text
// with size length, or 0 without a length. "NUMERIC" with 2 decimals gives Decimal, scale 2.
FieldInfo typeOfDefinition(const MemberFieldDefinition &definition)
{
    FieldInfo info;
    info.name = definition.name;
    const QString type = definition.type.trimmed().toUpper();
    if (type.startsWith(QLatin1String("DAT")))
        info.type = FieldType::Date;
    else if (type.startsWith(QLatin1String("NUM")) || type.startsWith(QLatin1String("INT")))
        info.type = definition.decimals > 0 ? FieldType::Decimal : FieldType::Integer, info.scale = definition.decimals;
    else
        info.size = definition.length.value_or(0);
    return info;
}

// The type of an extra or federation field: as the member dataset holds it,
// else as its definition says.
FieldInfo definedFieldInfo(TdmLeden &data, const MemberFieldDefinition &definition)
{
    // Same precedence as memberFieldInfo: the open dataset first, then the definition.
    if (data.Leden.isOpen() && data.Leden.hasField(definition.name))
        return data.Leden.field(definition.name);
    return typeOfDefinition(definition);
}

} // namespace

QList<CollectiveField> CollectiveChangeFields(TdmLeden &data)
{
    QList<CollectiveField> fields;
    fields << list(data, QStringLiteral("CATEGORIE"),
                   codes(data, QStringLiteral("SELECT CAT FROM V_CATEGORIEEN ORDER BY CAT")));
    fields << plain(data, QStringLiteral("LID_SINDS"));
    fields << list(data, QStringLiteral("BEDRAGCODE"),
                   codes(data, QStringLiteral("SELECT BEDRAGCODE FROM V_BEDRAGCODES ORDER BY BEDRAGCODE")));
    CollectiveField method = plain(data, QStringLiteral("BETAALWIJZE"));
    method.control = CollectiveControl::Radio;
    // Items are what the user sees, values what is written: choosing "Incasso" writes "I".
    method.items = {QStringLiteral("Kas"), QStringLiteral("Acceptgiro"), QStringLiteral("Incasso")};
    method.values = {QStringLiteral("K"), QStringLiteral("A"), QStringLiteral("I")};
    fields << method;
    CollectiveField period = plain(data, QStringLiteral("BETAALPER"));
    period.control = CollectiveControl::Radio;
    // Periods 1 to 4 take their names as items and their letters as values from the system
    // settings, so the choices follow those settings.
    for (int i = 1; i <= 4; ++i) {
        period.items << SysVars().PeriodSetting(TQrxSysteemVar::PeriodKind::Name, i);
        period.values << SysVars().PeriodSetting(TQrxSysteemVar::PeriodKind::Letter, i);
    }
    fields << period;
    fields << list(data, QStringLiteral("TITEL"),
                   codes(data, QStringLiteral("SELECT TITEL FROM V_TITELS ORDER BY TITEL")));
    fields << plain(data, QStringLiteral("CONTRIBUTIE"));
    fields << plain(data, QStringLiteral("OPZEGDATUM"));
    CollectiveField federation = list(data, QStringLiteral("BONDSLID"), {QStringLiteral("Ja"), QStringLiteral("Nee")});
    // "Ja" is written as -1 and "Nee" as 0.
    federation.values = {QStringLiteral("-1"), QStringLiteral("0")};
    fields << federation;
    fields << plain(data, QStringLiteral("AANMELDDATUM"));

    const MemberFieldDefinitions &definitions = data.FieldDefinitions();
    for (const MemberFieldDefinition &extra : definitions.extra)
        if (extra.visible) {
            // Extra fields keep the Text control. The label falls back to the name when it is
            // blank.
            CollectiveField field;
            field.label = extra.label.trimmed().isEmpty() ? extra.name : extra.label.trimmed();
            field.name = extra.name;
            field.info = definedFieldInfo(data, extra);
            fields << field;
        }
    // Federation fields are offered only when the definitions say federation columns exist.
    if (definitions.hasFederationColumns())
        for (const MemberFieldDefinition &element : definitions.federation)
            if (element.visible) {
                CollectiveField field;
                field.label = element.label.trimmed().isEmpty() ? element.name : element.label.trimmed();
                field.name = element.name;
                field.info = definedFieldInfo(data, element);
                const FederationFieldControl control = FederationControlFor(data.FederationElementOf(element.name));
                // A multi-choice element becomes MultiChoice. Any other kind except Text becomes a
                // List of its values, or of its yes and no texts when it has no values, and
                // firstChosen is cleared for it.
                if (control.kind == FederationFieldControl::Kind::MultiChoice) {
                    field.control = CollectiveControl::MultiChoice;
                    field.items = control.values;
                } else if (control.kind != FederationFieldControl::Kind::Text) {
                    field.control = CollectiveControl::List;
                    field.items = control.values.isEmpty() ? QStringList{control.yes, control.no} : control.values;
                    field.firstChosen = false;
                }
                fields << field;
            }
    return fields;
}

std::optional<CollectiveField> FindCollectiveField(const QList<CollectiveField> &fields, const QString &nameOrLabel,
                                                   QString *error)
{
    const QString wanted = nameOrLabel.trimmed();
    // The check compares the typed text, upper-cased, with the names in forbiddenFields, not with
    // labels. error must not be null on the refusing paths.
    if (forbiddenFields.contains(wanted.toUpper())) {
        *error = QStringLiteral("Het veld %1 kan niet collectief worden gewijzigd.").arg(wanted);
        return std::nullopt;
    }
    // The first entry whose name or label matches, without regard to case, is returned.
    for (const CollectiveField &field : fields)
        if (field.name.compare(wanted, Qt::CaseInsensitive) == 0 ||
            field.label.compare(wanted, Qt::CaseInsensitive) == 0)
            return field;
    *error = QStringLiteral("Het veld %1 bestaat niet of kan niet collectief worden gewijzigd.").arg(wanted);
    return std::nullopt;
}

std::optional<CollectiveValue> CheckCollectiveValue(const CollectiveField &field, const QString &typed, QString *error)
{
    CollectiveValue value;
    const QString text = typed.trimmed();
    switch (field.control) {
    case CollectiveControl::List:
    case CollectiveControl::Radio: {
        int position = -1;
        // Compares the text with each item and with the value at the same position, ignoring case;
        // the last match wins. For BETAALWIJZE, "incasso" and "i" both give position 2, which is
        // written as "I" and shown as "Incasso".
        for (int i = 0; i < field.items.size(); ++i)
            if (field.items[i].compare(text, Qt::CaseInsensitive) == 0 ||
                (i < field.values.size() && field.values[i].compare(text, Qt::CaseInsensitive) == 0))
                position = i;
        if (position < 0) {
            *error = QStringLiteral("De waarde %1 is niet toegestaan voor %2; kies uit: %3.")
                         .arg(text, field.label, field.items.join(QStringLiteral(", ")));
            return std::nullopt;
        }
        // When values is shorter than items, the item itself is written.
        value.text = position < field.values.size() ? field.values[position] : field.items[position];
        value.displayText = field.items[position];
        return value;
    }
    case CollectiveControl::MultiChoice: {
        QStringList chosen;
        // Items are separated by '~', and empty parts are skipped, so "A~~B" gives A and B. Each
        // trimmed part must equal an item exactly, with case.
        for (const QString &item : text.split(u'~', Qt::SkipEmptyParts)) {
            if (!field.items.contains(item.trimmed())) {
                *error = QStringLiteral("De waarde %1 is niet toegestaan voor %2; kies uit: %3.")
                             .arg(item.trimmed(), field.label, field.items.join(QStringLiteral(", ")));
                return std::nullopt;
            }
            chosen << item.trimmed();
        }
        // The chosen items are encoded with the default separator, and 500 is passed on as the
        // encoder's limit.
        value.text = EncodeMultiCodes(chosen, DefaultCodeSeparator, 500);
        value.displayText = value.text;
        return value;
    }
    case CollectiveControl::Text:
        break;
    }
    // Text fields fall through to here. checked is what is written once the type check below has
    // passed.
    QString checked = text;
    bool ok = true;
    QString key;
    switch (field.info.type) {
    case FieldType::Integer:
        ok = CheckInteger(checked, false), key = QStringLiteral("GetalFout");
        break;
    case FieldType::Decimal:
    case FieldType::Float:
        // An empty amount is accepted without calling CheckDecimal. Integers and dates hand empty
        // text to their own checks.
        ok = checked.isEmpty() || CheckDecimal(checked, 2, false), key = QStringLiteral("FloatFout");
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        ok = CheckDate(checked, false, true), key = QStringLiteral("DatumFout");
        break;
    default:
        // Length is checked only when the size is known: with size 30, a value of 31 characters is
        // refused.
        if (field.info.size > 0 && checked.size() > field.info.size) {
            *error = QStringLiteral("De waarde is te lang voor %1 (ten hoogste %2 tekens).")
                         .arg(field.label)
                         .arg(field.info.size);
            return std::nullopt;
        }
        break;
    }
    if (!ok) {
        *error = StoredMessageText(key, text);
        return std::nullopt;
    }
    value.text = checked;
    value.displayText = checked;
    return value;
}
