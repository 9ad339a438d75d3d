/*
 * Builds the catalogue of fields a user can pick for a list or label definition, and maps stored
 * lines back to their entries. BuildFieldCatalogue always lays out three parts in the same order:
 * formatted name and address fields (the Kix entry only for labels), one entry per visible member
 * field, then totals, resident flags and the spacing and fixed-text entries. A stored line is
 * matched by its name, except that a quoted expression always selects the fixed-text entry. Member
 * fields come from a registered source when there is one, otherwise from the default connection's
 * member view.
 */
#include "FieldCatalogue.h"

#include "shared/Connection.h"

namespace {

const QString fixedTextName = QStringLiteral("Vaste tekst");

VeldInfo entry(const QString &name, int width, QChar type, const QString &expression, bool amount = false)
{
    VeldInfo info;
    info.displayName = name;
    info.width = width;
    info.type = type;
    info.expression = expression;
    // Only type 'N' is numeric; the 'L' entries of the tail are not.
    info.numeric = type == u'N';
    info.amount = amount;
    return info;
}

QList<VeldInfo> formattedNames()
{
    const auto formatted = [](const QString &name, int width, char letter) {
        // For example, letter 'A' gives the expression FormatVeld("A").
        return entry(name, width, u'C', QStringLiteral("FormatVeld(\"%1\")").arg(QLatin1Char(letter)));
    };
    VeldInfo kix = formatted(QStringLiteral("Kix-code"), 18, 'F');
    // BuildFieldCatalogue drops labelsOnly entries when building for lists.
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
    // The comparison is made in upper case, so "debet" also counts as an amount.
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
    // An empty display label falls back to the field name. The label is cut to DisplayNameLength,
    // and the expression "tabel.NAME" is cut to ExpressionLength.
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
} // namespace

bool VeldInfo::isFixedText() const
{
    // The comparison is by display name, so any entry whose name equals "Vaste tekst" is treated
    // as fixed text.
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
    // A quoted expression picks the first fixed-text entry, whatever veldnaam says; otherwise the
    // first entry with the same display name wins. The pointer refers into catalogue.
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
    // Quotes are removed so the text cannot end early. For example, ' Zie "bijlage" ' becomes "Zie
    // bijlage", cut to FixedTextLength and then quoted.
    plain.remove(u'"');
    return QLatin1Char('"') + plain.left(FixedTextLength) + QLatin1Char('"');
}

QString FixedTextOf(const QString &expression)
{
    // A bare pair of quotes gives empty text; an unquoted expression gives a null string.
    if (expression.size() >= 2 && expression.startsWith(u'"') && expression.endsWith(u'"'))
        return expression.mid(1, expression.size() - 2);
    return QString();
}

FieldList CurrentMemberFields()
{
    // A registered source takes precedence. Without one, a missing or closed default connection
    // gives an empty list.
    if (const MemberFieldSource &source = RegisteredMemberFieldSource())
        return source();
    Connection *connection = Connection::defaultConnection();
    return connection && connection->isOpen() ? MemberViewFields(*connection) : FieldList();
}
