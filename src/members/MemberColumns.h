#pragma once

#include <QString>
#include <QVariant>
#include <QVariantHash>
#include <array>

// The columns of LEDEN, in the order every member statement uses them.
enum class Lid : int {
    RECORD_ID,
    LIDNR,
    NAAM,
    VOORLETTERS,
    TUSSENVOEGSEL,
    STRAAT,
    HUISNUMMER,
    TOEVOEGING,
    NUMMER,
    POSTCODE,
    PLAATS,
    TELEFOON,
    TELMOBIEL,
    GESLACHT,
    GEBOREN,
    BGNUMMER,
    LAND,
    LID_SINDS,
    BETAALWIJZE,
    TITEL,
    EMAIL,
    MEMO,
    CONTRIBUTIE,
    OPZEGDATUM,
    GEMERKT,
    BETAALPER,
    BEDRAGCODE,
    HOOFDBEW,
    MEDEBEW,
    CATEGORIE,
    PB_STATUS,
    EXTRANAAM,
    HISTORIE,
    BONDSLID,
    BONDSNUMMER,
    AANMELDDATUM,
    AFMELDDATUM,
    BONDSSTATUS,
    GEWIJZIGD,
    DEBET,
    NOTATOTAAL,
    BETAALD,
    IBAN,
    BIC,
    VERJAARDAG,
};
inline constexpr int MemberColumnCount = int(Lid::VERJAARDAG) + 1;

// How a column's value is written: text as text (a missing value as empty
// text), the others as their type or NULL.
enum class MemberColumnKind { Text, Memo, Number, Date, Amount };

struct MemberColumn
{
    QString name;
    QString label; // the display label of the field in every member dataset
    MemberColumnKind kind;
};

const std::array<MemberColumn, MemberColumnCount> &MemberColumns();
inline const MemberColumn &MemberColumnOf(Lid column)
{
    return MemberColumns()[size_t(column)];
}
// The column of that name (without regard to case), or -1.
int MemberColumnIndex(const QString &name);

// The values of one member: the LEDEN columns, and the club's extra columns
// and the federation's columns by name. An invalid QVariant is NULL.
struct MemberRow
{
    std::array<QVariant, MemberColumnCount> columns;
    QVariantHash extra;
    QVariantHash federation;

    QVariant &operator[](Lid column) { return columns[size_t(column)]; }
    const QVariant &operator[](Lid column) const { return columns[size_t(column)]; }
    QString text(Lid column) const { return columns[size_t(column)].toString(); }
    qint64 number(Lid column) const { return columns[size_t(column)].toLongLong(); }
};

// The value as the database receives it for a column of that kind: text is
// never NULL; an amount is its exact decimal text ("1234.56"); an amount or
// number that cannot be read gives an invalid value.
QVariant MemberValueForWriting(MemberColumnKind kind, const QVariant &value);
