/*
 * Tests the bookkeeping exports against a small ledger of three accounts and three journal lines.
 * A data-driven test runs each export kind straight into a CSV file and checks the row count and
 * which texts appear. A second test goes through the menu command, answers its modal dialog and
 * reads the reported message. addBookkeeping runs on a fresh TestDatabase before either export,
 * and the command test also makes that database the default connection.
 */
#include "ModalDialogs.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "core/CommandManager.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/MainForm.h"
#include "core/ui/UserDlg.h"
#include "export/BookkeepingExport.h"
#include "export/ui/ExportCommands.h"
#include "export/ui/ExportPage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Accounts 200 and 1000, one journal line on each, and a depreciation.
void addBookkeeping(Connection &connection)
{
    // Empties the account table first so the row counts below see only these three accounts.
    QVERIFY(RunStatement(connection, "DELETE FROM DEBIBOEK"));
    QVERIFY(RunStatement(connection, "INSERT INTO DEBIBOEK (REKNR, IREKNR, OMSCHR, B_V, DEBET, KREDIT) "
                                     "VALUES ('200', 200, 'Bank', 'B', 50, 0)"));
    // Account 1000 has no debit or credit amount; the only-used balance row expects it to be left
    // out.
    QVERIFY(RunStatement(connection, "INSERT INTO DEBIBOEK (REKNR, IREKNR, OMSCHR, B_V, DEBET, KREDIT) "
                                     "VALUES ('1000', 1000, 'Kas', 'B', 0, 0)"));
    QVERIFY(RunStatement(connection, "INSERT INTO DEBIBOEK (REKNR, IREKNR, OMSCHR, B_V, DEBET, KREDIT) "
                                     "VALUES ('8000', 8000, 'Contributies', 'V', 0, 50)"));
    QVERIFY(RunStatement(connection, "INSERT INTO DEBIMUT (MUT_ID, MUTDATUM, GRBKNR, TGRBKNR, MUTOMSCHR, DEB_KRED, "
                                     "BEDRAG) VALUES (1, DATE '2026-02-01', '200', '8000', 'Bankmutatie', 'D', 50)"));
    // This line falls outside the account range 150 to 500 of the Journal row, since 1000 is
    // compared as a number there.
    QVERIFY(RunStatement(connection, "INSERT INTO DEBIMUT (MUT_ID, MUTDATUM, GRBKNR, TGRBKNR, MUTOMSCHR, DEB_KRED, "
                                     "BEDRAG) VALUES (2, DATE '2026-02-02', '1000', '8000', 'Kasmutatie', 'K', 7)"));
    // Dated in the year before the exported period, so the Journal row expects it to be absent.
    QVERIFY(RunStatement(connection, "INSERT INTO DEBIMUT (MUT_ID, MUTDATUM, GRBKNR, TGRBKNR, MUTOMSCHR, DEB_KRED, "
                                     "BEDRAG) VALUES (3, DATE '2025-12-31', '200', '8000', 'Vorig jaar', 'D', 9)"));
}

// Reads the whole file as Latin-1. If the file cannot be opened it returns an empty string, so
// every present check then fails while the absent checks pass.
QString fileText(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll());
}

} // namespace

class TestBookkeepingExport : public QObject
{
    Q_OBJECT

private slots:
    void exportsSelectTheirRows_data();
    void exportsSelectTheirRows();
    void commandReportsTheCount();
};

