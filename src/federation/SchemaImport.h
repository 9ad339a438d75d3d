#pragma once

#include "shared/Connection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// Importing a federation message schema: the file is read whole, its
// elements stored in the schema store and the federation tables built from
// it, all in one transaction that is committed only when the tables are
// built. A schema that fails leaves nothing behind and can be imported again.

struct SchemaImportResult
{
    enum class Outcome { Imported, AlreadyStored, Failed };
    Outcome outcome = Outcome::Failed;
    QString schemaNaam;
    QString error;                   // Failed: why, in Dutch
    QStringList statements;          // the table statements that ran
    bool fieldSettingsAdded = false; // BNDINST got rows for new federation fields

    bool ok() const { return outcome != Outcome::Failed; }
};

inline const QString SchemaAlreadyStoredText =
    QStringLiteral("Het geselecteerde XML-Schema bestaat reeds in de database.");
inline const QString FieldSettingsAddedText =
    QStringLiteral("Er zijn ontbrekende bondsrubrieken toegevoegd aan het scherm.");

// fileName gives the federation, function and versions; data is the XSD text.
SchemaImportResult ImportSchemaData(Connection &connection, const QString &fileName, const QByteArray &data);
SchemaImportResult ImportSchemaFile(Connection &connection, const QString &path);
