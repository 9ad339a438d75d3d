#include "MemberFixture.h"

#include "core/CommandManager.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/MainForm.h"
#include "data/DatasetTableModel.h"
#include "members/DemoClub.h"
#include "members/LedenBrowseRules.h"
#include "members/IndexSpecs.h"
#include "members/ui/FraFind.h"
#include "members/ui/LedenBrowse.h"
#include "members/ui/MemberCommands.h"
#include "shared/DateRules.h"
#include "shared/MemberRules.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolButton>

namespace {

using Hash = QVariantHash;

// Three members living alone, with everything the checks ask for.
QList<qint64> addMembers(MemberFixture &club)
{
    QList<qint64> ids;
    const QStringList names{"Aalders", "Bosman", "Claassen"};
    for (int i = 0; i < names.size(); ++i) {
        const QString digit = QString::number(i + 1);
        ids << club.add({{"LIDNR", NormaliseMemberNumber(digit, false)},
                         {"NAAM", names[i]},
                         {"VOORLETTERS", names[i].left(1)},
                         {"STRAAT", "Laan"},
                         {"HUISNUMMER", i + 1},
                         {"POSTCODE", digit.repeated(4) + ' ' + QString(QChar('A' + i)).repeated(2)},
                         {"PLAATS", "Ergens"},
                         {"GESLACHT", "M"},
                         {"GEBOREN", QDate(1980 + i, 1, 1)},
                         {"BETAALWIJZE", "A"},
                         {"BETAALPER", "J"}});
    }
    return ids;
}

DatasetTableModel *modelOf(TLedenBrowse &list)
{
    return static_cast<DatasetTableModel *>(list.grid()->model());
}

QModelIndex cellOf(TLedenBrowse &list, const QString &field, int row = -1)
{
    const int column = modelOf(list)->columnOf(field);
    return modelOf(list)->index(row < 0 ? list.members().position() : row, column);
}

// Opens the cell editor of the current member's field and types into it.
QLineEdit *typeInto(TLedenBrowse &list, const QString &field, const QString &text)
{
    QTableView *grid = list.grid();
    const QModelIndex cell = cellOf(list, field);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(cell));
    if (!editor)
        return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

QStringList visibleHeaders(QTableView *grid)
{
    QStringList headers;
    QHeaderView *header = grid->horizontalHeader();
    for (int place = 0; place < header->count(); ++place) {
        const int column = header->logicalIndex(place);
        if (!header->isSectionHidden(column))
            headers << grid->model()->headerData(column, Qt::Horizontal).toString();
    }
    return headers;
}

void showList(TLedenBrowse &list)
{
    list.resize(1000, 480);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    list.activateWindow();
    list.grid()->setFocus();
}

} // namespace

class TestLedenBrowse : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetToday(QDate(2024, 6, 15)); }
    void cleanup() { SetToday(QDate()); }

    void opensOnTheCardsMemberWithTheChosenColumns();
    void marking();
    void normalisingARow_data();
    void normalisingARow();
    void checksRunInTheirOrder();
    void editedRowIsSavedToTheDatabase();
    void refusedRowStaysInEdit();
    void editableColumns_data();
    void editableColumns();
    void keys();
    void closingWithAnUnsavedRow_data();
    void closingWithAnUnsavedRow();
    void commandsOpenAndSortTheList();
    void screenshot();
};

