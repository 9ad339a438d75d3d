/*
 * Builds a pain.008.001.02 direct-debit collection document from member invoices. WritePain008
 * checks the creditor, its incassant-ID and the collection date through checkOptions. It then
 * sorts each usable item by its mandate's sequence type and lists the rest in skipped. Each
 * non-empty group becomes one SepaBlock, FRST before RCUR, whose counts and totals add up to the
 * file's. The XML then gets a group header and one PmtInf per block, writeBlock taking the block's
 * items from the same grouping, and finish receives the finished document.
 */
#include "CreditorId.h"
#include "SepaFiles.h"
#include "SepaText.h"
#include "SepaXmlParts.h"

using namespace SepaXml;

namespace {

// The largest amount of one transaction the message allows.
const Money largestAmount = Money::fromCents(99999999999);

// The first failing check is the only reason reported. A mandate signed on the collection date
// itself is accepted; one signed a day later is left out, since the comparison is strictly later.
QString reasonLeftOut(const SepaCollectionItem &item, const QDate &collectionDate)
{
    if (const QString account = checkAccount(item.iban, item.bic); !account.isEmpty())
        return account;
    if (SepaIdentifier(item.mandateReference).isEmpty())
        return QStringLiteral("geen machtiging (kenmerk ontbreekt)");
    if (!item.mandateSigned.isValid())
        return QStringLiteral("machtiging zonder datum van ondertekening");
    if (item.mandateSigned > collectionDate)
        return QStringLiteral("machtiging getekend na de incassodatum");
    if (SepaIdentifier(item.invoiceNumber).isEmpty())
        return QStringLiteral("geen notanummer");
    if (item.amount <= Money())
        return QStringLiteral("bedrag is nul of negatief");
    if (item.amount > largestAmount)
        return QStringLiteral("bedrag is te groot");
    if (SepaText(item.name).isEmpty())
        return QStringLiteral("geen naam van de rekeninghouder");
    return QString();
}

// Returns the first problem found: creditor party, then incassant-ID, then date. creditorId is
// written only when everything passed, with the value CheckCreditorId gave back rather than the
// raw option.
QString checkOptions(const SepaCollectionOptions &options, QString *creditorId)
{
    if (const QString party = checkParty(options.creditor, QStringLiteral("incassant")); !party.isEmpty())
        return party;
    const SepaCheck id = CheckCreditorId(options.creditorId);
    if (!id.ok)
        return id.error;
    // CheckCreditorId can pass an empty ID, so a missing one is refused separately here.
    if (id.value.isEmpty())
        return QStringLiteral("Het incassant-ID van de vereniging ontbreekt (instellingen van de vereniging).");
    if (!options.collectionDate.isValid())
        return QStringLiteral("Vul de incassodatum in.");
    *creditorId = id.value;
    return QString();
}

// Writes the club's incassant-ID under PrvtId/Othr with scheme name SEPA; each block repeats it.
void writeCreditorScheme(QXmlStreamWriter &xml, const QString &creditorId)
{
    xml.writeStartElement(QStringLiteral("CdtrSchmeId"));
    xml.writeStartElement(QStringLiteral("Id"));
    xml.writeStartElement(QStringLiteral("PrvtId"));
    xml.writeStartElement(QStringLiteral("Othr"));
    xml.writeTextElement(QStringLiteral("Id"), creditorId);
    xml.writeStartElement(QStringLiteral("SchmeNm"));
    xml.writeTextElement(QStringLiteral("Prtry"), QStringLiteral("SEPA"));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

void writeTransaction(QXmlStreamWriter &xml, const SepaCollectionItem &item)
{
    xml.writeStartElement(QStringLiteral("DrctDbtTxInf"));
    xml.writeStartElement(QStringLiteral("PmtId"));
    // The invoice number, reduced by SepaIdentifier, identifies the transaction end to end;
    // reasonLeftOut already required it to be non-empty after that reduction.
    xml.writeTextElement(QStringLiteral("EndToEndId"), SepaIdentifier(item.invoiceNumber));
    xml.writeEndElement();
    writeAmount(xml, QStringLiteral("InstdAmt"), item.amount);
    xml.writeStartElement(QStringLiteral("DrctDbtTx"));
    xml.writeStartElement(QStringLiteral("MndtRltdInf"));
    xml.writeTextElement(QStringLiteral("MndtId"), SepaIdentifier(item.mandateReference));
    xml.writeTextElement(QStringLiteral("DtOfSgntr"), item.mandateSigned.toString(Qt::ISODate));
    xml.writeEndElement();
    xml.writeEndElement();
    writeAgent(xml, QStringLiteral("DbtrAgt"), item.bic);
    writeParty(xml, QStringLiteral("Dbtr"), item.name);
    writeAccount(xml, QStringLiteral("DbtrAcct"), item.iban);
    // Unlike payments there is no fallback: without a remittance text the item has no RmtInf.
    const QString remittance = SepaText(item.remittance, remittanceLength);
    if (!remittance.isEmpty()) {
        xml.writeStartElement(QStringLiteral("RmtInf"));
        xml.writeTextElement(QStringLiteral("Ustrd"), remittance);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// indexes must be the already checked items of this block's sequence type; block supplies the
// count and total that were summed from those same indexes.
void writeBlock(QXmlStreamWriter &xml, const SepaBlock &block, const QList<SepaCollectionItem> &items,
                const QList<int> &indexes, const SepaCollectionOptions &options, const QString &creditorId)
{
    xml.writeStartElement(QStringLiteral("PmtInf"));
    xml.writeTextElement(QStringLiteral("PmtInfId"), block.id);
    xml.writeTextElement(QStringLiteral("PmtMtd"), QStringLiteral("DD"));
    xml.writeTextElement(QStringLiteral("BtchBookg"), QStringLiteral("true"));
    xml.writeTextElement(QStringLiteral("NbOfTxs"), QString::number(block.count));
    xml.writeTextElement(QStringLiteral("CtrlSum"), amountText(block.total));
    xml.writeStartElement(QStringLiteral("PmtTpInf"));
    xml.writeStartElement(QStringLiteral("SvcLvl"));
    xml.writeTextElement(QStringLiteral("Cd"), QStringLiteral("SEPA"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("LclInstrm"));
    xml.writeTextElement(QStringLiteral("Cd"), QStringLiteral("CORE"));
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("SeqTp"), block.sequence);
    xml.writeEndElement();
    xml.writeTextElement(QStringLiteral("ReqdColltnDt"), options.collectionDate.toString(Qt::ISODate));
    writeParty(xml, QStringLiteral("Cdtr"), options.creditor.name);
    writeAccount(xml, QStringLiteral("CdtrAcct"), options.creditor.iban);
    writeAgent(xml, QStringLiteral("CdtrAgt"), options.creditor.bic);
    xml.writeTextElement(QStringLiteral("ChrgBr"), QStringLiteral("SLEV"));
    writeCreditorScheme(xml, creditorId);
    for (const int index : indexes)
        writeTransaction(xml, items.at(index));
    xml.writeEndElement();
}

} // namespace

SepaFileResult WritePain008(const QList<SepaCollectionItem> &items, const SepaCollectionOptions &options)
{
    SepaFileResult result;
    QString creditorId;
    result.error = checkOptions(options, &creditorId);
    if (!result.error.isEmpty())
        return result;
    const QDateTime created = options.created.isValid() ? options.created : QDateTime::currentDateTime();
    result.messageId = messageId(options.messageId, QStringLiteral("INC"), created);
    // The items of each sequence type, in the order given.
    QList<int> bySequence[2];
    // Slot 0 holds First items and slot 1 Recurring ones; every later use in this function keeps
    // the same mapping.
    for (int i = 0; i < items.size(); ++i) {
        const SepaCollectionItem &item = items.at(i);
        if (const QString reason = reasonLeftOut(item, options.collectionDate); !reason.isEmpty()) {
            // The label joins member number and name and is trimmed, so an item without a member
            // number is listed by name alone.
            result.skipped.append({i, item.recordId, (item.memberNumber.trimmed() + u' ' + item.name).trimmed(),
                                   item.invoiceNumber, reason});
            continue;
        }
        bySequence[item.sequence == SequenceType::First ? 0 : 1].append(i);
    }
    for (const SequenceType type : {SequenceType::First, SequenceType::Recurring}) {
        const QList<int> &indexes = bySequence[type == SequenceType::First ? 0 : 1];
        if (indexes.isEmpty())
            continue;
        SepaBlock block;
        block.sequence = SequenceTypeCode(type);
        // 30 characters of the message id, a dash and FRST or RCUR keep the block id to 35
        // characters and different between the two blocks.
        block.id = result.messageId.left(30) + u'-' + block.sequence;
        for (const int index : indexes)
            block.total += items.at(index).amount;
        block.count = int(indexes.size());
        result.blocks.append(block);
        // included lists the FRST items before the RCUR ones, so file order can differ from input
        // order: items 0 RCUR, 1 FRST, 2 RCUR give included 1, 0, 2.
        result.included += indexes;
        result.count += block.count;
        result.total += block.total;
    }
    if (result.count == 0) {
        result.error = QStringLiteral("Er is niets te incasseren: geen enkele nota heeft een geldig IBAN, een "
                                      "machtiging en een bedrag.");
        return result;
    }
    QByteArray document;
    // Estimates about 1100 bytes per transaction plus 2000 for headers, so 100 items reserve
    // 112000 bytes and the buffer seldom has to grow while writing.
    document.reserve(qsizetype(result.count) * 1100 + 2000);
    QXmlStreamWriter xml(&document);
    startDocument(xml, QStringLiteral("pain.008.001.02"));
    xml.writeStartElement(QStringLiteral("CstmrDrctDbtInitn"));
    xml.writeStartElement(QStringLiteral("GrpHdr"));
    xml.writeTextElement(QStringLiteral("MsgId"), result.messageId);
    xml.writeTextElement(QStringLiteral("CreDtTm"), dateTimeText(created));
    xml.writeTextElement(QStringLiteral("NbOfTxs"), QString::number(result.count));
    xml.writeTextElement(QStringLiteral("CtrlSum"), amountText(result.total));
    writeParty(xml, QStringLiteral("InitgPty"), options.creditor.name);
    xml.writeEndElement();
    for (const SepaBlock &block : std::as_const(result.blocks))
        writeBlock(xml, block, items, bySequence[block.sequence == QLatin1String("FRST") ? 0 : 1], options, creditorId);
    xml.writeEndElement();
    xml.writeEndDocument();
    finish(result, std::move(document), options.fileName);
    return result;
}
