/*
 * Imports CAMT.053 bank statements, built in memory by Camt053::Build from the item, entry and
 * statement helpers, through PaymentFileImport with the club's IBAN. run sets the import options.
 * collect books a direct-debit collection for one invoice on 21 January 2027 through
 * BookCollections, and debt reads a member's DEBET. Invoices a, b and c come from the Club
 * fixture, and Before sets up what happened to invoice B before the statement arrives. Today is
 * fixed at 25 January 2027 for each test.
 */
#include "Camt053Builder.h"
#include "ReceiptFixture.h"

#include "invoicing/CollectionBooking.h"
#include "sepa/SepaText.h"
#include "shared/DateRules.h"

#include <QTest>

namespace {

// The IBAN the club is configured with, unless run is given another. The error and account lines
// show it in groups of four.
const QString clubIban = QStringLiteral("NL44RABO0123456789");

// What happened to invoice B (25,00, member 2) before the statement came.
enum class Before { Nothing, Collected, PaidElsewhere };

// Every item has the same payer name and IBAN. The end-to-end id, payment reference and return
// reason stay empty unless given.
Camt053::Transaction item(const char *amount, const QString &endToEnd = QString(), const QString &reference = QString(),
                          const QString &reason = QString())
{
    Camt053::Transaction transaction;
    transaction.amount = Amount(amount);
    transaction.endToEndId = endToEnd;
    transaction.paymentReference = reference;
    transaction.returnReason = reason;
    transaction.name = QStringLiteral("J. Betaler");
    transaction.iban = QStringLiteral("NL20INGB0001234567");
    return transaction;
}

Camt053::Entry entry(Camt053::EntryKind kind, const QList<Camt053::Transaction> &transactions)
{
    Camt053::Entry result;
    result.kind = kind;
    result.transactions = transactions;
    return result;
}

Camt053::Statement statement(const QString &id, const QList<Camt053::Entry> &entries, const QString &iban = clubIban)
{
    Camt053::Statement result;
    result.iban = iban;
    result.id = id;
    // Always "7", which the summary shows as "(volgnr 7)".
    result.sequence = QStringLiteral("7");
    result.entries = entries;
    return result;
}

} // namespace

class TestStatementImport : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetToday(QDate(2027, 1, 25)); }
    void cleanup() { SetToday(QDate()); }
    void eachItemIsBookedAsItsKindAsks_data();
    void eachItemIsBookedAsItsKindAsks();
    void aReturnInTheSameStatementUndoesItsReceipt();
    void aReturnTakesBackOnlyTheCollection();
    void aStatementIsRefusedAndNothingBooked_data();
    void aStatementIsRefusedAndNothingBooked();
    void aStatementIsRecognisedOrChosen();

private:
    // A format of std::nullopt lets the import detect the format itself. Payments book to account
    // "110" under document "AFSCHR". Each call makes a new PaymentFileImport on the club's
    // connection.
    PaymentFileImportResult run(Club &club, const QByteArray &content,
                                PaymentFileAction action = PaymentFileAction::Process,
                                std::optional<PaymentFileFormat> format = std::nullopt, const QString &iban = clubIban)
    {
        PaymentFileImportOptions options;
        options.action = action;
        options.fileName = QStringLiteral("/tmp/afschrift.xml");
        options.format = format;
        options.clubAccount = clubAccount;
        options.clubIban = iban;
        options.booking.paymentAccount = QStringLiteral("110");
        options.booking.documentNumber = QStringLiteral("AFSCHR");
        PaymentFileImport import(club.db.connection());
        return import.RunOnContent(content, options);
    }

    void collect(Club &club, const Invoice &invoice, const char *amount)
    {
        ClieOpRow row;
        row.invoiceId = invoice.notaRecId;
        row.amount = Amount(amount);
        row.name = QStringLiteral("Lid");
        // One collection row for the given amount of the invoice, booked on 21 January, before the
        // statement dates.
        const CollectionBookingResult booked = BookCollections(club.db.connection(), {row}, QDate(2027, 1, 21));
        QVERIFY2(booked.ok, qPrintable(booked.error));
    }

    Money debt(Club &club, int member)
    {
        // DEBET of the member whose RECORD_ID is given.
        return DbAmount(QueryValue(club.db.connection(),
                                   QStringLiteral("SELECT DEBET FROM LEDEN WHERE RECORD_ID = %1").arg(member)));
    }
};

