/*
 * Qt Test suite that drives the backup and restore functions, dialogs, the restore command and the
 * command-line runner against real Firebird database files in a temporary folder per test. The
 * helpers insert, delete and count one marker row in INSTELLINGEN, so each test can tell whether
 * the database now holds the backed-up state or its own current state. init pins today's date and
 * points the backup folder into the scratch folder, which keeps expected names such as
 * Quorix20240315001.fbk stable. cleanup resets these globals. Tests whose external tools (gbak,
 * gfix, isql-fb) or private server are not available are skipped.
 */
#include "CliRunner.h"
#include "FirebirdServer.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "ModalDialogs.h"

#include "core/CommandManager.h"
#include "core/DmGebruikers.h"
#include "core/DmSysteem.h"
#include "core/DmToegang.h"
#include "core/ui/BackupDlg.h"
#include "core/ui/CoreCommands.h"
#include "core/ui/MainForm.h"
#include "shared/Backup.h"
#include "shared/DatabaseCreator.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

// Date that init passes to SetToday. Every expected backup name containing 20240315 comes from it,
// except in commandLine, where the child process uses the real clock.
const QDate fixedToday(2024, 3, 15);
// Fixed INSTELLINGEN_ID of the marker row. insertMarker, deleteMarker and markerCount all select
// on this one id.
constexpr int markerId = 900001;

// Creates the folder if needed and an empty file for each name. A failed QVERIFY here records the
// failure but returns only from this helper, so the calling test keeps running until its own next
// check.
void makeFiles(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

// Lists only regular files, sorted by name, so the result can be compared directly with an
// expected list in sorted order.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Inserts the marker row in its own transaction and commits it, so the row is on disk before a
// backup reads the database file.
void insertMarker(Connection &connection)
{
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.prepare("INSERT INTO INSTELLINGEN (INSTELLINGEN_ID, CATEGORIE, VELD, WAARDE) VALUES (?, 'Test', 'Backup', "
                  "'bewaard')");
    query.addBindValue(markerId);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(transaction.commit());
}

// Removes the marker row with a committed transaction. It is typically called after a backup, so a
// later marker count of 1 proves the backup's contents came back.
void deleteMarker(Connection &connection)
{
    Transaction transaction(connection);
    QSqlQuery query = connection.query();
    query.prepare("DELETE FROM INSTELLINGEN WHERE INSTELLINGEN_ID = ?");
    query.addBindValue(markerId);
    QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    QVERIFY(transaction.commit());
}

int markerCount(Connection &connection)
{
    // Counts the rows with the marker id over the given connection; with the helpers in this file
    // the result is 0 or 1.
    return QueryValue(connection, "SELECT COUNT(*) FROM INSTELLINGEN WHERE INSTELLINGEN_ID = ?", {markerId}).toInt();
}

// Opens a separate connection to the file and counts the marker there. It returns -1 when the open
// fails; interruptedRestoreIsRepaired relies on this to see that a shut-down database cannot be
// opened.
int markerCountIn(const QString &databaseFile)
{
    Connection connection;
    ConnectionParams params;
    params.database = databaseFile;
    if (!connection.open(params))
        return -1;
    return markerCount(connection);
}

// A backup of the test database that holds the marker row.
QString backupWithMarker(TestDatabase &db, const QString &folder)
{
    // The marker goes in before the backup, so the backup always holds it. Callers usually delete
    // it afterwards so that the live database differs from the backup.
    insertMarker(db.connection());
    QString backupFile = QDir(folder).filePath("met-marker.fbk");
    QString error;
    // A failed backup only logs a warning, and the path is returned anyway. Callers then notice
    // the failure through their checks on the file or on the restored data.
    if (!BackupDatabase(db.path(), backupFile, nullptr, &error))
        qWarning("%s", qPrintable(error));
    return backupFile;
}

// Matches files beside the database whose names start with the full file name plus ".restore". For
// /tmp/a/test.fdb the pattern is test.fdb.restore*. Tests expect this list to be empty after every
// restore, whether it succeeded, failed or was refused.
QStringList leftoversBeside(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    return QDir(info.absolutePath()).entryList({info.fileName() + ".restore*"}, QDir::Files);
}

// Whether the process has the file open: it is then attached to the database.
bool hasFileOpen(qint64 processId, const QString &path)
{
    // Each entry in /proc/<pid>/fd is a symlink to a file the process has open, so a match with
    // the database path means the process holds the database. This check works only on Linux.
    const QDir descriptors(QString("/proc/%1/fd").arg(processId));
    for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::Files | QDir::System))
        if (descriptor.symLinkTarget() == path)
            return true;
    return false;
}

// A backup of the test database cut off after fraction of its bytes, as a
// full disk or a backup killed midway leaves it.
QString cutBackup(TestDatabase &db, const QString &folder, double fraction)
{
    // First makes a complete backup that holds the marker. It then writes a truncated copy under
    // the name the first backup of the pinned day would get, so the damaged file looks like an
    // ordinary backup in the folder.
    const QString whole = backupWithMarker(db, folder);
    QFile file(whole);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    const QString cut = QDir(folder).filePath("Quorix20240315001.fbk");
    QFile out(cut);
    if (!out.open(QIODevice::WriteOnly))
        return QString();
    // Keeps the first size × fraction bytes, rounded down by the conversion. For example, a
    // 300000-byte backup with fraction 0.5 keeps 150000 bytes. The file is closed when out goes
    // out of scope.
    out.write(bytes.left(qsizetype(double(bytes.size()) * fraction)));
    return cut;
}

