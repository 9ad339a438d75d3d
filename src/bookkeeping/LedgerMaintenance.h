#pragma once

#include "BookkeepingSettings.h"

#include <QString>

// The checks and writes behind the ledger-account and VAT-code windows. A
// check returns the message to show, empty when the value is fine; a write
// returns false with the message in error and leaves nothing written.

struct AccountInput
{
    QString reknr;
    QString omschr;
    QString bv = QStringLiteral("V");    // "B" or "V"
    QString soort = QStringLiteral("N"); // "O", "K" or "N"
    QString groepscd;
    int btwCode = 0;
};

// The account number as typed: "NotEmpty" with "REKNR" when empty,
// "GetalFout" when it is no whole number of at most 6 digits; normalised
// receives the stored form.
QString CheckAccountNumberField(const QString &text, QString *normalised);
QString CheckAccountDescriptionField(const QString &text);
// A group code must be empty or a whole number.
QString CheckGroupCodeField(const QString &text);

// Adds or changes an account through SP_DEBIBOEK_ADD/_UPD. Type "N" forces
// VAT code 0, an empty group code becomes "0", a new account starts with
// zero totals. A second account with the same number gives "BestaatAl".
bool SaveLedgerAccount(Connection &connection, AccountInput account, bool isNew, QString *error);
// Whether the account may be deleted: saldo zero, no standard account, no
// journal lines; otherwise "RekNrInUse".
QString CheckAccountDeletion(Connection &connection, const BookkeepingSettings &settings, const QString &account);
bool DeleteLedgerAccount(Connection &connection, const BookkeepingSettings &settings, const QString &account,
                         QString *error);

struct VatCodeInput
{
    int code = 0;
    QString omschr;
    QString inclExcl = QStringLiteral("I");
    QString percentage; // as typed
    QString account;
};

// All checks of a VAT code before it is saved: a new code must not exist
// ("Invalid" with "BTWCode"), the percentage must be a number of 0 or more
// ("Invalid" with "Percentage"), the description must be filled, a
// percentage above 0 needs an existing account.
QString CheckVatCode(Connection &connection, const VatCodeInput &code, bool isNew);
bool SaveVatCode(Connection &connection, const VatCodeInput &code, bool isNew, QString *error);
// Code 0 gives "GeenBTW"; a code is in use ("BTWInUse") as soon as any
// invoice exists or its account has a saldo.
QString CheckVatCodeDeletion(Connection &connection, int code);
bool DeleteVatCode(Connection &connection, int code, QString *error);
