/*
 * Runs the command-line sepa-payments command against one database built in initTestCase: a demo
 * club, three creditors and one invoice for each. The slots share that database and run in
 * declared order, so each test that marks invoices clears all marks at its end, and the last one
 * leaves invoices stamped. value() and run() open a new connection for each statement, so they see
 * what the command committed and the command sees their changes. Refused runs are checked by exit
 * code, error text and an output folder without files.
 */
#include "../sepa/SepaSchemas.h"
#include "CliRunner.h"
#include "TestDatabase.h"

#include "shared/Connection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The path after "Bestand: " in the command's output.
QString filePathIn(const QString &output)
{
    // MultilineOption lets ^ and $ match at each output line; only the first match is used.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Bestand: (.+)$"), QRegularExpression::MultilineOption).match(output);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSepaPaymentsCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrongOptionsAreRefused_data();
    void wrongOptionsAreRefused();
    void nothingMarkedIsRefused();
    void onlyCreditorsWithoutIbanIsRefusedWithTheList();
    void aTestFileOfTheMarkedInvoicesValidates();
    void allOpenInAProductionFileStampsWhatItPays();

private:
    // Every run uses this test's ini file.
    CliRun cli(const QStringList &arguments) { return RunQuorixCli(ini, arguments); }
    QVariant value(const QString &sql);
    bool run(const QString &sql);
    // Folder and date are required. Without --production the command makes a test file.
    QStringList paymentArguments() const
    {
        return {"sepa-payments", "--directory", out, "--date", "03-02-2027", "--description", "Betalingen januari"};
    }
    // Counts files only, so the folder itself is never counted.
    int files() const { return int(QDir(out).entryList(QDir::Files).size()); }

    QTemporaryDir folder;
    QString ini;
    QString database;
    QString out;
};

// A failed open returns an invalid QVariant, which reads as 0 or empty in the comparisons.
QVariant TestSepaPaymentsCli::value(const QString &sql)
{
    Connection connection(QStringLiteral("check"));
    ConnectionParams params;
    params.database = database;
    if (!connection.open(params))
        return QVariant();
    return QueryValue(connection, sql);
}

// True only when the connection opens and the statement runs.
bool TestSepaPaymentsCli::run(const QString &sql)
{
    Connection connection(QStringLiteral("change"));
    ConnectionParams params;
    params.database = database;
    return connection.open(params) && RunStatement(connection, sql);
}

