/*
 * Exercises PaymentFileImport through the Club fixture, whose run takes file content and
 * optionally an action, a callback that answers questions, a payment account and the club's
 * account. The expectations show that invoice a is 50,00 with reference 1000001, b is 25,00 with
 * 1000002, and c carries both 1000003 and 1000004, four references in all. init fixes today at 10
 * January 2027 and cleanup clears it, so each test sees the same date. The tests cover allocation,
 * refusing a file booked before, booking a file all or nothing, the listed rows, wrong accounts,
 * test files, file-number order, giro dates, batch-total warnings and the last VerwInfo file
 * number.
 */
#include "ReceiptFixture.h"

#include "invoicing/PaymentFileImport.h"
#include "shared/DateRules.h"

Q_DECLARE_METATYPE(PaymentFileFormat)

class TestReceiptBooking : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetToday(QDate(2027, 1, 10)); }
    void cleanup() { SetToday(QDate()); }

    void aFilePaysItsInvoicesAndBooksTheRestUnallocated();
    void theSameFileIsNeverBookedTwice_data();
    void theSameFileIsNeverBookedTwice();
    void aFailingReceiptBooksNothingOfTheFile();
    void theListShowsWhatIsReallyBooked();
    void aFileForAnotherAccountIsRefusedButCanBePrinted();
    void aTestFileCanOnlyBePrinted();
    void fileNumbersMustFollowOn();
    void aGiroFileIsBookedOnItsOwnDates();
    void batchTotalsThatDifferWarnButTheFileIsBooked();
    void theLastVerwInfoNumberComesFromTheBookedFiles();
};

void TestReceiptBooking::aFilePaysItsInvoicesAndBooksTheRestUnallocated()
{
    Club club;
    const int linesBefore = club.journalLines();
    // 50,00 goes to a and 10,00 to c by reference, while 7,00 quotes a reference no invoice holds.
    // The total is 50 + 10 + 7 = 67,00.
    const PaymentFileImportResult result = club.run(verwInfo(1, {{1000001, 5000}, {1000003, 1000}, {9999999, 700}}));
    QVERIFY2(result.ok && result.booked, qPrintable(result.error));
    QCOMPARE(result.plan.allocated, 2);
    QCOMPARE(result.plan.unallocated, 1);
    QCOMPARE(result.plan.total, Amount("67.00"));
    QCOMPARE(club.paid(club.a), Amount("50.00"));
    QCOMPARE(club.paid(club.c), Amount("10.00"));
    QCOMPARE(club.paid(club.b), Money());
    // A paid invoice loses all its references, also after a partial payment.
    QCOMPARE(club.references(), 1);
    // The payment date is 3 January while today is 10 January, so the booking does not take
    // today's date.
    QCOMPARE(QueryValue(club.db.connection(), QStringLiteral("SELECT BET_DATUM FROM NOTA WHERE NOTA_RECID = ?"),
                        {club.a.notaRecId})
                 .toDate(),
             QDate(2027, 1, 3));
    const QStringList lines = JournalLines(club.db.connection()).mid(linesBefore);
    // Two journal lines for each of the three receipts.
    QCOMPARE(lines.size(), 6);
    // The unallocated receipt's journal line is compared whole, with its fields joined by '|'.
    QVERIFY2(lines.contains(QStringLiteral("130|K|7.00|110|! Onbekend               |/Ola|BANK1|Nota onbekend")),
             qPrintable(lines.join(u'\n')));
    QCOMPARE(LedgerProblems(club.db.connection()), QString());
    // File number 1 is recorded under today's date, and the file itself is stored once in
    // BETAALBESTAND with its format.
    QCOMPARE(club.count(QStringLiteral("SELECT COUNT(*) FROM DISKNRS WHERE NR = 1 AND DATUM = '2027-01-10'")), 1);
    QCOMPARE(club.count(QStringLiteral("SELECT COUNT(*) FROM BETAALBESTAND WHERE FORMAAT = 'VerwInfo'")), 1);
}

