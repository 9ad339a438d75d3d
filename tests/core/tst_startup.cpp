/*
 * Checks program start-up from outside. Most cases run the built quorix binary as a child process
 * with an INI file in a temporary folder, and judge it by its exit code, its standard error and
 * the folder's files. The single-instance and intro-window cases create SingleInstance and
 * TIntroDlg objects inside the test process instead. The child gets the temporary folder as
 * XDG_RUNTIME_DIR and no QUORIX_INI, so the --ini argument is its settings source. writeIni writes
 * a one-key INI file, and hasFileOpen watches /proc to see when the child has opened the database.
 */
#include "TestDatabase.h"

#include "core/ui/IntroDlg.h"
#include "shared/ui/SingleInstance.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

struct ProgramRun
{
    // Stays -1 in the default result that runQuorix returns when it stops waiting.
    int exitCode = -1;
    QString errorOutput;
};

// Runs the real program offscreen and unattended, with its own runtime
// folder so that it does not meet another running instance.
ProgramRun runQuorix(const QStringList &arguments, const QString &runtimeDir)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", runtimeDir);
    // Removed so that a value in the test's own environment does not reach the child.
    env.remove("QUORIX_INI");
    process.setProcessEnvironment(env);
    // --unattended always comes first; the binary is looked up in the folder named by
    // QUORIX_BIN_DIR.
    process.start(qEnvironmentVariable("QUORIX_BIN_DIR") + "/quorix", QStringList{"--unattended"} + arguments);
    // Waits at most 60 seconds; on timeout the result carries exit code -1 and empty output.
    if (!process.waitForFinished(60000))
        return {};
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardError())};
}

void writeIni(const QString &path, const QString &database)
{
    QFile file(path);
    // A failing QVERIFY returns only from this helper; the failure is recorded, but the calling
    // test goes on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Writes a [Database] section whose Database key holds the given text unchanged, including an
    // empty text.
    file.write("[Database]\nDatabase=" + database.toUtf8() + "\n");
}

// Whether the process has the file open: it is then attached to the database.
bool hasFileOpen(qint64 processId, const QString &path)
{
    // Linux only: every entry under /proc/<pid>/fd is a symlink to a file the process holds open,
    // and its target is compared as an exact string with path.
    const QDir descriptors(QString("/proc/%1/fd").arg(processId));
    for (const QFileInfo &descriptor : descriptors.entryInfoList(QDir::Files | QDir::System))
        if (descriptor.symLinkTarget() == path)
            return true;
    return false;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void failingStartShowsMessageAndChangesNothing_data();
    void failingStartShowsMessageAndChangesNothing();
    void startsOnTheDatabaseTheIniNames();
    void relativeDatabaseIsTakenFromTheIniFolder();
    void terminationSignalEndsTheProgram_data();
    void terminationSignalEndsTheProgram();
    void secondInstanceRaisesTheFirst();
    void introWindowModes();
};

void TestStartup::failingStartShowsMessageAndChangesNothing_data()
{
    QTest::addColumn<QString>("iniDatabase"); // null: no INI file at all
    // A null string means that no INI file is written, which differs from the next row's empty
    // name.
    QTest::newRow("no INI file") << QString();
    QTest::newRow("empty database name") << "";
    // "%1" is replaced by the temporary folder's path before writing.
    QTest::newRow("database file missing") << "%1/missing.fdb";
    QTest::newRow("folder instead of file") << "%1";
    QTest::newRow("unreachable server") << "127.0.0.1/1:%1/club.fdb";
}

void TestStartup::failingStartShowsMessageAndChangesNothing()
{
    QFETCH(QString, iniDatabase);
    QTemporaryDir dir;
    const QString ini = dir.filePath("Quorix.ini");
    // isNull rather than isEmpty, so that the empty-name row still writes a file.
    if (!iniDatabase.isNull())
        writeIni(ini, iniDatabase.contains("%1") ? iniDatabase.arg(dir.path()) : iniDatabase);
    // The file list, with Quorix.ini if it was written, is taken before the run; a failed start
    // must leave it unchanged.
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);

    const ProgramRun run = runQuorix({"--ini", ini}, dir.path());

    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.errorOutput.contains("Fout bij aanmaken van de connectie met de database."),
             qPrintable(run.errorOutput));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
}

