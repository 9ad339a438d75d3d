/*
 * Tests the conversion of a previous-version data folder into a database. Pure helpers such as
 * SplitHouseNumber, ConvertListExpression and RoundHalfToEven are checked with data-driven rows.
 * The other tests write a fresh folder with version5::writeFolder under one shared temporary
 * directory. They run Tdmconversie against a TestDatabase with a ScriptedPrompter that supplies
 * queued answers, then inspect the database, the log lines and the prompt texts. The last test
 * starts the command-line programs as separate processes against the same kind of folder.
 */
#include "conversion/ConversionRules.h"
#include "conversion/DmConversie.h"
#include "shared/Procedures.h"

#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "Version5Folder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns the folder path even when writing failed. The error only goes to the warning output, so
// the test itself then fails on its later assertions.
QString folderFor(const QTemporaryDir &dir, const QString &name, const QStringList &leaveOut = {})
{
    const QString folder = dir.filePath(name);
    const QString error = version5::writeFolder(folder, leaveOut);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return folder;
}

// What one conversion call produced: its outcome and the log lines the conversion emitted, in
// order.
struct Run
{
    ConversionOutcome outcome;
    QStringList log;
};

// The Tdmconversie exists for this call only. Its log callback appends to run by reference, which
// holds because run outlives the conversion object. The options name the source folder, the
// database file and the folder where the backup goes.
Run convert(TestDatabase &db, const QString &folder, Prompter &prompter, const QString &backupFolder)
{
    Run run;
    Tdmconversie conversion(
        db.connection(), [&](const QString &line) { run.log << line; }, prompter);
    ConversionOptions options;
    options.folder = folder;
    options.databaseFile = db.path();
    options.backupFolder = backupFolder;
    run.outcome = conversion.run(options);
    return run;
}

// Gives the first value of the query as text, with values bound in order to the ? placeholders.
QString text(Connection &connection, const QString &sql, const QVariantList &values = {})
{
    return QueryValue(connection, sql, values).toString();
}

