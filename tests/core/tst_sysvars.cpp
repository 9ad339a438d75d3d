/*
 * Tests the settings access returned by SysVars() against each test's own TestDatabase: typed
 * reads and their defaults, keys that ignore case, skipping writes that change nothing, reporting
 * failures, and the period, club and layout settings. Values are kept as text in the INSTELLINGEN
 * table and parsed by the typed getters. countWrites installs a generator and a trigger so that
 * writes() can count every insert or update the table receives. store writes raw text, so tests
 * can plant values the typed setters would not produce. A ScriptedPrompter is created wherever a
 * message may be shown.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "core/QrxSysteemVar.h"
#include "shared/DatabaseCreator.h"
#include "shared/IniSettings.h"
#include "shared/Procedures.h"

#include <QTest>

class TestSysVars : public QObject
{
    Q_OBJECT

private:
    // Counts every write that reaches the settings table.
    static void countWrites(TestDatabase &db)
    {
        QString error;
        // SET TERM changes the statement terminator so that the semicolons inside the trigger body
        // do not end the CREATE TRIGGER statement. GEN_ID with step 1 bumps the counter once per
        // row written, and the IF only gives that call a statement to run in.
        QVERIFY2(RunSqlScript(db.connection(), R"(
            CREATE GENERATOR GEN_TEST_WRITES;
            SET TERM ^ ;
            CREATE TRIGGER TR_TEST_WRITES FOR INSTELLINGEN AFTER INSERT OR UPDATE AS
            BEGIN
              IF (GEN_ID(GEN_TEST_WRITES, 1) = 0) THEN EXIT;
            END^
            SET TERM ; ^)",
                              &error),
                 qPrintable(error));
    }
    static int writes(TestDatabase &db)
    {
        // GEN_ID with step 0 reads the counter without changing it; RDB$DATABASE is Firebird's
        // one-row system table.
        return QueryValue(db.connection(), "select gen_id(GEN_TEST_WRITES, 0) from RDB$DATABASE").toInt();
    }
    static void store(const QString &category, const QString &name, const QString &value)
    {
        // A failing QVERIFY returns only from this helper, not from the test that called it.
        QVERIFY(SysVars().SetRaw(category, name, value));
    }

private slots:
    void booleanReadsOnlyOneAsTrue_data();
    void booleanReadsOnlyOneAsTrue();
    void integerFallsBackToDefault_data();
    void integerFallsBackToDefault();
    void categoryAndNameIgnoreCase();
    void writingTheStoredValueWritesNothing();
    void failedWriteIsReported();
    void readFailureIsDistinguishedFromMissing();
    void periodSettings();
    void clubData();
    void layoutNumbers();
};

void TestSysVars::booleanReadsOnlyOneAsTrue_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("read");
    // The default only applies when no row exists.
    QTest::newRow("never written, default true") << QString() << true << true;
    QTest::newRow("never written, default false") << QString() << false << false;
    QTest::newRow("1") << "1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    // Only the exact text "1" reads as true: "True" and "-1" read as false even with a default of
    // true.
    QTest::newRow("True") << "True" << true << false;
    QTest::newRow("-1") << "-1" << true << false;
}

void TestSysVars::booleanReadsOnlyOneAsTrue()
{
    QFETCH(QString, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, read);
    TestDatabase db;
    // A null value means that no row is written, which is the case the default covers.
    if (!stored.isNull())
        store("Basis", "Boekhouding", stored);
    QCOMPARE(SysVars().GetBool("Basis", "Boekhouding", defaultValue), read);
}

void TestSysVars::integerFallsBackToDefault_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("read");
    QTest::newRow("number") << "42" << 42;
    QTest::newRow("negative") << "-3" << -3;
    // The whole text must be a number: "4a" and "" both give the default 7.
    QTest::newRow("letter in it") << "4a" << 7;
    QTest::newRow("empty") << "" << 7;
}

void TestSysVars::integerFallsBackToDefault()
{
    QFETCH(QString, stored);
    QFETCH(int, read);
    TestDatabase db;
    store("Clieop", "VolgNrBank", stored);
    QCOMPARE(SysVars().GetInteger("Clieop", "VolgNrBank", 7), read);
}

void TestSysVars::categoryAndNameIgnoreCase()
{
    TestDatabase db;
    QVERIFY(SysVars().SetString("Index", "IndexVelden", "NAAM;VOORLETTERS"));
    QCOMPARE(SysVars().GetString("INDEX", "indexvelden", QString()), QString("NAAM;VOORLETTERS"));
    // Writing with other case updates the same row rather than adding one, and the keys are stored
    // in upper case, as the next two checks show.
    QVERIFY(SysVars().SetString("INDEX", "indexvelden", "LIDNR"));
    QCOMPARE(QueryValue(db.connection(), "select count(*) from INSTELLINGEN").toInt(), 1);
    QCOMPARE(QueryValue(db.connection(), "select CATEGORIE || '/' || VELD from INSTELLINGEN").toString(),
             QString("INDEX/INDEXVELDEN"));
    // A row stored in mixed case by the settings editor is found as well.
    QVERIFY(ExecuteProcValues("SP_INSTELLINGEN_ADD", {"Diversen", "Zoomfactor", "120"}));
    QCOMPARE(SysVars().GetInteger("diversen", "ZOOMFACTOR", 100), 120);
}

void TestSysVars::writingTheStoredValueWritesNothing()
{
    TestDatabase db;
    // Counting starts here, so the TestDatabase setup does not add to the count.
    countWrites(db);
    QVERIFY(SysVars().SetString("Paden", "IncClieop", "/home/club/Quorix"));
    QVERIFY(SysVars().SetBool("Basis", "BTW", true));
    QVERIFY(SysVars().SetInteger("Basis", "Lidnummers", 1));
    const int afterFirst = writes(db);
    // Three different keys give three writes.
    QCOMPARE(afterFirst, 3);
    QVERIFY(SysVars().SetString("Paden", "IncClieop", "/home/club/Quorix"));
    QVERIFY(SysVars().SetBool("Basis", "BTW", true));
    QVERIFY(SysVars().SetInteger("Basis", "Lidnummers", 1));
    // Writing the values already stored reaches the table no more.
    QCOMPARE(writes(db), afterFirst);
    // The comparison regards case.
    QVERIFY(SysVars().SetString("Paden", "IncClieop", "/HOME/club/Quorix"));
    QCOMPARE(writes(db), afterFirst + 1);
    // The setters must leave no transaction open.
    QVERIFY(!db.connection().inTransaction());
}

void TestSysVars::failedWriteIsReported()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    // A 2000-character value makes the write fail: the setter returns false, shows exactly one
    // message and leaves no row, so the default comes back.
    QVERIFY(!SysVars().SetString("Diversen", "TeLang", QString(2000, 'x')));
    QCOMPARE(prompter.shown().size(), 1);
    QCOMPARE(SysVars().GetString("Diversen", "TeLang", "leeg"), QString("leeg"));
}

void TestSysVars::readFailureIsDistinguishedFromMissing()
{
    TestDatabase db;
    // A missing row reads as an optional holding an empty string; after close, a failed read gives
    // an empty optional.
    QCOMPARE(SysVars().ReadRaw("Basis", "Lidnummers"), std::optional<QString>(QString()));
    db.close();
    QCOMPARE(SysVars().ReadRaw("Basis", "Lidnummers"), std::optional<QString>());
    // The integer getter returns the default on a failed read as well.
    QCOMPARE(SysVars().GetInteger("Basis", "Lidnummers", 0), 0);
    ScriptedPrompter prompter;
    // The prompter takes the message the failing write may show.
    QVERIFY(!SysVars().SetInteger("Basis", "Lidnummers", 1));
}

void TestSysVars::periodSettings()
{
    TestDatabase db;
    // Without a value, PeriodSetting reads: period 3's letter is "K".
    QCOMPARE(SysVars().PeriodSetting(TQrxSysteemVar::PeriodKind::Letter, 3), QString("K"));
    // A value of only spaces still reads.
    QCOMPARE(SysVars().PeriodSetting(TQrxSysteemVar::PeriodKind::Name, 2, "  "), QString("Half jaar"));
    QCOMPARE(SysVars().PeriodSetting(TQrxSysteemVar::PeriodKind::InvoicesPerYear, 4), QString("12"));
    // A non-blank value is written under Diversen/Periodeletter3 and returned.
    QCOMPARE(SysVars().PeriodSetting(TQrxSysteemVar::PeriodKind::Letter, 3, "Q"), QString("Q"));
    QCOMPARE(SysVars().GetString("Diversen", "Periodeletter3", QString()), QString("Q"));
    // One letter per period in order, so changing period 3 from K to Q makes Q the third letter.
    QCOMPARE(SysVars().ValidPeriodLetters(), QString("JHQM"));
}

void TestSysVars::clubData()
{
    TestDatabase db;
    // Ini() is shared by the whole process; it is reset at the end of this test.
    Ini().vereniging.verenigingsNaam = "V.V. De Spartaan";
    // The name is still written to the store, under Licentie/Naam, as the check below shows.
    QVERIFY(SysVars().SetClubData(TQrxSysteemVar::ClubItem::Name, "Oude naam"));
    QVERIFY(SysVars().SetClubData(TQrxSysteemVar::ClubItem::CollectionAccount, "0123456789"));
    // Name and place always come from the INI file, though the store has them too.
    QCOMPARE(SysVars().GetClubData(TQrxSysteemVar::ClubItem::Name), QString("V.V. De Spartaan"));
    QCOMPARE(SysVars().GetString("Licentie", "Naam", QString()), QString("Oude naam"));
    QCOMPARE(SysVars().GetClubData(TQrxSysteemVar::ClubItem::CollectionAccount), QString("0123456789"));
    // The collection account is stored under the key REKNRLIC.
    QCOMPARE(QueryValue(db.connection(), "select WAARDE from INSTELLINGEN where VELD = 'REKNRLIC'").toString(),
             QString("0123456789"));
    Ini() = IniSettings();
}

void TestSysVars::layoutNumbers()
{
    TestDatabase db;
    ScriptedPrompter prompter;
    // A layout number with no row gives its default.
    QCOMPARE(SysVars().ReadLayoutNumber("Kenmerk1X", 1.5), 1.5);
    QVERIFY(SysVars().WriteLayoutNumber("Kenmerk1X", 12.25));
    // Layout numbers are kept under CombinatieOla with a comma as decimal mark, so 12.25 is stored
    // as "12,25".
    QCOMPARE(SysVars().GetString("CombinatieOla", "Kenmerk1X", QString()), QString("12,25"));
    QCOMPARE(SysVars().ReadLayoutNumber("Kenmerk1X", 1.5), 12.25);
    QVERIFY(SysVars().SetString("CombinatieOla", "Kenmerk1Y", "twaalf"));
    // Text that is not a number reads as 0.0, not as the default 3, and shows exactly one message.
    QCOMPARE(SysVars().ReadLayoutNumber("Kenmerk1Y", 3), 0.0);
    QCOMPARE(prompter.texts(), QStringList{"\"twaalf\" is geen geldig getal."});
    QVERIFY(SysVars().WriteLayoutFlag("VastePaginaLengte", true));
    QVERIFY(SysVars().ReadLayoutFlag("VastePaginaLengte", false));
}

// Runs without a GUI application, since no widget is used here.
QTEST_GUILESS_MAIN(TestSysVars)
#include "tst_sysvars.moc"