// Lists the safety copies of a replaced database. completeBaseName drops only the last suffix, so
// for test.fdb the pattern is test-vervangen-*. Tests expect exactly one copy after a successful
// restore and none after a refused or failed one.
QStringList keptCopiesBeside(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    return QDir(info.absolutePath()).entryList({info.completeBaseName() + "-vervangen-*"}, QDir::Files);
}

// Writes the text as UTF-8; the file is closed when ini goes out of scope. A failed open returns
// only from this helper.
void writeIniFile(const QString &path, const QString &text)
{
    QFile ini(path);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(text.toUtf8());
}

// Asks gfix to shut the database down fully and at once, with no wait. It returns false when gfix
// is missing, does not finish within 30 s or exits non-zero. The caller treats every false as "not
// installed" and skips.
bool shutDownWithGfix(const QString &databaseFile)
{
    const QString gfix = QStandardPaths::findExecutable("gfix");
    if (gfix.isEmpty())
        return false;
    QProcess process;
    process.start(gfix, {"-shut", "full", "-force", "0", databaseFile, "-user", "sysdba"});
    return process.waitForFinished(30000) && process.exitCode() == 0;
}

// An MDI window with unsaved work that may refuse to close.
class WindowWithWork : public QWidget
{
public:
    // keepsWork fixes, for the window's whole life, whether a close request is refused.
    explicit WindowWithWork(bool keepsWork)
        : keepsWork(keepsWork)
    {}

protected:
    // Ignoring the event keeps the window open. restoreCommandClosesWindowsFirstAndRereads expects
    // a window that stays open to stop the restore altogether.
    void closeEvent(QCloseEvent *event) override
    {
        if (keepsWork)
            event->ignore();
        else
            event->accept();
    }

private:
    bool keepsWork;
};

} // namespace

// Each private slot is a test function or the data table for the slot of the same name without
// _data. Qt Test calls init before and cleanup after every test function and every data row.
class TestBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nextBackupFileName_data();
    void nextBackupFileName();
    void pruningOnlyAfterSuccess_data();
    void pruningOnlyAfterSuccess();
    void backupNeverOverwritesAFile();
    void backupIsReadByGbak();
    void backupFileIsReadableByItsOwnerOnly();
    void restoreBringsBackADeletedRow();
    void restoreRefusesWhileConnected_data();
    void restoreRefusesWhileConnected();
    void restoreOfABrokenBackupChangesNothing();
    void restoreOfACutBackupChangesNothing_data();
    void restoreOfACutBackupChangesNothing();
    void restoreRefusesABackupOfAnotherDatabase();
    void restoreAsksWithWhatBothHold_data();
    void restoreAsksWithWhatBothHold();
    void replacedDatabaseIsKeptUntilTheNextRestore();
    void interruptedRestoreIsRepaired();
    void backupWindow();
    void backupWindowWithoutBackupFolder();
    void restoreWindow_data();
    void restoreWindow();
    void restoreWindowWithoutBackups();
    void restoreCommandClosesWindowsFirstAndRereads_data();
    void restoreCommandClosesWindowsFirstAndRereads();
    void commandLine();
    void commandLineRefusesAnEmptyTarget();
    void commandLineRestoreAsksOrNeedsYes();
    void createDatabaseRecordsOnlyWhenAsked();
    void serverMode_data();
    void serverMode();

private:
    // A fresh temporary directory for each test, made in init and removed in cleanup, so files
    // never carry over from one test to the next.
    std::unique_ptr<QTemporaryDir> scratch;
    // Backups go into the "backups" subfolder of the scratch directory. That folder does not exist
    // until a helper or the code under test creates it.
    QString backupFolder() const { return scratch->filePath("backups"); }
};

void TestBackup::init()
{
    // The scratch folder must exist before backupFolder() is used below, because that call
    // dereferences scratch.
    scratch = std::make_unique<QTemporaryDir>();
    SetToday(fixedToday);
    // Resetting to default settings drops anything a previous test changed, before the backup
    // folder is set for this test.
    Ini() = IniSettings();
    Ini().database.backupMap = backupFolder();
}

void TestBackup::cleanup()
{
    // Passing a null QDate clears the pinned date. CurrentDatabasePath is cleared as well because
    // the window and command tests set it.
    SetToday(QDate());
    Ini() = IniSettings();
    CurrentDatabasePath().clear();
    // Removing the temporary directory deletes every database, backup and ini file the test made.
    scratch.reset();
}

