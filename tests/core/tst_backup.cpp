#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "core/DmSysteem.h"
#include "core/ui/BackupDlg.h"
#include "shared/Backup.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

namespace {

const QDate fixedToday(2024, 3, 15);
constexpr int markerId = 900001;

void makeFiles(const QString &folder, const QStringList &names)
{
    QDir().mkpath(folder);
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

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
    return QueryValue(connection, "SELECT COUNT(*) FROM INSTELLINGEN WHERE INSTELLINGEN_ID = ?", {markerId}).toInt();
}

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
    insertMarker(db.connection());
    QString backupFile = QDir(folder).filePath("met-marker.fbk");
    QString error;
    if (!BackupDatabase(db.path(), backupFile, nullptr, &error))
        qWarning("%s", qPrintable(error));
    return backupFile;
}

QStringList leftoversBeside(const QString &databaseFile)
{
    const QFileInfo info(databaseFile);
    return QDir(info.absolutePath()).entryList({info.fileName() + ".restore*"}, QDir::Files);
}

// Whether the process has the file open: it is then attached to the database.
bool hasFileOpen(qint64 processId, const QString &path)
{
    const QDir descriptors(QString("/proc/%1/fd").arg(processId));
    for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::Files | QDir::System))
        if (descriptor.symLinkTarget() == path)
            return true;
    return false;
}

struct CliRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

CliRun runCli(const QString &iniPath, const QStringList &arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("QUORIX_BIN_DIR") + "/quorix-cli", QStringList{"--ini", iniPath} + arguments);
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

const QString serverProgram = "/usr/sbin/firebird";
const QString serverPasswordFile = "/etc/firebird/3.0/SYSDBA.password";

QString sysdbaPassword()
{
    QFile file(serverPasswordFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QRegularExpressionMatch match =
        QRegularExpression("^ISC_PASSWORD=\"?([^\"\n]*)", QRegularExpression::MultilineOption)
            .match(QString::fromUtf8(file.readAll()));
    return match.captured(1);
}

bool acceptsConnections(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

} // namespace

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
    void restoreBringsBackADeletedRow();
    void restoreRefusesWhileConnected_data();
    void restoreRefusesWhileConnected();
    void restoreOfABrokenBackupChangesNothing();
    void backupWindow();
    void backupWindowWithoutBackupFolder();
    void restoreWindow_data();
    void restoreWindow();
    void restoreWindowWithoutBackups();
    void commandLine();
    void serverMode();

private:
    std::unique_ptr<QTemporaryDir> scratch;
    QString backupFolder() const { return scratch->filePath("backups"); }
};

void TestBackup::init()
{
    scratch = std::make_unique<QTemporaryDir>();
    SetToday(fixedToday);
    Ini() = IniSettings();
    Ini().database.backupMap = backupFolder();
}

void TestBackup::cleanup()
{
    SetToday(QDate());
    Ini() = IniSettings();
    CurrentDatabasePath().clear();
    scratch.reset();
}

void TestBackup::nextBackupFileName_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("readOnly");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QStringList>("toRemove");

    const QStringList seven = {"Quorix20240301001.fbk", "Quorix20240302001.fbk", "Quorix20240303001.fbk",
                               "Quorix20240304001.fbk", "Quorix20240305001.fbk", "Quorix20240306001.fbk",
                               "Quorix20240307001.fbk"};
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
    QTest::newRow("other names are not ours")
        << QStringList{"Quorix20240315001.fbk", "zz-handmatig.fbk", "notities.txt", "Quorix2024031500.fbk"}
        << QStringList() << "Quorix20240315002.fbk" << QStringList();
    QTest::newRow("read-only backups are kept and not counted")
        << seven.mid(1) << QStringList{"Quorix20240101001.fbk", "Quorix20240315004.fbk"} << "Quorix20240315001.fbk"
        << QStringList();
    QTest::newRow("a later date does not block today")
        << QStringList{"Quorix20250101001.fbk"} << QStringList() << "Quorix20240315001.fbk" << QStringList();
}

void TestBackup::nextBackupFileName()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, readOnly);
    QFETCH(QString, next);
    QFETCH(QStringList, toRemove);
    makeFiles(backupFolder(), present + readOnly);
    for (const QString &name : readOnly)
        QFile::setPermissions(QDir(backupFolder()).filePath(name), QFile::ReadOwner);

    const NextBackup result = NextBackupFileName(backupFolder());
    QCOMPARE(result.path, QDir(backupFolder()).filePath(next));
    QStringList removedNames;
    for (const QString &path : result.filesToRemove)
        removedNames.append(QFileInfo(path).fileName());
    QCOMPARE(removedNames, toRemove);
}

void TestBackup::pruningOnlyAfterSuccess_data()
{
    QTest::addColumn<int>("present");
    QTest::addColumn<bool>("databaseExists");
    QTest::addColumn<int>("removed");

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
    const QString database = databaseExists ? db.path() : scratch->filePath("bestaat-niet.fdb");
    QCOMPARE(BackupDatabase(database, backupFile, &removedFiles, &error), databaseExists);

    QCOMPARE(backupFile, QDir(backupFolder()).filePath("Quorix20240315001.fbk"));
    QCOMPARE(removedFiles.size(), removed);
    QStringList expected = names.mid(removed);
    if (databaseExists)
        expected.append("Quorix20240315001.fbk");
    else
        QVERIFY(error.contains(database));
    QCOMPARE(filesIn(backupFolder()), expected);
}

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

