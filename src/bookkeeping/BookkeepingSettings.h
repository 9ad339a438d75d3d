#pragma once

#include "shared/Connection.h"
#include "shared/Money.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// The standard accounts of the bookkeeping, kept as settings of category
// "Boekhouding" (each an account number, empty when not set).
enum class StandardAccount {
    BeginBalans,
    EigenVermogen,
    Korvel,
    Postbank,
    Betalingen,
    Debiteuren,
    Crediteuren,
    BTWKosten,
    BTWAfdrachten,
    Contributie,
    Inschrijf,
    Donatie,
    OverigeInkomsten,
    Afrondingen,
};

// The setting key of a standard account ("DebiteurenRekNr").
QString StandardAccountKey(StandardAccount account);
// Every standard account, in the order of the standard-accounts window.
const QList<StandardAccount> &AllStandardAccounts();

// The two switches of category "Basis" and the standard accounts, as read at
// one moment.
struct BookkeepingSettings
{
    bool bookkeepingOn = true; // "Basis"/"Boekhouding"
    bool vatOn = true;         // "Basis"/"BTW"
    QHash<StandardAccount, QString> accounts;

    QString account(StandardAccount which) const { return accounts.value(which); }
    // Debtors, creditors and payments accounts set, and with VAT the VAT
    // reclaim account as well.
    bool complete() const;
};

// Reads the switches and the standard accounts (trimmed) from the settings
// store of the default connection.
BookkeepingSettings ReadBookkeepingSettings();
// The same, and whether the bookkeeping is complete.
bool LeesBoekhoudInstellingen(BookkeepingSettings *settings = nullptr);
// Stores one standard account (empty clears it); false when the write failed.
bool WriteStandardAccount(StandardAccount which, const QString &account);

// An account number as the ledger keeps it: blanks removed, digits only,
// without leading zeros, at most 6 digits ("  0042" gives "42"). Nothing
// when the text is no whole number of that size; "" for an empty text.
std::optional<QString> NormaliseLedgerAccount(const QString &text);

// --- The ledger as it stands -------------------------------------------------

bool RekeningBestaat(Connection &connection, const QString &account);
// DEBET minus KREDIT of the account; 0 when it does not exist.
Money RekeningSaldo(Connection &connection, const QString &account);
// Whether the account is one of the standard accounts or the VAT account of
// a VAT code above 0 (and so may not be deleted).
bool IsStandaardRekening(Connection &connection, const BookkeepingSettings &settings, const QString &account);
// Whether any journal line is booked on the account.
bool HasJournalLines(Connection &connection, const QString &account);
// Whether any invoice exists.
bool InvoicesExist(Connection &connection);

// One ledger account as the lists offer it.
struct LedgerAccount
{
    QString account;
    QString description;
    QString kind; // B_V
    QString type; // SOORT
};

// The accounts in IREKNR order; kind "B"/"V" and type "O"/"K"/"N" filter
// when given.
QList<LedgerAccount> LedgerAccounts(Connection &connection, const QString &kind = QString(),
                                    const QString &type = QString());
// "account|description", the text of an account combo item.
QString AccountItemText(const LedgerAccount &account);
// The part before "|", trimmed (the whole text when there is none).
QString RekeningUitItem(const QString &text);