void TestBackup::nextBackupFileName_data()
{
    // present files stay writable, readOnly files are set to owner-read-only, next is the expected
    // file name, and toRemove lists the expected names in filesToRemove, in order.
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("readOnly");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QStringList>("toRemove");

    // One backup per day, 1 to 7 March. The rows encode that a series keeps six old files beside
    // the new one. With six present nothing goes, with seven the oldest goes, and with nine the
    // three oldest go (9 − 6 = 3).
    const QStringList seven = {"Quorix20240301001.fbk", "Quorix20240302001.fbk", "Quorix20240303001.fbk",
                               "Quorix20240304001.fbk", "Quorix20240305001.fbk", "Quorix20240306001.fbk",
                               "Quorix20240307001.fbk"};
    // The number counts up within today's date and restarts at 001 on a new date. For example,
    // Quorix20240315001 leads to Quorix20240315002, and Club20240315009 leads to Club20240315010.
    QTest::newRow("empty folder") << QStringList() << QStringList() << "Quorix20240315001.fbk" << QStringList();
    QTest::newRow("same day") << QStringList{"Quorix20240315001.fbk"} << QStringList() << "Quorix20240315002.fbk"
                              << QStringList();
    QTest::newRow("next day") << QStringList{"Quorix20240314007.fbk"} << QStringList() << "Quorix20240315001.fbk"
                              << QStringList();
    QTest::newRow("series keeps its base name")
        << QStringList{"Club20240315009.fbk"} << QStringList() << "Club20240315010.fbk" << QStringList();
    QTest::newRow("six present: nothing to remove")
        << seven.mid(1) << QStringList() << "Quorix20240315001.fbk" << QStringList();
    QTest::newRow("seven present: oldest goes")
        << seven << QStringList() << "Quorix20240315001.fbk" << QStringList{"Quorix20240301001.fbk"};
    QTest::newRow("nine present: newest seven stay")
        << seven + QStringList{"Quorix20240308001.fbk", "Quorix20240308002.fbk"} << QStringList()
        << "Quorix20240315001.fbk"
        << QStringList{"Quorix20240301001.fbk", "Quorix20240302001.fbk", "Quorix20240303001.fbk"};
    // Names that do not fit base name + 8-digit date + 3-digit number + .fbk are ignored.
    // Quorix2024031500.fbk has only two digits after the date, so the next number still follows
    // 001.
    QTest::newRow("other names are not ours")
        << QStringList{"Quorix20240315001.fbk", "zz-handmatig.fbk", "notities.txt", "Quorix2024031500.fbk"}
        << QStringList() << "Quorix20240315002.fbk" << QStringList();
    // Read-only files neither count toward the six that are kept nor affect numbering:
    // Quorix20240315004 is read-only, so the next name is still 001 and nothing is pruned.
    QTest::newRow("read-only backups are kept and not counted")
        << seven.mid(1) << QStringList{"Quorix20240101001.fbk", "Quorix20240315004.fbk"} << "Quorix20240315001.fbk"
        << QStringList();
    // The other base names are present, but only files of the Quorix series are removed.
    QTest::newRow("other series are never pruned")
        << seven + QStringList{"Jaarafsluiting20231231001.fbk", "AndereClub20240101001.fbk"} << QStringList()
        << "Quorix20240315001.fbk" << QStringList{"Quorix20240301001.fbk"};
    QTest::newRow("a later date does not block today")
        << QStringList{"Quorix20250101001.fbk"} << QStringList() << "Quorix20240315001.fbk" << QStringList();
}

void TestBackup::nextBackupFileName()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, readOnly);
    QFETCH(QString, next);
    QFETCH(QStringList, toRemove);
    // Read-only files are created writable first, then limited to owner read, since makeFiles has
    // to open them for writing.
    makeFiles(backupFolder(), present + readOnly);
    for (const QString &name : readOnly)
        QFile::setPermissions(QDir(backupFolder()).filePath(name), QFile::ReadOwner);

    const NextBackup result = NextBackupFileName(backupFolder());
    QCOMPARE(result.path, QDir(backupFolder()).filePath(next));
    QStringList removedNames;
    // Only file names are compared, so the test does not depend on how the folder path is spelled
    // in filesToRemove.
    for (const QString &path : result.filesToRemove)
        removedNames.append(QFileInfo(path).fileName());
    QCOMPARE(removedNames, toRemove);
}

void TestBackup::pruningOnlyAfterSuccess_data()
{
    QTest::addColumn<int>("present");
    QTest::addColumn<bool>("databaseExists");
    QTest::addColumn<int>("removed");

    // With seven present, one is removed after a successful backup. With eight, two are removed (8
    // − 6). A failed backup removes nothing.
    QTest::newRow("seven present, backup made") << 7 << true << 1;
    QTest::newRow("eight present, backup made") << 8 << true << 2;
    QTest::newRow("seven present, backup failed") << 7 << false << 0;
}

void TestBackup::pruningOnlyAfterSuccess()
{
    QFETCH(int, present);
    QFETCH(bool, databaseExists);
    QFETCH(int, removed);
    TestDatabase db;
    QStringList names;
    for (int day = 1; day <= present; ++day)
        names.append(QString("Quorix202403%1").arg(day, 2, 10, QChar('0')) + "001.fbk");
    makeFiles(backupFolder(), names);

    QString backupFile;
    QStringList removedFiles;
    QString error;
    // A path that does not exist makes the backup fail, which shows that pruning waits for
    // success.
    const QString database = databaseExists ? db.path() : scratch->filePath("bestaat-niet.fdb");
    // The empty backupFile asks BackupDatabase to choose the next name. It is expected to be
    // filled in even when the backup fails.
    QCOMPARE(BackupDatabase(database, backupFile, &removedFiles, &error), databaseExists);

    QCOMPARE(backupFile, QDir(backupFolder()).filePath("Quorix20240315001.fbk"));
    QCOMPARE(removedFiles.size(), removed);
    // names is sorted oldest first, so dropping the first removed entries leaves exactly the files
    // expected to survive.
    QStringList expected = names.mid(removed);
    if (databaseExists)
        expected.append("Quorix20240315001.fbk");
    else
        QVERIFY(error.contains(database));
    QCOMPARE(filesIn(backupFolder()), expected);
}

