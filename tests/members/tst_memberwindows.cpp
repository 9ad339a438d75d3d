/*
 * Drives the member windows and commands end to end against a MemberFixture database. Each test
 * builds a fresh fixture, opens a dialog, clicks through it with QTest, and checks both the
 * widgets and the stored rows. The fixture's prompter records every question and replies with
 * prepared answers, so confirmations run without a real message box. Today's date is fixed per
 * test, so date defaults and cut-offs are predictable.
 */
#include "MemberFixture.h"

#include "core/CommandManager.h"
#include "core/ui/MainForm.h"
#include "data/DatasetTableModel.h"
#include "members/ui/BeheerGewijzigdeRecords.h"
#include "members/ui/DelOpzegDlg.h"
#include "members/ui/MemberCommands.h"
#include "members/ui/VeldenDlg.h"
#include "shared/DateRules.h"
#include "shared/Money.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

using Hash = QVariantHash;

// Collects the horizontal header texts of all model columns, in column order, so a column can be
// found by its caption.
QStringList gridHeaders(QTableView *grid)
{
    QStringList headers;
    for (int column = 0; column < grid->model()->columnCount(); ++column)
        headers << grid->model()->headerData(column, Qt::Horizontal).toString();
    return headers;
}

// Moves the dialog's current definition to the named field, so that the edits that follow show
// that field.
void goToField(TVeldenDlg &dialog, const QString &name)
{
    QVERIFY(dialog.definitions().locate("VELDNAAM", {name}));
}

} // namespace

class TestMemberWindows : public QObject
{
    Q_OBJECT

private slots:
    // Pins today to 15 June 2024, which the cancellation dialog uses as its default date; cleanup
    // resets it so other tests see the real date again.
    void init() { SetToday(QDate(2024, 6, 15)); }
    void cleanup() { SetToday(QDate()); }

