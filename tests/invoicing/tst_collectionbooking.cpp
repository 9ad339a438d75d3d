/*
 * Tests direct-debit collection of open invoices against a fresh bookkeeping database for each
 * test. init posts five open invoices for four members, one invoice already paid in full, and a
 * separate invoice address for Bos's account. Each test gathers rows with GatherCollectionRows,
 * then either books them with BookCollections or runs the combined file-and-booking step with
 * RunCollection. The helpers write members and settings straight to the tables or through a stored
 * procedure, and they post invoices through InvoicePosting. cleanup drops the database and empties
 * the target folder, so no test sees another's files or bookings.
 */
#include "../bookkeeping/BookkeepingFixture.h"

#include "bookkeeping/BookkeepingSettings.h"
#include "invoicing/ClieOpLetter.h"
#include "invoicing/CollectionBooking.h"
#include "invoicing/CollectionRows.h"
#include "members/DmLeden.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Procedures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A member row as addMember writes it; only these fields vary between test members, and every
// other column gets a fixed value.
struct Member
{
    // Used as RECORD_ID and also, in several forms, as member number, house number and number, so
    // each member's address fields stay distinct.
    int id;
    QString name;
    // Payment method as stored in BETAALWIJZE; the expected rows show that "I" members with an
    // account are collected and the "A" member is not.
    QString method;
    QString account;
    QString status;
    QString place = QStringLiteral("Ede");
};

// Returns false when the insert fails, so init can QVERIFY each member. LIDNR is the id
// right-justified to ten characters, which is the "         1" that
// rowsAreTheOpenInvoicesOfMembersWhoPayByDirectDebit expects as memberNumber.
bool addMember(Connection &connection, const Member &member)
{
    return RunStatement(connection,
                        QStringLiteral("INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, VOORLETTERS, POSTCODE, HUISNUMMER, "
                                       "NUMMER, PLAATS, BETAALWIJZE, BGNUMMER, PB_STATUS, HOOFDBEW, MEDEBEW) "
                                       "VALUES (?, ?, ?, 'A.', '1000AA', ?, ?, ?, ?, ?, ?, -1, 0)"),
                        {member.id, QString::number(member.id).rightJustified(10), member.name, member.id,
                         QString::number(member.id), member.place, member.method, member.account, member.status});
}

// An invoice of the member, posted as a contribution run posts it; its id.
QString addInvoice(Connection &connection, int member, const char *amount, const QString &text, const QDateTime &moment)
{
    // Creating and booking the invoice happen inside one transaction; an empty id is returned when
    // MaakNota, BoekNota or the commit fails.
    Transaction transaction(connection);
    InvoicePosting posting(connection, ReadBookkeepingSettings());
    NewInvoice request;
    request.shortDescription = text;
    request.longDescription = text + QStringLiteral(" 2027");
    request.date = QDate(2027, 1, 10);
    request.baseAccount = QStringLiteral("800");
    request.baseAmount = Amount(amount);
    request.memberRecordId = QString::number(member);
    // The moment is passed through from the caller; init gives each invoice its own moment, one
    // second after the previous one.
    std::optional<Invoice> invoice = posting.MaakNota(request, moment);
    if (!invoice || !posting.BoekNota(*invoice, QStringLiteral("Lid"), true) || !transaction.commit())
        return QString();
    return invoice->notaRecId;
}

// Category and name are upper-cased before SP_INSTELLINGEN_UPD is called, so callers may use mixed
// case; only the procedure's ok flag is returned.
bool setSetting(Connection &connection, const QString &category, const QString &name, const QString &value)
{
    return CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"), {category.toUpper(), name.toUpper(), value})
        .ok;
}

SelectionResult selection(const QString &description, const QString &condition)
{
    SelectionResult result;
    result.description = description;
    result.condition = condition;
    return result;
}

// Flattens each row to "name|amount|account|place|short description", so a whole gathered list can
// be checked with one QCOMPARE.
QStringList rowTexts(const QList<ClieOpRow> &rows)
{
    QStringList texts;
    for (const ClieOpRow &row : rows)
        texts << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(row.name, row.amount.toString(), row.account, row.place, row.shortDescription);
    return texts;
}

} // namespace

