/*
 * Drives the command-line program end to end on a database in a temporary folder. initTestCase
 * creates the database, fills it with 120 demo members and runs an invoice run. It then gives the
 * first twenty invoices payment references and writes a VerwInfo file that pays them, plus one
 * payment with an unknown reference. The test slots import that file as a dry run, then for real,
 * then a second time, and finally feed refused files. All slots share the folder, database and
 * paidInvoices, and QtTest runs them in declaration order, so the dry run sees every invoice still
 * open before the real booking pays them.
 */
#include "CliRunner.h"
#include "PaymentFixtures.h"
#include "TestDatabase.h"

#include "shared/Connection.h"
#include "shared/Money.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

class TestPaymentsImportCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aDryRunShowsWhatItWouldBookAndBooksNothing();
    void theFileIsBookedOnceAndTheInvoicesShowAsPaid();
    void refusedFilesExitNonZeroAndBookNothing_data();
    void refusedFilesExitNonZeroAndBookNothing();

private:
    // Every call passes the same ini file. No command after create-database names the database.
    CliRun cli(const QStringList &arguments) { return RunQuorixCli(ini, arguments); }
    QString writeFile(const QString &name, const QByteArray &content);
    int openInvoices();
    QString journalCount();

    QTemporaryDir folder;
    QString ini;
    QString database;
    QString paymentFile;
    QStringList paidInvoices;
    Money paidTotal;
};

// Returns an empty path when the file cannot be opened or the write is short; initTestCase checks
// for that.
QString TestPaymentsImportCli::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

// Opens its own connection on each call and returns -1 if that fails, so a comparison with 20 or 0
// fails. An invoice counts as open while NOTABEDR - BETAALD is not zero, so a partly paid invoice
// still counts.
int TestPaymentsImportCli::openInvoices()
{
    Connection connection(QStringLiteral("check"));
    ConnectionParams params;
    params.database = database;
    if (!connection.open(params))
        return -1;
    int open = 0;
    for (const QString &id : paidInvoices)
        if (DbAmount(QueryValue(connection, QStringLiteral("SELECT NOTABEDR - BETAALD FROM NOTA WHERE NOTA_RECID = ?"),
                                {id})) != Money())
            ++open;
    return open;
}

QString TestPaymentsImportCli::journalCount()
{
    Connection connection(QStringLiteral("count"));
    ConnectionParams params;
    params.database = database;
    if (!connection.open(params))
        return QString();
    // Returned as text so that tests can compare the number of DEBIMUT rows before and after a
    // command.
    return QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM DEBIMUT")).toString();
}

