#pragma once

#include "shared/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

// The number of fields of a line of the federation's return file.
inline constexpr int ZwaroReturnFieldCount = 23;

// The fields of a line (TAB-separated), each trimmed; a line with fewer
// fields has the missing ones empty. Nothing for a line of fewer than 10
// characters.
std::optional<QStringList> SplitZwaroReturnLine(const QString &line);

// A returned line, normalised as the matching and the update use it.
struct ZwaroReturnValues
{
    QString federationNumber;       // field 2
    QString code;                   // field 3
    QString surname;                // 4
    QString extraName;              // 5
    QString prefix;                 // 6
    QString initials;               // 7
    QString street;                 // 8
    std::optional<int> houseNumber; // 9
    QString suffix;                 // 10
    QString postcode;               // 11, with its blank
    QString place;                  // 12
    QString countryCode;            // 13
    QString telephone;              // 14
    QString mobile;                 // 16
    QString gender;                 // 18, "M"/"V" for "1"/"2"
    QDate birthDate;                // 19
    QString birthText;              // 19 as it came from the file
    QString singles;                // 20
    QString doubles;                // 21
    QString photoNumber;            // 22
    QString reference;              // 23 without its "@"
    bool recordMode = false;        // 23 began with "@"

    bool isRegistration() const { return code == QLatin1String("1"); }
    bool isConfirmation() const { return code == QLatin1String("5"); }
};

// The values of the fields; false, with the reason, for a line whose house
// number, federation number or birth date cannot be read.
bool ReadZwaroReturnValues(const QStringList &fields, ZwaroReturnValues *values, QString *reason);

struct ZwaroMatch
{
    enum class Outcome { Found, NotFound, Ambiguous, Failed };
    Outcome outcome = Outcome::NotFound;
    qint64 recordId = 0;
    char step = 0;      // 'a' .. 'g': the step that decided
    int candidates = 0; // when ambiguous: how many members the step found
    QString error;      // when failed: the database's reason
};

// Looks for the member of the line, step by step; a step that finds several
// members decides that the line is ambiguous. A reference by record id
// counts only when it is a whole id: the export's six-character field cuts
// longer ids, and a cut id may belong to another member.
ZwaroMatch MatchZwaroReturnLine(Connection &connection, const ZwaroReturnValues &values);

struct ZwaroImportOptions
{
    QString file; // enclosing double quotes are dropped
    QString clubNumber;
};

struct ZwaroImportResult
{
    bool ok = false;
    QString error; // why the import stopped; nothing was stored then
    int processed = 0;
    int rejected = 0;
    QString logFile;
};

// "Ret<club>.txt" in folder; the log "RetLog<club>.txt" beside the file read.
QString ZwaroReturnFile(const QString &folder, const QString &clubNumber);
QString ZwaroReturnLogFile(const QString &importFile, const QString &clubNumber);

// "ZWARO import afgerond. " LF "n records verwerkt." LF "m records
// afgekeurd.", after the error when the import stopped.
QString ZwaroImportSummary(const ZwaroImportResult &result);

// Reads the return file and updates every member a line matches, through the
// member save, all in one transaction: the member's change counts as handled
// (GEWIJZIGD 0). A line that is too short, unmatched, ambiguous or unreadable
// goes to the log with its reason. A failure of the database stores nothing.
ZwaroImportResult RunZwaroImport(Connection &connection, const ZwaroImportOptions &options);
