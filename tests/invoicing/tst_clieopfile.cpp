/*
 * Checks the ClieOp03 builder for collection and payment files, its ten-digit account hash, the
 * letter template filler and CreateClieOpFile, which writes the files and moves counters in the
 * database. Builder tests pass ClieOpBuildSettings from settings() and rows from row() to
 * BuildClieOpFiles. They compare 50-character records picked out by their five-character code with
 * withCode. CreateClieOpFile tests use one target folder, emptied before each test, and a fresh
 * TestDatabase carrying the licence account, so the disk and sequence counters start empty every
 * time.
 */
#include "TestDatabase.h"

#include "invoicing/ClieOpFile.h"
#include "invoicing/ClieOpLetter.h"
#include "invoicing/ClieOpRecords.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/Procedures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Appears in headers as 140127, and in the header's day-and-sequence field as 14 followed by the
// two-digit sequence.
const QDate today(2027, 1, 14);

QString pad(const QString &record)
{
    // Records are compared after blank padding to 50 characters, as the builder writes them.
    return record.leftJustified(50, u' ');
}

// The defaults give a row for K. Jansen in Amersfoort with both descriptions set and no member
// number. The amount string must parse, because the parse result is dereferenced.
ClieOpRow row(const char *amount, const QString &account, int status = 0, const QString &memberNumber = QString(),
              const QString &name = QStringLiteral("Jansen"), const QString &initials = QStringLiteral("K."),
              const QString &infix = QString(), const QString &place = QStringLiteral("Amersfoort"))
{
    ClieOpRow r;
    r.amount = *Money::parse(QString::fromLatin1(amount));
    r.account = account;
    r.accountHolderStatus = status;
    r.memberNumber = memberNumber;
    r.longDescription = QStringLiteral("Contributie 2027");
    r.shortDescription = QStringLiteral("Contributie");
    r.name = name;
    r.initials = initials;
    r.infix = infix;
    r.place = place;
    return r;
}

ClieOpBuildSettings settings(ClieOpKind kind = ClieOpKind::Collection)
{
    // Collection settings for the worked example: sender INCAS, club account 0123456789,
    // processing date 21 January 2027.
    ClieOpBuildSettings s;
    s.kind = kind;
    s.today = today;
    s.senderId = QStringLiteral("INCAS");
    s.principalAccount = QStringLiteral("0123456789");
    s.description = QStringLiteral("Contributie 2027");
    s.processingDate = QDate(2027, 1, 21);
    s.clubName = QStringLiteral("Sportvereniging De Oefenclub");
    return s;
}

// The records of the only file built, or nothing when the build failed.
QStringList records(const ClieOpBuildSettings &s, const QList<ClieOpRow> &rows)
{
    // A failed build, or one that splits into more than one file, becomes a single "failed: "
    // entry. A comparison then shows the error instead of indexing into an empty list.
    const ClieOpBuildResult result = BuildClieOpFiles(s, rows);
    if (!result.ok || result.files.size() != 1)
        return {QStringLiteral("failed: ") + result.error};
    return result.files.first().records;
}

QStringList withCode(const QStringList &records, const QString &code)
{
    // Keeps the records in file order, so repeated codes such as 0100A can be checked by position.
    QStringList found;
    for (const QString &record : records)
        if (record.startsWith(code))
            found << record;
    return found;
}

bool setSetting(Connection &connection, const QString &category, const QString &name, const QString &value)
{
    // Category and name are sent upper-cased to SP_INSTELLINGEN_UPD, and only the call's success
    // is returned.
    return CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_UPD"), {category.toUpper(), name.toUpper(), value})
        .ok;
}

QString setting(Connection &connection, const QString &category, const QString &name)
{
    // Reads the VWAARDE output. On a fresh database an unset counter comes back empty, which tests
    // use to show it never moved.
    return CallProcedure(connection, QStringLiteral("SP_INSTELLINGEN_GET"), {category.toUpper(), name.toUpper()})
        .outputs.value(QStringLiteral("VWAARDE"))
        .toString();
}

} // namespace

class TestClieOpFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void theWorkedExampleComesOutByteForByte();
    void theTransactionTypeFollowsTheAccountAndItsStatus_data();
    void theTransactionTypeFollowsTheAccountAndItsStatus();
    void referenceAndDescriptionRecords_data();
    void referenceAndDescriptionRecords();
    void rowsOfZeroOrLessAreLeftOut();
    void theHeaderFieldsKeepTheirPositions_data();
    void theHeaderFieldsKeepTheirPositions();
    void theHashStaysWithinTenDigits_data();
    void theHashStaysWithinTenDigits();
    void aRegisteredHolderReplacesTheMembersNameOnAGiroAccount();
    void accentedLettersAreWrittenWithoutAccents_data();
    void accentedLettersAreWrittenWithoutAccents();
    void anAccountThatIsNotTenPositionsRefusesTheFile_data();
    void anAccountThatIsNotTenPositionsRefusesTheFile();
    void aPaymentFilePaysFromTheClubsAccount();
    void recordsOverflowIntoANextFile();
    void theLetterIsFilledOnceFromLeftToRight_data();
    void theLetterIsFilledOnceFromLeftToRight();

    void aProductionFileMovesTheCountersAndATestFileDoesNot();
    void theDaysSecondProductionFileHasSequenceTwo();
    void aFailingCopyMovesNoCounterAndLeavesNoFile();
    void anUnreadableTemplateWritesNothing();
    void aMissingDirectoryOrClubAccountIsRefused();

private:
    ClieOpFileRequest request(bool production);
    // Stands in for the user data location via XDG_DATA_HOME.
    QTemporaryDir data;
    // Destination folder for CreateClieOpFile, emptied in init.
    QTemporaryDir target;
    // Recreated in init, so every test starts with empty counters.
    std::unique_ptr<TestDatabase> database;
};

void TestClieOpFile::initTestCase()
{
    QVERIFY(data.isValid() && target.isValid());
    // Points XDG_DATA_HOME at a temporary folder before any test runs. Anything located through
    // that variable is then written there and discarded with it.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    SetToday(today);
    Ini().vereniging.verenigingsNaam = QStringLiteral("Sportvereniging De Oefenclub");
    Ini().vereniging.vestigingsPlaats = QStringLiteral("Amersfoort");
}

void TestClieOpFile::init()
{
    database = std::make_unique<TestDatabase>();
    // CreateClieOpFile refuses to work without this licence account, as
    // aMissingDirectoryOrClubAccountIsRefused shows.
    QVERIFY(setSetting(database->connection(), QStringLiteral("Licentie"), QStringLiteral("RekNrLic"),
                       QStringLiteral("0123456789")));
    // Entries may be files or folders, since aFailingCopyMovesNoCounterAndLeavesNoFile makes a
    // folder. Both removals are tried on each entry, and whichever does not apply does nothing.
    for (const QString &entry : QDir(target.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        QDir(target.filePath(entry)).removeRecursively();
        QFile::remove(target.filePath(entry));
    }
}

void TestClieOpFile::cleanupTestCase()
{
    // The database is released while the temporary folders still exist; today is cleared for
    // whatever runs next.
    database.reset();
    SetToday(QDate());
}

void TestClieOpFile::theWorkedExampleComesOutByteForByte()
{
    // One giro row with an infix and one bank row, both with right-aligned member numbers.
    const QList<ClieOpRow> rows{row("12.50", QStringLiteral("P001234567"), 0, QStringLiteral("      1234"),
                                    QStringLiteral("Vries"), QStringLiteral("J."), QStringLiteral("de"),
                                    QStringLiteral("Utrecht")),
                                row("7.25", QStringLiteral("0987654321"), 0, QStringLiteral("      5678"))};
    const ClieOpBuildResult result = BuildClieOpFiles(settings(), rows);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.files.size(), 1);
    // The header holds date, CLIEOP03, sender, day 14 plus sequence 01 and duplicate flag 1. The
    // giro row gets type 1002 with name and place records; the bank row gets 1001 without them.
    // The trailer holds total cents in 18 digits, the hash in 10 and the transaction count in 7.
    const QStringList expected{
        QStringLiteral("0001A") + "140127" + "CLIEOP03" + "INCAS" + "1401" + "1",
        QStringLiteral("0010B") + "10" + "0123456789" + "0001" + "EUR",
        QStringLiteral("0020A") + "CONTRIBUTIE 2027",
        QStringLiteral("0030B") + "1" + "210127" + "SPORTVERENIGING DE OEFENCLUB       " + "T",
        QStringLiteral("0100A") + "1002" + "000000001250" + "0001234567" + "0123456789",
        QStringLiteral("0110B") + "J. DE VRIES",
        QStringLiteral("0113B") + "UTRECHT",
        QStringLiteral("0150A") + "LIDNR.      1234",
        QStringLiteral("0160A") + "CONTRIBUTIE 2027",
        QStringLiteral("0100A") + "1001" + "000000000725" + "0987654321" + "0123456789",
        QStringLiteral("0150A") + "LIDNR.      5678",
        QStringLiteral("0160A") + "CONTRIBUTIE 2027",
        QStringLiteral("9990A") + "000000000000001975" + "1235802466" + "0000002",
        QStringLiteral("9999A"),
    };
    QByteArray bytes;
    for (const QString &record : expected)
        bytes += pad(record).toLatin1() + "\r\n";
    QCOMPARE(ClieOpFileBytes(result.files.first().records), bytes);
    // 14 records of 50 characters, each followed by CR LF: 14 × 52 = 728 bytes.
    QCOMPARE(bytes.size(), 14 * 52);
    // Each transaction adds the numeric part of its own account and of the club account: 1234567 +
    // 123456789 + 987654321 + 123456789 = 1235802466. The total is 1250 + 725 = 1975 cents.
    QCOMPARE(result.files.first().hash, 1235802466);
    QCOMPARE(result.files.first().total, Money::fromCents(1975));
}