void TestStatementImport::eachItemIsBookedAsItsKindAsks_data()
{
    using Camt053::EntryKind;
    // Enum values are stored as int columns and cast back in the test.
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("ofInvoiceB"); // the end-to-end id is invoice B's number
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("paidB");  // B's paid amount afterwards
    QTest::addColumn<int>("newJournal"); // journal lines the statement added

    const auto row = [](const char *name, Before before, EntryKind kind, bool ofB, const char *reference,
                        const char *reason, ReceiptOutcome outcome, const char *text, const char *paid, int lines) {
        // Adds one data row, converting the enums to int and the C strings to QString.
        QTest::newRow(name) << int(before) << int(kind) << ofB << QString::fromLatin1(reference)
                            << QString::fromLatin1(reason) << int(outcome) << QString::fromUtf8(text)
                            << QString::fromLatin1(paid) << lines;
    };
    // Transfer rows: 1000002 pays B. The unknown 1999999 still books two journal lines as
    // unallocated and leaves B unpaid.
    row("transfer with the payment reference", Before::Nothing, EntryKind::Transfer, false, "1000002", "",
        ReceiptOutcome::PaysInvoice, "op nota", "25.00", 2);
    row("transfer with an unknown reference", Before::Nothing, EntryKind::Transfer, false, "1999999", "",
        ReceiptOutcome::Unallocated, "niet toegewezen: kenmerk onbekend", "0.00", 2);
    // Collection batch rows: if B is still open, the batch pays it. If B was already collected
    // with its file, the batch only confirms it with no journal lines. If B was paid by transfer,
    // the batch goes unallocated and B stays at 25,00.
    row("our collection, invoice still open", Before::Nothing, EntryKind::CollectionBatch, true, "", "",
        ReceiptOutcome::PaysInvoice, "op nota (incasso)", "25.00", 2);
    row("our collection, booked with its file", Before::Collected, EntryKind::CollectionBatch, true, "", "",
        ReceiptOutcome::ConfirmsCollection, "incasso bevestigd", "25.00", 0);
    row("our collection, invoice paid by transfer", Before::PaidElsewhere, EntryKind::CollectionBatch, true, "", "",
        ReceiptOutcome::Unallocated, "is al betaald", "25.00", 2);
    // Return rows: after the collection, B is reopened to 0,00 with two lines. A return of an open
    // invoice, a return of a collection that is not ours, and money paid out all book nothing.
    row("returned collection, booked with its file", Before::Collected, EntryKind::ReturnedCollection, true, "", "MD06",
        ReceiptOutcome::ReopensInvoice, "storno MD06 (terugboeking op verzoek van de rekeninghouder)", "0.00", 2);
    row("returned collection of an open invoice", Before::Nothing, EntryKind::ReturnedCollection, true, "", "AM04",
        ReceiptOutcome::NotBooked, "niet geboekt: storno AM04 (onvoldoende saldo), maar nota", "0.00", 0);
    row("returned collection of no invoice of ours", Before::Collected, EntryKind::ReturnedCollection, false, "",
        "AC04", ReceiptOutcome::NotBooked, "van een onbekende incasso", "25.00", 0);
    row("money paid out", Before::Collected, EntryKind::Payment, false, "", "", ReceiptOutcome::NotBooked,
        "niet geboekt: afschrijving", "25.00", 0);
}

