#pragma once

#include <QString>
#include <QStringList>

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

// Restores backupFile as databaseFile (empty: as for a backup), keeping
// the page size of the backup. The backup is restored into a new file beside
// the database and checked; only then does it replace the database, and
// only while no connection is attached to it (the database is shut down
// for that moment, so nobody can attach in between). On any failure the
// database is left as it was.
bool RestoreDatabase(const QString &backupFile, const QString &databaseFile, QString *error = nullptr,
                     Progress *progress = nullptr);
