/*
 * Tests the bulk operations on a member selection: marking, counting, cancelling with a move to
 * history, collective change, group membership, and counting and deleting invoices. Each test
 * builds its own SelectionFixture on the demo club file and first works out the expected outcome
 * with its own SQL over LEDEN, NOTA and GROEPREL. It then runs the operation on fixture.leden with
 * a SelectionResult made by selectionOf. Finally it compares the returned BulkResult or
 * InvoiceOptionsResult, and the database afterwards, with those numbers. The invoice tests first
 * seed the bookkeeping and post invoices through invoiceSomeMembers.
 */
#include "SelectionFixture.h"

#include "bookkeeping/ClubBookkeeping.h"
#include "bookkeeping/Invoices.h"
#include "bookkeeping/TrialBalance.h"
#include "selections/CollectiveFields.h"
#include "selections/InvoiceOptions.h"
#include "selections/SelectionOptions.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"
#include "shared/Progress.h"

namespace {

// Builds a selection from only a description and the user's condition, without the HISTORIE
// filter. An empty condition is passed where a test wants all members or all invoices.
SelectionResult selectionOf(const QString &condition, const QString &description = QStringLiteral("Proef"))
{
    SelectionResult selection;
    selection.description = description;
    selection.condition = condition;
    return selection;
}

// The members of the demo club the tests work on: house numbers below 12.
const QString fewCondition = QStringLiteral("HUISNUMMER < 12");
// The SQL the tests count with: the same condition plus HISTORIE = 0, because the tests expect
// each operation to reach exactly the members that are not in history.
const QString fewSql = QStringLiteral("HUISNUMMER < 12 AND HISTORIE = 0");

// Gives every member whose house number is below 16 an invoice of 10,00 plus
// its house number, posted; the first of them has paid 5,00 of it. The ids
// of the invoices, the partly paid one first.
QStringList invoiceSomeMembers(SelectionFixture &fixture)
{
    // The bookkeeping has to be seeded before any invoice can be posted. A failure here stops the
    // whole test run with qFatal, not just one test.
    QString error;
    if (!SeedClubBookkeeping(fixture.connection(), &error))
        qFatal("%s", qPrintable(error));
    const BookkeepingSettings settings = ReadBookkeepingSettings();
    QSqlQuery members = fixture.connection().query();
    // Ordered by RECORD_ID, so the first invoice made, and with it ids.first(), belongs to the
    // lowest record id below house number 16.
    members.exec("SELECT RECORD_ID, HUISNUMMER FROM LEDEN WHERE HUISNUMMER < 16 AND HISTORIE = 0 ORDER BY RECORD_ID");
    QList<QPair<qint64, int>> rows;
    while (members.next())
        rows.append({members.value(0).toLongLong(), members.value(1).toInt()});
    // Releases the result set before the transaction and the posting start using the same
    // connection.
    members.finish();
    QStringList ids;
    // All invoices and the receipt are written in this one transaction, which is committed only
    // after the journal totals are flushed.
    Transaction transaction(fixture.connection());
    InvoicePosting posting(fixture.connection(), settings);
    for (const auto &[id, number] : rows) {
        NewInvoice request;
        request.shortDescription = "Contributie";
        request.longDescription = "Contributie 2025";
        request.date = QDate(2025, 1, 15);
        request.baseAccount = settings.account(StandardAccount::Contributie);
        // For house number 3 this gives 1000 + 100 * 3 = 1300 cents, that is 13,00.
        request.baseAmount = Money::fromCents(1000 + 100 * number);
        request.memberRecordId = QString::number(id);
        // The time is 10:00 on the invoice date plus one second for each invoice already made, so
        // each invoice gets a distinct timestamp.
        std::optional<Invoice> invoice =
            posting.MaakNota(request, QDateTime(QDate(2025, 1, 15), QTime(10, 0)).addSecs(ids.size()));
        if (!invoice || !posting.BoekNota(*invoice, "lid", true))
            qFatal("invoice: %s", qPrintable(posting.errorText()));
        // Only the first invoice, made while ids is still empty, gets the 5,00 receipt on the
        // Postbank account, which makes it the partly paid one.
        if (ids.isEmpty()) {
            const Receipt receipt{settings.account(StandardAccount::Postbank), "BK1", QDate(2025, 2, 1),
                                  Money::fromCents(500), "/Bet"};
            if (!posting.BetaalNota(*invoice, receipt, "lid"))
                qFatal("receipt: %s", qPrintable(posting.errorText()));
        }
        ids << invoice->notaRecId;
    }
    // Either the totals flush or the commit failing aborts the run, so a test never sees
    // half-written invoices.
    if (!posting.journal().flushTotals() || !transaction.commit())
        qFatal("invoices not written");
    return ids;
}

} // namespace

