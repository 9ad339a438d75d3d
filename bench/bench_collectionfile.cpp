// A production collection file for every current member's open invoice,
// gathered, written and booked (invoices paid, journal lines, members,
// counters), against the raw write of the same rows in one transaction: the
// file's records, the receipt and two journal lines per invoice, the invoice
// and the member updated. The SEPA direct debit of the same invoices (the
// XML file, the same booking, the mandates moved to RCUR) against that
// ClieOp03 file. Demo clubs of 5,000 and 50,000 members, every current member
// paying by direct debit with an IBAN, a mandate and one open invoice.
// Run: build/bin/bench_collectionfile   (prints Google Benchmark's table, then the ratios)

#include "DemoClubDatabase.h"
#include "RatioReporter.h"
#include "bookkeeping/ClubBookkeeping.h"
#include "bookkeeping/Journal.h"
#include "invoicing/ClieOpRecords.h"
#include "invoicing/CollectionBooking.h"
#include "invoicing/CollectionRows.h"
#include "invoicing/SepaCollection.h"
#include "members/MemberRecordRules.h"
#include "sepa/Iban.h"
#include "sepa/SepaSettings.h"
#include "shared/IniSettings.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int smallClub = 5000;
constexpr int bigClub = 50000;

// One temporary folder holds the bank output and, through XDG_DATA_HOME set in main, the data
// folder; reset empties both.
QTemporaryDir &scratch()
{
    static QTemporaryDir folder;
    return folder;
}

// Returns only success or failure, and callers chain these calls with && so the first failure
// stops the rest.
bool run(Connection &connection, const QString &sql)
{
    QSqlQuery query = connection.query();
    return query.exec(sql);
}

// Back to open invoices, nothing paid or booked, no counters.
bool reset(Connection &connection)
{
    Transaction transaction(connection);
    // All statements share one transaction. Invoices go back to unpaid, receipts, journal lines
    // and export rows are deleted, ledger totals are zeroed, PB_STATUS is cleared, and mandates
    // return to FRST, so every run starts from first collections.
    const bool ok =
        run(connection, QStringLiteral("UPDATE NOTA SET BETAALD = 0, BET_DATUM = NULL, BET_REKNR = NULL")) &&
        run(connection, QStringLiteral("DELETE FROM NOTABET")) &&
        run(connection, QStringLiteral("DELETE FROM DEBIMUT")) &&
        run(connection, QStringLiteral("DELETE FROM CLIEOPEXPORT")) &&
        run(connection, QStringLiteral("UPDATE DEBIBOEK SET DEBET = 0, KREDIT = 0")) &&
        run(connection, QStringLiteral("UPDATE LEDEN SET PB_STATUS = NULL WHERE PB_STATUS IS NOT NULL")) &&
        run(connection, QStringLiteral("UPDATE MANDAAT SET VOLGORDE = 'FRST' WHERE VOLGORDE <> 'FRST'")) &&
        run(connection, QStringLiteral("DELETE FROM INSTELLINGEN WHERE UPPER(CATEGORIE) IN ('CLIEOP', 'PADEN')")) &&
        transaction.commit();
    // The folders are removed whatever ok is, and bank is made again empty because the requests
    // name it as their output directory.
    for (const QString &folder :
         {scratch().filePath(QStringLiteral("bank")), scratch().filePath(QStringLiteral("data"))})
        QDir(folder).removeRecursively();
    QDir().mkpath(scratch().filePath(QStringLiteral("bank")));
    return ok;
}

// Every current member's IBAN: the bank number of the old account.
bool giveIbans(Connection &connection)
{
    QSqlQuery members = connection.query();
    members.setForwardOnly(true);
    if (!members.exec(QStringLiteral("SELECT RECORD_ID, BGNUMMER FROM LEDEN WHERE HISTORIE = 0")))
        return false;
    QSqlQuery update = connection.query();
    update.prepare(QStringLiteral("UPDATE LEDEN SET IBAN = ?, BIC = 'ABNANL2A' WHERE RECORD_ID = ?"));
    while (members.next()) {
        const QString account = QStringLiteral("ABNA") + members.value(1).toString().trimmed();
        // Record 42 has bank number 0000000042, and the account is the four-letter bank code
        // followed by that number. The IBAN is "NL", the two check digits Mod97CheckDigits returns
        // for NL and that account, then the account.
        update.bindValue(0, QStringLiteral("NL") + Mod97CheckDigits(QStringLiteral("NL"), account) + account);
        update.bindValue(1, members.value(0));
        if (!update.exec())
            return false;
    }
    return true;
}