void TestClieOpFile::theTransactionTypeFollowsTheAccountAndItsStatus_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("nameOnFollowUp");
    QTest::addColumn<QString>("type");
    // Status, duplicate and nameOnFollowUp together choose between 1002 and 1001 for a giro
    // account. Bank accounts give 1001 in both cases listed.
    QTest::newRow("giro, first collection") << "P001234567" << 0 << false << false << "1002";
    QTest::newRow("giro, collected before") << "P001234567" << 1 << false << false << "1001";
    QTest::newRow("giro, collected before, NAWVervolg") << "P001234567" << 2 << false << true << "1002";
    QTest::newRow("giro, duplicate after the first") << "P001234567" << 1 << true << false << "1002";
    QTest::newRow("giro, duplicate of a later one") << "P001234567" << 2 << true << false << "1001";
    QTest::newRow("bank, first collection") << "0987654321" << 0 << false << false << "1001";
    QTest::newRow("bank, NAWVervolg") << "0987654321" << 0 << false << true << "1001";
}

void TestClieOpFile::theTransactionTypeFollowsTheAccountAndItsStatus()
{
    QFETCH(QString, account);
    QFETCH(int, status);
    QFETCH(bool, duplicate);
    QFETCH(bool, nameOnFollowUp);
    QFETCH(QString, type);
    ClieOpBuildSettings s = settings();
    s.duplicate = duplicate;
    s.nameOnFollowUp = nameOnFollowUp;
    const QStringList built = records(s, {row("10.00", account, status)});
    // The transaction type is the four characters after the 0100A code.
    QCOMPARE(withCode(built, QStringLiteral("0100A")).value(0).mid(5, 4), type);
    // Name and place records are expected exactly when the type is 1002.
    const bool nameRecords = type == QLatin1String("1002");
    QCOMPARE(withCode(built, QStringLiteral("0110B")).size(), nameRecords ? 1 : 0);
    QCOMPARE(withCode(built, QStringLiteral("0113B")).size(), nameRecords ? 1 : 0);
    // Header position 28 is the duplicate flag: 2 for a duplicate, otherwise 1.
    QCOMPARE(built.first().mid(28, 1), duplicate ? QStringLiteral("2") : QStringLiteral("1"));
}

void TestClieOpFile::referenceAndDescriptionRecords_data()
{
    QTest::addColumn<QString>("memberNumber");
    QTest::addColumn<QString>("longText");
    QTest::addColumn<QString>("shortText");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("description");
    QTest::newRow("number right-aligned") << "      1234"
                                          << "Contributie 2027"
                                          << "Contr"
                                          << "0150ALIDNR.      1234"
                                          << "0160ACONTRIBUTIE 2027";
    // An all-blank member number gives no 0150A record.
    QTest::newRow("no number, no 0150A") << "          "
                                         << "Contributie 2027"
                                         << "Contr" << QString() << "0160ACONTRIBUTIE 2027";
    // A blank long text falls back to the short text, upper-cased.
    QTest::newRow("short text without long") << "        12"
                                             << "  "
                                             << "Clubblad"
                                             << "0150ALIDNR.        12"
                                             << "0160ACLUBBLAD";
    QTest::newRow("no text, no 0160A") << "        12" << QString() << QString() << "0150ALIDNR.        12"
                                       << QString();
    // The member number is cut to ten characters after LIDNR.; the long text is cut to 32 and
    // upper-cased.
    QTest::newRow("long text cut to 32") << "ABCDEFGHIJKLM" << QString(40, u'x') << QString() << "0150ALIDNR.ABCDEFGHIJ"
                                         << "0160A" + QString(32, u'X');
}

