/*
 * Drives the miscellaneous-settings dialog against a test database and a settings file in a
 * temporary folder. One test types SEPA club data, accepts the dialog, and checks how it is stored
 * and shown again. The other checks that a creditor identifier with wrong check digits is refused
 * and nothing is stored. ScriptedPrompter catches the messages the dialog would show, so the tests
 * can read them instead of waiting on a user.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "invoicing/ui/DivInstDlg.h"
#include "sepa/SepaSettings.h"
#include "shared/IniSettings.h"

#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

class TestSepaSettingsDlg : public QObject
{
    Q_OBJECT

private slots:
    void theClubDataPageStoresTheClubsSepaData();
    void aWrongCreditorIdentifierIsRefusedOnTheClubDataPage();
};

void TestSepaSettingsDlg::theClubDataPageStoresTheClubsSepaData()
{
    TestDatabase database;
    ScriptedPrompter prompter;
    QTemporaryDir folder;
    QVERIFY(LoadIniSettings(folder.filePath(QStringLiteral("Quorix.ini"))));
    {
        TDivInstDlg dialog(TDivInstDlg::Mode::Miscellaneous);
        QTest::keyClicks(dialog.sepaEdit(0), QStringLiteral("nl91abna0417164300"));
        QTest::keyClicks(dialog.sepaEdit(1), QStringLiteral("abnanl2a"));
        QTest::keyClicks(dialog.sepaEdit(4), QStringLiteral("NL79 ZZZ 9999 9999 0000"));
        dialog.accept();
        // On refusal, the failure message lists every prompt text the dialog produced, which shows
        // why it stayed open.
        QVERIFY2(dialog.result() == QDialog::Accepted, qPrintable(prompter.texts().join('\n')));
    }
    const SepaClubSettings stored = ReadSepaClubSettings();
    // The lower-case input comes back upper case, and the spaced creditor identifier below loses
    // its spaces.
    QCOMPARE(stored.collectionIban, QStringLiteral("NL91ABNA0417164300"));
    QCOMPARE(stored.collectionBic, QStringLiteral("ABNANL2A"));
    QCOMPARE(stored.creditorId, QStringLiteral("NL79ZZZ999999990000"));
    // Shown again grouped by four.
    TDivInstDlg again(TDivInstDlg::Mode::Miscellaneous);
    QCOMPARE(again.sepaEdit(0)->text(), QStringLiteral("NL91 ABNA 0417 1643 00"));
}

void TestSepaSettingsDlg::aWrongCreditorIdentifierIsRefusedOnTheClubDataPage()
{
    TestDatabase database;
    ScriptedPrompter prompter;
    QTemporaryDir folder;
    QVERIFY(LoadIniSettings(folder.filePath(QStringLiteral("Quorix.ini"))));
    TDivInstDlg dialog(TDivInstDlg::Mode::Miscellaneous);
    // Differs from the identifier accepted in the other test only in its check digits, 78 instead
    // of 79.
    dialog.sepaEdit(4)->setText(QStringLiteral("NL78ZZZ999999990000"));
    dialog.accept();
    QVERIFY(dialog.result() != QDialog::Accepted);
    QVERIFY2(prompter.lastText().contains(QStringLiteral("controlecijfers kloppen niet")),
             qPrintable(prompter.lastText()));
    // After the refusal, the dialog must show the tab that holds the wrong field.
    QCOMPARE(dialog.tabs()->tabText(dialog.tabs()->currentIndex()), QStringLiteral("Verenigingsgegevens"));
    // Nothing is stored.
    QVERIFY(ReadSepaClubSettings().creditorId.isEmpty());
}

QTEST_MAIN(TestSepaSettingsDlg)
#include "tst_sepasettingsdlg.moc"