// The table text is pasted after FROM as it is, so a caller may append a WHERE clause, as one test
// does for INSTELLINGEN.
int count(Connection &connection, const QString &table)
{
    return QueryValue(connection, QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

} // namespace

// QTest runs these private slots in declaration order, each _data slot supplying rows to the slot
// of the same name. All tests share the temporary directory dir and keep apart by subfolder names.
class TestConversion : public QObject
{
    Q_OBJECT

private slots:
    void splitsHouseNumbers_data();
    void splitsHouseNumbers();
    void mapsListExpressions_data();
    void mapsListExpressions();
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
    void findsTheMemberFiles();
    void convertsAVersion5Folder();
    void answeringNoRollsTheFinancialPartBack();
    void aRunThatStopsEarlyLeavesTheDatabaseAsItWas();
    void aMissingFinancialFileRollsOnlyTheFinancialPartBack();
    void refusesADatabaseThatIsNotEmpty();
    void theBatchProgramConvertsAndTheLedgerBalances();

private:
    // Removed with all its contents when the test object is destroyed.
    QTemporaryDir dir;
};

void TestConversion::splitsHouseNumbers_data()
{
    // Columns: the old house number text, the expected number as a QVariant (invalid when there is
    // none), the addition, and the text expected as the member's number field.
    QTest::addColumn<QString>("old");
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QString>("addition");
    QTest::addColumn<QString>("memberText");
    // '12a' splits into 12 and 'a' and is rewritten as '12-a'. Blanks around the dash are dropped,
    // so ' 12 - b ' gives 12, 'b' and '12-b'.
    QTest::newRow("digits") << "12" << QVariant(12) << ""
                            << "12";
    QTest::newRow("letter") << "12a" << QVariant(12) << "a"
                            << "12-a";
    QTest::newRow("dash") << "12-b" << QVariant(12) << "b"
                          << "12-b";
    QTest::newRow("dash with blanks") << " 12 - b " << QVariant(12) << "b"
                                      << "12-b";
    QTest::newRow("word") << "12 bis" << QVariant(12) << "bis"
                          << "12-bis";
    // An empty text, a text without a leading digit, or 11 digits gives no number, and the old
    // text is kept unchanged as the member text.
    QTest::newRow("empty") << "" << QVariant() << ""
                           << "";
    QTest::newRow("no digit first") << "a12" << QVariant() << ""
                                    << "a12";
    QTest::newRow("too many digits") << "12345678901" << QVariant() << ""
                                     << "12345678901";
}

void TestConversion::splitsHouseNumbers()
{
    QFETCH(QString, old);
    QFETCH(QVariant, number);
    QFETCH(QString, addition);
    QFETCH(QString, memberText);
    const HouseNumberParts parts = SplitHouseNumber(old);
    // An absent number becomes an invalid QVariant, so it compares equal to the invalid QVariant
    // in the row.
    QCOMPARE(parts.number ? QVariant(*parts.number) : QVariant(), number);
    QCOMPARE(parts.addition, addition);
    QCOMPARE(parts.memberNumberText(), memberText);
}

void TestConversion::mapsListExpressions_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("expected");
    // The table prefix in any case becomes 'Tabel.'. EKSTRA becomes EXTRA, lid becomes BEDRAGCODE,
    // sterkte becomes CATEGORIE, OPZEG_DAT becomes OPZEGDATUM, and other field names are
    // upper-cased.
    QTest::newRow("extra field") << "TABEL.EKSTRA3"
                                 << "Tabel.EXTRA3";
    QTest::newRow("amount code") << "Tabel.lid"
                                 << "Tabel.BEDRAGCODE";
    QTest::newRow("category") << "tabel.sterkte"
                              << "Tabel.CATEGORIE";
    QTest::newRow("cancel date") << "Tabel.OPZEG_DAT"
                                 << "Tabel.OPZEGDATUM";
    QTest::newRow("other field") << "Tabel.naam"
                                 << "Tabel.NAAM";
    // An expression without a table prefix comes back unchanged, trailing blank included.
    QTest::newRow("no table") << "Datum() "
                              << "Datum() ";
}

void TestConversion::mapsListExpressions()
{
    QFETCH(QString, old);
    QFETCH(QString, expected);
    QCOMPARE(ConvertListExpression(old), expected);
}

void TestConversion::roundsHalvesToEven_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<qint64>("expected");
    // Exact halves go to the even neighbour, negatives too (-2.5 gives -2, -3.5 gives -4).
    // Anything past the half, such as 2.51, goes to the nearer integer.
    QTest::newRow("2.5") << "2.5" << qint64(2);
    QTest::newRow("3.5") << "3.5" << qint64(4);
    QTest::newRow("2.51") << "2.51" << qint64(3);
    QTest::newRow("-2.5") << "-2.5" << qint64(-2);
    QTest::newRow("-3.5") << "-3.5" << qint64(-4);
    QTest::newRow("7") << "7" << qint64(7);
}

void TestConversion::roundsHalvesToEven()
{
    QFETCH(QString, old);
    QFETCH(qint64, expected);
    // RoundHalfToEven returns an optional, and every row here expects a value in it.
    QCOMPARE(RoundHalfToEven(old), std::optional<qint64>(expected));
}

void TestConversion::findsTheMemberFiles()
{
    // The folder holds the member files Leden01.dbf and LEDEN01X.DBF, expected in that order.
    const QString folder = folderFor(dir, QStringLiteral("bestanden"));
    QVERIFY(Tdmconversie::FolderHoldsMembers(folder));
    const QStringList files = Tdmconversie::MemberFiles(folder);
    QCOMPARE(files.size(), 2);
    QVERIFY(files[0].endsWith(QStringLiteral("Leden01.dbf")));
    QVERIFY(files[1].endsWith(QStringLiteral("LEDEN01X.DBF")));
    // At this point the root of the temporary directory holds only the subfolder, not a member
    // file.
    QVERIFY(!Tdmconversie::FolderHoldsMembers(dir.path()));
}

