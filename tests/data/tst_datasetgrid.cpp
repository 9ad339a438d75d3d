/*
 * Shows a two-row GRIDLEDEN table through DatasetTableModel and checks how field settings shape
 * columns, display text, alignment, check states and edit flags, and that they survive reopening.
 * Edits made through the model or a table view are posted via a before-post hook. That hook saves
 * through a stored procedure inside a Transaction and can refuse the row, which then stays in
 * Edit. The last test paints MarkColumnDelegate into an image to check that only marked rows get
 * the glyph. Each test builds its own database and dataset, opens it and applies configureFields
 * before wrapping it in the model.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include "data/ClientDataset.h"
#include "data/DatasetTableModel.h"
#include "data/ui/MarkColumnDelegate.h"
#include "shared/Messages.h"
#include "shared/Money.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QSqlError>
#include <QTableView>
#include <QTest>

namespace {

// Row 1 holds a value in every column; row 2 has NULL amount and date and is marked with -1. The
// procedure writes only NAAM, CONTRIBUTIE and GEMERKT for the given RECORD_ID.
void createMembers(Connection &connection)
{
    QSqlQuery query = connection.query();
    QVERIFY2(query.exec("CREATE TABLE GRIDLEDEN (RECORD_ID INTEGER NOT NULL PRIMARY KEY, NAAM VARCHAR(40), "
                        "CONTRIBUTIE NUMERIC(15,2), GEBOREN DATE, GEMERKT SMALLINT, INTERN VARCHAR(10))"),
             qPrintable(query.lastError().text()));
    QVERIFY2(query.exec("CREATE PROCEDURE SP_GRIDLEDEN_UPD (RECORD_ID INTEGER, NAAM VARCHAR(40), "
                        "CONTRIBUTIE NUMERIC(15,2), GEMERKT SMALLINT) AS BEGIN "
                        "UPDATE GRIDLEDEN SET NAAM = :NAAM, CONTRIBUTIE = :CONTRIBUTIE, GEMERKT = :GEMERKT "
                        "WHERE RECORD_ID = :RECORD_ID; END"),
             qPrintable(query.lastError().text()));
    QVERIFY(query.exec("INSERT INTO GRIDLEDEN VALUES (1, 'Jansen', 1234.5, '2001-02-03', 0, 'x')"));
    QVERIFY(query.exec("INSERT INTO GRIDLEDEN VALUES (2, 'Bakker', NULL, NULL, -1, 'y')"));
}

// An amount goes to the procedure as Money's text form; an invalid value becomes a null QVariant,
// so a NULL parameter.
QVariant amountParameter(const QVariant &value)
{
    return value.isValid() ? QVariant(value.value<Money>().toString()) : QVariant();
}

// The member data module's part: every saved row goes through the update
// procedure; an empty name is refused.
void installSaveHook(ClientDataset &members, Connection &connection)
{
    // Returning false refuses the post; a blank or all-space name is refused before any database
    // work, after showing the stored NotEmpty message.
    members.setBeforePost([&connection](ClientDataset &rows) {
        if (rows.value("NAAM").toString().trimmed().isEmpty()) {
            ShowStoredMessage("NotEmpty", "Naam");
            return false;
        }
        Transaction transaction(connection);
        QSqlQuery call = connection.query();
        call.prepare("EXECUTE PROCEDURE SP_GRIDLEDEN_UPD(?, ?, ?, ?)");
        call.addBindValue(rows.value("RECORD_ID"));
        call.addBindValue(rows.value("NAAM"));
        call.addBindValue(amountParameter(rows.value("CONTRIBUTIE")));
        call.addBindValue(rows.value("GEMERKT"));
        // The post succeeds only if both the procedure call and the commit do.
        return call.exec() && transaction.commit();
    });
}

// Each FieldInfo is a local copy, so its change takes effect only through setFieldInfo; this runs
// after open, once the fields exist.
void configureFields(ClientDataset &members)
{
    FieldInfo naam = members.field("NAAM");
    naam.displayLabel = "Naam";
    members.setFieldInfo(naam);
    FieldInfo key = members.field("RECORD_ID");
    key.readOnly = true;
    members.setFieldInfo(key);
    FieldInfo marked = members.field("GEMERKT");
    marked.boolean = true;
    members.setFieldInfo(marked);
    FieldInfo internal = members.field("INTERN");
    internal.visible = false;
    members.setFieldInfo(internal);
}

// Paints one cell straight through the delegate into a 60 by 20 white image, taking style and
// widget from the view so no window has to be shown.
QImage renderCell(QTableView &view, QStyledItemDelegate &delegate, const QModelIndex &index)
{
    QImage image(60, 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.rect = image.rect();
    option.widget = &view;
    delegate.paint(&painter, option, index);
    return image;
}

} // namespace

class TestDatasetGrid : public QObject
{
    Q_OBJECT

private slots:
    void gridShowsFieldsAsConfigured();
    void cellEditIsSavedByTheHook();
    void refusedEditStaysInEdit();
    void markColumnDrawsGlyphOnlyForMarkedRows();
};

void TestDatasetGrid::gridShowsFieldsAsConfigured()
{
    TestDatabase db;
    createMembers(db.connection());
    ClientDataset members("Leden");
    members.setQuery("SELECT * FROM GRIDLEDEN ORDER BY RECORD_ID");
    QVERIFY(members.open());
    configureFields(members);
    DatasetTableModel model(&members);

    // Six table columns minus the hidden INTERN give five model columns.
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.columnOf("INTERN"), -1);
    QCOMPARE(model.headerData(model.columnOf("NAAM"), Qt::Horizontal).toString(), QString("Naam"));
    const QModelIndex amount = model.index(0, model.columnOf("CONTRIBUTIE"));
    // 1234.5 shows with a thousands point, a decimal comma and two decimals, aligned right.
    QCOMPARE(amount.data().toString(), QString("1.234,50"));
    QCOMPARE(amount.data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    QCOMPARE(model.index(0, model.columnOf("GEBOREN")).data().toString(), QString("03-02-2001"));
    QCOMPARE(model.index(1, model.columnOf("GEBOREN")).data().toString(), QString());
    QCOMPARE(model.index(0, model.columnOf("GEMERKT")).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    // The boolean field maps -1 to Checked and 0 to Unchecked, and row 2's display role then
    // carries no text.
    QCOMPARE(model.index(1, model.columnOf("GEMERKT")).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QVERIFY(!model.index(1, model.columnOf("GEMERKT")).data().isValid());

    QVERIFY(!(model.flags(model.index(0, model.columnOf("RECORD_ID"))) & Qt::ItemIsEditable));
    QVERIFY(model.flags(model.index(0, model.columnOf("NAAM"))) & Qt::ItemIsEditable);
    QVERIFY(model.flags(model.index(0, model.columnOf("GEMERKT"))) & Qt::ItemIsUserCheckable);
    // Read-only on the model overrides the field settings: NAAM loses its edit flag and setData is
    // refused.
    model.setReadOnly(true);
    QVERIFY(!(model.flags(model.index(0, model.columnOf("NAAM"))) & Qt::ItemIsEditable));
    QVERIFY(!model.setData(model.index(0, model.columnOf("NAAM")), "x"));

    // The field settings survive reopening; the model follows.
    members.close();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(members.open());
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnOf("INTERN"), -1);
    QCOMPARE(model.headerData(model.columnOf("NAAM"), Qt::Horizontal).toString(), QString("Naam"));
}

void TestDatasetGrid::cellEditIsSavedByTheHook()
{
    TestDatabase db;
    createMembers(db.connection());
    ClientDataset members("Leden");
    members.setQuery("SELECT * FROM GRIDLEDEN");
    // Ordered by NAAM, Bakker (RECORD_ID 2) is row 0; renamed to Vries it sorts after Jansen, so
    // the checks below look at row 1.
    members.setIndexFieldNames("NAAM");
    QVERIFY(members.open());
    configureFields(members);
    installSaveHook(members, db.connection());
    DatasetTableModel model(&members);
    QTableView view;
    view.setModel(&model);
    view.resize(600, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    // Bakker sorts first; renaming moves the row behind Jansen.
    const QModelIndex name = model.index(0, model.columnOf("NAAM"));
    view.setCurrentIndex(name);
    view.edit(name);
    // The line editor opened by view.edit lives in the viewport, where it is looked up.
    QLineEdit *editor = view.viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "Vries");
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate commits on the next turn of the event loop.
    QTRY_COMPARE(model.index(1, model.columnOf("NAAM")).data().toString(), QString("Vries"));
    QCOMPARE(members.state(), DatasetState::Browse);
    QCOMPARE(QueryValue(db.connection(), "SELECT NAAM FROM GRIDLEDEN WHERE RECORD_ID = 2").toString(),
             QString("Vries"));
    // After the move the current record is still the edited one, RECORD_ID 2.
    QCOMPARE(members.value("RECORD_ID").toInt(), 2);

    // An amount typed the Dutch way, and a mark by its check box.
    QVERIFY(model.setData(model.index(0, model.columnOf("CONTRIBUTIE")), "2.500,75"));
    QCOMPARE(QueryValue(db.connection(), "SELECT CONTRIBUTIE FROM GRIDLEDEN WHERE RECORD_ID = 1").toString(),
             QString("2500.75"));
    // Checking the box stores -1, the value the boolean field shows as Checked.
    QVERIFY(model.setData(model.index(0, model.columnOf("GEMERKT")), Qt::Checked, Qt::CheckStateRole));
    QCOMPARE(QueryValue(db.connection(), "SELECT GEMERKT FROM GRIDLEDEN WHERE RECORD_ID = 1").toInt(), -1);
    QCOMPARE(model.index(0, model.columnOf("GEBOREN")).data(Qt::EditRole).toString(), QString("03-02-2001"));
    QVERIFY(model.setData(model.index(0, model.columnOf("GEBOREN")), "31-12-1999"));
    QCOMPARE(members.value("GEBOREN").toDate(), QDate(1999, 12, 31));
    // An amount that cannot be read is refused, and the dataset is back in Browse rather than left
    // in Edit.
    QVERIFY(!model.setData(model.index(0, model.columnOf("CONTRIBUTIE")), "veel"));
    QCOMPARE(members.state(), DatasetState::Browse);
}

void TestDatasetGrid::refusedEditStaysInEdit()
{
    TestDatabase db;
    // The prompter records each message text that would be shown, counted below.
    ScriptedPrompter prompter;
    createMembers(db.connection());
    ClientDataset members("Leden");
    members.setQuery("SELECT * FROM GRIDLEDEN ORDER BY RECORD_ID");
    QVERIFY(members.open());
    configureFields(members);
    installSaveHook(members, db.connection());
    DatasetTableModel model(&members);

    const QModelIndex name = model.index(0, model.columnOf("NAAM"));
    // Two spaces trim to empty, so the hook refuses the post after one message naming the field
    // label.
    QVERIFY(!model.setData(name, "  "));
    QCOMPARE(prompter.texts().size(), 1);
    QVERIFY(prompter.lastText().contains("Naam"));
    QCOMPARE(members.state(), DatasetState::Edit);
    // The model shows the refused text, while the database still holds Jansen.
    QCOMPARE(name.data().toString(), QString("  ")); // the grid shows the edit
    QCOMPARE(QueryValue(db.connection(), "SELECT NAAM FROM GRIDLEDEN WHERE RECORD_ID = 1").toString(),
             QString("Jansen"));
    // Moving to another record is refused while the row waits in Edit; a valid name then posts
    // normally.
    QVERIFY(!members.setPosition(1));        // cannot leave the refused row
    QVERIFY(model.setData(name, "Janssen")); // corrected in place
    QCOMPARE(QueryValue(db.connection(), "SELECT NAAM FROM GRIDLEDEN WHERE RECORD_ID = 1").toString(),
             QString("Janssen"));
}

void TestDatasetGrid::markColumnDrawsGlyphOnlyForMarkedRows()
{
    TestDatabase db;
    createMembers(db.connection());
    ClientDataset members("Leden");
    members.setQuery("SELECT * FROM GRIDLEDEN ORDER BY RECORD_ID");
    QVERIFY(members.open());
    configureFields(members);
    DatasetTableModel model(&members);
    QTableView view;
    view.setModel(&model);
    QPixmap glyph(16, 16);
    glyph.fill(Qt::red);
    // A plain red glyph makes the painted icon easy to tell from the white background.
    MarkColumnDelegate delegate{QIcon(glyph)};
    view.setItemDelegateForColumn(model.columnOf("GEMERKT"), &delegate);

    const QImage unmarked = renderCell(view, delegate, model.index(0, model.columnOf("GEMERKT")));
    const QImage marked = renderCell(view, delegate, model.index(1, model.columnOf("GEMERKT")));
    // At the probed point the marked row (GEMERKT -1) is red and the unmarked row is not, while at
    // x 2 both cells paint alike.
    QCOMPARE(marked.pixelColor(6 + 8, 8), QColor(Qt::red));
    QVERIFY(unmarked.pixelColor(6 + 8, 8) != QColor(Qt::red));
    QCOMPARE(marked.pixelColor(2, 8), unmarked.pixelColor(2, 8));
}

// QTEST_MAIN provides the application object the table view and its editor need.
QTEST_MAIN(TestDatasetGrid)
#include "tst_datasetgrid.moc"
