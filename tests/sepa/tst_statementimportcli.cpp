/*
 * Runs the program's command line end to end. Once, it creates a club database, adds demo members
 * and makes an invoice run. Then each data row works on its own copy: it exports a SEPA
 * direct-debit (pain.008) file and turns that file's transactions into a camt.053 bank statement
 * with one batch credit and one returned collection. The row imports that statement and checks the
 * import report, the receipts, each invoice's paid amount and the member's debt. It then shows
 * that importing the same statement a second time is refused and books nothing. The helpers in the
 * anonymous namespace read the command output and the pain.008 XML.
 */
#include "Camt053Builder.h"
#include "CliRunner.h"
#include "SepaSchemas.h"
#include "TestDatabase.h"

#include "sepa/SepaText.h"
#include "shared/Connection.h"
#include "shared/Money.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// The path after "Bestand: " in the command's output.
QString filePathIn(const QString &output)
{
    // MultilineOption anchors the pattern at each line, so the path is found on whichever output
    // line starts with "Bestand: ". Without a match, the empty path makes readFile return an empty
    // array, which the caller's isEmpty check catches.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Bestand: (.+)$"), QRegularExpression::MultilineOption).match(output);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened yields an empty array rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // Succeeds only when every byte was written, so a short write counts as failure.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The creditor's account and the transactions of a pain.008 file, as the
// bank would credit them.
struct Collection
{
    // Taken from the PmtInf creditor account; if a file held several payment blocks, the last one
    // read would be kept.
    QString creditorIban;
    QList<Camt053::Transaction> transactions;
};

// Streams through the XML, keeping the stack of open element names so each text node is matched by
// the suffix of its path. A DrctDbtTxInf start resets the working transaction and its end appends
// it, so transactions come out in file order with only the fields listed below filled in.
Collection readCollection(const QByteArray &pain008)
{
    Collection collection;
    QXmlStreamReader xml(pain008);
    QStringList path;
    Camt053::Transaction transaction;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path << xml.name().toString();
            if (xml.name() == QLatin1String("DrctDbtTxInf"))
                transaction = Camt053::Transaction();
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("DrctDbtTxInf"))
                collection.transactions.append(transaction);
            // Popping on every end element mirrors the push on every start, so path always holds
            // the chain of currently open elements.
            path.removeLast();
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            const QString where = path.join(u'/');
            const QString text = xml.text().toString().trimmed();
            // Matching on the path's end rather than the bare element name keeps the creditor's
            // IBAN apart from each debtor's IBAN.
            if (where.endsWith(QLatin1String("PmtInf/CdtrAcct/Id/IBAN")))
                collection.creditorIban = text;
            else if (where.endsWith(QLatin1String("DrctDbtTxInf/PmtId/EndToEndId")))
                transaction.endToEndId = text;
            else if (where.endsWith(QLatin1String("DrctDbtTxInf/InstdAmt")))
                transaction.amount = Money::parse(text).value_or(Money());
            else if (where.endsWith(QLatin1String("MndtRltdInf/MndtId")))
                transaction.mandate = text;
            else if (where.endsWith(QLatin1String("DrctDbtTxInf/Dbtr/Nm")))
                transaction.name = text;
            else if (where.endsWith(QLatin1String("DrctDbtTxInf/DbtrAcct/Id/IBAN")))
                transaction.iban = text;
            else if (where.endsWith(QLatin1String("DrctDbtTxInf/RmtInf/Ustrd")))
                transaction.remittance = text;
        }
    }
    return collection;
}

} // namespace

class TestStatementImportCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void theBankStatementOfACollectionIsBooked_data();
    void theBankStatementOfACollectionIsBooked();

private:
    QVariant value(const QString &database, const QString &sql);

    QTemporaryDir folder;
    QString ini;
    QString database;
};

// Opens a fresh connection for each query, so it sees what the separate command-line runs
// committed. Returns an invalid QVariant, which converts to 0 or an empty string, when the
// database cannot be opened.
QVariant TestStatementImportCli::value(const QString &file, const QString &sql)
{
    Connection connection(QStringLiteral("check"));
    ConnectionParams params;
    params.database = file;
    if (!connection.open(params))
        return QVariant();
    return QueryValue(connection, sql);
}

