/*
 * Exercises the DBF member import end to end on files written with DbfWriter. TdmImport::run reads
 * a file through a mapping of DBF fields onto LEDEN fields, normalises member numbers, postcodes
 * and house numbers, fills defaults and groups members at one address into a household. The tests
 * also check that a failing record leaves LEDEN empty, that blank numbers are filled in, which DBF
 * types fit which member fields, which mappings are complete, how a mapping file is read and that
 * the command-line tool imports only into an empty database.
 */
#include "conversion/DmImport.h"
#include "shared/DbfWriter.h"

#include "TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// One member row for writeMemberFile; an invalid geboren leaves the date field unwritten and
// gemerkt goes into the logical field.
struct Person
{
    QString lidnr, naam, straat, nummer, postcode, plaats;
    QDate geboren;
    bool gemerkt = false;
};

// An ANSI member file of another program, as clubs bring them.
QString writeMemberFile(const QString &path, const QList<Person> &people)
{
    // Builds a ten-field windows-1252 file that also holds a numeric amount with two decimals and
    // a memo; the first failing writer call returns its error and stops.
    DbfWriter writer(path, "windows-1252");
    QString error;
    if (!writer.create({{QStringLiteral("NR"), 'C', 8, 0},
                        {QStringLiteral("ACHTERNAAM"), 'C', 28, 0},
                        {QStringLiteral("ADRES"), 'C', 22, 0},
                        {QStringLiteral("HUISNR"), 'C', 8, 0},
                        {QStringLiteral("PC"), 'C', 7, 0},
                        {QStringLiteral("WOONPLAATS"), 'C', 19, 0},
                        {QStringLiteral("GEBDAT"), 'D', 8, 0},
                        {QStringLiteral("MERK"), 'L', 1, 0},
                        {QStringLiteral("CONTRIB"), 'N', 8, 2},
                        {QStringLiteral("NOTITIE"), 'M', 10, 0}},
                       &error))
        return error;
    for (const Person &p : people) {
        writer.beginRecord();
        // Every record gets contribution 45.50 and the memo "Notitie van " plus the name; the
        // chain stops at the first call that fails.
        if (!writer.setText(0, p.lidnr, &error) || !writer.setText(1, p.naam, &error) ||
            !writer.setText(2, p.straat, &error) || !writer.setText(3, p.nummer, &error) ||
            !writer.setText(4, p.postcode, &error) || !writer.setText(5, p.plaats, &error) ||
            !writer.setNumber(8, QStringLiteral("45.50"), &error) ||
            !writer.setMemo(9, QStringLiteral("Notitie van ") + p.naam, &error))
            return error;
        // Skipping an invalid date keeps the field empty, which the test for member 13 reads back
        // as a null GEBOREN.
        if (p.geboren.isValid())
            writer.setDate(6, p.geboren);
        writer.setLogical(7, p.gemerkt);
        if (!writer.endRecord(&error))
            return error;
    }
    writer.commit(&error);
    return error;
}

// The order of the pairs matters: aMappingNeedsTheAddressFields removes index 5 (WOONPLAATS to
// PLAATS) and index 6 (GEBDAT), and changes index 3 (HUISNR) and index 0 (NR).
const ImportMapping fullMapping{{QStringLiteral("NR"), QStringLiteral("LIDNR")},
                                {QStringLiteral("ACHTERNAAM"), QStringLiteral("NAAM")},
                                {QStringLiteral("ADRES"), QStringLiteral("STRAAT")},
                                {QStringLiteral("HUISNR"), QStringLiteral("NUMMER")},
                                {QStringLiteral("PC"), QStringLiteral("POSTCODE")},
                                {QStringLiteral("WOONPLAATS"), QStringLiteral("PLAATS")},
                                {QStringLiteral("GEBDAT"), QStringLiteral("GEBOREN")},
                                {QStringLiteral("MERK"), QStringLiteral("GEMERKT")},
                                {QStringLiteral("CONTRIB"), QStringLiteral("CONTRIBUTIE")},
                                {QStringLiteral("NOTITIE"), QStringLiteral("MEMO")}};

