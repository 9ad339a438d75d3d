#pragma once

#include "shared/Connection.h"

#include <QList>
#include <QString>

// Per message function, the version of the newest stored schema of the
// federation: what the "Kolibri Info" dialog and "quorix-cli federation
// info" show.
struct SchemaOverviewLine
{
    QString functieNaam;
    QString schemaNaam; // empty when none is stored
    QString text;       // "Versie 1.2.1.3.1" or "Niet aanwezig"
};

struct SchemaOverview
{
    QString bondsNaam;
    QList<SchemaOverviewLine> lines;
    QString error; // the database could not be read
};

SchemaOverview ReadSchemaOverview(Connection &connection, const QString &bondsNaam);
