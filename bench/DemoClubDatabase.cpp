/*
 * Creates demo club databases on demand, one per member count. Each club gets its own file in a
 * shared temporary folder and is kept in a map until ForgetDemoClubs empties it. Every lookup
 * makes the returned club's connection the default.
 */
#include "DemoClubDatabase.h"

#include "members/DemoClub.h"
#include "shared/DatabaseCreator.h"

#include <QTemporaryDir>
#include <map>

namespace {

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

std::map<int, std::unique_ptr<DemoClubDatabase>> &clubs()
{
    static std::map<int, std::unique_ptr<DemoClubDatabase>> made;
    return made;
}

} // namespace

DemoClubDatabase::DemoClubDatabase(int members)
{
    ConnectionParams params;
    params.database = folder().filePath(QStringLiteral("club%1.fdb").arg(members));
    connection = std::make_unique<Connection>(QStringLiteral("club%1").arg(members));
    QString error;
    DemoClubOptions options;
    options.members = members;
    if (!CreateClubDatabase(params, &error) || !connection->open(params, &error) ||
        !FillDemoClub(*connection, options, nullptr, &error))
        qFatal("demo club: %s", qPrintable(error));
    use();
    data = std::make_unique<TdmLeden>();
    memberQuery = data->BuildMemberQuery(true);
}

DemoClubDatabase &DemoClubOfSize(int members)
{
    // A new size gets an empty pointer from operator[], so only the first request for that size
    // builds and fills a database.
    std::unique_ptr<DemoClubDatabase> &made = clubs()[members];
    if (!made)
        made = std::make_unique<DemoClubDatabase>(members);
    made->use();
    return *made;
}

void ForgetDemoClubs()
{
    clubs().clear();
}