void TestPaymentsImportCli::initTestCase()
{
    QVERIFY(folder.isValid());
    ini = folder.filePath(QStringLiteral("Quorix.ini"));
    database = folder.filePath(QStringLiteral("club.fdb"));
    CliRun run = cli({"create-database", database});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    run = cli({"demo", "--members", "120"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // The date is written day-month-year, and the invoice run uses the four periods JHKM.
    run = cli({"invoice-run", "--date", "10-01-2027", "--short", "Contributie", "--long", "Contributie 2027",
               "--periods", "JHKM", "--no-backup"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

    // The invoices get their payment references as printing the acceptgiro
    // cards gives them; the bank's file pays the first twenty.
    QList<QByteArray> records{VerwInfo::Header(1, "270120"), VerwInfo::Batch("0123456789")};
    // Sum in cents for the trailer, which must cover the twenty invoice amounts plus the 1234 of
    // the unknown payment.
    qint64 total = 0;
    {
        // The block closes this connection before any further CLI command runs.
        Connection connection(QStringLiteral("setup"));
        ConnectionParams params;
        params.database = database;
        QVERIFY(connection.open(params));
        QSqlQuery query = connection.query();
        QVERIFY(query.exec(QStringLiteral("SELECT FIRST 20 NOTA_RECID, NOTABEDR FROM NOTA ORDER BY NOTA_RECID")));
        QList<QPair<QString, Money>> invoices;
        while (query.next())
            invoices.append({query.value(0).toString().trimmed(), DbAmount(query.value(1))});
        QCOMPARE(invoices.size(), 20);
        // References count up from 3000001, one per invoice. The database gets each one padded
        // with eight leading zeros, while the payment records carry the bare number.
        qint64 number = 3000001;
        for (const auto &[id, amount] : invoices) {
            QVERIFY(RunStatement(connection, QStringLiteral("EXECUTE PROCEDURE SP_KENMERK_ADD(?, ?)"),
                                 {id, QStringLiteral("00000000%1").arg(number)}));
            records << VerwInfo::Amount(amount.cents(), "0987654321") << VerwInfo::Reference(number++);
            total += amount.cents();
            paidInvoices << id;
            paidTotal += amount;
        }
    }
    // And one payment quoting a reference nobody has.
    records << VerwInfo::Amount(1234, "0555555555") << VerwInfo::Reference(9999990);
    // The trailer states 21 payment records and the full total in cents.
    records << VerwInfo::Trailer(21, total + 1234);
    paymentFile = writeFile(QStringLiteral("VERWINFO"), JoinRecords(records));
    QVERIFY(!paymentFile.isEmpty());
}

void TestPaymentsImportCli::aDryRunShowsWhatItWouldBookAndBooksNothing()
{
    const QString before = journalCount();
    const CliRun run = cli({"payments-import", paymentFile, "--dry-run"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    // The dry-run summary must show 21 payments: 20 on invoices and 1 unallocated, whose 1234
    // cents appears as "12,34". openInvoices still being 20 and the journal count being unchanged
    // prove that nothing was booked.
    QVERIFY2(run.output.contains(QStringLiteral("Soort bestand: VerwInfo")), qPrintable(run.output));
    QVERIFY(run.output.contains(QStringLiteral("Aantal te boeken betalingen: 21")));
    QVERIFY(run.output.contains(QStringLiteral("Op nota's: 20, totaal %1").arg(paidTotal.toDisplayString())));
    QVERIFY(run.output.contains(QStringLiteral("Niet toegewezen: 1, totaal 12,34")));
    QVERIFY(run.output.contains(QStringLiteral("Proefrun")));
    QCOMPARE(openInvoices(), 20);
    QCOMPARE(journalCount(), before);
}

void TestPaymentsImportCli::theFileIsBookedOnceAndTheInvoicesShowAsPaid()
{
    CliRun run = cli({"payments-import", paymentFile, "--document", "bank1"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    // The date shown is the one given to the file's header in initTestCase.
    QVERIFY(run.output.contains(QStringLiteral("Geboekt op 20-01-2027")));
    QCOMPARE(openInvoices(), 0);
    run = cli({"trial-balance"});
    // After booking, the trial balance must still be reported in balance.
    QVERIFY2(run.exitCode == 0 && run.output.contains(QStringLiteral("in evenwicht")), qPrintable(run.output));

    const QString booked = journalCount();
    // Importing the same file a second time must exit with 1, say it was already booked and leave
    // the journal count unchanged.
    run = cli({"payments-import", paymentFile});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(QStringLiteral("al geboekt")), qPrintable(run.errors));
    QCOMPARE(journalCount(), booked);
}

void TestPaymentsImportCli::refusedFilesExitNonZeroAndBookNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("says");
    using namespace VerwInfo;
    const QByteArray batch = Batch("0123456789");
    // Each row holds file content and a fragment the error output must contain; most fragments
    // name the offending line.
    QTest::newRow("empty") << QByteArray() << "Regel 1: het bestand is leeg";
    QTest::newRow("truncated") << JoinRecords({Header(2), batch, Amount(100, "1"), Reference(3000001)})
                               << "Regel 4: het bestand houdt op";
    QTest::newRow("letters in an amount")
        << JoinRecords(
               {Header(2), batch, FixedRecord(70).put(1, "100").put(4, "00000000001X0"), Reference(1), Trailer(1, 10)})
        << "Regel 3: het bedrag";
    QTest::newRow("another account") << JoinRecords({Header(2), Batch("0111111111"), Trailer(0, 0)})
                                     << "Regel 2: Het bestand bevat betalingen voor rekening 0111111111";
    QTest::newRow("not a payment file") << QByteArray("naam;bedrag\r\nJansen;12,50\r\n") << "Regel 1: dit is geen";
}

void TestPaymentsImportCli::refusedFilesExitNonZeroAndBookNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, says);
    // Every row overwrites the same bad.asc, and the journal count must not change.
    const QString file = writeFile(QStringLiteral("bad.asc"), content);
    const QString before = journalCount();
    const CliRun run = cli({"payments-import", file});
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(says), qPrintable(run.errors));
    QCOMPARE(journalCount(), before);
}

QTEST_GUILESS_MAIN(TestPaymentsImportCli)
#include "tst_paymentsimportcli.moc"