void TestStartup::startsOnTheDatabaseTheIniNames()
{
    QTemporaryDir dir;
    const QString database = TestDatabase::copyTemplateTo(dir.filePath("club.fdb"));
    const QString ini = dir.filePath("Quorix.ini");
    writeIni(ini, database);
    const ProgramRun run = runQuorix({"--ini", ini}, dir.path());
    QCOMPARE(run.exitCode, 0);
    // Any "Fout" in standard error fails the test, even when the exit code is 0.
    QVERIFY2(!run.errorOutput.contains("Fout"), qPrintable(run.errorOutput));
}

void TestStartup::relativeDatabaseIsTakenFromTheIniFolder()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath("data"));
    TestDatabase::copyTemplateTo(dir.filePath("data/club.fdb"));
    const QString ini = dir.filePath("Quorix.ini");
    writeIni(ini, "data/club.fdb");
    // The program runs in the test's folder, not in the INI file's.
    QVERIFY(QDir::currentPath() != dir.path());
    const ProgramRun run = runQuorix({"--ini", ini}, dir.path());
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(!run.errorOutput.contains("Fout"), qPrintable(run.errorOutput));
}

void TestStartup::terminationSignalEndsTheProgram_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// With a person at the screen (not unattended): the program ends on the
// signal without asking anything.
void TestStartup::terminationSignalEndsTheProgram()
{
    QFETCH(int, signalNumber);
    QTemporaryDir dir;
    const QString database = TestDatabase::copyTemplateTo(dir.filePath("club.fdb"));
    const QString ini = dir.filePath("Quorix.ini");
    writeIni(ini, database);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.remove("QUORIX_INI");
    process.setProcessEnvironment(env);
    // Unlike runQuorix, this starts without --unattended.
    process.start(qEnvironmentVariable("QUORIX_BIN_DIR") + "/quorix", {"--ini", ini});
    QVERIFY(process.waitForStarted());
    // Polls for up to 60 seconds until the child holds the database file open, so the signal
    // arrives after the connection is made rather than during start-up.
    QTRY_VERIFY_WITH_TIMEOUT(hasFileOpen(process.processId(), database), 60000);

    ::kill(pid_t(process.processId()), signalNumber);
    const bool ended = process.waitForFinished(30000);
    if (!ended) {
        // The process is killed before the QVERIFY2 below, whose failure would return and leave it
        // running.
        process.kill();
        process.waitForFinished();
    }
    QVERIFY2(ended, "the program did not end on the signal");
    // A process ended by the signal itself would count as a crash exit, so NormalExit with code 0
    // means the program caught the signal and shut down on its own.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TestStartup::secondInstanceRaisesTheFirst()
{
    QTemporaryDir runtime;
    // The SingleInstance objects below use this process's environment, so this sets the runtime
    // folder for the rest of the process.
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    SingleInstance first("quorix-test");
    QVERIFY(first.claim());
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);
    SingleInstance second("quorix-test");
    QVERIFY(!second.claim());
    // QSignalSpy::wait runs the event loop for up to 5 seconds, so the first instance can take the
    // second one's request.
    QVERIFY(raised.wait(5000));
    SingleInstance other("quorix-other");
    // A different key is separate from the claimed one and can be claimed.
    QVERIFY(other.claim());
}

void TestStartup::introWindowModes()
{
    TIntroDlg loading(TIntroDlg::Mode::Loading);
    loading.show();
    QVERIFY(loading.loadingLabel()->isVisible());
    QVERIFY(!loading.closeButton()->isVisible());
    // The version must be three dot-separated numbers, such as "1.4.12", with nothing around them.
    QVERIFY(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(loading.versionLabel()->text()).hasMatch());

    TIntroDlg info(TIntroDlg::Mode::Info);
    info.show();
    QVERIFY(!info.loadingLabel()->isVisible());
    QVERIFY(info.closeButton()->isVisible());
    // The & marks the mnemonic letter, so it is part of the expected text.
    QCOMPARE(info.closeButton()->text(), QString("&Sluiten"));
    QTest::mouseClick(info.closeButton(), Qt::LeftButton);
    QVERIFY(!info.isVisible());
    QCOMPARE(info.size(), QSize(299, 230));
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