void TestClieOpFile::referenceAndDescriptionRecords()
{
    QFETCH(QString, memberNumber);
    QFETCH(QString, longText);
    QFETCH(QString, shortText);
    QFETCH(QString, reference);
    QFETCH(QString, description);
    ClieOpRow r = row("10.00", QStringLiteral("0987654321"), 0, memberNumber);
    r.longDescription = longText;
    r.shortDescription = shortText;
    const QStringList built = records(settings(), {r});
    QCOMPARE(withCode(built, QStringLiteral("0150A")),
             reference.isEmpty() ? QStringList() : QStringList{pad(reference)});
    QCOMPARE(withCode(built, QStringLiteral("0160A")),
             description.isEmpty() ? QStringList() : QStringList{pad(description)});
}

void TestClieOpFile::rowsOfZeroOrLessAreLeftOut()
{
    const QString bank = QStringLiteral("0987654321");
    // Rows of 0.00 and −3.00 are dropped. The trailer then shows 410 cents and a count of 1,
    // counted from offsets 5 and 33.
    const QStringList built = records(settings(), {row("0.00", bank), row("-3.00", bank), row("4.10", bank)});
    QCOMPARE(withCode(built, QStringLiteral("0100A")).size(), 1);
    QCOMPARE(withCode(built, QStringLiteral("9990A")).value(0).mid(5, 18), QStringLiteral("000000000000000410"));
    QCOMPARE(withCode(built, QStringLiteral("9990A")).value(0).mid(33, 7), QStringLiteral("0000001"));

    // When every row is dropped the build fails with noTransactions set and no file.
    const ClieOpBuildResult none = BuildClieOpFiles(settings(), {row("0.00", bank), row("0.00", bank)});
    QVERIFY(!none.ok);
    QVERIFY(none.noTransactions);
    QVERIFY(none.files.isEmpty());
}

void TestClieOpFile::theHeaderFieldsKeepTheirPositions_data()
{
    QTest::addColumn<QString>("clubName");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<bool>("production");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("principal");
    // A club name of 40 is cut to the 35 positions of 0030B and upper-cased; the file is a test
    // file, so the flag is T.
    QTest::newRow("name of 40 cut to 35")
        << QString(40, u'n') << "INCAS" << 1 << false << "0001A140127CLIEOP03INCAS14011"
        << "0030B1210127" + QString(35, u'N') + "T";
    // A three-letter sender is upper-cased and blank-padded to five positions; production sets the
    // flag to P.
    QTest::newRow("sender of 3 and a production file") << "Club"
                                                       << "abc" << 1 << true << "0001A140127CLIEOP03ABC  14011"
                                                       << "0030B1210127CLUB" + QString(31, u' ') + "P";
    // A seven-letter sender is cut to five, and sequence 2 turns the day field into 1402.
    QTest::newRow("second file of the day") << "Club"
                                            << "INCASSO" << 2 << false << "0001A140127CLIEOP03INCAS14021"
                                            << "0030B1210127CLUB" + QString(31, u' ') + "T";
}

void TestClieOpFile::theHeaderFieldsKeepTheirPositions()
{
    QFETCH(QString, clubName);
    QFETCH(QString, sender);
    QFETCH(int, sequence);
    QFETCH(bool, production);
    QFETCH(QString, header);
    QFETCH(QString, principal);
    ClieOpBuildSettings s = settings();
    s.clubName = clubName;
    s.senderId = sender;
    s.firstSequence = sequence;
    s.production = production;
    const QStringList built = records(s, {row("1.00", QStringLiteral("0987654321"))});
    QCOMPARE(built.value(0), pad(header));
    QCOMPARE(built.value(3), pad(principal));
    // Position 47 of the 0030B record holds the production flag.
    QCOMPARE(built.value(3).mid(47, 1), production ? QStringLiteral("P") : QStringLiteral("T"));
}

void TestClieOpFile::theHashStaysWithinTenDigits_data()
{
    QTest::addColumn<qint64>("hash");
    QTest::addColumn<qint64>("part");
    QTest::addColumn<qint64>("expected");
    // 123456789 + 1234567 = 124691356, within ten digits.
    QTest::newRow("plain sum") << qint64(123456789) << qint64(1234567) << qint64(124691356);
    // 9876543210 + 246913578 = 10123456788; only the last ten digits stay, giving 123456788.
    QTest::newRow("past 10^10") << qint64(9876543210) << qint64(246913578) << qint64(123456788);
    // 9999999999 + 1 = 10^10, whose last ten digits are all zero.
    QTest::newRow("exactly 10^10") << qint64(9999999999) << qint64(1) << qint64(0);
}

