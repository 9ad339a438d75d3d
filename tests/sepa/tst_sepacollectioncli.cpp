/*
 * End-to-end QtTest run of the sepa-collection command of the quorix CLI against a real database
 * made in a temporary folder. initTestCase creates the database through the CLI, fills it with a
 * demo club and an invoice run, then alters three members so that one lacks an IBAN, one a mandate
 * and one an old account number. The test slots run in declaration order and share that database.
 * The option and test-file cases must book nothing, and the unwritable-folder case must undo its
 * booking, so the production case at the end starts from untouched invoices. Results are checked
 * in the CLI's printed output, in the pain.008 file validated with xmllint through schemaErrors,
 * and in the NOTABET, NOTA, MANDAAT, DEBIMUT and LEDEN tables.
 */
#include "CliRunner.h"
#include "SepaSchemas.h"
#include "TestDatabase.h"

#include "shared/Connection.h"
#include "shared/Money.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The open invoices of current members who pay by direct debit, with or
// without an old account number.
const QString open = QStringLiteral("FROM NOTA N JOIN LEDEN L ON L.RECORD_ID = CAST(N.LID_RECID AS INTEGER) "
                                    "WHERE L.BETAALWIJZE = 'I' AND L.HISTORIE = 0 AND N.NOTABEDR - N.BETAALD > 0");

// The path after "Bestand: " in the command's output.
QString filePathIn(const QString &output)
{
    // MultilineOption lets ^ and $ match at each line of the output. With no "Bestand:" line the
    // function returns an empty path, and readFile then yields an empty array.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Bestand: (.+)$"), QRegularExpression::MultilineOption).match(output);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

// The fields are filled by initTestCase and read by every later slot, so the slots depend on it
// having passed.
class TestSepaCollectionCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrongOptionsAreRefused_data();
    void wrongOptionsAreRefused();
    void aTestFileValidatesAndBooksNothing();
    void aFileThatCannotBeWrittenBooksNothing();
    void aProductionFileBooksTheCollectionsAndMovesTheMandates();

private:
    // Each call starts the CLI with this test's ini, which initTestCase fills through
    // create-database.
    CliRun cli(const QStringList &arguments) { return RunQuorixCli(ini, arguments); }
    // Opens a new named connection on each call and returns its single value. An invalid QVariant
    // comes back if the database cannot be opened, which toInt turns into 0.
    QVariant value(const QString &sql);
    // Runs one statement on its own connection. Returns false if either the connection or the
    // statement fails.
    bool run(const QString &sql);
    QStringList collectionArguments(bool production) const;
    // Adds a condition on one member to the open fragment, so the count covers only that member's
    // open direct-debit invoices.
    int openInvoicesOf(qint64 member)
    {
        return value(QStringLiteral("SELECT COUNT(*) %1 AND L.RECORD_ID = %2").arg(open).arg(member)).toInt();
    }
    QByteArray readFile(const QString &path);

    QTemporaryDir folder;
    QString ini;
    QString database;
    QString out;
    // Record ids of the three altered members; 0 until initTestCase has found them.
    qint64 withoutIban = 0;    // left out: no IBAN
    qint64 withoutMandate = 0; // left out: no mandate
    qint64 ibanOnly = 0;       // no old account number, collected by IBAN, already recurring
    // NOTA_RECID of the ibanOnly member's lowest open invoice, expected as an EndToEndId in the
    // file.
    QString ibanOnlyInvoice;
};

QVariant TestSepaCollectionCli::value(const QString &sql)
{
    Connection connection(QStringLiteral("check"));
    ConnectionParams params;
    params.database = database;
    if (!connection.open(params))
        return QVariant();
    return QueryValue(connection, sql);
}

bool TestSepaCollectionCli::run(const QString &sql)
{
    Connection connection(QStringLiteral("change"));
    ConnectionParams params;
    params.database = database;
    return connection.open(params) && RunStatement(connection, sql);
}

// The directory must stay at index 2, because aFileThatCannotBeWrittenBooksNothing replaces
// arguments[2].
QStringList TestSepaCollectionCli::collectionArguments(bool production) const
{
    // The description holds non-ASCII UTF-8 bytes and an ampersand, and the file check expects
    // them transliterated.
    QStringList arguments{"sepa-collection",
                          "--directory",
                          out,
                          "--date",
                          "21-01-2027",
                          "--description",
                          "Contributie 2027 Vereniging \xc3\x89\xc3\xa9n & co"};
    if (production)
        arguments << "--production";
    return arguments;
}

