/*
 * Tests how the invoice processing step gathers, numbers, processes and exports collection rows
 * for a small club. Each test builds a fresh Club, and gather wraps GatherProcessingRows with a
 * page, a donation flag, an invoice condition and a member order. The processing tests follow a
 * fixed order: gather, then NumberCollectionRows, then ProcessCollectionRows. Afterwards they read
 * back what was written: the KENMERK references, the UITDRAAI mark on NOTA and the next payment
 * reference. init and cleanup pin today's date for every test, and initTestCase redirects
 * XDG_DATA_HOME before any test runs, so per-user data paths point into a temporary directory.
 */
#include "ProcessingFixture.h"

#include "core/QrxSysteemVar.h"
#include "export/ExportDataset.h"
#include "invoicing/InvoiceProcessing.h"
#include "invoicing/PaymentReferences.h"
#include "shared/DateRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestInvoiceProcessing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Every test sees the same fixed today. cleanup passes a null QDate to lift it again before
    // the next test.
    void init() { SetToday(QDate(2027, 3, 1)); }
    void cleanup() { SetToday(QDate()); }

    void rowsPerPage_data();
    void rowsPerPage();
    void memberOrder_data();
    void memberOrder();
    void invoiceSelectionAndAlternativeAddress();
    void donationGivesOneCardPerMember();
    void directDebitSkipsMembersWithoutAccount();
    void processingCardsStoresReferencesAndPosts();
    void processingStopsAtNine();
    void aReferenceInUseWritesNothing();
    void donationCardsBecomeInvoices();
    void receiptsAreProcessedWithoutReferences();
    void exportWritesEveryRow();
    void testRows();
    void formTexts();

private:
    // Lives as long as the test object and is removed with it, so the form texts written by
    // formTexts do not outlast the run.
    QTemporaryDir dataHome;
};

namespace {

struct Club : ProcessingFixture
{
    // Gives three members distinct places and payment methods. Zwart gets three invoices, and the
    // one kept in paid is paid in full. Aalders and Molenaar get one Contributie invoice each.
    Club()
    {
        addMember(connection(), {1, QStringLiteral("Zwart"), QStringLiteral("J")});
        addMember(connection(), {2, QStringLiteral("Aalders"), QStringLiteral("J")});
        addMember(connection(), {3, QStringLiteral("Molenaar"), QStringLiteral("J")});
        // The places are chosen so that sorting on PLAATS (Assen, Baarn, Ede) gives the same
        // member order as sorting on NAAM.
        run(QStringLiteral("UPDATE LEDEN SET STRAAT = 'Dorpsstraat', PLAATS = 'Ede' WHERE RECORD_ID = 1"));
        run(QStringLiteral("UPDATE LEDEN SET PLAATS = 'Assen' WHERE RECORD_ID = 2"));
        run(QStringLiteral("UPDATE LEDEN SET PLAATS = 'Baarn', BETAALWIJZE = 'K' WHERE RECORD_ID = 3"));
        open1 = MakePostedInvoice(connection(), 1, "50.00", QStringLiteral("Contributie"), 1);
        open2 = MakePostedInvoice(connection(), 1, "20.00", QStringLiteral("Inschrijving"), 2);
        paid = MakePostedInvoice(connection(), 1, "10.00", QStringLiteral("Bondsbijdr"), 3);
        // Paying the full amount takes Bondsbijdr out of every open-invoice page, which is why no
        // expected list below contains it.
        PayInvoice(connection(), paid, "10.00");
        MakePostedInvoice(connection(), 2, "35.00", QStringLiteral("Contributie"), 4);
        MakePostedInvoice(connection(), 3, "15.00", QStringLiteral("Contributie"), 5);
    }
    // Only the page, the donation flag, the condition and the order vary between tests. The
    // members description is always the same fixed text.
    GatherResult gather(ProcessingPage page, bool donation = false, const QString &condition = QString(),
                        const QString &order = QString())
    {
        GatherOptions options;
        options.page = page;
        options.donation = donation;
        options.invoiceCondition = condition;
        options.memberOrder = order;
        options.membersDescription = QStringLiteral("Alle leden");
        return GatherProcessingRows(leden, connection(), options);
    }
    // Ids of Zwart's three invoices, used later to check their UITDRAAI mark and which reference
    // points at which invoice.
    QString open1, open2, paid;
};

// Joins member and invoice as "naam/omschr", so one comparison checks both who is billed and for
// what.
QStringList names(const QList<CollectionRow> &rows)
{
    QStringList list;
    for (const CollectionRow &row : rows)
        list << row.naam + u'/' + row.omschr;
    return list;
}

// Sorted as text, not as numbers. This matches numeric order here only because every reference a
// test compares has the same number of digits.
QStringList references(Connection &connection)
{
    QStringList list;
    QSqlQuery query = connection.query();
    query.exec(QStringLiteral("SELECT BETKENMERK FROM KENMERK ORDER BY BETKENMERK"));
    while (query.next())
        list << query.value(0).toString();
    return list;
}

// A NULL mark or a missing invoice reads as 0 through QVariant::toInt.
int processed(Connection &connection, const QString &id)
{
    return QueryValue(connection, QStringLiteral("SELECT UITDRAAI FROM NOTA WHERE NOTA_RECID = ?"), {id}).toInt();
}

} // namespace

