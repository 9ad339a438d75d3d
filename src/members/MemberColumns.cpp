/*
 * Holds the one table of LEDEN columns with their display labels and write kinds, and turns a
 * value into the form the database is given for its kind. MemberColumns builds the table once as a
 * function-local static, and MemberColumnIndex builds a name-to-position hash from it on its first
 * call. MemberColumnOf indexes the array by a Lid value, so each entry's position in the table has
 * to equal its Lid value.
 */
#include "MemberColumns.h"

#include "shared/Money.h"

#include <QDate>
#include <QHash>

namespace {

// The federation's dates are labelled after a mark the member card shows in
// front of them.
const QString federationMark = QStringLiteral(" \" \" ");

} // namespace

const std::array<MemberColumn, MemberColumnCount> &MemberColumns()
{
    using K = MemberColumnKind;
    // The array has MemberColumnCount slots, so an extra entry fails to compile. A missing or
    // reordered entry still compiles but shifts every column after it away from its Lid value.
    static const std::array<MemberColumn, MemberColumnCount> columns = {{
        {QStringLiteral("RECORD_ID"), QStringLiteral("RECORD_ID"), K::Number},
        {QStringLiteral("LIDNR"), QStringLiteral("Lidnr."), K::Text},
        {QStringLiteral("NAAM"), QStringLiteral("Naam"), K::Text},
        {QStringLiteral("VOORLETTERS"), QStringLiteral("Voorletters"), K::Text},
        {QStringLiteral("TUSSENVOEGSEL"), QStringLiteral("Tussenvoegsel"), K::Text},
        {QStringLiteral("STRAAT"), QStringLiteral("Straat"), K::Text},
        {QStringLiteral("HUISNUMMER"), QStringLiteral("Huisnummer"), K::Number},
        {QStringLiteral("TOEVOEGING"), QStringLiteral("Toevoeging"), K::Text},
        {QStringLiteral("NUMMER"), QStringLiteral("Huisnr. + Toev."), K::Text},
        {QStringLiteral("POSTCODE"), QStringLiteral("Postcode"), K::Text},
        {QStringLiteral("PLAATS"), QStringLiteral("Plaats"), K::Text},
        {QStringLiteral("TELEFOON"), QStringLiteral("Telefoon"), K::Text},
        {QStringLiteral("TELMOBIEL"), QStringLiteral("Telefoon(mobiel)"), K::Text},
        {QStringLiteral("GESLACHT"), QStringLiteral("Geslacht"), K::Text},
        {QStringLiteral("GEBOREN"), QStringLiteral("Geb. datum"), K::Date},
        {QStringLiteral("BGNUMMER"), QStringLiteral("Bank/gironr."), K::Text},
        {QStringLiteral("LAND"), QStringLiteral("Land"), K::Text},
        {QStringLiteral("LID_SINDS"), QStringLiteral("Inschr. datum"), K::Date},
        {QStringLiteral("BETAALWIJZE"), QStringLiteral("Betaalwijze"), K::Text},
        {QStringLiteral("TITEL"), QStringLiteral("Titel"), K::Text},
        {QStringLiteral("EMAIL"), QStringLiteral("E-mail"), K::Text},
        {QStringLiteral("MEMO"), QStringLiteral("Memo"), K::Memo},
        {QStringLiteral("CONTRIBUTIE"), QStringLiteral("Contributie"), K::Amount},
        {QStringLiteral("OPZEGDATUM"), QStringLiteral("Opzegdatum"), K::Date},
        {QStringLiteral("GEMERKT"), QStringLiteral("Gemerkt"), K::Number},
        {QStringLiteral("BETAALPER"), QStringLiteral("Betaalperiode"), K::Text},
        {QStringLiteral("BEDRAGCODE"), QStringLiteral("Bedragcode"), K::Text},
        {QStringLiteral("HOOFDBEW"), QStringLiteral("Hoofdbewoner"), K::Number},
        {QStringLiteral("MEDEBEW"), QStringLiteral("Medebewoner"), K::Number},
        {QStringLiteral("CATEGORIE"), QStringLiteral("Categorie"), K::Text},
        {QStringLiteral("PB_STATUS"), QStringLiteral("Zuiver/Onzuiver"), K::Text},
        {QStringLiteral("EXTRANAAM"), QStringLiteral("Extra naam"), K::Text},
        {QStringLiteral("HISTORIE"), QStringLiteral("Historie"), K::Number},
        {QStringLiteral("BONDSLID"), QStringLiteral("Bondslid"), K::Number},
        {QStringLiteral("BONDSNUMMER"), QStringLiteral("Kolibri Bondsnr"), K::Text},
        {QStringLiteral("AANMELDDATUM"), federationMark + QStringLiteral("Aanmelddatum"), K::Date},
        {QStringLiteral("AFMELDDATUM"), federationMark + QStringLiteral("Afmelddatum"), K::Date},
        {QStringLiteral("BONDSSTATUS"), federationMark + QStringLiteral("Bondsstatus"), K::Number},
        {QStringLiteral("GEWIJZIGD"), QStringLiteral("Gewijzigd"), K::Number},
        {QStringLiteral("DEBET"), QStringLiteral("Openstaand"), K::Amount},
        {QStringLiteral("NOTATOTAAL"), QStringLiteral("Bedrag"), K::Amount},
        {QStringLiteral("BETAALD"), QStringLiteral("Betaald"), K::Amount},
        {QStringLiteral("IBAN"), QStringLiteral("IBAN"), K::Text},
        {QStringLiteral("BIC"), QStringLiteral("BIC"), K::Text},
        {QStringLiteral("VERJAARDAG"), QStringLiteral("Verjaardag"), K::Text},
    }};
    return columns;
}

int MemberColumnIndex(const QString &name)
{
    // The hash is built on the first call from the static table; its keys are the names as written
    // there, all in capitals.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> names;
        for (int i = 0; i < MemberColumnCount; ++i)
            names.insert(MemberColumns()[size_t(i)].name, i);
        return names;
    }();
    // The argument is uppercased before the lookup, so "naam" finds NAAM at 2; an unknown name
    // gives -1.
    return byName.value(name.toUpper(), -1);
}

QVariant MemberValueForWriting(MemberColumnKind kind, const QVariant &value)
{
    // An invalid QVariant and a null one are both treated as missing.
    const bool missing = !value.isValid() || value.isNull();
    switch (kind) {
    case MemberColumnKind::Text: {
        // A null QString would reach the database as NULL.
        const QString text = missing ? QString() : value.toString();
        // Whichever way the text comes out null, whether missing or converted to a null string, it
        // is replaced by an empty string.
        return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
    }
    case MemberColumnKind::Memo:
        return missing ? QVariant() : QVariant(value.toString());
    case MemberColumnKind::Date:
        return missing ? QVariant() : QVariant(value.toDate());
    case MemberColumnKind::Number: {
        if (missing)
            return QVariant();
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // A value that does not convert to a 64-bit integer, such as "abc", gives an invalid
        // QVariant rather than 0.
        return ok ? QVariant(number) : QVariant();
    }
    case MemberColumnKind::Amount: {
        if (missing)
            return QVariant();
        // A Money value is written as its own text. Anything else is parsed as Money first, and
        // text that does not parse gives an invalid value.
        if (value.metaType() == QMetaType::fromType<Money>())
            return value.value<Money>().toString();
        const std::optional<Money> amount = Money::parse(value.toString());
        return amount ? QVariant(amount->toString()) : QVariant();
    }
    }
    // This is reached only for a kind outside the listed enumerators, since every case returns.
    return QVariant();
}