// Three members live at Dorpsstraat 12a written as "12a", "12 A" and "12-a", with the postcode
// both with and without a space; the fourth lives at number 14. The first number has a leading
// space and a lower-case letter.
const QList<Person> household{
    {QStringLiteral(" 12a"), QStringLiteral("Jansen"), QStringLiteral("Dorpsstraat"), QStringLiteral("12a"),
     QStringLiteral("1234AB"), QStringLiteral("Ede"), QDate(1970, 5, 1), true},
    {QStringLiteral("13"), QStringLiteral("Jansen-Bökkers"), QStringLiteral("Dorpsstraat"), QStringLiteral("12 A"),
     QStringLiteral("1234 AB"), QStringLiteral("Ede"), QDate(), false},
    {QStringLiteral("14"), QStringLiteral("Jansen"), QStringLiteral("Dorpsstraat"), QStringLiteral("12-a"),
     QStringLiteral("1234AB"), QStringLiteral("Ede"), QDate(2001, 1, 2), false},
    {QStringLiteral("15"), QStringLiteral("Buurman"), QStringLiteral("Dorpsstraat"), QStringLiteral("14"),
     QStringLiteral("1234AB"), QStringLiteral("Ede"), QDate(), false}};

// Binds name as the single parameter of sql, so one query text serves every member.
QVariant valueOf(Connection &connection, const QString &sql, const QString &name)
{
    return QueryValue(connection, sql, {name});
}

} // namespace

class TestDbfImport : public QObject
{
    Q_OBJECT

private slots:
    void importsEveryRecordWithItsHousehold();
    void aFailingRecordLeavesTheMemberTableEmpty();
    void membersWithoutANumberGetTheNextOne();
    void theTypeTestFollowsTheMemberFields_data();
    void theTypeTestFollowsTheMemberFields();
    void aMappingNeedsTheAddressFields();
    void readsAMappingFile();
    void theCommandLineImportsOnceIntoAnEmptyDatabase();

private:
    QTemporaryDir dir;
};

void TestDbfImport::importsEveryRecordWithItsHousehold()
{
    TestDatabase db;
    const QString file = dir.filePath(QStringLiteral("leden.dbf"));
    QCOMPARE(writeMemberFile(file, household), QString());
    TdmImport import(db.connection());
    const ImportResult result = import.run(file, fullMapping);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.imported, 4);

    Connection &c = db.connection();
    const QString byName = QStringLiteral("SELECT %1 FROM LEDEN WHERE LIDNR = ?");
    // Member numbers are stored upper-cased and right-aligned in ten characters: " 12a" becomes
    // seven spaces and "12A".
    const QString first = QStringLiteral("       12A");
    QCOMPARE(valueOf(c, byName.arg(QStringLiteral("POSTCODE")), first).toString(), QStringLiteral("1234 AB"));
    // "12a" is split into house number 12 and the addition "a".
    QCOMPARE(valueOf(c, byName.arg(QStringLiteral("HUISNUMMER")), first).toInt(), 12);
    QCOMPARE(valueOf(c, byName.arg(QStringLiteral("TOEVOEGING")), first).toString(), QStringLiteral("a"));
    QCOMPARE(valueOf(c, byName.arg(QStringLiteral("GEBOREN")), first).toDate(), QDate(1970, 5, 1));
    // A true logical field is stored as -1.
    QCOMPARE(valueOf(c, byName.arg(QStringLiteral("GEMERKT")), first).toInt(), -1);
    QCOMPARE(valueOf(c, byName.arg(QStringLiteral("CONTRIBUTIE")), first).toDouble(), 45.5);
    QCOMPARE(valueOf(c, byName.arg(QStringLiteral("MEMO")), first).toString(), QStringLiteral("Notitie van Jansen"));
    // BETAALWIJZE and BETAALPER are not in the file, so these values come from the import itself.
    QCOMPARE(valueOf(c, byName.arg(QStringLiteral("BETAALWIJZE")), first).toString(), QStringLiteral("A"));
    QCOMPARE(valueOf(c, byName.arg(QStringLiteral("BETAALPER")), first).toString(), QStringLiteral("J"));
    // A date the file does not fill stays empty: no member looks cancelled.
    QVERIFY(valueOf(c, byName.arg(QStringLiteral("OPZEGDATUM")), first).isNull());
    QVERIFY(valueOf(c, byName.arg(QStringLiteral("GEBOREN")), QStringLiteral("        13")).isNull());
    QCOMPARE(valueOf(c, byName.arg(QStringLiteral("NAAM")), QStringLiteral("        13")).toString(),
             QStringLiteral("Jansen-Bökkers"));
    // Three at number 12a share one household, the neighbour at 14 has his own.
    QCOMPARE(QueryValue(c, QStringLiteral("SELECT LIST(TRIM(LIDNR) || ':' || HOOFDBEW || '/' || MEDEBEW, ' ') FROM "
                                          "(SELECT LIDNR, HOOFDBEW, MEDEBEW FROM LEDEN ORDER BY LIDNR)"))
                 .toString(),
             QStringLiteral("13:0/-1 14:0/-1 15:-1/-1 12A:-1/-1"));
}

