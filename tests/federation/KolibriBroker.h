/*
 * Runs an HTTP endpoint on a private thread for the federation tests: the constructor starts the
 * thread and blocks until run has bound a free port, and from then on run's event loop reads each
 * request, hands it to handle, and closes the connection after one reply. All state shared with
 * the test thread (port, mailbox, received requests, the answering callback and the drop position)
 * is read and written only under the mutex, and the test side gets copies. Requests to paths
 * starting with /Verzoek only fill the mailbox through the callback; a later /OpvragenPostbus
 * request takes the answers out one by one.
 */
#pragma once

#include "TestCertificates.h"

#include <QDomDocument>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>
#include <functional>

// The federation's message broker for tests, on 127.0.0.1 in a thread of its
// own (so that a quorix-cli run can talk to it while the test waits): it
// takes posted messages, checks each signature with openssl against the
// certificate the message carries, serves the club's mailbox one message per
// "OpvragenPostbus" and answers "Postbus leeg" when it is empty. On request
// it drops the connection of a given request, as a broken network would.
class KolibriBroker : public QThread
{
public:
    // path comes from the request line; verzoekId and functieCode are taken from the first
    // matching tags in the body.
    struct Request
    {
        QString path;
        QByteArray contentType;
        QByteArray userAgent;
        QByteArray body;
        bool signatureValid = false;
        QString verzoekId;
        QString functieCode;
    };

    // wait releases the mutex while sleeping; the loop guards against a wakeup before run has
    // stored the port.
    KolibriBroker()
    {
        // The folder holds the certificate files openssl reads, and is removed when the broker is
        // destroyed.
        work.setAutoRemove(true);
        start();
        QMutexLocker lock(&mutex);
        while (port == 0)
            started.wait(&mutex);
    }
    ~KolibriBroker() override
    {
        // quit ends exec in run, and wait joins the thread before the members it uses are
        // destroyed.
        quit();
        wait();
    }

    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port); }

    // Messages the mailbox hands out, in order.
    void deliver(const QByteArray &message)
    {
        QMutexLocker lock(&mutex);
        mailbox.enqueue(message);
    }
    // For every accepted member request, an answer is put in the mailbox.
    void answerRequests(const std::function<QByteArray(const Request &)> &answer)
    {
        QMutexLocker lock(&mutex);
        answering = answer;
    }
    // The n-th request from now (1 = the next) gets no answer: the
    // connection is closed, as a broken network would.
    void dropRequest(int n)
    {
        QMutexLocker lock(&mutex);
        // Stored as an absolute count compared after each request is recorded: with 4 received and
        // n = 1, dropAt is 5, the next request.
        dropAt = int(received.size()) + n;
    }
    QList<Request> requests() const
    {
        QMutexLocker lock(&mutex);
        return received;
    }
    QList<Request> requestsTo(const QString &path) const
    {
        QList<Request> found;
        // Filters a copy, so the lock is not held while matching.
        for (const Request &request : requests())
            if (request.path == path)
                found << request;
        return found;
    }
    int waiting() const
    {
        QMutexLocker lock(&mutex);
        return int(mailbox.size());
    }

    // An answer message in the federation's form.
    static QByteArray message(const QString &functieCode, const QString &verzoekId, const QString &stamp,
                              const QString &status, const QString &application = QString(),
                              const QString &federation = QString(), const QString &error = QString())
    {
        // arg fills the lowest placeholder first, so status lands in %4 inside BerichtStatus
        // though it comes after %5 and %6 in the text; toLatin1 matches the declared encoding.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n"
                              "<Kolibri xmlns=\"http://kolibri.example.org/AanmeldenLid\"><Header><Functioneel>"
                              "<ZenderID>TESTBOND</ZenderID><FunctieCode>%1</FunctieCode><VerzoekID>%2</VerzoekID>"
                              "<DatumTijdStempel>%3</DatumTijdStempel></Functioneel></Header>"
                              "<ApplicatieSpecifiek>%5</ApplicatieSpecifiek><BondSpecifiek>%6</BondSpecifiek>"
                              "<BerichtStatus><Status>%4</Status>%7</BerichtStatus></Kolibri>")
            .arg(functieCode, verzoekId, stamp, status, application, federation, error)
            .toLatin1();
    }