void TestClieOpFile::theHashStaysWithinTenDigits()
{
    QFETCH(qint64, hash);
    QFETCH(qint64, part);
    QFETCH(qint64, expected);
    QCOMPARE(AddToAccountHash(hash, part), expected);
    // A leading P contributes nothing: P001234567 gives 1234567, and a lone P gives 0.
    QCOMPARE(AccountHashPart(QStringLiteral("P001234567")), qint64(1234567));
    QCOMPARE(AccountHashPart(QStringLiteral("0123456789")), qint64(123456789));
    QCOMPARE(AccountHashPart(QStringLiteral("P")), qint64(0));

    // In a file: 9 rows of 0999999999 against principal 0999999999 pass
    // 10^10 and the trailer still holds ten digits in its place.
    ClieOpBuildSettings s = settings();
    s.principalAccount = QStringLiteral("0999999999");
    QList<ClieOpRow> rows;
    for (int i = 0; i < 6; ++i)
        rows << row("1.00", QStringLiteral("0999999999"));
    // Six rows of 1.00 give a trailer total of 600 cents and a count of 6 in their usual places.
    const QString trailer = withCode(records(s, rows), QStringLiteral("9990A")).value(0);
    // 12 x 999999999 = 11999999988, modulo 10^10 1999999988.
    QCOMPARE(trailer,
             pad(QStringLiteral("9990A") + QStringLiteral("600").rightJustified(18, u'0') + "1999999988" + "0000006"));
}

void TestClieOpFile::aRegisteredHolderReplacesTheMembersNameOnAGiroAccount()
{
    ClieOpBuildSettings s = settings();
    // Holders are keyed by account. Only the giro row is built here, and its registered holder's
    // name and place replace the member's.
    s.holders.insert(QStringLiteral("P001234567"), {QStringLiteral("Stichting Vrienden"), QStringLiteral("Zeist")});
    s.holders.insert(QStringLiteral("0987654321"), {QStringLiteral("Bank Houder"), QStringLiteral("Ede")});
    const QStringList giro = records(s, {row("1.00", QStringLiteral("P001234567"))});
    QCOMPARE(withCode(giro, QStringLiteral("0110B")), QStringList{pad(QStringLiteral("0110BSTICHTING VRIENDEN"))});
    QCOMPARE(withCode(giro, QStringLiteral("0113B")), QStringList{pad(QStringLiteral("0113BZEIST"))});
    // Without a registered holder the member's own initials, name and place are written.
    const QStringList own = records(settings(), {row("1.00", QStringLiteral("P001234567"))});
    QCOMPARE(withCode(own, QStringLiteral("0110B")), QStringList{pad(QStringLiteral("0110BK. JANSEN"))});
    QCOMPARE(withCode(own, QStringLiteral("0113B")), QStringList{pad(QStringLiteral("0113BAMERSFOORT"))});
}

void TestClieOpFile::accentedLettersAreWrittenWithoutAccents_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("nameRecord");
    // Accents are dropped, ß becomes SS and Ø becomes O; a tab becomes a blank.
    QTest::newRow("diaeresis and acute") << QStringLiteral("Zoë Hélène") << "0110BK. ZOE HELENE";
    QTest::newRow("sharp s and slashed o") << QStringLiteral("Größe-Ødegård") << "0110BK. GROSSE-ODEGARD";
    QTest::newRow("a tab is a blank") << QStringLiteral("Jan\tsen") << "0110BK. JAN SEN";
}

void TestClieOpFile::accentedLettersAreWrittenWithoutAccents()
{
    QFETCH(QString, name);
    QFETCH(QString, nameRecord);
    const QStringList built = records(settings(), {row("1.00", QStringLiteral("P001234567"), 0, QString(), name)});
    QCOMPARE(withCode(built, QStringLiteral("0110B")), QStringList{pad(nameRecord)});
    // Every record stays 50 characters long, survives a round trip through Latin-1 and is already
    // upper case.
    for (const QString &record : built) {
        QCOMPARE(record.size(), 50);
        QCOMPARE(record, QString::fromLatin1(record.toLatin1()));
        QCOMPARE(record, record.toUpper());
    }
}

