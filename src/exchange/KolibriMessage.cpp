/*
 * Builds and signs the federation's XML messages. ReadMessageSchema picks the newest stored schema
 * of a function. BuildKolibriMessage then writes a fixed header, fills the application-specific
 * and federation-specific blocks from the schema's element views with a row's values, and adds a
 * status block. The joined text, with an XML declaration in front, is passed as Latin-1 bytes to a
 * signer, and the returned certificate and signature are inserted into the two empty header
 * elements. RowValues lets a queue row be read by column name without regard to case and also
 * gives back each column's stored spelling. EscapeXml and KolibriDateTime format the values
 * written into the text.
 */
#include "KolibriMessage.h"

#include "shared/IniSettings.h"
#include "shared/SignText.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QString SenderIdentity::senderId() const
{
    // Both parts are trimmed and upper-cased, so bondsNaam " abc " and bondsNummer "12" give
    // "ABC/12".
    return bondsNaam.trimmed().toUpper() + u'/' + bondsNummer.trimmed().toUpper();
}

SenderIdentity SenderIdentityFromIni()
{
    return {Ini().bond.bondsNaam.trimmed(), Ini().bond.bondsNummer.trimmed(), Ini().kolibri.guidZender.trimmed()};
}

std::optional<MessageSchema> ReadMessageSchema(Connection &connection, int bondId, int functieId, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // The descending sort over the five version columns, taken in order, picks the highest
    // XSDVersie and breaks ties by the next column. FIRST 1 keeps only that row.
    query.prepare(
        QStringLiteral("SELECT FIRST 1 \"SchemaID\", \"SchemaNaam\", \"xmlns\", \"xmlns_noc\", \"XSDVersie\", "
                       "\"HDRVersie\", \"APPVersie\", \"BNDVersie\", \"BSTVersie\" FROM \"Schema\" "
                       "WHERE \"FunctieID\" = ? AND \"BondID\" = ? ORDER BY \"XSDVersie\" DESC, "
                       "\"HDRVersie\" DESC, \"APPVersie\" DESC, \"BNDVersie\" DESC, \"BSTVersie\" DESC"));
    query.addBindValue(functieId);
    query.addBindValue(bondId);
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return std::nullopt;
    }
    // When no schema is stored, the error is cleared. Callers then tell "none stored" (empty
    // error) apart from a database failure (non-empty error); schemaFor relies on this to choose
    // its fallback.
    if (!query.next()) {
        error->clear();
        return std::nullopt;
    }
    MessageSchema schema;
    schema.schemaId = query.value(0).toInt();
    schema.schemaNaam = query.value(1).toString();
    schema.xmlns = query.value(2).toString();
    schema.xmlnsNoc = query.value(3).toString();
    schema.versions = {query.value(4).toInt(), query.value(5).toInt(), query.value(6).toInt(), query.value(7).toInt(),
                       query.value(8).toInt()};
    return schema;
}

// Keys are upper-cased, so two columns whose names differ only in case collapse into one entry;
// which of them remains depends on QHash iteration order.
RowValues::RowValues(const QHash<QString, QVariant> &byName)
{
    for (auto it = byName.begin(); it != byName.end(); ++it) {
        values.insert(it.key().toUpper(), it.value());
        names.insert(it.key().toUpper(), it.key());
    }
}

bool RowValues::has(const QString &name) const
{
    return values.contains(name.toUpper());
}

QVariant RowValues::value(const QString &name) const
{
    return values.value(name.toUpper());
}

QString RowValues::column(const QString &name) const
{
    // Callers use this stored spelling to name columns in SQL. An empty result tells them the row
    // has no such column.
    return names.value(name.toUpper());
}

QString EscapeXml(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The five markup characters become entities. Characters above 0xFF become decimal
        // references, so U+20AC is written as "&#8364;", which keeps the result encodable as
        // Latin-1. Control characters below 0x20, other than tab, LF and CR, become a space.
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&apos;");
            break;
        default:
            if (c.unicode() > 0xFF)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
                out += u' '; // not allowed in XML 1.0
            else
                out += c;
        }
    }
    return out;
}

