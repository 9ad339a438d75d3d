/*
 * Shared helpers for the SEPA XML writers: text forms of amounts and moments, message
 * identifications, checks on the club's and an item's account data that return a reason in Dutch,
 * and writers for element groups that recur in the messages. A writer calls startDocument, writes
 * its content with these helpers, ends the document with writeEndDocument, and hands the bytes to
 * finish, which keeps them in the result and can also save them to a file.
 */
#include "SepaXmlParts.h"

#include "Iban.h"
#include "SepaText.h"

#include <QSaveFile>

namespace SepaXml {

QString amountText(Money amount)
{
    return amount.toString();
}

QString dateTimeText(const QDateTime &moment)
{
    // No time-zone offset and no fraction of a second are written; the moment is formatted as it
    // stands.
    return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString messageId(const QString &given, const QString &prefix, const QDateTime &created)
{
    // The given text is spelled into the SEPA set and has its slashes fixed. Only when nothing is
    // left does the fallback apply.
    const QString id = SepaIdentifier(given);
    if (!id.isEmpty())
        return id;
    // Prefix plus the moment to the millisecond: prefix "INC" at 09:30:00.123 gives "INC", the
    // eight date digits, then "093000123". The prefix itself is not spelled or cut.
    return prefix + created.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

QString checkParty(const SepaParty &party, const QString &role)
{
    // Tested after SepaText, so a name of only white space counts as missing. Characters outside
    // the set become full stops, so they never make a name empty.
    if (SepaText(party.name).isEmpty())
        return QStringLiteral("De naam van de %1 ontbreekt (instellingen van de vereniging).").arg(role);
    // An empty IBAN gets its own message naming the role and the settings before CheckIban is
    // asked for its general verdict.
    if (CompactIban(party.iban).isEmpty())
        return QStringLiteral("Het IBAN van de %1 ontbreekt (instellingen van de vereniging).").arg(role);
    const SepaCheck iban = CheckIban(party.iban);
    if (!iban.ok)
        return iban.error;
    const SepaCheck bic = CheckBic(party.bic);
    // The BIC is checked even when it is empty; CheckBic alone decides the outcome.
    return bic.ok ? QString() : bic.error;
}

QString checkAccount(const QString &iban, const QString &bic)
{
    // A short reason with no role, unlike checkParty.
    if (CompactIban(iban).isEmpty())
        return QStringLiteral("geen IBAN");
    if (const SepaCheck check = CheckIban(iban); !check.ok)
        return check.error;
    if (const SepaCheck check = CheckBic(bic); !check.ok)
        return check.error;
    return QString();
}

void writeText(QXmlStreamWriter &xml, const QString &element, const QString &text)
{
    xml.writeTextElement(element, text);
}

void writeParty(QXmlStreamWriter &xml, const QString &element, const QString &name)
{
    xml.writeStartElement(element);
    // The name is spelled and cut to the 70-character name field.
    xml.writeTextElement(QStringLiteral("Nm"), SepaText(name, nameLength));
    xml.writeEndElement();
}

void writeAccount(QXmlStreamWriter &xml, const QString &element, const QString &iban)
{
    xml.writeStartElement(element);
    xml.writeStartElement(QStringLiteral("Id"));
    // Written compacted but not checked; callers run checkParty or checkAccount first.
    xml.writeTextElement(QStringLiteral("IBAN"), CompactIban(iban));
    xml.writeEndElement();
    xml.writeEndElement();
}

void writeAgent(QXmlStreamWriter &xml, const QString &element, const QString &bic)
{
    xml.writeStartElement(element);
    xml.writeStartElement(QStringLiteral("FinInstnId"));
    // The BIC goes through the same compacting as an IBAN. When it is empty, Othr/Id "NOTPROVIDED"
    // takes the place of the BIC element.
    const QString code = CompactIban(bic);
    if (code.isEmpty()) {
        xml.writeStartElement(QStringLiteral("Othr"));
        xml.writeTextElement(QStringLiteral("Id"), QStringLiteral("NOTPROVIDED"));
        xml.writeEndElement();
    } else {
        xml.writeTextElement(QStringLiteral("BIC"), code);
    }
    xml.writeEndElement();
    xml.writeEndElement();
}

void writeAmount(QXmlStreamWriter &xml, const QString &element, Money amount)
{
    xml.writeStartElement(element);
    // The currency is always EUR; Money carries none here.
    xml.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
    xml.writeCharacters(amountText(amount));
    xml.writeEndElement();
}

void startDocument(QXmlStreamWriter &xml, const QString &message)
{
    xml.setAutoFormatting(true);
    // Automatic formatting is on, with one space of indentation per level.
    xml.setAutoFormattingIndent(1);
    xml.writeStartDocument();
    // Declared before Document starts, so the namespace lands on Document. For example, the
    // message "pain.008.001.02" gives "urn:iso:std:iso:20022:tech:xsd:pain.008.001.02".
    xml.writeDefaultNamespace(QStringLiteral("urn:iso:std:iso:20022:tech:xsd:") + message);
    xml.writeNamespace(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("xsi"));
    xml.writeStartElement(QStringLiteral("Document"));
}

void finish(SepaFileResult &result, QByteArray &&document, const QString &fileName)
{
    // The document is kept in result.xml even when saving it fails, so the caller still has the
    // bytes.
    result.xml = std::move(document);
    if (fileName.isEmpty()) {
        result.ok = true;
        return;
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed or
    // short write leaves no partial file under fileName.
    QSaveFile file(fileName);
    // A short write counts as a failure too. result.ok is set only on the success paths.
    if (!file.open(QIODevice::WriteOnly) || file.write(result.xml) != result.xml.size() || !file.commit()) {
        result.error =
            QStringLiteral("Het bestand %1 kan niet worden geschreven: %2").arg(fileName, file.errorString());
        return;
    }
    result.ok = true;
}

} // namespace SepaXml
