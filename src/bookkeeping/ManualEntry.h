#pragma once

#include "BookkeepingSettings.h"

#include <QDate>
#include <QList>
#include <QString>

// The two uses of the journal entry window.
enum class EntryMode {
    Boekingen = 0,     // "Invoeren van boekingen": any basis account
    Inkoopfacturen = 1 // "Boeken inkoopfacturen": on the creditors account, with a purchase invoice
};

// One grid row: the counter account, its description, the Debet amount and
// the amount of the last column (Credit, or VAT in the purchase mode with
// VAT).
struct EntryRow
{
    QString account;
    QString description;
    Money debit;
    Money last;

    bool hasAmount() const { return !debit.isZero() || !last.isZero(); }
};

struct ManualEntry
{
    EntryMode mode = EntryMode::Boekingen;
    bool vatColumn = false; // the last column holds VAT
    QDate date;
    QString documentNumber;
    QString basisAccount;
    Money topDebit;
    Money topCredit;
    QList<EntryRow> rows;
    QString creditorName;  // purchase mode
    QString invoiceNumber; // purchase mode
    bool addToDepreciation = false;
};

struct EntryTotals
{
    Money debit;
    Money vat;
    Money credit;
    Money difference; // debit + VAT - credit
};

EntryTotals ComputeEntryTotals(const ManualEntry &entry);
// "Debet: 1.234,50       Credit: ...       Verschil: 0,00" (with "BTW:" in
// the purchase mode with VAT).
QString EntryTotalsText(const EntryTotals &totals, bool withVat);
// Whether the entry may be posted: a valid date, every row with an amount
// has an account, the difference is zero, the top total is not, and in the
// purchase mode a creditor is chosen.
bool EntryIsComplete(const ManualEntry &entry);

// Posts the entry in one transaction: a line per row with an amount on the
// row's account, the VAT on the VAT reclaim account, the total on the basis
// account; in the purchase mode the purchase invoice with a detail row per
// line (the VAT line included) and, when asked, a depreciation record.
// False with the reason when anything failed; nothing is written then.
bool PostManualEntry(Connection &connection, const BookkeepingSettings &settings, const ManualEntry &entry,
                     QString *error);
