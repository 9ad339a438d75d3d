// The contribution run (plan, invoices, lines and postings in one
// transaction) against the raw insert of the same invoice, line and journal
// rows in one transaction, for demo clubs of 5,000 and 50,000 members.
// Run: build/bin/bench_invoicerun   (prints Google Benchmark's table, then the ratios)

#include "DemoClubDatabase.h"
#include "RatioReporter.h"
#include "bookkeeping/ClubBookkeeping.h"
#include "bookkeeping/Journal.h"
#include "invoicing/ContributionRun.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// These are used both as benchmark Args and in the reporter's run names.
constexpr int smallClub = 5000;
constexpr int bigClub = 50000;

// Runs one statement with nothing bound. It returns false on any failure, so the && chain in reset
// stops at the first failure.
bool run(Connection &connection, const QString &sql)
{
    QSqlQuery query = connection.query();
    return query.exec(sql);
}

// Back to no invoices and no journal lines.
bool reset(Connection &connection)
{
    // All four statements share this transaction, and the && chain never reaches commit after a
    // failure. Invoice lines are deleted before the invoices they point to by NOTA_RECID, and the
    // DEBIBOEK totals are zeroed rather than deleted.
    Transaction transaction(connection);
    return run(connection, QStringLiteral("DELETE FROM NOTAREG")) &&
           run(connection, QStringLiteral("DELETE FROM NOTA")) &&
           run(connection, QStringLiteral("DELETE FROM DEBIMUT")) &&
           run(connection, QStringLiteral("UPDATE DEBIBOEK SET DEBET = 0, KREDIT = 0")) && transaction.commit();
}

// The options are fixed so that every iteration and both benchmarks plan the same invoices. The
// invoice date is also written as 2027-01-10 directly in rawInsert's rows.
ContributionRunOptions runOptions()
{
    ContributionRunOptions options;
    options.shortDescription = QStringLiteral("Contributie");
    options.longDescription = QStringLiteral("Contributie 2027");
    options.invoiceDate = QDate(2027, 1, 10);
    options.account = QStringLiteral("800");
    options.periodLetters = QStringLiteral("JHKM");
    options.ageReference = QDate(2027, 1, 1);
    options.registrationDate = QDate(2026, 1, 1);
    return options;
}

// Bookkeeping is seeded on every call, on top of the shared demo club. Any failure gives nullptr
// and the error text is dropped; callers then report "no database".
DemoClubDatabase *clubOfSize(int members)
{
    DemoClubDatabase &club = DemoClubOfSize(members);
    QString error;
    if (!SeedClubBookkeeping(*club.connection, &error))
        return nullptr;
    return &club;
}

