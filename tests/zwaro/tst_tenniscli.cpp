// quorix-cli tennis-export and tennis-import on a demo club: the export file
// of the changed members, and a return file made from it that updates them.
// Both commands load the plug-in "/libzwaro.so" from the program folder.
#include "CliRunner.h"
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// True only when the file opens and every byte is written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

int countIn(const QString &output, const QString &what)
{
    // For output containing "57 records geexporteerd" and what "geexporteerd" this returns 57; it
    // returns -1 when the phrase is absent.
    const QRegularExpressionMatch match = QRegularExpression("(\\d+) records " + what).match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The eight-digit federation numbers whose digits, weighted 1, 2, 3 ... from
// the right, add up to a multiple of 11.
QStringList federationNumbers(int count)
{
    QStringList numbers;
    // The search starts at 20000000, whose weighted sum is 2×8 = 16; the first match is 20000006,
    // since 16 + 6 = 22.
    for (int number = 20000000; numbers.size() < count; ++number) {
        const QString digits = QString::number(number);
        int sum = 0;
        for (int i = 0; i < digits.size(); ++i)
            sum += (i + 1) * digits[digits.size() - 1 - i].digitValue();
        if (sum % 11 == 0)
            numbers << digits;
    }
    return numbers;
}

// The federation's confirmation (code 5) of each exported member, with the
// federation number it gave.
QByteArray returnFileFor(const QByteArray &exportFile, QStringList *numbers)
{
    const QList<QByteArray> lines = exportFile.split('\n');
    QByteArray returned;
    *numbers = federationNumbers(int(lines.size()));
    int n = 0;
    for (QByteArray line : lines) {
        // Splitting on '\n' leaves the '\r' of each CRLF at the line's end.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const auto field = [&line](int position, int width) {
            // Positions are 1-based as in the fixed-width layout, hence position - 1 for mid.
            return QString::fromLatin1(line.mid(position - 1, width)).trimmed();
        };
        // M becomes 1 and V becomes 2; any other value leaves the field empty.
        const QString gender = field(160, 1) == "M" ? "1" : field(160, 1) == "V" ? "2" : "";
        // 23 empty fields, of which only those set below carry data; they are joined with tabs and
        // ended with CRLF.
        QStringList fields(23);
        fields[0] = field(1, 5);
        fields[1] = numbers->at(n++);
        fields[2] = "5";
        fields[3] = field(15, 25);
        fields[6] = field(65, 8);
        fields[8] = field(98, 5);
        fields[9] = field(103, 5);
        fields[10] = field(108, 6);
        fields[11] = field(114, 25);
        fields[17] = gender;
        fields[18] = field(161, 8);
        fields[22] = field(182, 6);
        returned += fields.join('\t').toLatin1() + "\r\n";
    }
    // Keeps exactly the numbers handed out, so the caller's IN list matches the returned lines.
    numbers->resize(n);
    return returned;
}

} // namespace

class TestTennisCli : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    QString iniPath;
    QString database;

    // Opens a separate connection named "check" for each query and closes it again, so no
    // connection from the test stays open while the CLI runs.
    QVariant value(const QString &sql)
    {
        Connection connection("check");
        ConnectionParams params;
        params.database = database;
        if (!connection.open(params))
            return QVariant();
        const QVariant result = QueryValue(connection, sql);
        connection.close();
        return result;
    }