class TestCollectionBooking : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rowsAreTheOpenInvoicesOfMembersWhoPayByDirectDebit();
    void anInvoiceSelectionRestrictsTheRows();
    void aMemberSelectionAndOrderAreFollowed();
    void bookingPaysTheInvoicesAndStepsTheStatus();
    void aVanishedInvoiceBooksNothing();
    void anInvoicePaidMeanwhileBooksNothing();
    void withoutBookkeepingTheInvoicesArePaidWithoutJournalLines();
    void aFailingBookingWritesNoFile();
    void aTestRunBooksNothingAndRemembersTheFolder();

private:
    // Collects rows with a fresh TdmLeden; a failed gather only logs a warning and yields its rows
    // (normally none), so the test fails on the comparison that follows.
    QList<ClieOpRow> gather(const CollectionRowsRequest &request = {});
    // production false asks RunCollection for a test file; true also books the rows.
    ClieOpFileRequest fileRequest(const QList<ClieOpRow> &rows, bool production);

    // Serves as XDG_DATA_HOME for the whole run.
    QTemporaryDir data;
    // The folder the collection file is written to; cleanup empties it after each test.
    QTemporaryDir target;
    std::unique_ptr<BookkeepingDatabase> database;
    QString first;  // Aalders 25,00 (giro, status empty)
    QString second; // Aalders 10,00
    QString third;  // Bos 40,00 (status 1)
};

void TestCollectionBooking::initTestCase()
{
    QVERIFY(data.isValid() && target.isValid());
    // Points the user data location, which QStandardPaths reads on Linux, at the temporary folder,
    // so anything the code stores there stays out of the real home directory.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    Ini().vereniging.verenigingsNaam = QStringLiteral("Club");
}

void TestCollectionBooking::init()
{
    database = std::make_unique<BookkeepingDatabase>();
    Connection &connection = database->connection();
    // The license account setting is written first, before any member or invoice exists.
    QVERIFY(
        setSetting(connection, QStringLiteral("Licentie"), QStringLiteral("RekNrLic"), QStringLiteral("0123456789")));
    // Four members: Aalders and Bos pay by direct debit with an account, Claassen has another
    // payment method, and Dekker has no account. Only the first two should appear in the rows.
    QVERIFY(addMember(connection, {1, "Aalders", "I", "P001234567", ""}));
    QVERIFY(addMember(connection, {2, "Bos", "I", "0987654321", "1"}));
    QVERIFY(addMember(connection, {3, "Claassen", "A", "0987654322", ""}));
    QVERIFY(addMember(connection, {4, "Dekker", "I", "", ""}));
    const QDateTime moment(QDate(2027, 1, 10), QTime(10, 0));
    first = addInvoice(connection, 1, "25.00", QStringLiteral("Contributie"), moment);
    second = addInvoice(connection, 1, "10.00", QStringLiteral("Clubblad"), moment.addSecs(1));
    third = addInvoice(connection, 2, "40.00", QStringLiteral("Contributie"), moment.addSecs(2));
    QVERIFY(!first.isEmpty() && !second.isEmpty() && !third.isEmpty());
    // These invoices of Claassen and Dekker exist only to be left out of the rows; their ids are
    // not kept.
    QVERIFY(!addInvoice(connection, 3, "30.00", QStringLiteral("Contributie"), moment.addSecs(3)).isEmpty());
    QVERIFY(!addInvoice(connection, 4, "30.00", QStringLiteral("Contributie"), moment.addSecs(4)).isEmpty());
    // A paid invoice is not collected again.
    const QString paid = addInvoice(connection, 2, "5.00", QStringLiteral("Paid"), moment.addSecs(5));
    // Setting BETAALD equal to NOTABEDR leaves nothing open on Bos's 5,00 invoice, so it is not
    // gathered; booking later raises Bos's BETAALD from 5,00 to 45,00.
    QVERIFY(
        RunStatement(connection, QStringLiteral("UPDATE NOTA SET BETAALD = NOTABEDR WHERE NOTA_RECID = ?"), {paid}));
    // Bos's account has another address for invoices.
    QVERIFY(RunStatement(connection,
                         QStringLiteral("INSERT INTO AFWADRES (BGNUMMER, STRAAT, HUISNUMMER, NUMMER, POSTCODE, PLAATS) "
                                        "VALUES ('0987654321', 'Dorpsstraat', 1, '1', '2000BB', 'Zeist')")));
}