QByteArray TestSepaCollectionCli::readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestSepaCollectionCli::initTestCase()
{
    QVERIFY(folder.isValid());
    // Points the XDG data location into the temporary folder, so whatever the CLI keeps there
    // stays out of the user's home.
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    ini = folder.filePath(QStringLiteral("Quorix.ini"));
    database = folder.filePath(QStringLiteral("club.fdb"));
    out = folder.filePath(QStringLiteral("bank"));
    QVERIFY(QDir().mkpath(out));
    CliRun result = cli({"create-database", database});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    // The demo club and an invoice run give the open direct-debit invoices the collection works
    // on.
    result = cli({"demo", "--members", "300"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    result = cli({"invoice-run", "--date", "10-01-2027", "--short", "Contributie", "--long", "Contributie 2027",
                  "--periods", "JHKM", "--no-backup"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    // More than 20 open invoices, so that after three members are altered there are still items to
    // collect.
    QVERIFY(value(QStringLiteral("SELECT COUNT(*) ") + open).toInt() > 20);

    // Three members who would be collected: one loses the IBAN, one the
    // mandate, one the old account number (and was collected before).
    const auto member = [this](int skip) {
        // FIRST 1 SKIP n returns the (n+1)-th member with an open invoice in RECORD_ID order, so
        // skips 0, 1 and 2 give three different members, or 0 when there are too few.
        return value(QStringLiteral("SELECT FIRST 1 SKIP %1 L.RECORD_ID %2 GROUP BY L.RECORD_ID ORDER BY L.RECORD_ID")
                         .arg(skip)
                         .arg(open))
            .toLongLong();
    };
    withoutIban = member(0);
    withoutMandate = member(1);
    ibanOnly = member(2);
    QVERIFY(withoutIban > 0 && withoutMandate > 0 && ibanOnly > 0);
    QVERIFY(run(QStringLiteral("UPDATE LEDEN SET IBAN = NULL WHERE RECORD_ID = %1").arg(withoutIban)));
    QVERIFY(run(QStringLiteral("DELETE FROM MANDAAT WHERE RECORD_ID = %1").arg(withoutMandate)));
    QVERIFY(run(QStringLiteral("UPDATE LEDEN SET BGNUMMER = NULL WHERE RECORD_ID = %1").arg(ibanOnly)));
    // Setting the sequence to RCUR makes this member the one recurring item in the file, while all
    // other mandates keep the sequence the demo gave them.
    QVERIFY(run(QStringLiteral("UPDATE MANDAAT SET VOLGORDE = 'RCUR' WHERE RECORD_ID = %1").arg(ibanOnly)));
    ibanOnlyInvoice =
        value(QStringLiteral("SELECT MIN(N.NOTA_RECID) %1 AND L.RECORD_ID = %2").arg(open).arg(ibanOnly)).toString();
    QVERIFY(!ibanOnlyInvoice.isEmpty());
}

void TestSepaCollectionCli::wrongOptionsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    // A missing or malformed option exits with 2 before any work. Exit 1 is for options that parse
    // but fail, such as a directory that does not exist or a selection name that is not known.
    QTest::newRow("no directory") << QStringList{"sepa-collection", "--date", "21-01-2027", "--description", "C"} << 2;
    QTest::newRow("no description") << QStringList{"sepa-collection", "--directory", "/tmp", "--date", "21-01-2027"}
                                    << 2;
    QTest::newRow("bad date") << QStringList{"sepa-collection", "--directory",   "/tmp", "--date",
                                             "31-02-2027",      "--description", "C"}
                              << 2;
    QTest::newRow("missing directory")
        << QStringList{"sepa-collection", "--directory", "/bestaat/niet", "--date", "21-01-2027", "--description", "C"}
        << 1;
    QTest::newRow("unknown selection")
        << QStringList{"sepa-collection", "--directory", "/tmp",        "--date", "21-01-2027",
                       "--description",   "C",           "--selection", "Niets"}
        << 1;
}

void TestSepaCollectionCli::wrongOptionsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const CliRun result = cli(arguments);
    QCOMPARE(result.exitCode, status);
    QVERIFY(!result.errors.isEmpty());
    // Whatever was refused, no payment may have been booked.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt(), 0);
}

void TestSepaCollectionCli::aTestFileValidatesAndBooksNothing()
{
    // The invoices of the two members without an IBAN or without a mandate are reported as left
    // out. The ibanOnly member is still collected, by IBAN.
    const int leftOut = openInvoicesOf(withoutIban) + openInvoicesOf(withoutMandate);
    const int expected = value(QStringLiteral("SELECT COUNT(*) ") + open).toInt() - leftOut;
    const CliRun result = cli(collectionArguments(false));
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QVERIFY2(result.output.contains(QStringLiteral("Aantal posten: %1").arg(expected)), qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral("Niet opgenomen: %1").arg(leftOut)), qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral(": geen IBAN")), qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral(": geen machtiging")), qPrintable(result.output));
    QVERIFY(result.output.contains(QStringLiteral("Testbestand")));

    const QString path = filePathIn(result.output);
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(out).absolutePath());
    const QByteArray xml = readFile(path);
    QVERIFY(!xml.isEmpty());
    const QString errors = schemaErrors(xml, QStringLiteral("pain.008.001.02.xsd"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    QVERIFY(xml.contains("<SeqTp>FRST</SeqTp>"));
    QVERIFY(xml.contains("<SeqTp>RCUR</SeqTp>"));
    // The invoice's record id is used as the end-to-end id of its transaction.
    QVERIFY(xml.contains("<EndToEndId>" + ibanOnlyInvoice.toUtf8() + "</EndToEndId>"));
    QVERIFY(xml.contains("Contributie 2027 Vereniging Een + co"));
    // One DrctDbtTxInf element for each collected invoice, not for each member.
    QCOMPARE(xml.count("<DrctDbtTxInf>"), expected);

    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt(), 0);
    // A test file moves no mandate: only the one set by initTestCase is RCUR.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM MANDAAT WHERE VOLGORDE = 'RCUR'")).toInt(), 1);
    // Removing the test file leaves the bank folder empty for the production case.
    QVERIFY(QFile::remove(path));
}