void TestClieOpFile::anAccountThatIsNotTenPositionsRefusesTheFile_data()
{
    QTest::addColumn<QString>("account");
    // Each of these accounts refuses the whole build, including the valid first row, with an error
    // naming the member as K. Jansen.
    QTest::newRow("not normalised") << "12345";
    QTest::newRow("an IBAN") << "NL91ABNA0417164300";
    QTest::newRow("letters") << "P00123456X";
}

void TestClieOpFile::anAccountThatIsNotTenPositionsRefusesTheFile()
{
    QFETCH(QString, account);
    const ClieOpBuildResult result =
        BuildClieOpFiles(settings(), {row("1.00", QStringLiteral("0987654321")), row("2.00", account)});
    QVERIFY(!result.ok);
    QVERIFY(result.files.isEmpty());
    QVERIFY2(result.error.contains(QStringLiteral("K. Jansen")), qPrintable(result.error));
}

void TestClieOpFile::aPaymentFilePaysFromTheClubsAccount()
{
    ClieOpRow creditor;
    creditor.amount = Money::fromCents(12345);
    creditor.account = QStringLiteral("P007654321");
    creditor.name = QStringLiteral("Sporthandel Bal");
    creditor.place = QStringLiteral("Zwolle");
    creditor.reference = QStringLiteral("F2027-0042");
    // A payment file is built from a creditor row without a member number or descriptions.
    const QStringList built = records(settings(ClieOpKind::Payment), {creditor});
    // The batch record carries 00 here where a collection carries 10.
    QCOMPARE(built.value(1), pad(QStringLiteral("0010B") + "00" + "0123456789" + "0001EUR"));
    // The transaction record has type 0000 and pays from the club account to the creditor. The
    // creditor reference fills 0150A, and name and place go into 0170B and 0173B instead of 0110B
    // and 0113B.
    QCOMPARE(built.mid(4, 4),
             (QStringList{pad(QStringLiteral("0100A") + "0000" + "000000012345" + "0123456789" + "0007654321"),
                          pad(QStringLiteral("0150AF2027-0042")), pad(QStringLiteral("0170BSPORTHANDEL BAL")),
                          pad(QStringLiteral("0173BZWOLLE"))}));
    // No 0160A record, since the creditor row has no description.
    QVERIFY(withCode(built, QStringLiteral("0160A")).isEmpty());
}

void TestClieOpFile::recordsOverflowIntoANextFile()
{
    ClieOpBuildSettings s = settings();
    s.recordLimit = 20; // 4 headers, then 3 records per bank transaction
    QList<ClieOpRow> rows;
    for (int i = 1; i <= 10; ++i)
        rows << row("1.00", QStringLiteral("0987654321"), 0, QString::number(i).rightJustified(10));
    const ClieOpBuildResult result = BuildClieOpFiles(s, rows);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Ten transactions cannot fit under the limit of 20 records, so they are spread over several
    // files.
    QVERIFY(result.files.size() >= 2);
    int transactions = 0;
    int sequence = 1;
    for (const ClieOpBuiltFile &file : result.files) {
        QVERIFY(file.records.size() < 20);
        QVERIFY(file.records.first().startsWith(QStringLiteral("0001A")));
        QCOMPARE(file.records.last(), pad(QStringLiteral("9999A")));
        QCOMPARE(file.sequence, sequence++);
        // Each file's header carries day 14 followed by its own sequence, counting from 01.
        QCOMPARE(file.records.first().mid(24, 4),
                 QStringLiteral("14") + QString::number(file.sequence).rightJustified(2, u'0'));
        QCOMPARE(withCode(file.records, QStringLiteral("0100A")).size(), file.transactions);
        QCOMPARE(withCode(file.records, QStringLiteral("9990A")).value(0).mid(33, 7),
                 QString::number(file.transactions).rightJustified(7, u'0'));
        // Each file's trailer counts only its own transactions, and these sum to all ten rows.
        transactions += file.transactions;
    }
    QCOMPARE(transactions, 10);
}