void TestCollectionBooking::cleanup()
{
    // Dropping the database before the next init makes each test start from the data that init
    // posts.
    database.reset();
    // Only files are removed; tests check that the folder has no files after a failed run.
    for (const QString &entry : QDir(target.path()).entryList(QDir::Files))
        QFile::remove(target.filePath(entry));
}

QList<ClieOpRow> TestCollectionBooking::gather(const CollectionRowsRequest &request)
{
    TdmLeden members;
    const CollectionRowsResult result = GatherCollectionRows(database->connection(), members, request);
    if (!result.ok)
        qWarning("%s", qPrintable(result.error));
    return result.rows;
}

ClieOpFileRequest TestCollectionBooking::fileRequest(const QList<ClieOpRow> &rows, bool production)
{
    ClieOpFileRequest request;
    request.rows = rows;
    request.directory = target.path();
    request.principalAccount = QStringLiteral("0123456789");
    request.description = QStringLiteral("Contributie");
    request.processingDate = QDate(2027, 1, 21);
    request.production = production;
    return request;
}

void TestCollectionBooking::rowsAreTheOpenInvoicesOfMembersWhoPayByDirectDebit()
{
    // The expected rows are in posting order and leave out Claassen, Dekker and the paid invoice.
    // Only Bos, who already had status "1", has accountHolderStatus 1.
    const QList<ClieOpRow> rows = gather();
    QCOMPARE(rowTexts(rows),
             (QStringList{"Aalders|25.00|P001234567|Ede|Contributie", "Aalders|10.00|P001234567|Ede|Clubblad",
                          "Bos|40.00|0987654321|Zeist|Contributie"}));
    QCOMPARE(rows.value(0).invoiceId, first);
    QCOMPARE(rows.value(0).memberNumber, QStringLiteral("         1"));
    QCOMPARE(rows.value(0).accountHolderStatus, 0);
    QCOMPARE(rows.value(2).accountHolderStatus, 1);
}

void TestCollectionBooking::anInvoiceSelectionRestrictsTheRows()
{
    CollectionRowsRequest request;
    request.invoices = selection(QStringLiteral("Clubblad"), QStringLiteral("NOTAOMSCHR = 'Clubblad'"));
    // The condition keeps only the 10,00 Clubblad invoice.
    QCOMPARE(rowTexts(gather(request)), QStringList{"Aalders|10.00|P001234567|Ede|Clubblad"});
    // With a condition that fails, gathering is not ok, and the error quotes the selection's
    // description "Clubblad" rather than its condition.
    request.invoices->condition = QStringLiteral("BESTAATNIET = 1");
    TdmLeden members;
    const CollectionRowsResult result = GatherCollectionRows(database->connection(), members, request);
    QVERIFY(!result.ok);
    QVERIFY(result.error.contains(QStringLiteral("Clubblad")));
}

void TestCollectionBooking::aMemberSelectionAndOrderAreFollowed()
{
    CollectionRowsRequest request;
    request.members = selection(QStringLiteral("Bos"), QStringLiteral("NAAM = 'Bos'"));
    QCOMPARE(rowTexts(gather(request)), QStringList{"Bos|40.00|0987654321|Zeist|Contributie"});
    CollectionRowsRequest ordered;
    // The order list is semicolon-separated. Ordering by BGNUMMER puts Bos's "0987654321" before
    // Aalders's "P001234567", and the gather must still succeed with the second entry present.
    ordered.memberOrder = QStringLiteral("BGNUMMER;GEENVELD");
    QCOMPARE(gather(ordered).value(0).name, QStringLiteral("Bos"));
}