void TestReceiptBooking::theSameFileIsNeverBookedTwice_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("again");
    QTest::addColumn<QString>("club");
    const QByteArray verw = verwInfo(1, {{1000001, 5000}});
    // This copy differs only in its line ends and must still be recognised as booked.
    QByteArray copied = verw;
    copied.replace("\r\n", "\n");
    QTest::newRow("VerwInfo") << verw << verw << clubAccount;
    QTest::newRow("VerwInfo copied with other line ends") << verw << copied << clubAccount;
    const QByteArray tele =
        JoinRecords({Telebanking::Transaction("0123456789", "0987654321", 5000, 'C', "270104", "0000000001000001"),
                     Telebanking::Description("BETALINGSKENM")});
    QTest::newRow("telebanking") << tele << tele << clubAccount;
    // Giro records are joined with an empty separator, and the giro row passes its own club
    // account.
    const QByteArray giro = JoinRecords({Giro::Header(1), Giro::Batch("1234567"), Giro::Amount(5000, "1"),
                                         Giro::Reference(1000001), Giro::Trailer(1, 5000), Giro::End()},
                                        "");
    QTest::newRow("giro") << giro << giro << QStringLiteral("P001234567");
}

void TestReceiptBooking::theSameFileIsNeverBookedTwice()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, again);
    QFETCH(QString, club);
    Club data;
    // Always confirms, so only the check for a file booked before can stop the second run.
    const auto yes = [](const QString &) { return true; };
    const PaymentFileImportResult booked = data.run(first, PaymentFileAction::Process, yes, "110", club);
    QVERIFY2(booked.booked, qPrintable(booked.error));
    const int lines = data.journalLines();
    const PaymentFileImportResult second = data.run(again, PaymentFileAction::Process, yes, "110", club);
    QVERIFY(!second.ok && !second.booked);
    QVERIFY2(second.error.contains(QStringLiteral("al geboekt")), qPrintable(second.error));
    // The second run adds no journal lines, and a stays at 50,00 rather than being paid twice.
    QCOMPARE(data.journalLines(), lines);
    QCOMPARE(data.paid(data.a), Amount("50.00"));
    QCOMPARE(LedgerProblems(data.db.connection()), QString());
}

void TestReceiptBooking::aFailingReceiptBooksNothingOfTheFile()
{
    Club club;
    const int lines = club.journalLines();
    // The last receipt goes to an account the ledger does not have.
    const PaymentFileImportResult result =
        club.run(verwInfo(1, {{1000001, 5000}, {1000002, 2500}}), PaymentFileAction::Process, {}, "999");
    // Although a's receipt comes first, nothing is paid. All four references remain, and no file
    // number or file row is stored, so one failing receipt rolls back the whole file.
    QVERIFY(!result.booked);
    QVERIFY2(result.error.startsWith(QStringLiteral("Er is niets geboekt")), qPrintable(result.error));
    QCOMPARE(club.journalLines(), lines);
    QCOMPARE(club.paid(club.a), Money());
    QCOMPARE(club.references(), 4);
    QCOMPARE(club.count(QStringLiteral("SELECT COUNT(*) FROM DISKNRS")), 0);
    QCOMPARE(club.count(QStringLiteral("SELECT COUNT(*) FROM BETAALBESTAND")), 0);
    // Mended, the same file books.
    QVERIFY(club.run(verwInfo(1, {{1000001, 5000}, {1000002, 2500}})).booked);
    // Because the failed run stored nothing, the same file books with the default account and pays
    // b.
    QCOMPARE(club.paid(club.b), Amount("25.00"));
}

