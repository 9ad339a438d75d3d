#pragma once

#include <QString>

// The host of the federation's schema web site until the INI file names one.
inline const QString DefaultSchemaServer = QStringLiteral("schemas.example.org");

// Every key of the program's INI file "Quorix.ini", by section, with its
// default. The file is per installation; the values are read once at start
// and written back whole by the miscellaneous settings dialog.
struct IniSettings
{
    struct Vereniging
    {
        QString verenigingsNaam;
        QString vestigingsPlaats;
        QString identificatie; // not used; written back as read
        bool bondsLid = false;
    } vereniging;

    struct Bond
    {
        QString bondsNaam;
        QString bondsNummer;
        bool kolibri = false;
    } bond;

    struct Kolibri
    {
        QString ipAdresBroker;
        bool autoImportSchemas = true;
        QString schemaServer = DefaultSchemaServer;
        QString proxyServer;
        QString proxyPort;
        QString issuer;
        QString guidZender;
    } kolibri;

    struct Database
    {
        QString databaseMap; // not used; written back as read
        QString backupMap;
        QString database;
        // For a database on a Firebird server; the embedded engine checks none.
        QString user = QStringLiteral("sysdba");
        QString password = QStringLiteral("quillbean");
    } database;
};

// Where the INI file is: explicitPath (from "--ini FILE") when given, else
// $QUORIX_INI, else "Quorix.ini" in the program folder when it exists there
// (in any case of letters: a portable installation), else
// $XDG_CONFIG_HOME/quorix/Quorix.ini (~/.config when the variable is unset).
// An empty programFolder stands for the folder of the running program.
QString LocateIniFile(const QString &explicitPath = QString(), const QString &programFolder = QString());

// The process-wide values.
IniSettings &Ini();

// Reads every key into Ini(), the default for each key the file lacks; a
// missing file gives the defaults. Remembers path for SaveIniSettings. Fails
// only when the file exists and cannot be read (Ini() then holds the defaults).
bool LoadIniSettings(const QString &path, QString *error = nullptr);

// Writes every key of Ini() in the order of IniSettings into the file that was
// loaded, keeping every other line of it. The file gets mode 0600: it holds
// the server password.
bool SaveIniSettings(QString *error = nullptr);

// [Database] Database as the engine is to open it: a relative file name is
// taken from the folder of the INI file, whatever the working folder; a name
// on a server ("host:/path") stays as it is.
QString IniDatabasePath();

// The file LoadIniSettings read, or where LocateIniFile finds one when nothing
// was loaded yet.
QString IniSettingsPath();

// The file with the placements of windows, "quorix.frm" beside the INI file.
QString FormPlacementPath();
