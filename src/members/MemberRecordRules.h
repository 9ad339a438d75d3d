#pragma once

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

// The rules of the member record that need no database.

// NUMMER: the house number, followed by "-" and the addition when there is
// one ("12", "12-a"). Empty without a house number.
QString HouseNumberText(const QVariant &huisnummer, const QVariant &toevoeging);

// VERJAARDAG: the birthday as "MM-DD"; NULL for an unknown birth date.
QVariant BirthdayText(const QDate &geboren);

// GEWIJZIGD: the member's pending report to the federation.
namespace ChangeCode {
inline constexpr int Nothing = 0;
inline constexpr int Registration = 1;
inline constexpr int Change = 2;
inline constexpr int Deregistration = 3;
inline constexpr int ChangedNotForFederation = -2;
inline constexpr int Changed = -1;
} // namespace ChangeCode

// A new member reports its registration, unless it is no federation member
// (BONDSLID 0 or unknown).
int NewMemberChangeCode(const QVariant &bondslid);

// A record identifier below 10000 is made unique across databases by the
// time of day: id * 100000 + seconds since midnight. 37 at 10:00:05 gives
// 3736005; 123456 stays.
qint64 RecordIdForNewMember(qint64 generated, const QTime &now);

// HOOFDBEW as written: a main resident (-1) ticked by the user on the member
// card is written as -3 while that switch is on.
QVariant HeadFlagToWrite(const QVariant &hoofdbew, bool writeHeadAsUserChoice);

// Blank is valid. Otherwise every character at or above "#", none of
// , : ; < = > [ \ ] | or DEL, and at most one "@" (none is also accepted).
bool IsValidEmail(const QString &text);

// Display names of a member. Kind 1 "Jansen, J. van" (a name holding a
// comma as it is), kind 2 "J. van Jansen", kind 3 "dr. J. van Jansen".
QString MemberDisplayName(int kind, const QString &naam, const QString &voorletters, const QString &tussenvoegsel,
                          const QString &titel = QString());

// Every single quote doubled, for text that becomes a literal in a filter.
QString QuoteSql(const QString &text);

// Which set of members a query reads: history (HISTORIE -1 or 1) or the
// current members (HISTORIE 0). prefix names the table ("L.").
QString HistoryCondition(const QString &prefix, bool history);

// The markers around a restriction appended to a member query.
inline const QString SelectionBlockBegin = QStringLiteral(" /* Begin selectie blok */ ");
inline const QString SelectionBlockEnd = QStringLiteral(" /* Einde selectie blok */ ");
// The text without its restriction block (to the end when the end marker
// is missing).
QString RemoveSelectionBlock(const QString &text);

// The address a member had when editing began.
struct TAdresData
{
    QString straat;
    QVariant huisnummer;
    QString toevoeging;
    QString nummer;
    QString postcode;
    QString plaats;
    QString telefoon;
};

enum class AddressComparison {
    WholeAddress = 0, // street, number, addition, postcode, place and telephone, case counts
    HouseholdKey = 1, // number, addition (without regard to case), postcode and telephone
};
bool SameAddress(const TAdresData &a, const TAdresData &b, AddressComparison mode);