void TestReceiptBooking::theListShowsWhatIsReallyBooked()
{
    Club club;
    const int lines = club.journalLines();
    // A reference used twice, and more than B's open amount.
    const PaymentFileImportResult result =
        club.run(verwInfo(1, {{1000001, 5000}, {1000001, 5000}, {1000002, 3000}, {1000004, 3000}}));
    QVERIFY2(result.booked, qPrintable(result.error));
    const QList<ReceiptRow> &rows = result.plan.rows;
    // Expected rows, in order: the first pays a. The second repeats a's reference, which a lost on
    // being paid, so it is unallocated. The third offers 30,00 against b's open 25,00, so it is
    // unallocated with a reason naming 25,00. The fourth, with 1000004, pays c.
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0].outcome, ReceiptOutcome::PaysInvoice);
    QCOMPARE(rows[0].naam, QStringLiteral("Lid1, A."));
    QCOMPARE(rows[0].kenmerk, QStringLiteral("1000001"));
    QCOMPARE(rows[1].outcome, ReceiptOutcome::Unallocated);
    QCOMPARE(rows[1].notaOmschr, QStringLiteral("Nota onbekend"));
    QCOMPARE(rows[2].outcome, ReceiptOutcome::Unallocated);
    QVERIFY(rows[2].reason.contains(QStringLiteral("25,00")));
    QCOMPARE(rows[3].outcome, ReceiptOutcome::PaysInvoice);
    QCOMPARE(club.paid(club.a), Amount("50.00"));
    QCOMPARE(club.paid(club.b), Money());
    QCOMPARE(club.paid(club.c), Amount("30.00"));
    const QStringList booked = JournalLines(club.db.connection()).mid(lines);
    // Journal lines with the payer's account: two unallocated receipts times two sides gives 4.
    QCOMPARE(booked.filter(QStringLiteral("!0987654321")).size(), 4); // two unallocated, both sides
    QCOMPARE(LedgerProblems(club.db.connection()), QString());
}

void TestReceiptBooking::aFileForAnotherAccountIsRefusedButCanBePrinted()
{
    Club club;
    const QByteArray content = verwInfo(1, {{1000001, 5000}}, 0, "0111111111");
    const PaymentFileImportResult refused = club.run(content);
    QVERIFY(!refused.ok);
    QCOMPARE(refused.errorLine, 2);
    QVERIFY2(refused.error.contains(QStringLiteral("Regel 2")) && refused.error.contains(QStringLiteral("0111111111")),
             qPrintable(refused.error));
    QCOMPARE(club.paid(club.a), Money());
    QVERIFY(!club.run(content, PaymentFileAction::Check).ok);
    const PaymentFileImportResult printed = club.run(content, PaymentFileAction::Print);
    QVERIFY2(printed.ok, qPrintable(printed.error));
    QCOMPARE(printed.accountLine, QStringLiteral("Bankreknr: 0111111111"));
    // An account written differently is still the club's.
    QVERIFY(club.run(verwInfo(1, {{1000001, 5000}}, 0, "123456789")).booked);
}

void TestReceiptBooking::aTestFileCanOnlyBePrinted()
{
    Club club;
    const QByteArray content = verwInfo(1, {{1000001, 5000}}, 0, "0123456789", true);
    // A file flagged as a test file is refused for both Check and Process.
    for (PaymentFileAction action : {PaymentFileAction::Check, PaymentFileAction::Process}) {
        const PaymentFileImportResult refused = club.run(content, action);
        QVERIFY(!refused.ok);
        QVERIFY2(refused.error.contains(QStringLiteral("testbestand")), qPrintable(refused.error));
    }
    const PaymentFileImportResult printed = club.run(content, PaymentFileAction::Print);
    QVERIFY(printed.ok);
    // Print accepts the test file and marks its summary, and no invoice gets paid.
    QVERIFY(printed.summary.startsWith(QStringLiteral("Testbestand|")));
    QCOMPARE(club.paid(club.a), Money());
}

void TestReceiptBooking::fileNumbersMustFollowOn()
{
    Club club;
    QVERIFY(club.run(verwInfo(1, {{1000001, 5000}})).booked);
    QStringList asked;
    const auto no = [&asked](const QString &text) {
        asked << text;
        return false;
    };
    // Number 3 after 1 skips 2, so the callback is asked once with text naming "1..3". Answering
    // no books nothing and sets showFileNumbers.
    const PaymentFileImportResult skipped = club.run(verwInfo(3, {{1000002, 2500}}), PaymentFileAction::Process, no);
    QVERIFY(!skipped.booked);
    QVERIFY(skipped.showFileNumbers);
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(QStringLiteral("1..3")), qPrintable(asked[0]));
    QCOMPARE(club.paid(club.b), Money());
    // Answering yes to the same question books the file.
    const PaymentFileImportResult anyway =
        club.run(verwInfo(3, {{1000002, 2500}}), PaymentFileAction::Process, [](const QString &) { return true; });
    QVERIFY2(anyway.booked, qPrintable(anyway.error));
    QCOMPARE(club.paid(club.b), Amount("25.00"));
    // Another file with a number processed before.
    const PaymentFileImportResult again = club.run(verwInfo(1, {{1000003, 100}}));
    // A number already processed is refused outright and shows the file numbers.
    QVERIFY(!again.ok);
    QVERIFY(again.showFileNumbers);
    QVERIFY2(again.error.contains(QStringLiteral("al verwerkt")), qPrintable(again.error));
}

