/*
 * Fetches the federation's schemas over HTTP or HTTPS and imports them. ImportSchemasFromServer
 * checks the options and downloads the directory page. SchemaLinks picks the schema file names
 * from its links, and NewestSchemaFile takes the highest version of each function. Each file not
 * yet stored is handed to ImportSchemaData. Downloads block: get runs a local event loop until the
 * reply has finished. The first failure ends the run, but schemas imported before it stay, since
 * each import commits its own transaction.
 */
#include "SchemaServer.h"

#include "DmKolibri.h"
#include "XsdSchema.h"

#include "shared/FederationSchema.h"
#include "shared/IniSettings.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrl>

namespace {

struct Download
{
    QByteArray body;
    QString error;
};

// Blocks until the reply finishes. The transfer timeout turns a transfer that stalls for longer
// than timeout milliseconds into an error, and redirects from HTTPS to HTTP are not followed.
Download get(QNetworkAccessManager &network, const QUrl &url, int timeout)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeout);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Download download;
    if (reply->error() != QNetworkReply::NoError)
        download.error =
            QStringLiteral("%1 kon niet worden opgehaald: %2").arg(url.toDisplayString(), reply->errorString());
    else
        download.body = reply->readAll();
    reply->deleteLater();
    return download;
}

// Allows only letters, digits, '_', '.' and '-', and never "..". So a linked name resolved against
// the directory stays inside it: "A_1.xsd" passes and "../x.xsd" does not.
bool isPlainFileName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    return plain.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

} // namespace

SchemaServerOptions SchemaServerOptionsFromIni()
{
    SchemaServerOptions options;
    options.server = Ini().kolibri.schemaServer.trimmed();
    options.bondsNaam = Ini().bond.bondsNaam.trimmed();
    options.proxyServer = Ini().kolibri.proxyServer.trimmed();
    options.proxyPort = Ini().kolibri.proxyPort.trimmed();
    return options;
}

QString SchemaDirectoryUrl(const SchemaServerOptions &options)
{
    QString server = options.server.trimmed();
    if (!server.contains(QLatin1String("://")))
        server = QStringLiteral("https://") + server;
    if (!server.endsWith(u'/'))
        server += u'/';
    return server + QStringLiteral("schemas/") + options.bondsNaam.trimmed().toLower() + u'/';
}