// Naming an existing file must make the backup fail with "bestaat al" in the error and leave the
// file untouched, still at size 0.
void TestBackup::backupNeverOverwritesAFile()
{
    TestDatabase db;
    makeFiles(backupFolder(), {"oud.fbk"});
    QString backupFile = QDir(backupFolder()).filePath("oud.fbk");
    QString error;
    QVERIFY(!BackupDatabase(db.path(), backupFile, nullptr, &error));
    QVERIFY(error.contains("bestaat al"));
    QVERIFY(QFile::exists(backupFile));
    QCOMPARE(QFileInfo(backupFile).size(), 0);
}

// gbak -c builds a new database from the backup. A marker count of 1 in that database shows the
// backup is a standard gbak backup with the committed data.
void TestBackup::backupIsReadByGbak()
{
    const QString gbak = QStandardPaths::findExecutable("gbak");
    if (gbak.isEmpty())
        QSKIP("gbak (firebird3.0-utils) is not installed");
    TestDatabase db;
    const QString backupFile = backupWithMarker(db, backupFolder());
    QVERIFY(QFileInfo(backupFile).size() > 0);

    const QString restored = scratch->filePath("door-gbak.fdb");
    QProcess process;
    process.start(gbak, {"-c", backupFile, restored, "-user", "sysdba"});
    QVERIFY(process.waitForFinished(60000));
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
    QCOMPARE(markerCountIn(restored), 1);
}