void TestDbfImport::aFailingRecordLeavesTheMemberTableEmpty()
{
    TestDatabase db;
    const QString file = dir.filePath(QStringLiteral("dubbel.dbf"));
    QList<Person> people = household;
    // The third record now repeats number 13, so inserting it fails.
    people[2].lidnr = QStringLiteral("13"); // the number of the second member again
    QCOMPARE(writeMemberFile(file, people), QString());
    TdmImport import(db.connection());
    const ImportResult result = import.run(file, fullMapping);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("Record 3")), qPrintable(result.error));
    // The error names the failing record and no row of the first two remains, so the whole import
    // is undone.
    QCOMPARE(QueryValue(db.connection(), QStringLiteral("SELECT COUNT(*) FROM LEDEN")).toInt(), 0);
}

void TestDbfImport::membersWithoutANumberGetTheNextOne()
{
    TestDatabase db;
    const QString file = dir.filePath(QStringLiteral("zondernummer.dbf"));
    QList<Person> people = household;
    people[0].lidnr = QStringLiteral("20");
    people[1].lidnr.clear();
    people[3].lidnr.clear();
    QCOMPARE(writeMemberFile(file, people), QString());
    TdmImport import(db.connection());
    const ImportResult result = import.run(file, fullMapping);
    QVERIFY2(result.ok, qPrintable(result.error));
    // In RECORD_ID order the numbers are 20, blank, 14, blank: the first blank gets 21, and the
    // last gets 22 rather than 15, so a blank follows the highest number used so far, not the
    // previous record.
    QCOMPARE(QueryValue(db.connection(), QStringLiteral("SELECT LIST(TRIM(LIDNR), ' ') FROM "
                                                        "(SELECT LIDNR FROM LEDEN ORDER BY RECORD_ID)"))
                 .toString(),
             QStringLiteral("20 21 14 22"));
}

void TestDbfImport::theTypeTestFollowsTheMemberFields_data()
{
    // Each row pairs a DBF field type with a member field and whether the import accepts it; 'N'
    // fits both an amount and a house number while 'I' does not fit an amount.
    QTest::addColumn<char>("dbfType");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("fits");
    QTest::newRow("text on a name") << 'C' << QStringLiteral("NAAM") << true;
    QTest::newRow("text on a birth date") << 'C' << QStringLiteral("GEBOREN") << false;
    QTest::newRow("date on a birth date") << 'D' << QStringLiteral("GEBOREN") << true;
    QTest::newRow("date on a name") << 'D' << QStringLiteral("NAAM") << false;
    QTest::newRow("logical on a flag") << 'L' << QStringLiteral("GEMERKT") << true;
    QTest::newRow("number on an amount") << 'N' << QStringLiteral("CONTRIBUTIE") << true;
    QTest::newRow("number on a house number") << 'N' << QStringLiteral("HUISNUMMER") << true;
    QTest::newRow("integer on an amount") << 'I' << QStringLiteral("CONTRIBUTIE") << false;
    QTest::newRow("memo on the memo") << 'M' << QStringLiteral("MEMO") << true;
    QTest::newRow("memo on a name") << 'M' << QStringLiteral("NAAM") << false;
    QTest::newRow("date on extra date 9") << 'D' << QStringLiteral("EXTRA9") << true;
    QTest::newRow("date on extra date 20") << 'D' << QStringLiteral("EXTRA20") << true;
    QTest::newRow("text on extra text 6") << 'C' << QStringLiteral("EXTRA6") << true;
    QTest::newRow("text on extra text 16") << 'C' << QStringLiteral("EXTRA16") << true;
}

void TestDbfImport::theTypeTestFollowsTheMemberFields()
{
    QFETCH(char, dbfType);
    QFETCH(QString, target);
    QFETCH(bool, fits);
    TestDatabase db;
    const QList<ImportTarget> targets = ImportTargets(db.connection());
    QCOMPARE(targets.first().name, QStringLiteral("LIDNR"));
    // The target list starts at LIDNR and holds 36 member fields plus 20 extra fields, which the
    // EXTRA rows of the data reach.
    QCOMPARE(targets.size(), 36 + 20);
    auto found = std::find_if(targets.begin(), targets.end(), [&](const ImportTarget &t) { return t.name == target; });
    QVERIFY(found != targets.end());
    QCOMPARE(ImportTypeFits(dbfType, found->kind), fits);
}