void TestStatementImport::eachItemIsBookedAsItsKindAsks()
{
    QFETCH(int, before);
    QFETCH(int, kind);
    QFETCH(bool, ofInvoiceB);
    QFETCH(QString, reference);
    QFETCH(QString, reason);
    QFETCH(int, outcome);
    QFETCH(QString, text);
    QFETCH(QString, paidB);
    QFETCH(int, newJournal);

    Club club;
    // B's full 25,00 is collected on 21 January, before the statement.
    if (Before(before) == Before::Collected)
        collect(club, club.b, "25.00");
    if (Before(before) == Before::PaidElsewhere) {
        // A transfer booked on the giro account, not on the collections account.
        ReceiptBooking booking(club.db.connection());
        // Pays B's reference 1000002 with 25,00 through ReceiptBooking, calling Load, Plan and
        // then Book.
        QString error;
        QVERIFY(booking.Load(&error));
        IncomingPayment payment;
        payment.referenceNumber = 1000002;
        payment.amount = Amount("25.00");
        ReceiptBookingOptions options;
        options.paymentAccount = QStringLiteral("120");
        QVERIFY2(booking.Book(booking.Plan({payment}), options, std::nullopt, nullptr, &error), qPrintable(error));
    }
    // Counted after the setup, so the checks measure only what the statement adds.
    const int journal = club.journalLines();
    const int references = club.references();

    // B's SEPA id when the row is about B. Otherwise "ANDERS123" is used only for a return, so the
    // return of no invoice of ours carries an end-to-end id that no invoice has.
    const QString endToEnd =
        ofInvoiceB ? SepaIdentifier(club.b.notaRecId) : (reason.isEmpty() ? QString() : QStringLiteral("ANDERS123"));
    // One statement "20270124-1" with one entry holding a single 25,00 item of the row's kind.
    const QByteArray content = Camt053::Build(statement(
        QStringLiteral("20270124-1"), {entry(Camt053::EntryKind(kind), {item("25.00", endToEnd, reference, reason)})}));
    const PaymentFileImportResult result = run(club, content);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.booked);
    QCOMPARE(result.format, PaymentFileFormat::Camt053);
    QCOMPARE(result.plan.rows.size(), 1);
    const ReceiptRow &row = result.plan.rows.first();
    QCOMPARE(int(row.outcome), outcome);
    QVERIFY2(ReceiptOutcomeText(row).contains(text), qPrintable(ReceiptOutcomeText(row)));
    // Compared as text, "25.00" or "0.00".
    QCOMPARE(club.paid(club.b).toString(), paidB);
    QCOMPARE(club.journalLines() - journal, newJournal);
    QCOMPARE(LedgerProblems(club.db.connection()), QString());
    // A collection leaves the payment references, as the collection run does.
    if (ReceiptOutcome(outcome) != ReceiptOutcome::PaysInvoice || ofInvoiceB)
        QCOMPARE(club.references(), references);
    // The member's totals follow the invoice the statement changed.
    if (ReceiptOutcome(outcome) == ReceiptOutcome::PaysInvoice ||
        ReceiptOutcome(outcome) == ReceiptOutcome::ReopensInvoice)
        QCOMPARE(debt(club, 2), Amount("25.00") - club.paid(club.b));
}

void TestStatementImport::aReturnInTheSameStatementUndoesItsReceipt()
{
    // A collection from a test file (nothing booked): the batch pays B and C,
    // then B comes back.
    Club club;
    // A batch collects B's 25,00 and C's 30,00, and a second entry in the same statement returns B
    // with MD01.
    const QByteArray content = Camt053::Build(
        statement(QStringLiteral("20270124-2"),
                  {entry(Camt053::EntryKind::CollectionBatch, {item("25.00", SepaIdentifier(club.b.notaRecId)),
                                                               item("30.00", SepaIdentifier(club.c.notaRecId))}),
                   entry(Camt053::EntryKind::ReturnedCollection,
                         {item("25.00", SepaIdentifier(club.b.notaRecId), {}, "MD01")})}));
    const PaymentFileImportResult result = run(club, content);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Two receipts are allocated and one is reopened for 25,00.
    QCOMPARE(result.plan.allocated, 2);
    QCOMPARE(result.plan.reopened, 1);
    QCOMPARE(result.plan.reopenedTotal, Amount("25.00"));
    // B ends unpaid with no NOTABET row left, C is fully paid, member 2 owes 25,00 and member 3
    // owes nothing.
    QCOMPARE(club.paid(club.b), Money());
    QCOMPARE(club.paid(club.c), Amount("30.00"));
    QCOMPARE(debt(club, 2), Amount("25.00"));
    QCOMPARE(debt(club, 3), Money());
    QCOMPARE(club.count(QStringLiteral("SELECT COUNT(*) FROM NOTABET WHERE NOTA_RECID = '%1'").arg(club.b.notaRecId)),
             0);
    const QStringList journal = JournalLines(club.db.connection());
    // Four /Inc lines for the two collected receipts at two sides each, and two /Str lines for the
    // return.
    QVERIFY2(journal.filter(QStringLiteral("/Inc")).size() == 4, qPrintable(journal.join(u'\n')));
    QVERIFY2(journal.filter(QStringLiteral("/Str")).size() == 2, qPrintable(journal.join(u'\n')));
    QCOMPARE(LedgerProblems(club.db.connection()), QString());
}

