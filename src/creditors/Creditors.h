#pragma once

#include "shared/Connection.h"

#include <QList>
#include <QString>
#include <optional>

// A supplier of the club (V_CREDITR).
struct Creditor
{
    int recordId = 0; // RECORDID; 0 for a new one
    QString name;     // NAAM, 28
    QString place;    // PLAATS, 24, upper case
    QString account;  // BGNUMMER, 10
    QString phone;    // TELEFOON, 11
    QString fax;      // FAX, 11
    QString status;   // PB_STATUS
    QString iban;     // IBAN, stored without spaces; empty when unknown
    QString bic;      // BIC, may be empty
};

// Every creditor by name; nothing, with the reason, when they cannot be read.
std::optional<QList<Creditor>> ReadCreditors(Connection &connection, QString *error);

// The creditor as it is saved: name trimmed, place in upper case, account
// normalised, IBAN and BIC in their stored form; what is wrong, or an empty
// text ("CredVerpl" when the name, the place or both the old account number
// and the IBAN are empty, the account check's own reason for a bad account,
// the IBAN or BIC check's reason for a wrong IBAN or BIC). A creditor paid
// only through SEPA needs no old account number.
QString PrepareCreditor(Creditor &creditor);

// The IBAN the window offers for a creditor's old account number: its IBAN
// by rule for a giro number, with the BIC of that bank; empty for a bank
// number (its IBAN comes from the bank's conversion list).
struct SuggestedSepaAccount
{
    QString iban;
    QString bic;
};
SuggestedSepaAccount SuggestIbanForAccount(const QString &accountNumber);

// Adds (recordId 0, which then gets its number) or changes the creditor.
bool SaveCreditor(Connection &connection, Creditor &creditor, QString *error);

// Whether the creditor has purchase invoices, paid or not.
std::optional<bool> CreditorHasInvoices(Connection &connection, int recordId, QString *error);

// Deletes a creditor without invoices; one with invoices is refused with
// "CredNoDel".
bool DeleteCreditor(Connection &connection, int recordId, QString *error);
