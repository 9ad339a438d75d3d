// The import of the tennis federation's return file: the matching steps,
// ambiguous and malformed lines, and the update through the member save in
// one transaction.
#include "zwaro/ZwaroImport.h"

#include "TestDatabase.h"
#include "ZwaroFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A line of the return file: the given fields (by number), the others empty.
QString returnLine(const QMap<int, QString> &fields, int count = 23)
{
    // QStringList(count) starts with count empty strings. Keys are 1-based field numbers and must
    // lie between 1 and count. Joining with tabs gives count-1 tabs, so a 19-field line has 18
    // tabs.
    QStringList values(count);
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        values[field.key() - 1] = field.value();
    return values.join(u'\t');
}

// Jansen (101) with a federation number; Bakker (102) without extra row;
// Visser (1234567), whose export reference "@12345" is cut, and Smit (12345),
// the member that cut reference names; the twins De Vries (201, 202).
void fillClub(Connection &c)
{
    // LIDNR is padded with blanks to 10 characters, yet step g still finds it from "17". EXTRA7
    // 12345679 lets step b find Jansen, and HOOFDBEW -1 makes him the main resident at his
    // address.
    QVERIFY(InsertZwaroMember(c, 101,
                              {{"LIDNR", "        17"},
                               {"NAAM", "Jansen"},
                               {"TUSSENVOEGSEL", "van"},
                               {"VOORLETTERS", "J."},
                               {"POSTCODE", "1234 AB"},
                               {"HUISNUMMER", 12},
                               {"NUMMER", "12"},
                               {"GESLACHT", "M"},
                               {"GEBOREN", QDate(1980, 3, 5)},
                               {"GEWIJZIGD", 2},
                               {"BONDSLID", -1},
                               {"HOOFDBEW", -1}},
                              {{"EXTRA7", 12345679}, {"EXTRA3", "3"}}));
    QVERIFY(InsertZwaroMember(c, 102,
                              {{"NAAM", "Bakker"},
                               {"VOORLETTERS", "A.B."},
                               {"POSTCODE", "2345 CD"},
                               {"HUISNUMMER", 3},
                               {"TOEVOEGING", "A"},
                               {"GESLACHT", "V"},
                               {"GEBOREN", QDate(1990, 1, 2)},
                               {"GEWIJZIGD", 1},
                               {"BONDSLID", 0}}));
    // Visser's export reference "@1234567" is cut to "@12345", which is exactly the reference of
    // Smit's id.
    QVERIFY(InsertZwaroMember(c, 1234567,
                              {{"NAAM", "Visser"},
                               {"VOORLETTERS", "W."},
                               {"POSTCODE", "3456 EF"},
                               {"HUISNUMMER", 8},
                               {"GESLACHT", "M"},
                               {"GEBOREN", QDate(1975, 6, 7)},
                               {"GEWIJZIGD", 1}},
                              {{"EXTRA7", 23456787}}));
    QVERIFY(InsertZwaroMember(c, 12345,
                              {{"NAAM", "Smit"},
                               {"VOORLETTERS", "S."},
                               {"POSTCODE", "9999 ZZ"},
                               {"HUISNUMMER", 1},
                               {"GESLACHT", "V"},
                               {"GEBOREN", QDate(1960, 1, 1)}},
                              {{"EXTRA1", "NL"}}));
    // Both twins have identical matching columns, so any line that matches one also matches the
    // other.
    for (const qint64 twin : {201, 202})
        QVERIFY(InsertZwaroMember(c, twin,
                                  {{"NAAM", "Vries"},
                                   {"VOORLETTERS", "T."},
                                   {"POSTCODE", "4567 GH"},
                                   {"HUISNUMMER", 4},
                                   {"GESLACHT", "M"},
                                   {"GEBOREN", QDate(2000, 2, 2)}},
                                  {{"EXTRA1", "NL"}}));
}

// Field numbers: 4 surname, 7 initials, 9 house number, 11 postcode without its blank, 18 gender
// as 1 or 2, 19 birth date as ddMMyyyy. The values mirror Visser's stored row so that step c can
// match him.
QMap<int, QString> visser()
{
    return {{4, "Visser"}, {7, "W."}, {9, "8"}, {11, "3456EF"}, {18, "1"}, {19, "07061975"}};
}

QMap<int, QString> bakker()
{
    return {{4, "Bakker"}, {7, "A.B."}, {9, "3"}, {10, "A"}, {11, "2345CD"}, {18, "2"}, {19, "02011990"}};
}

