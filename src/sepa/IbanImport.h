#pragma once

#include "shared/Connection.h"

#include <QString>
#include <QStringList>

// The bank's conversion list of old account numbers: one line per account,
// "account;IBAN" or "account;IBAN;BIC" (a header line and blank lines are
// passed over). Every member and account holder (TENAAM) with that old
// number gets the IBAN (and BIC) when it has none yet or the same one; an
// IBAN typed on the member card is never overwritten. Giro numbers the list
// does not hold get their IBAN by rule. All of it is written in one
// transaction, or nothing.
struct IbanImportOptions
{
    QString fileName;
    bool dryRun = false; // report what would change, write nothing
    bool convertGiroNumbers = true;
};

struct IbanImportResult
{
    bool ok = false;
    QString error;          // the file could not be read or the database refused
    int lines = 0;          // lines with an account and IBAN
    int members = 0;        // members given an IBAN from the list
    int accountHolders = 0; // TENAAM rows given an IBAN
    int giroConverted = 0;  // members given an IBAN by the giro rule
    // Lines that are not used, with the reason: "regel 4: 123456789: IBAN ...".
    QStringList refusedLines;
    // Lines whose account no member or account holder has.
    QStringList unmatchedLines;
    // Members that already had another IBAN, left as they are.
    QStringList conflicts;
    // Current members with an old account number still without an IBAN:
    // "lidnr naam (account)".
    QStringList membersWithoutIban;
};

IbanImportResult ImportIbanList(Connection &connection, const IbanImportOptions &options);
