/*
 * Tests the selection-option windows through their widgets and the main-form commands that open
 * them, and also exports of members and invoices. Dialogs opened modally are handled by a callback
 * given to whenModalShown before the click that opens them. Questions are answered through
 * fixture.prompter, which also keeps the texts shown. storeLowNumbers stores a member selection
 * that chooseMembers then picks in the selection picker, so the operation runs on a known set of
 * members.
 */
#include "ModalDialogs.h"
#include "SelectionFixture.h"

#include "bookkeeping/ClubBookkeeping.h"
#include "bookkeeping/Invoices.h"
#include "core/CommandManager.h"
#include "core/ui/MainForm.h"
#include "export/SelectionExport.h"
#include "selections/SelectionOptions.h"
#include "selections/ui/GetSelDlg.h"
#include "selections/ui/NotaOptDlg.h"
#include "selections/ui/SelOptDlg.h"
#include "selections/ui/SelectionCommands.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

// Chooses the stored member selection of that description in the picker.
void chooseMembers(TSelOptDlg &dialog, const QString &description)
{
    // Registered before the click, since the picker is opened modally from within the click.
    // showSelection must find the stored description, or the test fails.
    whenModalShown([description](QWidget *shown) {
        auto *picker = qobject_cast<TGetSelDlg *>(shown);
        QVERIFY(picker);
        QVERIFY(picker->showSelection(description));
        picker->confirm();
    });
    QTest::mouseClick(dialog.findChild<QPushButton *>("btnLedenSelectie"), Qt::LeftButton);
}

const QString lowNumbers = QStringLiteral("Lage nummers");
// The stored expression below, plus the HISTORIE filter, for counting with SQL.
const QString lowSql = QStringLiteral("HUISNUMMER < 12 AND HISTORIE = 0");

void storeLowNumbers(SelectionFixture &fixture)
{
    // Stores the expression as member selection 90 under the description lowNumbers.
    QVERIFY(fixture.run("INSERT INTO SELECTIE (SEL_ID, OMSCHR, EXPRESSIE1, BESTAND, SYSTEM) "
                        "VALUES (90, ?, 'HUISNUMMER < 12', 'Leden', 0)",
                        {lowNumbers}));
}

} // namespace

class TestSelectionOptionWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { demo.path(); }

    void commandsOpenTheirWindows_data();
    void commandsOpenTheirWindows();
    void groupCommandWithoutGroupsSaysSo();
    void markingFromTheWindow();
    void cancellingAsksAndRefusesABadDate();
    void collectiveChangeShowsTheControlOfTheField();
    void collectiveChangeRefusedStaysOpenAndWritesNothing();
    void exportWritesTheChosenFields();
    void invoiceExportWritesTheInvoiceColumns();
    void groupCompositionFromTheWindow();
    void invoiceOptionsCountAndTotal();

private:
    DemoClubFile demo;
};

void TestSelectionOptionWindows::commandsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QString>("caption");
    QTest::newRow("merken") << "ActMerken"
                            << "TSelOptDlg"
                            << "Merken";
    QTest::newRow("tellen") << "ActTellen"
                            << "TSelOptDlg"
                            << "Tellen";
    QTest::newRow("exporteren") << "ActExporteren"
                                << "TSelOptDlg"
                                << "Exporteren Leden";
    QTest::newRow("nota's") << "actExportNotas"
                            << "TSelOptDlg"
                            << "Exporteren Nota's";
    QTest::newRow("opzeggen") << "ActOpzeggenOverzetten"
                              << "TSelOptDlg"
                              << "Opzeggen/Overzetten";
    QTest::newRow("collectief") << "ActCollectiefWijzigen"
                                << "TSelOptDlg"
                                << "Collectief wijzigen";
    QTest::newRow("groepen") << "ActGroepsSamenstelling"
                             << "TSelOptDlg"
                             << "Groepssamenstelling";
    QTest::newRow("nota-opties") << "actNotaSelectieOpties"
                                 << "TNotaOptDlg"
                                 << "Selectie-opties voor nota's";
}

