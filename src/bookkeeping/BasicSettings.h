#pragma once

#include "shared/Connection.h"

#include <QString>
#include <optional>

// The basic switches of the club, category "Basis" of the settings store.
struct BasicSettings
{
    bool bookkeeping = true;       // "Boekhouding"
    bool vat = false;              // "BTW"; only with the bookkeeping on
    int memberNumbers = 0;         // "Lidnummers": 0 digits only, 1 any characters
    bool postcodeCheck = true;     // "PostCodeControle"
    bool onlyUsedAccounts = false; // "BalansAfdruk": balance lists leave out unused accounts

    bool operator==(const BasicSettings &) const = default;
};

// The switches as stored (VAT counts only with the bookkeeping on).
BasicSettings ReadBasicSettings();

// What a change of the switches does to the bookkeeping.
enum class BookkeepingSwitch {
    Unchanged,   // neither the bookkeeping nor VAT changes
    SwitchingOn, // the bookkeeping or VAT is switched on
    SwitchingOff // the bookkeeping or VAT is switched off, nothing switched on
};
BookkeepingSwitch BookkeepingSwitchChange(const BasicSettings &before, const BasicSettings &after);

// Whether the database holds journal entries, invoices or creditor invoices;
// nothing, with the reason, when that cannot be read.
std::optional<bool> HasFinancialData(Connection &connection, QString *error);

// Stores the settings; withSwitches false keeps the stored bookkeeping, VAT
// and balance switches. False, with the reason, when a write failed.
bool WriteBasicSettings(const BasicSettings &settings, bool withSwitches, QString *error);
