/*
 * Runs the command-line program end to end on a real database in a temporary folder. The tests
 * share that database and run in declaration order, so the order matters: the dry run expects zero
 * invoices before the real run writes them, and the refusal rows run on the invoiced club.
 * initTestCase creates the database and fills it with a 300-member demo club through the same CLI.
 * cli always passes the shared ini file. invoiceCount opens its own connection each time to count
 * NOTA rows, so every check sees what the CLI committed.
 */
#include "CliRunner.h"
#include "TestDatabase.h"

#include "shared/Connection.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {} // namespace

class TestInvoiceRunCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aDryRunShowsTheInvoicesAndWritesNothing();
    void aRunInvoicesTheDemoClubAndTheLedgerBalances();
    void wrongOptionsAreRefusedAndWriteNothing_data();
    void wrongOptionsAreRefusedAndWriteNothing();

private:
    CliRun cli(const QStringList &arguments);
    int invoiceCount();

    QTemporaryDir folder;
    QString ini;
    QString database;
};

CliRun TestInvoiceRunCli::cli(const QStringList &arguments)
{
    return RunQuorixCli(ini, arguments);
}

int TestInvoiceRunCli::invoiceCount()
{
    Connection connection(QStringLiteral("check"));
    ConnectionParams params;
    params.database = database;
    // -1 tells a failed connection apart from a database with no invoices.
    if (!connection.open(params))
        return -1;
    return QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM NOTA")).toInt();
}

void TestInvoiceRunCli::initTestCase()
{
    QVERIFY(folder.isValid());
    ini = folder.filePath(QStringLiteral("Quorix.ini"));
    database = folder.filePath(QStringLiteral("club.fdb"));
    // The database must exist before demo can fill it, and later calls find it through the ini
    // file in the same folder.
    CliRun run = cli({"create-database", database});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    run = cli({"demo", "--members", "300"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
}

void TestInvoiceRunCli::aDryRunShowsTheInvoicesAndWritesNothing()
{
    // JHKM, together with the dates and texts, mirrors the real run below, so the dry run reports
    // on the same kind of invoicing.
    const CliRun run = cli({"invoice-run", "--date", "10-01-2027", "--short", "Contributie", "--long",
                            "Contributie 2027", "--periods", "JHKM", "--dry-run"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.output.contains(QStringLiteral("Proefrun")));
    // The demo club's codes, age groups and groups invoice most of its 300 members.
    const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("Aantal nota's: (\\d+)")).match(run.output);
    QVERIFY2(count.hasMatch() && count.captured(1).toInt() > 220, qPrintable(run.output));
    // A dry run writes no invoices and leaves no .fbk backup file in the folder.
    QCOMPARE(invoiceCount(), 0);
    QVERIFY(QDir(folder.path()).entryList({"*.fbk"}).isEmpty());
}

void TestInvoiceRunCli::aRunInvoicesTheDemoClubAndTheLedgerBalances()
{
    // Without --no-backup the run first writes exactly one .fbk backup. Because the dry run wrote
    // nothing, the invoice count it reports must equal the NOTA rows.
    CliRun run = cli({"invoice-run", "--date", "10-01-2027", "--short", "Contributie", "--long", "Contributie 2027",
                      "--periods", "JHKM", "--households"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.output.contains(QStringLiteral("Backup gemaakt")));
    QCOMPARE(QDir(folder.path()).entryList({"*.fbk"}).size(), 1);
    const QRegularExpressionMatch count = QRegularExpression(QStringLiteral("Aantal nota's: (\\d+)")).match(run.output);
    QVERIFY2(count.hasMatch(), qPrintable(run.output));
    QVERIFY(count.captured(1).toInt() > 0);
    QCOMPARE(invoiceCount(), count.captured(1).toInt());
    // Checks, through the CLI's own trial balance, that the posted invoices leave the ledger
    // balanced.
    run = cli({"trial-balance"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    QVERIFY(run.output.contains(QStringLiteral("in evenwicht")));

    // The same run again on the same day: said, and done.
    run = cli({"invoice-run", "--date", "10-01-2027", "--short", "Extra", "--long", "Clubblad", "--fixed", "7,50",
               "--no-backup"});
    // The repeat on the same date still exits 0, and the trial balance still runs cleanly
    // afterwards.
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.output.contains(QStringLiteral("vandaag al nota's")));
    QCOMPARE(cli({"trial-balance"}).exitCode, 0);
}

void TestInvoiceRunCli::wrongOptionsAreRefusedAndWriteNothing_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // Each row appends its bad option to a valid base run. Rows expect exit 2 for a missing or
    // impossible date, an unknown period or an unknown reference field, and exit 1 for an unknown
    // selection or account or a zero fixed amount.
    const QStringList base{"invoice-run", "--date", "10-01-2027", "--short", "C", "--long", "C", "--no-backup"};
    QTest::newRow("no date") << QStringList{"invoice-run", "--short", "C", "--long", "C"} << 2;
    QTest::newRow("bad date") << QStringList{"invoice-run", "--date", "31-02-2027", "--short", "C", "--long", "C"} << 2;
    QTest::newRow("unknown period") << base + QStringList{"--periods", "X"} << 2;
    QTest::newRow("unknown selection") << base + QStringList{"--selection", "Bestaat niet"} << 1;
    QTest::newRow("unknown account") << base + QStringList{"--account", "9999"} << 1;
    QTest::newRow("zero fixed amount") << base + QStringList{"--fixed", "0"} << 1;
    QTest::newRow("unknown reference field") << base + QStringList{"--households", "--reference", "BESTAATNIET"} << 2;
}

void TestInvoiceRunCli::wrongOptionsAreRefusedAndWriteNothing()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    // Counts before and after, so a refusal may neither write invoices nor stay silent on stderr.
    const int before = invoiceCount();
    const CliRun run = cli(arguments);
    QCOMPARE(run.exitCode, status);
    QVERIFY(!run.errors.isEmpty());
    QCOMPARE(invoiceCount(), before);
}

QTEST_GUILESS_MAIN(TestInvoiceRunCli)
#include "tst_invoiceruncli.moc"