bool writeClubSepaSettings()
{
    SepaClubSettings settings;
    // Only the boolean result of the write is returned; the error text stays local.
    settings.collectionIban = settings.paymentsIban = QStringLiteral("NL44RABO0123456789");
    settings.creditorId = QStringLiteral("NL79ZZZ999999990000");
    QString error;
    Ini().vereniging.verenigingsNaam = QStringLiteral("Demo Sportclub");
    return WriteSepaClubSettings(settings, &error);
}

// Every current member pays by direct debit, has an IBAN and a mandate, and
// has one open, posted invoice.
DemoClubDatabase *clubOfSize(int members)
{
    // Sizes prepared earlier in this run only need reset on later calls.
    static QHash<int, bool> prepared;
    // DemoClubOfSize also makes this club's connection the default.
    DemoClubDatabase &club = DemoClubOfSize(members);
    Connection &connection = *club.connection;
    if (prepared.value(members))
        return reset(connection) ? &club : nullptr;
    QString error;
    if (!SeedClubBookkeeping(connection, &error))
        return nullptr;
    Transaction transaction(connection);
    // One transaction stores a REKNRLIC setting through SP_INSTELLINGEN_UPD and gives every
    // current member BETAALWIJZE 'I' plus a ten-digit bank number from the record id. It replaces
    // all invoices with one posted invoice of 25 per current member, whose id is 'B' plus the
    // record id padded to 13 digits (B0000000000042), and then adds the IBANs. The SEPA settings
    // are written after the commit.
    const bool ok =
        CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"),
                      {QStringLiteral("LICENTIE"), QStringLiteral("REKNRLIC"), QStringLiteral("0123456789")})
            .ok &&
        run(connection, QStringLiteral("UPDATE LEDEN SET BETAALWIJZE = 'I', BGNUMMER = '0' || "
                                       "LPAD(CAST(RECORD_ID AS VARCHAR(9)), 9, '0') WHERE HISTORIE = 0")) &&
        run(connection, QStringLiteral("DELETE FROM NOTAREG")) && run(connection, QStringLiteral("DELETE FROM NOTA")) &&
        run(connection, QStringLiteral("INSERT INTO NOTA (NOTA_RECID, LID_RECID, FILE_ID, NOTAOMSCHR, OMSCHRLANG, "
                                       "NOTABEDR, BETAALD, NOTADATUM, SUB1, REKNR1, GEBOEKT) "
                                       "SELECT 'B' || LPAD(CAST(RECORD_ID AS VARCHAR(13)), 13, '0'), RECORD_ID, 1, "
                                       "'Contributie', 'Contributie 2027', 25, 0, DATE '2027-01-10', 25, '800', -1 "
                                       "FROM LEDEN WHERE HISTORIE = 0")) &&
        giveIbans(connection) && transaction.commit() && writeClubSepaSettings();
    // Resetting after the preparation puts the first benchmark on the same starting state as every
    // later one.
    if (!ok || !reset(connection)) {
        std::fprintf(stderr, "preparing the club failed\n");
        return nullptr;
    }
    // A size is marked only after success, so a failed preparation is tried again in full on the
    // next call.
    prepared.insert(members, true);
    return &club;
}

// A production request over the gathered rows, written to the bank folder; its processing date is
// the one rawInsert builds its records with.
ClieOpFileRequest request(const QList<ClieOpRow> &rows)
{
    ClieOpFileRequest r;
    r.rows = rows;
    r.directory = scratch().filePath(QStringLiteral("bank"));
    r.principalAccount = QStringLiteral("0123456789");
    r.description = QStringLiteral("Contributie 2027");
    r.processingDate = QDate(2027, 1, 21);
    r.production = true;
    return r;
}

// Progress output is silenced, and sepaRun gathers with requireAccount false.
QList<ClieOpRow> gather(DemoClubDatabase &club, bool requireAccount = true)
{
    SilentProgress progress;
    CollectionRowsRequest rows;
    rows.requireAccount = requireAccount;
    return GatherCollectionRows(*club.connection, *club.data, rows, &progress).rows;
}

