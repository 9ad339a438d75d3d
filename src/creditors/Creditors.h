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
};

// Every creditor by name; nothing, with the reason, when they cannot be read.
std::optional<QList<Creditor>> ReadCreditors(Connection &connection, QString *error);

// The creditor as it is saved: name trimmed, place in upper case, account
// normalised; what is wrong, or an empty text ("CredVerpl" when a required
// field is empty, the account check's own reason for a bad account).
QString PrepareCreditor(Creditor &creditor);

// Adds (recordId 0, which then gets its number) or changes the creditor.
bool SaveCreditor(Connection &connection, Creditor &creditor, QString *error);

// Whether the creditor has purchase invoices, paid or not.
std::optional<bool> CreditorHasInvoices(Connection &connection, int recordId, QString *error);

// Deletes a creditor without invoices; one with invoices is refused with
// "CredNoDel".
bool DeleteCreditor(Connection &connection, int recordId, QString *error);
