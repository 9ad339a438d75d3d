/*
 * Builds a pain.001.001.03 credit transfer document for paying creditors from the club's account.
 * WritePain001 first checks the debtor and the execution date, then runs every item through
 * reasonLeftOut. An item with a non-empty reason goes to skipped; otherwise its index goes to
 * included and its amount into the single block's count and total. Only then is the XML written,
 * with a group header, one PmtInf block and the included items in input order, and handed to
 * finish with the target file name.
 */
#include "Iban.h"
#include "SepaFiles.h"
#include "SepaText.h"
#include "SepaXmlParts.h"

using namespace SepaXml;

namespace {

// 99999999999 cents, that is 999999999.99; an amount above it is left out.
const Money largestAmount = Money::fromCents(99999999999);

// Checks run in this order and the first failure is the only reason given, so an item with a wrong
// IBAN and a zero amount is listed for its account. An empty result means the item goes in the
// file.
QString reasonLeftOut(const SepaPaymentItem &item)
{
    if (const QString account = checkAccount(item.iban, item.bic); !account.isEmpty())
        return account;
    if (SepaIdentifier(item.reference).isEmpty())
        return QStringLiteral("geen kenmerk (factuurnummer)");
    if (item.amount <= Money())
        return QStringLiteral("bedrag is nul of negatief");
    if (item.amount > largestAmount)
        return QStringLiteral("bedrag is te groot");
    if (SepaText(item.name).isEmpty())
        return QStringLiteral("geen naam van de begunstigde");
    return QString();
}

void writeTransaction(QXmlStreamWriter &xml, const SepaPaymentItem &item)
{
    xml.writeStartElement(QStringLiteral("CdtTrfTxInf"));
    xml.writeStartElement(QStringLiteral("PmtId"));
    xml.writeTextElement(QStringLiteral("EndToEndId"), SepaIdentifier(item.reference));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("Amt"));
    writeAmount(xml, QStringLiteral("InstdAmt"), item.amount);
    xml.writeEndElement();
    // The creditor's agent is optional here and is written only when CompactIban leaves something
    // of the BIC; the bank is then known by the IBAN.
    if (!CompactIban(item.bic).isEmpty())
        writeAgent(xml, QStringLiteral("CdtrAgt"), item.bic);
    writeParty(xml, QStringLiteral("Cdtr"), item.name);
    writeAccount(xml, QStringLiteral("CdtrAcct"), item.iban);
    // Without its own remittance text the reference is used, cut to remittanceLength; RmtInf is
    // left out when nothing remains after reduction to the SEPA character set.
    const QString remittance = SepaText(item.remittance.isEmpty() ? item.reference : item.remittance, remittanceLength);
    if (!remittance.isEmpty()) {
        xml.writeStartElement(QStringLiteral("RmtInf"));
        xml.writeTextElement(QStringLiteral("Ustrd"), remittance);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

} // namespace

SepaFileResult WritePain001(const QList<SepaPaymentItem> &items, const SepaPaymentOptions &options)
{
    SepaFileResult result;
    result.error = checkParty(options.debtor, QStringLiteral("betaler"));
    if (result.error.isEmpty() && !options.executionDate.isValid())
        result.error = QStringLiteral("Vul de uitvoeringsdatum in.");
    if (!result.error.isEmpty())
        return result;
    const QDateTime created = options.created.isValid() ? options.created : QDateTime::currentDateTime();
    result.messageId = messageId(options.messageId, QStringLiteral("BET"), created);
    SepaBlock block;
    // At most 30 characters of the message id plus -TRF keeps the block id to 34 characters.
    block.id = result.messageId.left(30) + QStringLiteral("-TRF");
    for (int i = 0; i < items.size(); ++i) {
        const SepaPaymentItem &item = items.at(i);
        if (const QString reason = reasonLeftOut(item); !reason.isEmpty()) {
            result.skipped.append({i, item.id, item.name, item.reference, reason});
            continue;
        }
        result.included.append(i);
        block.total += item.amount;
        ++block.count;
    }
    // skipped is already filled at this point, so a refused file still tells the caller why each
    // item was left out.
    if (block.count == 0) {
        result.error = QStringLiteral("Er is niets te betalen: geen enkele betaling heeft een geldig IBAN, een "
                                      "kenmerk en een bedrag.");
        return result;
    }
    result.blocks.append(block);
    result.count = block.count;
    result.total = block.total;
    QByteArray document;
    QXmlStreamWriter xml(&document);
    startDocument(xml, QStringLiteral("pain.001.001.03"));
    xml.writeStartElement(QStringLiteral("CstmrCdtTrfInitn"));
    xml.writeStartElement(QStringLiteral("GrpHdr"));
    xml.writeTextElement(QStringLiteral("MsgId"), result.messageId);
    xml.writeTextElement(QStringLiteral("CreDtTm"), dateTimeText(created));
    xml.writeTextElement(QStringLiteral("NbOfTxs"), QString::number(result.count));
    xml.writeTextElement(QStringLiteral("CtrlSum"), amountText(result.total));
    writeParty(xml, QStringLiteral("InitgPty"), options.debtor.name);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("PmtInf"));
    xml.writeTextElement(QStringLiteral("PmtInfId"), block.id);
    xml.writeTextElement(QStringLiteral("PmtMtd"), QStringLiteral("TRF"));
    xml.writeTextElement(QStringLiteral("BtchBookg"), QStringLiteral("true"));
    xml.writeTextElement(QStringLiteral("NbOfTxs"), QString::number(block.count));
    xml.writeTextElement(QStringLiteral("CtrlSum"), amountText(block.total));
    xml.writeStartElement(QStringLiteral("PmtTpInf"));
    xml.writeStartElement(QStringLiteral("SvcLvl"));
    xml.writeTextElement(QStringLiteral("Cd"), QStringLiteral("SEPA"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("ReqdExctnDt"), options.executionDate.toString(Qt::ISODate));
    writeParty(xml, QStringLiteral("Dbtr"), options.debtor.name);
    writeAccount(xml, QStringLiteral("DbtrAcct"), options.debtor.iban);
    // Unlike the creditor's agent in each transaction, the debtor's BIC is passed to writeAgent
    // without the empty check.
    writeAgent(xml, QStringLiteral("DbtrAgt"), options.debtor.bic);
    xml.writeTextElement(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
    for (const int index : std::as_const(result.included))
        writeTransaction(xml, items.at(index));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    finish(result, std::move(document), options.fileName);
    return result;
}
