/*
 * Drives the member-list and label print dialog and the bookkeeping report print dialog against a
 * fresh test database, sending output to a PDF in a temporary folder and then checking the
 * extracted text. Each test builds its own TestDatabase and seeds its rows before constructing a
 * dialog, because the dialog's combos are checked straight after construction. A ScriptedPrompter
 * is created before OK is clicked or accept() is called, so any message the dialog raises is
 * recorded. The output combo is moved by casting PrintDestination::Pdf to an index, so the combo's
 * item order must match that enum.
 */
#include "printing/ui/PrintDlg.h"
#include "printing/ui/ReportPrintDlg.h"

#include "PdfText.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Seeds one list definition ADRESLIJST in LIJSTEN, one label definition ADRES in ETIKET and one
// member row; the && chain stops at the first failing statement and returns false.
bool prepareClub(Connection &connection)
{
    // The member number literal is right-aligned in a ten-character field, as the LIDNR value is
    // written here.
    return RunStatement(connection, "INSERT INTO LIJSTEN VALUES ('ADRESLIJST', 1, 'Naam', 30, 'Naam', "
                                    "'FormatVeld(\"A\")', 'C', 0, 0, '')") &&
           RunStatement(connection, "INSERT INTO ETIKET VALUES ('ADRES', 1, 'Naam', 35, 1, 'FormatVeld(\"B\")', 'C', "
                                    "3, 7, 6.30, 0, 0.30, 3.70, 0.50, 1.00, 0, 0, '')") &&
           RunStatement(connection, "INSERT INTO LEDEN (RECORD_ID, LIDNR, NAAM, VOORLETTERS, PLAATS, HISTORIE) "
                                    "VALUES (11, '         1', 'Jansen', 'J.', 'Utrecht', 0)");
}

} // namespace

class TestPrintWindows : public QObject
{
    Q_OBJECT

private slots:
    void memberListDialogWritesThePdf();
    void labelDialogOffersLabelDefinitionsAndFrames();
    void dialogWithoutDefinitionsCannotPrint();
    void reportDialogShowsThePeriodOnlyWhereItCounts();
    void registerListsPrint_data();
    void registerListsPrint();
};

// The title suffix "(Actief)" goes with selection index 0, the first entry of the selection combo.
void TestPrintWindows::memberListDialogWritesThePdf()
{
    TestDatabase db;
    QVERIFY(prepareClub(db.connection()));
    ScriptedPrompter prompter;
    TPrintDlg dialog(TPrintDlg::Mode::MemberList);
    QCOMPARE(dialog.windowTitle(), QString("Afdrukken ledenlijst (Actief)"));
    QCOMPARE(dialog.definitionCombo()->currentText(), QString("ADRESLIJST"));
    QCOMPARE(dialog.selectionCombo()->currentIndex(), 0);
    // PDF is the third output item, index 2, which the cast of PrintDestination::Pdf below must
    // also select.
    QCOMPARE(dialog.outputCombo()->itemText(2), QString("PDF"));
    QTemporaryDir folder;
    const QString file = folder.filePath("lijst.pdf");
    // The target file is given directly so that accepting writes to a known path inside the
    // temporary folder.
    dialog.setPdfFileName(file);
    dialog.outputCombo()->setCurrentIndex(int(PrintDestination::Pdf));
    dialog.show();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // An empty list means no message box appeared; on failure the last prompt text is printed.
    QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The seeded surname "Jansen" and initials "J." are expected together as "Jansen, J.".
    QVERIFY(PdfText(file).contains("Jansen, J."));
}

void TestPrintWindows::labelDialogOffersLabelDefinitionsAndFrames()
{
    TestDatabase db;
    QVERIFY(prepareClub(db.connection()));
    // Labels mode fills the definition combo from ETIKET rather than LIJSTEN, so ADRES is current.
    TPrintDlg dialog(TPrintDlg::Mode::Labels);
    QCOMPARE(dialog.windowTitle(), QString("Afdrukken etiketten"));
    QCOMPARE(dialog.definitionCombo()->currentText(), QString("ADRES"));
    QCOMPARE(dialog.cellsCheck()->text(), QString("Kaders ook afdrukken op papier"));
    MemberPrintOptions options;
    QString error;
    dialog.cellsCheck()->setChecked(true);
    // With a definition present and the frames box ticked, collectOptions succeeds and carries
    // both the ticked frames and the definition name into the options.
    QVERIFY(dialog.collectOptions(options, &error));
    QVERIFY(options.withCells);
    QCOMPARE(options.definition, QString("ADRES"));
}

void TestPrintWindows::dialogWithoutDefinitionsCannotPrint()
{
    TestDatabase db;
    // prepareClub is not called here, so with no list definitions the OK button stays disabled.
    TPrintDlg dialog(TPrintDlg::Mode::MemberList);
    QVERIFY(!dialog.okButton()->isEnabled());
}