void TestConversion::convertsAVersion5Folder()
{
    TestDatabase db;
    const QString folder = folderFor(dir, QStringLiteral("volledig"));
    ScriptedPrompter prompter;
    // Six Yes answers are queued for the questions asked after steps that meet relation errors.
    // Five such questions are counted further on.
    for (int i = 0; i < 6; ++i)
        prompter.answer(PromptAnswer::Yes);
    const Run run = convert(db, folder, prompter, dir.filePath(QStringLiteral("backup1")));
    // On failure the message shows the error followed by the whole log.
    QVERIFY2(run.outcome.ok, qPrintable(run.outcome.error + run.log.join(QLatin1Char('\n'))));
    QVERIFY(QFile::exists(run.outcome.backupFile));
    Connection &c = db.connection();

    // Members, their numbers, addresses, texts from the OEM code page and memos.
    QCOMPARE(count(c, QStringLiteral("LEDEN")), 4);
    // Members are looked up by trimmed LIDNR: three live ones from Leden01 and one from LEDEN01X,
    // while the deleted 1009 is gone.
    const QString member = QStringLiteral("SELECT %1 FROM LEDEN WHERE TRIM(LIDNR) = ?");
    // The old ' 7a' is stored upper-cased and right-aligned in ten characters.
    QCOMPARE(text(c, member.arg(QStringLiteral("LIDNR")), {QStringLiteral("7A")}), QStringLiteral("        7A"));
    QCOMPARE(text(c, member.arg(QStringLiteral("NAAM")), {QStringLiteral("7A")}), QStringLiteral("Brouwer-Müller"));
    // The parts come from SplitHouseNumber: 12a gives 12, a and 12-a, and 12 - b gives 12, b and
    // 12-b.
    QCOMPARE(text(c, member.arg(QStringLiteral("HUISNUMMER || '/' || TOEVOEGING || '/' || NUMMER")), {"7A"}),
             QStringLiteral("12/a/12-a"));
    QCOMPARE(text(c, member.arg(QStringLiteral("HUISNUMMER || '/' || TOEVOEGING || '/' || NUMMER")), {"8"}),
             QStringLiteral("12/b/12-b"));
    // With an empty old number HUISNUMMER is NULL, hence the COALESCE. NUMMER must be an empty
    // text, not NULL, or the whole concatenation would be NULL.
    QCOMPARE(text(c, member.arg(QStringLiteral("COALESCE(HUISNUMMER, 'leeg') || '/' || NUMMER")), {"9"}),
             QStringLiteral("leeg/"));
    QCOMPARE(text(c, member.arg(QStringLiteral("NAAM")), {QStringLiteral("8")}), QStringLiteral("Çelik"));
    QCOMPARE(text(c, member.arg(QStringLiteral("MEMO")), {QStringLiteral("7A")}),
             QStringLiteral("Lid sinds de oprichting.\r\nBetaalt contant: é ë ç"));
    QCOMPARE(QueryValue(c, member.arg(QStringLiteral("GEBOREN")), {"7A"}).toDate(), QDate(1961, 2, 28));
    // A blank old date arrives as NULL, while a filled one keeps its date.
    QVERIFY(QueryValue(c, member.arg(QStringLiteral("OPZEGDATUM")), {"7A"}).isNull());
    QCOMPARE(QueryValue(c, member.arg(QStringLiteral("OPZEGDATUM")), {"8"}).toDate(), QDate(2022, 12, 31));
    QCOMPARE(text(c, member.arg(QStringLiteral("BEDRAGCODE || '/' || CATEGORIE || '/' || BETAALWIJZE")), {"7A"}),
             QStringLiteral("SENIOR/A/I"));
    // A logical true arrives as -1.
    QCOMPARE(text(c, member.arg(QStringLiteral("GEMERKT || '/' || GEWIJZIGD")), {"7A"}), QStringLiteral("-1/-1"));
    QCOMPARE(text(c, member.arg(QStringLiteral("NAAM")), {QStringLiteral("10")}), QStringLiteral("Tweede Bestand"));
    QCOMPARE(QueryValue(c, QStringLiteral("SELECT COUNT(*) FROM LEDEN WHERE NAAM = 'Verwijderd'")).toInt(), 0);
    // The extra fields: text, whole number halves to even, amount, dates.
    const QString extra = QStringLiteral("SELECT %1 FROM EXTLEDEN E JOIN LEDEN L ON L.RECORD_ID = E.RECORD_ID "
                                         "WHERE TRIM(L.LIDNR) = ?");
    // EXTRA7 is rounded half to even: member 7A's 2.5 gives 2 and member 8's 3.5 gives 4.
    QCOMPARE(text(c, extra.arg(QStringLiteral("EXTRA1 || '/' || EXTRA6 || '/' || EXTRA7")), {"7A"}),
             QStringLiteral("Rood/zes/2"));
    QCOMPARE(text(c, extra.arg(QStringLiteral("EXTRA7")), {"8"}), QStringLiteral("4"));
    QCOMPARE(QueryValue(c, extra.arg(QStringLiteral("EXTRA8")), {"7A"}).toDouble(), 12.34);
    QCOMPARE(QueryValue(c, extra.arg(QStringLiteral("EXTRA9")), {"7A"}).toDate(), QDate(2020, 2, 1));
    QVERIFY(QueryValue(c, extra.arg(QStringLiteral("EXTRA10")), {"7A"}).isNull());
    QCOMPARE(QueryValue(c, extra.arg(QStringLiteral("EXTRA10")), {"8"}).toDate(), QDate(2021, 3, 4));
    // Group memberships follow the new ids.
    QCOMPARE(text(c, QStringLiteral("SELECT LIST(G.GROEPSCODE, ',') FROM (SELECT R.GROEPSCODE FROM GROEPREL R JOIN "
                                    "LEDEN L ON L.RECORD_ID = R.RECORD_ID WHERE TRIM(L.LIDNR) = '7A' ORDER BY 1) G")),
             QStringLiteral("JEUGD,SENIOREN"));
    // Four old memberships, less the one of record 9999. SENIOREN still matches although it was
    // written with a trailing blank.
    QCOMPARE(count(c, QStringLiteral("GROEPREL")), 3);

    // Code tables, definitions and settings of the extra fields.
    QCOMPARE(count(c, QStringLiteral("GROEPEN")), 2);
    // CHECKED true also arrives as -1.
    QCOMPARE(text(c, QStringLiteral("SELECT CONTACTPRS || '/' || CHECKED FROM GROEPEN WHERE GROEPSCODE = 'JEUGD'")),
             QStringLiteral("Anna de Wit/-1"));
    QCOMPARE(count(c, QStringLiteral("LEEFTIJDGROEP")), 2);
    QCOMPARE(text(c, QStringLiteral("SELECT LIST(CAT, ',') FROM CATEGORIEEN")), QStringLiteral("A,B"));
    // The alternative address is split as well: '7 bis' gives 7 and 'bis', while its NUMMER keeps
    // the old text unchanged.
    QCOMPARE(text(c, QStringLiteral("SELECT HUISNUMMER || '/' || TOEVOEGING || '/' || NUMMER FROM AFWADRES")),
             QStringLiteral("7/bis/7 bis"));
    // The 36-character name is cut to 28 characters.
    QCOMPARE(text(c, QStringLiteral("SELECT NAAM FROM TENAAM")), QStringLiteral("Stichting Vrienden van de Ve"));
    // List expressions go through ConvertListExpression and are read back ordered by VOLGNR.
    QCOMPARE(text(c, QStringLiteral("SELECT LIST(EXPRESSIE, '|') FROM (SELECT EXPRESSIE FROM LIJSTEN "
                                    "WHERE REPORT = 'Ledenlijst' ORDER BY VOLGNR)")),
             QStringLiteral("Tabel.EXTRA3|Tabel.BEDRAGCODE|Tabel.CONTRIBUTIE|Datum()"));
    // The label expression stays unchanged, old field name included.
    QCOMPARE(text(c, QStringLiteral("SELECT EXPRESSIE FROM ETIKET")), QStringLiteral("Tabel.EKSTRA1"));
    // EXTRA9 had no description, so its field name is used instead. Both fields are visible.
    QCOMPARE(text(c, QStringLiteral("SELECT VELDOMSCHR || '/' || VELDVISIBLE FROM EXTINST WHERE VELDNAAM = 'EXTRA1'")),
             QStringLiteral("Kleur/1"));
    QCOMPARE(text(c, QStringLiteral("SELECT VELDOMSCHR || '/' || VELDVISIBLE FROM EXTINST WHERE VELDNAAM = 'EXTRA9'")),
             QStringLiteral("EXTRA9/1"));
    QCOMPARE(text(c, QStringLiteral("SELECT OMZ_REKNR FROM BTWCODES WHERE CODE = 1")), QStringLiteral("170"));
    QCOMPARE(count(c, QStringLiteral("DEBIBOEK")), 6);

    // The financial part: purchase invoices of known creditors only, invoices
    // pointing at the new member ids, their lines too.
    QCOMPARE(text(c, QStringLiteral("SELECT LIST(FACTUURID) FROM CREDNOTA")), QStringLiteral("7001"));
    // C1 was written with a trailing blank, yet the join on RECORDID still finds the creditor. The
    // 31-character name is cut to 28 characters.
    QCOMPARE(text(c, QStringLiteral("SELECT C.NAAM FROM CREDNOTA N JOIN CREDITR C ON C.RECORDID = N.RECORDID")),
             QStringLiteral("Sportshop Ede"));
    QCOMPARE(text(c, QStringLiteral("SELECT NAAM FROM CREDNOTA")), QStringLiteral("Sportshop Ede en Omstreken B"));
    QCOMPARE(count(c, QStringLiteral("CREDDETL")), 1);
    // Invoice 5003 of the unknown record 7777 is refused, leaving two invoices.
    QCOMPARE(count(c, QStringLiteral("NOTA")), 2);
    // Members get new record ids, and invoices and invoice lines are re-pointed to them.
    const QString newId = text(c, QStringLiteral("SELECT RECORD_ID FROM LEDEN WHERE TRIM(LIDNR) = '7A'"));
    QVERIFY(newId != QLatin1String("1001"));
    QCOMPARE(text(c, QStringLiteral("SELECT LID_RECID FROM NOTA WHERE NOTA_RECID = '5001'")), newId);
    QCOMPARE(text(c, QStringLiteral("SELECT LID_RECID FROM NOTAREG WHERE NOTA_RECID = '5001'")), newId);
    QCOMPARE(count(c, QStringLiteral("NOTAREG")), 2);
    // The 16-digit reference of 5001 comes through in full. The reference of the refused 5003 is
    // dropped.
    QCOMPARE(text(c, QStringLiteral("SELECT LIST(BETKENMERK) FROM KENMERK")), QStringLiteral("1234567890123456"));
    QCOMPARE(count(c, QStringLiteral("AFSCHR")), 1);
    // A journal line without an account is refused; one without a counter account is not.
    QCOMPARE(count(c, QStringLiteral("DEBIMUT")), 4);
    QCOMPARE(run.outcome.relationErrors, 6);

    // The questions after the steps that met relation errors, and the closing message.
    const QStringList shown = prompter.texts();
    // The question is compared verbatim, including the double blank and the order of '\n\r'.
    QVERIFY2(
        shown.contains(QStringLiteral("Er zijn 1 relatiefouten geconstateerd  bij het overnemen van de creditnotas. "
                                      "\n\rWilt U toch doorgaan met het converteren van de financiële gegevens?")),
        qPrintable(shown.join(QLatin1Char('\n'))));
    // Five steps met relation errors, and each asked once. The last prompt is the closing message.
    QCOMPARE(shown.filter(QStringLiteral("relatiefouten geconstateerd ")).size(), 5);
    QVERIFY(shown.last().startsWith(QStringLiteral("Er zijn relatiefouten bij het converteren")));

    // The mark, the settings of the old file and their defaults.
    QCOMPARE(text(c, QStringLiteral("SELECT WAARDE FROM INSTELLINGEN WHERE CATEGORIE = 'INSTALLATIE' "
                                    "AND VELD = 'CONVERSIE'")),
             QStringLiteral("1"));
    // Category and field names are compared without regard to case.
    const QString setting = QStringLiteral("SELECT WAARDE FROM INSTELLINGEN WHERE UPPER(CATEGORIE) = UPPER(?) "
                                           "AND UPPER(VELD) = UPPER(?)");
    QCOMPARE(text(c, setting, {"Basis", "Lidnummers"}), QStringLiteral("1"));
    QCOMPARE(text(c, setting, {"Standaardwaarden", "Betaalwijze"}), QStringLiteral("I"));
    // PostcodeControle is not in the old settings file, so its value 1 comes from the defaults.
    QCOMPARE(text(c, setting, {"Basis", "PostcodeControle"}), QStringLiteral("1"));
    QVERIFY(run.log.contains(QStringLiteral("Overgenomen Instellingen : 6")));

    // The log: titles, the line of "=", result lines, the rejected records.
    QCOMPARE(run.log.at(1), QStringLiteral("Overnemen groepen-bestand"));
    QCOMPARE(run.log.at(2), QString(55, QLatin1Char('=')));
    QVERIFY(run.log.contains(QStringLiteral("Overgenomen leden : 4")));
    QVERIFY(run.log.contains(QStringLiteral("Overgenomen notas : 2")));
    // The refused record 7777 is logged exactly once, with no blank after the colon.
    QVERIFY(run.log.filter(QStringLiteral("Fout bij inlezen record :7777")).size() == 1);
    QCOMPARE(run.log.last(), QStringLiteral("Conversie voltooid."));
    // New record ids start past the invoice ids taken over.
    QVERIFY(QueryValue(c, QStringLiteral("SELECT GEN_ID(GEN_RECORD_ID, 0) FROM RDB$DATABASE")).toLongLong() >= 7001);
}