// ReadUser and WriteUser describe the current user's access, so masking them out leaves the real
// permission bits. Exactly owner read and write means no group or other access.
void TestBackup::backupFileIsReadableByItsOwnerOnly()
{
    TestDatabase db;
    QString backupFile;
    QVERIFY(BackupDatabase(db.path(), backupFile));
    QCOMPARE(QFile::permissions(backupFile) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
}

void TestBackup::restoreBringsBackADeletedRow()
{
    TestDatabase db;
    const QString backupFile = backupWithMarker(db, backupFolder());
    deleteMarker(db.connection());
    const auto permissions = QFile::permissions(db.path());
    // The test's own connection is closed first; restoreRefusesWhileConnected shows that an open
    // connection makes the restore refuse.
    db.close();

    QString error;
    QVERIFY2(RestoreDatabase(backupFile, db.path(), &error), qPrintable(error));
    QVERIFY(db.reopen());
    QCOMPARE(markerCount(db.connection()), 1);
    // Besides the marker, the restored database is expected to have a page size of 16384, its old
    // file permissions and no .restore leftovers.
    QCOMPARE(QueryValue(db.connection(), "SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt(), 16384);
    QCOMPARE(QFile::permissions(db.path()), permissions);
    QCOMPARE(leftoversBeside(db.path()), QStringList());
}

void TestBackup::restoreRefusesWhileConnected_data()
{
    QTest::addColumn<bool>("otherProgram");
    // The first row keeps the test's own connection open. The second closes it and lets an isql-fb
    // process hold the database instead.
    QTest::newRow("connection in this program") << false;
    QTest::newRow("connection of another program") << true;
}

void TestBackup::restoreRefusesWhileConnected()
{
    QFETCH(bool, otherProgram);
    TestDatabase db;
    const QString backupFile = backupWithMarker(db, backupFolder());
    deleteMarker(db.connection());

    QProcess isql;
    if (otherProgram) {
        const QString program = QStandardPaths::findExecutable("isql-fb");
        if (program.isEmpty())
            QSKIP("isql-fb (firebird3.0-utils) is not installed");
        db.close();
        isql.start(program, {"-q", db.path()});
        QVERIFY(isql.waitForStarted());
        // Waits up to 30 s until isql-fb really has the database file open, so the refusal is not
        // a race against its start-up.
        QTRY_VERIFY_WITH_TIMEOUT(hasFileOpen(isql.processId(), db.path()), 30000);
    }

    QString error;
    QVERIFY(!RestoreDatabase(backupFile, db.path(), &error));
    QVERIFY2(error.contains("nog in gebruik"), qPrintable(error));
    QCOMPARE(leftoversBeside(db.path()), QStringList());

    if (otherProgram) {
        // Closing isql-fb's input ends its session, which lets the test reconnect and check that
        // the marker is still missing.
        isql.closeWriteChannel();
        QVERIFY(isql.waitForFinished(30000));
        QVERIFY(db.reopen());
    }
    QCOMPARE(markerCount(db.connection()), 0);
}

void TestBackup::restoreOfABrokenBackupChangesNothing()
{
    TestDatabase db;
    insertMarker(db.connection());
    db.close();
    const QString brokenBackup = scratch->filePath("kapot.fbk");
    QFile file(brokenBackup);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' are not a backup. The error must name the backup file, and the database
    // must still hold its marker.
    file.write(QByteArray(4096, 'x'));
    file.close();

    QString error;
    QVERIFY(!RestoreDatabase(brokenBackup, db.path(), &error));
    QVERIFY(error.contains(brokenBackup));
    QCOMPARE(leftoversBeside(db.path()), QStringList());
    QVERIFY(db.reopen());
    QCOMPARE(markerCount(db.connection()), 1);
}

void TestBackup::restoreOfACutBackupChangesNothing_data()
{
    QTest::addColumn<double>("fraction");
    QTest::newRow("a third") << 1.0 / 3;
    QTest::newRow("half") << 0.5;
    QTest::newRow("nearly whole") << 0.9;
}

void TestBackup::restoreOfACutBackupChangesNothing()
{
    QFETCH(double, fraction);
    TestDatabase db;
    const QString cut = cutBackup(db, backupFolder(), fraction);
    QVERIFY(!cut.isEmpty());
    deleteMarker(db.connection());
    db.close();

    bool asked = false;
    RestoreOptions options;
    // The assignment yields true, so the callback records that it was called and would approve.
    // The test expects a cut backup to be rejected before any question is asked.
    options.confirm = [&asked](const DatabaseSummary &, const DatabaseSummary *) { return asked = true; };
    const RestoreOutcome outcome = RestoreDatabase(cut, db.path(), options);
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains(cut), qPrintable(outcome.error));
    QVERIFY(!asked);
    QCOMPARE(leftoversBeside(db.path()), QStringList());
    QCOMPARE(keptCopiesBeside(db.path()), QStringList());
    QVERIFY(db.reopen());
    QCOMPARE(markerCount(db.connection()), 0);
    // After the failed restore the database keeps its own state (no marker) and is expected to
    // have at least one row in DBFOUTEN.
    QVERIFY(QueryValue(db.connection(), "SELECT COUNT(*) FROM DBFOUTEN").toInt() > 0);
}

void TestBackup::restoreRefusesABackupOfAnotherDatabase()
{
    TestDatabase db;
    insertMarker(db.connection());
    db.close();
    ConnectionParams other;
    other.database = scratch->filePath("boekhouding.fdb");
    QString error;
    QVERIFY2(CreateEmptyDatabase(other, &error), qPrintable(error));
    {
        Connection connection;
        QVERIFY(connection.open(other));
        QVERIFY(RunStatement(connection, "CREATE TABLE FACTUUR (ID INTEGER NOT NULL PRIMARY KEY)"));
    }
    QString foreignBackup = scratch->filePath("boekhouding.fbk");
    // The foreign database has its own table FACTUUR. Restoring its backup must be refused with
    // the "geen clubdatabase van Quorix" message, and the marker must stay.
    QVERIFY2(BackupDatabase(other.database, foreignBackup, nullptr, &error), qPrintable(error));

    QVERIFY(!RestoreDatabase(foreignBackup, db.path(), &error));
    QVERIFY2(error.contains("geen clubdatabase van Quorix"), qPrintable(error));
    QCOMPARE(leftoversBeside(db.path()), QStringList());
    QCOMPARE(markerCountIn(db.path()), 1);
}

void TestBackup::restoreAsksWithWhatBothHold_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes replaces") << true;
    QTest::newRow("no keeps the database") << false;
}

void TestBackup::restoreAsksWithWhatBothHold()
{
    QFETCH(bool, yes);
    TestDatabase db;
    // Row 900002 holds the club name: one value before the backup and a different one after, so
    // the two summaries shown in the question differ.
    QVERIFY(RunStatement(db.connection(),
                         "INSERT INTO INSTELLINGEN (INSTELLINGEN_ID, CATEGORIE, VELD, WAARDE) VALUES (900002, "
                         "'LICENTIE', 'NAAM', 'Sportclub De Backup')"));
    const QString backupFile = backupWithMarker(db, backupFolder());
    deleteMarker(db.connection());
    QVERIFY(
        RunStatement(db.connection(), "UPDATE INSTELLINGEN SET WAARDE = 'Nu anders' WHERE INSTELLINGEN_ID = 900002"));
    db.close();

    DatabaseSummary shownBackup;
    DatabaseSummary shownCurrent;
    RestoreOptions options;
    // Copies what the question shows. The current summary arrives as a pointer and is copied only
    // when it is not null.
    options.confirm = [&](const DatabaseSummary &backup, const DatabaseSummary *current) {
        shownBackup = backup;
        if (current)
            shownCurrent = *current;
        return yes;
    };
    const RestoreOutcome outcome = RestoreDatabase(backupFile, db.path(), options);
    QCOMPARE(outcome.ok, yes);
    // Answering no must give declined rather than a plain failure, and must leave no kept copy.
    QCOMPARE(outcome.declined, !yes);
    QCOMPARE(shownBackup.clubName, QString("Sportclub De Backup"));
    QCOMPARE(shownCurrent.clubName, QString("Nu anders"));
    // The backup's date shown is the backup file's modification time.
    QCOMPARE(shownBackup.date, QFileInfo(backupFile).lastModified());
    QVERIFY(shownBackup.describe().contains("Leden: 0"));
    QVERIFY(shownBackup.describe().contains("INSTELLINGEN"));
    QCOMPARE(leftoversBeside(db.path()), QStringList());
    QCOMPARE(markerCountIn(db.path()), yes ? 1 : 0);
    QCOMPARE(keptCopiesBeside(db.path()).size(), yes ? 1 : 0);
}

void TestBackup::replacedDatabaseIsKeptUntilTheNextRestore()
{
    TestDatabase db;
    const QString backupFile = backupWithMarker(db, backupFolder());
    deleteMarker(db.connection());
    db.close();

    // Default options carry no confirm callback, and the restore goes ahead. keptCopy is the
    // database as it was before, so it has no marker.
    RestoreOutcome first = RestoreDatabase(backupFile, db.path(), RestoreOptions());
    QVERIFY2(first.ok, qPrintable(first.error));
    QVERIFY(QFileInfo::exists(first.keptCopy));
    QCOMPARE(markerCountIn(first.keptCopy), 0);
    QCOMPARE(markerCountIn(db.path()), 1);

    // Another second, another name for the copy.
    QTest::qWait(1100);
    const RestoreOutcome second = RestoreDatabase(backupFile, db.path(), RestoreOptions());
    QVERIFY2(second.ok, qPrintable(second.error));
    // The second restore deletes the first kept copy and keeps a new one. That copy holds the
    // state after the first restore, which includes the marker.
    QVERIFY(!QFileInfo::exists(first.keptCopy));
    QCOMPARE(keptCopiesBeside(db.path()), QStringList{QFileInfo(second.keptCopy).fileName()});
    QCOMPARE(markerCountIn(second.keptCopy), 1);
}

void TestBackup::interruptedRestoreIsRepaired()
{
    TestDatabase db;
    insertMarker(db.connection());
    db.close();
    // After a full shutdown the database cannot be opened, as -1 from markerCountIn confirms
    // below.
    if (!shutDownWithGfix(db.path()))
        QSKIP("gfix (firebird3.0-utils) is not installed");
    QCOMPARE(markerCountIn(db.path()), -1);
    // A .restore file of 4096 garbage bytes, backdated an hour, stands beside the shut-down
    // database as an interrupted restore would leave it.
    const QString stale = db.path() + ".restore";
    QFile file(stale);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();

    QString error;
    // Recovery is expected to bring the database back online with its data and to delete the
    // leftover.
    QVERIFY2(RecoverInterruptedRestore(db.path(), &error), qPrintable(error));
    QCOMPARE(markerCountIn(db.path()), 1);
    QCOMPARE(leftoversBeside(db.path()), QStringList());
}

void TestBackup::backupWindow()
{
    // ScriptedPrompter records every message the window shows, in order.
    ScriptedPrompter prompter;
    TestDatabase db;
    CurrentDatabasePath() = db.path();
    // An existing 001 file makes the window propose 002.
    makeFiles(backupFolder(), {"Quorix20240315001.fbk"});
    TfrmBackup window({&db.connection()});
    window.show();
    QCOMPARE(window.windowTitle(), QString("Quorix - Database Backup"));
    QCOMPARE(window.property("helpContext").toInt(), 518);
    QCOMPARE(window.databaseEdit()->text(), db.path());
    const QString expected = QDir(backupFolder()).filePath("Quorix20240315002.fbk");
    QCOMPARE(window.backupEdit()->text(), expected);

    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    QCOMPARE(prompter.texts(), QStringList{"De database backup is gereed."});
    QVERIFY(QFileInfo(expected).size() > 0);
    // After one successful backup, Start is disabled and Close stays enabled. The shared
    // connection stays open, and the data is unchanged.
    QVERIFY(!window.startButton()->isEnabled());
    QVERIFY(window.closeButton()->isEnabled());
    QVERIFY(db.connection().isOpen());
    QCOMPARE(markerCount(db.connection()), 0);
}

void TestBackup::backupWindowWithoutBackupFolder()
{
    ScriptedPrompter prompter;
    TestDatabase db;
    CurrentDatabasePath() = db.path();
    // An empty backup folder leaves the backup edit empty. Start must then show a single warning
    // and disable itself.
    Ini().database.backupMap.clear();
    TfrmBackup window({&db.connection()});
    window.show();
    QCOMPARE(window.backupEdit()->text(), QString());
    QTest::mouseClick(window.startButton(), Qt::LeftButton);
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(prompter.shown().first().kind, ScriptedPrompter::Kind::Warning);
    QVERIFY(prompter.lastText().startsWith("De database backup is niet gelukt.\n\nEr is geen backupmap ingesteld"));
    QVERIFY(!window.startButton()->isEnabled());
    QVERIFY(db.connection().isOpen());
}

void TestBackup::restoreWindow_data()
{
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("yes restores") << true;
    QTest::newRow("no leaves everything") << false;
}

void TestBackup::restoreWindow()
{
    QFETCH(bool, overwrite);
    ScriptedPrompter prompter;
    // The prepared answer goes to the overwrite question. With Yes, a second message reports
    // completion.
    prompter.answer(overwrite ? PromptAnswer::Yes : PromptAnswer::No);
    TestDatabase db;
    CurrentDatabasePath() = db.path();
    // Only 002 is a real backup with the marker; 001 is an empty file. The combo must list both
    // and preselect the newest.
    QString newest = QDir(backupFolder()).filePath("Quorix20240315002.fbk");
    insertMarker(db.connection());
    QVERIFY(BackupDatabase(db.path(), newest));
    deleteMarker(db.connection());
    makeFiles(backupFolder(), {"Quorix20240315001.fbk"});

    TfrmRestore window({&db.connection()});
    window.show();
    QCOMPARE(window.windowTitle(), QString("Quorix - Backup terugzetten"));
    QCOMPARE(window.property("helpContext").toInt(), 519);
    QCOMPARE(window.backupCombo()->count(), 2);
    QCOMPARE(window.backupCombo()->currentText(), QString("Quorix20240315002.fbk"));

    QTest::mouseClick(window.restoreButton(), Qt::LeftButton);
    const QStringList texts = prompter.texts();
    QCOMPARE(texts.size(), overwrite ? 2 : 1);
    QVERIFY2(texts.first().startsWith("Het opgegeven database bestand bestaat reeds, wilt u dit overschrijven?\n\n"
                                      "De backup bevat:\n"),
             qPrintable(texts.first()));
    QVERIFY(texts.first().contains("De database bevat nu:\n"));
    if (overwrite)
        QCOMPARE(texts.last(), QString("De database restore is gereed."));
    QCOMPARE(window.restored(), overwrite);
    // After a restore, the restore button is disabled. After No, it stays enabled for another try.
    QCOMPARE(window.restoreButton()->isEnabled(), !overwrite);
    QVERIFY(window.closeButton()->isEnabled());
    QVERIFY(db.connection().isOpen());
    QCOMPARE(markerCount(db.connection()), overwrite ? 1 : 0);
}

void TestBackup::restoreWindowWithoutBackups()
{
    TestDatabase db;
    CurrentDatabasePath() = db.path();
    TfrmRestore window({&db.connection()});
    window.show();
    // With no backups in the folder, the combo is empty and restoring is disabled.
    QCOMPARE(window.backupCombo()->count(), 0);
    QVERIFY(!window.restoreButton()->isEnabled());
}

void TestBackup::restoreCommandClosesWindowsFirstAndRereads_data()
{
    QTest::addColumn<bool>("windowKeepsWork");
    QTest::newRow("windows close: restored and read again") << false;
    QTest::newRow("a window keeps its work: nothing restored") << true;
}

void TestBackup::restoreCommandClosesWindowsFirstAndRereads()
{
    QFETCH(bool, windowKeepsWork);
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes);
    TestDatabase db;
    const QString backupFile = backupWithMarker(db, backupFolder());
    // met-marker.fbk is renamed into the dated series so the restore dialog opened by the command
    // offers it.
    QFile::rename(backupFile, QDir(backupFolder()).filePath("Quorix20240315001.fbk"));
    deleteMarker(db.connection());
    // The test's connection is closed, because the data modules below open their own connections
    // to the same file.
    db.close();
    CurrentDatabasePath() = db.path();

    TdmSysteem systeem;
    TdmGebruikers gebruikers;
    TdmToegang toegang(systeem);
    QVERIFY(systeem.dbleden.open(db.params()));
    QVERIFY(toegang.dbLedenToegang.open(db.params()));
    // Logs in as beheerder with an empty password. The CommandManager below asks toegang for
    // rights per category, so actRestore is enabled only for a user with access.
    QVERIFY(toegang.IsAuthorizationAvailable().has_value() && toegang.LoginUser("beheerder", "") >= 0);
    CommandManager commands([&toegang](const QString &category) { return toegang.HasRight(category); });
    TMainForm mainForm(commands);
    WireCoreCommands(commands, mainForm);
    commands.updateStates();
    QVERIFY(commands.action("actRestore")->isEnabled());
    QVERIFY(systeem.ibcdsAppInstellingen.open());
    const int settingsBefore = systeem.ibcdsAppInstellingen.recordCount();
    // QPointer becomes null once the sub-window is deleted, which shows whether the command closed
    // it.
    QPointer<QMdiSubWindow> child = mainForm.mdiArea()->addSubWindow(new WindowWithWork(windowKeepsWork));
    child->show();

    bool dialogShown = false;
    if (!windowKeepsWork)
        whenModalShown([&dialogShown](QWidget *dialog) {
            auto *restore = qobject_cast<TfrmRestore *>(dialog);
            dialogShown = restore != nullptr;
            if (restore)
                QTest::mouseClick(restore->restoreButton(), Qt::LeftButton);
            dialog->close();
        });
    commands.execute("actRestore");

    QCOMPARE(dialogShown, !windowKeepsWork);
    QCOMPARE(child.isNull(), !windowKeepsWork);
    QVERIFY(systeem.dbleden.isOpen());
    QCOMPARE(markerCount(systeem.dbleden), windowKeepsWork ? 0 : 1);
    // The settings data set must have been read again: the restored marker row adds one record.
    QCOMPARE(systeem.ibcdsAppInstellingen.recordCount(), settingsBefore + (windowKeepsWork ? 0 : 1));
    // A window that kept its work is still open and is deleted here.
    if (child)
        delete child.data();
}

