/*
 * Checks the procedure helpers against a fresh TestDatabase in each test. ExecuteProc converts a
 * list of texts by the procedure's parameter types, ExecuteProcValues passes QVariants, and
 * RunProcedure hands back its error text instead of showing it. ScriptedPrompter collects what
 * would be shown to the user, so each test compares those texts, counts the rows that reached the
 * database and checks that no transaction is left open. When a call fails inside a Transaction,
 * that Transaction's commit fails and the earlier work in it is discarded.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "shared/DatabaseCreator.h"
#include "shared/Procedures.h"

#include <QTest>

// A procedure that takes one value of every kind the program passes and
// stores it, so that the conversions can be checked on the stored row.
static const char *typedProcedureScript = R"(
CREATE TABLE TYPED (I INTEGER, S SMALLINT, N NUMERIC(15,2), D DATE, T VARCHAR(40), B BOOLEAN);
SET TERM ^ ;
CREATE PROCEDURE SP_TYPED_ADD (VI INTEGER, VS SMALLINT, VN NUMERIC(15,2), VD DATE, VT VARCHAR(40), VB BOOLEAN)
AS BEGIN
  IF (VT = 'fail') THEN EXCEPTION E_TEST_FOUT;
  INSERT INTO TYPED VALUES (:VI, :VS, :VN, :VD, :VT, :VB);
END^
SET TERM ; ^
)";

class TestProcedures : public QObject
{
    Q_OBJECT

private:
    // The procedure body raises E_TEST_FOUT, so the exception is created first. The doubled quote
    // in its message is SQL's escape for a single apostrophe and reads back as nota's. A failing
    // QVERIFY2 here only returns from this helper, so the calling test carries on and fails on its
    // own later checks.
    void makeTypedProcedure(TestDatabase &db)
    {
        QString error;
        QVERIFY2(RunSqlScript(db.connection(), "CREATE EXCEPTION E_TEST_FOUT 'Dit lid heeft nog open nota''s'", &error),
                 qPrintable(error));
        QVERIFY2(RunSqlScript(db.connection(), typedProcedureScript, &error), qPrintable(error));
    }

private slots:
    void typedTextsAreConverted_data();
    void typedTextsAreConverted();
    void unreadableTextIsRefused_data();
    void unreadableTextIsRefused();
    void duplicateKeyShowsStoredMessage();
    void runProcedureReportsWithoutShowing();
    void databaseErrorShowsLinesAfterTheFirst();
    void failureInsideUnitOfWorkWritesNothing();
    void outputsAreReturned();
    void unknownProcedureIsReported();
    void tableExists();
};

void TestProcedures::typedTextsAreConverted_data()
{
    // Each row gives the six texts in parameter order, together with the stored row as the query
    // below joins it with '|'.
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("storedRow");
    // Dates are typed as dd-mm-yyyy and come back in the database's yyyy-mm-dd form; the amount
    // column always shows two decimals.
    QTest::newRow("plain") << QStringList{"12", "3", "1234.56", "31-12-2024", "tekst", "True"}
                           << "12|3|1234.56|2024-12-31|tekst|true";
    QTest::newRow("dutch amount") << QStringList{"0", "0", "1.234,50", "01-01-2000", "", "False"}
                                  << "0|0|1234.50|2000-01-01||false";
    // Of the texts in these rows, only True in exactly that letter case is stored as true;
    // lower-case true is stored as false, as are False and empty text.
    QTest::newRow("small amounts exact") << QStringList{"1", "1", "0,29", "29-02-2024", "x", "true"}
                                         << "1|1|0.29|2024-02-29|x|false";
    // An empty date is stored as NULL and shows as nothing, and the leading apostrophe of 't Hart
    // passes through unchanged.
    QTest::newRow("negative") << QStringList{"-5", "-1", "-0,05", "", "'t Hart", "True"} << "-5|-1|-0.05||'t Hart|true";
    // Empty numeric texts become 0, which shows as 0.00 in the amount column.
    QTest::newRow("empty numbers are zero") << QStringList{"", "", "", "", "", ""} << "0|0|0.00|||false";
}

void TestProcedures::typedTextsAreConverted()
{
    QFETCH(QStringList, values);
    QFETCH(QString, storedRow);
    TestDatabase db;
    makeTypedProcedure(db);
    ScriptedPrompter prompter;
    QVERIFY(ExecuteProc("SP_TYPED_ADD", values));
    // A successful call shows no message.
    QCOMPARE(prompter.texts(), QStringList());
    const QString row =
        QueryValue(db.connection(), "select coalesce(I,'') || '|' || coalesce(S,'') || '|' || coalesce(N,'') || '|' || "
                                    "coalesce(D,'') || '|' || coalesce(T,'') || '|' || "
                                    "trim(case when B then 'true' else 'false' end) from TYPED")
            .toString();
    QCOMPARE(row, storedRow);
}

void TestProcedures::unreadableTextIsRefused_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("shown");
    // Each row stops at its unreadable value; the expected message names that text, and for a date
    // it adds the expected form.
    QTest::newRow("letters in a number") << QStringList{"12a"} << "\"12a\" is geen geldig getal.";
    QTest::newRow("letters in an amount") << QStringList{"1", "1", "tien"} << "\"tien\" is geen geldig getal.";
    QTest::newRow("impossible date") << QStringList{"1", "1", "1", "31-02-2024"}
                                     << "\"31-02-2024\" is geen geldige datum.\nTyp de datum als dd-mm-jjjj.";
}

void TestProcedures::unreadableTextIsRefused()
{
    QFETCH(QStringList, values);
    QFETCH(QString, shown);
    TestDatabase db;
    makeTypedProcedure(db);
    ScriptedPrompter prompter;
    QVERIFY(!ExecuteProc("SP_TYPED_ADD", values));
    QCOMPARE(prompter.texts(), QStringList{shown});
    // The refused call put nothing into the table.
    QCOMPARE(QueryValue(db.connection(), "select count(*) from TYPED").toInt(), 0);
}

void TestProcedures::duplicateKeyShowsStoredMessage()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    // The second call differs from the first only in letter case, yet it is refused as a duplicate
    // key, and the user is shown the stored duplicate-key text instead of the raw database error.
    QVERIFY(ExecuteProcValues("SP_INSTELLINGEN_ADD", {"Basis", "Lidnummers", "0"}));
    QVERIFY(!ExecuteProcValues("SP_INSTELLINGEN_ADD", {"BASIS", "lidnummers", "1"}));
    QCOMPARE(prompter.texts(),
             QStringList{"Deze gegevens bestaan al.\nEen tweede record met dezelfde sleutel is niet toegestaan."});
    QCOMPARE(QueryValue(db.connection(), "select count(*) from INSTELLINGEN").toInt(), 1);
    // The refused call leaves no transaction open behind it.
    QVERIFY(!db.connection().inTransaction());
}

// The reporting call gives the text the showing one shows, and shows
// nothing; the unit of work it ran in is rolled back.
void TestProcedures::runProcedureReportsWithoutShowing()
{
    TestDatabase db;
    makeTypedProcedure(db);
    ScriptedPrompter prompter;
    QString error;
    // With nullptr as the transaction the call runs on its own; on success the error text stays
    // empty.
    QVERIFY(RunProcedure("SP_INSTELLINGEN_ADD", {"Basis", "Lidnummers", "0"}, nullptr, &error));
    QVERIFY(error.isEmpty());
    {
        Transaction work(db.connection());
        // A failure inside a given Transaction leaves it inactive, and the error holds the same
        // text that ExecuteProcValues would show.
        QVERIFY(!RunProcedure("SP_INSTELLINGEN_ADD", {"BASIS", "lidnummers", "1"}, &work, &error));
        QVERIFY(!work.isActive());
    }
    QCOMPARE(error, QString("Deze gegevens bestaan al.\nEen tweede record met dezelfde sleutel is niet toegestaan."));
    QVERIFY(!RunProcedure("SP_TYPED_ADD", {1, 1, "1", QDate(2024, 1, 1), "fail", true}, nullptr, &error));
    // A raised database exception is reported as its name on the first line, followed by its
    // message; only the start of the text is pinned.
    QVERIFY2(error.startsWith("E_TEST_FOUT\nDit lid heeft nog open nota's"), qPrintable(error));
    QVERIFY(!RunProcedure("SP_BESTAAT_NIET", {1}, nullptr, &error));
    QCOMPARE(error, QString("De procedure SP_BESTAAT_NIET bestaat niet in deze database."));
    // None of the RunProcedure calls above put anything in front of the user.
    QVERIFY(prompter.texts().isEmpty());
    QCOMPARE(QueryValue(db.connection(), "select count(*) from INSTELLINGEN").toInt(), 1);
    QVERIFY(!db.connection().inTransaction());
}

void TestProcedures::databaseErrorShowsLinesAfterTheFirst()
{
    TestDatabase db;
    makeTypedProcedure(db);
    ScriptedPrompter prompter;
    QVERIFY(!ExecuteProcValues("SP_TYPED_ADD", {1, 1, "1", QDate(2024, 1, 1), "fail", true}));
    // Exactly one message is shown, and it starts with the exception name and message.
    QCOMPARE(prompter.shown().size(), 1);
    const QString shown = prompter.lastText();
    QVERIFY2(shown.startsWith("E_TEST_FOUT\nDit lid heeft nog open nota's"), qPrintable(shown));
    QVERIFY(!db.connection().inTransaction());
}

void TestProcedures::failureInsideUnitOfWorkWritesNothing()
{
    TestDatabase db;
    makeTypedProcedure(db);
    ScriptedPrompter prompter;
    {
        Transaction work(db.connection());
        // With the unit passed in explicitly, a success followed by a failure makes commit return
        // false, and the first row is discarded as well.
        QVERIFY(ExecuteProcValues("SP_TYPED_ADD", {1, 1, "1", QDate(2024, 1, 1), "first", true}, &work));
        QVERIFY(!ExecuteProcValues("SP_TYPED_ADD", {2, 1, "1", QDate(2024, 1, 1), "fail", true}, &work));
        QVERIFY(!work.commit());
    }
    {
        // A helper called without a transaction joins the one that is open;
        // its failure makes the whole unit fail.
        Transaction work(db.connection());
        QVERIFY(ExecuteProcValues("SP_TYPED_ADD", {3, 1, "1", QDate(2024, 1, 1), "second", true}));
        QVERIFY(!ExecuteProcValues("SP_TYPED_ADD", {4, 1, "1", QDate(2024, 1, 1), "fail", true}));
        QVERIFY(!work.commit());
    }
    // Rows 1 and 3 were each stored by a successful call, yet neither remains: each was discarded
    // with the unit it belonged to.
    QCOMPARE(QueryValue(db.connection(), "select count(*) from TYPED").toInt(), 0);
    QVERIFY(!db.connection().inTransaction());
}

void TestProcedures::outputsAreReturned()
{
    TestDatabase db;
    QVariantMap first, second;
    // Output parameters come back in the map, keyed by output name; two calls in a row give
    // RECORDID values that differ by exactly one.
    QVERIFY(ExecuteProcValues("PR_GETRECORDID", {}, nullptr, &first));
    QVERIFY(ExecuteProcValues("PR_GETRECORDID", {}, nullptr, &second));
    QVERIFY(first.contains("RECORDID"));
    QCOMPARE(second.value("RECORDID").toInt(), first.value("RECORDID").toInt() + 1);
}

void TestProcedures::unknownProcedureIsReported()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    QVERIFY(!ExecuteProcValues("SP_BESTAAT_NIET", {1}));
    QCOMPARE(prompter.texts(), QStringList{"De procedure SP_BESTAAT_NIET bestaat niet in deze database."});
}

void TestProcedures::tableExists()
{
    TestDatabase db;
    // Views count as well as tables, and names match only in their stored upper case; BNDLEDEN
    // does not exist in the test database.
    QVERIFY(TableExists("INSTELLINGEN"));
    QVERIFY(TableExists("V_INSTELLINGEN"));
    QVERIFY(!TableExists("instellingen"));
    QVERIFY(!TableExists("BNDLEDEN"));
}

QTEST_GUILESS_MAIN(TestProcedures)
#include "tst_procedures.moc"