void TestSelectionOptionWindows::commandsOpenTheirWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, dialogClass);
    QFETCH(QString, caption);
    SelectionFixture fixture;
    // Adds group JEU, so the group command opens its window instead of saying there are no groups.
    QVERIFY(ExecuteProcValues("SP_GROEPEN_ADD", {"JEU", "", "", "", "", "", "", "0", "", 0}));
    // The callback returns true for every command name it is given.
    CommandManager commands([](const QString &) { return true; });
    TMainForm mainForm(commands);
    WireSelectionCommands(commands, mainForm);
    QVERIFY(commands.hasHandler(command));
    QString shownClass;
    QString shownCaption;
    // Records the class and title of whichever dialog opens, then rejects it so that execute
    // returns.
    whenModalShown([&](QWidget *dialog) {
        shownClass = QString::fromLatin1(dialog->metaObject()->className());
        shownCaption = dialog->windowTitle();
        static_cast<QDialog *>(dialog)->reject();
    });
    commands.execute(command);
    QCOMPARE(shownClass, dialogClass);
    QCOMPARE(shownCaption, caption);
}

void TestSelectionOptionWindows::groupCommandWithoutGroupsSaysSo()
{
    SelectionFixture fixture;
    CommandManager commands([](const QString &) { return true; });
    TMainForm mainForm(commands);
    WireSelectionCommands(commands, mainForm);
    // No group was added here, so only the message is shown.
    commands.execute("ActGroepsSamenstelling");
    QCOMPARE(fixture.prompter.lastText(), QString("Er zijn geen groepen aanwezig."));
}

void TestSelectionOptionWindows::markingFromTheWindow()
{
    SelectionFixture fixture(demo.path());
    storeLowNumbers(fixture);
    const int selected = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE " + lowSql).toInt();
    TSelOptDlg dialog(SelOptMode::Mark, fixture.leden, fixture.systeem.Selectie);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Before a selection is chosen, the label shows all members.
    QCOMPARE(dialog.findChild<QLabel *>("lblLedenSelectie")->text(), QString("Alle leden"));
    chooseMembers(dialog, lowNumbers);
    QCOMPARE(dialog.findChild<QLabel *>("lblLedenSelectie")->text(), lowNumbers);
    // The buttons of the mark group have the MarkAction values as their ids.
    dialog.markGroup()->button(int(MarkAction::Add))->click();
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // On success the result text is shown and the window closes.
    QCOMPARE(fixture.prompter.lastText(), lowNumbers + "\n\rAantal gemerkte records: " + QString::number(selected));
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE GEMERKT <> 0 AND " + lowSql).toInt(), selected);
    QVERIFY(!dialog.isVisible());
}

void TestSelectionOptionWindows::cancellingAsksAndRefusesABadDate()
{
    SelectionFixture fixture(demo.path());
    storeLowNumbers(fixture);
    const int selected = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE " + lowSql).toInt();
    TSelOptDlg dialog(SelOptMode::Cancel, fixture.leden, fixture.systeem.Selectie);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    chooseMembers(dialog, lowNumbers);
    // The date field starts at today's date in the app's text format.
    QCOMPARE(dialog.dateEdit()->text(), DateToText(Today()));
    // An impossible date keeps the window open and shows DatumFout with the date typed.
    dialog.dateEdit()->setText("31-02-2030");
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(fixture.prompter.lastText(), StoredMessageText("DatumFout", "31-02-2030"));
    dialog.dateEdit()->setText("31-12-2030");
    // Answered No: the window stays and nothing changes.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(dialog.isVisible());
    QCOMPARE(fixture.prompter.lastText(),
             "Selectie: " + lowNumbers + "\n\rOpzeggen/overzetten met datum: 31-12-2030\n\r\n\rAkkoord?");
    // Queues a Yes for the next question, so the third click runs the cancellation.
    fixture.prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY(fixture.prompter.lastText().contains("Opzeggingen : " + QString::number(selected)));
    // The date typed as 31-12-2030 is stored as 2030-12-31.
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE OPZEGDATUM = '2030-12-31'").toInt(), selected);
    QVERIFY(!dialog.isVisible());
}

