#pragma once

#include "MemberColumns.h"

#include "shared/Connection.h"

#include <QDate>
#include <QStringList>
#include <functional>
#include <vector>

// A plausible Dutch club for demonstrations, first runs and benchmarks:
// households of 1 to 5 people at real-looking addresses, names with their
// prefixes, birth dates over all ages, payment periods and methods, bank and
// giro numbers that pass the account check, some cancelled members and some
// in history. The same seed gives the same club.
struct DemoClubOptions
{
    int members = 500;
    quint32 seed = 1;
    QDate today; // null: Today()
};

struct DemoClubResult
{
    int members = 0;
    int households = 0;
};

// The members without RECORD_ID, in household order; a household shares its
// address, telephone and, mostly, its surname. Member numbers count on from
// firstMemberNumber.
std::vector<MemberRow> GenerateDemoMembers(const DemoClubOptions &options, qint64 firstMemberNumber);

// The place names of the demo's postcode ranges as rows (ITEM, NAAM) of the
// postcode table.
QList<QPair<int, QString>> DemoPostcodeRanges();

// Fills a club database without members in one transaction: every member
// through the member writer (record identifier, change code, derived
// columns), then the main resident of every address. The postcode table is
// filled with the demo's places when it is empty. Refuses a database that
// already has members.
bool FillDemoClub(Connection &connection, const DemoClubOptions &options, DemoClubResult *result, QString *error);

// "quorix-cli demo [--members N] [--seed S] [--database FILE]": the exit
// status; messages go to standard output, errors to standard error.
// What another subsystem adds to the demo club once its members are in.
using DemoClubExtra = std::function<bool(Connection &connection, QString *error)>;
int RunDemoCommand(const QStringList &arguments, const QString &iniPath, const DemoClubExtra &extra = {});
