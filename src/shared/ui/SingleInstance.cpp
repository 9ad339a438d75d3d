/*
 * Keeps one instance per key. claim() takes a lock file in the runtime folder, or the temp folder
 * when there is none. The first instance then serves a local socket named from the lock path. A
 * later start connects to it and sends "raise\n", which becomes raiseRequested.
 */
#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
constexpr int connectTimeoutMs = 1000;
const QByteArray raiseCommand = QByteArrayLiteral("raise\n");

QString serverNameFor(const QString &lockFile)
{
    // The first 16 hex digits of the SHA-1 of the lock path give a short name without path
    // characters. Both instances derive the same name from the same path.
    const QByteArray hash = QCryptographicHash::hash(lockFile.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("quorix-%1").arg(QString::fromLatin1(hash));
}
} // namespace

SingleInstance::SingleInstance(const QString &key, QObject *parent)
    : QObject(parent)
    , instanceKey(key)
{}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return QDir(folder).filePath(instanceKey + QStringLiteral(".lock"));
}

bool SingleInstance::claim()
{
    lock = std::make_unique<QLockFile>(lockPath());
    lock->setStaleLockTime(0);
    // A timeout of 0 means no waiting: a lock held by another process makes claim() fail at once.
    if (lock->tryLock(0)) {
        listen();
        return true;
    }
    askRunningInstanceToRaise();
    return false;
}

void SingleInstance::listen()
{
    const QString name = serverNameFor(lockPath());
    // Removes a server entry that an ended instance may have left, so listen() can take the name.
    QLocalServer::removeServer(name);
    server = new QLocalServer(this);
    // Only the same user may connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name))
        return;
    connect(server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith(raiseCommand.trimmed()))
                    emit raiseRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool SingleInstance::askRunningInstanceToRaise() const
{
    QLocalSocket socket;
    socket.connectToServer(serverNameFor(lockPath()));
    if (!socket.waitForConnected(connectTimeoutMs))
        return false;
    socket.write(raiseCommand);
    socket.waitForBytesWritten(connectTimeoutMs);
    socket.disconnectFromServer();
    return true;
}