void TestInvoiceProcessing::initTestCase()
{
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
}

// Expected rows are in name order. The letters page takes open invoices whatever the payment
// method, while the acceptgiro and receipts pages split the members by method.
void TestInvoiceProcessing::rowsPerPage_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("rows");
    // Zwart pays by acceptgiro with two open invoices and one paid; Aalders
    // by acceptgiro; Molenaar in cash.
    QTest::newRow("acceptgiro") << int(ProcessingPage::Acceptgiro)
                                << QStringList{"Aalders/Contributie", "Zwart/Contributie", "Zwart/Inschrijving"};
    QTest::newRow("receipts") << int(ProcessingPage::Receipts) << QStringList{"Molenaar/Contributie"};
    QTest::newRow("letters") << int(ProcessingPage::InvoiceLetters)
                             << QStringList{"Aalders/Contributie", "Molenaar/Contributie", "Zwart/Contributie",
                                            "Zwart/Inschrijving"};
}

void TestInvoiceProcessing::rowsPerPage()
{
    QFETCH(int, page);
    QFETCH(QStringList, rows);
    Club club;
    const GatherResult result = club.gather(ProcessingPage(page));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(names(result.rows), rows);
    // Sums the rows independently to check the reported total. For the acceptgiro page that is 35
    // + 50 + 20 = 105.
    Money total;
    for (const CollectionRow &row : result.rows)
        total += row.bedrag;
    QCOMPARE(result.total, total);
}

void TestInvoiceProcessing::memberOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QStringList>("rows");
    // Zwart appears twice because two of his invoices are still open. Since place order equals
    // name order, the "by place" row checks that a multi-field order is accepted rather than that
    // it reorders anything.
    QTest::newRow("none: by name") << QString() << QStringList{"Aalders", "Molenaar", "Zwart", "Zwart"};
    QTest::newRow("by place") << QStringLiteral("PLAATS;NAAM") << QStringList{"Aalders", "Molenaar", "Zwart", "Zwart"};
    // Zwart, Aalders and Molenaar were added with 1, 2 and 3, so ordering on LIDNR puts Zwart's
    // two rows first.
    QTest::newRow("by number") << QStringLiteral("LIDNR") << QStringList{"Zwart", "Zwart", "Aalders", "Molenaar"};
    // A stored order is never pasted into SQL: what is no member field is passed over.
    QTest::newRow("no field") << QStringLiteral("NAAM\" DESC; DROP TABLE LEDEN;--")
                              << QStringList{"Aalders", "Molenaar", "Zwart", "Zwart"};
}

void TestInvoiceProcessing::memberOrder()
{
    QFETCH(QString, order);
    QFETCH(QStringList, rows);
    Club club;
    const GatherResult result = club.gather(ProcessingPage::InvoiceLetters, false, QString(), order);
    QVERIFY2(result.ok, qPrintable(result.error));
    QStringList got;
    for (const CollectionRow &row : result.rows)
        got << row.naam;
    QCOMPARE(got, rows);
}

