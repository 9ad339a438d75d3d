// The export of changed members to the tennis federation's fixed-width file:
// the lines byte for byte, the federation's rules and the club number.
#include "zwaro/ZwaroExport.h"

#include "TestDatabase.h"
#include "ZwaroFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads a whole file for comparison. When the file cannot be opened it returns the marker text
// "(missing)", so a missing file fails a comparison with empty contents instead of passing as an
// empty array.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("(missing)");
    return file.readAll();
}

// A federation member ready to be sent as a change; a row overrides a field.
ZwaroMember changedMember(const QVariantHash &fields)
{
    // The defaults form a change (code 2) that passes every federation rule. Each data row
    // therefore differs from a valid record only in the fields it names.
    ZwaroMember member;
    member.recordId = 4242;
    member.gewijzigd = 2;
    member.naam = "Jansen";
    member.voorletters = "J.";
    member.huisnummer = 12;
    member.postcode = "1234 AB";
    member.geslacht = "M";
    // 12345679 passes the eleven-proof rule: weighting its digits 8 down to 1 gives
    // 8+14+18+20+20+18+14+9 = 121, which is eleven times eleven.
    member.extra7 = 12345679;
    // Keys use the database column names. Any other name stops the run through qFatal, so a
    // misspelt key in a data row cannot silently leave the default in place.
    for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
        const QString &name = field.key();
        const QVariant &value = field.value();
        // GEWIJZIGD, HUISNUMMER and EXTRA7 keep the QVariant as given rather than converting it. A
        // row can therefore hand in a null, a text such as "X" or a two-digit code, and it reaches
        // the validation unchanged.
        if (name == "GEWIJZIGD")
            member.gewijzigd = value;
        else if (name == "NAAM")
            member.naam = value.toString();
        else if (name == "VOORLETTERS")
            member.voorletters = value.toString();
        else if (name == "HUISNUMMER")
            member.huisnummer = value;
        else if (name == "POSTCODE")
            member.postcode = value.toString();
        else if (name == "GESLACHT")
            member.geslacht = value.toString();
        else if (name == "EXTRA1")
            member.extra1 = value.toString();
        else if (name == "EXTRA3")
            member.extra3 = value.toString();
        else if (name == "EXTRA4")
            member.extra4 = value.toString();
        else if (name == "EXTRA5")
            member.extra5 = value.toString();
        else if (name == "EXTRA7")
            member.extra7 = value;
        else
            qFatal("unknown field %s", qPrintable(name));
    }
    return member;
}

} // namespace