void TestConversion::answeringNoRollsTheFinancialPartBack()
{
    TestDatabase db;
    const QString folder = folderFor(dir, QStringLiteral("nee"));
    // Only three answers: the question after the invoices step gets No.
    ScriptedPrompter prompter;
    prompter.answer(PromptAnswer::Yes); // purchase invoices
    prompter.answer(PromptAnswer::Yes); // their lines
    prompter.answer(PromptAnswer::No);  // invoices
    const Run run = convert(db, folder, prompter, dir.filePath(QStringLiteral("backup2")));
    QVERIFY2(run.outcome.ok, qPrintable(run.outcome.error));
    // The run still counts as ok, and only the financial part is undone.
    QVERIFY(run.outcome.financialRolledBack);
    Connection &c = db.connection();
    // Every financial table is empty, while the members and creditors stay.
    for (const char *table : {"CREDNOTA", "CREDDETL", "NOTA", "NOTAREG", "KENMERK", "AFSCHR", "DEBIMUT"})
        QCOMPARE(count(c, QString::fromLatin1(table)), 0);
    QCOMPARE(count(c, QStringLiteral("LEDEN")), 4);
    QCOMPARE(count(c, QStringLiteral("CREDITR")), 2);
    // One message is shown before the roll-back and one after it.
    QVERIFY(prompter.texts().contains(
        QStringLiteral("De conversie van de finaciële administratie wordt nu teruggedraaid.")));
    QVERIFY(prompter.texts().contains(QStringLiteral("De conversie van de finaciële administratie is teruggedraaid.")));
    // The conversion mark stays set after the roll-back.
    QCOMPARE(text(c, QStringLiteral("SELECT WAARDE FROM INSTELLINGEN WHERE CATEGORIE = 'INSTALLATIE' "
                                    "AND VELD = 'CONVERSIE'")),
             QStringLiteral("1"));
}