void TestInvoiceProcessing::invoiceSelectionAndAlternativeAddress()
{
    Club club;
    // The shared BGNUMMER links Zwart to the AFWADRES row. The leading spaces in both NUMMER
    // values test that the house number is trimmed before it is joined to the street.
    QVERIFY(club.run(QStringLiteral("UPDATE LEDEN SET BGNUMMER = '123456789', NUMMER = '  12a' WHERE RECORD_ID = 1")));
    QVERIFY(club.run(QStringLiteral("INSERT INTO AFWADRES (BGNUMMER, STRAAT, NUMMER, POSTCODE, PLAATS) "
                                    "VALUES ('123456789', 'Postbus', '  40', '9999 ZZ', 'Zwolle')")));
    const GatherResult result =
        club.gather(ProcessingPage::Acceptgiro, false, QStringLiteral("NOTAOMSCHR = 'Contributie'"));
    QVERIFY2(result.ok, qPrintable(result.error));
    // The condition keeps only Contributie invoices, so Zwart's open Inschrijving drops out and
    // Zwart is the second row.
    QCOMPARE(names(result.rows), (QStringList{"Aalders/Contributie", "Zwart/Contributie"}));
    const CollectionRow &zwart = result.rows[1];
    QCOMPARE(zwart.adres, QStringLiteral("Postbus 40"));
    QCOMPARE(zwart.plaats, QStringLiteral("Zwolle"));
    QCOMPARE(zwart.postcode, QStringLiteral("9999 ZZ"));
    QCOMPARE(zwart.bedrag, Amount("50.00"));
    QCOMPARE(zwart.notaRecId, club.open1);
    // Aalders has no street set, so the expected address is the bare "2".
    QCOMPARE(result.rows[0].adres, QStringLiteral("2"));

    // A condition naming a column that does not exist must make gathering fail with ok false
    // instead of returning rows.
    const GatherResult refused = club.gather(ProcessingPage::Acceptgiro, false, QStringLiteral("GEENVELD = 1"));
    QVERIFY(!refused.ok);
}

void TestInvoiceProcessing::donationGivesOneCardPerMember()
{
    Club club;
    const GatherResult result = club.gather(ProcessingPage::Acceptgiro, true);
    QVERIFY2(result.ok, qPrintable(result.error));
    // One row per member, whatever each member has outstanding. Zwart with two open invoices and
    // Molenaar, who pays in cash, each give exactly one card.
    QCOMPARE(result.rows.size(), 3);
    for (const CollectionRow &row : result.rows) {
        QCOMPARE(row.bedrag, Money());
        QVERIFY(row.notaRecId.isEmpty());
    }
}

void TestInvoiceProcessing::directDebitSkipsMembersWithoutAccount()
{
    Club club;
    // Every member is switched to direct debit, but only Aalders gets an account number. Zwart's
    // two open invoices are left out and only Aalders's is collected.
    QVERIFY(club.run(QStringLiteral("UPDATE LEDEN SET BETAALWIJZE = 'I'")));
    QVERIFY(club.run(QStringLiteral("UPDATE LEDEN SET BGNUMMER = '123456789' WHERE RECORD_ID = 2")));
    const GatherResult result = club.gather(ProcessingPage::Collection);
    QCOMPARE(names(result.rows), QStringList{"Aalders/Contributie"});
}

void TestInvoiceProcessing::processingCardsStoresReferencesAndPosts()
{
    Club club;
    GatherResult gathered = club.gather(ProcessingPage::Acceptgiro);
    // Numbering follows row order: Aalders 1000, Zwart/Contributie 1001, Zwart/Inschrijving 1002.
    // The display puts the number right-aligned in ten characters before the name.
    NumberCollectionRows(gathered.rows, 1000);
    QCOMPARE(gathered.rows[2].display, QStringLiteral("      1002 Zwart, A."));
    ProcessOptions options;
    options.firstReference = 1000;
    const ProcessResult result =
        ProcessCollectionRows(club.connection(), ReadBookkeepingSettings(), gathered.rows, options);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Three rows processed means three references stored. The counter then stands one past the
    // last used, 1002 + 1 = 1003.
    QCOMPARE(result.processed, 3);
    QCOMPARE(references(club.connection()), (QStringList{"1000", "1001", "1002"}));
    QCOMPARE(NextPaymentReference(), 1003);
    // The processed invoice is marked 1, while the paid one was never gathered and keeps 0.
    QCOMPARE(processed(club.connection(), club.open1), 1);
    QCOMPARE(processed(club.connection(), club.paid), 0);
    // Reference 1001 belongs to the second row, Zwart's Contributie, which is open1.
    QCOMPARE(QueryValue(club.connection(), QStringLiteral("SELECT NOTA_RECID FROM KENMERK WHERE BETKENMERK = '1001'"))
                 .toString(),
             club.open1);
    // Processing must leave the ledger consistent; LedgerProblems returns an empty string when
    // nothing is wrong.
    QCOMPARE(LedgerProblems(club.connection()), QString());
}