// Takes the base fields by value and returns them with every entry of more overriding or adding a
// field.
QMap<int, QString> with(QMap<int, QString> fields, const QMap<int, QString> &more)
{
    for (auto field = more.cbegin(); field != more.cend(); ++field)
        fields[field.key()] = field.value();
    return fields;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Returns true only when the file opened and all the bytes were written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each test fills a fresh TestDatabase. It then either drives single lines through splitting,
// reading and matching, or runs RunZwaroImport on a file in a temporary folder and checks LEDEN,
// EXTLEDEN, the log and the summary.
class TestZwaroImport : public QObject
{
    Q_OBJECT

private slots:
    void matchingSteps_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("step"); // step and record id, "-" unmatched, "?" ambiguous
        // A whole reference "@101" matches the record id directly, even though the surname
        // "Anders" differs.
        QTest::newRow("a: a whole record id") << returnLine({{3, "2"}, {4, "Anders"}, {23, "@101"}}) << "a 101";
        QTest::newRow("a: needs the extra row") << returnLine({{3, "2"}, {23, "@102"}}) << "-";
        // The reference "@12345" is not taken for Smit. Visser's columns then let step c find
        // member 1234567.
        QTest::newRow("a: a cut id is not taken for the member it names")
            << returnLine(with(visser(), {{3, "2"}, {23, "@12345"}})) << "c 1234567";
        QTest::newRow("b: the federation number") << returnLine({{2, "12345679"}, {3, "2"}}) << "b 101";
        // Step b is not used for code 1. The line carries nothing else, so it stays unmatched.
        QTest::newRow("b: not for a registration") << returnLine({{2, "12345679"}, {3, "1"}}) << "-";
        // The file's "1234AB" and gender "1" must agree with the stored "1234 AB" and "M".
        QTest::newRow("c: seven columns, postcode and gender as the federation writes them")
            << returnLine({{3, "2"}, {4, "Jansen"}, {7, "J."}, {9, "12"}, {11, "1234AB"}, {18, "1"}, {19, "05031980"}})
            << "c 101";
        QTest::newRow("c: birth date with hyphens")
            << returnLine(with(visser(), {{3, "3"}, {19, "07-06-1975"}})) << "c 1234567";
        QTest::newRow("c: needs the extra row") << returnLine(with(bakker(), {{3, "2"}})) << "-";
        // Code 5 lets step d match Bakker without an extra row, where the code 2 line above finds
        // nothing.
        QTest::newRow("d: a confirmation without extra row") << returnLine(with(bakker(), {{3, "5"}})) << "d 102";
        // Step f compares only the first letter of the initials, so "A." matches the stored
        // "A.B.".
        QTest::newRow("f: first letter of the initials")
            << returnLine(with(bakker(), {{3, "5"}, {7, "A."}})) << "f 102";
        // Step f compares the raw text "02-01-1990", so it fails, although step c accepts the same
        // hyphenated date.
        QTest::newRow("f: compares the birth date as it came")
            << returnLine(with(bakker(), {{3, "5"}, {7, "A."}, {19, "02-01-1990"}})) << "-";
        QTest::newRow("g: the member number") << returnLine({{3, "2"}, {4, "Jansen"}, {23, "17"}}) << "g 101";
        QTest::newRow("g: the surname must agree") << returnLine({{3, "2"}, {4, "Janssen"}, {23, "17"}}) << "-";
        QTest::newRow("g: not in record mode") << returnLine({{3, "2"}, {4, "Jansen"}, {23, "@17"}}) << "-";
        // Both twins match, so the outcome is Ambiguous rather than a guess.
        QTest::newRow("several members are refused")
            << returnLine({{3, "2"}, {4, "Vries"}, {7, "T."}, {9, "4"}, {11, "4567GH"}, {18, "1"}, {19, "02022000"}})
            << "?";
    }

    void matchingSteps()
    {
        QFETCH(QString, line);
        QFETCH(QString, step);
        TestDatabase db;
        fillClub(db.connection());
        const std::optional<QStringList> fields = SplitZwaroReturnLine(line);
        QVERIFY(fields);
        ZwaroReturnValues values;
        QString reason;
        QVERIFY2(ReadZwaroReturnValues(*fields, &values, &reason), qPrintable(reason));
        const ZwaroMatch match = MatchZwaroReturnLine(db.connection(), values);
        // Failed is kept apart from an unmatched line; match.error explains a failure.
        QVERIFY2(match.outcome != ZwaroMatch::Outcome::Failed, qPrintable(match.error));
        QString found = "-";
        if (match.outcome == ZwaroMatch::Outcome::Found)
            found = QString(QChar(match.step)) + ' ' + QString::number(match.recordId);
        else if (match.outcome == ZwaroMatch::Outcome::Ambiguous)
            found = "?";
        QCOMPARE(found, step);
    }

    void lineValues_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("values"); // postcode|gender|birth date, or the reason
        QTest::newRow("postcode gets its blank")
            << returnLine({{11, "1234AB"}, {18, "2"}, {19, "31122001"}}) << "1234 AB|V|2001-12-31";
        QTest::newRow("a blank is not added twice") << returnLine({{11, "1234 AB"}, {18, "1"}}) << "1234 AB|M|";
        // A gender given as a letter passes through unchanged.
        QTest::newRow("a foreign postcode is left alone") << returnLine({{11, "D-12345"}, {18, "M"}}) << "D-12345|M|";
        QTest::newRow("a Belgian postcode is left alone") << returnLine({{11, "B-1000"}}) << "B-1000||";
        // The line has only 19 fields; the fields after them read as empty.
        QTest::newRow("a short line leaves the missing fields empty")
            << returnLine({{2, "12345679"}, {3, "2"}, {11, "1234AB"}, {19, "05031980"}}, 19) << "1234 AB||1980-03-05";
        QTest::newRow("house number not a number") << returnLine({{9, "12a"}}) << "huisnummer \"12a\" is geen getal";
        QTest::newRow("federation number not a number")
            << returnLine({{2, "1234567X"}, {3, "2"}}) << "bondsnummer \"1234567X\" is geen getal";
        // 31022001 would be 31 February, so the text does not parse as a date.
        QTest::newRow("birth date not a date")
            << returnLine({{19, "31022001"}}) << "geboortedatum \"31022001\" is geen datum";
    }

    void lineValues()
    {
        QFETCH(QString, line);
        QFETCH(QString, values);
        const std::optional<QStringList> fields = SplitZwaroReturnLine(line);
        QVERIFY(fields);
        // Splitting returns 23 fields even for a shorter line.
        QCOMPARE(fields->size(), 23);
        ZwaroReturnValues read;
        QString reason;
        // On success, reason is replaced by the read values, so one column can compare either a
        // result or an error.
        if (ReadZwaroReturnValues(*fields, &read, &reason))
            reason = read.postcode + '|' + read.gender + '|' + read.birthDate.toString(Qt::ISODate);
        QCOMPARE(reason, values);
        // Fewer than 22 tabs means fewer than 23 fields in the line.
        if (line.count(u'\t') < 22) {
            // Nothing of the last field present spills into the missing ones.
            QCOMPARE(read.singles, QString());
            QCOMPARE(read.photoNumber, QString());
            QCOMPARE(read.reference, QString());
        }
    }

    void importUpdatesMatchedMembersThroughTheMemberSave()
    {
        TestDatabase db;
        Connection &c = db.connection();
        fillClub(c);
        QTemporaryDir folder;
        const QString file = QDir(folder.path()).filePath("Ret01234.txt");
        const QString jansen = returnLine({{2, "12345679"},
                                           {3, "2"},
                                           {4, "Jansen"},
                                           {7, "J.K."},
                                           {8, "Kerkstraat"},
                                           {9, "14"},
                                           {10, "B"},
                                           {11, "1234AB"},
                                           {12, QString::fromUtf8("Zoëterwoude")},
                                           {14, "0711234567"},
                                           {16, "0612345678"},
                                           {18, "1"},
                                           {19, "05031980"},
                                           {20, "5"},
                                           {21, "6"},
                                           {22, "001000025"},
                                           {23, "@101"}});
        const QString bakkerConfirmed = returnLine(with(bakker(), {{2, "B1234567"}, {3, "5"}, {16, "0101234567"}}));
        // Only four fields: the rest stays as the member has it.
        const QString visserShort = "\t23456787\t2\tVisser";
        // Member number 999 belongs to no member.
        const QString unknown = returnLine({{3, "2"}, {4, "Niemand"}, {23, "999"}});
        const QString twins =
            returnLine({{3, "2"}, {4, "Vries"}, {7, "T."}, {9, "4"}, {11, "4567GH"}, {18, "1"}, {19, "02022000"}});
        const QString badNumber = returnLine({{3, "2"}, {9, "14x"}, {23, "@101"}});
        const QString tooLong = returnLine({{3, "2"}, {12, QString(40, u'P')}, {23, "@101"}});
        // Visser's cut reference names Smit's id: not taken.
        const QString cutReference = returnLine({{3, "2"}, {12, "Ergens"}, {23, "@12345"}});
        // "kort" has no tab at all and is rejected as an unknown member.
        QStringList lines{jansen, bakkerConfirmed, "kort",  visserShort, unknown,
                          twins,  badNumber,       tooLong, cutReference};
        QVERIFY(writeFile(file, QStringList(lines).join("\r\n").toLatin1() + "\r\n"));

        // The file path is accepted in quotes. The log is named "RetLog" plus the club number and
        // is written beside the file.
        const ZwaroImportResult result = RunZwaroImport(c, {'"' + file + '"', "01234"});
        QVERIFY2(result.ok, qPrintable(result.error));
        // The three processed lines are Jansen, the Bakker confirmation and the short Visser line;
        // the other six are rejected.
        QCOMPARE(result.processed, 3);
        QCOMPARE(result.rejected, 6);
        QCOMPARE(result.logFile, QDir(folder.path()).filePath("RetLog01234.txt"));

        const auto value = [&c](qint64 id, const char *column) {
            return QueryValue(c, QStringLiteral("SELECT %1 FROM LEDEN WHERE RECORD_ID = ?").arg(column), {id});
        };
        const auto extra = [&c](qint64 id, const char *column) {
            return QueryValue(c, QStringLiteral("SELECT %1 FROM EXTLEDEN WHERE RECORD_ID = ?").arg(column), {id});
        };
        QCOMPARE(value(101, "STRAAT").toString(), QString("Kerkstraat"));
        // The line gave no prefix, so the stored "van" is cleared: an empty field in a full line
        // overwrites the stored value.
        QCOMPARE(value(101, "TUSSENVOEGSEL").toString(), QString());
        QCOMPARE(value(101, "VOORLETTERS").toString(), QString("J.K."));
        QCOMPARE(value(101, "HUISNUMMER").toInt(), 14);
        QCOMPARE(value(101, "TOEVOEGING").toString(), QString("B"));
        // NUMMER is rebuilt from house number and addition: 14 and "B" give "14-B", replacing
        // "12".
        QCOMPARE(value(101, "NUMMER").toString(), QString("14-B"));
        QCOMPARE(value(101, "POSTCODE").toString(), QString("1234 AB"));
        QCOMPARE(value(101, "PLAATS").toString(), QString::fromUtf8("Zoëterwoude"));
        QCOMPARE(value(101, "TELMOBIEL").toString(), QString("0612345678"));
        // A processed line resets the change code to 0.
        QCOMPARE(value(101, "GEWIJZIGD").toInt(), 0);
        // For Jansen, the federation number goes to EXTRA7 and BONDSNUMMER stays empty.
        QCOMPARE(value(101, "BONDSNUMMER").toString(), QString());
        QCOMPARE(extra(101, "EXTRA7").toInt(), 12345679);
        QCOMPARE(extra(101, "EXTRA3").toString(), QString("5"));
        QCOMPARE(extra(101, "EXTRA5").toString(), QString("001000025"));
        // The confirmation sets only the federation number and membership.
        QCOMPARE(value(102, "BONDSNUMMER").toString(), QString("B1234567"));
        QCOMPARE(value(102, "BONDSLID").toInt(), -1);
        // The mobile number from field 16 is ignored by the confirmation.
        QCOMPARE(value(102, "TELMOBIEL").toString(), QString());
        QCOMPARE(value(102, "GEWIJZIGD").toInt(), 0);
        QCOMPARE(QueryValue(c, "SELECT COUNT(*) FROM EXTLEDEN WHERE RECORD_ID = 102").toInt(), 0);
        // The short line changed the name only.
        QCOMPARE(value(1234567, "GEBOREN").toDate(), QDate(1975, 6, 7));
        // The short line creates no extra values for Visser, so EXTRA3 stays null.
        QVERIFY(extra(1234567, "EXTRA3").isNull());
        QCOMPARE(value(1234567, "GEWIJZIGD").toInt(), 0);
        // Neither twin, nor the member the cut reference names, was touched.
        QCOMPARE(QueryValue(c, "SELECT COUNT(*) FROM LEDEN WHERE GEWIJZIGD = 0 AND RECORD_ID IN (201, 202)").toInt(),
                 2);
        // Smit's place stays empty, although the cut-reference line carried "Ergens".
        QCOMPARE(value(12345, "PLAATS").toString(), QString());

        const QByteArray log = fileBytes(result.logFile);
        // Each log entry is the raw line followed directly by its reason, with no separator.
        // "kort" is the first rejected line, so the log starts with it.
        QVERIFY(log.startsWith("kortlid onbekend\r\n"));
        QVERIFY(log.contains(unknown.toLatin1() + "lid onbekend\r\n"));
        QVERIFY(log.contains(twins.toLatin1() + "lid niet eenduidig: 2 leden gevonden\r\n"));
        QVERIFY(log.contains(badNumber.toLatin1() + "regel onjuist: huisnummer \"14x\" is geen getal\r\n"));
        // Only the prefix is pinned; the rest of the message comes from the failed save.
        QVERIFY(log.contains(tooLong.toLatin1() + "niet opgeslagen: "));
        QVERIFY(log.contains(cutReference.toLatin1() + "lid onbekend\r\n"));
        QCOMPARE(ZwaroImportSummary(result),
                 QString("ZWARO import afgerond. \n3 records verwerkt.\n6 records afgekeurd."));
    }

    void aChangedAddressChoosesTheMainResidentAgain()
    {
        TestDatabase db;
        Connection &c = db.connection();
        fillClub(c);
        // Jansen moves in with the older Smit.
        QTemporaryDir folder;
        const QString file = QDir(folder.path()).filePath("Ret01234.txt");
        // The line has no trailing CRLF and is still read. Step b finds Jansen through field 2.
        QVERIFY(writeFile(file, returnLine({{2, "12345679"}, {3, "2"}, {9, "1"}, {11, "9999ZZ"}}).toLatin1()));
        const ZwaroImportResult result = RunZwaroImport(c, {file, "01234"});
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.processed, 1);
        // Smit, born 1960, is older than Jansen, born 1980, so Smit becomes the main resident and
        // Jansen a co-resident.
        QCOMPARE(QueryValue(c, "SELECT HOOFDBEW FROM LEDEN WHERE RECORD_ID = 12345").toInt(), -1);
        QCOMPARE(QueryValue(c, "SELECT MEDEBEW FROM LEDEN WHERE RECORD_ID = 101").toInt(), -1);
        QCOMPARE(QueryValue(c, "SELECT HOOFDBEW FROM LEDEN WHERE RECORD_ID = 101").toInt(), 0);
    }

    void aFailureStoresNothing()
    {
        TestDatabase db;
        Connection &c = db.connection();
        fillClub(c);
        QTemporaryDir folder;
        const QString file = QDir(folder.path()).filePath("Ret01234.txt");
        QVERIFY(writeFile(file, returnLine({{2, "12345679"}, {3, "2"}, {8, "Nieuwstraat"}}).toLatin1()));
        // The log cannot be written: a folder has its name.
        QVERIFY(QDir(folder.path()).mkdir("RetLog01234.txt"));
        const ZwaroImportResult result = RunZwaroImport(c, {file, "01234"});
        QVERIFY(!result.ok);
        QVERIFY(ZwaroImportSummary(result).contains("er is niets vastgelegd"));
        // STRAAT was inserted as NULL; COALESCE turns it into an empty text for the comparison.
        QCOMPARE(QueryValue(c, "SELECT COALESCE(STRAAT, '') FROM LEDEN WHERE RECORD_ID = 101").toString(), QString());
        // The change code is still 2, so the rollback also undid the reset to 0.
        QCOMPARE(QueryValue(c, "SELECT GEWIJZIGD FROM LEDEN WHERE RECORD_ID = 101").toInt(), 2);
    }

    void aMissingFileEndsWithTheError()
    {
        TestDatabase db;
        const ZwaroImportResult result = RunZwaroImport(db.connection(), {"/nonexistent/Ret01234.txt", "01234"});
        QVERIFY(!result.ok);
        // The summary starts with the error naming the file as it was given.
        QVERIFY(ZwaroImportSummary(result).startsWith("Het importbestand /nonexistent/Ret01234.txt kan niet"));
    }
};

QTEST_GUILESS_MAIN(TestZwaroImport)
#include "tst_zwaroimport.moc"