    void commandsOpenTheirWindows()
    {
        MemberFixture club;
        // The callback accepts every check, so the handlers' availability does not block the
        // command.
        CommandManager commands([](const QString &) { return true; });
        TMainForm mainForm(commands);
        WireMemberCommands(commands, mainForm);
        for (const char *name :
             {"actBeheerExtraVelden", "actBeheerBondsvelden", "ActGewijzigdeRecords", "actVerwijderOpzeggingen"})
            QVERIFY2(commands.hasHandler(name), name);
        // The command opens a modal dialog whose event loop would block execute. The zero-delay
        // timer fires inside that loop, checks that the extra fields dialog is the active modal
        // widget, and rejects it so that execute returns.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<TExtraVelden *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            dialog->reject();
        });
        commands.execute("actBeheerExtraVelden");
    }

    void removeCancellations_data()
    {
        QTest::addColumn<bool>("toHistory");
        QTest::newRow("to history") << true;
        QTest::newRow("delete") << false;
    }
    void removeCancellations()
    {
        QFETCH(bool, toHistory);
        MemberFixture club;
        const Hash address{{"POSTCODE", "1234 AB"}, {"HUISNUMMER", 3}};
        // Only members given a birth date also get the shared postcode and house number. This puts
        // "Weg" and "Blijft" at one address as a household, and the others have no address. A null
        // debet means no amount is set.
        const auto member = [&](const char *name, const QVariant &cancelled, const char *debet, const QDate &born) {
            Hash values{{"NAAM", name}, {"OPZEGDATUM", cancelled}, {"LID_SINDS", QDate(2000, 1, 1)}};
            if (debet)
                values.insert("DEBET", QVariant::fromValue(*Money::parse(debet)));
            if (born.isValid()) {
                values.insert("GEBOREN", born);
                values.insert(address);
            }
            return club.add(values);
        };
        const qint64 leaving = member("Weg", QDate(2024, 5, 1), nullptr, QDate(1950, 1, 1));
        const qint64 staying = member("Blijft", QVariant(), nullptr, QDate(1980, 1, 1));
        const qint64 owing = member("Schuld", QDate(2024, 5, 1), "10.00", QDate());
        const qint64 later = member("Later", QDate(2024, 7, 1), nullptr, QDate());
        // A debet of "0" counts as nothing open, and a cancellation date equal to the chosen date
        // is included. Together with "Weg" this gives the expected count of 2.
        const qint64 onTheDate = member("Vandaag", QDate(2024, 6, 15), "0", QDate());
        const qint64 filteredOut = member("Geen", QDate(2024, 5, 1), nullptr, QDate());
        // A cancelled member is no main resident while another lives there.
        QCOMPARE(club.column(leaving, "HOOFDBEW").toInt(), 0);
        QCOMPARE(club.column(staying, "HOOFDBEW").toInt(), -1);
        QCOMPARE(club.column(staying, "MEDEBEW").toInt(), -1);

        ClientDataset &leden = club.data.Leden;
        QVERIFY(club.data.OpenMemberDataset(leden));
        // Records named "Geen" pass only when marked, so "Geen" falls outside the filter and must
        // be skipped. The filter itself must survive the removal unchanged.
        QVERIFY(leden.setFilter("NAAM <> 'Geen' OR NAAM = 'Geen' AND GEMERKT = 1"));
        QVERIFY(leden.setFiltered(true));

        TDelOpzegDlg dialog(club.data);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Verwijderen van opzeggingen"));
        QCOMPARE(dialog.dateEdit()->text(), QString("15-06-2024"));
        QVERIFY(dialog.historyBox()->isChecked());
        dialog.historyBox()->setChecked(toHistory);
        club.prompter.clear();
        club.prompter.answer(PromptAnswer::Yes);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

        // The double blank before "vóór" is part of the exact question text the dialog asks.
        QString question = "Alle opzeggingen met een opzegdatum  vóór of op 15-06-2024 verwijderen";
        if (toHistory)
            question += "\nen overzetten naar historie";
        QCOMPARE(club.prompter.texts(), (QStringList{question + '?', "Aantal verwerkte records: 2"}));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        for (const qint64 id : {leaving, onTheDate}) {
            // A member moved to history becomes the main resident of its own entry and is no
            // co-resident. A deleted member leaves no row at all.
            if (toHistory) {
                QCOMPARE(club.column(id, "HISTORIE").toInt(), -1);
                QCOMPARE(club.column(id, "HOOFDBEW").toInt(), -1);
                QCOMPARE(club.column(id, "MEDEBEW").toInt(), 0);
            } else {
                QCOMPARE(club.count("LEDEN", "RECORD_ID = ?", {id}), 0);
            }
        }
        // Members with an open amount, cancelled later, not cancelled or
        // outside the user's filter are untouched.
        for (const qint64 id : {staying, owing, later, filteredOut})
            QCOMPARE(club.column(id, "HISTORIE").toInt(), 0);
        // The one left at the address is its main resident now.
        QCOMPARE(club.column(staying, "HOOFDBEW").toInt(), -1);
        QCOMPARE(club.column(staying, "MEDEBEW").toInt(), 0);
        QCOMPARE(leden.filter(), QString("NAAM <> 'Geen' OR NAAM = 'Geen' AND GEMERKT = 1"));
        QVERIFY(leden.isFiltered());
    }

    // An impossible date gets exactly one message naming that date, and no confirmation is asked.
    // A later "No" to the confirmation leaves the dialog rejected and the record unchanged.
    void removeCancellationsRefused()
    {
        MemberFixture club;
        const qint64 id = club.add({{"OPZEGDATUM", QDate(2024, 1, 1)}, {"LID_SINDS", QDate(2000, 1, 1)}});
        TDelOpzegDlg dialog(club.data);
        dialog.show();
        // An impossible date is refused before anything is asked.
        dialog.dateEdit()->setText("31-02-2024");
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(club.prompter.texts().size(), 1);
        QVERIFY(club.prompter.lastText().contains("31-02-2024"));
        dialog.dateEdit()->setText("15-06-2024");
        club.prompter.clear();
        club.prompter.answer(PromptAnswer::No);
        QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
        QCOMPARE(club.prompter.texts().size(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(club.column(id, "HISTORIE").toInt(), 0);
    }

    // The members must be open first, because closing the dialog updates their field labels and
    // visibility.
    void extraFields()
    {
        MemberFixture club;
        QVERIFY(club.openMembers());
        QVERIFY(club.data.OpenMemberDataset(club.data.Leden));
        TExtraVelden dialog(club.data);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Extra velden"));
        QCOMPARE(gridHeaders(dialog.grid()), (QStringList{"Veldnaam", "Omschrijving", "Veldtype", "Lengte",
                                                          "Max Lengte", "Decimalen", "Max Decimalen", "Tonen"}));
        ClientDataset &definitions = dialog.definitions();
        QCOMPARE(definitions.value("VELDNAAM").toString(), QString("EXTRA1"));
        // The dialog opens on the first definition, EXTRA1, already in edit state, so typing
        // changes that record directly.
        QCOMPARE(definitions.state(), DatasetState::Edit);
        // Only the show column can change in the grid, and only by toggling.
        for (int column = 0; column < dialog.grid()->model()->columnCount(); ++column)
            QVERIFY(!(dialog.grid()->model()->flags(dialog.grid()->model()->index(0, column)) &
                      (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)));

        dialog.descriptionEdit()->clear();
        QTest::keyClicks(dialog.descriptionEdit(), "Kleur");
        // The show button sets the visibility flag to 1. Moving to the next record with navNext
        // posts the edit, which is then read back from EXTINST.
        QTest::mouseClick(dialog.showButton(), Qt::LeftButton);
        QCOMPARE(definitions.value("VELDVISIBLE").toInt(), 1);
        QTest::mouseClick(dialog.findChild<QToolButton *>("navNext"), Qt::LeftButton);
        QCOMPARE(
            club.value("SELECT VELDOMSCHR || '/' || VELDVISIBLE FROM EXTINST WHERE VELDNAAM = 'EXTRA1'").toString(),
            QString("Kleur/1"));

        // A cleared description becomes the column name.
        goToField(dialog, "EXTRA7");
        dialog.descriptionEdit()->setFocus();
        dialog.descriptionEdit()->clear();
        // A real key press clears the field, and emitting editingFinished runs the same path as
        // leaving the field. An emptied description then falls back to the column name written as
        // "Extra7".
        QTest::keyClick(dialog.descriptionEdit(), Qt::Key_Backspace);
        emit dialog.descriptionEdit()->editingFinished();
        QCOMPARE(dialog.descriptionEdit()->text(), QString("Extra7"));
        // Which size editors are visible depends on the field chosen. EXTRA7 offers a length up to
        // 9 and no decimals, EXTRA8 offers decimals up to 2, and EXTRA9 offers neither.
        QVERIFY(dialog.decimalsEdit()->isHidden());
        QVERIFY(!dialog.lengthEdit()->isHidden());
        QCOMPARE(dialog.lengthEdit()->maximum(), 9);
        goToField(dialog, "EXTRA8");
        QVERIFY(!dialog.decimalsEdit()->isHidden());
        QCOMPARE(dialog.decimalsEdit()->maximum(), 2);
        goToField(dialog, "EXTRA9");
        QVERIFY(dialog.lengthEdit()->isHidden());
        QVERIFY(dialog.decimalsEdit()->isHidden());

        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The member lists show the field at once, labelled as described.
        for (ClientDataset *members : {&club.data.Leden, &club.data.MutatieLeden}) {
            QCOMPARE(members->field("EXTRA1").displayLabel, QString("Kleur"));
            QVERIFY(members->field("EXTRA1").visible);
            QVERIFY(!members->field("EXTRA2").visible);
        }
        // Reopened, they read the same from the definitions.
        QVERIFY(club.openMembers());
        QCOMPARE(club.data.MutatieLeden.field("EXTRA1").displayLabel, QString("Kleur"));
        QVERIFY(club.data.MutatieLeden.field("EXTRA1").visible);
    }

    void federationFields()
    {
        MemberFixture club;
        // Three federation definitions are added through the stored procedure. Their values are
        // name, description, type, length, maximum length, decimals, maximum decimals and shown.
        for (const char *row :
             {"'Plaats', 'Geboorteplaats', 'Tekst', 20, 40, 0, 0, 1",
              "'Startdatum', 'Startdatum', 'DATE', 10, 10, 0, 0, 1", "'Punten', 'Punten', 'NUMERIC', 5, 5, 0, 0, 0"})
            QVERIFY(club.run(QString("EXECUTE PROCEDURE SP_BNDINST_ADD(%1)").arg(row)));
        TBondsVelden dialog(club.data);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("Bonds velden"));
        // The first definition, Plaats, is current on opening, so the length maximum follows its
        // maximum length of 40.
        QCOMPARE(dialog.lengthEdit()->maximum(), 40);
        goToField(dialog, "Startdatum");
        QVERIFY(dialog.lengthEdit()->isHidden());
        QVERIFY(dialog.decimalsEdit()->isHidden());
        goToField(dialog, "Punten");
        QVERIFY(!dialog.lengthEdit()->isHidden());
        QVERIFY(dialog.decimalsEdit()->isHidden());
        // Description and display sizes can be changed in the grid; what
        // describes the column itself cannot.
        QAbstractItemModel *model = dialog.grid()->model();
        // The row is taken from the dataset's current position, so the flags checked are those of
        // the Punten definition chosen just before.
        const QModelIndex row = model->index(dialog.definitions().position(), 0);
        const QStringList headers = gridHeaders(dialog.grid());
        QVERIFY(model->flags(row.siblingAtColumn(headers.indexOf("Omschrijving"))) & Qt::ItemIsEditable);
        for (const char *header : {"Veldnaam", "Veldtype", "Max Lengte", "Max Decimalen"})
            QVERIFY(!(model->flags(row.siblingAtColumn(headers.indexOf(header))) & Qt::ItemIsEditable));
        // A real double click starts with a click.
        const QPoint cell = dialog.grid()->visualRect(row).center();
        // A double click on the row toggles the visibility of Punten from 0 to 1. The preceding
        // single click reproduces the event order of a real double click.
        QTest::mouseClick(dialog.grid()->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(dialog.grid()->viewport(), Qt::LeftButton, {}, cell);
        QCOMPARE(dialog.definitions().value("VELDVISIBLE").toInt(), 1);
        // The changed length is posted when the dialog closes, so the stored row must read "3/1".
        dialog.lengthEdit()->setValue(3);
        QTest::mouseClick(dialog.closeButton(), Qt::LeftButton);
        QCOMPARE(
            club.value("SELECT VELDLENGTE || '/' || VELDVISIBLE FROM BNDINST WHERE VELDNAAM = 'Punten'").toString(),
            QString("3/1"));
    }

    void changedRecords_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("handled") << true;
        QTest::newRow("kept") << false;
    }
    void changedRecords()
    {
        QFETCH(bool, answer);
        MemberFixture club;
        // Both new members count as changed records, whether or not they are federation members,
        // so the changed-records set holds 2.
        QVERIFY(club.add({{"BONDSLID", -1}}) > 0);
        QVERIFY(club.add({}) > 0);
        QVERIFY(club.data.OpenMemberDataset(club.data.ibcdsGewijzigdeLeden));
        QCOMPARE(club.data.ibcdsGewijzigdeLeden.recordCount(), 2);
        TfrmBeheerGewijzigdeRecords dialog(club.data);
        dialog.show();
        // The file buttons start disabled, so the handled button is the only action tested here.
        QVERIFY(!dialog.writeFileButton()->isEnabled());
        QVERIFY(!dialog.readFileButton()->isEnabled());
        club.prompter.clear();
        club.prompter.answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
        QTest::mouseClick(dialog.handledButton(), Qt::LeftButton);
        QCOMPARE(club.prompter.texts(),
                 QStringList{"Alle wijzigingen op de ledenkaarten van het huidige\nbestand zullen als afgehandeld "
                             "worden beschouwd\nDoorgaan?"});
        // Answering Yes clears the changed mark on every member and empties the open set.
        // Answering No leaves both at 2.
        QCOMPARE(club.count("LEDEN", "GEWIJZIGD <> 0"), answer ? 0 : 2);
        QCOMPARE(club.data.ibcdsGewijzigdeLeden.recordCount(), answer ? 0 : 2);
        // Escape closes the dialog without any further prompt.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.isVisible());
    }
};

QTEST_MAIN(TestMemberWindows)
#include "tst_memberwindows.moc"