void TestLedenBrowse::opensOnTheCardsMemberWithTheChosenColumns()
{
    MemberFixture club;
    addMembers(club);
    QVERIFY(club.run("UPDATE INSTELKOLOM SET OPLIJST = 0"));
    for (const auto &[field, place] : {std::pair{"PLAATS", 1}, std::pair{"GEMERKT", 2}, std::pair{"NAAM", 3}})
        QVERIFY(club.run("UPDATE INSTELKOLOM SET OPLIJST = -1, SORTLIJST = ? WHERE VELDNAAM = ?", {place, field}));
    ClientDataset &members = club.data.MutatieLeden;
    QVERIFY(club.openMembers());
    QVERIFY(members.locate("NAAM", {"Bosman"}));

    TLedenBrowse list(club.data);
    QCOMPARE(TLedenBrowse::instance(), &list);
    QCOMPARE(list.shownFields(), (QStringList{"GEMERKT", "PLAATS", "NAAM"}));
    QCOMPARE(visibleHeaders(list.grid()), (QStringList{"Gemerkt", "Plaats", "Naam"}));
    QCOMPARE(members.value("NAAM").toString(), QString("Bosman"));
    QCOMPARE(list.grid()->currentIndex().row(), members.position());
    QCOMPARE(list.counterText(), QString("2/3"));
    QCOMPARE(list.findBar()->currentItem(), 0);
    QVERIFY(!list.isEditMode());
    QVERIFY(list.findChild<QToolButton *>("EditSpB")->isEnabled());

    // Sorting reads the grid again; the arrangement stays.
    list.findBar()->SelectItem(1);
    list.findBar()->cmbFieldNameChange();
    QCOMPARE(visibleHeaders(list.grid()), (QStringList{"Gemerkt", "Plaats", "Naam"}));
    QCOMPARE(members.value("NAAM").toString(), QString("Bosman"));
}

void TestLedenBrowse::marking()
{
    MemberFixture club;
    const QList<qint64> ids = addMembers(club);
    TLedenBrowse list(club.data);
    showList(list);
    QVERIFY(club.data.MutatieLeden.locate("RECORD_ID", {ids[1]}));

    QVERIFY(list.Merken());
    QCOMPARE(club.column(ids[1], "GEMERKT").toInt(), -1);
    QVERIFY(list.Merken());
    QCOMPARE(club.column(ids[1], "GEMERKT").toInt(), 0);

    const QRect mark = list.grid()->visualRect(cellOf(list, "GEMERKT"));
    QTest::mouseClick(list.grid()->viewport(), Qt::LeftButton, {}, mark.center());
    QTest::mouseDClick(list.grid()->viewport(), Qt::LeftButton, {}, mark.center());
    QCOMPARE(club.column(ids[1], "GEMERKT").toInt(), -1);
    QCOMPARE(club.data.MutatieLeden.state(), DatasetState::Browse);
    QCOMPARE(club.column(ids[0], "GEMERKT").toInt(), 0);
    QVERIFY(club.prompter.texts().isEmpty());

    // A member whose stored data the checks refuse is not left in edit.
    QVERIFY(club.run("UPDATE LEDEN SET GESLACHT = 'X' WHERE RECORD_ID = ?", {ids[2]}));
    ClientDataset &members = club.data.MutatieLeden;
    QVERIFY(members.refresh());
    QVERIFY(members.locate("RECORD_ID", {ids[2]}));
    QVERIFY(!list.Merken());
    QCOMPARE(club.prompter.texts(), QStringList{"Alleen (M)an, (V)rouw of spatie."});
    QCOMPARE(members.state(), DatasetState::Browse);
    QCOMPARE(members.value("GEMERKT").toInt(), 0);
    QCOMPARE(club.column(ids[2], "GEMERKT").toInt(), 0);
}

void TestLedenBrowse::normalisingARow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("plaats");
    QTest::addColumn<QString>("land");

    QTest::newRow("postcode typed together") << "POSTCODE"
                                             << "1234ab"
                                             << "1234 AB"
                                             << "Amsterdam"
                                             << "";
    QTest::newRow("postcode the table lacks") << "POSTCODE"
                                              << "9876 zx"
                                              << "9876 ZX"
                                              << "Ergens"
                                              << "";
    QTest::newRow("foreign postcode") << "POSTCODE"
                                      << "B-1000"
                                      << "B-1000"
                                      << "Ergens"
                                      << "BE";
    QTest::newRow("unchanged postcode") << "POSTCODE"
                                        << "2222 BB"
                                        << "2222 BB"
                                        << "Ergens"
                                        << "BE";
    QTest::newRow("sex") << "GESLACHT"
                         << "v"
                         << "V"
                         << "Ergens"
                         << "BE";
    QTest::newRow("street") << "STRAAT"
                            << "dorpsstraat"
                            << "Dorpsstraat"
                            << "Ergens"
                            << "BE";
    QTest::newRow("extra name") << "EXTRANAAM"
                                << "jantje"
                                << "Jantje"
                                << "Ergens"
                                << "BE";
    QTest::newRow("initials") << "VOORLETTERS"
                              << "j.p."
                              << "J.P."
                              << "Ergens"
                              << "BE";
    QTest::newRow("member number") << "LIDNR"
                                   << "a77"
                                   << "        77"
                                   << "Ergens"
                                   << "BE";
    QTest::newRow("account") << "BGNUMMER"
                             << "12345"
                             << "P000012345"
                             << "Ergens"
                             << "BE";
}

