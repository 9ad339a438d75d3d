#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A Firebird server of the test's own: its own root folder (configuration,
// a copy of the security database with a SYSDBA password of its own, lock
// files) and a free port on 127.0.0.1. It runs as the test does (root in CI,
// so that it can open the test's files) and is stopped when destroyed.
class FirebirdServer
{
public:
    FirebirdServer() = default;
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // Starts the server; false with the reason when this machine cannot run
    // one (the package is missing, or the test does not run as root).
    bool start(QString *whyNot);
    void stop();

    quint16 port() const { return serverPort; }
    QString password() const { return QStringLiteral("proef-wachtwoord"); }
    // The database name by which a client reaches file through this server.
    QString databaseName(const QString &file) const;
    // A folder the server may write into, removed with it.
    QString folder() const { return root.path(); }

private:
    bool prepareRoot(QString *whyNot);
    bool setPassword(QString *whyNot);

    QTemporaryDir root;
    QProcess server;
    quint16 serverPort = 0;
};
