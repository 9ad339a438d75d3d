/*
 * Tests the TDivInstDlg settings dialog in its three modes: caption and page count per mode,
 * converting members' period letters, refusing duplicate letters, storing the contribution
 * switches, and cleaning club data. ScriptedPrompter stands in for message prompts so the tests
 * can count and read them. LoadIniSettings points settings at a file in a temporary folder before
 * the dialog saves.
 */
#include "InvoicingFixture.h"

#include "core/QrxSysteemVar.h"
#include "invoicing/ui/DivInstDlg.h"
#include "shared/IniSettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

class TestDivInstDlg : public QObject
{
    Q_OBJECT

private slots:
    void eachModeShowsItsPages_data();
    void eachModeShowsItsPages();
    void newPeriodLettersConvertTheMembers();
    void equalLettersAreRefused();
    void contributionSwitchesAreStored();
    void clubDataIsCleanedAndStored();
};

void TestDivInstDlg::eachModeShowsItsPages_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("pages");
    QTest::newRow("contribution") << 0 << "Contributieberekening" << 1;
    QTest::newRow("payment periods") << 1 << "Betaalperioden" << 1;
    QTest::newRow("miscellaneous") << 2 << "Clieop-informatie" << 5;
}

void TestDivInstDlg::eachModeShowsItsPages()
{
    QFETCH(int, mode);
    QFETCH(QString, caption);
    QFETCH(int, pages);
    BookkeepingDatabase database;
    TDivInstDlg dialog(static_cast<TDivInstDlg::Mode>(mode));
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.tabs()->count(), pages);
    // The tab bar shows only in miscellaneous mode, the one with five pages.
    QCOMPARE(dialog.tabs()->isVisibleTo(&dialog), mode == 2);
    if (mode == 2) {
        // Switching to the fifth page changes the window caption to that page's title.
        dialog.tabs()->setCurrentIndex(4);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Schermen"));
    }
}

void TestDivInstDlg::newPeriodLettersConvertTheMembers()
{
    BookkeepingDatabase database;
    ScriptedPrompter prompter;
    QVERIFY(addMember(database.connection(), {1, QStringLiteral("Een"), QStringLiteral("J")}));
    QVERIFY(addMember(database.connection(), {2, QStringLiteral("Twee"), QStringLiteral("H")}));
    TDivInstDlg dialog(TDivInstDlg::Mode::PaymentPeriods);
    QCOMPARE(dialog.letterEdit(0)->text(), QStringLiteral("J"));
    // Typing h into the first letter and j into the second swaps J and H. The conversion warning
    // must appear only once across both edits.
    for (int i = 0; i < 2; ++i) {
        dialog.letterEdit(i)->selectAll();
        QTest::keyClicks(dialog.letterEdit(i), i == 0 ? QStringLiteral("h") : QStringLiteral("j"));
    }
    QCOMPARE(prompter.texts().count(), 1); // the warning about converting, once
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // After accepting, member 1 (was J) pays by H and member 2 (was H) pays by J, and the valid
    // letters read HJKM.
    QCOMPARE(QueryValue(database.connection(), QStringLiteral("SELECT LIST(BETAALPER, '') FROM "
                                                              "(SELECT BETAALPER FROM LEDEN ORDER BY RECORD_ID)"))
                 .toString(),
             QStringLiteral("HJ"));
    QCOMPARE(SysVars().ValidPeriodLetters(), QStringLiteral("HJKM"));
}

void TestDivInstDlg::equalLettersAreRefused()
{
    BookkeepingDatabase database;
    ScriptedPrompter prompter;
    TDivInstDlg dialog(TDivInstDlg::Mode::PaymentPeriods);
    // The second letter is set to J, equal to the first, so accepting shows the refusal and the
    // dialog stays rejected, leaving the letters JHKM.
    dialog.letterEdit(1)->setText(QStringLiteral("J"));
    dialog.accept();
    QCOMPARE(prompter.lastText(),
             QStringLiteral("Er mogen niet dezelfde letters gebruikt worden voor verschillende periodes."));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(SysVars().ValidPeriodLetters(), QStringLiteral("JHKM"));
}

void TestDivInstDlg::contributionSwitchesAreStored()
{
    BookkeepingDatabase database;
    QTemporaryDir folder;
    QVERIFY(LoadIniSettings(folder.filePath(QStringLiteral("Quorix.ini"))));
    TDivInstDlg dialog(TDivInstDlg::Mode::Contribution);
    QVERIFY(dialog.ageBox()->isChecked());
    dialog.ageBox()->setChecked(false);
    dialog.groupsWithAgeBox()->setChecked(true);
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The default passed to GetBool is the opposite of the expected value, so each check proves
    // the value was stored rather than defaulted.
    QVERIFY(!SysVars().GetBool(QStringLiteral("Diversen"), QStringLiteral("LeeftijdsContributie"), true));
    QVERIFY(SysVars().GetBool(QStringLiteral("Diversen"), QStringLiteral("GroepenContributie"), false));
}

void TestDivInstDlg::clubDataIsCleanedAndStored()
{
    BookkeepingDatabase database;
    ScriptedPrompter prompter;
    QTemporaryDir folder;
    QVERIFY(LoadIniSettings(folder.filePath(QStringLiteral("Quorix.ini"))));
    TDivInstDlg dialog(TDivInstDlg::Mode::Miscellaneous);
    dialog.federationMemberBox()->setChecked(false);
    // Unchecking the federation member box disables the Kolibri box and the broker field.
    QVERIFY(!dialog.kolibriBox()->isEnabled());
    QVERIFY(!dialog.brokerEdit()->isEnabled());
    dialog.clubNumberEdit()->setText(QStringLiteral("12-AB/3"));
    dialog.clubNameEdit()->setText(QStringLiteral("Tennisvereniging De Netten"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The club number keeps only letters and digits: "12-AB/3" is stored as "12AB3".
    QCOMPARE(SysVars().GetClubData(TQrxSysteemVar::ClubItem::ClubNumber), QStringLiteral("12AB3"));
    QCOMPARE(Ini().vereniging.verenigingsNaam, QStringLiteral("Tennisvereniging De Netten"));
    // Accepting also writes the ini file to the temporary folder.
    QVERIFY(QFile::exists(folder.filePath(QStringLiteral("Quorix.ini"))));
}

QTEST_MAIN(TestDivInstDlg)
#include "tst_divinstdlg.moc"