protected:
    void run() override
    {
        // Server and sockets are created in this thread, so their signals are handled by exec
        // below.
        QTcpServer server;
        // Port 0 lets the system choose a free port.
        server.listen(QHostAddress::LocalHost, 0);
        QHash<QTcpSocket *, QByteArray> buffers;
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                    // Data may come in pieces; nothing happens until the blank line after the
                    // headers and Content-Length bytes of body have arrived.
                    buffers[socket] += socket->readAll();
                    const QByteArray &buffer = buffers[socket];
                    const int headEnd = buffer.indexOf("\r\n\r\n");
                    if (headEnd < 0)
                        return;
                    const QByteArray head = buffer.left(headEnd);
                    qint64 length = 0;
                    for (const QByteArray &line : head.split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    if (buffer.size() < headEnd + 4 + length)
                        return;
                    handle(socket, head, buffer.mid(headEnd + 4, length));
                    // The buffer is dropped after one request, as every reply closes the
                    // connection.
                    buffers.remove(socket);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        {
            QMutexLocker lock(&mutex);
            // The port is set under the lock before the constructor is woken, so host() never sees
            // 0.
            port = server.serverPort();
            started.wakeAll();
        }
        exec();
    }

private:
    void handle(QTcpSocket *socket, const QByteArray &head, const QByteArray &body)
    {
        Request request;
        const QList<QByteArray> lines = head.split('\n');
        // The second token of "METHOD path HTTP/1.1"; value() gives an empty result when a part is
        // missing.
        request.path = QString::fromLatin1(lines.value(0).split(' ').value(1));
        for (const QByteArray &line : lines) {
            const QByteArray lower = line.toLower();
            if (lower.startsWith("content-type:"))
                request.contentType = line.mid(13).trimmed();
            if (lower.startsWith("user-agent:"))
                request.userAgent = line.mid(11).trimmed();
        }
        request.body = body;
        const QString text = QString::fromLatin1(body);
        request.verzoekId = between(text, QStringLiteral("<VerzoekID>"), QStringLiteral("</VerzoekID>"));
        request.functieCode = between(text, QStringLiteral("<FunctieCode>"), QStringLiteral("</FunctieCode>"));
        // The openssl check runs before the lock is taken, so the test thread is not held up by
        // it.
        request.signatureValid = checkSignature(text);
        bool drop = false;
        QByteArray reply;
        {
            QMutexLocker lock(&mutex);
            received << request;
            // The dropped request is still recorded, so requests() and dropRequest counts include
            // it.
            drop = int(received.size()) == dropAt;
            // A mailbox fetch takes one message or gets a "Postbus leeg" status; a signed /Verzoek
            // request instead queues the callback's answer for a later fetch and gets an empty
            // body now.
            if (!drop && request.path == QLatin1String("/OpvragenPostbus"))
                reply = mailbox.isEmpty()
                            ? message(QStringLiteral("OpvragenPostbus"), request.verzoekId,
                                      QStringLiteral("2026-12-14T00:00:00Z"), QStringLiteral("Postbus leeg"))
                            : mailbox.dequeue();
            else if (!drop && request.signatureValid && answering && request.path.startsWith(QLatin1String("/Verzoek")))
                mailbox.enqueue(answering(request));
        }
        if (drop) {
            socket->abort();
            return;
        }
        // The status follows the signature only; the body built above is sent either way.
        const int status = request.signatureValid ? 200 : 403;
        socket->write(QByteArray("HTTP/1.1 ") + (status == 200 ? "200 OK" : "403 Forbidden") +
                      "\r\nContent-Type: text/text\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(reply.size()) + "\r\n\r\n" + reply);
        socket->disconnectFromHost();
    }

    static QString between(const QString &text, const QString &open, const QString &close)
    {
        // Uses the first opening tag and the first closing tag after it; an empty result when
        // either is missing.
        const int start = text.indexOf(open);
        if (start < 0)
            return QString();
        const int end = text.indexOf(close, start);
        return end < 0 ? QString() : text.mid(start + open.size(), end - start - open.size());
    }

    // The signature covers the message with both elements empty.
    bool checkSignature(const QString &text)
    {
        const QString certificate = between(text, QStringLiteral("<Certificaat>"), QStringLiteral("</Certificaat>"));
        const QString signature = between(text, QStringLiteral("<Signature>"), QStringLiteral("</Signature>"));
        if (certificate.isEmpty() || signature.isEmpty())
            return false;
        // Both filled elements are put back empty, giving the text the sender signed.
        QString signedText = text;
        signedText.replace(QStringLiteral("<Certificaat>") + certificate + QStringLiteral("</Certificaat>"),
                           QStringLiteral("<Certificaat></Certificaat>"));
        signedText.replace(QStringLiteral("<Signature>") + signature + QStringLiteral("</Signature>"),
                           QStringLiteral("<Signature></Signature>"));
        TestCertificates openssl(work.path());
        const QString certificatePath = openssl.file(QStringLiteral("sender.pem"));
        // Every check rewrites the same file; handle runs only on this thread, so checks never
        // overlap.
        if (!TestCertificates::write(certificatePath, certificate.toLatin1()))
            return false;
        // The whole message must be well-formed XML as well.
        QDomDocument document;
        if (!document.setContent(text))
            return false;
        // The signature is carried as hex and decoded before openssl checks it against the
        // unsigned text.
        return openssl.verify(certificatePath, signedText.toLatin1(), QByteArray::fromHex(signature.toLatin1()));
    }

    QTemporaryDir work;
    // Mutable so the const accessors can lock it.
    mutable QMutex mutex;
    QWaitCondition started;
    quint16 port = 0;
    QQueue<QByteArray> mailbox;
    QList<Request> received;
    std::function<QByteArray(const Request &)> answering;
    // -1 means no drop, since the count compared against it is at least 1.
    int dropAt = -1;
};
