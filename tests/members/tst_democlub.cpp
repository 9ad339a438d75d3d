/*
 * Tests a generated demonstration club. A shared database of 500 members, filled by FillDemoClub
 * with seed 11, is checked three ways: against SQL predicates that must match no row, against
 * variety predicates that must each match at least one row, and against the program's own value
 * checks. Other tests check that GenerateDemoMembers gives the same result for the same seed and
 * date. They also run the "demo" command through RunQuorixCli with a temporary INI path and
 * compare its exit codes and messages. club() creates the shared database on its first call, and
 * cleanupTestCase releases it.
 */
#include "CliRunner.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "members/DemoClub.h"
#include "members/MemberRecordRules.h"
#include "shared/AccountRules.h"
#include "shared/DateRules.h"
#include "shared/MemberRules.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {} // namespace

class TestDemoClub : public QObject
{
    Q_OBJECT

private slots:
    // Every rule a member row and a household must satisfy, counted as
    // violations in SQL.
    void clubSatisfiesTheMemberRules_data()
    {
        QTest::addColumn<QString>("violations");
        // NUMMER must be the house number, followed by '-' and TOEVOEGING only when the addition
        // is non-empty, so 12 with 'a' gives "12-a". IS DISTINCT FROM also counts a NULL on one
        // side as a violation.
        QTest::newRow("NUMMER") << "NUMMER IS DISTINCT FROM HUISNUMMER || IIF(TOEVOEGING = '', '', '-' || TOEVOEGING)";
        // VERJAARDAG is the month and day of GEBOREN, each zero-padded to two digits, so 7 March
        // gives "03-07".
        QTest::newRow("VERJAARDAG") << "VERJAARDAG IS DISTINCT FROM LPAD(EXTRACT(MONTH FROM GEBOREN), 2, '0') || '-' "
                                       "|| LPAD(EXTRACT(DAY FROM GEBOREN), 2, '0')";
        // A freshly filled club holds only new members: GEWIJZIGD is -2 when BONDSLID is 0 and 1
        // otherwise.
        QTest::newRow("GEWIJZIGD of new members") << "GEWIJZIGD <> IIF(BONDSLID = 0, -2, 1)";
        // LIDNR is padded with spaces on the left to width 10 and must not be blank, so "12" is
        // stored as "        12".
        QTest::newRow("member number right-aligned") << "LIDNR <> LPAD(TRIM(LIDNR), 10) OR TRIM(LIDNR) = ''";
        QTest::newRow("record identifier") << "RECORD_ID < 10000";
        QTest::newRow("postcode") << "POSTCODE NOT SIMILAR TO '[1-9][0-9]{3} [A-Z]{2}'";
        QTest::newRow("house number") << "HUISNUMMER IS NULL OR HUISNUMMER < 1";
        QTest::newRow("sex") << "GESLACHT NOT IN ('M', 'V')";
        QTest::newRow("payment method") << "BETAALWIJZE NOT IN ('A', 'I', 'K')";
        QTest::newRow("direct debit needs an account") << "BETAALWIJZE = 'I' AND BGNUMMER = ''";
        QTest::newRow("payment period") << "BETAALPER NOT IN ('J', 'H', 'K', 'M')";
        QTest::newRow("born in the past") << "GEBOREN > CURRENT_DATE OR GEBOREN IS NULL";
        QTest::newRow("joined after birth") << "LID_SINDS < GEBOREN OR LID_SINDS > CURRENT_DATE";
        QTest::newRow("cancelled after joining") << "OPZEGDATUM < LID_SINDS";
        QTest::newRow("history has a cancellation") << "HISTORIE <> 0 AND OPZEGDATUM IS NULL";
        QTest::newRow("federation member has a number") << "BONDSLID <> 0 AND BONDSNUMMER = ''";
        QTest::newRow("household flags") << "HOOFDBEW NOT IN (0, -1) OR MEDEBEW NOT IN (0, -1)";
        // Rows are grouped by postcode, house number, upper-cased addition and whether the row is
        // history. Within a group they are ranked by cancellation date for current members, with
        // uncancelled (NULL) first, then by earliest birth date, then by lowest RECORD_ID. Rank 1
        // must have HOOFDBEW -1 and every other rank 0. MEDEBEW must be -1 exactly when the group
        // has more than one row.
        QTest::newRow("one main resident, chosen by the rule")
            << "RECORD_ID IN (SELECT RECORD_ID FROM (SELECT RECORD_ID, HOOFDBEW, MEDEBEW, "
               "ROW_NUMBER() OVER (PARTITION BY POSTCODE, HUISNUMMER, UPPER(TOEVOEGING), IIF(HISTORIE = 0, 0, 1) "
               "ORDER BY IIF(HISTORIE = 0, OPZEGDATUM, NULL) NULLS FIRST, GEBOREN NULLS FIRST, RECORD_ID) AS RANG, "
               "COUNT(*) OVER (PARTITION BY POSTCODE, HUISNUMMER, UPPER(TOEVOEGING), IIF(HISTORIE = 0, 0, 1)) AS N "
               "FROM LEDEN) WHERE (RANG = 1 AND HOOFDBEW <> -1) OR (RANG > 1 AND HOOFDBEW <> 0) "
               "OR MEDEBEW <> IIF(N > 1, -1, 0))";
        // One RECORD_ID is reported per address with more than five rows, so the count is the
        // number of oversized households rather than their members.
        QTest::newRow("households of 1 to 5")
            << "RECORD_ID IN (SELECT MIN(RECORD_ID) FROM LEDEN GROUP BY POSTCODE, HUISNUMMER, UPPER(TOEVOEGING) "
               "HAVING COUNT(*) > 5)";
    }
    void clubSatisfiesTheMemberRules()
    {
        QFETCH(QString, violations);
        // The condition is appended after WHERE, so each data row must be a complete boolean
        // expression.
        QCOMPARE(QueryValue(club().connection(), "SELECT COUNT(*) FROM LEDEN WHERE " + violations).toInt(), 0);
    }

