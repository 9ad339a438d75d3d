/*
 * Finds, reads and writes the program's INI settings. One template names every section, key and
 * field once, and readSettings and writeSettings both walk it, so reading and writing cannot drift
 * apart. LoadIniSettings fills the process-wide Ini() and remembers the file in loadedPath.
 * SaveIniSettings, IniDatabasePath and FormPlacementPath all take their file from that path, or
 * from LocateIniFile when nothing was loaded.
 */
#include "IniSettings.h"

#include "Connection.h"
#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <type_traits>

namespace {

const QString iniFileName = QStringLiteral("Quorix.ini");
const QString placementFileName = QStringLiteral("quorix.frm");

// Set by LoadIniSettings even when loading fails; empty until then.
QString loadedPath;

// Calls visit(section, key, field) for every key, in the order of the file.
template <typename Settings, typename Visit> void forEachIniKey(Settings &s, Visit &&visit)
{
    // Settings may be const, so the same list serves both filling an IniSettings and writing one
    // out. For keys the file lacks, this is also the order they are added in.
    visit("Vereniging", "VerenigingsNaam", s.vereniging.verenigingsNaam);
    visit("Vereniging", "VestigingsPlaats", s.vereniging.vestigingsPlaats);
    visit("Vereniging", "Identificatie", s.vereniging.identificatie);
    visit("Vereniging", "BondsLid", s.vereniging.bondsLid);
    visit("Bond", "BondsNaam", s.bond.bondsNaam);
    visit("Bond", "BondsNummer", s.bond.bondsNummer);
    visit("Bond", "Kolibri", s.bond.kolibri);
    visit("Kolibri", "IPAdresBroker", s.kolibri.ipAdresBroker);
    visit("Kolibri", "AutoImportSchemas", s.kolibri.autoImportSchemas);
    visit("Kolibri", "SchemaServer", s.kolibri.schemaServer);
    visit("Kolibri", "ProxyServer", s.kolibri.proxyServer);
    visit("Kolibri", "ProxyPort", s.kolibri.proxyPort);
    visit("Kolibri", "Issuer", s.kolibri.issuer);
    visit("Kolibri", "GUIDZender", s.kolibri.guidZender);
    visit("Database", "DatabaseMap", s.database.databaseMap);
    visit("Database", "BackupMap", s.database.backupMap);
    visit("Database", "Database", s.database.database);
    visit("Database", "User", s.database.user);
    visit("Database", "Password", s.database.password);
}

IniSettings readSettings(const IniFile &file)
{
    IniSettings settings;
    forEachIniKey(settings, [&file](const char *section, const char *key, auto &field) {
        // The field's current default is passed as defaultValue, so a missing key leaves the
        // struct's default in place. Bool fields go through boolValue, so only whole numbers
        // count.
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>)
            field = file.boolValue(QLatin1String(section), QLatin1String(key), field);
        else
            field = file.value(QLatin1String(section), QLatin1String(key), field);
    });
    return settings;
}

void writeSettings(const IniSettings &settings, IniFile &file)
{
    forEachIniKey(settings, [&file](const char *section, const char *key, const auto &field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, bool>)
            file.setBool(QLatin1String(section), QLatin1String(key), field);
        else
            file.setValue(QLatin1String(section), QLatin1String(key), field);
    });
}

// The INI file of a portable installation, whatever the case of its name.
QString iniFileIn(const QString &folder)
{
    const QDir dir(folder);
    // The exact name is tried first. The case-insensitive scan matters on file systems that tell
    // cases apart, and it takes the first match the listing gives.
    if (dir.exists(iniFileName))
        return dir.absoluteFilePath(iniFileName);
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString &entry : entries) {
        if (entry.compare(iniFileName, Qt::CaseInsensitive) == 0)
            return dir.absoluteFilePath(entry);
    }
    return QString();
}

QString userConfigIniFile()
{
    // GenericConfigLocation is the shared config folder, not one named after the application,
    // hence the added "quorix/".
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(configHome).absoluteFilePath(QStringLiteral("quorix/") + iniFileName);
}

} // namespace

QString LocateIniFile(const QString &explicitPath, const QString &programFolder)
{
    // Each source is tried in turn and the first non-empty one wins. Relative paths are made
    // absolute against the working folder.
    if (!explicitPath.isEmpty())
        return QFileInfo(explicitPath).absoluteFilePath();
    const QString fromEnvironment = qEnvironmentVariable("QUORIX_INI");
    if (!fromEnvironment.isEmpty())
        return QFileInfo(fromEnvironment).absoluteFilePath();
    const QString portable =
        iniFileIn(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder);
    if (!portable.isEmpty())
        return portable;
    return userConfigIniFile();
}

IniSettings &Ini()
{
    // A function-local static is created on first use, whatever order globals are set up in.
    static IniSettings settings;
    return settings;
}

bool LoadIniSettings(const QString &path, QString *error)
{
    loadedPath = QFileInfo(path).absoluteFilePath();
    IniFile file;
    const bool read = file.load(loadedPath, error);
    // On a read failure Ini() is reset to the defaults rather than keeping values from an earlier
    // load.
    Ini() = read ? readSettings(file) : IniSettings();
    return read;
}

bool SaveIniSettings(QString *error)
{
    const QString path = IniSettingsPath();
    IniFile file;
    // A file that cannot be read is not replaced: its other lines would be lost.
    if (!file.load(path, error))
        return false;
    // Only the known keys are set in the freshly loaded file, so comments and unknown keys stay
    // where they were.
    writeSettings(Ini(), file);
    return file.save(path, error, OwnerOnlyFileMode);
}

QString IniDatabasePath()
{
    ConnectionParams params;
    params.database = Ini().database.database.trimmed();
    // Empty, server and absolute names are returned trimmed; whether a name is on a server is
    // decided by ConnectionParams::isServer.
    if (params.database.isEmpty() || params.isServer() || QDir::isAbsolutePath(params.database))
        return params.database;
    // An INI file in /opt/q with Database "leden.fdb" gives /opt/q/leden.fdb.
    return QFileInfo(IniSettingsPath()).dir().absoluteFilePath(params.database);
}

QString IniSettingsPath()
{
    return loadedPath.isEmpty() ? LocateIniFile() : loadedPath;
}

QString FormPlacementPath()
{
    return QFileInfo(IniSettingsPath()).dir().absoluteFilePath(placementFileName);
}
