#pragma once

#include "MemberColumns.h"

#include "shared/Connection.h"

#include <QDate>
#include <vector>

// What a real club keeps beside its members, for the demonstration club:
// amount codes, age groups, categories and groups with their contributions,
// the contribution switches and the club's address. One seed gives the same
// codes to the same members.

// Writes the code tables and settings (in the transaction the caller holds).
bool FillDemoCodeTables(Connection &connection, QString *error);
// Gives the members a category by age and, to some, an amount code.
void AssignDemoCodes(std::vector<MemberRow> &members, quint32 seed, const QDate &today);
// Puts written members (RECORD_ID known) into groups.
bool AddDemoGroupMemberships(Connection &connection, const std::vector<MemberRow> &members, quint32 seed,
                             const QDate &today, QString *error);