void TestConversion::aRunThatStopsEarlyLeavesTheDatabaseAsItWas()
{
    TestDatabase db;
    Connection &c = db.connection();
    // The category count before the run is the baseline, since this table is compared with it
    // rather than with zero.
    const int codes = count(c, QStringLiteral("CATEGORIEEN"));
    // bedrcode.dbf is left out, so the run fails and reports that file name in its error.
    const QString folder = folderFor(dir, QStringLiteral("onvolledig"), {QStringLiteral("bedrcode.dbf")});
    ScriptedPrompter prompter;
    const Run failed = convert(db, folder, prompter, dir.filePath(QStringLiteral("backup3")));
    QVERIFY(!failed.outcome.ok);
    QVERIFY2(failed.outcome.error.contains(QStringLiteral("bedrcode.dbf")), qPrintable(failed.outcome.error));
    // Nothing of the failed run remains: no members, no groups, the categories as before, and no
    // conversion mark.
    QCOMPARE(count(c, QStringLiteral("LEDEN")), 0);
    QCOMPARE(count(c, QStringLiteral("GROEPEN")), 0);
    QCOMPARE(count(c, QStringLiteral("CATEGORIEEN")), codes);
    QCOMPARE(count(c, QStringLiteral("INSTELLINGEN WHERE CATEGORIE = 'INSTALLATIE'")), 0);

    // With the file back it converts.
    QCOMPARE(version5::writeTable(folder, version5::tables().at(6)), QString());
    for (int i = 0; i < 6; ++i)
        prompter.answer(PromptAnswer::Yes);
    // The same database accepts a second run because the failed run left no conversion mark. The
    // backup folder name is reused.
    const Run second = convert(db, folder, prompter, dir.filePath(QStringLiteral("backup3")));
    QVERIFY2(second.outcome.ok, qPrintable(second.outcome.error));
    QCOMPARE(count(c, QStringLiteral("LEDEN")), 4);
    QCOMPARE(count(c, QStringLiteral("BEDRAGCODES")), 2);
}