class TestSelectionOptions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { demo.path(); }
    // Replaces the global settings with default ones before each test, so a setting changed in one
    // test does not leak into the next.
    void init() { Ini() = IniSettings(); }

    void markingSetsTheMarksOfTheSelection_data();
    void markingSetsTheMarksOfTheSelection();
    void clearingMarksReachesEveryMarkedMember();
    void countingCountsTheSelection();
    void cancellingSetsTheDateAndMovesWhoOwesNothing();
    void emptyDateClearsTheCancellationButCannotMoveToHistory();
    void cancellingPassesOverRefusedMembersOnlyWhenAsked();
    void cancellingKeepsAMemberWithAnOpenInvoice();
    void collectiveChangeWritesEveryMemberThroughTheSave();
    void collectiveChangeRefusedByOneMemberLeavesEveryMemberUntouched();
    void collectiveChangeRefusesFieldsAndValues_data();
    void collectiveChangeRefusesFieldsAndValues();
    void directDebitOnlyForMembersWithAnAccount();
    void trialRunWritesNothing();
    void groupCompositionAddsAndRemoves();
    void invoicesAreCountedAndTotalledAsSqlSays_data();
    void invoicesAreCountedAndTotalledAsSqlSays();
    void invoicesAreDeletedAsTheSingleDeleteAllows();

private:
    // The demo club file every test opens its fixture on.
    DemoClubFile demo;
};

// The action is stored as an int column and turned back into a MarkAction in the test.
void TestSelectionOptions::markingSetsTheMarksOfTheSelection_data()
{
    QTest::addColumn<int>("action");
    QTest::newRow("vervangen") << int(MarkAction::Replace);
    QTest::newRow("toevoegen") << int(MarkAction::Add);
    QTest::newRow("verwijderen") << int(MarkAction::Remove);
}

void TestSelectionOptions::markingSetsTheMarksOfTheSelection()
{
    QFETCH(int, action);
    SelectionFixture fixture(demo.path());
    // Counts taken before the run: the selected members, those of them already marked, and the
    // marked members outside the selection.
    const int selected = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE " + fewSql).toInt();
    const int markedBefore = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE GEMERKT <> 0 AND " + fewSql).toInt();
    const int othersMarked =
        fixture.value("SELECT COUNT(*) FROM LEDEN WHERE GEMERKT <> 0 AND NOT (" + fewSql + ")").toInt();
    // The demo data has to have more than five selected members, some of them marked and some not,
    // so that the three actions give counts that can be told apart.
    QVERIFY(selected > 5 && markedBefore > 0 && markedBefore < selected);
    SilentProgress progress;
    const BulkResult result = MarkSelection(fixture.leden, selectionOf(fewCondition), MarkAction(action), &progress);
    QVERIFY2(result.ok, qPrintable(result.error));
    const int markedAfter = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE GEMERKT <> 0 AND " + fewSql).toInt();
    // Replace is expected to leave marked exactly the selected members that were unmarked before.
    // For example, 8 selected with 3 marked gives 5. Add marks all of them and Remove marks none.
    const int expected = MarkAction(action) == MarkAction::Replace ? selected - markedBefore
                         : MarkAction(action) == MarkAction::Add   ? selected
                                                                   : 0;
    QCOMPARE(markedAfter, expected);
    // For Remove, processed counts every selected member; for the other actions it equals the
    // number left marked.
    QCOMPARE(result.processed, MarkAction(action) == MarkAction::Remove ? selected : expected);
    // The progress counter moves once for each selected member, whatever the action.
    QCOMPARE(progress.counter, selected);
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE GEMERKT <> 0 AND NOT (" + fewSql + ")").toInt(),
             othersMarked);
    // The result text is the description, then "\n\r", then the count line.
    QCOMPARE(MarkResultText("Proef", MarkAction::Remove, 3), QString("Proef\n\rAantal niet-gemerkte records: 3"));
}

