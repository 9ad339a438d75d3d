/*
 * Writes camt.053 bank statements into a QByteArray from plain structs that tests fill in, where a
 * Statement holds Entry values and each Entry holds Transaction values. Build walks each
 * statement's entries once to total its credit and debit sides. It writes the balances and summary
 * from those totals, then writes each entry with its bank transaction code and transaction
 * details. The small inline writers each append one element at the shared QXmlStreamWriter's
 * current position, so the caller's open element decides where it lands. Direction comes from
 * EntryKind, never from the sign of an amount.
 */
#pragma once

#include "shared/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QXmlStreamWriter>

// Bank statements (camt.053.001.02) as a bank writes them, for the tests
// that read them: balances, summary and entry amounts follow from the
// transactions, so a statement is consistent unless a test spoils it.
namespace Camt053 {

// One TxDtls block; every string left empty is omitted, except endToEndId.
struct Transaction
{
    // Written without its sign; whether it counts as credit or debit comes from the owning Entry's
    // kind.
    Money amount;
    QString endToEndId;       // empty: NOTPROVIDED
    QString mandate;          // MndtId
    QString name;             // the other party
    QString iban;             // the other party's account
    QString paymentReference; // structured creditor reference
    QString remittance;       // unstructured text
    QString returnReason;     // RtrInf/Rsn/Cd of a returned collection
};

// The kind decides both the credit or debit side (see credit) and the bank transaction code
// written for the entry.
enum class EntryKind { Transfer, CollectionBatch, ReturnedCollection, Payment };

struct Entry
{
    EntryKind kind = EntryKind::Transfer;
    QString reference; // AcctSvcrRef
    // An invalid (default) date makes Build use the day before the statement's creation for both
    // booking and value date.
    QDate booked;
    QList<Transaction> transactions;

