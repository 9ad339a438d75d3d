#pragma once

#include "SepaFiles.h"

#include <QXmlStreamWriter>

// Pieces the SEPA file writers share (not for use outside src/sepa).
namespace SepaXml {

// Field lengths of the messages.
inline constexpr int nameLength = 70;
inline constexpr int remittanceLength = 140;

// "12.50": the amount as the files write it.
QString amountText(Money amount);
// "2027-01-10T09:30:00".
QString dateTimeText(const QDateTime &moment);
// The message identification: the one given, or prefix and the moment.
QString messageId(const QString &given, const QString &prefix, const QDateTime &created);

// The reason the club's own data cannot go in a file, empty when it can.
QString checkParty(const SepaParty &party, const QString &role);
// The reason an item's account cannot be used, empty when it can.
QString checkAccount(const QString &iban, const QString &bic);

void writeText(QXmlStreamWriter &xml, const QString &element, const QString &text);
// <Nm> in a party element.
void writeParty(QXmlStreamWriter &xml, const QString &element, const QString &name);
void writeAccount(QXmlStreamWriter &xml, const QString &element, const QString &iban);
// FinInstnId with the BIC, or "NOTPROVIDED" when there is none.
void writeAgent(QXmlStreamWriter &xml, const QString &element, const QString &bic);
void writeAmount(QXmlStreamWriter &xml, const QString &element, Money amount);

// Starts the Document of the message; ends with xml.writeEndDocument().
void startDocument(QXmlStreamWriter &xml, const QString &message);

// Puts the document in result.xml and, with a file name, writes it so that
// the file appears only when complete. Sets result.ok.
void finish(SepaFileResult &result, QByteArray &&document, const QString &fileName);

} // namespace SepaXml