void TestPrintWindows::reportDialogShowsThePeriodOnlyWhereItCounts()
{
    TestDatabase db;
    // With two reports the dialog shows a report combo and hides the period; a single Journal
    // report hides the combo and shows the from-date.
    TReportPrintDlg balance({BookkeepingReport::Balance, BookkeepingReport::ProfitAndLoss});
    balance.show();
    QVERIFY(balance.reportCombo()->isVisible());
    QVERIFY(!balance.fromEdit()->isVisible());
    TReportPrintDlg journal({BookkeepingReport::Journal});
    journal.show();
    QVERIFY(!journal.reportCombo()->isVisible());
    QVERIFY(journal.fromEdit()->isVisible());

    ScriptedPrompter prompter;
    QTemporaryDir folder;
    const QString file = folder.filePath("balans.pdf");
    balance.setPdfFileName(file);
    balance.outputCombo()->setCurrentIndex(int(PrintDestination::Pdf));
    // accept() is called directly, without a click; the expected "BALANS" heading shows the first
    // report in the list, Balance, is printed.
    balance.accept();
    QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    QVERIFY(PdfText(file).contains("BALANS"));
}

// Each row gives the report as an int, text pieces the PDF must contain, and whether the landscape
// box is expected both checked and disabled.
void TestPrintWindows::registerListsPrint_data()
{
    QTest::addColumn<int>("report");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("landscapeLocked");
    // Amounts print with a decimal comma and a thousands dot: the 125.50 debit becomes "125,50"
    // and the 2400 price "2.400,00".
    QTest::newRow("vaste gegevens") << int(BookkeepingReport::FixedLedgerData)
                                    << QStringList{"VASTE GEGEVENS GROOTBOEK", "Kas", "Contributies", "125,50"}
                                    << false;
    QTest::newRow("afschrijvingen") << int(BookkeepingReport::Depreciation)
                                    << QStringList{"AFSCHRIJVINGEN", "Grasmaaier", "2.400,00"} << true;
    QTest::newRow("crediteuren") << int(BookkeepingReport::Creditors)
                                 << QStringList{"CREDITEURENLIJST", "Sportshop", "Zwolle"} << false;
    QTest::newRow("contributiebedragen") << int(BookkeepingReport::ContributionAmounts)
                                         << QStringList{"CONTRIBUTIEOVERZICHT", "JUNIOR", "87,50"} << false;
}

// The fixed ledger data, the depreciation register, the creditors and the
// contribution amounts print from their tables, the depreciation register
// always on a landscape page.
void TestPrintWindows::registerListsPrint()
{
    QFETCH(int, report);
    QFETCH(QStringList, expected);
    QFETCH(bool, landscapeLocked);
    TestDatabase db;
    Connection &connection = db.connection();
    // Every table is seeded in every row, so each report is printed while the other reports'
    // tables also hold data.
    QVERIFY(RunStatement(connection, "INSERT INTO DEBIBOEK (REKNR, IREKNR, OMSCHR, B_V, DEBET, KREDIT) "
                                     "VALUES ('1000', 1000, 'Kas', 'B', 125.50, 0)"));
    QVERIFY(RunStatement(connection, "INSERT INTO DEBIBOEK (REKNR, IREKNR, OMSCHR, B_V, DEBET, KREDIT) "
                                     "VALUES ('8000', 8000, 'Contributies', 'V', 0, 300)"));
    QVERIFY(RunStatement(connection, "INSERT INTO AFSCHR (AFSCHR_ID, OMSCHR, PRIJS, DATUM, TERMIJNEN) "
                                     "VALUES (1, 'Grasmaaier', 2400, DATE '2026-03-01', 5)"));
    QVERIFY(RunStatement(connection, "INSERT INTO CREDITR (RECORDID, NAAM, PLAATS) VALUES (1, 'Sportshop', 'Zwolle')"));
    QVERIFY(RunStatement(connection,
                         "INSERT INTO BEDRAGCODES (BEDRAGCODE, CONTRIB, INSCHRIJFG) VALUES ('JUNIOR', 87.50, 10)"));

    TReportPrintDlg dialog({BookkeepingReport(report)});
    dialog.show();
    // None of these four reports shows the period.
    QVERIFY(!dialog.fromEdit()->isVisible());
    // Falls back to the first check box when none carries the text "Landscape".
    QCheckBox *landscape = dialog.findChild<QCheckBox *>();
    for (QCheckBox *box : dialog.findChildren<QCheckBox *>())
        if (box->text() == "Landscape")
            landscape = box;
    // Only the depreciation row expects the box to be locked, that is checked and disabled at
    // once.
    QCOMPARE(landscape->isChecked() && !landscape->isEnabled(), landscapeLocked);

    ScriptedPrompter prompter;
    QTemporaryDir folder;
    const QString file = folder.filePath("lijst.pdf");
    dialog.setPdfFileName(file);
    dialog.outputCombo()->setCurrentIndex(int(PrintDestination::Pdf));
    dialog.accept();
    QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    const QString text = PdfText(file);
    // Each piece is checked on its own and a failure prints the whole extracted text.
    for (const QString &piece : expected)
        QVERIFY2(text.contains(piece), qPrintable(piece + " in\n" + text));
}

// QTEST_MAIN with the widgets module creates a QApplication, which the dialogs require.
QTEST_MAIN(TestPrintWindows)
#include "tst_printwindows.moc"