void TestConversion::aMissingFinancialFileRollsOnlyTheFinancialPartBack()
{
    TestDatabase db;
    // kenmerk.dbf is left out, a file of the financial part.
    const QString folder = folderFor(dir, QStringLiteral("zonderkenmerken"), {QStringLiteral("kenmerk.dbf")});
    ScriptedPrompter prompter;
    for (int i = 0; i < 6; ++i)
        prompter.answer(PromptAnswer::Yes);
    const Run run = convert(db, folder, prompter, dir.filePath(QStringLiteral("backup6")));
    QVERIFY2(run.outcome.ok, qPrintable(run.outcome.error));
    // The missing file rolls back only the financial part. The run stays ok, and members and
    // ledger accounts remain.
    QVERIFY(run.outcome.financialRolledBack);
    Connection &c = db.connection();
    QCOMPARE(count(c, QStringLiteral("NOTA")), 0);
    QCOMPARE(count(c, QStringLiteral("CREDNOTA")), 0);
    QCOMPARE(count(c, QStringLiteral("LEDEN")), 4);
    QCOMPARE(count(c, QStringLiteral("DEBIBOEK")), 6);
    // Exactly one prompt names the missing file.
    QVERIFY(prompter.texts().filter(QStringLiteral("kenmerk.dbf")).size() == 1);
    QVERIFY(run.log.contains(QStringLiteral("Conversie voltooid.")));
}

