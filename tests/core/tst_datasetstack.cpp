/*
 * Tests the dataset helpers against a scratch database: picking an index by number, saving and
 * restoring a dataset's state on a stack, the messages for a pop with nothing to restore, and
 * reading and writing fields as lists and booleans. Each test makes its own TestDatabase, fills a
 * three-row table through createMembers and opens a ClientDataset on it. ScriptedPrompter records
 * the messages that would otherwise be shown, so the tests can compare their texts. A pop of a
 * dataset with no saved state returns false, shows one message and leaves that dataset as it was.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "core/DatasetStack.h"
#include "core/QrxSysteemVar.h"
#include "data/ClientDataset.h"
#include "data/DatasetHelpers.h"
#include "shared/DatabaseCreator.h"

#include <QTest>

namespace {

// The LIDNR values are padded on the left to ten characters, so their text order matches the
// numbers: '         7' < '        12' < '       100'. HOOFDBEW holds -1, 0 and 1, which lets the
// filter and the boolean helpers tell zero from both signs of non-zero.
void createMembers(Connection &connection)
{
    QString error;
    QVERIFY2(RunSqlScript(connection, R"(
        CREATE TABLE STACKLEDEN (RECORD_ID INTEGER, LIDNR CHAR(10), NAAM VARCHAR(40), TUSSENVOEGSEL VARCHAR(10),
          VOORLETTERS VARCHAR(10), POSTCODE VARCHAR(7), NUMMER VARCHAR(10), OPZEGDATUM DATE, GEBOREN DATE,
          HOOFDBEW SMALLINT);
        INSERT INTO STACKLEDEN VALUES (1, '        12', 'Jansen', NULL, 'P.', '1234 AB', '3', NULL, NULL, -1);
        INSERT INTO STACKLEDEN VALUES (2, '         7', 'Bakker', 'de', 'A.', '9999 ZZ', '1', NULL, NULL, 0);
        INSERT INTO STACKLEDEN VALUES (3, '       100', 'Visser', NULL, 'K.', '1000 AA', '12', NULL, NULL, 1);
    )",
                          &error),
             qPrintable(error));
}

} // namespace

class TestDatasetStack : public QObject
{
    Q_OBJECT

private slots:
    void setIndexByNumber_data();
    void setIndexByNumber();
    void pushAndPopRestoreTheState();
    void popOfAnotherDatasetChangesNothing();
    void popOfEmptyStackIsReported();
    void fieldHelpers();
};

// Each row maps a number given to SetIndex to its return value and the index it leaves. Row 6
// fails and must leave the LIDNR index set by the test untouched.
void TestDatasetStack::setIndexByNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("index");
    QTest::newRow("0 clears") << 0 << true << "";
    QTest::newRow("name order") << 1 << true << "NAAM;TUSSENVOEGSEL;VOORLETTERS";
    QTest::newRow("address order") << 2 << true << "POSTCODE;NUMMER;OPZEGDATUM;GEBOREN";
    QTest::newRow("member number") << 3 << true << "LIDNR";
    QTest::newRow("free order from the settings") << 4 << true << "POSTCODE;NAAM";
    QTest::newRow("record id") << 5 << true << "RECORD_ID";
    QTest::newRow("not in the table") << 6 << false << "LIDNR";
}

void TestDatasetStack::setIndexByNumber()
{
    QFETCH(int, number);
    QFETCH(bool, result);
    QFETCH(QString, index);
    TestDatabase db;
    createMembers(db.connection());
    // Number 4 takes its fields from this setting, so it must be stored before SetIndex runs.
    QVERIFY(SysVars().SetString("Index", "IndexVelden", "POSTCODE;NAAM"));
    ClientDataset members("LEDENLIJST");
    members.setQuery("select * from STACKLEDEN");
    QVERIFY(members.open());
    // Every row starts from a known index, so a failing number can show that it changed nothing.
    QVERIFY(members.setIndexFieldNames("LIDNR"));
    QCOMPARE(SetIndex(members, number), result);
    QCOMPARE(members.indexFieldNames(), index);
}

// Worked case: the LIDNR index and the filter HOOFDBEW <> 0 leave two of the three rows, with the
// cursor on the third. While the state is pushed, the dataset is unfiltered and in name order.
// After the pop, the index, the filter, the record count of 2 and the current row all come back,
// and the row shows the value updated in the database meanwhile.
void TestDatasetStack::pushAndPopRestoreTheState()
{
    TestDatabase db;
    createMembers(db.connection());
    ClientDataset members("LEDENLIJST");
    members.setQuery("select * from STACKLEDEN");
    QVERIFY(members.setIndexFieldNames("LIDNR"));
    QVERIFY(members.open());
    QVERIFY(members.setFilter("HOOFDBEW <> 0"));
    QVERIFY(members.setFiltered(true));
    QVERIFY(members.locate("NAAM", {"Visser"}));

    // The second argument picks the index to use while pushed, with the same numbering as
    // SetIndex: 1 gives the name order checked below.
    PushDatasetState(members, 1);
    QCOMPARE(members.indexFieldNames(), QString("NAAM;TUSSENVOEGSEL;VOORLETTERS"));
    members.setFiltered(false);
    members.first();
    QCOMPARE(members.value("NAAM").toString(), QString("Bakker"));
    // Work done meanwhile is seen after the pop.
    QVERIFY(RunSqlScript(db.connection(), "UPDATE STACKLEDEN SET NAAM = 'Visscher' WHERE RECORD_ID = 3", nullptr));

    QVERIFY(PopDatasetState(members));
    QCOMPARE(members.indexFieldNames(), QString("LIDNR"));
    QVERIFY(members.isFiltered());
    QCOMPARE(members.recordCount(), 2);
    QCOMPARE(members.value("NAAM").toString(), QString("Visscher"));

    // A dataset that was closed is opened for the work and closed again.
    ClientDataset closed("LEDENHIST");
    closed.setQuery("select * from STACKLEDEN");
    // Pushing without a number on a closed dataset opens it; the pop restores the closed state.
    PushDatasetState(closed);
    QVERIFY(closed.isOpen());
    QVERIFY(PopDatasetState(closed));
    QVERIFY(!closed.isOpen());
}

// Popping a dataset that was never pushed fails with a message naming it and keeps its index. The
// entry pushed for the other dataset survives the failed pop, so its own pop still succeeds.
void TestDatasetStack::popOfAnotherDatasetChangesNothing()
{
    TestDatabase db;
    createMembers(db.connection());
    ScriptedPrompter prompter;
    ClientDataset pushed("LEDENLIJST"), other("LEDENKAART");
    pushed.setQuery("select * from STACKLEDEN");
    other.setQuery("select * from STACKLEDEN");
    QVERIFY(other.open());
    QVERIFY(other.setIndexFieldNames("NAAM"));
    // Number 3 sets the LIDNR index on a dataset that is still closed.
    PushDatasetState(pushed, 3);
    QVERIFY(!PopDatasetState(other));
    QCOMPARE(prompter.texts(), QStringList{"Er is geen bewaarde toestand van de gegevensverzameling LEDENKAART.\n"
                                           "Geef deze fout door aan de helpdesk"});
    QCOMPARE(other.indexFieldNames(), QString("NAAM"));
    QVERIFY(PopDatasetState(pushed));
}

// No table is needed here, since the pop fails before anything is read.
void TestDatasetStack::popOfEmptyStackIsReported()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    ClientDataset members("LEDENLIJST");
    QVERIFY(!PopDatasetState(members));
    QCOMPARE(prompter.shown().size(), 1);
    QVERIFY(prompter.lastText().startsWith("Er zijn geen bewaarde toestanden meer (gegevensverzameling LEDENLIJST)."));
}

// FieldValuesToList reads one column in query order from a closed dataset and leaves it closed.
// FieldAsBool treats -1 and 1 as true and 0 as false. SetFieldBool writes true as -1 and needs the
// dataset in edit mode first.
void TestDatasetStack::fieldHelpers()
{
    TestDatabase db;
    createMembers(db.connection());
    ClientDataset members("LEDENLIJST");
    members.setQuery("select * from STACKLEDEN order by RECORD_ID");
    QCOMPARE(FieldValuesToList(members, "NAAM"), QStringList({"Jansen", "Bakker", "Visser"}));
    QVERIFY(!members.isOpen());
    QVERIFY(members.open());
    QVERIFY(FieldAsBool(members, "HOOFDBEW"));
    members.next();
    QVERIFY(!FieldAsBool(members, "HOOFDBEW"));
    members.next();
    QVERIFY(FieldAsBool(members, "HOOFDBEW")); // any non-zero value
    QVERIFY(members.edit());
    QVERIFY(SetFieldBool(members, "HOOFDBEW", true));
    QCOMPARE(members.value("HOOFDBEW").toInt(), -1);
}

QTEST_GUILESS_MAIN(TestDatasetStack)
#include "tst_datasetstack.moc"