void TestStatementImportCli::initTestCase()
{
    QVERIFY(folder.isValid());
    // Set before the first run, so the command-line runs started afterwards see a data folder
    // inside the temporary directory.
    qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toLocal8Bit());
    ini = folder.filePath(QStringLiteral("Quorix.ini"));
    database = folder.filePath(QStringLiteral("club.fdb"));
    // The three runs depend on each other in this order: database, then 300 demo members, then the
    // invoice run that gives the collection its invoices.
    CliRun result = RunQuorixCli(ini, {"create-database", database});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    result = RunQuorixCli(ini, {"demo", "--members", "300"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
    result = RunQuorixCli(ini, {"invoice-run", "--date", "10-01-2027", "--short", "Contributie", "--long",
                                "Contributie 2027", "--periods", "JHKM", "--no-backup"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.errors));
}

void TestStatementImportCli::theBankStatementOfACollectionIsBooked_data()
{
    QTest::addColumn<bool>("production");
    QTest::newRow("test file: the statement pays the invoices") << false;
    QTest::newRow("production file: the statement confirms the collections") << true;
}

void TestStatementImportCli::theBankStatementOfACollectionIsBooked()
{
    QFETCH(bool, production);
    // Each case on its own copy of the club after the invoice run.
    const QString name = production ? QStringLiteral("production") : QStringLiteral("test");
    const QString copy = folder.filePath(name + QStringLiteral(".fdb"));
    // Each data row gets its own file name, so the test row and the production row both start from
    // the state right after the invoice run.
    QVERIFY(QFile::exists(copy) || QFile::copy(database, copy));
    const QString caseIni = folder.filePath(name + QStringLiteral(".ini"));
    QByteArray settings = readFile(ini);
    // Guarantees the path replacement below really happens, so the row's runs cannot touch the
    // shared database.
    QVERIFY(settings.contains(database.toUtf8()));
    settings.replace(database.toUtf8(), copy.toUtf8());
    QVERIFY(writeFile(caseIni, settings));
    const QString out = folder.filePath(name);
    QVERIFY(QDir().mkpath(out));
    const auto cli = [&](const QStringList &arguments) { return RunQuorixCli(caseIni, arguments); };
    const auto query = [&](const QString &sql) { return value(copy, sql); };

    QStringList arguments{"sepa-collection", "--directory",     out, "--date", "21-01-2027",
                          "--description",   "Contributie 2027"};
    if (production)
        arguments << "--production";
    CliRun result = cli(arguments);
    QVERIFY2(result.exitCode == 0, qPrintable(result.output + result.errors));
    const QByteArray pain008 = readFile(filePathIn(result.output));
    QVERIFY(!pain008.isEmpty());
    const Collection collection = readCollection(pain008);
    QVERIFY(collection.transactions.size() > 20);
    const int receiptsBefore = query(QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt();
    // In production mode the export itself books one receipt per collection; a test file books
    // none.
    QCOMPARE(receiptsBefore, production ? int(collection.transactions.size()) : 0);

    // The bank credits the batch with one transaction per collection, and
    // a day later one comes back.
    Camt053::Statement statement;
    statement.iban = collection.creditorIban;
    statement.id = QStringLiteral("20270124-0123456789");
    statement.sequence = QStringLiteral("24");
    statement.created = QDateTime(QDate(2027, 1, 24), QTime(6, 0));
    Camt053::Entry batch;
    batch.kind = Camt053::EntryKind::CollectionBatch;
    batch.reference = QStringLiteral("BATCH-20270121");
    batch.booked = QDate(2027, 1, 21);
    batch.transactions = collection.transactions;
    // The first collected transaction comes back, with reason code MD06, as its own entry two days
    // after the batch.
    Camt053::Transaction back = collection.transactions.constFirst();
    back.returnReason = QStringLiteral("MD06");
    Camt053::Entry returned;
    returned.kind = Camt053::EntryKind::ReturnedCollection;
    returned.reference = QStringLiteral("STORNO-1");
    returned.booked = QDate(2027, 1, 23);
    returned.transactions = {back};
    statement.entries = {batch, returned};
    const QByteArray camt = Camt053::Build(statement);
    // The generated statement must pass the camt.053.001.02 schema before it is imported, so an
    // import failure cannot come from a malformed file.
    const QString errors = schemaErrors(camt, QStringLiteral("camt.053.001.02.xsd"));
    QVERIFY2(errors.isEmpty(), qPrintable(errors));
    const QString statementFile = QDir(out).filePath(QStringLiteral("afschrift-20270124.xml"));
    QVERIFY(writeFile(statementFile, camt));

    // The invoices behind the end-to-end identifications.
    QHash<QString, QString> invoiceOf;
    {
        Connection connection(QStringLiteral("ids"));
        ConnectionParams params;
        params.database = copy;
        QVERIFY(connection.open(params));
        QSqlQuery ids = connection.query();
        QVERIFY(ids.exec(QStringLiteral("SELECT NOTA_RECID FROM NOTA")));
        while (ids.next())
            invoiceOf.insert(SepaIdentifier(ids.value(0).toString().trimmed()), ids.value(0).toString().trimmed());
    }
    const QString returnedInvoice = invoiceOf.value(back.endToEndId);
    QVERIFY(!returnedInvoice.isEmpty());
    const QString member =
        query(QStringLiteral("SELECT LID_RECID FROM NOTA WHERE NOTA_RECID = '%1'").arg(returnedInvoice)).toString();
    const int count = int(collection.transactions.size());

    result = cli({"payments-import", statementFile});
    QVERIFY2(result.exitCode == 0, qPrintable(result.output + result.errors));
    QVERIFY2(result.output.contains(QStringLiteral("Soort bestand: camt.053")), qPrintable(result.output));
    // The report must name exactly one return, with that transaction's amount as the total.
    QVERIFY2(result.output.contains(
                 QStringLiteral("Storno's (nota weer open): 1, totaal %1").arg(back.amount.toDisplayString())),
             qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral("storno MD06 (terugboeking op verzoek van de rekeninghouder)")),
             qPrintable(result.output));
    // In production mode every transaction of the batch is a confirmation and nothing goes on
    // invoices; with a test file all of them are booked on invoices and none are confirmations.
    // For example, with 300 members and 25 collections, production expects "Bevestigde incasso's
    // (al geboekt): 25" and "Op nota's: 0,".
    if (production) {
        // Booked with the file: the bank only confirms, nothing is booked twice.
        QVERIFY2(result.output.contains(QStringLiteral("Bevestigde incasso's (al geboekt): %1").arg(count)),
                 qPrintable(result.output));
        QVERIFY2(result.output.contains(QStringLiteral("Op nota's: 0,")), qPrintable(result.output));
    } else {
        QVERIFY2(result.output.contains(QStringLiteral("Op nota's: %1,").arg(count)), qPrintable(result.output));
        QVERIFY2(result.output.contains(QStringLiteral("Bevestigde incasso's (al geboekt): 0")),
                 qPrintable(result.output));
    }
    // Every transaction on the statement must be matched to something.
    QVERIFY2(result.output.contains(QStringLiteral("Niet toegewezen: 0,")), qPrintable(result.output));

    // Every collected invoice is paid once, except the one that came back.
    int paid = 0;
    for (const Camt053::Transaction &transaction : collection.transactions) {
        const QString invoice = invoiceOf.value(transaction.endToEndId);
        QVERIFY2(!invoice.isEmpty(), qPrintable(transaction.endToEndId));
        const Money received = DbAmount(
            query(QStringLiteral("SELECT COALESCE(SUM(BEDRAG), 0) FROM NOTABET WHERE NOTA_RECID = '%1'").arg(invoice)));
        const Money betaald =
            DbAmount(query(QStringLiteral("SELECT BETAALD FROM NOTA WHERE NOTA_RECID = '%1'").arg(invoice)));
        // An invoice's paid amount must always equal the sum of its receipts, including the
        // invoice whose collection came back.
        QCOMPARE(betaald, received);
        if (invoice == returnedInvoice) {
            // The returned invoice ends with nothing paid in both modes.
            QCOMPARE(betaald, Money());
        } else {
            QCOMPARE(betaald, transaction.amount);
            ++paid;
        }
    }
    // Exactly one of the collected invoices stays unpaid.
    QCOMPARE(paid, count - 1);
    // The member owes the returned invoice again.
    QCOMPARE(
        DbAmount(query(QStringLiteral("SELECT DEBET FROM LEDEN WHERE RECORD_ID = %1").arg(member))),
        DbAmount(query(QStringLiteral("SELECT SUM(NOTABEDR - BETAALD) FROM NOTA WHERE LID_RECID = '%1'").arg(member))));
    // The member's debt includes at least the returned amount.
    QVERIFY(DbAmount(query(QStringLiteral("SELECT DEBET FROM LEDEN WHERE RECORD_ID = %1").arg(member))) >= back.amount);
    // The trial balance must still run without error after the import.
    result = cli({"trial-balance"});
    QVERIFY2(result.exitCode == 0, qPrintable(result.output + result.errors));

    // The same statement again is refused, and books nothing.
    const int receipts = query(QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt();
    const int journal = query(QStringLiteral("SELECT COUNT(*) FROM DEBIMUT")).toInt();
    result = cli({"payments-import", statementFile});
    // The refusal is signalled by exit code 1 and a message in the errors.
    QCOMPARE(result.exitCode, 1);
    QVERIFY2(result.errors.contains(QStringLiteral("al geboekt op")), qPrintable(result.errors));
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt(), receipts);
    QCOMPARE(query(QStringLiteral("SELECT COUNT(*) FROM DEBIMUT")).toInt(), journal);
}

QTEST_GUILESS_MAIN(TestStatementImportCli)
#include "tst_statementimportcli.moc"
