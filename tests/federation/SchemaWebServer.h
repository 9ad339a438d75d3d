/*
 * Serves fixed bodies over HTTP from one QTcpServer on a free loopback port. serve fills the
 * path-to-body table and url gives the base address. Each connection's readyRead runs answer,
 * which gathers bytes per socket until the header ends, then writes one response and closes. Pages
 * must be registered before the code under test fetches them. requested keeps every asked path in
 * order, duplicates included.
 */
#pragma once

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

// A schema web site for tests, on 127.0.0.1 only: answers GET requests for
// the paths it was given, 404 for anything else, and records what was asked.
class SchemaWebServer : public QObject
{
public:
    SchemaWebServer()
    {
        // Port 0 lets the system pick a free port, which url() reads back with serverPort().
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()); }
    void serve(const QString &path, const QByteArray &body) { pages.insert(path, body); }
    QStringList requested;

private:
    void answer(QTcpSocket *socket)
    {
        buffers[socket] += socket->readAll();
        if (!buffers[socket].contains("\r\n\r\n"))
            return;
        // take drops the socket's buffer. The path is the second space-separated word of the first
        // line, so 'GET /schemas/testbond/ HTTP/1.1' gives '/schemas/testbond/'.
        const QList<QByteArray> requestLine = buffers.take(socket).split('\n').first().split(' ');
        const QString path = QString::fromLatin1(requestLine.value(1));
        requested << path;
        const bool found = pages.contains(path);
        const QByteArray body = found ? pages.value(path) : QByteArray("not found");
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                      QByteArray("Content-Type: text/html\r\nConnection: close\r\nContent-Length: ") +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer server;
    QHash<QString, QByteArray> pages;
    QHash<QTcpSocket *, QByteArray> buffers;
};