void TestStatementImport::aReturnTakesBackOnlyTheCollection()
{
    // A paid 20,00 by transfer, the other 30,00 was collected; the return of
    // the collection leaves the transfer on the invoice.
    Club club;
    // The first statement pays 20,00 of A by transfer with A's reference 1000001.
    QByteArray content = Camt053::Build(
        statement(QStringLiteral("20270120-1"), {entry(Camt053::EntryKind::Transfer, {item("20.00", {}, "1000001")})}));
    PaymentFileImportResult result = run(club, content);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(club.paid(club.a), Amount("20.00"));
    // The transfer went to the giro account, the collection to the payments account.
    RunStatement(club.db.connection(), QStringLiteral("UPDATE NOTABET SET BET_REKNR = '120'"));
    // Collecting the other 30,00 brings A to its full 50,00.
    collect(club, club.a, "30.00");
    QCOMPARE(club.paid(club.a), Amount("50.00"));

    // A return of the 30,00 with reason MS02 against A's SEPA id.
    content = Camt053::Build(statement(QStringLiteral("20270125-1"),
                                       {entry(Camt053::EntryKind::ReturnedCollection,
                                              {item("30.00", SepaIdentifier(club.a.notaRecId), {}, "MS02")})}));
    result = run(club, content);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.plan.reopened, 1);
    // A keeps the 20,00 transfer, and no receipt amount is left on 110. Member 1 owes 30,00 again.
    QCOMPARE(club.paid(club.a), Amount("20.00"));
    QCOMPARE(DbAmount(QueryValue(club.db.connection(),
                                 QStringLiteral("SELECT SUM(BEDRAG) FROM NOTABET WHERE BET_REKNR = '110'"))),
             Money());
    QCOMPARE(debt(club, 1), Amount("30.00"));
    QCOMPARE(LedgerProblems(club.db.connection()), QString());
}

void TestStatementImport::aStatementIsRefusedAndNothingBooked_data()
{
    QTest::addColumn<QByteArray>("first"); // booked before; empty: nothing
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // Builds a single transfer entry that pays 25,00 with the given reference.
    const auto payment = [](const char *reference) {
        return QList<Camt053::Entry>{entry(Camt053::EntryKind::Transfer, {item("25.00", {}, reference)})};
    };
    // Statement S-1 paying B, booked first for the rows about statements booked before.
    const QByteArray good = Camt053::Build(statement(QStringLiteral("S-1"), payment("1000002")));
    // A statement for another IBAN is refused, and the message shows that IBAN in groups of four.
    QTest::newRow("another account")
        << QByteArray()
        << Camt053::Build(statement(QStringLiteral("S-1"), payment("1000002"), QStringLiteral("NL91ABNA0417164300")))
        << QStringLiteral("NL91 ABNA 0417 1643 00, niet voor de rekening van de vereniging");
    // The same statement exported again: another message, other layout.
    QByteArray again =
        Camt053::Build({statement(QStringLiteral("S-1"), payment("1000002"))}, QStringLiteral("EXPORT-2"));
    // Together with the new message id, the other line ends must not hide that S-1 was booked.
    again.replace("\n", "\r\n");
    QTest::newRow("booked before, exported again") << good << again << QStringLiteral("Afschrift S-1 van rekening");
    // A file with the new S-2 and the already booked S-1 is refused as a whole, so S-2 is not
    // booked either.
    QTest::newRow("booked before with another")
        << good
        << Camt053::Build({statement(QStringLiteral("S-2"), payment("1000001")),
                           statement(QStringLiteral("S-1"), payment("1000002"))})
        << QStringLiteral("al geboekt op");
    QByteArray spoiled = good;
    // Changes one amount so that the balances no longer add up.
    spoiled.replace("<Amt Ccy=\"EUR\">1025.00</Amt>", "<Amt Ccy=\"EUR\">1026.00</Amt>");
    QTest::newRow("balances do not add up") << QByteArray() << spoiled << QStringLiteral("niet het eindsaldo");
    // The first half of the document is not well-formed XML.
    QTest::newRow("not well-formed") << QByteArray() << good.left(good.size() / 2)
                                     << QStringLiteral("geen geldig XML-bestand");
    QByteArray otherMessage = good;
    // With camt.052 in place of camt.053, the error names the expected message version.
    otherMessage.replace("camt.053.001.02", "camt.052.001.02");
    QTest::newRow("another message") << QByteArray() << otherMessage << QStringLiteral("camt.053.001.02");
}