// The row as it is written: a changed Dutch postcode takes the place the
// postcode table gives (and no country), other fields their usual form.
void TestLedenBrowse::normalisingARow()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, plaats);
    QFETCH(QString, land);
    MemberFixture club;
    const QList<qint64> ids = addMembers(club);
    QVERIFY(club.run("INSERT INTO PCTABEL (ITEM, NAAM) VALUES (1299, 'Amsterdam')"));
    QVERIFY(club.change(ids[1], {{"LAND", "BE"}}));
    ClientDataset &members = club.data.MutatieLeden;
    QVERIFY(members.edit());
    members.setValue(field, typed);
    QVERIFY(NormaliseListRow(members));
    QCOMPARE(members.value(field).toString(), stored);
    QCOMPARE(members.value("PLAATS").toString(), plaats);
    QCOMPARE(members.value("LAND").toString(), land);
    QVERIFY(club.prompter.texts().isEmpty());
}

void TestLedenBrowse::checksRunInTheirOrder()
{
    MemberFixture club;
    const QList<qint64> ids = addMembers(club);
    ClientDataset &members = club.data.MutatieLeden;
    QVERIFY(members.locate("RECORD_ID", {ids[0]}));
    QVERIFY(members.edit());
    // EMAIL is checked after GESLACHT, HUISNUMMER after both.
    members.setValue("EMAIL", "a@b@c");
    members.setValue("GESLACHT", "x");
    members.setValue("HUISNUMMER", 0);
    QVERIFY(!SaveListRow(club.data, members));
    QCOMPARE(club.prompter.texts(), QStringList{"Alleen (M)an, (V)rouw of spatie."});
    QCOMPARE(members.state(), DatasetState::Edit);
    members.setValue("GESLACHT", "v");
    QVERIFY(!SaveListRow(club.data, members));
    QCOMPARE(club.prompter.lastText(), QString("Ongeldig emailadres."));
    members.setValue("EMAIL", "a@b.nl");
    QVERIFY(!SaveListRow(club.data, members));
    QCOMPARE(club.prompter.lastText(), QString("Eerste positie van Huisnummer mag geen 0 zijn."));
    QCOMPARE(club.column(ids[0], "GESLACHT").toString(), QString("M"));
    // The record checks of a save come last.
    members.setValue("HUISNUMMER", 4);
    members.setValue("BETAALWIJZE", "I");
    members.setValue("BGNUMMER", "");
    QVERIFY(!SaveListRow(club.data, members));
    members.setValue("BETAALWIJZE", "A");
    QVERIFY(SaveListRow(club.data, members));
    QCOMPARE(club.column(ids[0], "GESLACHT").toString(), QString("V"));
    QCOMPARE(club.column(ids[0], "NUMMER").toString(), QString("4"));
}