SepaCollectionRequest sepaRequest(const QList<ClieOpRow> &rows)
{
    SepaCollectionRequest r;
    r.rows = rows;
    r.directory = scratch().filePath(QStringLiteral("bank"));
    r.collectionDate = QDate(2027, 1, 21);
    r.description = QStringLiteral("Contributie 2027");
    r.production = true;
    return r;
}

// The baseline: the same rows written directly.
void rawInsert(benchmark::State &state)
{
    DemoClubDatabase *club = clubOfSize(int(state.range(0)));
    if (!club) {
        state.SkipWithError("no database");
        return;
    }
    Connection &connection = *club->connection;
    // Rows and file records are built once, outside the timed loop, so the baseline times only the
    // database writes.
    const QList<ClieOpRow> rows = gather(*club);
    ClieOpBuildSettings settings;
    settings.today = QDate(2027, 1, 14);
    settings.principalAccount = QStringLiteral("0123456789");
    settings.processingDate = QDate(2027, 1, 21);
    const ClieOpBuildResult built = BuildClieOpFiles(settings, rows);
    if (!built.ok) {
        state.SkipWithError(qPrintable(built.error));
        return;
    }
    for (auto _ : state) {
        // Reset is excluded from the measured time; with Iterations(1) each size runs this once.
        state.PauseTiming();
        reset(connection);
        state.ResumeTiming();
        Transaction transaction(connection);
        QSqlQuery record = connection.query();
        // Statements prepared once write, per invoice, a receipt, two journal lines, an invoice
        // update and a member update, plus one CLIEOPEXPORT row per file record.
        record.prepare(QStringLiteral("INSERT INTO CLIEOPEXPORT (CLIEOP_ID, ROW_NR, DATA) VALUES ('RAW', ?, ?)"));
        QSqlQuery journal = connection.query();
        journal.prepare(QStringLiteral("INSERT INTO DEBIMUT (MUT_ID, MUTDATUM, GRBKNR, TGRBKNR, MUTOMSCHR, BKSTKNR, "
                                       "NOTAOMSCHR, DEB_KRED, BTW_CODE, BEDRAG) "
                                       "VALUES (GEN_ID(GEN_DEBIMUT_ID, 1), ?, ?, ?, ?, '', 'Contributie', ?, 0, ?)"));
        QSqlQuery receipt = connection.query();
        receipt.prepare(QStringLiteral("INSERT INTO NOTABET (NOTABET_ID, NOTA_RECID, BET_REKNR, BET_DATUM, BEDRAG) "
                                       "VALUES (GEN_ID(GEN_NOTABET_ID, 1), ?, '110', ?, ?)"));
        QSqlQuery invoice = connection.query();
        invoice.prepare(QStringLiteral("UPDATE NOTA SET BETAALD = BETAALD + ?, BET_DATUM = ?, BET_REKNR = '110' "
                                       "WHERE NOTA_RECID = ?"));
        QSqlQuery member = connection.query();
        member.prepare(QStringLiteral("UPDATE LEDEN SET PB_STATUS = '1', BETAALD = ?, DEBET = 0 WHERE RECORD_ID = ?"));
        bool ok = true;
        int number = 0;
        // ROW_NR keeps counting across files, starting at 1.
        for (const ClieOpBuiltFile &file : built.files)
            for (const QString &data : file.records) {
                record.bindValue(0, ++number);
                record.bindValue(1, data);
                ok = ok && record.exec();
            }
        const QDate today(2027, 1, 14);
        for (const ClieOpRow &row : rows) {
            const QString amount = row.amount.toString();
            const QString name =
                TaggedDescription(MemberDisplayName(MemberNameStyle::SurnameFirst, row.name, row.initials, row.infix),
                                  QStringLiteral("|/Inc"));
            // A credit on 130 against 110 and a debit on 110 against 130 for the same amount, so
            // the two lines mirror each other.
            for (const auto &[account, counter, side] :
                 {std::tuple{"130", "110", "K"}, std::tuple{"110", "130", "D"}}) {
                journal.bindValue(0, today);
                journal.bindValue(1, QString::fromLatin1(account));
                journal.bindValue(2, QString::fromLatin1(counter));
                journal.bindValue(3, name);
                journal.bindValue(4, QString::fromLatin1(side));
                journal.bindValue(5, amount);
                ok = ok && journal.exec();
            }
            receipt.bindValue(0, row.invoiceId);
            receipt.bindValue(1, today);
            receipt.bindValue(2, amount);
            invoice.bindValue(0, amount);
            invoice.bindValue(1, today);
            invoice.bindValue(2, row.invoiceId);
            member.bindValue(0, amount);
            // The member's RECORD_ID is the invoice id without its leading 'B', for example
            // B0000000000042 gives 42, matching how clubOfSize built the ids.
            member.bindValue(1, row.invoiceId.mid(1).toLongLong());
            // Once ok is false, && skips every further exec, so the remaining rows are only bound.
            ok = ok && receipt.exec() && invoice.exec() && member.exec();
        }
        if (!ok || !transaction.commit()) {
            state.SkipWithError("insert failed");
            return;
        }
        state.counters["invoices"] = double(rows.size());
    }
}

