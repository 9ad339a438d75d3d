#include "FieldCatalogue.h"

#include "shared/Connection.h"
#include "shared/Procedures.h"

#include <QSqlQuery>

namespace {

const QString fixedTextName = QStringLiteral("Vaste tekst");

VeldInfo entry(const QString &name, int width, QChar type, const QString &expression, bool amount = false)
{
    VeldInfo info;
    info.displayName = name;
    info.width = width;
    info.type = type;
    info.expression = expression;
    info.numeric = type == u'N';
    info.amount = amount;
    return info;
}

QList<VeldInfo> formattedNames()
{
    const auto formatted = [](const QString &name, int width, char letter) {
        return entry(name, width, u'C', QStringLiteral("FormatVeld(\"%1\")").arg(QLatin1Char(letter)));
    };
    VeldInfo kix = formatted(QStringLiteral("Kix-code"), 18, 'F');
    kix.labelsOnly = true;
    return {entry(QStringLiteral("Teller"), 4, u'N', QStringLiteral("GetTeller()")),
            formatted(QStringLiteral("Naam, Voorletters tvoeg"), 35, 'A'),
            formatted(QStringLiteral("Voorletters tvoeg Naam"), 35, 'B'),
            formatted(QStringLiteral("Titel Voorletters tvoeg Naam"), 48, 'C'),
            formatted(QStringLiteral("Adres"), 35, 'D'),
            formatted(QStringLiteral("PC Plaats"), 27, 'E'),
            kix,
            formatted(QStringLiteral("Naam, Extranaam tvoeg"), 35, 'G'),
            formatted(QStringLiteral("Extranaam tvoeg Naam"), 35, 'H')};
}

bool isAmountField(const QString &name)
{
    static const QStringList amounts{QStringLiteral("CONTRIBUTIE"), QStringLiteral("NOTATOTAAL"),
                                     QStringLiteral("DEBET"),       QStringLiteral("BETAALD"),
                                     QStringLiteral("EXTRA8"),      QStringLiteral("EXTRA18")};
    return amounts.contains(name.toUpper());
}

QChar typeLetter(const FieldInfo &field)
{
    switch (field.fieldClass()) {
    case FieldClass::Number:
        return u'N';
    case FieldClass::Date:
        return u'D';
    default:
        return u'C';
    }
}

VeldInfo memberEntry(const FieldInfo &field)
{
    const QString label = field.displayLabel.isEmpty() ? field.name : field.displayLabel;
    VeldInfo info = entry(label.left(DisplayNameLength), field.displayWidth, typeLetter(field),
                          (QStringLiteral("tabel.") + field.name).left(ExpressionLength), isAmountField(field.name));
    return info;
}

QList<VeldInfo> totalsAndTail()
{
    return {entry(QStringLiteral("Totaal notabedrag"), 10, u'N', QStringLiteral("Tabel.NOTATOTAAL"), true),
            entry(QStringLiteral("Totaal betaald"), 10, u'N', QStringLiteral("Tabel.BETAALD"), true),
            entry(QStringLiteral("Openstaand bedrag"), 10, u'N', QStringLiteral("Tabel.DEBET"), true),
            entry(QStringLiteral("Hoofd-|bewoner"), 7, u'L', QStringLiteral("Tabel.HOOFDBEW")),
            entry(QStringLiteral("Mede-|bewoners"), 8, u'L', QStringLiteral("Tabel.MEDEBEW")),
            entry(QStringLiteral("Spaties"), 2, u'C', QString()),
            entry(fixedTextName, 0, u'C', QStringLiteral("Space(60)"))};
}

// Firebird's type numbers in RDB$FIELDS.
FieldType fieldTypeOf(int firebirdType, int scale, int subType)
{
    switch (firebirdType) {
    case 7:
    case 8:
    case 16:
        return scale < 0 ? FieldType::Decimal : FieldType::Integer;
    case 10:
    case 27:
        return FieldType::Float;
    case 12:
        return FieldType::Date;
    case 13:
        return FieldType::Time;
    case 35:
        return FieldType::DateTime;
    case 23:
        return FieldType::Boolean;
    case 261:
        return subType == 1 ? FieldType::Text : FieldType::Bytes;
    default:
        return FieldType::Text;
    }
}

void appendTableFields(Connection &connection, const QString &table, bool withKey, FieldList &fields)
{
    QSqlQuery query = connection.query();
    query.prepare(
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SCALE, 0), "
                       "COALESCE(F.RDB$FIELD_SUB_TYPE, 0), COALESCE(F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH), "
                       "COALESCE(F.RDB$FIELD_PRECISION, 0) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = ? ORDER BY RF.RDB$FIELD_POSITION"));
    query.addBindValue(table);
    if (!query.exec())
        return;
    while (query.next()) {
        FieldInfo field;
        field.name = query.value(0).toString();
        if (!withKey && field.name == QLatin1String("RECORD_ID"))
            continue;
        const int firebirdType = query.value(1).toInt();
        field.scale = -query.value(2).toInt();
        field.type = fieldTypeOf(firebirdType, -field.scale, query.value(3).toInt());
        field.size = field.type == FieldType::Decimal ? query.value(5).toInt() : query.value(4).toInt();
        field.amount = field.type == FieldType::Decimal && field.scale == 2;
        field.displayLabel = field.name;
        // A memo (blob) column is shown 40 characters wide.
        field.displayWidth = firebirdType == 261 ? 40 : DefaultDisplayWidth(field);
        fields << field;
    }
}