    // Transfers and collection batches come in; returned collections and payments go out.
    bool credit() const { return kind == EntryKind::Transfer || kind == EntryKind::CollectionBatch; }
    // Sum of the transactions; an entry without transactions yields a default-constructed Money.
    Money amount() const
    {
        Money sum;
        for (const Transaction &transaction : transactions)
            sum += transaction.amount;
        return sum;
    }
};

struct Statement
{
    QString iban;
    QString id;
    // Empty leaves out ElctrncSeqNb.
    QString sequence;
    // Its date minus one day dates both balances and any entry without a booking date; the first
    // statement's value also becomes the group header's CreDtTm.
    QDateTime created = QDateTime(QDate(2027, 1, 25), QTime(6, 0));
    // The closing balance is derived from this plus the entries, so tests only set the opening.
    Money opening = Money::fromCents(100000);
    QList<Entry> entries;
};

// Writes the magnitude only, always in EUR; callers carry the direction in a separate CdtDbtInd.
inline void amount(QXmlStreamWriter &xml, Money value)
{
    xml.writeStartElement(QStringLiteral("Amt"));
    xml.writeAttribute(QStringLiteral("Ccy"), QStringLiteral("EUR"));
    xml.writeCharacters((value.isNegative() ? -value : value).toString());
    xml.writeEndElement();
}

inline void date(QXmlStreamWriter &xml, const QString &name, const QDate &value)
{
    xml.writeStartElement(name);
    xml.writeTextElement(QStringLiteral("Dt"), value.toString(Qt::ISODate));
    xml.writeEndElement();
}

// A negative value is written as its magnitude with DBIT; otherwise CRDT.
inline void balance(QXmlStreamWriter &xml, const QString &code, Money value, const QDate &on)
{
    xml.writeStartElement(QStringLiteral("Bal"));
    xml.writeStartElement(QStringLiteral("Tp"));
    xml.writeStartElement(QStringLiteral("CdOrPrtry"));
    xml.writeTextElement(QStringLiteral("Cd"), code);
    xml.writeEndElement();
    xml.writeEndElement();
    amount(xml, value);
    xml.writeTextElement(QStringLiteral("CdtDbtInd"),
                         value.isNegative() ? QStringLiteral("DBIT") : QStringLiteral("CRDT"));
    date(xml, QStringLiteral("Dt"), on);
    xml.writeEndElement();
}

// The domain is always PMNT; only the family and sub-family vary by entry kind.
inline void bankCode(QXmlStreamWriter &xml, const QString &family, const QString &subFamily)
{
    xml.writeStartElement(QStringLiteral("BkTxCd"));
    xml.writeStartElement(QStringLiteral("Domn"));
    xml.writeTextElement(QStringLiteral("Cd"), QStringLiteral("PMNT"));
    xml.writeStartElement(QStringLiteral("Fmly"));
    xml.writeTextElement(QStringLiteral("Cd"), family);
    xml.writeTextElement(QStringLiteral("SubFmlyCd"), subFamily);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
}

// credit picks the counterparty's role: on an incoming entry the other party paid, so it is the
// Dbtr with DbtrAcct; on an outgoing entry it is the Cdtr with CdtrAcct.
inline void transaction(QXmlStreamWriter &xml, const Transaction &item, bool credit)
{
    xml.writeStartElement(QStringLiteral("TxDtls"));
    xml.writeStartElement(QStringLiteral("Refs"));
    xml.writeTextElement(QStringLiteral("EndToEndId"),
                         item.endToEndId.isEmpty() ? QStringLiteral("NOTPROVIDED") : item.endToEndId);
    if (!item.mandate.isEmpty())
        xml.writeTextElement(QStringLiteral("MndtId"), item.mandate);
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("AmtDtls"));
    xml.writeStartElement(QStringLiteral("TxAmt"));
    amount(xml, item.amount);
    xml.writeEndElement();
    xml.writeEndElement();
    // RltdPties, RmtInf and RtrInf are each written only when at least one of their fields is set,
    // so a transaction can carry just its references and amount.
    if (!item.name.isEmpty() || !item.iban.isEmpty()) {
        xml.writeStartElement(QStringLiteral("RltdPties"));
        if (!item.name.isEmpty()) {
            xml.writeStartElement(credit ? QStringLiteral("Dbtr") : QStringLiteral("Cdtr"));
            xml.writeTextElement(QStringLiteral("Nm"), item.name);
            xml.writeEndElement();
        }
        if (!item.iban.isEmpty()) {
            xml.writeStartElement(credit ? QStringLiteral("DbtrAcct") : QStringLiteral("CdtrAcct"));
            xml.writeStartElement(QStringLiteral("Id"));
            xml.writeTextElement(QStringLiteral("IBAN"), item.iban);
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    if (!item.remittance.isEmpty() || !item.paymentReference.isEmpty()) {
        xml.writeStartElement(QStringLiteral("RmtInf"));
        if (!item.remittance.isEmpty())
            xml.writeTextElement(QStringLiteral("Ustrd"), item.remittance);
        if (!item.paymentReference.isEmpty()) {
            xml.writeStartElement(QStringLiteral("Strd"));
            xml.writeStartElement(QStringLiteral("CdtrRefInf"));
            xml.writeTextElement(QStringLiteral("Ref"), item.paymentReference);
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    if (!item.returnReason.isEmpty()) {
        xml.writeStartElement(QStringLiteral("RtrInf"));
        xml.writeStartElement(QStringLiteral("Rsn"));
        xml.writeTextElement(QStringLiteral("Cd"), item.returnReason);
        xml.writeEndElement();
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

inline QByteArray Build(const QList<Statement> &statements, const QString &messageId = QStringLiteral("AFSCHRIFT-1"))
{
    QByteArray document;
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("urn:iso:std:iso:20022:tech:xsd:camt.053.001.02"));
    xml.writeStartElement(QStringLiteral("Document"));
    xml.writeStartElement(QStringLiteral("BkToCstmrStmt"));
    xml.writeStartElement(QStringLiteral("GrpHdr"));
    xml.writeTextElement(QStringLiteral("MsgId"), messageId);
    // QList::value returns a default Statement for an empty list, so zero statements still give a
    // header time (the default created) and a Document with no Stmt.
    xml.writeTextElement(QStringLiteral("CreDtTm"), statements.value(0).created.toString(Qt::ISODate));
    xml.writeEndElement();
    for (const Statement &statement : statements) {
        // First pass: per-side totals feed both the closing balance and the summary, which come
        // before any entry in the output.
        Money credits;
        Money debits;
        int creditCount = 0;
        for (const Entry &entry : statement.entries) {
            if (entry.credit()) {
                credits += entry.amount();
                ++creditCount;
            } else {
                debits += entry.amount();
            }
        }
        const QDate day = statement.created.date().addDays(-1);
        xml.writeStartElement(QStringLiteral("Stmt"));
        xml.writeTextElement(QStringLiteral("Id"), statement.id);
        if (!statement.sequence.isEmpty())
            xml.writeTextElement(QStringLiteral("ElctrncSeqNb"), statement.sequence);
        xml.writeTextElement(QStringLiteral("CreDtTm"), statement.created.toString(Qt::ISODate));
        xml.writeStartElement(QStringLiteral("Acct"));
        xml.writeStartElement(QStringLiteral("Id"));
        xml.writeTextElement(QStringLiteral("IBAN"), statement.iban);
        xml.writeEndElement();
        xml.writeTextElement(QStringLiteral("Ccy"), QStringLiteral("EUR"));
        xml.writeEndElement();
        balance(xml, QStringLiteral("OPBD"), statement.opening, day);
        // Example: a Transfer of 50 and a Payment of 20 give closing = opening + 50 - 20, that is
        // opening + 30.
        balance(xml, QStringLiteral("CLBD"), statement.opening + credits - debits, day);
        xml.writeStartElement(QStringLiteral("TxsSummry"));
        xml.writeStartElement(QStringLiteral("TtlNtries"));
        xml.writeTextElement(QStringLiteral("NbOfNtries"), QString::number(statement.entries.size()));
        // This Sum is gross turnover, credits plus debits: 70 in the example above, while the
        // credit and debit blocks show 1 entry of 50 and 1 of 20.
        xml.writeTextElement(QStringLiteral("Sum"), (credits + debits).toString());
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("TtlCdtNtries"));
        xml.writeTextElement(QStringLiteral("NbOfNtries"), QString::number(creditCount));
        xml.writeTextElement(QStringLiteral("Sum"), credits.toString());
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("TtlDbtNtries"));
        // The debit count is whatever remains after the credits, since credit() splits the kinds
        // into exactly two sides.
        xml.writeTextElement(QStringLiteral("NbOfNtries"), QString::number(statement.entries.size() - creditCount));
        xml.writeTextElement(QStringLiteral("Sum"), debits.toString());
        xml.writeEndElement();
        xml.writeEndElement();
        for (const Entry &entry : statement.entries) {
            xml.writeStartElement(QStringLiteral("Ntry"));
            amount(xml, entry.amount());
            // Chosen by kind, not by the sign of the summed amount, which amount() writes
            // unsigned.
            xml.writeTextElement(QStringLiteral("CdtDbtInd"),
                                 entry.credit() ? QStringLiteral("CRDT") : QStringLiteral("DBIT"));
            xml.writeTextElement(QStringLiteral("Sts"), QStringLiteral("BOOK"));
            date(xml, QStringLiteral("BookgDt"), entry.booked.isValid() ? entry.booked : day);
            date(xml, QStringLiteral("ValDt"), entry.booked.isValid() ? entry.booked : day);
            if (!entry.reference.isEmpty())
                xml.writeTextElement(QStringLiteral("AcctSvcrRef"), entry.reference);
            // Each of the four kinds maps to one family and sub-family pair; a new kind needs a
            // case here and a side in credit().
            switch (entry.kind) {
            case EntryKind::Transfer:
                bankCode(xml, QStringLiteral("RCDT"), QStringLiteral("ESCT"));
                break;
            case EntryKind::CollectionBatch:
                bankCode(xml, QStringLiteral("IDDT"), QStringLiteral("ESDD"));
                break;
            case EntryKind::ReturnedCollection:
                bankCode(xml, QStringLiteral("IDDT"), QStringLiteral("UPDD"));
                break;
            case EntryKind::Payment:
                bankCode(xml, QStringLiteral("ICDT"), QStringLiteral("ESCT"));
                break;
            }
            xml.writeStartElement(QStringLiteral("NtryDtls"));
            // Each transaction becomes its own TxDtls; the entry's side is passed down so related
            // parties get the right roles.
            for (const Transaction &item : entry.transactions)
                transaction(xml, item, entry.credit());
            xml.writeEndElement();
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    // Closes BkToCstmrStmt, then Document.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return document;
}

// Single-statement shortcut that uses the default message id.
inline QByteArray Build(const Statement &statement)
{
    return Build(QList<Statement>{statement});
}

} // namespace Camt053