private slots:
    void initTestCase()
    {
        // A template copy in the test's own folder; the INI written next names it and sets
        // BondsNummer 1234.
        database = TestDatabase::copyTemplateTo(folder.filePath("club.fdb"));
        iniPath = folder.filePath("Quorix.ini");
        QVERIFY(writeFile(iniPath, QStringLiteral("[Bond]\nBondsNaam=Zwaro\nBondsNummer=1234\n[Database]\n"
                                                  "Database=%1\n")
                                       .arg(database)
                                       .toUtf8()));
        // The demo command fills the club with 60 members before any test runs.
        const CliRun demo = RunQuorixCli(iniPath, {"demo", "--members", "60"});
        QVERIFY2(demo.exitCode == 0, qPrintable(demo.errors));
    }

    void exportThenImportUpdatesTheChangedMembers()
    {
        // The test expects the export to consider exactly these rows: exported plus rejected must
        // equal this count.
        const int changed = value("SELECT COUNT(*) FROM LEDEN WHERE GEWIJZIGD IN (1, 2, 3) OR "
                                  "(GEWIJZIGD = -1 AND BONDSLID = -1)")
                                .toInt();
        QVERIFY(changed > 0);
        const QString out = folder.filePath("uit");
        QVERIFY(QDir().mkpath(out));
        const CliRun exported = RunQuorixCli(iniPath, {"tennis-export", "--directory", out});
        QVERIFY2(exported.exitCode == 0, qPrintable(exported.errors));
        const int written = countIn(exported.output, "geexporteerd");
        QVERIFY2(written > 0, qPrintable(exported.output));
        QCOMPARE(written + countIn(exported.output, "afgekeurd"), changed);

        // Each line split on '\n' keeps its '\r', so 188 bytes include it; an empty piece follows
        // the last CRLF.
        QFile file(QDir(out).filePath("Exp01234.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // One CRLF per exported member.
        QCOMPARE(bytes.count("\r\n"), written);
        for (const QByteArray &line : bytes.split('\n'))
            QVERIFY(line.isEmpty() || line.size() == 188);

        QStringList numbers;
        const QString returned = folder.filePath("Ret01234.txt");
        QVERIFY(writeFile(returned, returnFileFor(bytes, &numbers)));
        const CliRun imported = RunQuorixCli(iniPath, {"tennis-import", returned});
        QVERIFY2(imported.exitCode == 0, qPrintable(imported.errors + imported.output));
        // A name the file cannot hold (a dotless i, written as "i") comes back
        // unknown; every other member is found and updated.
        const int processed = countIn(imported.output, "verwerkt");
        // Up to two members may come back unknown and be rejected.
        QVERIFY(processed >= written - 2);
        QCOMPARE(processed + countIn(imported.output, "afgekeurd"), written);
        // The numbers are joined into an IN list such as ('20000006','…'); every processed member
        // should now be unchanged, a member and hold one of them.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM LEDEN WHERE GEWIJZIGD = 0 AND BONDSLID = -1 AND "
                                      "BONDSNUMMER IN ('%1')")
                           .arg(numbers.join("','")))
                     .toInt(),
                 processed);

        // Handled: the next export finds only the members the return missed.
        const CliRun again = RunQuorixCli(iniPath, {"tennis-export", "--directory", out});
        QCOMPARE(again.exitCode, 0);
        // Only the members the return missed are still marked changed, so the second export writes
        // written - processed records.
        QCOMPARE(countIn(again.output, "geexporteerd"), written - processed);
    }

    void failuresEndWithTheReasonAndStatus1()
    {
        const CliRun missingFile = RunQuorixCli(iniPath, {"tennis-import", folder.filePath("weg.txt")});
        // A missing file or folder ends with status 1 and the reason on standard error.
        QCOMPARE(missingFile.exitCode, 1);
        QVERIFY2(missingFile.errors.contains("kan niet worden geopend"), qPrintable(missingFile.errors));
        const CliRun missingFolder = RunQuorixCli(iniPath, {"tennis-export", "--directory", folder.filePath("weg")});
        QCOMPARE(missingFolder.exitCode, 1);
        QVERIFY2(missingFolder.errors.contains("bestaat niet"), qPrintable(missingFolder.errors));
        // tennis-import without a file argument ends with status 2.
        QCOMPARE(RunQuorixCli(iniPath, {"tennis-import"}).exitCode, 2);
    }
};

// Runs the tests with a QCoreApplication only, with no GUI.
QTEST_GUILESS_MAIN(TestTennisCli)
#include "tst_tenniscli.moc"