void TestStatementImport::aStatementIsRefusedAndNothingBooked()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    Club club;
    if (!first.isEmpty()) {
        const PaymentFileImportResult booked = run(club, first);
        QVERIFY2(booked.ok, qPrintable(booked.error));
    }
    const int journal = club.journalLines();
    // Counts are taken after any first booking, and each must be unchanged after the refused run.
    const int receipts = club.count(QStringLiteral("SELECT COUNT(*) FROM NOTABET"));
    const int files = club.count(QStringLiteral("SELECT COUNT(*) FROM BETAALBESTAND"));
    const PaymentFileImportResult result = run(club, content);
    QVERIFY(!result.ok);
    QVERIFY(!result.booked);
    QVERIFY2(result.error.contains(message), qPrintable(result.error));
    QCOMPARE(club.journalLines(), journal);
    QCOMPARE(club.count(QStringLiteral("SELECT COUNT(*) FROM NOTABET")), receipts);
    QCOMPARE(club.count(QStringLiteral("SELECT COUNT(*) FROM BETAALBESTAND")), files);
}

void TestStatementImport::aStatementIsRecognisedOrChosen()
{
    Club club;
    const QByteArray content = Camt053::Build(
        statement(QStringLiteral("S-9"), {entry(Camt053::EntryKind::Transfer, {item("50.00", {}, "1000001")})}));
    // The format is detected from the content, also after a UTF-8 byte order mark and leading
    // whitespace, and a VerwInfo file is detected as VerwInfo.
    QCOMPARE(DetectPaymentFileFormat(content), std::optional(PaymentFileFormat::Camt053));
    QCOMPARE(DetectPaymentFileFormat("\xEF\xBB\xBF  \n" + content), std::optional(PaymentFileFormat::Camt053));
    QCOMPARE(DetectPaymentFileFormat(verwInfo(1, {{1000001, 5000}})), std::optional(PaymentFileFormat::VerwInfo));

    // Chosen as a VerwInfo file, it is read as one and refused.
    PaymentFileImportResult result = run(club, content, PaymentFileAction::Check, PaymentFileFormat::VerwInfo);
    // Forced to read the XML as VerwInfo, the import refuses it.
    QVERIFY(!result.ok);
    // Without the club's IBAN no statement is read.
    result = run(club, content, PaymentFileAction::Check, PaymentFileFormat::Camt053, QString());
    // With an empty club IBAN, the statement is refused with an error naming IBAN.
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("IBAN")), qPrintable(result.error));
    // A check books nothing and says what would be booked.
    result = run(club, content, PaymentFileAction::Check, PaymentFileFormat::Camt053);
    // A check succeeds without booking and counts one allocated payment. It shows the IBAN in
    // groups of four and starts its summary with the statement id and sequence. It stores no
    // payment and no file row.
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(!result.booked);
    QCOMPARE(result.plan.allocated, 1);
    QCOMPARE(result.accountLine, QStringLiteral("IBAN: NL44 RABO 0123 4567 89"));
    QVERIFY2(result.summary.startsWith(QStringLiteral("Afschrift S-9 (volgnr 7)")), qPrintable(result.summary));
    QCOMPARE(club.paid(club.a), Money());
    QCOMPARE(club.count(QStringLiteral("SELECT COUNT(*) FROM BETAALBESTAND")), 0);
}

QTEST_GUILESS_MAIN(TestStatementImport)
#include "tst_statementimport.moc"
