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

bool prepareClub(Connection &connection)
{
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
};

void TestPrintWindows::memberListDialogWritesThePdf()
{
    TestDatabase db;
    QVERIFY(prepareClub(db.connection()));
    ScriptedPrompter prompter;
    TPrintDlg dialog(TPrintDlg::Mode::MemberList);
    QCOMPARE(dialog.windowTitle(), QString("Afdrukken ledenlijst (Actief)"));
    QCOMPARE(dialog.definitionCombo()->currentText(), QString("ADRESLIJST"));
    QCOMPARE(dialog.selectionCombo()->currentIndex(), 0);
    QCOMPARE(dialog.outputCombo()->itemText(2), QString("PDF"));
    QTemporaryDir folder;
    const QString file = folder.filePath("lijst.pdf");
    dialog.setPdfFileName(file);
    dialog.outputCombo()->setCurrentIndex(int(PrintDestination::Pdf));
    dialog.show();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(PdfText(file).contains("Jansen, J."));
}

void TestPrintWindows::labelDialogOffersLabelDefinitionsAndFrames()
{
    TestDatabase db;
    QVERIFY(prepareClub(db.connection()));
    TPrintDlg dialog(TPrintDlg::Mode::Labels);
    QCOMPARE(dialog.windowTitle(), QString("Afdrukken etiketten"));
    QCOMPARE(dialog.definitionCombo()->currentText(), QString("ADRES"));
    QCOMPARE(dialog.cellsCheck()->text(), QString("Kaders ook afdrukken op papier"));
    MemberPrintOptions options;
    QString error;
    dialog.cellsCheck()->setChecked(true);
    QVERIFY(dialog.collectOptions(options, &error));
    QVERIFY(options.withCells);
    QCOMPARE(options.definition, QString("ADRES"));
}

void TestPrintWindows::dialogWithoutDefinitionsCannotPrint()
{
    TestDatabase db;
    TPrintDlg dialog(TPrintDlg::Mode::MemberList);
    QVERIFY(!dialog.okButton()->isEnabled());
}

void TestPrintWindows::reportDialogShowsThePeriodOnlyWhereItCounts()
{
    TestDatabase db;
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
    balance.accept();
    QVERIFY2(prompter.shown().isEmpty(), qPrintable(prompter.lastText()));
    QVERIFY(PdfText(file).contains("BALANS"));
}

QTEST_MAIN(TestPrintWindows)
#include "tst_printwindows.moc"
