/*
 * Runs the command-line tool through RunQuorixCli and checks its exit codes, its output and what
 * it changed in a club database. The tests share one temporary folder, ini path and database.
 * bulkCommandsWorkOnAStoredSelection creates them, and the refusal rows then run against the same
 * file, relying on Qt Test running slots in declaration order. Between runs the database is read
 * and changed through short-lived connections of the test's own, so no connection stays open while
 * a command works on the file.
 */
#include "CliRunner.h"
#include "TestDatabase.h"

#include "shared/Connection.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A value read from the club database while no command has it open.
QVariant valueIn(const QString &database, const QString &sql)
{
    // Returns an invalid value when the database cannot be opened; the inner block ends the
    // connection before the value is returned.
    QVariant value;
    {
        Connection connection(QStringLiteral("check"));
        ConnectionParams params;
        params.database = database;
        if (!connection.open(params))
            return value;
        value = QueryValue(connection, sql);
        connection.close();
    }
    return value;
}

bool runIn(const QString &database, const QString &sql)
{
    // Returns false when either the open or the statement fails; the connection is closed either
    // way.
    Connection connection(QStringLiteral("setup"));
    ConnectionParams params;
    params.database = database;
    const bool ok = connection.open(params) && RunStatement(connection, sql);
    connection.close();
    return ok;
}

} // namespace

class TestSelectionCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void bulkCommandsWorkOnAStoredSelection();
    void commandsRefuseWhatTheyCannotDo_data();
    void commandsRefuseWhatTheyCannotDo();
    void helpIsInDutch();

private:
    // Set by bulkCommandsWorkOnAStoredSelection; the later tests reuse the folder, ini and
    // database it made.
    QTemporaryDir folder;
    QString database;
    QString ini;
};

void TestSelectionCommandLine::bulkCommandsWorkOnAStoredSelection()
{
    ini = folder.filePath(QStringLiteral("Quorix.ini"));
    database = TestDatabase::copyTemplateTo(folder.filePath(QStringLiteral("club.fdb")));
    // Fills the copy with a demo club of 40 members through the tool itself.
    QCOMPARE(RunQuorixCli(ini, {"demo", "--members", "40", "--database", database}).exitCode, 0);
    // Stores selection 90 with HUISNUMMER < 20 on the member file. The expected count adds
    // HISTORIE = 0, which matches the counts the commands report.
    QVERIFY(runIn(database, "INSERT INTO SELECTIE (SEL_ID, OMSCHR, EXPRESSIE1, BESTAND, SYSTEM) "
                            "VALUES (90, 'Lage nummers', 'HUISNUMMER < 20', 'Leden', 0)"));
    const QString low = QStringLiteral("HUISNUMMER < 20 AND HISTORIE = 0");
    const int selected = valueIn(database, "SELECT COUNT(*) FROM LEDEN WHERE " + low).toInt();
    // More than two matches keeps the later counts from passing on an empty or near-empty
    // selection.
    QVERIFY(selected > 2);
    // The name is given in lower case and still found, and the output prints it as stored.
    const QStringList on{"--selection", "lage nummers", "--database", database};

    CliRun run = RunQuorixCli(ini, QStringList{"count"} + on);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(run.output, QString("Lage nummers\nAantal getelde records: %1\n").arg(selected));

    run = RunQuorixCli(ini, QStringList{"mark"} + on);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(valueIn(database, "SELECT COUNT(*) FROM LEDEN WHERE GEMERKT <> 0 AND " + low).toInt(), selected);
    run = RunQuorixCli(ini, QStringList{"mark", "--clear"} + on);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QCOMPARE(valueIn(database, "SELECT COUNT(*) FROM LEDEN WHERE GEMERKT <> 0 AND " + low).toInt(), 0);

    // Every member starts at A, so the count of K shows exactly what the change touched; the value
    // Kas is stored as K.
    QVERIFY(runIn(database, "UPDATE LEDEN SET BETAALWIJZE = 'A'"));
    // A dry run reports the same count but writes nothing.
    run = RunQuorixCli(ini, QStringList{"change", "--field", "Betaalwijze", "--value", "Kas", "--dry-run"} + on);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.output.contains(QString("Aantal verwerkte records: %1").arg(selected)));
    QCOMPARE(valueIn(database, "SELECT COUNT(*) FROM LEDEN WHERE BETAALWIJZE = 'K'").toInt(), 0);
    run = RunQuorixCli(ini, QStringList{"change", "--field", "Betaalwijze", "--value", "Kas"} + on);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.output.startsWith("Collectief wijzigen van Betaalwijze in de waarde Kas\n"));
    QCOMPARE(valueIn(database, "SELECT COUNT(*) FROM LEDEN WHERE BETAALWIJZE = 'K'").toInt(), selected);

    // The date is given as dd-mm-yyyy and stored as 2030-12-31. The last check requires that no
    // cancelled member is both in history and left with a debt.
    run = RunQuorixCli(ini, QStringList{"cancel", "--date", "31-12-2030", "--history"} + on);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));
    QVERIFY(run.output.contains(QString("Opzeggingen : %1").arg(selected)));
    QCOMPARE(valueIn(database, "SELECT COUNT(*) FROM LEDEN WHERE OPZEGDATUM = '2030-12-31'").toInt(), selected);
    QCOMPARE(valueIn(database, "SELECT COUNT(*) FROM LEDEN WHERE OPZEGDATUM = '2030-12-31' AND HISTORIE <> 0 "
                               "AND COALESCE(DEBET, 0) <> 0")
                 .toInt(),
             0);
}