void TestClieOpFile::theLetterIsFilledOnceFromLeftToRight_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("filled");
    // An item overwrites as many characters as its own width, here seven, so "@04 pos" becomes six
    // blanks and 2, and "ten" is left.
    QTest::newRow("item over its width") << "Aantal: @04 posten"
                                         << "Aantal:       2ten";
    // A line shorter than the item is extended: the 19,75 total fills twelve positions,
    // right-aligned.
    QTest::newRow("short line extended") << "@05"
                                         << "       19,75";
    // Both placeholders are filled in one pass. @16 gives the last seven digits of the hash,
    // 5802466.
    QTest::newRow("two placeholders") << "@10/@16"
                                      << "  1/5802466";
    QTest::newRow("no number stays") << "mail @ club @ab"
                                     << "mail @ club @ab";
    // Only the numbers 01 to 16 are filled; @00, @17 and @99 stay as written.
    QTest::newRow("number out of range stays") << "@00 @17 @99"
                                               << "@00 @17 @99";
    // The club name is padded to 30 characters and overwrites the | as well. The @05 inside it is
    // not filled again.
    QTest::newRow("an @ in an item is not read again") << "@01|"
                                                       << "Club @05 De Bal               ";
    QTest::newRow("@ at the end") << "totaal @"
                                  << "totaal @";
    // @07 gives the last five digits of the hash, 02466, over five positions.
    QTest::newRow("hash parts") << "@07   @16"
                                << "02466 5802466";
}

void TestClieOpFile::theLetterIsFilledOnceFromLeftToRight()
{
    QFETCH(QString, line);
    QFETCH(QString, filled);
    ClieOpLetterItems items;
    items.clubName = QStringLiteral("Club @05 De Bal");
    items.transactions = 2;
    items.total = Money::fromCents(1975);
    items.hash = 1235802466;
    QCOMPARE(FillLetterTemplate({line}, items), QStringList{filled});
}

ClieOpFileRequest TestClieOpFile::request(bool production)
{
    ClieOpFileRequest r;
    // The same two rows as the worked example, so a produced file is 728 bytes.
    r.rows = {row("12.50", QStringLiteral("P001234567"), 0, QStringLiteral("      1234")),
              row("7.25", QStringLiteral("0987654321"), 0, QStringLiteral("      5678"))};
    r.directory = target.path();
    r.principalAccount = QStringLiteral("0123456789");
    r.description = QStringLiteral("Contributie 2027");
    r.processingDate = QDate(2027, 1, 21);
    r.production = production;
    return r;
}

