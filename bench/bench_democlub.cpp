// Filling a demo club through the member writer against the raw insert of
// the same rows, and one member save against a raw update of one row.
// Run: build/bin/bench_democlub   (prints Google Benchmark's table, then the ratios)

#include "RatioReporter.h"
#include "members/DemoClub.h"
#include "members/DmLeden.h"
#include "members/MemberWriter.h"
#include "shared/DatabaseCreator.h"
#include "shared/Money.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int smallClub = 5000;
constexpr int bigClub = 50000;

QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// The template club database is created once, on the first call, and every later call returns the
// same path; a creation failure ends the program.
const QString &templatePath()
{
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("template.fdb"));
        ConnectionParams params;
        params.database = file;
        QString error;
        if (!CreateClubDatabase(params, &error))
            qFatal("template database: %s", qPrintable(error));
        return file;
    }();
    return path;
}

// A fresh club database without members, opened.
std::unique_ptr<Connection> freshDatabase(const QString &name)
{
    // Each fresh database is a copy of the template, so database creation stays outside the
    // timing. An older copy with the same name is removed first because QFile::copy does not
    // overwrite.
    const QString file = folder().filePath(name + QStringLiteral(".fdb"));
    QFile::remove(file);
    if (!QFile::copy(templatePath(), file))
        qFatal("cannot copy the template database");
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // The connection is named after the file, so the raw, demo and save databases each use their
    // own connection.
    auto connection = std::make_unique<Connection>(name);
    ConnectionParams params;
    params.database = file;
    QString error;
    if (!connection->open(params, &error))
        qFatal("open: %s", qPrintable(error));
    return connection;
}

// The demo's rows as they are finally stored, numbered 1..count.
std::vector<QVariantList> storedRows(int count)
{
    DemoClubOptions options;
    options.members = count;
    std::vector<QVariantList> rows;
    qint64 recordId = 0;
    // Adds what is stored beside the generated values: record ids 1..count, NUMMER as the house
    // number text, VERJAARDAG as "MM-dd" of the birth date, and GEWIJZIGD -2 when BONDSLID is 0,
    // otherwise 1.
    for (MemberRow &member : GenerateDemoMembers(options, 1)) {
        member[Lid::RECORD_ID] = ++recordId;
        member[Lid::NUMMER] = member[Lid::HUISNUMMER].toString();
        member[Lid::VERJAARDAG] = member[Lid::GEBOREN].toDate().toString(QStringLiteral("MM-dd"));
        member[Lid::GEWIJZIGD] = member[Lid::BONDSLID].toInt() == 0 ? -2 : 1;
        QVariantList values;
        for (int i = 0; i < MemberColumnCount; ++i)
            values << MemberValueForWriting(MemberColumns()[size_t(i)].kind, member.columns[size_t(i)]);
        rows.push_back(values);
    }
    return rows;
}

void rawInsert(benchmark::State &state)
{
    // Rows are built before timing; each iteration copies a fresh database with timing paused,
    // then times one transaction of count inserts.
    const std::vector<QVariantList> rows = storedRows(int(state.range(0)));
    QStringList columns;
    for (const MemberColumn &column : MemberColumns())
        columns << column.name;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Connection> connection = freshDatabase(QStringLiteral("raw"));
        state.ResumeTiming();
        Transaction transaction(*connection);
        QSqlQuery insert = connection->query();
        insert.prepare(QStringLiteral("INSERT INTO LEDEN (%1) VALUES (%2)")
                           .arg(columns.join(u','), QStringList(MemberColumnCount, QStringLiteral("?")).join(u',')));
        for (const QVariantList &row : rows) {
            for (int i = 0; i < MemberColumnCount; ++i)
                insert.bindValue(i, row[i]);
            // The first failing row skips this size with the driver's error and returns before
            // commit.
            if (!insert.exec()) {
                state.SkipWithError(qPrintable(insert.lastError().text()));
                return;
            }
        }
        if (!transaction.commit())
            state.SkipWithError("commit failed");
    }
}

void demoFill(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Connection> connection = freshDatabase(QStringLiteral("demo"));
        state.ResumeTiming();
        DemoClubOptions options;
        options.members = int(state.range(0));
        QString error;
        // Starts from the same opened empty copy as rawInsert, so the ratio compares the member
        // writer against plain inserts.
        if (!FillDemoClub(*connection, options, nullptr, &error))
            state.SkipWithError(qPrintable(error));
    }
}

BENCHMARK(rawInsert)->Name("raw insert")->Arg(smallClub)->Arg(bigClub)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(demoFill)->Name("demo fill")->Arg(smallClub)->Arg(bigClub)->Iterations(1)->Unit(benchmark::kMillisecond);