void TestInvoiceProcessing::processingStopsAtNine()
{
    Club club;
    // The marks start at 9 and 8. After one run both are 9, so the mark counts up but never beyond
    // 9.
    QVERIFY(club.run(QStringLiteral("UPDATE NOTA SET UITDRAAI = 9 WHERE NOTA_RECID = ?"), {club.open1}));
    QVERIFY(club.run(QStringLiteral("UPDATE NOTA SET UITDRAAI = 8 WHERE NOTA_RECID = ?"), {club.open2}));
    GatherResult gathered = club.gather(ProcessingPage::Acceptgiro);
    NumberCollectionRows(gathered.rows, 1);
    ProcessOptions options;
    options.firstReference = 1;
    QVERIFY(ProcessCollectionRows(club.connection(), ReadBookkeepingSettings(), gathered.rows, options).ok);
    QCOMPARE(processed(club.connection(), club.open1), 9);
    QCOMPARE(processed(club.connection(), club.open2), 9);
}

void TestInvoiceProcessing::aReferenceInUseWritesNothing()
{
    Club club;
    // Registers 1001 for the paid invoice beforehand, so the run from 1000 to 1002 collides on its
    // second number.
    QVERIFY(club.run(QStringLiteral("EXECUTE PROCEDURE SP_KENMERK_ADD(?, '1001')"), {club.paid}));
    SysVars().SetString(QStringLiteral("Contributie"), QStringLiteral("LastKenmerk"), QStringLiteral("1000"));
    GatherResult gathered = club.gather(ProcessingPage::Acceptgiro);
    NumberCollectionRows(gathered.rows, 1000);
    ProcessOptions options;
    options.firstReference = 1000;
    const ProcessResult result =
        ProcessCollectionRows(club.connection(), ReadBookkeepingSettings(), gathered.rows, options);
    // The run fails as a whole: the error names 1001, no new reference is stored, the counter
    // still reads 1000 and open1 stays unmarked.
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("1001")), qPrintable(result.error));
    QCOMPARE(references(club.connection()), QStringList{"1001"});
    QCOMPARE(NextPaymentReference(), 1000);
    QCOMPARE(processed(club.connection(), club.open1), 0);
}

