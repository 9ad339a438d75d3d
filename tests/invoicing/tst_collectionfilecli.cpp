/*
 * Tests the collection-file command of the command-line program against one database shared by all
 * test slots. The database is created in initTestCase with demo members and a contribution invoice
 * run. Each check opens its own connection and counts rows with the collectable query, then
 * compares those counts with the program's output and with the written CLIEOP03.001 file. The
 * slots depend on the order QtTest runs them in, which is declaration order. The test-file run
 * writes CLIEOP03.001 and books nothing. The failing-copy run replaces that file with a folder and
 * must change nothing. Only the production run may book, move the counters and refuse a second
 * collection.
 */
#include "CliRunner.h"
#include "TestDatabase.h"

#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Money.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The open invoices a collection file takes: of current members who pay by
// direct debit and have an account.
const QString collectable =
    QStringLiteral("FROM NOTA N JOIN LEDEN L ON L.RECORD_ID = CAST(N.LID_RECID AS INTEGER) "
                   "WHERE L.BETAALWIJZE = 'I' AND TRIM(COALESCE(L.BGNUMMER, '')) <> '' AND L.HISTORIE = 0 "
                   "AND N.NOTABEDR - N.BETAALD > 0");

} // namespace

class TestCollectionFileCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrongOptionsAreRefused_data();
    void wrongOptionsAreRefused();
    void aTestFileWritesTheFileAndBooksNothing();
    void aFailingCopyMovesNoCounterAndBooksNothing();
    void aProductionFileBooksTheCollectionsOnce();

private:
    // Every command runs with the same ini file, so all of them use the database made in
    // initTestCase.
    CliRun cli(const QStringList &arguments) { return RunQuorixCli(ini, arguments); }
    // Opens a fresh connection named "check" for each query. If the database can't be opened it
    // returns an invalid QVariant, so the comparison using it fails.
    QVariant value(const QString &sql);
    // The date is given as day-month-year. With production false the command writes a test file
    // only.
    QStringList collectionArguments(bool production) const;

    QTemporaryDir folder;
    QString ini;
    QString database;
    QString out;
};

QVariant TestCollectionFileCli::value(const QString &sql)
{
    Connection connection(QStringLiteral("check"));
    ConnectionParams params;
    params.database = database;
    if (!connection.open(params))
        return QVariant();
    return QueryValue(connection, sql);
}

QStringList TestCollectionFileCli::collectionArguments(bool production) const
{
    QStringList arguments{"collection-file", "--directory",     out, "--date", "21-01-2027",
                          "--description",   "Contributie 2027"};
    if (production)
        arguments << "--production";
    return arguments;
}

