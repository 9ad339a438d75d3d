/*
 * Tests the two account-holder dialogs, EditDeviatingAddress and EditAccountHolderName, against a
 * MemberFixture database. Each test seeds rows through SQL or stored procedures and queues one
 * list of typed page fields per page on a DialogDriver, with Cancel closing a page. It then calls
 * the dialog function and checks the pages shown, the prompter texts, the rows read back with
 * direct SQL and the dataset states. The driver must exist and hold its answers before the dialog
 * call, because the dialog takes them page by page in order.
 */
#include "DialogDriver.h"
#include "MemberFixture.h"

#include "members/ui/AccountHolderPages.h"
#include "shared/Messages.h"

#include <QTest>

namespace {

// Giro is the member's account number in every test. Bank owns an unrelated address row in
// deviatingAddress and is the number refused for a holder name in accountNumberRules.
const QString Giro = QStringLiteral("P1234567");
const QString Bank = QStringLiteral("123456789");
// Fed to the driver to close a page without saving; tests derive the expected saved flag from
// typed != Cancel.
const QStringList Cancel{DialogDriver::Cancel};

// The row of AFWADRES as text (STRAAT, HUISNUMMER, TOEVOEGING, NUMMER,
// POSTCODE, PLAATS); empty when there is none.
QStringList addressOf(MemberFixture &club, const QString &number)
{
    // Reads through a query on the connection rather than through a dataset, so it shows what
    // reached the database.
    QSqlQuery query = club.connection().query();
    query.prepare(QStringLiteral(
        "SELECT STRAAT, HUISNUMMER, TOEVOEGING, NUMMER, POSTCODE, PLAATS FROM AFWADRES WHERE BGNUMMER = ?"));
    query.addBindValue(number);
    QStringList values;
    // Only the first matching row is read; its six columns follow the SELECT order, the same
    // layout as existingAddress and bankAddress.
    if (query.exec() && query.next())
        for (int column = 0; column < 6; ++column)
            values << query.value(column).toString();
    return values;
}

// Gives NAAM and PLAATS of the TENAAM row for the number, or an empty list when there is none.
QStringList holderOf(MemberFixture &club, const QString &number)
{
    QSqlQuery query = club.connection().query();
    query.prepare(QStringLiteral("SELECT NAAM, PLAATS FROM TENAAM WHERE BGNUMMER = ?"));
    query.addBindValue(number);
    QStringList values;
    if (query.exec() && query.next())
        values << query.value(0).toString() << query.value(1).toString();
    return values;
}

// The fourth entry is the stored number text: house number 3 with addition "bis" gives "3 bis",
// which the edited-address rows use to show the text being kept or rebuilt.
const QStringList existingAddress{"Oudestraat", "3", "bis", "3 bis", "9999 ZZ", "Elders"};
const QStringList bankAddress{"Bankstraat", "1", "", "1", "8888 YY", "Ergens"};

// Passes all seven procedure parameters: the account number first, the house number as an integer
// and the rest as text. A failing QVERIFY here returns only from this helper.
void addAddress(MemberFixture &club, const QString &number, const QStringList &values)
{
    QVERIFY(club.run(QStringLiteral("EXECUTE PROCEDURE SP_AFWADRES_ADD(?, ?, ?, ?, ?, ?, ?)"),
                     {number, values[0], values[1].toInt(), values[2], values[3], values[4], values[5]}));
}

} // namespace

