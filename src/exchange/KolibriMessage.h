#pragma once

#include "shared/Connection.h"
#include "shared/FederationSchema.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

// Who sends: from the INI file.
struct SenderIdentity
{
    QString bondsNaam;   // [Bond] BondsNaam
    QString bondsNummer; // [Bond] BondsNummer
    QString guidZender;  // [Kolibri] GUIDZender

    // "NAME/NUMBER", upper case: the ZenderID and the certificate's subject.
    QString senderId() const;
};
SenderIdentity SenderIdentityFromIni();

// The header values of one message, as they are also written back into a
// queue row.
struct MessageHeader
{
    QString zenderId;
    QString geadresseerdeId;
    QString domein;
    QString functieCode;
    QString schemaNaam;
    QString schemaVersie;
    QString verzoekId;
    QDateTime stamp; // UTC
    QString guidZender;
};

// The message schema of a function: the newest stored one, by its version
// numbers.
struct MessageSchema
{
    int schemaId = 0;
    QString schemaNaam;
    QString xmlns;
    QString xmlnsNoc;
    SchemaVersions versions;
};
std::optional<MessageSchema> ReadMessageSchema(Connection &connection, int bondId, int functieId, QString *error);

// A queue row's values, found by column name without regard to case.
class RowValues
{
public:
    RowValues() = default;
    explicit RowValues(const QHash<QString, QVariant> &byName);
    bool has(const QString &name) const;
    QVariant value(const QString &name) const;
    // The stored spelling of the column, empty when absent.
    QString column(const QString &name) const;
    QStringList columns() const { return names.values(); }

private:
    QHash<QString, QVariant> values; // by upper-case name
    QHash<QString, QString> names;   // upper-case name to stored name
};

// What is built: the text signed and sent, its lines, and what was signed.
struct BuiltMessage
{
    bool ok = false;
    QString error;
    MessageHeader header;
    QStringList lines;   // the lines before joining, without the declaration
    QString text;        // the message as sent (Latin-1 characters)
    QString certificate; // as signed into the message
    QString signature;
    QByteArray bytes() const { return text.toLatin1(); }
};

// XML-escapes a value; characters outside Latin-1 become character references.
QString EscapeXml(const QString &text);

// "yyyy-mm-ddThh:nn:ssZ" of a UTC moment.
QString KolibriDateTime(const QDateTime &utc);

// The text of a request without member data (the mailbox and member-list
// requests) or of a queue row (row given). The lines are joined, the
// declaration put in front; the signer is called with the Latin-1 bytes and
// its certificate and signature are inserted into the empty elements.
using MessageSigner =
    std::function<bool(const QByteArray &text, QString *certificate, QString *signature, QString *error)>;
BuiltMessage BuildKolibriMessage(Connection &connection, const MessageSchema &schema, const MessageHeader &header,
                                 const RowValues *row, const MessageSigner &signer);

// The signer of the certificate store for this sender.
MessageSigner StoreSigner(const QString &senderId);