void TestCollectionFileCli::initTestCase()
{
    QVERIFY(folder.isValid());
    // The cover letter and the program's copy go to the data folder.
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    ini = folder.filePath(QStringLiteral("Quorix.ini"));
    database = folder.filePath(QStringLiteral("club.fdb"));
    out = folder.filePath(QStringLiteral("bank"));
    QVERIFY(QDir().mkpath(out));
    CliRun run = cli({"create-database", database});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // 300 demo members and an invoice run over JHKM periods give enough open direct-debit
    // invoices. The check after the run asks for more than 20 collectable ones.
    run = cli({"demo", "--members", "300"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    run = cli({"invoice-run", "--date", "10-01-2027", "--short", "Contributie", "--long", "Contributie 2027",
               "--periods", "JHKM", "--no-backup"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(value(QStringLiteral("SELECT COUNT(*) ") + collectable).toInt() > 20);
}

void TestCollectionFileCli::aTestFileWritesTheFileAndBooksNothing()
{
    const int expected = value(QStringLiteral("SELECT COUNT(*) ") + collectable).toInt();
    // The count and total are taken from the database before the run, using the same query the
    // file must match.
    const Money total = DbAmount(value(QStringLiteral("SELECT SUM(N.NOTABEDR - N.BETAALD) ") + collectable));
    const CliRun run = cli(collectionArguments(false));
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY2(run.output.contains(QStringLiteral("Aantal posten: %1").arg(expected)), qPrintable(run.output));
    QVERIFY2(run.output.contains(QStringLiteral("Totaalbedrag: %1").arg(total.toDisplayString())),
             qPrintable(run.output));
    QFile file(QDir(out).filePath(QStringLiteral("CLIEOP03.001")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is split on line feeds; an empty last element means the file ends with a line feed.
    const QList<QByteArray> lines = file.readAll().split('\n');
    QVERIFY(lines.last().isEmpty());
    for (int i = 0; i + 1 < lines.size(); ++i)
        QCOMPARE(lines.at(i).size(), 51); // 50 and the CR
    // The fourth record starts with "0030B" and carries 'T' at position 47 in a test file; the
    // production run expects 'P' there.
    QVERIFY(lines.value(3).startsWith("0030B"));
    QCOMPARE(lines.value(3).at(47), 'T');
    // The record before the last one starts "9990A". It holds the total in cents in the 18
    // characters from position 5, and the transaction count in the 7 characters from position 33.
    const QByteArray trailer = lines.value(lines.size() - 3);
    QVERIFY(trailer.startsWith("9990A"));
    QCOMPARE(trailer.mid(5, 18).toLongLong(), total.cents());
    QCOMPARE(trailer.mid(33, 7).toInt(), expected);

    // A test file pays no invoice and stores no CLIEOPDISKNR setting.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE BETAALD <> 0")).toInt(), 0);
    QVERIFY(value(QStringLiteral("SELECT COUNT(*) FROM INSTELLINGEN WHERE UPPER(VELD) = 'CLIEOPDISKNR'")).toInt() == 0);
}

void TestCollectionFileCli::aFailingCopyMovesNoCounterAndBooksNothing()
{
    const int journal = value(QStringLiteral("SELECT COUNT(*) FROM DEBIMUT")).toInt();
    // The test file from the previous slot is removed, and a folder with the same name is made so
    // the file can't be written.
    QFile::remove(QDir(out).filePath(QStringLiteral("CLIEOP03.001")));
    QVERIFY(QDir(out).mkdir(QStringLiteral("CLIEOP03.001")));
    const CliRun run = cli(collectionArguments(true));
    // The folder is removed straight after the run and before any check can fail, so the
    // production slot can still write CLIEOP03.001.
    QDir(QDir(out).filePath(QStringLiteral("CLIEOP03.001"))).removeRecursively();
    // Exit code 1 and an error naming the file. No invoice is paid, no NOTABET or DEBIMUT row is
    // added, no member status is stepped, and no CLIEOP setting is stored.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.errors.contains(QStringLiteral("CLIEOP03.001")), qPrintable(run.errors));
    QVERIFY(QDir(out).entryList(QDir::Files).isEmpty());
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE BETAALD <> 0")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DEBIMUT")).toInt(), journal);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEDEN WHERE PB_STATUS IN ('1', '2')")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM INSTELLINGEN WHERE UPPER(CATEGORIE) = 'CLIEOP'")).toInt(), 0);
}

