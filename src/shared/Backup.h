#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class Connection;
class Progress;

// Backups of the club database in the engine's own backup format, made and
// restored through the Firebird services. A database name without a host is
// served by the embedded engine; "host:/path" by the server on that host,
// with the user and password of the INI file. File names are as the engine
// that does the work sees them: for a server, run on the server itself or
// with the backup folder mounted at the same path.

// How many backups of a series a pruning backup keeps, the new one included.
constexpr int BackupsKept = 7;

// The next file of the backup series in a folder: base name (of the newest
// backup, "Quorix" for a new series), today's date as yyyymmdd and a
// three-digit sequence number that starts at 001 each day, ".fbk". Only
// writable, visible files named that way count; others are never removed.
struct NextBackup
{
    QString path;
    // The oldest backups to remove after a pruning backup succeeded, so that
    // BackupsKept remain with the new one.
    QStringList filesToRemove;
    // Why there is no path (the day's numbers are used up).
    QString error;
};
NextBackup NextBackupFileName(const QString &folder);

// The names of all "*.fbk" files in the folder, sorted: the newest is last.
QStringList BackupFileNames(const QString &folder);

// Backs up databaseFile (empty: [Database] Database of the INI file) into backupFile. An
// empty backupFile becomes the next name in [Database] BackupMap, handed
// back, and only then are the oldest backups of the series pruned, after the
// backup succeeded. A backup never overwrites an existing file; one that
// fails removes what it wrote and leaves every older backup in place. Each
// output line of the engine goes to progress when given.
bool BackupDatabase(const QString &databaseFile, QString &backupFile, QStringList *removedFiles = nullptr,
                    QString *error = nullptr, Progress *progress = nullptr);

// What a club database holds, shown before a restore replaces one.
struct DatabaseSummary
{
    QString clubName;
    qint64 members = 0;
    // When the backup was made, or when the database was last written.
    QDateTime date;
    // The rows of the program's main tables, by table.
    QList<QPair<QString, qint64>> rowCounts;

    // Dutch lines for the user: club, members, date and the row counts.
    QString describe() const;
};

// Checks that the database on connection is a club database of this program:
// its tables and procedures are there and its stored messages and rights
// are filled. Fills summary when given; false with the reason otherwise.
bool CheckClubDatabase(Connection &connection, DatabaseSummary *summary, QString *error);

struct RestoreOptions
{
    // Asked once the backup has been restored beside the database and
    // checked, before it replaces anything: what the backup holds, and what
    // the database now holds (nullptr when there is none, or it cannot be
    // read). Without it the database is replaced without asking.
    std::function<bool(const DatabaseSummary &backup, const DatabaseSummary *current)> confirm;
    Progress *progress = nullptr;
};

struct RestoreOutcome
{
    bool ok = false;
    // The user kept the database (the confirmation said no).
    bool declined = false;
    QString error;
    DatabaseSummary restored;
    // The replaced database, kept beside it until the next restore (a copy
    // in backup form for a database on a server).
    QString keptCopy;
};

// Restores backupFile as databaseFile (empty: as for a backup), keeping
// the page size of the backup. The backup is restored into a new file beside
// the database; every line the engine writes is read and any error fails the
// restore ("Backup incomplete" for a cut-off backup). The new file is checked
// to be a club database of this program, the user is asked, and only then
// does it replace the database, and only while no connection is attached to
// it (the database is shut down for that moment, so nobody can attach in
// between). The replaced database is kept as a dated copy beside it; the
// copy of the restore before is removed. On any failure the database is left
// as it was. A database on a server is worked on through that server's
// service manager with the server's own paths.
RestoreOutcome RestoreDatabase(const QString &backupFile, const QString &databaseFile, const RestoreOptions &options);
bool RestoreDatabase(const QString &backupFile, const QString &databaseFile, QString *error = nullptr,
                     Progress *progress = nullptr);

// Repairs what an interrupted restore left: a database still shut down is
// brought online, and restore files beside it that nobody uses are removed.
// True when the database is (again) usable or absent; false with the reason.
bool RecoverInterruptedRestore(const QString &databaseFile, QString *error = nullptr);
