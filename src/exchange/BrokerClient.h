#pragma once

#include <QByteArray>
#include <QString>

// The federation's message broker: one POST per message, the function code
// as the path. A broker setting without a scheme ("broker.example.org",
// "127.0.0.1:8080") is reached over plain HTTP as the federation's brokers
// have always been; "https://..." is used as given.
struct BrokerSettings
{
    QString broker;      // [Kolibri] IPAdresBroker
    QString proxyServer; // [Kolibri] ProxyServer
    QString proxyPort;   // [Kolibri] ProxyPort; 80 when not a number
    int timeoutSeconds = 60;
};

// The settings of the INI file.
BrokerSettings BrokerSettingsFromIni();

struct BrokerReply
{
    // The HTTP status; 0 when no answer came (no connection, time-out,
    // broken transfer), never a status of an earlier request.
    int status = 0;
    QString statusText;
    QByteArray body;
    QString error; // the transport's error, empty when an answer came
};

// The address a function code is posted to.
QString BrokerUrl(const BrokerSettings &settings, const QString &functionCode);

// Posts the message (leading and trailing white space removed) and waits,
// handling window events meanwhile, for the answer or the time-out.
BrokerReply PostToBroker(const BrokerSettings &settings, const QString &functionCode, const QByteArray &message);