void TestDbfImport::aMappingNeedsTheAddressFields()
{
    // Removing index 5 drops PLAATS and makes the mapping incomplete; sending HUISNR to HUISNUMMER
    // instead of NUMMER still counts as complete.
    QVERIFY(ImportMappingComplete(fullMapping));
    ImportMapping withoutPlace = fullMapping;
    withoutPlace.removeAt(5);
    QVERIFY(!ImportMappingComplete(withoutPlace));
    ImportMapping withHouseNumber = fullMapping;
    withHouseNumber[3].second = QStringLiteral("HUISNUMMER");
    QVERIFY(ImportMappingComplete(withHouseNumber));

    TestDatabase db;
    const QString file = dir.filePath(QStringLiteral("onvolledig.dbf"));
    QCOMPARE(writeMemberFile(file, household), QString());
    const ImportResult result = TdmImport(db.connection()).run(file, withoutPlace);
    QVERIFY(!result.ok);
    QVERIFY(result.error.contains(QStringLiteral("PLAATS")));
    ImportMapping wrongType = fullMapping;
    // NR is sent onto the date GEBOREN and the GEBDAT pair at index 6 is removed, so GEBOREN has
    // only NR mapped onto it and the run is refused for the type.
    wrongType[0].second = QStringLiteral("GEBOREN");
    wrongType.removeAt(6);
    const ImportResult refused = TdmImport(db.connection()).run(file, wrongType);
    QVERIFY(refused.error.contains(ImportTypeMismatchText()));
    // Neither refused run writes a member row.
    QCOMPARE(QueryValue(db.connection(), QStringLiteral("SELECT COUNT(*) FROM LEDEN")).toInt(), 0);
}

void TestDbfImport::readsAMappingFile()
{
    const QString path = dir.filePath(QStringLiteral("koppeling.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file holds a comment, a mapping with a lower-case target, a blank line and a line padded
    // with spaces; only the two mappings come back, trimmed and with the target upper-cased.
    file.write("# dbfveld=LEDENVELD\nACHTERNAAM=naam\n\n PC = POSTCODE \n");
    file.close();
    ImportMapping mapping;
    QString error;
    QVERIFY2(ReadImportMappingFile(path, &mapping, &error), qPrintable(error));
    QCOMPARE(mapping, ImportMapping({{QStringLiteral("ACHTERNAAM"), QStringLiteral("NAAM")},
                                     {QStringLiteral("PC"), QStringLiteral("POSTCODE")}}));
    QVERIFY(file.open(QIODevice::Append));
    file.write("zonder gelijkteken\n");
    file.close();
    mapping.clear();
    QVERIFY(!ReadImportMappingFile(path, &mapping, &error));
    // The appended line is the fifth of the file, so the reported line number counts the comment
    // and blank lines too.
    QVERIFY(error.contains(QStringLiteral("Regel 5")));
}

void TestDbfImport::theCommandLineImportsOnceIntoAnEmptyDatabase()
{
    TestDatabase db;
    // The database file is closed so the command-line process can open it, and reopened at the end
    // to count the rows.
    db.close();
    const QString file = dir.filePath(QStringLiteral("cli.dbf"));
    QCOMPARE(writeMemberFile(file, household), QString());
    const QString mapFile = dir.filePath(QStringLiteral("cli.map"));
    QFile map(mapFile);
    QVERIFY(map.open(QIODevice::WriteOnly));
    // The mapping file repeats fullMapping as one "field=target" line per pair.
    for (const auto &[field, target] : fullMapping)
        map.write((field + QLatin1Char('=') + target + QLatin1Char('\n')).toUtf8());
    map.close();

    auto run = [&]() {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QUORIX_INI is pointed at a file in the scratch folder so the process does not read the
        // user's settings file.
        environment.insert(QStringLiteral("QUORIX_INI"), TestDatabase::scratchFolder() + QStringLiteral("/none.ini"));
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("QUORIX_BIN_DIR") + "/quorix-cli",
                      {QStringLiteral("dbf-import"), file, QStringLiteral("--map"), mapFile,
                       QStringLiteral("--database"), db.path()});
        // The process gets up to 120000 ms, two minutes, and standard output and error are joined
        // into one text for the checks.
        process.waitForFinished(120000);
        return qMakePair(process.exitCode(),
                         QString::fromLocal8Bit(process.readAllStandardOutput() + process.readAllStandardError()));
    };
    const auto first = run();
    QVERIFY2(first.first == 0, qPrintable(first.second));
    QVERIFY(first.second.contains(QStringLiteral("Er zijn 4 records overgenomen.")));
    // A second run into the now filled database must exit with code 1, say the database is not
    // empty and leave the four members.
    const auto second = run();
    QCOMPARE(second.first, 1);
    QVERIFY2(second.second.contains(QStringLiteral("De database is niet leeg")), qPrintable(second.second));
    QVERIFY(db.reopen());
    QCOMPARE(QueryValue(db.connection(), QStringLiteral("SELECT COUNT(*) FROM LEDEN")).toInt(), 4);
}

QTEST_GUILESS_MAIN(TestDbfImport)
#include "tst_dbfimport.moc"