void TestReceiptBooking::aGiroFileIsBookedOnItsOwnDates()
{
    Club club;
    using namespace Giro;
    // Header number 4 is dated 2027-01-03, and the two amounts are dated 4 and 5 January, with an
    // enquiry record between an amount and its reference. The trailer states 2 records and 2600 =
    // 2500 + 100 cents.
    const QByteArray content = JoinRecords(
        {Header(4, "20270103"), Batch("1234567"), Amount(2500, "0987654321", "20270104"), Enquiry("00000000000042"),
         Reference(1000002), Amount(100, "0987654321", "20270105"), Reference(1000003), Trailer(2, 2600), End()});
    const PaymentFileImportResult result = club.run(content, PaymentFileAction::Process, {}, "110", "P1234567");
    QVERIFY2(result.booked, qPrintable(result.error));
    // The booking date is 5 January, the later payment date. b's payment date is also 5 January,
    // although its own amount line carries 4 January.
    QCOMPARE(result.bookingDate, QDate(2027, 1, 5));
    QCOMPARE(QueryValue(club.db.connection(), QStringLiteral("SELECT BET_DATUM FROM NOTA WHERE NOTA_RECID = ?"),
                        {club.b.notaRecId})
                 .toDate(),
             QDate(2027, 1, 5));
    // The DISKNRS row takes the header's date, not today's.
    QCOMPARE(club.count(QStringLiteral("SELECT COUNT(*) FROM DISKNRS WHERE NR = 4 AND DATUM = '2027-01-03'")), 1);
    // Another file of the same day is asked about.
    QStringList asked;
    // File number 5 with the same header date.
    const QByteArray other = JoinRecords({Header(5, "20270103"), Batch("1234567"), Amount(100, "1", "20270105"),
                                          Reference(1000001), Trailer(1, 100), End()});
    QVERIFY(!club.run(
                     other, PaymentFileAction::Process,
                     [&asked](const QString &text) {
                         asked << text;
                         return false;
                     },
                     "110", "P1234567")
                 .booked);
    // The callback is asked once, with the text naming the date 03-01-2027, and declining books
    // nothing.
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(QStringLiteral("03-01-2027")), qPrintable(asked[0]));
    // A bank club reads no giro files.
    QVERIFY(!club.run(other).ok);
}

void TestReceiptBooking::batchTotalsThatDifferWarnButTheFileIsBooked()
{
    Club club;
    const PaymentFileImportResult result = club.run(verwInfo(1, {{1000001, 5000}}, 1));
    QVERIFY2(result.booked, qPrintable(result.error));
    QCOMPARE(result.warnings.size(), 1);
    QVERIFY(result.warnings[0].startsWith(QStringLiteral("Regel 5:")));
}

void TestReceiptBooking::theLastVerwInfoNumberComesFromTheBookedFiles()
{
    Club club;
    Connection &connection = club.db.connection();
    // 0 with no rows. A row added directly with number 7 counts, and booking file 8 raises it to
    // 8. A later-dated row with number 2 leaves it at 8.
    QCOMPARE(LastVerwInfoFileNumber(connection), 0);
    QVERIFY(RunStatement(connection, QStringLiteral("EXECUTE PROCEDURE SP_DISKNRS_ADD('2027-01-02', '09:00', 7)")));
    QCOMPARE(LastVerwInfoFileNumber(connection), 7);
    QVERIFY(club.run(verwInfo(8, {{1000001, 5000}})).booked);
    // A giro file's row carries its (later) creation date; it does not count.
    QVERIFY(RunStatement(connection, QStringLiteral("EXECUTE PROCEDURE SP_DISKNRS_ADD('2027-02-01', '09:00', 2)")));
    QCOMPARE(LastVerwInfoFileNumber(connection), 8);
}

QTEST_GUILESS_MAIN(TestReceiptBooking)
#include "tst_receiptbooking.moc"