void TestClieOpFile::aProductionFileMovesTheCountersAndATestFileDoesNot()
{
    Connection &connection = database->connection();
    // The stored disk number becomes the file extension: 7 gives CLIEOP03.007.
    QVERIFY(setSetting(connection, QStringLiteral("Clieop"), QStringLiteral("ClieopDiskNr"), QStringLiteral("7")));
    ClieOpFileResult test = CreateClieOpFile(connection, request(false));
    QVERIFY2(test.ok, qPrintable(test.error));
    QCOMPARE(test.filePaths, QStringList{QDir(target.path()).filePath(QStringLiteral("CLIEOP03.007"))});
    QCOMPARE(test.transactions, 2);
    QCOMPARE(test.total, Money::fromCents(1975));
    // A test file moves neither the disk number nor the date of the last file.
    QCOMPARE(setting(connection, QStringLiteral("Clieop"), QStringLiteral("ClieopDiskNr")), QStringLiteral("7"));
    QVERIFY(setting(connection, QStringLiteral("Clieop"), QStringLiteral("LaatsteClieopDatum")).isEmpty());

    const ClieOpFileResult production = CreateClieOpFile(connection, request(true));
    QVERIFY2(production.ok, qPrintable(production.error));
    QCOMPARE(production.filePaths, test.filePaths); // the production file replaces the test file
    QFile file(production.filePaths.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QCOMPARE(bytes.size(), 14 * 52);
    QVERIFY(bytes.startsWith("0001A140127CLIEOP03INCAS14011"));
    QVERIFY(bytes.contains("0030B1210127SPORTVERENIGING DE OEFENCLUB       P"));
    // A production file is also copied into QuorixDataFolder.
    QVERIFY(QFile::exists(QDir(QuorixDataFolder()).filePath(QStringLiteral("CLIEOP03.007"))));
    // After the production file the disk number is 8, the bank sequence 1 and the last date
    // 14-01-2027.
    QCOMPARE(setting(connection, QStringLiteral("Clieop"), QStringLiteral("ClieopDiskNr")), QStringLiteral("8"));
    QCOMPARE(setting(connection, QStringLiteral("Clieop"), QStringLiteral("VolgNrBank")), QStringLiteral("1"));
    QCOMPARE(setting(connection, QStringLiteral("Clieop"), QStringLiteral("LaatsteClieopDatum")),
             QStringLiteral("14-01-2027"));

    QFile letter(production.letterPath);
    QVERIFY(letter.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(letter.readAll());
    // The letter names the file and shows the total and the hash's last seven digits. No
    // placeholder is left in it.
    QVERIFY2(text.contains(QStringLiteral("CLIEOP03.007")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("       19,75")));
    QVERIFY(text.contains(QStringLiteral("5802466")));
    QVERIFY(!text.contains(u'@'));
}

void TestClieOpFile::theDaysSecondProductionFileHasSequenceTwo()
{
    Connection &connection = database->connection();
    // On a fresh database the first production file is CLIEOP03.001, so the second is .002 with
    // sequence 02 in its header.
    QVERIFY(CreateClieOpFile(connection, request(true)).ok);
    const ClieOpFileResult second = CreateClieOpFile(connection, request(true));
    QVERIFY2(second.ok, qPrintable(second.error));
    QCOMPARE(QFileInfo(second.filePaths.value(0)).fileName(), QStringLiteral("CLIEOP03.002"));
    QFile file(second.filePaths.value(0));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.read(29), QByteArray("0001A140127CLIEOP03INCAS14021"));

    // On the next day the header sequence starts again at 01. Today is restored before the checks,
    // so a failure cannot leave the date moved.
    SetToday(today.addDays(1));
    const ClieOpFileResult nextDay = CreateClieOpFile(connection, request(true));
    SetToday(today);
    QVERIFY2(nextDay.ok, qPrintable(nextDay.error));
    QFile third(nextDay.filePaths.value(0));
    QVERIFY(third.open(QIODevice::ReadOnly));
    QCOMPARE(third.read(29), QByteArray("0001A150127CLIEOP03INCAS15011"));
}

void TestClieOpFile::aFailingCopyMovesNoCounterAndLeavesNoFile()
{
    Connection &connection = database->connection();
    // A folder where the copy must go makes the copy fail.
    QVERIFY(QDir(target.path()).mkdir(QStringLiteral("CLIEOP03.001")));
    // The failure leaves no file paths, the folder untouched, no copy in the data folder, both
    // counters unset and no open transaction.
    const ClieOpFileResult result = CreateClieOpFile(connection, request(true));
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("CLIEOP03.001")), qPrintable(result.error));
    QVERIFY(result.filePaths.isEmpty());
    QVERIFY(QFileInfo(target.filePath(QStringLiteral("CLIEOP03.001"))).isDir());
    QVERIFY(!QFile::exists(QDir(QuorixDataFolder()).filePath(QStringLiteral("CLIEOP03.001"))));
    QVERIFY(setting(connection, QStringLiteral("Clieop"), QStringLiteral("ClieopDiskNr")).isEmpty());
    QVERIFY(setting(connection, QStringLiteral("Clieop"), QStringLiteral("VolgNrBank")).isEmpty());
    QVERIFY(!connection.inTransaction());
}

void TestClieOpFile::anUnreadableTemplateWritesNothing()
{
    // The user's own template wins over the installed one; here it cannot be read.
    const QString own = QDir(QuorixDataFolder()).filePath(QStringLiteral("brief1.bgc"));
    // mkpath makes a folder with the template's name, which cannot be read as a template.
    QVERIFY(QDir().mkpath(own));
    const ClieOpFileResult result = CreateClieOpFile(database->connection(), request(true));
    // Removed before the checks, so the folder cannot affect a later test even if one fails.
    QDir(own).removeRecursively();
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(QStringLiteral("sjabloon")), qPrintable(result.error));
    QVERIFY(QDir(target.path()).entryList(QDir::Files).isEmpty());
    // No file reached the target folder and the disk number stayed unset.
    QVERIFY(setting(database->connection(), QStringLiteral("Clieop"), QStringLiteral("ClieopDiskNr")).isEmpty());
}

void TestClieOpFile::aMissingDirectoryOrClubAccountIsRefused()
{
    Connection &connection = database->connection();
    ClieOpFileRequest missing = request(true);
    missing.directory = target.filePath(QStringLiteral("bestaat-niet"));
    // The target directory is checked before anything is written.
    QCOMPARE(CreateClieOpFile(connection, missing).error, QStringLiteral("Opgegeven direcotory bestaat niet."));
    QVERIFY(setSetting(connection, QStringLiteral("Licentie"), QStringLiteral("RekNrLic"), QString()));
    QCOMPARE(CreateClieOpFile(connection, request(true)).error,
             QStringLiteral("Het bankrekeningnr van de licentiehouder ontbreekt."));
    // Neither refusal wrote a file.
    QVERIFY(QDir(target.path()).entryList(QDir::Files).isEmpty());
}

QTEST_GUILESS_MAIN(TestClieOpFile)
#include "tst_clieopfile.moc"
