#pragma once

#include "shared/Connection.h"
#include "shared/FederationSchema.h"

#include <QString>
#include <optional>

// The exchange library's data module: the look-ups on the federation's
// schema store and the club database's generators. Every look-up runs in the
// connection's open transaction (or a short one of its own) and reports a
// failure with an error text: a failed look-up never stands in for an id.
class TdmKolibri
{
public:
    explicit TdmKolibri(Connection &connection)
        : db(connection)
    {}

    Connection &connection() const { return db; }

    // A federation or function that is not known yet is added.
    std::optional<int> GetBondID(const QString &bondNaam, QString *error);
    std::optional<int> GetFunctieID(const QString &functieNaam, QString *error);
    // The newest schema's versions; nullopt with an error when none is stored.
    std::optional<SchemaVersions> GetSchemaVersions(int bondId, int functieId, QString *error);
    std::optional<qint64> GetVerzoekID(QString *error);
    std::optional<qint64> GetRecordID(QString *error);
    std::optional<qint64> GetMessageID(QString *error);
    // How many schemas of that name are stored.
    std::optional<int> SchemaExists(const QString &schemaNaam, QString *error);
    std::optional<QString> GetDomeinNaam(int domeinId, QString *error);

    // Advances the generator to the table's highest key, never back.
    // generator, table and key are names of this program, not of data.
    std::optional<qint64> SyncGenerator(const QString &generator, const QString &table, const QString &key,
                                        QString *error);

    // The member a request was sent for: its RECORD_ID when exactly one
    // queued request has that id, nullopt (with an empty error) otherwise.
    std::optional<QString> RecordIdForRequest(const QString &verzoekId, QString *error);

private:
    std::optional<QVariant> output(const QString &procedure, const QVariantList &inputs, const QString &name,
                                   QString *error);

    Connection &db;
};