QString KolibriDateTime(const QDateTime &utc)
{
    // The moment is converted to UTC first, so a local time is shifted before formatting, and the
    // 'Z' suffix is always correct.
    return utc.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

namespace {

QString openTag(const QString &name)
{
    return u'<' + name + u'>';
}
QString closeTag(const QString &name)
{
    return QStringLiteral("</") + name + u'>';
}
QString emptyTag(const QString &name)
{
    return u'<' + name + QStringLiteral("/>");
}
QString around(const QString &name, const QString &text)
{
    return openTag(name) + EscapeXml(text) + closeTag(name);
}

// Closes a group: an empty one (its opening tag is the last line) is left out
// when optional, else written as an empty-element tag.
void closeGroup(QStringList &lines, const QString &name, int minOccurs)
{
    // A group is empty exactly when nothing was written after its opening tag. An optional group
    // (minOccurs 0 or less) is removed; a required one becomes "<Name/>".
    if (!lines.isEmpty() && lines.last() == openTag(name)) {
        if (minOccurs <= 0)
            lines.removeLast();
        else
            lines.last() = emptyTag(name);
        return;
    }
    lines << closeTag(name);
}

void writeValue(QStringList &lines, const QString &element, const QString &baseType, const QString &enumeration,
                int minOccurs, int maxOccurs, const QVariant &value)
{
    // A missing or null value writes an empty tag only for a required element; an optional one is
    // left out.
    if (!value.isValid() || value.isNull()) {
        if (minOccurs > 0)
            lines << emptyTag(element);
        return;
    }
    const QString type = baseType.trimmed().toLower();
    if (type == QLatin1String("date")) {
        const QDate date = value.toDate();
        // When the value does not convert to a date, its raw text is written instead, and the same
        // holds for date-times below.
        lines << around(element, date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : value.toString());
        return;
    }
    if (type == QLatin1String("datetime")) {
        const QDateTime moment = value.toDateTime();
        lines << around(element, moment.isValid() ? KolibriDateTime(moment) : value.toString());
        return;
    }
    // Integers are written even when their text is empty, as "<E></E>". Every other type with
    // empty text is left out, even when it is required.
    const QString text = value.toString().trimmed();
    if (type == QLatin1String("integer")) {
        lines << around(element, text);
        return;
    }
    if (text.isEmpty())
        return;
    // A negative maxOccurs counts as unbounded. A multi-valued enumeration is held as one
    // "~"-separated text. For example, "~A~~B~" writes <E>A</E><E>B</E>, with the empty and blank
    // parts skipped.
    if ((maxOccurs >= 2 || maxOccurs < 0) && !enumeration.isEmpty() && text.startsWith(u'~')) {
        int written = 0;
        for (const QString &part : text.split(u'~', Qt::SkipEmptyParts)) {
            if (part.trimmed().isEmpty())
                continue;
            lines << around(element, part.trimmed());
            ++written;
        }
        if (written == 0 && minOccurs > 0)
            lines << emptyTag(element);
        return;
    }
    lines << around(element, text);
}

// The application- or federation-specific block from the schema's elements.
bool buildBlock(Connection &connection, const QString &view, const QString &blockMinimum, int schemaId,
                const QString &blockName, const RowValues &row, QStringList &lines, QString *error)
{
    QSqlQuery query = connection.query();
    query.setForwardOnly(true);
    // The column name and the view name are spliced into the SQL text. Nesting depends on
    // ElementID order: a child must come after its parent, and a group's elements must follow it
    // without a gap.
    query.prepare(QStringLiteral("SELECT \"ElementID\", \"ParentID\", \"ElementNaam\", \"VeldNaam\", \"ElementType\", "
                                 "\"baseType\", \"enumeration\", \"minOccurs\", \"maxOccurs\", \"%1\" FROM \"%2\" "
                                 "WHERE \"SchemaID\" = ? ORDER BY \"ElementID\" ASC")
                      .arg(blockMinimum, view));
    query.addBindValue(schemaId);
    if (!query.exec()) {
        *error = DatabaseErrorText(query.lastError());
        return false;
    }
    struct Group
    {
        qint64 id;
        QString name;
        int minOccurs;
    };
    QList<Group> open;
    lines << openTag(blockName);
    int ownMinimum = 0;
    bool first = true;
    while (query.next()) {
        // The block's own minOccurs is read from the blockMinimum column of the first row only.
        // With no rows it stays 0, so the empty block is removed at the end.
        if (first)
            ownMinimum = query.value(9).toInt();
        first = false;
        const qint64 id = query.value(0).toLongLong();
        const QVariant parent = query.value(1);
        const QString element = query.value(2).toString().trimmed();
        // Every open group that is not this element's parent is closed, and a top-level element
        // (null parent) closes all of them. For example, with group 10 open, an element with
        // parent 10 stays inside it, and the next element with a null parent closes it.
        while (!open.isEmpty() && (parent.isNull() || open.last().id != parent.toLongLong())) {
            closeGroup(lines, open.last().name, open.last().minOccurs);
            open.removeLast();
        }
        // A Complex element opens a group even if no value follows; closeGroup later removes it or
        // turns it into an empty tag.
        if (query.value(4).toString().trimmed().compare(QLatin1String("Complex"), Qt::CaseInsensitive) == 0) {
            lines << openTag(element);
            open.append({id, element, query.value(7).toInt()});
            continue;
        }
        // VeldNaam names the row column that holds the value; without it, the element name is used
        // as the column name.
        QString column = query.value(3).toString().trimmed();
        if (column.isEmpty())
            column = element;
        // An element whose column the row lacks writes nothing, not even an empty tag when it is
        // required.
        if (!row.has(column))
            continue;
        writeValue(lines, element, query.value(5).toString(), query.value(6).toString(), query.value(7).toInt(),
                   query.value(8).toInt(), row.value(column));
    }
    while (!open.isEmpty()) {
        closeGroup(lines, open.last().name, open.last().minOccurs);
        open.removeLast();
    }
    closeGroup(lines, blockName, ownMinimum);
    return true;
}

} // namespace

BuiltMessage BuildKolibriMessage(Connection &connection, const MessageSchema &schema, const MessageHeader &header,
                                 const RowValues *row, const MessageSigner &signer)
{
    BuiltMessage message;
    message.header = header;
    QStringList &lines = message.lines;
    // The xsi namespace is formed as xmlnsNoc followed by "-instance". schemaLocation pairs the
    // namespace with the schema name.
    lines << QStringLiteral("<Kolibri xmlns=\"%1\" xmlns:xsi=\"%2-instance\" xsi:schemaLocation=\"%1 %3\">")
                 .arg(EscapeXml(schema.xmlns), EscapeXml(schema.xmlnsNoc), EscapeXml(schema.schemaNaam));
    // Certificaat and Signature are written empty here and filled after signing, so the signature
    // covers the text with both elements empty.
    lines << QStringLiteral("<Header>") << QStringLiteral("<Functioneel>")
          << QStringLiteral("<Certificaat></Certificaat>") << QStringLiteral("<Signature></Signature>")
          << around(QStringLiteral("ZenderID"), header.zenderId)
          << around(QStringLiteral("GeadresseerdeID"), header.geadresseerdeId)
          << around(QStringLiteral("Domein"), header.domein)
          << around(QStringLiteral("FunctieCode"), header.functieCode)
          << around(QStringLiteral("SchemaNaam"), header.schemaNaam)
          << around(QStringLiteral("SchemaVersie"), header.schemaVersie)
          << around(QStringLiteral("VerzoekID"), header.verzoekId)
          << around(QStringLiteral("DatumTijdStempel"), KolibriDateTime(header.stamp))
          << QStringLiteral("</Functioneel>") << QStringLiteral("<BrokerIntern>")
          << around(QStringLiteral("GUIDZender"), header.guidZender.trimmed()) << QStringLiteral("</BrokerIntern>")
          << QStringLiteral("</Header>");
    // Without a row, both blocks are written as empty elements. If either buildBlock call fails,
    // its database error is left in message.error and ok stays false.
    if (!row) {
        lines << QStringLiteral("<ApplicatieSpecifiek/>") << QStringLiteral("<BondSpecifiek/>");
    } else if (!buildBlock(connection, QStringLiteral("V_All_APP"), QStringLiteral("APPminOccurs"), schema.schemaId,
                           QStringLiteral("ApplicatieSpecifiek"), *row, lines, &message.error) ||
               !buildBlock(connection, QStringLiteral("V_All_BND"), QStringLiteral("BNDminOccurs"), schema.schemaId,
                           QStringLiteral("BondSpecifiek"), *row, lines, &message.error)) {
        return message;
    }
    lines << QStringLiteral("<BerichtStatus>") << QStringLiteral("<Status>Geinitieerd</Status>")
          << QStringLiteral("</BerichtStatus>") << QStringLiteral("</Kolibri>");
    // The declaration is followed by CRLF and the lines are joined with no separator. Values went
    // through EscapeXml, so their conversion to Latin-1 loses no characters.
    const QString signedText =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\r\n") + lines.join(QString());
    QString error;
    if (!signer(signedText.toLatin1(), &message.certificate, &message.signature, &error)) {
        message.error = QStringLiteral("Fout bij ophalen Certificaat of bepalen van de Handtekening. ") + error;
        return message;
    }
    // The certificate is inserted first. The position of </Signature> is then searched in the
    // changed text, because the insertion shifted every later offset. The sent text differs from
    // the signed bytes only by these two insertions.
    QString text = signedText;
    const int certificateAt = text.indexOf(QLatin1String("</Certificaat>"));
    text.insert(certificateAt, message.certificate);
    const int signatureAt = text.indexOf(QLatin1String("</Signature>"));
    text.insert(signatureAt, message.signature);
    message.text = text;
    message.ok = true;
    return message;
}

MessageSigner StoreSigner(const QString &senderId)
{
    // senderId is captured by value, so the signer stays valid after the caller's string is gone.
    // A result that reports an error counts as a failure even when success is set.
    return [senderId](const QByteArray &text, QString *certificate, QString *signature, QString *error) {
        const SignTextResult result = SignText(text, senderId);
        if (!result.success || !result.error.isEmpty()) {
            *error = result.error;
            return false;
        }
        *certificate = result.certificate;
        *signature = result.signature;
        return true;
    };
}