void TestSepaCollectionCli::aFileThatCannotBeWrittenBooksNothing()
{
    // A folder no file can be made in, not even by root: the booking and the
    // mandates are done by then, and must be undone.
    QStringList arguments = collectionArguments(true);
    // /proc is chosen so the write fails at the end, after booking; exit 1 and an unchanged
    // database show the booking was rolled back.
    arguments[2] = QStringLiteral("/proc");
    // The DEBIMUT row count before the run; it must be the same afterwards.
    const int journal = value(QStringLiteral("SELECT COUNT(*) FROM DEBIMUT")).toInt();
    const CliRun result = cli(arguments);
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(QStringLiteral("kan niet worden geschreven")), qPrintable(result.errors));
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM NOTA WHERE BETAALD <> 0")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM DEBIMUT")).toInt(), journal);
    // No member may be left with PB_STATUS 1 or 2 after the rolled-back run.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEDEN WHERE PB_STATUS IN ('1', '2')")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM MANDAAT WHERE VOLGORDE = 'RCUR'")).toInt(), 1);
}

void TestSepaCollectionCli::aProductionFileBooksTheCollectionsAndMovesTheMandates()
{
    const int leftOut = openInvoicesOf(withoutIban) + openInvoicesOf(withoutMandate);
    const int expected = value(QStringLiteral("SELECT COUNT(*) ") + open).toInt() - leftOut;
    // The same invoices as open, minus the two members left out, which are exactly the ones the
    // production run should collect.
    const QString collected = QStringLiteral("FROM NOTA N JOIN LEDEN L ON L.RECORD_ID = CAST(N.LID_RECID AS INTEGER) "
                                             "WHERE L.BETAALWIJZE = 'I' AND L.HISTORIE = 0 AND N.NOTABEDR - "
                                             "N.BETAALD > 0 AND L.RECORD_ID NOT IN (%1, %2)")
                                  .arg(withoutIban)
                                  .arg(withoutMandate);
    const int members = value(QStringLiteral("SELECT COUNT(DISTINCT L.RECORD_ID) ") + collected).toInt();
    // The outstanding amount of those invoices, which the printed total and the NOTABET rows must
    // both match.
    const Money total = DbAmount(value(QStringLiteral("SELECT SUM(N.NOTABEDR - N.BETAALD) ") + collected));

    CliRun result = cli(collectionArguments(true));
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    QVERIFY2(result.output.contains(QStringLiteral("Totaalbedrag: %1").arg(total.toDisplayString())),
             qPrintable(result.output));
    QVERIFY2(result.output.contains(
                 QStringLiteral("Geboekt: %1 nota's van %2 leden; %2 machtigingen op RCUR").arg(expected).arg(members)),
             qPrintable(result.output));
    const QByteArray xml = readFile(filePathIn(result.output));
    const QString errors = schemaErrors(xml, QStringLiteral("pain.008.001.02.xsd"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));

    // The invoices in the file are paid; those left out are still open.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) ") + open).toInt(), leftOut);
    QCOMPARE(openInvoicesOf(withoutIban) + openInvoicesOf(withoutMandate), leftOut);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt(), expected);
    // Each collected invoice gets one NOTABET row for its full outstanding amount, so both the
    // count and the sum match.
    QCOMPARE(DbAmount(value(QStringLiteral("SELECT SUM(BEDRAG) FROM NOTABET"))), total);
    // Collected members collect recurring next time; the one without an IBAN
    // does not.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM MANDAAT WHERE VOLGORDE = 'RCUR'")).toInt(), members);
    QCOMPARE(value(QStringLiteral("SELECT VOLGORDE FROM MANDAAT WHERE RECORD_ID = %1").arg(withoutIban)).toString(),
             QStringLiteral("FRST"));
    // trial-balance must still succeed on the booked collection.
    result = cli({"trial-balance"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.output + result.errors));

    // A second run collects nothing: only the members left out remain.
    const QStringList filesBefore = QDir(out).entryList(QDir::Files);
    result = cli(collectionArguments(true));
    // With nothing left to collect, the run exits with 1 but still reports the members left out.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.output.contains(QStringLiteral("Niet opgenomen: %1").arg(leftOut)), qPrintable(result.output));
    QCOMPARE(QDir(out).entryList(QDir::Files), filesBefore);
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt(), expected);
}

QTEST_GUILESS_MAIN(TestSepaCollectionCli)
#include "tst_sepacollectioncli.moc"