class TestAccountHolders : public QObject
{
    Q_OBJECT

private slots:
    // typed holds the five page fields (street, house number, addition, postcode, place); stored
    // holds the six columns expected in AFWADRES. Example: "12", "a", "6511ab" is stored as number
    // text "12-a" and postcode "6511 AB".
    void deviatingAddress_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("new address") << false << QStringList{"Hoofdstraat", "12", "a", "6511ab", "Nijmegen"}
                                     << QStringList{"Hoofdstraat", "12", "a", "12-a", "6511 AB", "Nijmegen"};
        // The place is left blank, so it is filled from the PCTABEL row with ITEM 3511 that the
        // test inserts, giving "UTRECHT".
        QTest::newRow("place from the postcode table")
            << false << QStringList{"Hoofdstraat", "12", "", "3511aa", ""}
            << QStringList{"Hoofdstraat", "12", "", "12", "3511 AA", "UTRECHT"};
        // Editing an existing row rebuilds the number text from the new house number: "7" with no
        // addition gives "7".
        QTest::newRow("existing address edited") << true << QStringList{"Kerkstraat", "7", "", "6511 AB", "Nijmegen"}
                                                 << QStringList{"Kerkstraat", "7", "", "7", "6511 AB", "Nijmegen"};
        QTest::newRow("number text kept while number and addition stay")
            << true << QStringList{"Kerkstraat", "3", "bis", "9999 ZZ", "Elders"}
            << QStringList{"Kerkstraat", "3", "bis", "3 bis", "9999 ZZ", "Elders"};
        // A cancelled new address leaves no row, so stored is empty; a cancelled edit leaves
        // existingAddress as it was.
        QTest::newRow("new address cancelled") << false << Cancel << QStringList();
        QTest::newRow("existing address cancelled") << true << Cancel << existingAddress;
    }
    void deviatingAddress()
    {
        QFETCH(bool, existing);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, stored);
        MemberFixture club;
        // Seeds the postcode range used by the "place from the postcode table" row.
        QVERIFY(club.run(QStringLiteral("INSERT INTO PCTABEL (ITEM, NAAM) VALUES (3511, 'UTRECHT')")));
        if (existing)
            addAddress(club, Giro, existingAddress);
        addAddress(club, Bank, bankAddress);
        // add returns the new member's id and a value above 0 on success.
        QVERIFY(club.add({{"BGNUMMER", Giro}}) > 0);
        // The dataset stands on another account's row.
        QVERIFY(club.data.AfwAdres.open());
        // Because the dataset sits on Bank's row, the dialog has to find Giro's row itself; the
        // check of Bank's address below shows it did not touch the current row.
        QVERIFY(club.data.AfwAdres.locate("BGNUMMER", {Bank}));

        DialogDriver driver;
        driver.add(typed);
        const bool saved = EditDeviatingAddress(club.data);

        QCOMPARE(saved, typed != Cancel);
        // Only one page is shown, both for valid input and for Cancel, so no row is refused.
        QCOMPARE(driver.pagesShown(), QStringList{TAfwijkendAdresPage::Caption});
        QCOMPARE(club.prompter.texts(), QStringList());
        QCOMPARE(addressOf(club, Giro), stored);
        QCOMPARE(addressOf(club, Bank), bankAddress);
        // Bank's row always stays; Giro adds one when stored is not empty. Example: "existing
        // address cancelled" expects 1 + 1 = 2.
        QCOMPARE(club.count("AFWADRES"), 1 + (stored.isEmpty() ? 0 : 1));
        // Whether saved or cancelled, the dialog must leave the dataset in Browse.
        QCOMPARE(club.data.AfwAdres.state(), DatasetState::Browse);
    }

    // A refused check or post keeps the dialog open with the reason shown;
    // cancelling then writes nothing.
    void refusedAddress_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("reason");
        // House number "0" and postcode "12" are refused by the page's own checks. "Weigerstraat"
        // passes them but breaks the CHECK constraint the test adds, so the reason shown contains
        // the procedure name.
        QTest::newRow("house number 0") << QStringList{"Hoofdstraat", "0", "", "6511 AB", "Nijmegen"}
                                        << "Eerste positie van Huisnummer mag geen 0 zijn.";
        QTest::newRow("invalid postcode")
            << QStringList{"Hoofdstraat", "12", "", "12", "Nijmegen"} << "Postcode ongeldig.";
        QTest::newRow("refused by the database")
            << QStringList{"Weigerstraat", "12", "", "6511 AB", "Nijmegen"} << "SP_AFWADRES_ADD";
    }
    void refusedAddress()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, reason);
        MemberFixture club;
        QVERIFY(club.run(
            QStringLiteral("ALTER TABLE AFWADRES ADD CONSTRAINT CK_AFWADRES_STRAAT CHECK (STRAAT <> 'Weigerstraat')")));
        QVERIFY(club.add({{"BGNUMMER", Giro}}) > 0);

        DialogDriver driver;
        driver.add(typed);
        // The refused page opens again, and this second answer closes it, so two pages are shown.
        driver.add(Cancel);
        QVERIFY(!EditDeviatingAddress(club.data));

        QCOMPARE(driver.pagesShown().size(), 2);
        const QString shown = club.prompter.texts().join(u'\n');
        // Checks for the reason as a substring, since a database error text carries more than the
        // procedure name.
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        QCOMPARE(club.count("AFWADRES"), 0);
        QCOMPARE(club.data.AfwAdres.state(), DatasetState::Browse);
    }

    // messageKey names the stored message expected instead of a page; an empty key means the page
    // opens. A blank number is refused by both dialogs, the bank number only by the holder-name
    // dialog, and the lower-case form of Giro is accepted.
    void accountNumberRules_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("holderName");
        QTest::addColumn<QString>("messageKey");
        QTest::newRow("address, blank number") << QString() << false << "LeegBgNr";
        QTest::newRow("holder, blank number") << QString() << true << "LeegBgNr";
        QTest::newRow("holder, bank number") << Bank << true << "OnlyPostNr";
        QTest::newRow("address, bank number") << Bank << false << QString();
        QTest::newRow("holder, giro number in lower case") << "p1234567" << true << QString();
    }
    void accountNumberRules()
    {
        QFETCH(QString, number);
        QFETCH(bool, holderName);
        QFETCH(QString, messageKey);
        MemberFixture club;
        // A blank number adds the member with no BGNUMMER at all.
        QVERIFY(club.add(number.isEmpty() ? QVariantHash() : QVariantHash{{"BGNUMMER", number}}) > 0);

        DialogDriver driver;
        // Cancel is queued so that a page that does open closes at once.
        driver.add(Cancel);
        if (holderName)
            EditAccountHolderName(club.data);
        else
            EditDeviatingAddress(club.data);

        // A refused number shows no page and exactly one prompt, the stored text for the key.
        if (messageKey.isEmpty()) {
            QCOMPARE(driver.pagesShown().size(), 1);
            QCOMPARE(club.prompter.texts(), QStringList());
        } else {
            QCOMPARE(driver.pagesShown(), QStringList());
            QCOMPARE(club.prompter.texts(), QStringList{StoredMessageText(messageKey)});
        }
    }

    void storedMessagesExist()
    {
        MemberFixture club;
        // Each message key must have exactly one DBFOUTEN row with that FOUTID.
        for (const QString key : {"LEEGBGNR", "ONLYPOSTNR"})
            QVERIFY2(club.count("DBFOUTEN", "FOUTID = ?", {key}) == 1, qPrintable(key));
    }

    void holderName_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<bool>("statusCleared");
        QTest::addColumn<QStringList>("stored");
        // statusCleared is true when a holder row is written with a new holder or a changed name
        // or place; unchanged input or Cancel keeps PB_STATUS.
        QTest::newRow("new holder") << false << QStringList{"J. Jansen", "Utrecht"} << true
                                    << QStringList{"J. Jansen", "Utrecht"};
        QTest::newRow("name changed") << true << QStringList{"P. Jansen", "Utrecht"} << true
                                      << QStringList{"P. Jansen", "Utrecht"};
        QTest::newRow("place changed") << true << QStringList{"J. Jansen", "Zeist"} << true
                                       << QStringList{"J. Jansen", "Zeist"};
        QTest::newRow("unchanged") << true << QStringList{"J. Jansen", "Utrecht"} << false
                                   << QStringList{"J. Jansen", "Utrecht"};
        QTest::newRow("cancelled") << true << Cancel << false << QStringList{"J. Jansen", "Utrecht"};
    }
    void holderName()
    {
        QFETCH(bool, existing);
        QFETCH(QStringList, typed);
        QFETCH(bool, statusCleared);
        QFETCH(QStringList, stored);
        MemberFixture club;
        if (existing)
            QVERIFY(club.run(QStringLiteral("EXECUTE PROCEDURE SP_TENAAM_ADD(?, 'J. Jansen', 'Utrecht')"), {Giro}));
        // PB_STATUS starts as "2", so a cleared status shows as null.
        const qint64 id = club.add({{"BGNUMMER", Giro}, {"PB_STATUS", "2"}});
        QVERIFY(id > 0);
        ClientDataset &member = club.data.MutatieLeden;

        DialogDriver driver;
        driver.add(typed);
        const AccountHolderNameOutcome outcome = EditAccountHolderName(club.data);

        QCOMPARE(driver.pagesShown(), QStringList{TTeNaamstellingPage::Caption});
        QCOMPARE(club.prompter.texts(), QStringList());
        QCOMPARE(outcome.saved, typed != Cancel);
        QCOMPARE(outcome.statusCleared, statusCleared);
        QCOMPARE(holderOf(club, Giro), stored);
        QCOMPARE(club.data.TeNaam.state(), DatasetState::Browse);
        // Compares the database column with the dataset field below, so the status must be cleared
        // in both places.
        QCOMPARE(club.column(id, "PB_STATUS").isNull(), statusCleared);
        QCOMPARE(member.state(), DatasetState::Browse);
        QCOMPARE(member.isNull("PB_STATUS"), statusCleared);
    }

    // The cleared status is saved with the holder's row: leaving the card's
    // edit unsaved loses neither it nor anything else, and the member's own
    // unsaved changes are neither saved nor lost.
    void clearedStatusIsSavedWithTheHolder()
    {
        MemberFixture club;
        const qint64 id = club.add({{"BGNUMMER", Giro}, {"PB_STATUS", "1"}, {"NAAM", "Pietersen"}});
        QVERIFY(id > 0);
        ClientDataset &member = club.data.MutatieLeden;
        // Puts the member into Edit with an unsaved name change before the dialog opens.
        QVERIFY(member.edit());
        QVERIFY(member.setValue("NAAM", "Petersen"));

        DialogDriver driver;
        driver.add({"J. Jansen", "Utrecht"});
        const AccountHolderNameOutcome outcome = EditAccountHolderName(club.data);

        QVERIFY(outcome.statusCleared);
        QCOMPARE(member.state(), DatasetState::Edit);
        QCOMPARE(member.value("NAAM").toString(), QStringLiteral("Petersen"));
        QVERIFY(member.isNull("PB_STATUS"));
        // The member's own edit is not saved by the dialog: the database still holds "Pietersen".
        QCOMPARE(club.column(id, "NAAM").toString(), QStringLiteral("Pietersen"));

        member.cancel();
        // The status stays null after the member's edit is cancelled, because it was written
        // together with the holder row.
        QVERIFY(club.column(id, "PB_STATUS").isNull());
        QCOMPARE(holderOf(club, Giro), (QStringList{"J. Jansen", "Utrecht"}));
    }

    // A holder's row the database refuses leaves the status as it was.
    void refusedHolderKeepsTheStatus()
    {
        MemberFixture club;
        // Makes SP_TENAAM_ADD fail for the name "Fout", so the first page is refused and shown
        // again.
        QVERIFY(club.run(QStringLiteral("ALTER TABLE TENAAM ADD CONSTRAINT CK_TENAAM_NAAM CHECK (NAAM <> 'Fout')")));
        const qint64 id = club.add({{"BGNUMMER", Giro}, {"PB_STATUS", "1"}});
        QVERIFY(id > 0);

        DialogDriver driver;
        driver.add({"Fout", "Utrecht"});
        driver.add(Cancel);
        const AccountHolderNameOutcome outcome = EditAccountHolderName(club.data);

        QCOMPARE(driver.pagesShown().size(), 2);
        QVERIFY(club.prompter.texts().join(u'\n').contains("SP_TENAAM_ADD"));
        QVERIFY(!outcome.saved);
        // After the refusal, the database still holds the status "1" and TENAAM has no row.
        QCOMPARE(club.column(id, "PB_STATUS").toString(), QStringLiteral("1"));
        QCOMPARE(club.count("TENAAM"), 0);
        QCOMPARE(club.data.MutatieLeden.state(), DatasetState::Browse);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(TestAccountHolders)
#include "tst_accountholders.moc"