// The baseline: the rows a run writes (an invoice, its lines, the revenue,
// fee and debtors journal lines), inserted directly from the run's plan.
void rawInsert(benchmark::State &state)
{
    DemoClubDatabase *club = clubOfSize(int(state.range(0)));
    if (!club) {
        state.SkipWithError("no database");
        return;
    }
    Connection &connection = *club->connection;
    ContributionRun engine(connection, *club->data);
    // The plan is made once, outside the timed loop, and reused in every pass, so the baseline
    // times only the inserts.
    const ContributionRunResult plan = engine.Plan(runOptions());
    if (!plan.ok) {
        state.SkipWithError(qPrintable(plan.error));
        return;
    }
    for (auto _ : state) {
        // The reset is left out of the timing, and every pass starts with empty invoice, line and
        // journal tables.
        state.PauseTiming();
        reset(connection);
        state.ResumeTiming();
        // All rows of a pass go into one transaction, committed once at the end.
        Transaction transaction(connection);
        QSqlQuery invoice = connection.query();
        invoice.prepare(QStringLiteral("INSERT INTO NOTA (NOTA_RECID, LID_RECID, NOTAOMSCHR, OMSCHRLANG, NOTABEDR, "
                                       "NOTADATUM, SUB1, REKNR1, SUB2, REKNR2, GEBOEKT) "
                                       "VALUES (?, ?, ?, ?, ?, ?, ?, '800', ?, '810', -1)"));
        QSqlQuery line = connection.query();
        line.prepare(QStringLiteral("INSERT INTO NOTAREG (NOTAREG_ID, NOTA_RECID, BEDRAG, REGOMSCHR, LID_RECID) "
                                    "VALUES (GEN_ID(GEN_NOTAREG_ID, 1), ?, ?, ?, ?)"));
        QSqlQuery journal = connection.query();
        journal.prepare(
            QStringLiteral("INSERT INTO DEBIMUT (MUT_ID, MUTDATUM, GRBKNR, TGRBKNR, MUTOMSCHR, BKSTKNR, "
                           "NOTAOMSCHR, DEB_KRED, BTW_CODE, BEDRAG) "
                           "VALUES (GEN_ID(GEN_DEBIMUT_ID, 1), ?, ?, '130', ?, '', 'Contributie', ?, 0, ?)"));
        // The counter restarts at zero each pass, giving ids "R00000001", "R00000002" and so on.
        // These are free again because the reset deleted the previous pass's invoices.
        int number = 0;
        bool ok = true;
        for (const PlannedInvoice &planned : plan.invoices) {
            const QString id = QStringLiteral("R%1").arg(++number, 8, 10, QLatin1Char('0'));
            // Values are bound by position to the eight placeholders: id, holder, both
            // descriptions, total, date, base and fee. For example, base 30.00 and fee 1.50 give a
            // total of 31.50. The two account columns are fixed in the SQL.
            const QVariantList values{id,
                                      QString::number(planned.holderRecordId),
                                      planned.shortDescription,
                                      planned.longDescription,
                                      (planned.base + planned.fee).toString(),
                                      QDate(2027, 1, 10),
                                      planned.base.toString(),
                                      planned.fee.toString()};
            for (int i = 0; i < values.size(); ++i)
                invoice.bindValue(i, values.at(i));
            // Writing ok && exec skips every later exec once one has failed, leaving the report to
            // the check after the loop.
            ok = ok && invoice.exec();
            for (const PlannedLine &planLine : planned.lines) {
                line.bindValue(0, id);
                line.bindValue(1, planLine.amount().toString());
                line.bindValue(2, planLine.description);
                line.bindValue(3, QString::number(planLine.memberRecordId));
                ok = ok && line.exec();
            }
            const QString name = TaggedDescription(planned.holderName, QStringLiteral("|/Nta"));
            // The base is credited to 800 and base plus fee is debited to 130. A fee line on 810
            // is added only when the fee is not zero, so each invoice writes two or three journal
            // rows.
            QList<std::tuple<QString, QString, Money>> rows{{"800", "K", planned.base},
                                                            {"130", "D", planned.base + planned.fee}};
            if (!planned.fee.isZero())
                rows.append({"810", "K", planned.fee});
            for (const auto &[account, side, amount] : rows) {
                journal.bindValue(0, QDate(2027, 1, 10));
                journal.bindValue(1, account);
                journal.bindValue(2, name);
                journal.bindValue(3, side);
                journal.bindValue(4, amount.toString());
                ok = ok && journal.exec();
            }
        }
        // A failure anywhere in the pass skips the benchmark instead of timing a partial pass.
        if (!ok || !transaction.commit()) {
            state.SkipWithError("insert failed");
            return;
        }
        state.counters["invoices"] = double(plan.invoices.size());
    }
}

void invoiceRun(benchmark::State &state)
{
    DemoClubDatabase *club = clubOfSize(int(state.range(0)));
    if (!club) {
        state.SkipWithError("no database");
        return;
    }
    Connection &connection = *club->connection;
    for (auto _ : state) {
        state.PauseTiming();
        reset(connection);
        state.ResumeTiming();
        ContributionRun engine(connection, *club->data);
        // A new engine is made each pass, after the reset has removed what the previous run wrote.
        // Nothing is planned ahead here, unlike in rawInsert, so all of Run is timed.
        const ContributionRunResult result = engine.Run(runOptions(), false);
        if (!result.ok) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
        state.counters["invoices"] = double(result.invoices.size());
    }
}

// Both benchmarks run exactly two timed passes, so the pass count does not depend on how long a
// pass takes.
BENCHMARK(rawInsert)->Name("raw insert")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(invoiceRun)->Name("invoice run")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond)->Iterations(2);

class InvoiceRunReporter : public RatioReporter
{
public:
    void printRatios() const
    {
        const std::string small = std::to_string(smallClub);
        const std::string big = std::to_string(bigClub);
        std::printf("\nRatios (same run):\n");
        // Run names are the registered name plus "/" and the Arg, for example "invoice run/5000".
        for (const std::string &size : {small, big})
            std::printf("  invoice run / raw insert, %6s members: %s  (target <= 3)\n", size.c_str(),
                        ratio(time("invoice run/" + size), time("raw insert/" + size)).c_str());
        // Growth is the big club's time over the small club's; about 10 for ten times the members
        // means linear cost.
        std::printf("  invoice run growth for 10x the members:  %s  (linear: about 10x)\n",
                    ratio(time("invoice run/" + big), time("invoice run/" + small), "%.1fx").c_str());
    }
};

} // namespace

int main(int argc, char **argv)
{
    // The lambda calls ForgetDemoClubs as the cleanup step handed to the runner.
    return RunBenchmarksWithRatios<InvoiceRunReporter>(argc, argv, [] { ForgetDemoClubs(); });
}