// One changed member saved by the data module (update, household, federation
// switched off), against a raw UPDATE of the same row in its own transaction.
struct SaveClub
{
    // Member initialisers run before the constructor body, so the database exists before it is
    // filled; TdmLeden is created only after the default connection points at it.
    std::unique_ptr<Connection> connection = freshDatabase(QStringLiteral("save"));
    std::unique_ptr<TdmLeden> members;
    int statements = 0;

    SaveClub()
    {
        DemoClubOptions options;
        options.members = smallClub;
        QString error;
        if (!FillDemoClub(*connection, options, nullptr, &error))
            qFatal("demo: %s", qPrintable(error));
        Connection::setDefault(connection.get());
        members = std::make_unique<TdmLeden>();
        if (!members->OpenMemberDataset(members->MutatieLeden))
            qFatal("open: %s", qPrintable(members->MutatieLeden.lastError()));
        // The middle row is the one memberSave edits and rawUpdate updates; with 5000 members that
        // is position 2500.
        members->MutatieLeden.setPosition(smallClub / 2);
    }
};

std::unique_ptr<SaveClub> saveClubInstance;

// Built lazily, so both save benchmarks share one filled database; main resets it while the
// application object still exists.
SaveClub &saveClub()
{
    if (!saveClubInstance)
        saveClubInstance = std::make_unique<SaveClub>();
    return *saveClubInstance;
}

void memberSave(benchmark::State &state)
{
    SaveClub &club = saveClub();
    ClientDataset &members = club.members->MutatieLeden;
    int round = 0;
    for (auto _ : state) {
        members.edit();
        // Each round stores a different number, 06-20000001, 06-20000002 and so on, so every post
        // carries a changed value.
        members.setValue(QStringLiteral("TELMOBIEL"), QStringLiteral("06-%1").arg(20000000 + ++round));
        if (!members.post())
            state.SkipWithError("save failed");
        club.statements = club.members->LastSaveStatementCount();
    }
    state.counters["statements"] = club.statements;
}

void rawUpdate(benchmark::State &state)
{
    SaveClub &club = saveClub();
    // The current member's record id, so both benchmarks write the same row; numbers from 30000001
    // keep them apart from memberSave's.
    const qint64 recordId = club.members->MutatieLeden.value(QStringLiteral("RECORD_ID")).toLongLong();
    int round = 0;
    for (auto _ : state) {
        // A transaction and a freshly prepared statement per iteration are part of the timed work.
        Transaction transaction(*club.connection);
        QSqlQuery update = club.connection->query();
        update.prepare(QStringLiteral("UPDATE LEDEN SET TELMOBIEL = ? WHERE RECORD_ID = ?"));
        update.addBindValue(QStringLiteral("06-%1").arg(30000000 + ++round));
        update.addBindValue(recordId);
        if (!update.exec() || !transaction.commit())
            state.SkipWithError("update failed");
    }
}

BENCHMARK(rawUpdate)->Name("raw update one member")->Unit(benchmark::kMicrosecond)->MinTime(1);
BENCHMARK(memberSave)->Name("member save")->Unit(benchmark::kMicrosecond)->MinTime(1);

class DemoClubReporter : public RatioReporter
{
public:
    void printRatios() const
    {
        const std::string small = std::to_string(smallClub);
        const std::string big = std::to_string(bigClub);
        std::printf("\nRatios (same run):\n");
        std::printf("  demo fill / raw insert, %s members:   %s  (target <= 3)\n", small.c_str(),
                    ratio(time("demo fill/" + small), time("raw insert/" + small)).c_str());
        std::printf("  demo fill / raw insert, %s members:  %s  (target <= 3)\n", big.c_str(),
                    ratio(time("demo fill/" + big), time("raw insert/" + big)).c_str());
        // For example, 1200 ms over 130 ms prints 9.2x.
        std::printf("  demo fill growth %s -> %s members:    %s for 10x the members\n", small.c_str(), big.c_str(),
                    ratio(time("demo fill/" + big), time("demo fill/" + small), "%.1fx").c_str());
        std::printf("  member save / raw update of one row:      %s\n",
                    ratio(time("member save"), time("raw update one member")).c_str());
        // The value memberSave stored after its last iteration.
        std::printf("  statements in one member save:            %.0f\n", counter("member save", "statements"));
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Dropping SaveClub closes its data module and connection before the application object goes.
    return RunBenchmarksWithRatios<DemoClubReporter>(argc, argv, [] { saveClubInstance.reset(); });
}