void TestSelectionOptions::clearingMarksReachesEveryMarkedMember()
{
    // Each cleared member leaves the selection; none is passed over.
    SelectionFixture fixture(demo.path());
    // The test relies on a mark being stored as -1, so that the condition GEMERKT = -1 reaches the
    // same members as this count.
    const int marked = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE GEMERKT <> 0 AND HISTORIE = 0").toInt();
    QVERIFY(marked > 10);
    const BulkResult result = MarkSelection(fixture.leden, selectionOf("GEMERKT = -1"), MarkAction::Remove);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Processed must equal the count taken before the run, even though each member leaves the
    // selection as its mark is cleared.
    QCOMPARE(result.processed, marked);
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE GEMERKT <> 0 AND HISTORIE = 0").toInt(), 0);
}

void TestSelectionOptions::countingCountsTheSelection()
{
    SelectionFixture fixture(demo.path());
    // Counting reports the size of the selection in processed and writes nothing.
    const BulkResult result = CountSelection(fixture.leden, selectionOf(fewCondition));
    QVERIFY(result.ok);
    QCOMPARE(result.processed, fixture.value("SELECT COUNT(*) FROM LEDEN WHERE " + fewSql).toInt());
    QCOMPARE(CountResultText("Proef", 7), QString("Proef\n\rAantal getelde records: 7"));
    // The member list is given back as it was.
    QVERIFY(!fixture.leden.Leden.isOpen());
}

void TestSelectionOptions::cancellingSetsTheDateAndMovesWhoOwesNothing()
{
    SelectionFixture fixture(demo.path());
    const int selected = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE " + fewSql).toInt();
    // Owing members have a non-zero DEBET. The check that follows needs both owing and non-owing
    // members among the selected ones.
    const int owing = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE DEBET <> 0 AND " + fewSql).toInt();
    QVERIFY(owing > 0 && owing < selected);
    CancelOptions options;
    options.date = QDate(2024, 12, 31);
    options.toHistory = true;
    // Every selected member gets the cancellation date. With toHistory set, the members with
    // nothing owing are also moved to history.
    const BulkResult result = CancelSelection(fixture.leden, selectionOf(fewCondition), options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.processed, selected);
    // For example, 9 selected with 2 owing gives 7 moved.
    QCOMPARE(result.moved, selected - owing);
    // This count has no HISTORIE filter, because the moved members now have HISTORIE <> 0 and
    // would otherwise drop out.
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE HUISNUMMER < 12 AND OPZEGDATUM = '2024-12-31'").toInt(),
             selected);
    // No member who still owes anything may end up in history.
    QCOMPARE(
        fixture.value("SELECT COUNT(*) FROM LEDEN WHERE OPZEGDATUM = '2024-12-31' AND HISTORIE <> 0 AND DEBET <> 0")
            .toInt(),
        0);
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE OPZEGDATUM = '2024-12-31' AND HISTORIE <> 0").toInt(),
             selected - owing);
    // The member save set the change code of every cancelled member.
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE OPZEGDATUM = '2024-12-31' AND GEWIJZIGD = 0").toInt(), 0);
    // Every address in history has exactly one main resident.
    QCOMPARE(fixture
                 .value("SELECT COUNT(*) FROM (SELECT POSTCODE, HUISNUMMER FROM LEDEN WHERE HISTORIE <> 0 "
                        "GROUP BY POSTCODE, HUISNUMMER, TOEVOEGING HAVING SUM(IIF(HOOFDBEW <> 0, 1, 0)) <> 1)")
                 .toInt(),
             0);
    // The text lists the cancellations and the number moved, each after "\n\r".
    QCOMPARE(CancelResultText("Proef", options, result),
             QString("Proef\n\rVerwerkte records: \n\rOpzeggingen : %1\n\rOvergezet naar historie:%2")
                 .arg(selected)
                 .arg(selected - owing));
}