void TestSelectionOptionWindows::collectiveChangeShowsTheControlOfTheField()
{
    SelectionFixture fixture(demo.path());
    TSelOptDlg dialog(SelOptMode::Change, fixture.leden, fixture.systeem.Selectie);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // OK stays disabled until a field is chosen.
    QVERIFY(!dialog.okButton()->isEnabled());
    QStringList labels;
    for (int i = 0; i < dialog.fieldList()->count(); ++i)
        labels << dialog.fieldList()->item(i)->text();
    // The first ten labels, in the order the field rows are later picked by.
    QCOMPARE(labels.mid(0, 10), QStringList({"Categorie", "Inschr. datum", "Bedragcode", "Betaalwijze", "Betaalperiode",
                                             "Titel", "Contributie", "Opzegdatum", "Bondslid", "Aanmelddatum"}));
    dialog.fieldList()->setCurrentRow(labels.indexOf("Betaalwijze"));
    QVERIFY(dialog.okButton()->isEnabled());
    // Betaalwijze offers its three values as radio buttons instead of a text edit.
    QVERIFY(dialog.valueRadios()->isVisible() && !dialog.valueEdit()->isVisible());
    QCOMPARE(dialog.valueRadios()->findChildren<QRadioButton *>().size(), 3);
    dialog.fieldList()->setCurrentRow(labels.indexOf("Bondslid"));
    // Bondslid offers a combo that starts at Ja.
    QVERIFY(dialog.valueCombo()->isVisible() && !dialog.valueRadios()->isVisible());
    QCOMPARE(dialog.valueCombo()->currentText(), QString("Ja"));
    dialog.fieldList()->setCurrentRow(labels.indexOf("Opzegdatum"));
    QVERIFY(dialog.valueEdit()->isVisible());
    // Date fields get a masked edit for dd-mm-yyyy.
    QCOMPARE(dialog.valueEdit()->inputMask(), QString("00-00-0000;_"));
}

void TestSelectionOptionWindows::collectiveChangeRefusedStaysOpenAndWritesNothing()
{
    SelectionFixture fixture(demo.path());
    storeLowNumbers(fixture);
    const qint64 incomplete = fixture.value("SELECT MAX(RECORD_ID) FROM LEDEN WHERE " + lowSql).toLongLong();
    QVERIFY(fixture.run("UPDATE LEDEN SET STRAAT = '' WHERE RECORD_ID = ?", {incomplete}));
    TSelOptDlg dialog(SelOptMode::Change, fixture.leden, fixture.systeem.Selectie);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    chooseMembers(dialog, lowNumbers);
    // Row 1 is Inschr. datum in the order checked in the previous test. The digits typed fill the
    // mask as 01-02-2020.
    dialog.fieldList()->setCurrentRow(1); // Inschr. datum
    QTest::keyClicks(dialog.valueEdit(), "01022020");
    fixture.prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // The question was asked and answered Yes, yet the refused member makes the whole change fail.
    // The window stays open and no date is written.
    QVERIFY(fixture.prompter.texts().contains("Selectie: " + lowNumbers +
                                              ".\r\nCollectief wijzigen van Inschr. datum in de waarde 01-02-2020?"));
    QVERIFY(fixture.prompter.lastText().endsWith("Er is niets gewijzigd."));
    QCOMPARE(fixture.value("SELECT COUNT(*) FROM LEDEN WHERE LID_SINDS = '2020-02-01'").toInt(), 0);
    QVERIFY(dialog.isVisible());
}

void TestSelectionOptionWindows::exportWritesTheChosenFields()
{
    SelectionFixture fixture(demo.path());
    storeLowNumbers(fixture);
    const int selected = fixture.value("SELECT COUNT(*) FROM LEDEN WHERE " + lowSql).toInt();
    QTemporaryDir folder;
    const QString file = folder.filePath("leden.csv");
    TSelOptDlg dialog(SelOptMode::ExportMembers, fixture.leden, fixture.systeem.Selectie);
    // The chooser returns the file only when asked with a CSV filter and the csv suffix, otherwise
    // an empty name.
    dialog.setFileChooser([&](QWidget *, const QString &filter, const QString &suffix) {
        return filter.startsWith("CSV") && suffix == "csv" ? file : QString();
    });
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    chooseMembers(dialog, lowNumbers);
    // The file name check that follows shows that format button 1 led the chooser to the CSV
    // filter.
    dialog.formatGroup()->button(1)->click();
    dialog.chooseFile();
    QCOMPARE(dialog.fileNameEdit()->text(), file);
    QVERIFY(!dialog.okButton()->isEnabled()); // no fields yet
    for (const QString label : {"Naam", "Plaats"}) {
        const auto found = dialog.availableList()->findItems(label, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        found.first()->setSelected(true);
    }
    // Moves the two selected fields of the available list into the export list, which enables OK.
    dialog.moveFields(true, false);
    QCOMPARE(dialog.exportList()->count(), 2);
    QVERIFY(dialog.okButton()->isEnabled());
    fixture.prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QVERIFY2(fixture.prompter.lastText().endsWith("Aantal geëxporteerde records: " + QString::number(selected)),
             qPrintable(fixture.prompter.lastText()));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Decoded as Latin-1 and split on CRLF: one line per selected member, with no header line, and
    // two ;-separated fields.
    const QStringList lines = QString::fromLatin1(written.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), selected); // no header line
    QCOMPARE(lines.first().split(';').size(), 2);
}

