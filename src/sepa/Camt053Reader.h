#pragma once

#include "shared/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Bank statements in camt.053.001.02 (Bank to Customer Statement), read into
// typed items for matching against invoices. Only booked entries count; an
// entry that carries several transactions (the credit of a collection
// batch) gives one item per transaction.

enum class StatementItemKind {
    Credit,              // money received: a transfer, or a collected direct debit
    ReturnedDirectDebit, // a collection that came back (refused, reversed, refunded)
    Debit,               // other money paid out
};

struct StatementItem
{
    StatementItemKind kind = StatementItemKind::Credit;
    Money amount;          // positive
    bool reversal = false; // the entry reverses an earlier one
    QDate bookingDate;
    QDate valueDate;
    QString entryReference; // the bank's reference of the entry
    QString endToEndId;     // empty when the bank gives none (or NOTPROVIDED)
    QString mandateReference;
    QString paymentReference; // the structured creditor reference (payment reference)
    QString remittance;       // the unstructured text
    QString counterpartyName; // the payer of a credit, the payee of a debit
    QString counterpartyIban;
    QString returnReason;        // the ISO reason code of a returned direct debit ("MD06")
    QString returnReasonText;    // that code in Dutch
    QString bankTransactionCode; // "PMNT/RCDT/ESCT"
};

struct BankStatement
{
    QString messageId;
    QString id;                 // the statement's identification
    QString electronicSequence; // ElctrncSeqNb, when given
    QDateTime created;
    QString iban; // the account
    QDate fromDate;
    QDate toDate;
    Money openingBalance; // signed: negative when debit
    Money closingBalance;
    QList<StatementItem> items;
};

struct StatementReadResult
{
    bool ok = false;
    QString error; // why the file was refused, in Dutch
    QList<BankStatement> statements;
};

// Reads a statement file. Refused as a whole (ok false, no statements) when
// it is not well-formed XML, not a camt.053.001.02 document, lacks what the
// message requires, holds an amount that is not whole euro cents, when the
// opening balance with the booked entries does not give the closing balance,
// the entry counts and sums of the summary do not match, the transactions
// of an entry do not add up to it, or (with expectedIban) a statement is of
// another account.
StatementReadResult ReadCamt053(const QByteArray &document, const QString &expectedIban = QString());
StatementReadResult ReadCamt053File(const QString &fileName, const QString &expectedIban = QString());

// The Dutch description of an ISO 20022 return reason code.
QString ReturnReasonText(const QString &code);