void TestInvoiceProcessing::donationCardsBecomeInvoices()
{
    Club club;
    // Donation invoices are posted to this account, so the test stops early if the settings leave
    // it empty.
    const QString donations = ReadBookkeepingSettings().account(StandardAccount::Donatie);
    QVERIFY(!donations.isEmpty());
    const int before = InvoiceCount(club.connection());
    GatherResult gathered = club.gather(ProcessingPage::Acceptgiro, true);
    NumberCollectionRows(gathered.rows, 500);
    ProcessOptions options;
    options.donation = true;
    // The strip text becomes the description of each new invoice. The check below finds the three
    // new invoices by that text, by a zero amount, by the mark 1 and by the donation account.
    options.stripText = QStringLiteral("Gift 2027");
    options.printDate = QDate(2027, 3, 1);
    options.firstReference = 500;
    const ProcessResult result =
        ProcessCollectionRows(club.connection(), ReadBookkeepingSettings(), gathered.rows, options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(InvoiceCount(club.connection()), before + 3);
    QCOMPARE(InvoiceCount(club.connection(), QStringLiteral("NOTAOMSCHR = 'Gift 2027' AND NOTABEDR = 0 AND "
                                                            "UITDRAAI = 1 AND REKNR1 = '%1'")
                                                 .arg(donations)),
             3);
    // With numbering from 500, the three donation cards get references 500 to 502.
    QCOMPARE(references(club.connection()), (QStringList{"500", "501", "502"}));
}

void TestInvoiceProcessing::receiptsAreProcessedWithoutReferences()
{
    Club club;
    // Receipts are not numbered, and the options need the page set too, because ProcessOptions
    // does not read it from the gathered rows.
    GatherResult gathered = club.gather(ProcessingPage::Receipts);
    ProcessOptions options;
    options.page = ProcessingPage::Receipts;
    QVERIFY(ProcessCollectionRows(club.connection(), ReadBookkeepingSettings(), gathered.rows, options).ok);
    // Only Molenaar's one invoice is processed and marked. No reference is stored and the counter
    // stays at its starting value of 1.
    QCOMPARE(references(club.connection()), QStringList());
    QCOMPARE(InvoiceCount(club.connection(), QStringLiteral("UITDRAAI = 1")), 1);
    QCOMPARE(NextPaymentReference(), 1);
}

void TestInvoiceProcessing::exportWritesEveryRow()
{
    Club club;
    GatherResult gathered = club.gather(ProcessingPage::Acceptgiro);
    // Numbering from 7 gives the three rows 7, 8 and 9. The ";9;" or ";9\r" check below finds the
    // last reference as a separate field, in the middle or at the end of a line.
    NumberCollectionRows(gathered.rows, 7);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("kaarten.csv"));
    const ExportResult written = ExportCollectionRows(gathered.rows, file, ExportFormat::Csv);
    QVERIFY2(written.ok(), qPrintable(written.error));
    QCOMPARE(written.rows, 3);
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The file is read as Latin-1, and "50,00" checks that amounts are written with a decimal
    // comma.
    const QString text = QString::fromLatin1(csv.readAll());
    QVERIFY2(text.contains(QStringLiteral("Zwart")) && text.contains(QStringLiteral("50,00")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral(";9;")) || text.contains(QStringLiteral(";9\r")));
}

void TestInvoiceProcessing::testRows()
{
    // Placeholder rows with every field filled to its full width, such as an 18-character name and
    // an eight-digit member number.
    const QList<CollectionRow> rows = TestCollectionRows(false);
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].lidnr, QStringLiteral("99999999"));
    QCOMPARE(rows[0].naam, QString(18, u'x'));
    QCOMPARE(rows[0].postcode, QStringLiteral("9999 XX"));
    QCOMPARE(rows[0].nummer, QStringLiteral("99999 xxxxxx"));
    QCOMPARE(rows[0].bedrag, Amount("9.99"));
    QCOMPARE(rows[0].bgnummer, QStringLiteral("0999999999"));
    QCOMPARE(rows[0].vrijveld, QStringLiteral("Proefpagina"));
    // With true, the fourth row carries an empty Money amount.
    QCOMPARE(TestCollectionRows(true)[3].bedrag, Money());
}

void TestInvoiceProcessing::formTexts()
{
    // A form text that does not exist reads as a single space, not as an empty string.
    QCOMPARE(ReadFormText(QStringLiteral("Geen.txt")), QStringLiteral(" "));
    QString error;
    QVERIFY2(WriteFormText(CombinationTextFile, QStringLiteral("Geachte heer, mevrouw,\n\nBedankt \u00e9n tot ziens"),
                           &error),
             qPrintable(error));
    QFile file(UserFormTextPath(CombinationTextFile));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // On disk the text is single-byte Windows-1252 with CRLF line endings: é is the byte 0xE9 and
    // each newline is written as \r\n.
    QVERIFY(file.readAll().contains("Bedankt \xe9n tot ziens\r\n"));
    // CombinationTextFile can also be read by the plain name combi1.txt. Reading turns the CRLFs
    // back into \n.
    QCOMPARE(ReadFormText(QStringLiteral("combi1.txt")),
             QStringLiteral("Geachte heer, mevrouw,\n\nBedankt \u00e9n tot ziens"));
    // A character Windows-1252 lacks is refused and the file stays as it was.
    QVERIFY(!WriteFormText(CombinationTextFile, QStringLiteral("\u4e2d"), &error));
    QCOMPARE(ReadFormText(CombinationTextFile), QStringLiteral("Geachte heer, mevrouw,\n\nBedankt \u00e9n tot ziens"));
}

QTEST_MAIN(TestInvoiceProcessing)
#include "tst_invoiceprocessing.moc"