void TestCollectionFileCli::aProductionFileBooksTheCollectionsOnce()
{
    const int expected = value(QStringLiteral("SELECT COUNT(*) ") + collectable).toInt();
    // Members are counted as distinct LID_RECID values of the collectable invoices.
    const int members = value(QStringLiteral("SELECT COUNT(DISTINCT N.LID_RECID) ") + collectable).toInt();
    const Money total = DbAmount(value(QStringLiteral("SELECT SUM(N.NOTABEDR - N.BETAALD) ") + collectable));
    // Balances of account 110 and account 130 before the run, so the changes can be compared with
    // the collected total.
    const Money bankBefore = DbAmount(value(QStringLiteral("SELECT DEBET - KREDIT FROM DEBIBOEK WHERE REKNR = '110'")));
    const Money debtorsBefore =
        DbAmount(value(QStringLiteral("SELECT DEBET - KREDIT FROM DEBIBOEK WHERE REKNR = '130'")));

    CliRun run = cli(collectionArguments(true));
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    // The output line reports the invoice count and the member count.
    QVERIFY2(run.output.contains(QStringLiteral("Geboekt: %1 nota's van %2 leden").arg(expected).arg(members)),
             qPrintable(run.output));
    QFile file(QDir(out).filePath(QStringLiteral("CLIEOP03.001")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().split('\n').value(3).at(47), 'P');

    // Every collected invoice is paid, and nothing is left to collect.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) ") + collectable).toInt(), 0);
    // These exact counts and sums hold because the earlier slots left NOTABET empty and no member
    // with status "1".
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM NOTABET WHERE BET_REKNR = '110'")).toInt(), expected);
    QCOMPARE(DbAmount(value(QStringLiteral("SELECT SUM(BEDRAG) FROM NOTABET"))), total);
    // Members' amounts follow their invoices; PB_STATUS stepped to 1.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEDEN L WHERE L.PB_STATUS = '1'")).toInt(), members);
    // IS DISTINCT FROM also counts a NULL on either side as a mismatch, so a member whose BETAALD
    // or DEBET was never filled in fails the check.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEDEN L WHERE L.PB_STATUS = '1' AND (L.BETAALD IS DISTINCT "
                                  "FROM (SELECT SUM(BETAALD) FROM NOTA WHERE LID_RECID = L.RECORD_ID) OR L.DEBET "
                                  "IS DISTINCT FROM (SELECT SUM(NOTABEDR - BETAALD) FROM NOTA WHERE LID_RECID = "
                                  "L.RECORD_ID))"))
                 .toInt(),
             0);
    QCOMPARE(DbAmount(value(QStringLiteral("SELECT SUM(BETAALD) FROM LEDEN WHERE PB_STATUS = '1'"))), total);
    // The journal: the bank received what the debtors owed.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DEBIMUT WHERE MUTOMSCHR LIKE '%|/Inc'")).toInt(), 2 * expected);
    // Account 110 gains the collected total and account 130 loses it.
    QCOMPARE(DbAmount(value(QStringLiteral("SELECT DEBET - KREDIT FROM DEBIBOEK WHERE REKNR = '110'"))) - bankBefore,
             total);
    QCOMPARE(debtorsBefore - DbAmount(value(QStringLiteral("SELECT DEBET - KREDIT FROM DEBIBOEK WHERE REKNR = '130'"))),
             total);
    // The trial-balance command must finish with exit code 0 after the booking.
    run = cli({"trial-balance"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.output + run.errors));
    // The counters moved.
    const auto counter = [this](const char *name) {
        return value(QStringLiteral("SELECT WAARDE FROM INSTELLINGEN WHERE UPPER(CATEGORIE) = 'CLIEOP' AND UPPER(VELD) "
                                    "= '%1'")
                         .arg(QString::fromLatin1(name)))
            .toString();
    };
    QCOMPARE(counter("CLIEOPDISKNR"), QStringLiteral("2"));
    QCOMPARE(counter("VOLGNRBANK"), QStringLiteral("1"));
    // The last collection date is compared with today's date, not with the processing date given
    // as --date.
    QCOMPARE(counter("LAATSTECLIEOPDATUM"), DateToText(QDate::currentDate()));

    // Nothing is collected twice.
    run = cli(collectionArguments(true));
    QCOMPARE(run.exitCode, 1);
    QVERIFY(!QFile::exists(QDir(out).filePath(QStringLiteral("CLIEOP03.002"))));
}

void TestCollectionFileCli::wrongOptionsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    // Exit code 2 is expected for a missing --directory, an impossible date and a 33-character
    // description. Exit code 1 is expected for a folder that doesn't exist and an unknown
    // selection name.
    QTest::addColumn<int>("status");
    QTest::newRow("no directory") << QStringList{"collection-file", "--date", "21-01-2027", "--description", "C"} << 2;
    QTest::newRow("bad date") << QStringList{"collection-file", "--directory",   "/tmp", "--date",
                                             "31-02-2027",      "--description", "C"}
                              << 2;
    QTest::newRow("description too long") << QStringList{"collection-file", "--directory",   "/tmp",           "--date",
                                                         "21-01-2027",      "--description", QString(33, u'x')}
                                          << 2;
    QTest::newRow("missing directory")
        << QStringList{"collection-file", "--directory", "/bestaat/niet", "--date", "21-01-2027", "--description", "C"}
        << 1;
    QTest::newRow("unknown selection")
        << QStringList{"collection-file", "--directory", "/tmp",        "--date", "21-01-2027",
                       "--description",   "C",           "--selection", "Niets"}
        << 1;
}

void TestCollectionFileCli::wrongOptionsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const CliRun run = cli(arguments);
    QCOMPARE(run.exitCode, status);
    // Whatever the code, every refusal must write something to the error output.
    QVERIFY(!run.errors.isEmpty());
}

QTEST_GUILESS_MAIN(TestCollectionFileCli)
#include "tst_collectionfilecli.moc"
