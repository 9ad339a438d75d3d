#pragma once

#include "shared/Connection.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QVariant>

// The values of one changed member that its export line is built from.
struct ZwaroMember
{
    qint64 recordId = 0;
    QVariant gewijzigd;
    QString naam;
    QString extranaam;
    QString tussenvoegsel;
    QString voorletters;
    QString straat;
    QVariant huisnummer;
    QString toevoeging;
    QString postcode;
    QString plaats;
    QString telefoon;
    QString geslacht;
    QDate geboren;
    QString extra1;  // country code
    QString extra3;  // playing strength singles
    QString extra4;  // playing strength doubles
    QString extra5;  // photo number
    QVariant extra7; // federation number
};

// One record of the federation's export file, field by field, each value as
// it goes into its field (before padding and cutting). The initials are kept
// whole: the line cuts them to their width, the checks see them uncut.
struct ZwaroExportRecord
{
    QString clubNumber;
    QString federationNumber;
    QString mutationCode;
    QString surname;
    QString extraName;
    QString prefix;
    QString initials;
    QString street;
    QString houseNumber;
    QString suffix;
    QString dutchPostcode;
    QString place;
    QString countryCode;
    QString telephone;
    QString internationalPostcode;
    QString gender;
    QString birthDate;
    QString singles;
    QString doubles;
    QString photoNumber;
    QString reference;
};

// The length of a line without its CR LF.
inline constexpr int ZwaroLineLength = 187;

ZwaroExportRecord BuildZwaroExportRecord(const ZwaroMember &member, const QString &clubNumber);

// The line of the record in ISO-8859-1, without CR LF: text fields trimmed,
// left-aligned, padded with blanks and cut to their width; the house number
// right-aligned. A character that ISO-8859-1 lacks is written as its nearest
// plain form; false, with the reason in refused, for one that has none.
bool ZwaroExportLine(const ZwaroExportRecord &record, QByteArray *line, QString *refused = nullptr);

// The federation's rules for a record, in their order: the reason of the first
// rule it breaks, or empty when it passes them all.
QString ValidateExportRecord(const ZwaroExportRecord &record);

// Four digits, for length 7 a blank, and two capital letters A-Z at the end.
bool IsDutchPostcode(const QString &text, int length);
// An eight-digit federation number above 10000000 whose digits, weighted 1,
// 2, 3 ... from the right, add up to a multiple of 11.
bool IsElevenProof(const QString &text);
// Nine characters; the number of characters 4-9 plus that of 1-3 is a
// multiple of 26.
bool IsTwentySixProof(const QString &text);
// One to four capital letters, each closed by a period; empty passes.
bool IsValidZwaroInitials(const QString &text);

// The club number at the federation: [Bond] BondsNummer padded on the left
// with "0" to 5 characters; when that gives "00000", the club's number of the
// club data (LICENTIE/VERENIGINGSNR) as it is stored.
QString ZwaroClubNumber(const QString &iniNumber, const QString &storedClubNumber);
// The same without the fallback, as the return file's name uses it.
QString ZwaroPaddedClubNumber(const QString &iniNumber);

// "Exp<club>.txt" and "ExpLog<club>.txt" in folder.
QString ZwaroExportFile(const QString &folder, const QString &clubNumber);
QString ZwaroExportLogFile(const QString &folder, const QString &clubNumber);

struct ZwaroExportOptions
{
    QString folder; // enclosing double quotes are dropped
    QString clubNumber;
};

struct ZwaroExportResult
{
    bool ok = false;
    QString error;               // why the run stopped; nothing was written then
    bool nothingChanged = false; // no member waits to be exported
    int exported = 0;
    int rejected = 0;
    QString exportFile;
    QString logFile;
};

inline const QString NoChangedRecordsText = QStringLiteral("Er zijn geen gewijzigde records te exporteren.");

// "12 records geexporteerd; " LF "1 records afgekeurd.", after the error
// when the run stopped.
QString ZwaroExportSummary(const ZwaroExportResult &result);

// Writes every member whose change asks for it to the export file, and every
// member that breaks a rule to the log file with the reason. Both files are
// replaced only when the whole run succeeded. Writes nothing to the database.
ZwaroExportResult RunZwaroExport(Connection &connection, const ZwaroExportOptions &options);