void TestSelectionOptions::emptyDateClearsTheCancellationButCannotMoveToHistory()
{
    SelectionFixture fixture(demo.path());
    // Every selected member first gets a date, so that the clearing can be seen afterwards.
    QVERIFY(fixture.run("UPDATE LEDEN SET OPZEGDATUM = '2024-01-01' WHERE " + fewSql));
    CancelOptions options;
    options.toHistory = true;
    // options.date is left at its default, that is empty. Together with toHistory this must fail
    // with a message naming "opzegdatum", and no date may be cleared.
    BulkResult result = CancelSelection(fixture.leden, selectionOf(fewCondition), options);
    QVERIFY(!result.ok);
    QVERIFY(result.error.contains("opzegdatum"));
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE OPZEGDATUM IS NULL AND " + fewSql).toInt(), 0);
    // Without the move to history, an empty date clears OPZEGDATUM of every selected member.
    options.toHistory = false;
    result = CancelSelection(fixture.leden, selectionOf(fewCondition), options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE OPZEGDATUM IS NOT NULL AND " + fewSql).toInt(), 0);
}

// The open amount follows the member's invoices: an invoice made after the
// member was read still keeps the member out of history until it is paid.
void TestSelectionOptions::cancellingKeepsAMemberWithAnOpenInvoice()
{
    SelectionFixture fixture(demo.path());
    // Takes the lowest-id selected member that owes nothing and has not been cancelled.
    const qint64 id =
        fixture.value("SELECT MIN(RECORD_ID) FROM LEDEN WHERE DEBET = 0 AND OPZEGDATUM IS NULL AND " + fewSql)
            .toLongLong();
    QVERIFY(id > 0);
    // Inserts an unposted invoice of 25 straight into NOTA. The next check expects the member's
    // DEBET to follow that row at once.
    QVERIFY(fixture.run("INSERT INTO NOTA (NOTA_RECID, LID_RECID, FILE_ID, NOTAOMSCHR, NOTABEDR, BETAALD, NOTADATUM, "
                        "SUB1, REKNR1, GEBOEKT) VALUES ('T1', ?, 1, 'Contributie', 25, 0, DATE '2024-01-10', 25, "
                        "'800', 0)",
                        {QString::number(id)}));
    QCOMPARE(fixture.value("SELECT DEBET FROM LEDEN WHERE RECORD_ID = ?", {id}).toDouble(), 25.0);
    CancelOptions options;
    options.date = QDate(2024, 12, 31);
    options.toHistory = true;
    // Selects this one member by its record id alone.
    const QString member = QStringLiteral("RECORD_ID = %1").arg(id);
    BulkResult result = CancelSelection(fixture.leden, selectionOf(member), options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.moved, 0);
    QCOMPARE(fixture.value("SELECT HISTORIE FROM LEDEN WHERE RECORD_ID = ?", {id}).toInt(), 0);

    // Pays the invoice in full directly in NOTA. After that, the member's paid and owed amounts
    // are expected to differ by 25, and the second run moves the member to history.
    QVERIFY(fixture.run("UPDATE NOTA SET BETAALD = 25 WHERE NOTA_RECID = 'T1'"));
    QCOMPARE(fixture.value("SELECT BETAALD - DEBET FROM LEDEN WHERE RECORD_ID = ?", {id}).toDouble(), 25.0);
    result = CancelSelection(fixture.leden, selectionOf(member), options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.moved, 1);
    // Removing the invoice again is expected to bring the member's invoice total, paid and owed
    // amounts back to zero.
    QVERIFY(fixture.run("DELETE FROM NOTA WHERE NOTA_RECID = 'T1'"));
    QCOMPARE(fixture.value("SELECT NOTATOTAAL + BETAALD + DEBET FROM LEDEN WHERE RECORD_ID = ?", {id}).toDouble(), 0.0);
}

void TestSelectionOptions::cancellingPassesOverRefusedMembersOnlyWhenAsked()
{
    SelectionFixture fixture(demo.path());
    // Takes the highest-id selected member. Its street is emptied so that the member save refuses
    // it.
    const qint64 incomplete = fixture.value("SELECT MAX(RECORD_ID) FROM LEDEN WHERE " + fewSql).toLongLong();
    QVERIFY(fixture.run("UPDATE LEDEN SET STRAAT = '' WHERE RECORD_ID = ?", {incomplete}));
    const int selected = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE " + fewSql).toInt();
    CancelOptions options;
    options.date = QDate(2024, 12, 31);
    QList<RefusedMember> asked;
    // The callback gets the refused members. Returning false stops the whole cancellation, so no
    // member gets the date.
    options.goOnWithout = [&](const QList<RefusedMember> &refused) {
        asked = refused;
        return false;
    };
    BulkResult result = CancelSelection(fixture.leden, selectionOf(fewCondition), options);
    QVERIFY(!result.ok);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().recordId, incomplete);
    QVERIFY(!asked.first().reason.isEmpty());
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE OPZEGDATUM = '2024-12-31'").toInt(), 0);

    // Returning true cancels the others. The refused member is reported in result.refused, and its
    // name appears in the result text.
    options.goOnWithout = [](const QList<RefusedMember> &) { return true; };
    result = CancelSelection(fixture.leden, selectionOf(fewCondition), options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.processed, selected - 1);
    QCOMPARE(result.refused.size(), 1);
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE OPZEGDATUM = '2024-12-31'").toInt(), selected - 1);
    QVERIFY(CancelResultText("Proef", options, result).contains(result.refused.first().name));
}

