/*
 * Tests the database layer. It covers splitting SQL scripts into statements and showing stored
 * message texts. It checks the case rules of the settings procedures and that a club database is
 * not created over an existing file. It also checks how long prepared statements live within a
 * transaction. Tests that touch the database use a TestDatabase, with ScriptedPrompter catching
 * the messages shown; the script-splitting rows need neither.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "shared/DatabaseCreator.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

class TestDatabaseDefinition : public QObject
{
    Q_OBJECT

private slots:
    void scriptSplitting_data();
    void scriptSplitting();
    void storedMessages_data();
    void storedMessages();
    void settingsKeyIsUniqueWithoutRegardToCase();
    void createRefusesExistingFile();
    void preparedStatementsLiveForOneTransaction();
};

void TestDatabaseDefinition::scriptSplitting_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    // Terminators are removed and the newline between statements is not kept.
    QTest::newRow("plain") << "create table a (b int);\ninsert into a values (1);"
                           << QStringList{"create table a (b int)", "insert into a values (1)"};
    // A semicolon inside a quoted string does not end the statement.
    QTest::newRow("quoted terminator") << "insert into a values ('x;y');"
                                       << QStringList{"insert into a values ('x;y')"};
    // A doubled quote stays inside the string, so the semicolon after it is still quoted.
    QTest::newRow("doubled quote") << "insert into a values ('it''s; fine');"
                                   << QStringList{"insert into a values ('it''s; fine')"};
    // The line comment disappears entirely. The block comment is removed but the spaces on both of
    // its sides stay, which gives the two spaces in the expected text.
    QTest::newRow("comments") << "-- a; comment\ninsert /* ; */ into a values (1);"
                              << QStringList{"insert  into a values (1)"};
    // SET TERM switches the terminator to ^ so the procedure body keeps its inner semicolon. The
    // SET TERM lines themselves yield no statement, and after switching back ";" ends statements
    // again.
    QTest::newRow("set term") << "SET TERM ^ ;\ncreate procedure p as begin exit; end^\nSET TERM ; ^\nselect 1 from r;"
                              << QStringList{"create procedure p as begin exit; end", "select 1 from r"};
}

void TestDatabaseDefinition::scriptSplitting()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(SplitSqlScript(script), statements);
}

void TestDatabaseDefinition::storedMessages_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("shown");
    // A key containing spaces is shown as its own text instead of being looked up.
    QTest::newRow("long key is its own text") << "Geen records gevonden"
                                              << ""
                                              << "Geen records gevonden";
    QTest::newRow("unknown key") << "XYZZY"
                                 << ""
                                 << "Onbekende fout";
    // The argument appears in quotes, and the stored text's second part follows on a new line.
    QTest::newRow("argument and bar") << "DatumFout"
                                      << "31-02-2020"
                                      << "\"31-02-2020\" is geen geldige datum.\nTyp de datum als dd-mm-jjjj.";
    // The key is found without regard to case.
    QTest::newRow("key case ignored") << "getalfout"
                                      << "12a"
                                      << "\"12a\" is geen geldig getal.";
    // This row expects the argument in parentheses and a trailing line asking the user to report
    // the fault to the helpdesk.
    QTest::newRow("program fault gets helpdesk line")
        << "StackLeeg"
        << "LEDEN"
        << "Er zijn geen bewaarde toestanden meer (gegevensverzameling LEDEN).\nGeef deze fout door aan de helpdesk";
}

void TestDatabaseDefinition::storedMessages()
{
    QFETCH(QString, key);
    QFETCH(QString, argument);
    QFETCH(QString, shown);
    TestDatabase db;
    ScriptedPrompter prompter;
    ShowStoredMessage(key, argument);
    QCOMPARE(prompter.texts(), QStringList{shown});
}

void TestDatabaseDefinition::settingsKeyIsUniqueWithoutRegardToCase()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    // Adding the same category and name in other case fails. Updating with the upper-case keys
    // then changes the single existing row, so one row with "c" remains.
    QVERIFY(ExecuteProcValues("SP_INSTELLINGEN_ADD", {"Index", "IndexVelden", "a"}));
    QVERIFY(!ExecuteProcValues("SP_INSTELLINGEN_ADD", {"INDEX", "indexvelden", "b"}));
    QVERIFY(ExecuteProcValues("SP_INSTELLINGEN_UPD", {"INDEX", "INDEXVELDEN", "c"}));
    QCOMPARE(QueryValue(db.connection(), "select count(*) from INSTELLINGEN").toInt(), 1);
    QCOMPARE(QueryValue(db.connection(), "select WAARDE from INSTELLINGEN").toString(), QString("c"));
}

void TestDatabaseDefinition::createRefusesExistingFile()
{
    // The file is written first so the test can show that creation refuses it and leaves its bytes
    // untouched.
    const QString path = TestDatabase::scratchFolder() + "/existing.fdb";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    ConnectionParams params;
    params.database = path;
    QString error;
    QVERIFY(!CreateClubDatabase(params, &error));
    // The refusal reason comes back through the error pointer.
    QVERIFY(error.contains("bestaat al"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));
}

// A statement kept across a commit would run in a transaction that no longer
// exists; inside one transaction it is prepared once.
void TestDatabaseDefinition::preparedStatementsLiveForOneTransaction()
{
    TestDatabase db;
    Connection &connection = db.connection();
    const QString insert = QStringLiteral("EXECUTE PROCEDURE SP_INSTELLINGEN_ADD(?, ?, ?)");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM INSTELLINGEN WHERE CATEGORIE = ?");
    // Passes 0 and 2 commit while pass 1 rolls back. Each pass adds two rows, so 2 committed
    // passes × 2 rows gives the 4 counted at the end.
    for (const int pass : {0, 1, 2}) {
        const bool commit = pass != 1;
        Transaction transaction(connection);
        std::shared_ptr<QSqlQuery> first = connection.preparedQuery(insert);
        std::shared_ptr<QSqlQuery> again = connection.preparedQuery(insert);
        QVERIFY(first && again);
        // Asking twice within one transaction returns the same prepared statement, so both
        // pointers share one result.
        QCOMPARE(first->result(), again->result());
        for (const QString &name : {QStringLiteral("A%1"), QStringLiteral("B%1")}) {
            std::shared_ptr<QSqlQuery> add = connection.preparedQuery(insert);
            add->addBindValue(QStringLiteral("PROEF"));
            add->addBindValue(name.arg(pass));
            add->addBindValue(QStringLiteral("x"));
            QVERIFY2(add->exec(), qPrintable(add->lastError().text()));
        }
        if (commit)
            QVERIFY(transaction.commit());
        else
            transaction.rollback();
    }
    Transaction reading(connection);
    std::shared_ptr<QSqlQuery> counted = connection.preparedQuery(count);
    QVERIFY(counted);
    counted->addBindValue(QStringLiteral("PROEF"));
    QVERIFY2(counted->exec() && counted->next(), qPrintable(counted->lastError().text()));
    QCOMPARE(counted->value(0).toInt(), 4);
    // Finishing releases the count's open result set.
    counted->finish();
    // A statement that cannot be prepared gives a null pointer, not a query that fails later.
    QVERIFY(!connection.preparedQuery(QStringLiteral("SELECT NOTHING FROM NOWHERE")));
}

QTEST_GUILESS_MAIN(TestDatabaseDefinition)
#include "tst_database.moc"