void TestSelectionOptionWindows::invoiceExportWritesTheInvoiceColumns()
{
    SelectionFixture fixture(demo.path());
    QString error;
    QVERIFY2(SeedClubBookkeeping(fixture.connection(), &error), qPrintable(error));
    const qint64 member = fixture.value("SELECT MIN(RECORD_ID) FROM LEDEN").toLongLong();
    {
        Transaction transaction(fixture.connection());
        const BookkeepingSettings settings = ReadBookkeepingSettings();
        InvoicePosting posting(fixture.connection(), settings);
        NewInvoice request;
        request.shortDescription = "Contributie";
        request.date = QDate(2025, 1, 15);
        request.baseAccount = settings.account(StandardAccount::Contributie);
        request.baseAmount = Money::fromCents(2500);
        request.memberRecordId = QString::number(member);
        // Makes a 25,00 invoice for the lowest-id member without posting it.
        QVERIFY(posting.MaakNota(request));
        QVERIFY(transaction.commit());
    }
    QTemporaryDir folder;
    // Runs the export directly, without the window. A member selection with only a description
    // reaches every member.
    SelectionExportOptions options;
    options.fileName = folder.filePath("notas.csv");
    options.format = ExportFormat::Csv;
    options.invoices = true;
    options.members.description = "Alle leden";
    const ExportResult result = ExportSelection(fixture.leden, options);
    QVERIFY2(result.ok(), qPrintable(result.error));
    QCOMPARE(result.rows, 1);
    QFile written(options.fileName);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLatin1(written.readAll()).split("\r\n", Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    // One invoice row of 11 ;-separated columns, with the amount written with a decimal comma.
    QCOMPARE(lines.last().split(';').size(), 11);
    QVERIFY(lines.last().contains("25,00"));
}

void TestSelectionOptionWindows::groupCompositionFromTheWindow()
{
    SelectionFixture fixture(demo.path());
    storeLowNumbers(fixture);
    TSelOptDlg dialog(SelOptMode::Groups, fixture.leden, fixture.systeem.Selectie);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    chooseMembers(dialog, lowNumbers);
    // The demo club has groups of its own; the test's group is one of those offered.
    const int jeu = dialog.groupCombo()->findText("JEU");
    QVERIFY(jeu >= 0);
    dialog.groupCombo()->setCurrentIndex(jeu);
    // Removing from all groups disables the group combo, and choosing a single group enables it
    // again.
    dialog.groupActions()->button(int(GroupAction::RemoveFromAll))->click();
    QVERIFY(!dialog.groupCombo()->isEnabled());
    dialog.groupActions()->button(int(GroupAction::RemoveFrom))->click();
    QVERIFY(dialog.groupCombo()->isEnabled());
    dialog.groupCombo()->setCurrentIndex(jeu);
    fixture.prompter.answer(PromptAnswer::Yes);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    // The question names the group, and after Yes no selected member is left in JEU.
    QVERIFY(fixture.prompter.texts().contains("De leden van de huidige selectie verwijderen uit de groep JEU?"));
    QCOMPARE(fixture
                 .value("SELECT COUNT(*) FROM GROEPREL R JOIN LEDEN L ON L.RECORD_ID = R.RECORD_ID "
                        "WHERE R.GROEPSCODE = 'JEU' AND L." +
                        lowSql)
                 .toInt(),
             0);
}

void TestSelectionOptionWindows::invoiceOptionsCountAndTotal()
{
    SelectionFixture fixture(demo.path());
    TNotaOptDlg dialog(fixture.leden, fixture.systeem.Selectie);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.findChild<QLabel *>("lblLedenSelectie")->text(), QString("Alle leden"));
    QCOMPARE(dialog.findChild<QLabel *>("lblNotaSelectie")->text(), QString("Alle nota's"));
    // The test expects no invoices in the demo file, so OK shows the zero counts and closes the
    // window.
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(fixture.prompter.lastText(),
             QString("Aantal nota's: 0\rTotaal notabedrag: 0,00\rTotaal openstaand: 0,00"));
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestSelectionOptionWindows)
#include "tst_selectionoptionwindows.moc"