void TestSelectionOptions::collectiveChangeWritesEveryMemberThroughTheSave()
{
    SelectionFixture fixture(demo.path());
    // Adds category ZZ first, so that the value is accepted for CATEGORIE.
    QVERIFY(fixture.run("INSERT INTO CATEGORIEEN (CAT) VALUES ('ZZ')"));
    // Clears the change code of every member, so the later count shows just the members the save
    // wrote.
    QVERIFY(fixture.run("UPDATE LEDEN SET GEWIJZIGD = 0"));
    const int selected = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE " + fewSql).toInt();
    // Field, value and the trial-run flag, here off.
    CollectiveChangeOptions options{QStringLiteral("CATEGORIE"), QStringLiteral("ZZ"), false};
    QString error;
    // The confirmation text uses the field's label, Categorie, not its column name.
    QCOMPARE(*CollectiveChangeMessage(fixture.leden, options, &error),
             QString("Collectief wijzigen van Categorie in de waarde ZZ"));
    const BulkResult result = ChangeSelection(fixture.leden, selectionOf(fewCondition), options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.processed, selected);
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE CATEGORIE = 'ZZ'").toInt(), selected);
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE GEWIJZIGD <> 0").toInt(), selected);
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE CATEGORIE = 'ZZ' AND NOT (" + fewSql + ")").toInt(), 0);
    QCOMPARE(ChangeResultText("Proef", result), QString("Proef\n\rAantal verwerkte records: %1").arg(selected));
}

void TestSelectionOptions::collectiveChangeRefusedByOneMemberLeavesEveryMemberUntouched()
{
    SelectionFixture fixture(demo.path());
    // The last member of the walk lacks its street: the member save refuses it.
    const qint64 incomplete = fixture.value("SELECT MAX(RECORD_ID) FROM LEDEN WHERE " + fewSql).toLongLong();
    QVERIFY(fixture.run("UPDATE LEDEN SET STRAAT = '' WHERE RECORD_ID = ?", {incomplete}));
    QVERIFY(fixture.run("UPDATE LEDEN SET GEWIJZIGD = 0"));
    // The field is named by its label and the date is given as dd-mm-yyyy. It is stored in
    // LID_SINDS as 2020-02-01.
    const BulkResult result = ChangeSelection(fixture.leden, selectionOf(fewCondition),
                                              {QStringLiteral("Inschr. datum"), QStringLiteral("01-02-2020"), false});
    // One refused member makes the whole change fail. No member gets the new date, and no change
    // code is set.
    QVERIFY(!result.ok);
    QCOMPARE(result.refused.size(), 1);
    QCOMPARE(result.refused.first().recordId, incomplete);
    // The error names the refused member and gives the reason.
    QVERIFY(result.error.contains(result.refused.first().name));
    QVERIFY(result.error.contains(result.refused.first().reason));
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE LID_SINDS = '2020-02-01'").toInt(), 0);
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE GEWIJZIGD <> 0").toInt(), 0);
}