void TestCollectionBooking::bookingPaysTheInvoicesAndStepsTheStatus()
{
    Connection &connection = database->connection();
    // Booking date 21-01-2027. Expected: 3 invoices from 2 members, totalling 25,00 + 10,00 +
    // 40,00 = 75,00.
    const CollectionBookingResult result = BookCollections(connection, gather(), QDate(2027, 1, 21));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.booked, 3);
    QCOMPARE(result.members, 2);
    QCOMPARE(result.total, Amount("75.00"));
    // Each booked invoice must have nothing left open: NOTABEDR - BETAALD equals zero.
    for (const QString &id : {first, second, third})
        QCOMPARE(DbAmount(QueryValue(connection,
                                     QStringLiteral("SELECT NOTABEDR - BETAALD FROM NOTA WHERE NOTA_RECID = ?"), {id})),
                 Money());
    // PB_STATUS steps by one per booking: Aalders goes from empty to "1", Bos from "1" to "2", and
    // Claassen, who was not collected, keeps an empty status.
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT PB_STATUS FROM LEDEN WHERE RECORD_ID = 1")).toString(),
             QStringLiteral("1"));
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT PB_STATUS FROM LEDEN WHERE RECORD_ID = 2")).toString(),
             QStringLiteral("2"));
    // Aalders's paid amount is 25,00 + 10,00 = 35,00 and nothing is left owing.
    QCOMPARE(DbAmount(QueryValue(connection, QStringLiteral("SELECT BETAALD FROM LEDEN WHERE RECORD_ID = 1"))),
             Amount("35.00"));
    QCOMPARE(DbAmount(QueryValue(connection, QStringLiteral("SELECT DEBET FROM LEDEN WHERE RECORD_ID = 1"))),
             Amount("0.00"));
    QCOMPARE(DbAmount(QueryValue(connection, QStringLiteral("SELECT BETAALD FROM LEDEN WHERE RECORD_ID = 2"))),
             Amount("45.00"));
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT PB_STATUS FROM LEDEN WHERE RECORD_ID = 3")).toString(),
             QString());
    // Every collection posts two lines per invoice, tagged "|/Inc", giving 3 × 2 = 6. One line is
    // a credit on 130 against 110, the other a debit on 110 against 130, both naming the member as
    // "Aalders, A." padded to 25 characters.
    const QStringList lines = JournalLines(connection).filter(QStringLiteral("|/Inc"));
    QCOMPARE(lines.size(), 6);
    QVERIFY2(lines.contains(QStringLiteral("130|K|25.00|110|%1|/Inc||Contributie")
                                .arg(QStringLiteral("Aalders, A.").leftJustified(25))),
             qPrintable(lines.join(u'\n')));
    QVERIFY(lines.contains(
        QStringLiteral("110|D|25.00|130|%1|/Inc||Contributie").arg(QStringLiteral("Aalders, A.").leftJustified(25))));
    QCOMPARE(LedgerProblems(connection), QString());
    // Account 110 ends with 75,00 debit and nothing credit, which is the collected total.
    QCOMPARE(AccountTotals(connection, QStringLiteral("110")), QStringLiteral("75.00/0.00"));
}

void TestCollectionBooking::aVanishedInvoiceBooksNothing()
{
    Connection &connection = database->connection();
    const QList<ClieOpRow> rows = gather();
    // The invoice is deleted after the rows were gathered, so the list still holds a row whose
    // invoice is gone.
    QVERIFY(RunStatement(connection, QStringLiteral("DELETE FROM NOTA WHERE NOTA_RECID = ?"), {third}));
    const QStringList journal = JournalLines(connection);
    const CollectionBookingResult result = BookCollections(connection, rows);
    // The failure must be total: the error names the invoice id and Bos, the journal is unchanged,
    // and the only BETAALD left is the 5,00 paid in init. Aalders's status is not stepped either,
    // although Aalders's rows come first, and no transaction is left open.
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(third) && result.error.contains(QStringLiteral("Bos")), qPrintable(result.error));
    QCOMPARE(JournalLines(connection), journal);
    QCOMPARE(DbAmount(QueryValue(connection, QStringLiteral("SELECT SUM(BETAALD) FROM NOTA"))), Amount("5.00"));
    QVERIFY(QueryValue(connection, QStringLiteral("SELECT PB_STATUS FROM LEDEN WHERE RECORD_ID = 1")).toString() !=
            QStringLiteral("1"));
    QVERIFY(!connection.inTransaction());
}

