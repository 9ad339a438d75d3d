#pragma once

#include "SchemaImport.h"

#include "shared/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>

// Importing the federation's schemas from its schema web site: the directory
// page lists the files; of each function the newest version (by its version
// numbers) that is not stored yet is fetched and imported.
struct SchemaServerOptions
{
    QString server;    // "host/path", or a URL with http:// or https://
    QString bondsNaam; // [Bond] BondsNaam
    QString proxyServer;
    QString proxyPort;
    int timeoutMilliseconds = 30000;
};

// The schema server's options from the INI file.
SchemaServerOptions SchemaServerOptionsFromIni();

// The directory of the federation's schemas: http(s)://host/path/schemas/<bond>/.
// A server without a scheme is reached over HTTPS.
QString SchemaDirectoryUrl(const SchemaServerOptions &options);

// The schema file names a directory page links to for that federation.
QStringList SchemaLinks(const QString &page, const QString &bondsNaam);

// Of the files, the newest version of the function (empty when none).
QString NewestSchemaFile(const QStringList &files, const QString &bondsNaam, const QString &functieNaam);

struct SchemaServerResult
{
    bool ok = false;
    QString error;
    QList<SchemaImportResult> schemas; // one per function that had a file
    bool fieldSettingsAdded = false;
};

// progress, when given, hears each step in Dutch.
SchemaServerResult ImportSchemasFromServer(Connection &connection, const SchemaServerOptions &options,
                                           const std::function<void(const QString &)> &progress = {});