void TestBackup::restoreBringsBackADeletedRow()
{
    TestDatabase db;
    const QString backupFile = backupWithMarker(db, backupFolder());
    deleteMarker(db.connection());
    const auto permissions = QFile::permissions(db.path());
    db.close();

    QString error;
    QVERIFY2(RestoreDatabase(backupFile, db.path(), &error), qPrintable(error));
    QVERIFY(db.reopen());
    QCOMPARE(markerCount(db.connection()), 1);
    QCOMPARE(QueryValue(db.connection(), "SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt(), 16384);
    QCOMPARE(QFile::permissions(db.path()), permissions);
    QCOMPARE(leftoversBeside(db.path()), QStringList());
}

void TestBackup::restoreRefusesWhileConnected_data()
{
    QTest::addColumn<bool>("otherProgram");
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
        QTRY_VERIFY_WITH_TIMEOUT(hasFileOpen(isql.processId(), db.path()), 30000);
    }

    QString error;
    QVERIFY(!RestoreDatabase(backupFile, db.path(), &error));
    QVERIFY2(error.contains("nog in gebruik"), qPrintable(error));
    QCOMPARE(leftoversBeside(db.path()), QStringList());

    if (otherProgram) {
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
    file.write(QByteArray(4096, 'x'));
    file.close();

    QString error;
    QVERIFY(!RestoreDatabase(brokenBackup, db.path(), &error));
    QVERIFY(error.contains(brokenBackup));
    QCOMPARE(leftoversBeside(db.path()), QStringList());
    QVERIFY(db.reopen());
    QCOMPARE(markerCount(db.connection()), 1);
}

void TestBackup::backupWindow()
{
    ScriptedPrompter prompter;
    TestDatabase db;
    CurrentDatabasePath() = db.path();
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
    prompter.answer(overwrite ? PromptAnswer::Yes : PromptAnswer::No);
    TestDatabase db;
    CurrentDatabasePath() = db.path();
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
    QStringList expected{"Het opgegeven database bestand bestaat reeds, wilt u dit overschrijven?"};
    if (overwrite)
        expected.append("De database restore is gereed.");
    QCOMPARE(prompter.texts(), expected);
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
    QCOMPARE(window.backupCombo()->count(), 0);
    QVERIFY(!window.restoreButton()->isEnabled());
}

void TestBackup::commandLine()
{
    TestDatabase db;
    insertMarker(db.connection());
    db.close();
    const QString iniPath = scratch->filePath("Quorix.ini");
    QFile ini(iniPath);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QString("[Database]\nDatabase=%1\nBackupMap=%2\n").arg(db.path(), backupFolder()).toUtf8());
    ini.close();

    // The program runs on the real clock.
    const QString first =
        QDir(backupFolder()).filePath("Quorix" + QDate::currentDate().toString("yyyyMMdd") + "001.fbk");
    CliRun run = runCli(iniPath, {"backup"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY2(run.output.contains(first), qPrintable(run.output + run.errors));
    QVERIFY(QFileInfo(first).size() > 0);

    QVERIFY(db.reopen());
    deleteMarker(db.connection());
    db.close();
    run = runCli(iniPath, {"restore", first});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(markerCountIn(db.path()), 1);

    run = runCli(iniPath, {"restore", scratch->filePath("bestaat-niet.fbk")});
    QCOMPARE(run.exitCode, 1);
    QVERIFY(run.errors.contains("bestaat-niet.fbk"));
}

// The same work through a Firebird server, started here. It runs as root,
// like the test, so that it can open the files, and listens on 127.0.0.1
// only: that is set for the standard port in its configuration.
void TestBackup::serverMode()
{
    if (!QFileInfo::exists(serverProgram))
        QSKIP("the Firebird server (package firebird3.0-server) is not installed");
    if (geteuid() != 0)
        QSKIP("starting the Firebird server and reading its SYSDBA password needs root");
    const QString password = sysdbaPassword();
    if (password.isEmpty())
        QSKIP("the SYSDBA password of the Firebird server is not in /etc/firebird/3.0/SYSDBA.password");
    const quint16 port = 3050;
    if (acceptsConnections(port))
        QSKIP("port 3050 on 127.0.0.1 is taken, by a Firebird server started elsewhere");
    QProcess server;
    server.start(serverProgram, {});
    QVERIFY(server.waitForStarted());
    if (!QTest::qWaitFor([&] { return acceptsConnections(port); }, 10000))
        QSKIP("the Firebird server did not start on 127.0.0.1");

    Ini().database.password = password;
    const QString databaseFile = TestDatabase::copyTemplateTo(scratch->filePath("server.fdb"));
    ConnectionParams params;
    params.database = "127.0.0.1:" + databaseFile;
    params.password = password;
    auto connection = std::make_unique<Connection>();
    QString error;
    QVERIFY2(connection->open(params, &error), qPrintable(error));
    insertMarker(*connection);
    QString backupFile = QDir(backupFolder()).filePath("server.fbk");
    QVERIFY(QDir().mkpath(backupFolder()));
    QVERIFY2(BackupDatabase(params.database, backupFile, nullptr, &error), qPrintable(error));
    deleteMarker(*connection);

    QVERIFY(!RestoreDatabase(backupFile, params.database, &error));
    QVERIFY2(error.contains("nog in gebruik"), qPrintable(error));
    connection.reset();
    QVERIFY2(RestoreDatabase(backupFile, params.database, &error), qPrintable(error));
    connection = std::make_unique<Connection>();
    QVERIFY2(connection->open(params, &error), qPrintable(error));
    QCOMPARE(markerCount(*connection), 1);
    QCOMPARE(leftoversBeside(databaseFile), QStringList());
    connection.reset();

    // Its files are scratch: no need to wait for an orderly shutdown.
    server.kill();
    QVERIFY(server.waitForFinished(10000));
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