void TestCollectionBooking::anInvoicePaidMeanwhileBooksNothing()
{
    Connection &connection = database->connection();
    const QList<ClieOpRow> rows = gather();
    // Bos's invoice now has 10,00 open instead of the 40,00 gathered. The booking is refused, and
    // not a single NOTABET row is written, not even for the Aalders rows before it.
    QVERIFY(RunStatement(connection, QStringLiteral("UPDATE NOTA SET BETAALD = 30 WHERE NOTA_RECID = ?"), {third}));
    const CollectionBookingResult result = BookCollections(connection, rows);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("Bos")), qPrintable(result.error));
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt(), 0);
}

void TestCollectionBooking::withoutBookkeepingTheInvoicesArePaidWithoutJournalLines()
{
    Connection &connection = database->connection();
    // With the Boekhouding setting at "0", booking still marks the invoices as paid, but the
    // journal line count must not change.
    QVERIFY(setSetting(connection, QStringLiteral("Basis"), QStringLiteral("Boekhouding"), QStringLiteral("0")));
    const int lines = JournalLines(connection).size();
    const CollectionBookingResult result = BookCollections(connection, gather());
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(JournalLines(connection).size(), lines);
    QCOMPARE(DbAmount(QueryValue(connection, QStringLiteral("SELECT BETAALD FROM NOTA WHERE NOTA_RECID = ?"), {third})),
             Amount("40.00"));
}

void TestCollectionBooking::aFailingBookingWritesNoFile()
{
    Connection &connection = database->connection();
    const QList<ClieOpRow> rows = gather();
    // Deleting an invoice after gathering makes the booking part of a production run fail.
    QVERIFY(RunStatement(connection, QStringLiteral("DELETE FROM NOTA WHERE NOTA_RECID = ?"), {second}));
    const CollectionRunResult result = RunCollection(connection, fileRequest(rows, true));
    QVERIFY(!result.ok);
    QVERIFY(result.error.contains(second));
    // A failed run leaves no file in the target folder and stores no CLIEOP or PADEN setting.
    QVERIFY(QDir(target.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM INSTELLINGEN WHERE UPPER(CATEGORIE) IN "
                                                   "('CLIEOP', 'PADEN')"))
                 .toInt(),
             0);

    // With the debtors account missing, nothing starts at all.
    QVERIFY(setSetting(connection, QStringLiteral("Boekhouding"), QStringLiteral("DebiteurenRekNr"), QString()));
    const CollectionRunResult blocked = RunCollection(connection, fileRequest(gather(), true));
    QVERIFY(!blocked.ok);
    QVERIFY2(blocked.error.contains(QStringLiteral("Debiteuren")), qPrintable(blocked.error));
    QVERIFY(QDir(target.path()).entryList(QDir::Files).isEmpty());
}

void TestCollectionBooking::aTestRunBooksNothingAndRemembersTheFolder()
{
    Connection &connection = database->connection();
    // A test run writes a file with all 3 transactions but books nothing and creates no NOTABET
    // row. It still stores the target folder, as a native absolute path, in the INCCLIEOP setting.
    const CollectionRunResult result = RunCollection(connection, fileRequest(gather(), false));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.file.transactions, 3);
    QCOMPARE(result.booking.booked, 0);
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM NOTABET")).toInt(), 0);
    QCOMPARE(QueryValue(connection, QStringLiteral("SELECT WAARDE FROM INSTELLINGEN WHERE UPPER(VELD) = 'INCCLIEOP'"))
                 .toString(),
             QDir::toNativeSeparators(QDir(target.path()).absolutePath()));

    // The production run afterwards books the same 3 invoices, leaves the ledger without problems,
    // and leaves nothing to gather, because every collected invoice is now paid.
    const CollectionRunResult production = RunCollection(connection, fileRequest(gather(), true));
    QVERIFY2(production.ok, qPrintable(production.error));
    QCOMPARE(production.booking.booked, 3);
    QCOMPARE(LedgerProblems(connection), QString());
    QVERIFY(gather().isEmpty());
}

QTEST_GUILESS_MAIN(TestCollectionBooking)
#include "tst_collectionbooking.moc"
