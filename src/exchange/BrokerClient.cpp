#include "BrokerClient.h"

#include "shared/IniSettings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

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

BrokerReply PostToBroker(const BrokerSettings &settings, const QString &functionCode, const QByteArray &message)
{
    BrokerReply result;
    const QUrl url(BrokerUrl(settings, functionCode));
    if (!url.isValid() || url.host().isEmpty()) {
        result.error = QStringLiteral("Ongeldig adres van de broker: %1").arg(url.toString());
        return result;
    }
    QNetworkAccessManager manager;
    if (!settings.proxyServer.isEmpty()) {
        bool numeric = false;
        int port = settings.proxyPort.toInt(&numeric);
        if (!numeric || port <= 0 || port > 65535)
            port = 80;
        manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, settings.proxyServer, quint16(port)));
    } else {
        manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/text"));
    request.setRawHeader("Accept", "text/text, */*");
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)"));
    request.setTransferTimeout(settings.timeoutSeconds * 1000);
    QNetworkReply *reply = manager.post(request, message.trimmed());
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A safety net beside the transfer time-out: the loop never outlives it.
    QTimer::singleShot((settings.timeoutSeconds + 5) * 1000, &loop, [reply] { reply->abort(); });
    if (!reply->isFinished())
        loop.exec();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        result.error = reply->errorString();
    } else {
        result.status = status.toInt();
        result.statusText = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        result.body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError && result.status == 200) {
            // The answer broke off: what came is not to be trusted.
            result.status = 0;
            result.error = reply->errorString();
        }
    }
    delete reply;
    return result;
}