void TestLedenBrowse::editedRowIsSavedToTheDatabase()
{
    MemberFixture club;
    const QList<qint64> ids = addMembers(club);
    QVERIFY(club.run("INSERT INTO PCTABEL (ITEM, NAAM) VALUES (1299, 'Amsterdam')"));
    ClientDataset &members = club.data.MutatieLeden;
    TLedenBrowse list(club.data);
    showList(list);
    QVERIFY(members.locate("RECORD_ID", {ids[0]}));
    list.setEditMode(true);
    QVERIFY(list.isEditMode());

    // Down saves the row, then moves on.
    QLineEdit *editor = typeInto(list, "POSTCODE", "1234ab");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(club.column(ids[0], "POSTCODE").toString(), QString("1234 AB"));
    QCOMPARE(club.column(ids[0], "PLAATS").toString(), QString("Amsterdam"));
    QCOMPARE(members.value("RECORD_ID").toLongLong(), ids[1]);
    QCOMPARE(members.state(), DatasetState::Browse);

    // Leaving a column saves the row, the name with a capital; the renamed
    // member moves to its place in the name order and stays current.
    QVERIFY(typeInto(list, "NAAM", "zwart"));
    list.grid()->setCurrentIndex(cellOf(list, "STRAAT"));
    QCOMPARE(club.column(ids[1], "NAAM").toString(), QString("Zwart"));
    QCOMPARE(members.value("RECORD_ID").toLongLong(), ids[1]);
    QCOMPARE(members.position(), 2);
    QCOMPARE(list.grid()->currentIndex().row(), 2);

    // Switching edit mode off saves what is being typed.
    QVERIFY(typeInto(list, "STRAAT", "kerkweg"));
    list.setEditMode(false);
    QVERIFY(!list.isEditMode());
    QCOMPARE(club.column(ids[1], "STRAAT").toString(), QString("Kerkweg"));
    QCOMPARE(list.grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(club.prompter.texts().isEmpty());
}

void TestLedenBrowse::refusedRowStaysInEdit()
{
    MemberFixture club;
    const QList<qint64> ids = addMembers(club);
    QVERIFY(club.run("UPDATE INSTELKOLOM SET OPLIJST = -1 WHERE VELDNAAM = 'GESLACHT'"));
    ClientDataset &members = club.data.MutatieLeden;
    TLedenBrowse list(club.data);
    showList(list);
    QVERIFY(members.locate("RECORD_ID", {ids[0]}));
    list.setEditMode(true);

    QLineEdit *editor = typeInto(list, "GESLACHT", "x");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(club.prompter.texts(), QStringList{"Alleen (M)an, (V)rouw of spatie."});
    QCOMPARE(members.state(), DatasetState::Edit);
    QCOMPARE(members.value("RECORD_ID").toLongLong(), ids[0]);

    // Neither another row nor another column, nor switching edit mode off.
    list.grid()->setCurrentIndex(cellOf(list, "NAAM", 1));
    QCOMPARE(list.grid()->currentIndex().row(), 0);
    QCOMPARE(members.position(), 0);
    list.grid()->setCurrentIndex(cellOf(list, "NAAM", 0));
    QCOMPARE(list.grid()->currentIndex(), cellOf(list, "GESLACHT", 0));
    list.setEditMode(false);
    QVERIFY(list.isEditMode());
    list.next();
    QCOMPARE(members.position(), 0);
    QCOMPARE(club.column(ids[0], "GESLACHT").toString(), QString("M"));
    QCOMPARE(club.prompter.texts().size(), 5);

    QVERIFY(typeInto(list, "GESLACHT", "v"));
    list.grid()->setCurrentIndex(cellOf(list, "NAAM", 1));
    QCOMPARE(club.column(ids[0], "GESLACHT").toString(), QString("V"));
    QCOMPARE(members.position(), 1);
}

void TestLedenBrowse::editableColumns_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("editable");

    for (const char *field : {"NAAM", "VOORLETTERS", "POSTCODE", "HUISNUMMER", "GEBOREN", "BGNUMMER", "EMAIL",
                              "CONTRIBUTIE", "EXTRANAAM", "EXTRA1"})
        QTest::newRow(field) << field << true;
    for (const char *field :
         {"GEMERKT",     "RECORD_ID", "NUMMER",     "TITEL",      "BEDRAGCODE", "CATEGORIE", "HOOFDBEW",
          "MEDEBEW",     "HISTORIE",  "GEWIJZIGD",  "DEBET",      "NOTATOTAAL", "BETAALD",   "BONDSSTATUS",
          "BONDSNUMMER", "BONDSLID",  "OPZEGDATUM", "VERJAARDAG", "MEMO",       "PB_STATUS"})
        QTest::newRow(field) << field << false;
}