// Each row gives the export kind as int, the only-used flag, the expected row count, and texts
// that must and must not appear in the CSV.
void TestBookkeepingExport::exportsSelectTheirRows_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<bool>("onlyUsed");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("balans") << int(BookkeepingExport::Balance) << false << 2 << QStringList{"Bank", "Kas"}
                            << QStringList{"Contributies"};
    QTest::newRow("balans, alleen gebruikte")
        << int(BookkeepingExport::Balance) << true << 1 << QStringList{"Bank"} << QStringList{"Kas"};
    QTest::newRow("verlies en winst") << int(BookkeepingExport::ProfitAndLoss) << false << 1
                                      << QStringList{"Contributies"} << QStringList{"Bank"};
    // Accounts 150 to 500 by number: 200, not 1000 (which sorts before "200"
    // as text); 2026 only.
    QTest::newRow("grootboekmutaties") << int(BookkeepingExport::Journal) << false << 1
                                       << QStringList{"200;01-02-2026;;;8000;Bankmutatie;50;\r\n"}
                                       << QStringList{"Kasmutatie", "Vorig jaar"};
    // Three rows although the range is 150 to 500: this export keeps account 1000, so the account
    // range does not narrow it.
    QTest::newRow("saldi") << int(BookkeepingExport::Saldi) << false << 3 << QStringList{"0;1000;Kas;B;0;0;0"}
                           << QStringList{};
    QTest::newRow("vaste gegevens") << int(BookkeepingExport::FixedLedgerData) << false << 3
                                    << QStringList{"8000;Contributies;V;0;0;50;-50"} << QStringList{};
    QTest::newRow("afschrijvingen") << int(BookkeepingExport::Depreciation) << false << 1 << QStringList{"Grasmaaier"}
                                    << QStringList{};
    QTest::newRow("crediteuren") << int(BookkeepingExport::Creditors) << false << 1 << QStringList{"Sportshop"}
                                 << QStringList{};
}

void TestBookkeepingExport::exportsSelectTheirRows()
{
    QFETCH(int, which);
    QFETCH(bool, onlyUsed);
    QFETCH(int, rows);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    TestDatabase db;
    addBookkeeping(db.connection());
    // Depreciation and creditor rows are added only here, for the afschrijvingen and crediteuren
    // rows.
    QVERIFY(RunStatement(db.connection(), "INSERT INTO AFSCHR (AFSCHR_ID, OMSCHR, PRIJS, DATUM, TERMIJNEN) "
                                          "VALUES (1, 'Grasmaaier', 2400, DATE '2026-03-01', 5)"));
    QVERIFY(
        RunStatement(db.connection(), "INSERT INTO CREDITR (RECORDID, NAAM, PLAATS) VALUES (1, 'Sportshop', 'Ede')"));
    QTemporaryDir folder;
    BookkeepingExportOptions options;
    options.fileName = folder.filePath("export.csv");
    options.format = ExportFormat::Csv;
    options.onlyUsedAccounts = onlyUsed;
    options.from = QDate(2026, 1, 1);
    options.to = QDate(2026, 12, 31);
    options.fromAccount = 150;
    options.toAccount = 500;
    // The int column is cast back to the enum. The period and account range are set for every
    // kind, and the data rows show which kinds they narrow.
    const ExportResult result = ExportBookkeeping(db.connection(), BookkeepingExport(which), options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rows, rows);
    const QString text = fileText(options.fileName);
    for (const QString &piece : present)
        QVERIFY2(text.contains(piece), qPrintable(piece + " in\n" + text));
    for (const QString &piece : absent)
        QVERIFY2(!text.contains(piece), qPrintable(piece + " in\n" + text));
}

// The menu command asks the format and file and reports the count under the
// dialog's caption.
void TestBookkeepingExport::commandReportsTheCount()
{
    TestDatabase db;
    // The menu command is wired without a connection, so the test makes this database the default
    // first.
    Connection::setDefault(&db.connection());
    addBookkeeping(db.connection());
    ScriptedPrompter prompter;
    CommandManager commands([](const QString &) { return true; });
    TMainForm mainForm(commands);
    WireExportCommands(commands, mainForm);
    QTemporaryDir folder;
    const QString fileName = folder.filePath("balans.xml");
    QString title;
    // Runs when the export dialog opens modally: it records the caption, sets the file name on the
    // export page and accepts. A failed QVERIFY inside only leaves this lambda.
    whenModalShown([&](QWidget *window) {
        auto *dialog = qobject_cast<TUserDlg *>(window);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        auto *page = dialog->findChild<TExportPage *>();
        QVERIFY(page);
        page->setFileName(fileName);
        dialog->accept();
    });
    commands.execute("actExportBalans");
    QCOMPARE(title, QStringLiteral("Exporteren van Balans"));
    // The count 2 matches the balance row of the data test without the only-used flag, accounts
    // 200 and 1000. Lines are separated by a newline followed by a carriage return.
    QCOMPARE(prompter.lastText(), "Exporteren van Balans naar\n\r" + fileName + "\n\rAantal geëxporteerde records: 2");
    QVERIFY(QFile::exists(fileName));
}

QTEST_MAIN(TestBookkeepingExport)
#include "tst_bookkeepingexport.moc"