void TestSelectionOptions::collectiveChangeRefusesFieldsAndValues_data()
{
    // Fields are given by column name in any case, such as record_id, or by label, such as
    // Contributie. An expected error starting with @ is the key of a stored message, filled in
    // with the value before comparing.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("lidnummer") << "LIDNR"
                               << "1"
                               << "Het veld LIDNR kan niet collectief worden gewijzigd.";
    QTest::newRow("record id") << "record_id"
                               << "1"
                               << "Het veld record_id kan niet collectief worden gewijzigd.";
    QTest::newRow("historie") << "HISTORIE"
                              << "-1"
                              << "Het veld HISTORIE kan niet collectief worden gewijzigd.";
    QTest::newRow("onbekend") << "NAAM"
                              << "X"
                              << "Het veld NAAM bestaat niet of kan niet collectief worden gewijzigd.";
    QTest::newRow("geen datum") << "LID_SINDS"
                                << "31-02-2020"
                                << "@DatumFout";
    QTest::newRow("geen bedrag") << "Contributie"
                                 << "tien"
                                 << "@FloatFout";
    QTest::newRow("geen betaalwijze") << "BETAALWIJZE"
                                      << "X"
                                      << "De waarde X is niet toegestaan voor Betaalwijze; "
                                         "kies uit: Kas, Acceptgiro, Incasso.";
}

void TestSelectionOptions::collectiveChangeRefusesFieldsAndValues()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, error);
    SelectionFixture fixture(demo.path());
    if (error.startsWith('@'))
        error = StoredMessageText(error.mid(1), value);
    // Joins these three columns of every member into one value, so any write to any member would
    // change it.
    const QVariant before = fixture.value("SELECT LIST(LIDNR || LID_SINDS || COALESCE(CONTRIBUTIE, 0)) FROM LEDEN");
    const BulkResult result = ChangeSelection(fixture.leden, selectionOf(fewCondition), {field, value, false});
    QVERIFY(!result.ok);
    QCOMPARE(result.error, error);
    QCOMPARE(fixture.value("SELECT LIST(LIDNR || LID_SINDS || COALESCE(CONTRIBUTIE, 0)) FROM LEDEN"), before);
}

void TestSelectionOptions::directDebitOnlyForMembersWithAnAccount()
{
    SelectionFixture fixture(demo.path());
    QVERIFY(fixture.run("UPDATE LEDEN SET BETAALWIJZE = 'K'"));
    const qint64 without = fixture.value("SELECT MIN(RECORD_ID) FROM LEDEN WHERE " + fewSql).toLongLong();
    // The lowest-id selected member loses its bank account number and so must keep K.
    QVERIFY(fixture.run("UPDATE LEDEN SET BGNUMMER = '' WHERE RECORD_ID = ?", {without}));
    const int withAccount = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE BGNUMMER <> '' AND " + fewSql).toInt();
    QString error;
    // The confirmation text warns that only members with a Bank/gironr filled in are changed.
    QVERIFY(CollectiveChangeMessage(fixture.leden, {"Betaalwijze", "Incasso", false}, &error)
                ->endsWith(",\r\nals het Bank/gironr is ingevuld"));
    const BulkResult result =
        ChangeSelection(fixture.leden, selectionOf(fewCondition), {"Betaalwijze", "Incasso", false});
    QVERIFY2(result.ok, qPrintable(result.error));
    // Members without an account are left out of processed as well as left unchanged.
    QCOMPARE(result.processed, withAccount);
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE BETAALWIJZE = 'I'").toInt(), withAccount);
    QCOMPARE(fixture.value("SELECT BETAALWIJZE FROM LEDEN WHERE RECORD_ID = ?", {without}).toString(), QString("K"));
}

void TestSelectionOptions::trialRunWritesNothing()
{
    SelectionFixture fixture(demo.path());
    const int selected = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE " + fewSql).toInt();
    // The third option set to true makes a trial run. It still counts every selected member but
    // stores nothing. The value uses a decimal comma, 12,5, which is stored as 12.50.
    const BulkResult result = ChangeSelection(fixture.leden, selectionOf(fewCondition), {"CONTRIBUTIE", "12,5", true});
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.processed, selected);
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE CONTRIBUTIE = 12.50").toInt(), 0);
    const BulkResult written =
        ChangeSelection(fixture.leden, selectionOf(fewCondition), {"CONTRIBUTIE", "12,5", false});
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE CONTRIBUTIE = 12.50").toInt(), selected);
}