// Each test gets its own TestDatabase. The exporter is exercised whole, through RunZwaroExport
// with a folder and a club number. It is also exercised in parts: building a record, validating
// it, formatting its line, choosing the club number and recognising a Dutch postcode.
class TestZwaroExport : public QObject
{
    Q_OBJECT

private slots:
    // Six members cover the three exported change codes, one rejection and two members that are
    // left out. The expected lines pin each field's width, padding and cutting, and the order of
    // the lines in the file.
    void exportFileFollowsTheLayoutByteForByte()
    {
        TestDatabase db;
        Connection &c = db.connection();
        // A new member with an accented place name and a seven-digit id.
        QVERIFY(InsertZwaroMember(c, 1234567,
                                  {{"GEWIJZIGD", 1},
                                   {"BONDSLID", -1},
                                   {"NAAM", "Jansen"},
                                   {"EXTRANAAM", ""},
                                   {"TUSSENVOEGSEL", "van"},
                                   {"VOORLETTERS", "J.P."},
                                   {"STRAAT", "Dorpsstraat"},
                                   {"HUISNUMMER", 12},
                                   {"TOEVOEGING", "A"},
                                   {"POSTCODE", "1234 AB"},
                                   {"PLAATS", QString::fromUtf8("Zoëtermeer")},
                                   {"TELEFOON", "0791234567"},
                                   {"GESLACHT", "M"},
                                   {"GEBOREN", QDate(1980, 3, 5)}},
                                  {{"EXTRA3", "5"}, {"EXTRA4", "6"}, {"EXTRA5", "001000025"}}));
        // A change (-1 of a federation member) abroad, with values longer
        // than their fields and no gender.
        QVERIFY(InsertZwaroMember(c, 1234568,
                                  {{"GEWIJZIGD", -1},
                                   {"BONDSLID", -1},
                                   {"NAAM", "Abcdefghijklmnopqrstuvwxyzab"},
                                   {"EXTRANAAM", "Extra naam die lang is"},
                                   {"VOORLETTERS", "A."},
                                   {"STRAAT", "Rue de la Loi"},
                                   {"HUISNUMMER", 123456},
                                   {"POSTCODE", "B-1000"},
                                   {"PLAATS", "Brussel"},
                                   {"TELEFOON", "+3221234567890"}},
                                  {{"EXTRA1", "BE"}, {"EXTRA7", 12345679}}));
        // A cancellation; the curly apostrophe becomes a straight one.
        QVERIFY(InsertZwaroMember(c, 77,
                                  {{"GEWIJZIGD", 3},
                                   {"BONDSLID", 0},
                                   {"NAAM", QString::fromUtf8("O’Neill")},
                                   {"VOORLETTERS", "K."},
                                   {"HUISNUMMER", 7},
                                   {"POSTCODE", "9999 ZZ"},
                                   {"PLAATS", "Groningen"},
                                   {"GESLACHT", "V"},
                                   {"GEBOREN", QDate(2001, 12, 31)}},
                                  {{"EXTRA1", "NL"}, {"EXTRA7", 23456787}}));
        // A new member without gender: refused.
        QVERIFY(InsertZwaroMember(c, 80,
                                  {{"GEWIJZIGD", 1},
                                   {"BONDSLID", -1},
                                   {"NAAM", "Pietersen"},
                                   {"VOORLETTERS", "P."},
                                   {"HUISNUMMER", 3},
                                   {"POSTCODE", "1000 AA"}}));
        // Not for the federation: changed outside it, and nothing pending.
        QVERIFY(InsertZwaroMember(c, 81, {{"GEWIJZIGD", -1}, {"BONDSLID", 0}}));
        // Code 0 means nothing is pending, so this federation member is skipped even though
        // BONDSLID is set. Member 81 is a -1 change of a non-member and is skipped too. Neither
        // appears in the export or the log, which is why only 4 of the 6 members are counted.
        QVERIFY(InsertZwaroMember(c, 82, {{"GEWIJZIGD", 0}, {"BONDSLID", -1}}));

        // QTemporaryDir removes the folder, together with the export and log files in it, when the
        // test ends.
        QTemporaryDir folder;
        // The folder is passed wrapped in double quotes. The expected export path carries no
        // quotes, so the quotes are dropped. The file is named "Exp", then the club number, then
        // ".txt".
        const ZwaroExportResult result = RunZwaroExport(c, {'"' + folder.path() + '"', "01234"});
        QVERIFY2(result.ok, qPrintable(result.error));
        // Members 77, 1234567 and 1234568 are exported; member 80 is rejected for its missing
        // gender.
        QCOMPARE(result.exported, 3);
        QCOMPARE(result.rejected, 1);
        QCOMPARE(result.exportFile, QDir(folder.path()).filePath("Exp01234.txt"));

        // Widths in order: club 5, federation number 8, change code 1, surname 25, extra name 15,
        // prefix 10, initials 8, street 25, house number 5 right-aligned, addition 5, postcode 6
        // without its blank, place 25, country 2, phone 11, foreign postcode 7, one blank, gender
        // 1, birth date 8 as ddMMyyyy, singles 2, doubles 2, photo number 9 and reference 6.
        // Together they make 187 bytes. Here 31 December 2001 becomes "31122001".
        const QByteArray line77 = QByteArray("01234"
                                             "23456787"
                                             "3"
                                             "O'Neill                  "
                                             "               "
                                             "          "
                                             "K.      "
                                             "                         "
                                             "    7"
                                             "     "
                                             "9999ZZ"
                                             "Groningen                "
                                             "NL"
                                             "           "
                                             "       "
                                             " "
                                             "V"
                                             "31122001"
                                             "  "
                                             "  "
                                             "         "
                                             "@77   ");
        // The rejected registration is still formatted in full, but it appears only in the log.
        // With no federation number its 8 bytes are blanks, and with no gender the byte at offset
        // 159 is a blank.
        const QByteArray line80 = QByteArray("01234"
                                             "        "
                                             "1"
                                             "Pietersen                "
                                             "               "
                                             "          "
                                             "P.      "
                                             "                         "
                                             "    3"
                                             "     "
                                             "1000AA"
                                             "                         "
                                             "  "
                                             "           "
                                             "       "
                                             " "
                                             " "
                                             "        "
                                             "  "
                                             "  "
                                             "         "
                                             "@80   ");
        // The new member has no federation number, so those 8 bytes stay blank. "1234 AB" loses
        // its blank to fit 6 bytes. The reference "@1234567" is cut to "@12345". The ë takes a
        // single byte, which keeps the place field at 25 bytes.
        const QByteArray line1 = QByteArray("01234"
                                            "        "
                                            "1"
                                            "Jansen                   "
                                            "               "
                                            "van       "
                                            "J.P.    "
                                            "Dorpsstraat              "
                                            "   12"
                                            "A    "
                                            "1234AB"
                                            "Zo\xEBtermeer               "
                                            "  "
                                            "0791234567 "
                                            "       "
                                            " "
                                            "M"
                                            "05031980"
                                            "5 "
                                            "6 "
                                            "001000025"
                                            "@12345");
        // Change code -1 is written as "2". Values longer than their field are cut: 28 letters
        // become 25, the extra name becomes "Extra naam die ", 123456 becomes "12345" and the
        // phone number keeps 11 bytes. "B-1000" is not a Dutch postcode, so the 6-byte postcode
        // stays blank and the value goes into the 7-byte foreign postcode field, next to country
        // "BE".
        const QByteArray line2 = QByteArray("01234"
                                            "12345679"
                                            "2"
                                            "Abcdefghijklmnopqrstuvwxy"
                                            "Extra naam die "
                                            "          "
                                            "A.      "
                                            "Rue de la Loi            "
                                            "12345"
                                            "     "
                                            "      "
                                            "Brussel                  "
                                            "BE"
                                            "+3221234567"
                                            "B-1000 "
                                            " "
                                            " "
                                            "        "
                                            "  "
                                            "  "
                                            "         "
                                            "@12345");
        // Checking each expected literal against ZwaroLineLength makes a miscounted literal fail
        // here, rather than as an unreadable mismatch of the whole file.
        for (const QByteArray &line : {line77, line80, line1, line2})
            QCOMPARE(line.size(), ZwaroLineLength);
        // Every line ends in CRLF, the last one included. The expected order is ascending record
        // id: 77, then 1234567, then 1234568.
        QCOMPARE(fileBytes(result.exportFile), line77 + "\r\n" + line1 + "\r\n" + line2 + "\r\n");
        // The log holds each rejected line, then CRLF, then "Message: " and the reason.
        QCOMPARE(fileBytes(result.logFile),
                 line80 + "\r\nMessage: Geslacht is verplicht bij aanmeldingen en moet de waarde 'M' of 'V' "
                          "hebben\r\n");
        // The export leaves the change codes as they are.
        QCOMPARE(QueryValue(c, "SELECT GEWIJZIGD FROM LEDEN WHERE RECORD_ID = 1234567").toInt(), 1);
    }