void TestLedenBrowse::editableColumns()
{
    QFETCH(QString, field);
    QFETCH(bool, editable);
    MemberFixture club;
    QVERIFY(club.run("UPDATE EXTINST SET VELDVISIBLE = 1 WHERE VELDNAAM = 'EXTRA1'"));
    addMembers(club);
    QCOMPARE(IsListEditableField(field, club.data.FieldDefinitions()), editable);

    QVERIFY(club.run("EXECUTE PROCEDURE SP_INSTELKOLOM_UPD(?, -1, 99, 0, 99, 0, 99)", {field}));
    TLedenBrowse list(club.data);
    showList(list);
    const QModelIndex cell = cellOf(list, field);
    QVERIFY(cell.isValid());
    list.grid()->setCurrentIndex(cell);
    list.grid()->edit(cell);
    QVERIFY(!list.grid()->indexWidget(cell)); // edit mode is off
    list.setEditMode(true);
    list.grid()->edit(cell);
    QCOMPARE(list.grid()->indexWidget(cell) != nullptr, editable);
    QCOMPARE(list.grid()->toolTip(), editable ? QString() : QString("Deze kolom kunt u niet wijzigen"));
}

void TestLedenBrowse::keys()
{
    MemberFixture club;
    const QList<qint64> ids = addMembers(club);
    ClientDataset &members = club.data.MutatieLeden;
    TLedenBrowse list(club.data);
    showList(list);
    QVERIFY(members.first());
    QTest::keyClick(list.grid(), Qt::Key_Down);
    QCOMPARE(members.position(), 1);
    QCOMPARE(list.counterText(), QString("2/3"));
    QTest::keyClick(list.grid(), Qt::Key_Insert);
    QTest::keyClick(list.grid(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(members.state(), DatasetState::Browse);
    QCOMPARE(members.recordCount(), 3);
    QCOMPARE(club.count("LEDEN"), 3);

    // Down on the last row in edit mode saves and appends nothing.
    list.setEditMode(true);
    QVERIFY(members.last());
    QLineEdit *editor = typeInto(list, "STRAAT", "slotlaan");
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Down);
    QCOMPARE(club.column(ids[2], "STRAAT").toString(), QString("Slotlaan"));
    QCOMPARE(members.state(), DatasetState::Browse);
    QCOMPARE(members.recordCount(), 3);
    QCOMPARE(members.position(), 2);
    QCOMPARE(club.count("LEDEN"), 3);
}

void TestLedenBrowse::closingWithAnUnsavedRow_data()
{
    QTest::addColumn<PromptAnswer>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("stored");

    QTest::newRow("save") << PromptAnswer::Yes << true << "Nieuwe straat";
    QTest::newRow("discard") << PromptAnswer::No << true << "Laan";
    QTest::newRow("stay") << PromptAnswer::Cancel << false << "Laan";
}

void TestLedenBrowse::closingWithAnUnsavedRow()
{
    QFETCH(PromptAnswer, answer);
    QFETCH(bool, closed);
    QFETCH(QString, stored);
    MemberFixture club;
    const QList<qint64> ids = addMembers(club);
    ClientDataset &members = club.data.MutatieLeden;
    TLedenBrowse list(club.data);
    showList(list);
    QVERIFY(members.locate("RECORD_ID", {ids[0]}));
    list.setEditMode(true);
    QVERIFY(typeInto(list, "STRAAT", "Nieuwe straat"));

    club.prompter.answer(answer);
    QCOMPARE(list.close(), closed);
    QCOMPARE(club.prompter.texts(),
             QStringList{"De wijzigingen van dit lid zijn nog niet opgeslagen.\nWilt u ze opslaan?"});
    QCOMPARE(club.column(ids[0], "STRAAT").toString(), stored);
    QCOMPARE(members.state(), closed ? DatasetState::Browse : DatasetState::Edit);
    QCOMPARE(members.value("STRAAT").toString(), closed ? stored : QString("Nieuwe straat"));
}

void TestLedenBrowse::commandsOpenAndSortTheList()
{
    MemberFixture club;
    addMembers(club);
    ClientDataset &members = club.data.MutatieLeden;
    CommandManager commands([](const QString &) { return true; });
    TMainForm mainForm(commands);
    WireMemberCommands(commands, mainForm);
    commands.updateStates();
    for (const char *name : {"CreateVensterLijst", "actOptieVolgordeNaam", "actOptieVolgordeLidnr",
                             "actOptieVolgordePostcode", "actOptieVolgordeEigen", "actVrijeVolgordeWijzigen"})
        QVERIFY2(commands.action(name)->isEnabled(), name);

    commands.execute("CreateVensterLijst");
    TLedenBrowse *list = TLedenBrowse::instance();
    QVERIFY(list);
    QCOMPARE(mainForm.mdiArea()->subWindowList().size(), 1);
    QCOMPARE(mainForm.mdiArea()->subWindowList().first()->widget(), list);

    commands.execute("actOptieVolgordePostcode");
    QCOMPARE(list->findBar()->currentItem(), 2);
    QCOMPARE(members.indexFieldNames(), QString("POSTCODE;HUISNUMMER;TOEVOEGING"));
    QVERIFY(commands.action("actOptieVolgordePostcode")->isChecked());
    QCOMPARE(LastMemberOrder(), QString("POSTCODE;HUISNUMMER;TOEVOEGING"));
    // No free order: the fourth order is not offered.
    commands.execute("actOptieVolgordeEigen");
    QCOMPARE(list->findBar()->currentItem(), 2);
    // The list's own combo box checks the command too.
    list->findBar()->fieldNameBox()->setCurrentIndex(1);
    emit list->findBar()->fieldNameBox()->activated(1);
    QVERIFY(commands.action("actOptieVolgordeLidnr")->isChecked());
    QCOMPARE(members.indexFieldNames(), QString("LIDNR"));

    commands.execute("CreateVensterLijst");
    QTRY_VERIFY(!TLedenBrowse::instance());
    QTRY_COMPARE(mainForm.mdiArea()->subWindowList().size(), 0);

    // Not while the member card's member is being edited.
    QVERIFY(members.edit());
    commands.execute("CreateVensterLijst");
    QVERIFY(!TLedenBrowse::instance());
    QCOMPARE(club.prompter.lastText(), QString("Sla de huidige wijzigingen op voor u de ledenlijst opent."));
    members.cancel();
}

// Writes the member list of a demo club to $QUORIX_SCREENSHOT_DIR/member-list.png,
// for the user guide; nothing to do without that variable.
void TestLedenBrowse::screenshot()
{
    const QString folder = qEnvironmentVariable("QUORIX_SCREENSHOT_DIR");
    if (folder.isEmpty())
        QSKIP("QUORIX_SCREENSHOT_DIR is not set");
    MemberFixture club;
    DemoClubOptions options;
    options.members = 80;
    options.seed = 3;
    QString error;
    QVERIFY2(FillDemoClub(club.connection(), options, nullptr, &error), qPrintable(error));
    TLedenBrowse list(club.data);
    list.resize(1240, 560);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    ClientDataset &members = club.data.MutatieLeden;
    for (int position : {1, 4, 5, 9}) {
        QVERIFY(members.setPosition(position));
        QVERIFY(list.Merken());
    }
    QTest::keyClicks(list.findBar()->searchEdit(), "de");
    QCoreApplication::processEvents();
    QVERIFY(list.grab().save(QDir(folder).filePath("member-list.png")));
}

QTEST_MAIN(TestLedenBrowse)
#include "tst_ledenbrowse.moc"
