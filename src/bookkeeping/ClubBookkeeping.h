#pragma once

#include "shared/Connection.h"

#include <QString>

// A new club database holds a small Dutch chart of accounts (cash, bank,
// giro, debtors, creditors, VAT, equity, contribution, registration fees,
// donations, other income, costs). This points the standard accounts at it
// and sets the switches (bookkeeping on, VAT off), so that invoices can be
// made and posted without any set-up. A standard account already set is
// kept. One transaction.
bool SeedClubBookkeeping(Connection &connection, QString *error);

// The demonstration club's bookkeeping: VAT switched on, the usual VAT codes
// (high, low, exempt) on the VAT payable account, and the club's collection
// account.
bool FillDemoBookkeeping(Connection &connection, QString *error);