void TestSepaPaymentsCli::initTestCase()
{
    QVERIFY(folder.isValid());
    // Keeps the data home inside the temporary folder.
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    ini = folder.filePath(QStringLiteral("Quorix.ini"));
    database = folder.filePath(QStringLiteral("club.fdb"));
    out = folder.filePath(QStringLiteral("bank"));
    QVERIFY(QDir().mkpath(out));
    CliRun result = cli({"create-database", database});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    // The demo club has a name and the SEPA settings of its payments account.
    result = cli({"demo", "--members", "5"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    // Two suppliers with an IBAN, one with an old giro number only; the
    // invoices take their creditor's accounts.
    QVERIFY(run("INSERT INTO CREDITR (RECORDID, NAAM, PLAATS, BGNUMMER, IBAN, BIC) VALUES "
                "(101, 'Drukkerij Jansen', 'ZEIST', NULL, 'NL91ABNA0417164300', 'ABNANL2A')"));
    QVERIFY(run("INSERT INTO CREDITR (RECORDID, NAAM, PLAATS, BGNUMMER, IBAN) VALUES "
                "(102, 'Sporthal De Kuil', 'UTRECHT', NULL, 'NL02ABNA0123456789')"));
    QVERIFY(run("INSERT INTO CREDITR (RECORDID, NAAM, PLAATS, BGNUMMER) VALUES "
                "(103, 'Catering Smit', 'AMERSFOORT', 'P001234567')"));
    // Only the caterer's invoice carries a giro number; none is given an IBAN.
    QVERIFY(run("INSERT INTO CREDNOTA (FACTUURID, RECORDID, KENMERK, NAAM, BGNUMMER, BEDRAG, DATUM) VALUES "
                "('IF1', 101, 'F-10', 'Drukkerij Jansen', NULL, 121.00, '2027-01-15')"));
    QVERIFY(run("INSERT INTO CREDNOTA (FACTUURID, RECORDID, KENMERK, NAAM, BGNUMMER, BEDRAG, DATUM) VALUES "
                "('IF2', 102, 'HUUR-01', 'Sporthal De Kuil', NULL, 242.50, '2027-01-16')"));
    QVERIFY(run("INSERT INTO CREDNOTA (FACTUURID, RECORDID, KENMERK, NAAM, BGNUMMER, BEDRAG, DATUM) VALUES "
                "('IF3', 103, 'C-77', 'Catering Smit', 'P001234567', 30.00, '2027-01-17')"));
    // The insert gave no IBAN, yet the invoice holds its creditor's, so invoices take it from the
    // creditor.
    QCOMPARE(value("SELECT IBAN FROM CREDNOTA WHERE FACTUURID = 'IF1'").toString(),
             QStringLiteral("NL91ABNA0417164300"));
}

void TestSepaPaymentsCli::wrongOptionsAreRefused_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Missing date, missing folder, an impossible day and an unknown option each must exit with 2,
    // the given text, and no file.
    QTest::newRow("no date") << QStringList{"sepa-payments", "--directory", "/tmp"} << "verplicht";
    QTest::newRow("no folder") << QStringList{"sepa-payments", "--date", "03-02-2027"} << "verplicht";
    QTest::newRow("bad date") << QStringList{"sepa-payments", "--directory", "/tmp", "--date", "31-02-2027"}
                              << "geen geldige datum";
    QTest::newRow("unknown option") << QStringList{"sepa-payments", "--directory", "/tmp",
                                                   "--date",        "03-02-2027",  "--bogus"}
                                    << "gebruik: quorix-cli sepa-payments";
}

void TestSepaPaymentsCli::wrongOptionsAreRefused()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const CliRun result = cli(arguments);
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.errors.contains(message), qPrintable(result.errors));
    QCOMPARE(files(), 0);
}

void TestSepaPaymentsCli::nothingMarkedIsRefused()
{
    const CliRun result = cli(paymentArguments());
    // Exit code 1 is a refused run; the message points to the --all-open option.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains("Er is niets te betalen") && result.errors.contains("--all-open"),
             qPrintable(result.errors));
    QCOMPARE(files(), 0);
}

void TestSepaPaymentsCli::onlyCreditorsWithoutIbanIsRefusedWithTheList()
{
    // Marks only the caterer, whose creditor has no IBAN.
    QVERIFY(run("UPDATE CREDNOTA SET GEMERKT = -1 WHERE FACTUURID = 'IF3'"));
    const CliRun result = cli(paymentArguments() << "--production");
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.output.contains("Niet opgenomen: 1") &&
                 result.output.contains("Catering Smit, factuur C-77, 30,00: de crediteur heeft geen IBAN"),
             qPrintable(result.output));
    QVERIFY2(result.errors.contains("Er is niets te betalen"), qPrintable(result.errors));
    QCOMPARE(files(), 0);
    QCOMPARE(value("SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR IS NOT NULL").toInt(), 0);
    // Clears the marks for the slots after this one.
    QVERIFY(run("UPDATE CREDNOTA SET GEMERKT = 0"));
}

