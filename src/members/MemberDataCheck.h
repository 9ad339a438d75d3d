#pragma once

#include "shared/Connection.h"

#include <QString>

class Progress;

// Repairs the stored member data of every member, current and history alike:
// the zero date 30-12-1899 becomes no date, missing texts become empty texts
// and the invoice totals (paid, total, balance) follow the invoices. Only
// rows that need a repair are written, and the members' change codes are
// left alone. Everything is done in one transaction: on failure nothing is
// changed, error receives the database's text and the result is false.
// changedRows, when given, receives the number of row writes.
bool RunMemberDataCheck(Connection &connection, Progress *progress, QString *error, int *changedRows = nullptr);