void TestSelectionOptions::groupCompositionAddsAndRemoves()
{
    SelectionFixture fixture(demo.path());
    // Counts the selected members in the group bound to the parameter.
    const QString inGroup = "SELECT COUNT(*) FROM GROEPREL R JOIN LEDEN L ON L.RECORD_ID = R.RECORD_ID "
                            "WHERE R.GROEPSCODE = ? AND L." +
                            fewSql;
    const int selected = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE " + fewSql).toInt();
    // JEU members outside the selection, counted before any change, to show at the end that they
    // were not touched.
    const int othersInJeu = fixture
                                .value("SELECT COUNT(*) FROM GROEPREL R JOIN LEDEN L ON L.RECORD_ID = R.RECORD_ID "
                                       "WHERE R.GROEPSCODE = 'JEU' AND NOT (L." +
                                       fewSql + ")")
                                .toInt();
    // Some selected members are already in JEU, so adding must not give them a second row. The
    // count after adding has to equal the number selected.
    QVERIFY(fixture.value(inGroup, {"JEU"}).toInt() > 0);
    BulkResult result = ChangeGroupMembership(fixture.leden, selectionOf(fewCondition), GroupAction::AddTo, "JEU");
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.processed, selected);
    QCOMPARE(fixture.value(inGroup, {"JEU"}).toInt(), selected);
    // Removing from JEU leaves the other groups alone, which the JEUGD check that follows shows.
    result = ChangeGroupMembership(fixture.leden, selectionOf(fewCondition), GroupAction::RemoveFrom, "JEU");
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(fixture.value(inGroup, {"JEU"}).toInt(), 0);
    QVERIFY(fixture.value(inGroup, {"JEUGD"}).toInt() > 0);
    // Removing from all groups takes no group code.
    result = ChangeGroupMembership(fixture.leden, selectionOf(fewCondition), GroupAction::RemoveFromAll, QString());
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(fixture.value(inGroup, {"JEUGD"}).toInt() + fixture.value(inGroup, {"SEN"}).toInt(), 0);
    QCOMPARE(fixture
                 .value("SELECT COUNT(*) FROM GROEPREL R JOIN LEDEN L ON L.RECORD_ID = R.RECORD_ID "
                        "WHERE R.GROEPSCODE = 'JEU' AND NOT (L." +
                        fewSql + ")")
                 .toInt(),
             othersInJeu);
    // An unknown group code fails with a message naming the code.
    result = ChangeGroupMembership(fixture.leden, selectionOf(fewCondition), GroupAction::AddTo, "GEEN");
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QString("Er is geen groep GEEN."));
}

void TestSelectionOptions::invoicesAreCountedAndTotalledAsSqlSays_data()
{
    QTest::addColumn<QString>("memberCondition");
    QTest::addColumn<QString>("memberSql");
    QTest::addColumn<QString>("invoiceCondition");
    QTest::addColumn<QString>("invoiceSql");
    // An empty condition selects all members or all invoices. The matching SQL for that case is 1
    // = 1. Invoice SQL uses the N. prefix of the checking query.
    QTest::newRow("alle nota's") << fewCondition << fewSql << QString() << QString("1 = 1");
    QTest::newRow("openstaand") << fewCondition << fewSql << QString("NOTABEDR <> BETAALD")
                                << QString("N.NOTABEDR <> N.BETAALD");
    QTest::newRow("boven 20") << QString() << QString("HISTORIE = 0") << QString("NOTABEDR > 20")
                              << QString("N.NOTABEDR > 20");
    // Meant to select members without invoices, which gives the zero case whose text is checked at
    // the end.
    QTest::newRow("zonder nota's") << QString("HUISNUMMER > 100") << QString("HUISNUMMER > 100 AND HISTORIE = 0")
                                   << QString() << QString("1 = 1");
}