// Takes each href of an anchor tag and keeps the part after its last '/'. That name is accepted
// when, ignoring case, it starts with the federation name plus '_' and contains ".XSD", and when
// it is a plain file name not listed yet. For bond "abc", href "sub/ABC_Lid_1.xsd" gives
// "ABC_Lid_1.xsd".
QStringList SchemaLinks(const QString &page, const QString &bondsNaam)
{
    static const QRegularExpression link(QStringLiteral("<a\\s[^>]*href\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString prefix = bondsNaam.trimmed().toUpper() + u'_';
    QStringList files;
    for (auto match = link.globalMatch(page); match.hasNext();) {
        const QString target = match.next().captured(1);
        const QString name = target.mid(target.lastIndexOf(u'/') + 1);
        if (name.toUpper().startsWith(prefix) && name.toUpper().contains(QLatin1String(".XSD")) &&
            isPlainFileName(name) && !files.contains(name))
            files << name;
    }
    return files;
}

// The prefix match ignores case, and names that do not parse are skipped. Versions are compared
// with SchemaVersions' >, so on equal versions the file listed first is kept.
QString NewestSchemaFile(const QStringList &files, const QString &bondsNaam, const QString &functieNaam)
{
    const QString prefix = (bondsNaam.trimmed() + u'_' + functieNaam + u'_').toUpper();
    QString newest;
    SchemaVersions newestVersions;
    for (const QString &file : files) {
        if (!file.toUpper().startsWith(prefix))
            continue;
        QString error;
        const auto name = ParseSchemaFileName(file, &error);
        if (!name)
            continue;
        const SchemaVersions versions{name->versions[0], name->versions[1], name->versions[2], name->versions[3],
                                      name->versions[4]};
        if (newest.isEmpty() || versions > newestVersions) {
            newest = file;
            newestVersions = versions;
        }
    }
    return newest;
}

SchemaServerResult ImportSchemasFromServer(Connection &connection, const SchemaServerOptions &options,
                                           const std::function<void(const QString &)> &progress)
{
    SchemaServerResult result;
    if (options.server.isEmpty()) {
        result.error = QStringLiteral("Schemaserver is niet ingevuld");
        return result;
    }
    if (!IsSafeIdentifier(options.bondsNaam)) {
        result.error = QStringLiteral("De bondsnaam ([Bond] BondsNaam) is niet ingevuld of bevat andere tekens dan "
                                      "letters, cijfers en _.");
        return result;
    }
    QNetworkAccessManager network;
    if (!options.proxyServer.isEmpty())
        network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, options.proxyServer, options.proxyPort.toUShort()));
    const QUrl directory(SchemaDirectoryUrl(options));
    // Only http and https are accepted, because SchemaDirectoryUrl keeps any scheme found in the
    // server text.
    if (!directory.isValid() ||
        (directory.scheme() != QLatin1String("http") && directory.scheme() != QLatin1String("https"))) {
        result.error = QStringLiteral("De schemaserver '%1' is geen geldig adres.").arg(options.server);
        return result;
    }
    if (progress)
        progress(QStringLiteral("Lijst van schema's ophalen van %1").arg(directory.toDisplayString()));
    const Download page = get(network, directory, options.timeoutMilliseconds);
    if (!page.error.isEmpty()) {
        result.error = page.error;
        return result;
    }
    const QStringList files = SchemaLinks(QString::fromUtf8(page.body), options.bondsNaam);
    if (files.isEmpty()) {
        result.error = QStringLiteral("Geen schema's gevonden op de ingestelde schemaserver.");
        return result;
    }
    for (const QString &function : FederationFunctionNames()) {
        const QString file = NewestSchemaFile(files, options.bondsNaam, function);
        if (file.isEmpty())
            continue;
        QString error;
        // The check runs before the download, so a stored schema costs no request and is reported
        // as AlreadyStored.
        const auto stored = TdmKolibri(connection).SchemaExists(file, &error);
        if (!stored) {
            result.error = error;
            return result;
        }
        if (*stored >= 1) {
            SchemaImportResult skipped;
            skipped.outcome = SchemaImportResult::Outcome::AlreadyStored;
            skipped.schemaNaam = file;
            result.schemas << skipped;
            continue;
        }
        if (progress)
            progress(QStringLiteral("Schema %1 ophalen en inlezen").arg(file));
        // The directory URL ends in '/', so resolving the file name puts it inside that directory.
        const Download schema = get(network, directory.resolved(QUrl(file)), options.timeoutMilliseconds);
        // An empty or blank body stops the run before it reaches the XSD parser.
        if (!schema.error.isEmpty() || schema.body.trimmed().isEmpty()) {
            result.error = schema.error.isEmpty()
                               ? QStringLiteral("Leeg schema '%1' aangetroffen, downloaden gestopt").arg(file)
                               : schema.error;
            return result;
        }
        const SchemaImportResult imported = ImportSchemaData(connection, file, schema.body);
        // The failed import is also added to schemas. Field-setting additions are combined with
        // OR, so one import that added rows is enough.
        result.schemas << imported;
        result.fieldSettingsAdded = result.fieldSettingsAdded || imported.fieldSettingsAdded;
        if (!imported.ok()) {
            result.error = QStringLiteral("Schema %1: %2").arg(file, imported.error);
            return result;
        }
    }
    // Functions without a file on the server are skipped, so ok can be true even when only some
    // functions were imported.
    result.ok = true;
    return result;
}
