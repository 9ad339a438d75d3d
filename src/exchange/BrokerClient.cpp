/*
 * Sends one request to the broker over a socket and reads the HTTP answer by hand. PostToBroker
 * writes the request and runs a local event loop until the answer is complete, a failure occurs or
 * the timeout fires. It then returns either the status, text and body or an error. parseHead and
 * unchunk work on the bytes received so far and report when these are incomplete, so each read can
 * retry them.
 */
#include "BrokerClient.h"

#include "shared/IniSettings.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <optional>

BrokerSettings BrokerSettingsFromIni()
{
    BrokerSettings settings;
    settings.broker = Ini().kolibri.ipAdresBroker.trimmed();
    settings.proxyServer = Ini().kolibri.proxyServer.trimmed();
    settings.proxyPort = Ini().kolibri.proxyPort.trimmed();
    return settings;
}

QString BrokerUrl(const BrokerSettings &settings, const QString &functionCode)
{
    QString base = settings.broker.trimmed();
    if (!base.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !base.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        base.prepend(QLatin1String("http://"));
    while (base.endsWith(u'/'))
        base.chop(1);
    return base + u'/' + functionCode;
}

namespace {

// The status line and headers of an answer, once complete.
struct Answer
{
    bool headComplete = false;
    int status = 0;
    QString statusText;
    qint64 length = -1; // Content-Length; -1: until the connection closes
    bool chunked = false;
    QByteArray body;
};

bool parseHead(const QByteArray &buffer, Answer *answer, qint64 *bodyStart)
{
    // False until the blank line ending the headers has arrived; the caller tries again with more
    // data.
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // Example: "HTTP/1.1 200 OK" gives status 200 and text "OK"; a reason containing spaces is
    // joined again.
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    answer->status = statusLine.value(1).toInt();
    answer->statusText = QString::fromLatin1(lines.value(0).trimmed().split(' ').mid(2).join(' '));
    for (const QByteArray &line : lines.mid(1)) {
        const QByteArray lower = line.trimmed().toLower();
        if (lower.startsWith("content-length:"))
            answer->length = lower.mid(15).trimmed().toLongLong();
        else if (lower.startsWith("transfer-encoding:") && lower.contains("chunked"))
            answer->chunked = true;
    }
    answer->headComplete = true;
    *bodyStart = end + 4;
    return true;
}

// The body of a chunked answer; nullopt while it is not complete.
std::optional<QByteArray> unchunk(const QByteArray &data)
{
    QByteArray body;
    qsizetype at = 0;
    while (true) {
        const qsizetype lineEnd = data.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        bool ok = false;
        // Chunk sizes are hexadecimal and extensions after ';' are ignored: "1a;x" gives 26.
        const qint64 size = data.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok)
            return std::nullopt;
        // A zero-size chunk ends the body; any trailers after it are not read.
        if (size == 0)
            return body;
        // Incomplete until the chunk's data and its closing CRLF have arrived.
        if (data.size() < lineEnd + 2 + size + 2)
            return std::nullopt;
        body += data.mid(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
}

} // namespace

// One POST on a connection of its own, written once: a request that broke
// off is never sent again behind the caller's back (the caller sees status
// 0 and sends it again at the next run, with the same request id).
BrokerReply PostToBroker(const BrokerSettings &settings, const QString &functionCode, const QByteArray &message)
{
    BrokerReply result;
    const QUrl url(BrokerUrl(settings, functionCode));
    // No request is sent when the address gives no host.
    if (!url.isValid() || url.host().isEmpty()) {
        result.error = QStringLiteral("Ongeldig adres van de broker: %1").arg(url.toString());
        return result;
    }
    const bool secure = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    QSslSocket socket;
    if (!settings.proxyServer.isEmpty()) {
        bool numeric = false;
        int port = settings.proxyPort.toInt(&numeric);
        // A missing, non-numeric or out-of-range proxy port falls back to 80.
        if (!numeric || port <= 0 || port > 65535)
            port = 80;
        socket.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, settings.proxyServer, quint16(port)));
    } else {
        socket.setProxy(QNetworkProxy::NoProxy);
    }
    const QByteArray body = message.trimmed();
    QByteArray path = url.path(QUrl::FullyEncoded).toLatin1();
    if (path.isEmpty())
        path = "/";
    // The Host header carries the port only when it differs from the scheme's default.
    const int port = url.port(secure ? 443 : 80);
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (port != (secure ? 443 : 80))
        host += ':' + QByteArray::number(port);
    const QByteArray request = "POST " + path + " HTTP/1.1\r\nHost: " + host +
                               "\r\nContent-Type: text/text\r\nAccept: text/text, */*\r\n"
                               "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                               "Connection: close\r\nContent-Length: " +
                               QByteArray::number(body.size()) + "\r\n\r\n" + body;

    QEventLoop loop;
    QByteArray received;
    Answer answer;
    qint64 bodyStart = 0;
    bool done = false;
    QString failure;
    // finish acts once, so the first of completion, error, disconnect or timeout decides the
    // result.
    const auto finish = [&](const QString &error) {
        if (done)
            return;
        done = true;
        failure = error;
        loop.quit();
    };
    // Parses the head once, then checks for the whole body by chunks or by Content-Length; an
    // answer with neither is complete only at disconnect.
    const auto complete = [&]() {
        if (!answer.headComplete && !parseHead(received, &answer, &bodyStart))
            return false;
        const QByteArray rest = received.mid(bodyStart);
        if (answer.chunked) {
            if (const auto unchunked = unchunk(rest)) {
                answer.body = *unchunked;
                return true;
            }
            return false;
        }
        if (answer.length >= 0 && rest.size() >= answer.length) {
            answer.body = rest.left(answer.length);
            return true;
        }
        return false;
    };
    // For https the request waits for encrypted, so it is never written before the handshake.
    QObject::connect(&socket, &QAbstractSocket::connected, &loop, [&] {
        if (!secure)
            socket.write(request);
    });
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, [&] { socket.write(request); });
    QObject::connect(&socket, &QIODevice::readyRead, &loop, [&] {
        received += socket.readAll();
        if (complete())
            finish(QString());
    });
    QObject::connect(&socket, &QAbstractSocket::disconnected, &loop, [&] {
        received += socket.readAll();
        if (complete())
            finish(QString());
        else if (answer.headComplete && answer.length < 0 && !answer.chunked) {
            answer.body = received.mid(bodyStart);
            finish(QString());
        } else
            finish(QStringLiteral("De verbinding met de broker werd verbroken voordat het antwoord binnen was."));
    });
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError error) {
        // A remote close also arrives as disconnected, which decides whether the answer was
        // complete.
        if (error == QAbstractSocket::RemoteHostClosedError)
            return; // handled by disconnected
        finish(socket.errorString());
    });
    // Any certificate error ends the request with the first error's text.
    QObject::connect(&socket, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError> &errors) {
        finish(errors.isEmpty() ? QStringLiteral("Beveiligde verbinding mislukt.") : errors.first().errorString());
    });
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
        finish(QStringLiteral("De broker antwoordde niet binnen %1 seconden.").arg(settings.timeoutSeconds));
    });
    timeout.start(settings.timeoutSeconds * 1000);
    if (secure)
        socket.connectToHostEncrypted(url.host(), quint16(port));
    else
        socket.connectToHost(url.host(), quint16(port));
    // A quit called before exec would not end exec, so a request that has already finished skips
    // the loop.
    if (!done)
        loop.exec();
    socket.abort();
    // A status line without a positive status number counts as no valid answer, even without a
    // socket error.
    if (!failure.isEmpty() || !answer.headComplete || answer.status <= 0) {
        result.error = failure.isEmpty() ? QStringLiteral("Geen geldig antwoord van de broker.") : failure;
        return result;
    }
    result.status = answer.status;
    result.statusText = answer.statusText;
    result.body = answer.body;
    return result;
}