void TestConversion::refusesADatabaseThatIsNotEmpty()
{
    TestDatabase db;
    const QString folder = folderFor(dir, QStringLiteral("weigeren"));
    ScriptedPrompter prompter;
    // Setting the conversion mark beforehand makes the database count as not empty.
    QVERIFY(ExecuteProcValues(QStringLiteral("SP_INSTELLINGEN_UPD"), {"INSTALLATIE", "CONVERSIE", "1"}));
    const Run run = convert(db, folder, prompter, dir.filePath(QStringLiteral("backup4")));
    QVERIFY(!run.outcome.ok);
    QCOMPARE(run.outcome.error,
             QStringLiteral("De database is niet leeg, conversie en/of importeren is niet meer mogelijk."));
    // The run is refused before any backup is made, and no member is written.
    QVERIFY(run.outcome.backupFile.isEmpty());
    QCOMPARE(count(db.connection(), QStringLiteral("LEDEN")), 0);
}

void TestConversion::theBatchProgramConvertsAndTheLedgerBalances()
{
    TestDatabase db;
    // The test's own connection is closed before the separate programs open the same database
    // file.
    db.close();
    const QString folder = folderFor(dir, QStringLiteral("batch"));
    // An ini file naming the database and the backup folder, passed to both programs with --ini.
    const QString ini = dir.filePath(QStringLiteral("Quorix.ini"));
    QFile file(ini);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("[Database]\nDatabase=%1\nBackupMap=%2\n")
                   .arg(db.path(), dir.filePath(QStringLiteral("backup5")))
                   .toUtf8());
    file.close();
    // Runs a program from the folder named in QUORIX_BIN_DIR and returns its exit code with its
    // standard output followed by its standard error.
    auto start = [&](const QString &program, const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // DISPLAY is removed and QUORIX_INI is replaced by a path to none.ini in the scratch
        // folder, so no inherited value of either reaches the child.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QUORIX_INI"), TestDatabase::scratchFolder() + QStringLiteral("/none.ini"));
        process.setProcessEnvironment(environment);
        process.start(qEnvironmentVariable("QUORIX_BIN_DIR") + program, arguments);
        // Waits up to 300000 ms, that is five minutes.
        process.waitForFinished(300000);
        return qMakePair(process.exitCode(),
                         QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError()));
    };
    // --doorgaan is passed on the first run only.
    const auto converted =
        start(QStringLiteral("/conversie"), {QStringLiteral("--batch"), QStringLiteral("--from"), folder,
                                             QStringLiteral("--ini"), ini, QStringLiteral("--doorgaan")});
    QVERIFY2(converted.first == 0, qPrintable(converted.second));
    QVERIFY(converted.second.contains(QStringLiteral("Overgenomen leden : 4")));
    QVERIFY(converted.second.contains(QStringLiteral("Conversie voltooid.")));
    // The converted data then goes through the trial-balance command, which must end with exit
    // code 0.
    const auto balance =
        start(QStringLiteral("/quorix-cli"), {QStringLiteral("--ini"), ini, QStringLiteral("trial-balance")});
    QVERIFY2(balance.first == 0, qPrintable(balance.second));
    // A second conversion into the now filled database, without --doorgaan, must exit with 1 and
    // the not-empty message.
    const auto again = start(QStringLiteral("/conversie"), {QStringLiteral("--batch"), QStringLiteral("--from"), folder,
                                                            QStringLiteral("--ini"), ini});
    QCOMPARE(again.first, 1);
    QVERIFY(again.second.contains(QStringLiteral("De database is niet leeg")));
}

QTEST_MAIN(TestConversion)
#include "tst_conversion.moc"