void collectionRun(benchmark::State &state)
{
    DemoClubDatabase *club = clubOfSize(int(state.range(0)));
    if (!club) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        reset(*club->connection);
        state.ResumeTiming();
        SilentProgress progress;
        // Gathering runs inside the timed part, unlike in rawInsert, so this time includes reading
        // the invoices.
        const CollectionRunResult result = RunCollection(*club->connection, request(gather(*club)), &progress);
        if (!result.ok) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
        state.counters["invoices"] = double(result.booking.booked);
    }
}

void sepaRun(benchmark::State &state)
{
    DemoClubDatabase *club = clubOfSize(int(state.range(0)));
    if (!club) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        reset(*club->connection);
        state.ResumeTiming();
        SilentProgress progress;
        const SepaCollectionRunResult result =
            RunSepaCollection(*club->connection, sepaRequest(gather(*club, false)), &progress);
        // A member left out of the SEPA file counts as a failure, so a reported time covers every
        // invoice.
        if (!result.ok || !result.leftOut.isEmpty()) {
            state.SkipWithError(result.ok ? "members left out" : qPrintable(result.error));
            return;
        }
        state.counters["invoices"] = double(result.booking.booked);
    }
}

// RatioReporter strips the "/iterations:1" suffix, so the names become "raw insert/5000" and "raw
// insert/50000".
BENCHMARK(rawInsert)->Name("raw insert")->Arg(smallClub)->Arg(bigClub)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(collectionRun)
    ->Name("collection file booked")
    ->Arg(smallClub)
    ->Arg(bigClub)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(sepaRun)
    ->Name("sepa file booked")
    ->Arg(smallClub)
    ->Arg(bigClub)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

class CollectionReporter : public RatioReporter
{
public:
    void printRatios() const
    {
        const std::string small = std::to_string(smallClub);
        const std::string big = std::to_string(bigClub);
        std::printf("\nRatios (same run):\n");
        // ratio prints n/a when either time is 0, which is what time returns for a benchmark
        // filtered out on the command line.
        for (const std::string &size : {small, big})
            std::printf("  collection file booked / raw insert, %6s members: %s  (target <= 3)\n", size.c_str(),
                        ratio(time("collection file booked/" + size), time("raw insert/" + size)).c_str());
        for (const std::string &size : {small, big})
            std::printf("  sepa file booked / collection file booked, %6s members: %s  (target <= 3)\n", size.c_str(),
                        ratio(time("sepa file booked/" + size), time("collection file booked/" + size)).c_str());
        // Divides the big club's time by the small club's; "%.1fx" prints for example 9.8x, near
        // 10x when the time grows linearly with members.
        std::printf(
            "  collection file growth for 10x the members:  %s  (linear: about 10x)\n",
            ratio(time("collection file booked/" + big), time("collection file booked/" + small), "%.1fx").c_str());
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Set before any benchmark runs, so the data folder lies inside the scratch folder that reset
    // clears.
    qputenv("XDG_DATA_HOME", scratch().filePath(QStringLiteral("data")).toLocal8Bit());
    // ForgetDemoClubs closes the clubs while the application object still exists.
    return RunBenchmarksWithRatios<CollectionReporter>(argc, argv, [] { ForgetDemoClubs(); });
}