void TestSelectionCommandLine::commandsRefuseWhatTheyCannotDo_data()
{
    // Usage errors exit with 2 and refused requests with 1; the error column is a fragment
    // searched for in the error output.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("no selection") << QStringList{"count"} << 2 << "gebruik: quorix-cli count";
    QTest::newRow("unknown selection") << QStringList{"count", "--selection", "Geen"} << 1
                                       << "Er is geen ledenselectie Geen.";
    QTest::newRow("member number") << QStringList{"change", "--selection", "1", "--field", "LIDNR", "--value", "9"} << 1
                                   << "Het veld LIDNR kan niet collectief worden gewijzigd.";
    QTest::newRow("no value") << QStringList{"change", "--selection", "1", "--field", "TITEL"} << 2
                              << "gebruik: quorix-cli change";
    QTest::newRow("no date") << QStringList{"cancel", "--selection", "1", "--date", "32-13-2024"} << 2
                             << "32-13-2024 is geen geldige datum";
}

void TestSelectionCommandLine::commandsRefuseWhatTheyCannotDo()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    QVERIFY(!database.isEmpty());
    // A LIST of each member's number, title and cancel date, taken before and after the run, shows
    // that the refused command changed none of them.
    const QVariant before = valueIn(database, "SELECT LIST(LIDNR || COALESCE(TITEL, '') || COALESCE(OPZEGDATUM, '')) "
                                              "FROM LEDEN");
    const CliRun run = RunQuorixCli(ini, arguments + QStringList{"--database", database});
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(error), qPrintable(run.errors));
    QCOMPARE(valueIn(database, "SELECT LIST(LIDNR || COALESCE(TITEL, '') || COALESCE(OPZEGDATUM, '')) FROM LEDEN"),
             before);
}

// A club scripting the commands reads their help; Qt's own headings are
// Dutch too.
void TestSelectionCommandLine::helpIsInDutch()
{
    // Only an ini path in the shared folder is given, with no database.
    const CliRun run = RunQuorixCli(folder.filePath(QStringLiteral("Quorix.ini")), {"count", "--help"});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.output.contains("Gebruik:") && run.output.contains("Opties:"), qPrintable(run.output));
    QVERIFY(run.output.contains("--selection"));
}

QTEST_MAIN(TestSelectionCommandLine)
#include "tst_selectioncommandline.moc"