    // Each condition must match at least one member, so the demo covers every case listed.
    void clubIsVaried_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("prefixes") << "TUSSENVOEGSEL IN ('van', 'de', 'van der', 'van den')";
        QTest::newRow("additions") << "TOEVOEGING <> ''";
        QTest::newRow("households") << "MEDEBEW = -1";
        QTest::newRow("children") << "GEBOREN > DATEADD(-12 YEAR TO CURRENT_DATE)";
        QTest::newRow("over 80") << "GEBOREN < DATEADD(-80 YEAR TO CURRENT_DATE)";
        QTest::newRow("cancelled current members") << "HISTORIE = 0 AND OPZEGDATUM IS NOT NULL";
        QTest::newRow("history") << "HISTORIE <> 0";
        QTest::newRow("giro numbers") << "BGNUMMER STARTING WITH 'P'";
        // A 10-character account that does not start with 'P' counts as a bank number. Giro
        // numbers are the ones starting with 'P'.
        QTest::newRow("bank numbers") << "CHAR_LENGTH(BGNUMMER) = 10 AND BGNUMMER NOT STARTING WITH 'P'";
        QTest::newRow("each payment period") << "BETAALPER = 'M'";
        QTest::newRow("cash payers") << "BETAALWIJZE = 'K'";
        QTest::newRow("federation members") << "BONDSLID <> 0";
        QTest::newRow("own contribution") << "CONTRIBUTIE > 0";
    }
    void clubIsVaried()
    {
        QFETCH(QString, condition);
        QVERIFY(QueryValue(club().connection(), "SELECT COUNT(*) FROM LEDEN WHERE " + condition).toInt() > 0);
    }

    // Each stored account number must pass CheckAccountNumber and must already be in the form
    // NormaliseAccountNumber gives, once trimmed. E-mail addresses and postcodes must pass the
    // program's validators, and no name may be blank.
    void valuesPassTheProgramsChecks()
    {
        ScriptedPrompter prompter;
        QSqlQuery query = club().connection().query();
        QVERIFY(query.exec("SELECT BGNUMMER, EMAIL, POSTCODE, NAAM FROM LEDEN"));
        int rows = 0;
        while (query.next()) {
            ++rows;
            QVERIFY2(CheckAccountNumber(query.value(0).toString()), qPrintable(query.value(0).toString()));
            QVERIFY2(NormaliseAccountNumber(query.value(0).toString()).trimmed() == query.value(0).toString(),
                     qPrintable(query.value(0).toString()));
            QVERIFY2(IsValidEmail(query.value(1).toString()), qPrintable(query.value(1).toString()));
            QVERIFY2(IsValidPostcode(query.value(2).toString()), qPrintable(query.value(2).toString()));
            QVERIFY(!query.value(3).toString().trimmed().isEmpty());
        }
        QCOMPARE(rows, 500);
        // The prompter must have recorded no text, so none of the checks above asked or told the
        // user anything.
        QVERIFY(prompter.texts().isEmpty());
        // The postcode table knows the demo's places.
        QVERIFY(QueryValue(club().connection(), "SELECT COUNT(*) FROM PCTABEL").toInt() > 0);
    }

    // Two generations with the same options must give identical members in the same order, and a
    // different seed must give a different list.
    void sameSeedSameClub()
    {
        DemoClubOptions options;
        options.members = 200;
        options.seed = 42;
        // Fixing today removes the run date from the inputs of every generation compared here.
        options.today = QDate(2024, 6, 15);
        const auto names = [](const std::vector<MemberRow> &members) {
            QStringList all;
            for (const MemberRow &member : members)
                all << member.text(Lid::NAAM) + member.text(Lid::POSTCODE) + member[Lid::GEBOREN].toString();
            return all;
        };
        const QStringList first = names(GenerateDemoMembers(options, 1));
        QCOMPARE(first.size(), 200);
        QCOMPARE(names(GenerateDemoMembers(options, 1)), first);
        options.seed = 43;
        QVERIFY(names(GenerateDemoMembers(options, 1)) != first);
    }

    void commandLine()
    {
        QTemporaryDir folder;
        const QString iniPath = folder.filePath("Quorix.ini");
        const QString database = TestDatabase::copyTemplateTo(folder.filePath("club.fdb"));
        const CliRun help = RunQuorixCli(iniPath, {"demo", "--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.output.contains("--members"));

        // A successful fill reports the number of members written, here "40 leden".
        const CliRun filled = RunQuorixCli(iniPath, {"demo", "--members", "40", "--seed", "3", "--database", database});
        QCOMPARE(filled.exitCode, 0);
        QVERIFY2(filled.output.contains("40 leden"), qPrintable(filled.output + filled.errors));

        // A second run into the same database is refused with exit code 1 because it already holds
        // 40 members. This refusal happens even without --members.
        const CliRun again = RunQuorixCli(iniPath, {"demo", "--database", database});
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.errors.contains("bevat al 40 leden"), qPrintable(again.errors));

        const CliRun wrong = RunQuorixCli(iniPath, {"demo", "--members", "veel", "--database", database});
        // A non-numeric --members value is a usage error with exit code 2, distinct from the
        // refusal above.
        QCOMPARE(wrong.exitCode, 2);
    }

    // A relative Database= in the INI file names a file beside the INI file,
    // wherever the command is started from.
    void commandLineTakesARelativeDatabaseFromTheIniFolder()
    {
        QTemporaryDir folder;
        const QString iniPath = folder.filePath("Quorix.ini");
        TestDatabase::copyTemplateTo(folder.filePath("club.fdb"));
        QFile ini(iniPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The INI file names the database relative to its own folder, and the run below passes no
        // --database option.
        ini.write("[Database]\r\nDatabase=club.fdb\r\n");
        ini.close();

        const CliRun filled = RunQuorixCli(iniPath, {"demo", "--members", "5"});
        QVERIFY2(filled.exitCode == 0, qPrintable(filled.output + filled.errors));
        QVERIFY2(filled.output.contains("5 leden"), qPrintable(filled.output + filled.errors));
    }

    void cleanupTestCase() { clubDatabase.reset(); }

private:
    // Builds the shared club on first use. A failed fill or a member count other than 500 aborts
    // the whole run through qFatal, because every test reading the club would otherwise check a
    // wrong database.
    TestDatabase &club()
    {
        if (!clubDatabase) {
            clubDatabase = std::make_unique<TestDatabase>();
            DemoClubOptions options;
            options.members = 500;
            options.seed = 11;
            DemoClubResult result;
            QString error;
            if (!FillDemoClub(clubDatabase->connection(), options, &result, &error))
                qFatal("demo club: %s", qPrintable(error));
            if (result.members != 500)
                qFatal("demo club has %d members", result.members);
        }
        return *clubDatabase;
    }

    // Stays null until club() is first called, and is reset in cleanupTestCase.
    std::unique_ptr<TestDatabase> clubDatabase;
};

QTEST_MAIN(TestDemoClub)
#include "tst_democlub.moc"
