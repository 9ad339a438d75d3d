#pragma once

#include "MemberRecordRules.h"

#include "shared/Connection.h"

#include <QDate>
#include <QList>

// Households: the members of one set (current or history) who live at the
// same address. One of them is the main resident (HOOFDBEW -1, or -2 when a
// user chose it); MEDEBEW is -1 for everyone in a household of more than
// one. Every function runs in the connection's open transaction, or in one
// of its own.

struct ResidentFlags
{
    qint64 recordId = 0;
    int hoofdbew = 0;
    int medebew = 0;
};

// A row of SP_ALLE_MEDEBEWONERS; the main resident comes first.
struct Resident
{
    qint64 recordId = 0;
    int hoofdbew = 0;
    int medebew = 0;
    QDate opzegdatum;
    QString straat;
    QString telefoon;
    QString bgnummer;
    int bondslid = 0;
};

// Chooses the main resident of the address (house number as text; the
// addition without regard to case) in the set of history (0 current, else
// history) and writes both flags of everyone there. flags receives every
// resident with the new flags. An address without postcode or house number
// has no household: nothing happens.
bool DetermineMainResident(Connection &connection, const QString &postcode, const QString &houseNumber,
                           const QString &addition, int history, QList<ResidentFlags> *flags, QString *error);

// The residents of an address given as its number text ("12", "12-A").
bool ReadResidents(Connection &connection, const QString &postcode, const QString &number, int history,
                   QList<Resident> *residents, QString *error);

// Marks everyone at the address as co-resident (keeping who is main
// resident), or a single resident as main resident living alone.
bool SetHouseholdFlags(Connection &connection, const QString &postcode, const QString &number, int history,
                       QList<ResidentFlags> *flags, QString *error);

// Gives the members the address; their change code becomes -1 (changed).
bool CopyAddressToResidents(Connection &connection, const QList<qint64> &recordIds, const TAdresData &address,
                            QString *error);

// What to do with the other residents when a member's address changed.
enum class AddressChangeAction {
    None,             // no co-residents, or the address did not change
    CopyAndInform,    // only street, place or the case of the addition changed
    CopyToResidents,  // the household key changed and the user said the others move too
    KeepOldHousehold, // the household key changed and the others stay
};

// Decides, asking the user when the postcode, number or telephone changed.
AddressChangeAction DecideAddressChange(const TAdresData &old, const TAdresData &now, bool coResident);

inline const QString AddressChangeQuestion =
    QStringLiteral("De postcode-huisnr-combinatie of het telefoonnr is gewijzigd. Moet dat ook bij de medebewoners "
                   "gebeuren");
inline const QString AddressCopiedTitle = QStringLiteral("Adreswijziging");
inline const QString AddressCopiedText = QStringLiteral("De adresgegevens zijn ook bij de medebewoners aangepast");