void TestSelectionOptions::invoicesAreCountedAndTotalledAsSqlSays()
{
    QFETCH(QString, memberCondition);
    QFETCH(QString, memberSql);
    QFETCH(QString, invoiceCondition);
    QFETCH(QString, invoiceSql);
    SelectionFixture fixture(demo.path());
    invoiceSomeMembers(fixture);
    // NOTA holds the member's record id as text, as set in invoiceSomeMembers, so the join casts
    // it to an integer.
    const QString from = " FROM NOTA N JOIN LEDEN L ON L.RECORD_ID = CAST(N.LID_RECID AS INTEGER) WHERE L." +
                         memberSql + " AND " + invoiceSql;
    // A SUM over no rows yields no number. If parsing fails, value_or falls back to a default
    // Money, which is then compared as a string.
    const auto sqlAmount = [&](const QString &sql) {
        return Money::parse(fixture.value(sql).toString()).value_or(Money()).toString();
    };
    const InvoiceOptionsResult result =
        CountInvoices(fixture.leden, selectionOf(memberCondition), selectionOf(invoiceCondition, "Nota's"));
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.count, fixture.value("SELECT COUNT(*)" + from).toInt());
    QCOMPARE(result.total.toString(), sqlAmount("SELECT SUM(N.NOTABEDR)" + from));
    QCOMPARE(result.open.toString(), sqlAmount("SELECT SUM(N.NOTABEDR - N.BETAALD)" + from));
    // The zero text separates its lines with a bare \r.
    if (result.count == 0)
        QCOMPARE(InvoiceCountText(result),
                 QString("Aantal nota's: 0\rTotaal notabedrag: 0,00\rTotaal openstaand: 0,00"));
}

void TestSelectionOptions::invoicesAreDeletedAsTheSingleDeleteAllows()
{
    SelectionFixture fixture(demo.path());
    // ids.first() is the partly paid invoice.
    const QStringList ids = invoiceSomeMembers(fixture);
    const int inSelection =
        fixture
            .value("SELECT COUNT(*) FROM NOTA N JOIN LEDEN L ON L.RECORD_ID = CAST(N.LID_RECID AS INTEGER) WHERE L." +
                   fewSql)
            .toInt();
    const int all = fixture.value("SELECT COUNT(*) FROM NOTA").toInt();
    // Some invoices lie outside the selection, so a delete that ignored the member condition would
    // show.
    QVERIFY(inSelection > 2 && inSelection < all);
    QList<RefusedInvoice> asked;
    // The partly paid invoice may not be deleted: asked, and answered No.
    InvoiceOptionsResult result =
        DeleteInvoices(fixture.leden, selectionOf(""), selectionOf(""), [&](const QList<RefusedInvoice> &refused) {
            asked = refused;
            return false;
        });
    QVERIFY(!result.ok);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().notaRecId, ids.first());
    QCOMPARE(asked.first().reason, StoredMessageText("NoNotaDel"));
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM NOTA").toInt(), all);
    // Answered Yes: the others of the selection go, with their postings reversed.
    result = DeleteInvoices(fixture.leden, selectionOf(fewCondition), selectionOf(""),
                            [](const QList<RefusedInvoice> &) { return true; });
    QVERIFY2(result.ok, qPrintable(result.error));
    // The partly paid invoice may belong to a member with house number 12 to 15, outside fewSql.
    // So whether it counts against the selection is looked up.
    const bool partlyPaidSelected =
        fixture
            .value("SELECT COUNT(*) FROM NOTA N JOIN LEDEN L ON L.RECORD_ID = CAST(N.LID_RECID AS INTEGER) "
                   "WHERE N.NOTA_RECID = ? AND L." +
                       fewSql,
                   {ids.first()})
            .toInt() == 1;
    QCOMPARE(result.count, inSelection - (partlyPaidSelected ? 1 : 0));
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM NOTA").toInt(), all - result.count);
    // The refused invoice is still there after the other deletions.
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM NOTA WHERE NOTA_RECID = ?", {ids.first()}).toInt(), 1);
    QString error;
    // Reversing the postings of the deleted invoices must leave the trial balance in balance.
    const std::optional<TrialBalance> balance = ComputeTrialBalance(fixture.connection(), std::nullopt, &error);
    QVERIFY2(balance && balance->balances(), qPrintable(error));
    QCOMPARE(InvoiceDeleteText(result).left(26), QString("Aantal nota's verwijderd: "));
}

QTEST_MAIN(TestSelectionOptions)
#include "tst_selectionoptions.moc"