    // With nothing pending, both files are still created or truncated: the earlier "oud" contents
    // are gone afterwards.
    void noChangedMembersLeavesBothFilesEmpty()
    {
        TestDatabase db;
        QVERIFY(InsertZwaroMember(db.connection(), 5, {{"GEWIJZIGD", 0}, {"BONDSLID", -1}}));
        QTemporaryDir folder;
        QFile old(QDir(folder.path()).filePath("Exp01234.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("oud\r\n");
        old.close();
        // The folder is given here without quotes, which is accepted as well.
        const ZwaroExportResult result = RunZwaroExport(db.connection(), {folder.path(), "01234"});
        QVERIFY(result.ok);
        QVERIFY(result.nothingChanged);
        QCOMPARE(fileBytes(result.exportFile), QByteArray());
        QCOMPARE(fileBytes(result.logFile), QByteArray());
        // The summary gives both counts even when they are zero, separated by a newline.
        QCOMPARE(ZwaroExportSummary(result), QString("0 records geexporteerd; \n0 records afgekeurd."));
    }

    void missingFolderEndsWithTheErrorAndASummary()
    {
        TestDatabase db;
        const ZwaroExportResult result = RunZwaroExport(db.connection(), {"/nonexistent/zwaro", "01234"});
        QVERIFY(!result.ok);
        // The summary leads with the error naming the folder and still reports the counts after
        // it.
        QVERIFY(ZwaroExportSummary(result).startsWith("De exportmap \"/nonexistent/zwaro\" bestaat niet.\n0 records"));
    }

    void characterOutsideTheFileEncodingRefusesTheMember()
    {
        TestDatabase db;
        // The snowman character cannot be written in the file's single-byte encoding. The member
        // is rejected with a message starting "Het teken", while the run as a whole still
        // succeeds.
        QVERIFY(InsertZwaroMember(db.connection(), 6,
                                  {{"GEWIJZIGD", 1},
                                   {"BONDSLID", -1},
                                   {"NAAM", QString::fromUtf8("Sn☃w")},
                                   {"VOORLETTERS", "S."},
                                   {"HUISNUMMER", 1},
                                   {"POSTCODE", "1234 AB"},
                                   {"GESLACHT", "V"}}));
        QTemporaryDir folder;
        const ZwaroExportResult result = RunZwaroExport(db.connection(), {folder.path(), "01234"});
        QVERIFY(result.ok);
        QCOMPARE(result.rejected, 1);
        QVERIFY(fileBytes(result.logFile).contains("Message: Het teken"));
    }

    // Each row is one member; the reason of the first rule it breaks.
    void federationRules_data()
    {
        // Each row builds changedMember with its overrides and a club number. It expects the
        // validation message, or an empty text when the record passes.
        QTest::addColumn<QVariantHash>("fields");
        QTest::addColumn<QString>("club");
        QTest::addColumn<QString>("reason");
        // ok is a null QString. QString equality treats null and empty alike, so an empty result
        // from the validation matches it.
        const QString ok;
        QTest::newRow("a valid change") << QVariantHash{} << "01234" << ok;
        // 12 has two positions, so the length check of rule 1 fires before the range check of rule
        // 3 could.
        QTest::newRow("1 code of two positions") << QVariantHash{{"GEWIJZIGD", 12}} << "01234"
                                                 << "De Mutatiecode moet 1 positie lang zijn";
        QTest::newRow("2 code not numeric") << QVariantHash{{"GEWIJZIGD", "X"}} << "01234"
                                            << "De Mutatiecode moet numeriek zijn";
        QTest::newRow("3 code 5") << QVariantHash{{"GEWIJZIGD", 5}} << "01234"
                                  << "De Mutatiecode moet 1, 2 of 3 zijn";
        // The record check does not pad the club number, so "1234" fails on length. Padding is
        // done only by ZwaroClubNumber.
        QTest::newRow("4 short club number") << QVariantHash{} << "1234"
                                             << "Het Verenigingsnummer moet 5 posities lang zijn";
        QTest::newRow("5 club number not numeric") << QVariantHash{} << "0123A"
                                                   << "Het Verenigingsnummer moet numeriek zijn";
        // A change (the default code 2) needs a federation number. A null one fails the 8-position
        // length test, just as seven digits do.
        QTest::newRow("6a change without federation number") << QVariantHash{{"EXTRA7", QVariant()}} << "01234"
                                                             << "Het Bondsnummer moet 8 posities lang zijn";
        QTest::newRow("6a seven digits") << QVariantHash{{"EXTRA7", 1234567}} << "01234"
                                         << "Het Bondsnummer moet 8 posities lang zijn";
        // -1234567 is 8 characters including its sign, so it passes the length check and fails on
        // the bound. 10000000 itself also fails, so the bound is strict.
        QTest::newRow("6c negative") << QVariantHash{{"EXTRA7", -1234567}} << "01234"
                                     << "Het Bondsnummer moet groter dan 10000000 zijn";
        QTest::newRow("6c 10000000") << QVariantHash{{"EXTRA7", 10000000}} << "01234"
                                     << "Het Bondsnummer moet groter dan 10000000 zijn";
        // Weighted 8 down to 1, the digits of 12345678 sum to 120, which is no multiple of 11.
        // 10000003 gives 8+3 = 11, and it lies just above the bound.
        QTest::newRow("6d not eleven-proof") << QVariantHash{{"EXTRA7", 12345678}} << "01234"
                                             << "Het Bondsnummer moet 11-proof zijn";
        QTest::newRow("6d eleven-proof just above the bound") << QVariantHash{{"EXTRA7", 10000003}} << "01234" << ok;
        // A registration (code 1) carries no federation number yet, so a missing EXTRA7 passes.
        QTest::newRow("6 a registration needs none")
            << QVariantHash{{"GEWIJZIGD", 1}, {"EXTRA7", QVariant()}} << "01234" << ok;
        QTest::newRow("7 registration without surname")
            << QVariantHash{{"GEWIJZIGD", 1}, {"NAAM", " "}} << "01234"
            << "Achternaam is verplicht bij het aanmelden van een nieuw lid";
        QTest::newRow("8 registration without initials")
            << QVariantHash{{"GEWIJZIGD", 1}, {"VOORLETTERS", ""}} << "01234"
            << "Voorletters is verplicht bij het aanmelden van een nieuw lid";
        QTest::newRow("8 a change may lack them") << QVariantHash{{"VOORLETTERS", ""}} << "01234" << ok;
        QTest::newRow("9 four initials") << QVariantHash{{"VOORLETTERS", "A.B.C.D."}} << "01234" << ok;
        // "A.B.C.D.E." has 10 characters. If the check ran on the 8-byte field, it would see
        // "A.B.C.D." and pass, so it must run on the full value.
        QTest::newRow("9 five initials, checked before the field cuts them")
            << QVariantHash{{"VOORLETTERS", "A.B.C.D.E."}} << "01234"
            << "Maximaal 4 voorletters gescheiden- en afgesloten door een punt.";
        // Each initial must be an upper-case letter followed by its own period; a missing final
        // period or a lower-case letter fails.
        QTest::newRow("9 last period missing") << QVariantHash{{"VOORLETTERS", "A.B"}} << "01234"
                                               << "Maximaal 4 voorletters gescheiden- en afgesloten door een punt.";
        QTest::newRow("9 lower case") << QVariantHash{{"VOORLETTERS", "a."}} << "01234"
                                      << "Maximaal 4 voorletters gescheiden- en afgesloten door een punt.";
        QTest::newRow("10 registration without house number")
            << QVariantHash{{"GEWIJZIGD", 1}, {"HUISNUMMER", QVariant()}} << "01234"
            << "Huisnummer is verplicht bij aanmeldingen";
        QTest::newRow("11 change without house number") << QVariantHash{{"HUISNUMMER", QVariant()}} << "01234"
                                                        << "Huisnummer moet numeriek zijn";
        // At length 7, "1234AB" without its blank is not recognised as Dutch. It therefore counts
        // as foreign, and a registration then needs a country code.
        QTest::newRow("12 registration, postcode without blank, no country")
            << QVariantHash{{"GEWIJZIGD", 1}, {"POSTCODE", "1234AB"}} << "01234"
            << "Bij buitenlandse adressen is landcode verplicht";
        QTest::newRow("12 registration abroad")
            << QVariantHash{{"GEWIJZIGD", 1}, {"POSTCODE", "B-1000"}, {"EXTRA1", "BE"}} << "01234" << ok;
        // Country NL with a postcode that is not Dutch is refused.
        QTest::newRow("14 foreign postcode in the Netherlands")
            << QVariantHash{{"POSTCODE", "B-1000"}, {"EXTRA1", "NL"}} << "01234"
            << "Internationale postcode mag alleen ingevuld worden bij een niet Nederlands adres";
        // Lower-case letters make "1234 ab" non-Dutch even without any country given.
        QTest::newRow("14 lower-case letters are not Dutch")
            << QVariantHash{{"POSTCODE", "1234 ab"}} << "01234"
            << "Internationale postcode mag alleen ingevuld worden bij een niet Nederlands adres";
        QTest::newRow("15 registration without gender")
            << QVariantHash{{"GEWIJZIGD", 1}, {"GESLACHT", ""}} << "01234"
            << "Geslacht is verplicht bij aanmeldingen en moet de waarde 'M' of 'V' hebben";
        QTest::newRow("15 unknown gender") << QVariantHash{{"GEWIJZIGD", 1}, {"GESLACHT", "X"}} << "01234"
                                           << "Geslacht is verplicht bij aanmeldingen en moet de waarde 'M' of 'V' "
                                              "hebben";
        QTest::newRow("15 a change may lack it") << QVariantHash{{"GESLACHT", ""}} << "01234" << ok;
        // Singles and doubles allow only 1 to 9. The doubles row sets singles to 9 so that its
        // only broken rule is the doubles one.
        QTest::newRow("16 singles 0") << QVariantHash{{"EXTRA3", "0"}} << "01234"
                                      << "Speelsterkte enkel moet numeriek zijn en kan de waarden 1 t/m 9 bevatten.";
        QTest::newRow("16 singles text") << QVariantHash{{"EXTRA3", "A"}} << "01234"
                                         << "Speelsterkte enkel moet numeriek zijn en kan de waarden 1 t/m 9 "
                                            "bevatten.";
        QTest::newRow("17 doubles 10") << QVariantHash{{"EXTRA3", "9"}, {"EXTRA4", "10"}} << "01234"
                                       << "Speelsterkte dubbel moet numeriek zijn en kan de waarden 1 t/m 9 bevatten.";
        // The photo number must have nine digits and pass the 26-proof: "001000025" passes, while
        // the same number ending in 6 fails.
        QTest::newRow("18 photo number 26-proof") << QVariantHash{{"EXTRA5", "001000025"}} << "01234" << ok;
        QTest::newRow("18 photo number not 26-proof")
            << QVariantHash{{"EXTRA5", "001000026"}} << "01234"
            << "Fotonummer moet exact 9 posities lang zijn en voldoen aan de 26-proof.";
        QTest::newRow("18 photo number of eight") << QVariantHash{{"EXTRA5", "00100002"}} << "01234"
                                                  << "Fotonummer moet exact 9 posities lang zijn en voldoen aan de "
                                                     "26-proof.";
        QTest::newRow("18 photo number with letters")
            << QVariantHash{{"EXTRA5", "ABC000025"}} << "01234"
            << "Fotonummer moet exact 9 posities lang zijn en voldoen aan de 26-proof.";
    }

    void federationRules()
    {
        QFETCH(QVariantHash, fields);
        QFETCH(QString, club);
        QFETCH(QString, reason);
        // Builds and validates a record without touching a database; the empty result for a valid
        // record is compared through ok.
        QCOMPARE(ValidateExportRecord(BuildZwaroExportRecord(changedMember(fields), club)), reason);
    }

    void emptyGenderIsExportedBlank()
    {
        const ZwaroExportRecord record = BuildZwaroExportRecord(changedMember({{"GESLACHT", ""}}), "01234");
        QByteArray line;
        QVERIFY(ZwaroExportLine(record, &line));
        // Offset 159 is the sum of the sixteen widths before gender:
        // 5+8+1+25+15+10+8+25+5+5+6+25+2+11+7+1. A change with an empty gender is written with a
        // blank there.
        QCOMPARE(line.mid(159, 1), QByteArray(" "));
    }

    void clubNumber_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("club");
        // A non-empty ini value other than "0" wins over the stored club data and is padded on the
        // left with zeros to 5: "123" becomes "00123", and "99" is ignored.
        QTest::newRow("padded") << "123"
                                << "99"
                                << "00123";
        QTest::newRow("five") << "54321"
                              << ""
                              << "54321";
        // When the ini value is empty or "0", the stored club data is taken as it is, without
        // padding: "4567" keeps four digits.
        QTest::newRow("empty takes the club data as stored") << ""
                                                             << "4567"
                                                             << "4567";
        QTest::newRow("zero takes the club data") << "0"
                                                  << "12345"
                                                  << "12345";
    }

    void clubNumber()
    {
        QFETCH(QString, ini);
        QFETCH(QString, stored);
        QFETCH(QString, club);
        QCOMPARE(ZwaroClubNumber(ini, stored), club);
    }

    void dutchPostcode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("dutch");
        QTest::newRow("with blank") << "1234 AB" << 7 << true;
        // The second argument is the expected length. "1234AB" is Dutch only at length 6, and
        // "1234 AB" at length 7.
        QTest::newRow("without blank, 7") << "1234AB" << 7 << false;
        QTest::newRow("without blank, 6") << "1234AB" << 6 << true;
        // The letters must be upper case, and all four leading characters must be digits; a "-"
        // sign or a missing letter fails.
        QTest::newRow("lower case") << "1234 ab" << 7 << false;
        QTest::newRow("sign is no digit") << "-123 AB" << 7 << false;
        QTest::newRow("short") << "1234 A" << 7 << false;
    }

    void dutchPostcode()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(bool, dutch);
        QCOMPARE(IsDutchPostcode(text, length), dutch);
    }
};

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestZwaroExport)
#include "tst_zwaroexport.moc"