void TestBackup::commandLine()
{
    TestDatabase db;
    insertMarker(db.connection());
    db.close();
    const QString iniPath = scratch->filePath("Quorix.ini");
    QFile ini(iniPath);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The ini file gives the child process the database and the backup folder.
    ini.write(QString("[Database]\nDatabase=%1\nBackupMap=%2\n").arg(db.path(), backupFolder()).toUtf8());
    ini.close();

    // The program runs on the real clock.
    const QString first =
        QDir(backupFolder()).filePath("Quorix" + QDate::currentDate().toString("yyyyMMdd") + "001.fbk");
    CliRun run = RunQuorixCli(iniPath, {"backup"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY2(run.output.contains(first), qPrintable(run.output + run.errors));
    QVERIFY(QFileInfo(first).size() > 0);

    QVERIFY(db.reopen());
    deleteMarker(db.connection());
    db.close();
    // --yes answers the question. The output is expected to show the backup summary and the name
    // of the kept -vervangen- copy.
    run = RunQuorixCli(iniPath, {"restore", "--yes", first});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY2(run.output.contains("De backup bevat:"), qPrintable(run.output));
    QVERIFY2(run.output.contains("-vervangen-"), qPrintable(run.output));
    QCOMPARE(markerCountIn(db.path()), 1);

    // A backup path that does not exist gives exit code 1 and an error that names the file.
    run = RunQuorixCli(iniPath, {"restore", "--yes", scratch->filePath("bestaat-niet.fbk")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.errors.contains("bestaat-niet.fbk"));
}

void TestBackup::commandLineRefusesAnEmptyTarget()
{
    TestDatabase db;
    db.close();
    const QString iniPath = scratch->filePath("Quorix.ini");
    writeIniFile(iniPath, QString("[Database]\nDatabase=%1\nBackupMap=%2\n").arg(db.path(), backupFolder()));
    QStringList seven;
    for (int day = 1; day <= 7; ++day)
        seven.append(QString("Quorix202403%1001.fbk").arg(day, 2, 10, QChar('0')));
    makeFiles(backupFolder(), seven);

    // An explicit empty --to must be rejected with exit code 2. The seven files are left
    // untouched, so no pruning ran.
    const CliRun run = RunQuorixCli(iniPath, {"backup", "--to", ""});
    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.errors.contains("--to"), qPrintable(run.errors));
    QCOMPARE(filesIn(backupFolder()), seven);
}

void TestBackup::commandLineRestoreAsksOrNeedsYes()
{
    TestDatabase db;
    const QString backupFile = backupWithMarker(db, backupFolder());
    deleteMarker(db.connection());
    db.close();
    const QString iniPath = scratch->filePath("Quorix.ini");
    writeIniFile(iniPath, QString("[Database]\nDatabase=%1\nBackupMap=%2\n").arg(db.path(), backupFolder()));

    // Without --yes, the summary is printed but nothing is restored: exit code 1, the error
    // mentions --yes, and no .restore files remain.
    CliRun run = RunQuorixCli(iniPath, {"restore", backupFile});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains("--yes"), qPrintable(run.errors));
    QVERIFY2(run.output.contains("De database bevat nu:"), qPrintable(run.output));
    QCOMPARE(markerCountIn(db.path()), 0);
    QCOMPARE(leftoversBeside(db.path()), QStringList());

    run = RunQuorixCli(iniPath, {"restore", "--yes", backupFile});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(markerCountIn(db.path()), 1);
}

void TestBackup::createDatabaseRecordsOnlyWhenAsked()
{
    TestDatabase db;
    db.close();
    const QString iniPath = scratch->filePath("Quorix.ini");
    const QString before = QString("[Database]\nDatabase=%1\nBackupMap=%2\n").arg(db.path(), backupFolder());
    writeIniFile(iniPath, before);
    // Reads the ini file back; it returns an empty string when the file cannot be opened.
    const auto iniText = [&iniPath] {
        QFile file(iniPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };

    const QString empty = scratch->filePath("leeg.fdb");
    CliRun run = RunQuorixCli(iniPath, {"create-database", empty});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(QFileInfo::exists(empty));
    // Without --record, the ini text must stay exactly as before. The output must name the ini
    // path and suggest --record.
    QCOMPARE(iniText(), before);
    QVERIFY2(run.output.contains(iniPath) && run.output.contains("--record"), qPrintable(run.output));

    const QString recorded = scratch->filePath("nieuw.fdb");
    run = RunQuorixCli(iniPath, {"create-database", "--record", recorded});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(iniText().contains("Database=" + recorded));
    QVERIFY2(run.output.contains(iniPath), qPrintable(run.output));

    const QString newIni = scratch->filePath("nieuw/Quorix.ini");
    QDir().mkpath(scratch->filePath("nieuw"));
    const QString third = scratch->filePath("derde.fdb");
    // The ini path points into a folder that holds no ini file yet; the output must still name it.
    run = RunQuorixCli(newIni, {"create-database", third});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY2(run.output.contains(newIni), qPrintable(run.output));
}

void TestBackup::serverMode_data()
{
    QTest::addColumn<QString>("form");
    // %1 takes the server port and %2 the database path.
    QTest::newRow("host/port:path") << "127.0.0.1/%1:%2";
    QTest::newRow("inet://host:port/path") << "inet://127.0.0.1:%1/%2";
}

// The same work through a Firebird server of the test's own: on a server the
// files are named as the server sees them and moved by the server alone.
void TestBackup::serverMode()
{
    QFETCH(QString, form);
    FirebirdServer server;
    QString whyNot;
    if (!server.start(&whyNot))
        QSKIP(qPrintable(whyNot));

    // BackupDatabase and RestoreDatabase get only the connection string, so the server's password
    // is also put in the global settings.
    Ini().database.password = server.password();
    const QString databaseFile = TestDatabase::copyTemplateTo(scratch->filePath("server.fdb"));
    ConnectionParams params;
    params.database = form.arg(server.port()).arg(databaseFile);
    params.password = server.password();
    auto connection = std::make_unique<Connection>();
    QString error;
    QVERIFY2(connection->open(params, &error), qPrintable(error));
    insertMarker(*connection);
    QString backupFile = QDir(backupFolder()).filePath("server.fbk");
    QVERIFY(QDir().mkpath(backupFolder()));
    // The backup file must get the same owner-only permissions as with a local database.
    QVERIFY2(BackupDatabase(params.database, backupFile, nullptr, &error), qPrintable(error));
    QCOMPARE(QFile::permissions(backupFile) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    deleteMarker(*connection);

    // The test's own connection is still open, so the server restore must refuse. Resetting the
    // pointer closes the connection, and the retry succeeds.
    RestoreOutcome outcome = RestoreDatabase(backupFile, params.database, RestoreOptions());
    QVERIFY(!outcome.ok);
    QVERIFY2(outcome.error.contains("nog in gebruik"), qPrintable(outcome.error));
    connection.reset();
    outcome = RestoreDatabase(backupFile, params.database, RestoreOptions());
    QVERIFY2(outcome.ok, qPrintable(outcome.error));
    connection = std::make_unique<Connection>();
    QVERIFY2(connection->open(params, &error), qPrintable(error));
    QCOMPARE(markerCount(*connection), 1);
    // Leftovers are looked for beside the real file, not the connection string, because only the
    // file path names a folder.
    QCOMPARE(leftoversBeside(databaseFile), QStringList());
    QVERIFY2(QFileInfo::exists(outcome.keptCopy), qPrintable(outcome.keptCopy));
    connection.reset();
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