MemberFieldSource &memberFieldSource()
{
    static MemberFieldSource source;
    return source;
}

} // namespace

bool VeldInfo::isFixedText() const
{
    return displayName == fixedTextName;
}

QList<VeldInfo> BuildFieldCatalogue(const FieldList &memberFields, bool forLabels)
{
    QList<VeldInfo> catalogue;
    for (const VeldInfo &info : formattedNames())
        if (forLabels || !info.labelsOnly)
            catalogue << info;
    for (const FieldInfo &field : memberFields)
        if (field.visible)
            catalogue << memberEntry(field);
    catalogue << totalsAndTail();
    return catalogue;
}

const VeldInfo *FindCatalogueEntry(const QList<VeldInfo> &catalogue, const QString &veldnaam, const QString &expression)
{
    const bool fixedText = expression.size() >= 2 && expression.startsWith(u'"') && expression.endsWith(u'"');
    for (const VeldInfo &info : catalogue) {
        if (fixedText ? info.isFixedText() : info.displayName == veldnaam)
            return &info;
    }
    return nullptr;
}

QString FixedTextExpression(const QString &text)
{
    // The printing reads the text up to the next double quote.
    QString plain = text.trimmed();
    plain.remove(u'"');
    return QLatin1Char('"') + plain.left(FixedTextLength) + QLatin1Char('"');
}

QString FixedTextOf(const QString &expression)
{
    if (expression.size() >= 2 && expression.startsWith(u'"') && expression.endsWith(u'"'))
        return expression.mid(1, expression.size() - 2);
    return QString();
}

FieldList MemberViewFields(Connection &connection)
{
    FieldList fields;
    appendTableFields(connection, QStringLiteral("LEDEN"), true, fields);
    for (const QString &table : {QStringLiteral("EXTLEDEN"), QStringLiteral("BNDLEDEN")})
        if (TableExists(connection, table))
            appendTableFields(connection, table, false, fields);
    return fields;
}

void SetMemberFieldSource(MemberFieldSource source)
{
    memberFieldSource() = std::move(source);
}

FieldList CurrentMemberFields()
{
    if (memberFieldSource())
        return memberFieldSource()();
    Connection *connection = Connection::defaultConnection();
    return connection && connection->isOpen() ? MemberViewFields(*connection) : FieldList();
}
