/*
 * Starts a private Firebird 3.0 server for tests. start checks that the server program exists and
 * that the test runs as root, then picks a free loopback port. prepareRoot builds a root folder in
 * a temporary directory: links to the installed plug-ins, copied configuration and security
 * database, and a generated firebird.conf. setPassword then sets SYSDBA's password with isql-fb.
 * Last, the server is launched and polled until its port accepts connections. isql-fb and the
 * server both get FIREBIRD and FIREBIRD_LOCK pointing at this root, so the steps must run in that
 * order; stop, also called by the destructor, kills the process.
 */
#include "FirebirdServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <unistd.h>

namespace {

const QString serverProgram = QStringLiteral("/usr/sbin/firebird");
// The installed server's own folder: plug-ins, character sets, messages.
QString installedRoot()
{
    // Goes through each folder under /usr/lib and takes the first whose firebird/3.0 has a plugins
    // folder; the empty result makes prepareRoot fail with a reason.
    for (const QString &arch : QDir(QStringLiteral("/usr/lib")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString candidate = QStringLiteral("/usr/lib/%1/firebird/3.0").arg(arch);
        if (QFileInfo::exists(candidate + QStringLiteral("/plugins")))
            return candidate;
    }
    return QString();
}
const QString installedConfig = QStringLiteral("/etc/firebird/3.0");
const QString installedSecurityDatabase = QStringLiteral("/var/lib/firebird/3.0/system/security3.fdb");
constexpr int startMilliseconds = 20000;

quint16 freePort()
{
    // Listening on port 0 lets the system choose an unused port, read back before the probe closes
    // on return; 0 means no port could be had.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool acceptsConnections(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // Each attempt waits at most 200 ms, so the polling in start stays responsive.
    return socket.waitForConnected(200);
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

FirebirdServer::~FirebirdServer()
{
    stop();
}

bool FirebirdServer::prepareRoot(QString *whyNot)
{
    const QDir dir(root.path());
    const QString installed = installedRoot();
    if (installed.isEmpty()) {
        *whyNot = QStringLiteral("the Firebird plug-in folder was not found under /usr/lib");
        return false;
    }
    // A name missing from the installed folder is skipped, but a link that cannot be made stops
    // the whole preparation.
    for (const QString &name : {QStringLiteral("plugins"), QStringLiteral("intl"), QStringLiteral("UDF"),
                                QStringLiteral("lib"), QStringLiteral("firebird.msg")})
        if (QFileInfo::exists(installed + u'/' + name) && !QFile::link(installed + u'/' + name, dir.filePath(name))) {
            *whyNot = QStringLiteral("cannot link %1 into the server's folder").arg(name);
            return false;
        }
    // A failure to copy either of these two files is ignored.
    for (const QString &name : {QStringLiteral("plugins.conf"), QStringLiteral("fbtrace.conf")})
        QFile::copy(installedConfig + u'/' + name, dir.filePath(name));
    const QString security = dir.filePath(QStringLiteral("security3.fdb"));
    // The security database is copied rather than linked, so setPassword's ALTER USER changes only
    // this server's copy.
    if (!QFile::copy(installedSecurityDatabase, security)) {
        *whyNot = QStringLiteral("cannot copy the security database %1").arg(installedSecurityDatabase);
        return false;
    }
    QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner);
    // The lock folder must exist before FIREBIRD_LOCK points the engine at it.
    QDir().mkpath(dir.filePath(QStringLiteral("lock")));
    // For port 40123 the file begins "RemoteServicePort = 40123", binds to loopback only, and
    // names the copied security database.
    const QByteArray config = QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\n"
                                             "SecurityDatabase = %2\nServerMode = Super\n")
                                  .arg(serverPort)
                                  .arg(security)
                                  .toUtf8();
    // The alias security.db names the copy and switches off remote access to it.
    const QByteArray aliases =
        QStringLiteral("security.db = %1\n{\n  RemoteAccess = false\n}\n").arg(security).toUtf8();
    if (!writeFile(dir.filePath(QStringLiteral("firebird.conf")), config) ||
        !writeFile(dir.filePath(QStringLiteral("databases.conf")), aliases)) {
        *whyNot = QStringLiteral("cannot write the server's configuration");
        return false;
    }
    return true;
}

// The copied security database gets a SYSDBA password of this server's own,
// set by the embedded engine under the server's configuration.
bool FirebirdServer::setPassword(QString *whyNot)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty()) {
        *whyNot = QStringLiteral("isql-fb (package firebird3.0-utils) is not installed");
        return false;
    }
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), root.path());
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), QDir(root.path()).filePath(QStringLiteral("lock")));
    process.setProcessEnvironment(environment);
    process.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                         QDir(root.path()).filePath(QStringLiteral("security3.fdb"))});
    // The statement goes in on standard input; closing the write channel ends isql's input so that
    // it can exit.
    process.write(QStringLiteral("ALTER USER SYSDBA PASSWORD '%1';\nCOMMIT;\n").arg(password()).toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(startMilliseconds) || process.exitCode() != 0) {
        *whyNot = QStringLiteral("cannot set the server's SYSDBA password: %1")
                      .arg(QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    return true;
}

bool FirebirdServer::start(QString *whyNot)
{
    if (!QFileInfo::exists(serverProgram)) {
        *whyNot = QStringLiteral("the Firebird server (package firebird3.0-server) is not installed");
        return false;
    }
    if (geteuid() != 0) {
        *whyNot = QStringLiteral("the test's own Firebird server must run as root to open the test's files");
        return false;
    }
    // The port is chosen before prepareRoot because firebird.conf is written with it.
    serverPort = freePort();
    // Short-circuit order matters: the port and the folder must exist before prepareRoot, and
    // prepareRoot must succeed before setPassword.
    if (!root.isValid() || serverPort == 0 || !prepareRoot(whyNot) || !setPassword(whyNot))
        return false;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("FIREBIRD"), root.path());
    environment.insert(QStringLiteral("FIREBIRD_LOCK"), QDir(root.path()).filePath(QStringLiteral("lock")));
    server.setProcessEnvironment(environment);
    // Merging the channels lets the failure message below show everything the server printed.
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(serverProgram, {});
    // A started process is not yet a listening server; qWaitFor polls the port for up to 20 s
    // while still processing events.
    if (!server.waitForStarted(startMilliseconds) ||
        !QTest::qWaitFor([this] { return acceptsConnections(serverPort); }, startMilliseconds)) {
        *whyNot = QStringLiteral("the Firebird server did not start on 127.0.0.1:%1: %2")
                      .arg(serverPort)
                      .arg(QString::fromLocal8Bit(server.readAll()));
        // Kills a server that started but never listened, so a failed start leaves no process
        // behind.
        stop();
        return false;
    }
    return true;
}

void FirebirdServer::stop()
{
    // A process that is not running needs nothing, so a call after an earlier stop does nothing.
    if (server.state() == QProcess::NotRunning)
        return;
    // Its files are scratch: no need to wait for an orderly shutdown.
    server.kill();
    server.waitForFinished(10000);
}

QString FirebirdServer::databaseName(const QString &file) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(serverPort).arg(file);
}