void TestSepaPaymentsCli::aTestFileOfTheMarkedInvoicesValidates()
{
    // Marks the printer and the caterer, so only the printer's 121,00 is paid.
    QVERIFY(run("UPDATE CREDNOTA SET GEMERKT = -1 WHERE FACTUURID IN ('IF1', 'IF3')"));
    const CliRun result = cli(paymentArguments());
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors + result.output));
    QVERIFY2(result.output.contains("Aantal betalingen: 1") && result.output.contains("Totaalbedrag: 121,00") &&
                 result.output.contains("Niet opgenomen: 1") && result.output.contains("Testbestand"),
             qPrintable(result.output));
    const QString path = filePathIn(result.output);
    QCOMPARE(QFileInfo(path).absolutePath(), QDir(out).absolutePath());
    const QByteArray xml = readFile(path);
    QCOMPARE(schemaErrors(xml, QStringLiteral("pain.001.001.03.xsd")), QString());
    QVERIFY(xml.contains("<EndToEndId>F-10</EndToEndId>"));
    // The hall's invoice was not marked.
    QVERIFY(!xml.contains("HUUR-01"));
    QCOMPARE(value("SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR IS NOT NULL").toInt(), 0);
    // Removes the test file so later file counts see only production files.
    QVERIFY(QFile::remove(path));
    QVERIFY(run("UPDATE CREDNOTA SET GEMERKT = 0"));
}

void TestSepaPaymentsCli::allOpenInAProductionFileStampsWhatItPays()
{
    // --all-open takes every open invoice: printer and hall make 121,00 + 242,50 = 363,50, and the
    // caterer is listed as left out.
    const CliRun result = cli(paymentArguments() << "--all-open"
                                                 << "--production");
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors + result.output));
    QVERIFY2(result.output.contains("Aantal betalingen: 2") && result.output.contains("Totaalbedrag: 363,50") &&
                 result.output.contains("Catering Smit, factuur C-77"),
             qPrintable(result.output));
    QCOMPARE(schemaErrors(readFile(filePathIn(result.output)), QStringLiteral("pain.001.001.03.xsd")), QString());
    // Every open invoice is marked, for booking the payments later; the two
    // in the file carry its number.
    QCOMPARE(value("SELECT COUNT(*) FROM CREDNOTA WHERE GEMERKT <> 0 AND BETAALD = 0").toInt(), 3);
    // Both paid invoices carry the same file number, greater than zero; the caterer's has none.
    QCOMPARE(value("SELECT COUNT(DISTINCT DISKNR) FROM CREDNOTA WHERE FACTUURID IN ('IF1', 'IF2')").toInt(), 1);
    QVERIFY(value("SELECT MIN(DISKNR) FROM CREDNOTA").toInt() > 0);
    QVERIFY(value("SELECT DISKNR FROM CREDNOTA WHERE FACTUURID = 'IF3'").isNull());
    const int number = value("SELECT MIN(DISKNR) FROM CREDNOTA").toInt();
    QVERIFY(result.output.contains(QStringLiteral("Productiebestand nummer %1").arg(number)));

    // Once more: what the file pays is not paid twice, unless it is made anew.
    const int before = files();
    // The marks from --all-open remain, so a run without --repeat finds both paid invoices already
    // in a file and is refused without writing one.
    CliRun again = cli(paymentArguments() << "--production");
    QCOMPARE(again.exitCode, 1);
    QVERIFY2(again.output.contains(QStringLiteral("Drukkerij Jansen, factuur F-10, 121,00: staat al in "
                                                  "betalingenbestand %1")
                                       .arg(number)),
             qPrintable(again.output));
    QCOMPARE(files(), before);
    // --repeat puts them in a new file with a higher number.
    again = cli(paymentArguments() << "--production"
                                   << "--repeat");
    QVERIFY2(again.exitCode == 0, qPrintable(again.errors + again.output));
    QVERIFY2(again.output.contains("Aantal betalingen: 2"), qPrintable(again.output));
    QCOMPARE(files(), before + 1);
    QCOMPARE(value("SELECT COUNT(*) FROM CREDNOTA WHERE DISKNR > " + QString::number(number)).toInt(), 2);
}

QTEST_MAIN(TestSepaPaymentsCli)
#include "tst_sepapaymentscli.moc"
