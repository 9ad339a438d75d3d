/*
 * Provides the two MDI windows of the federation link: a status overview with two tabbed grids,
 * and an error list. FederationGrid reads a view's rows, arranges their columns, and keeps the raw
 * records beside the model. This lets the current record go straight to MemberOfRow,
 * MarkErrorHandled or AcceptProposedMember. TfrmKolibriVenster holds the shared buttons and the
 * jump to the member card, which it may open itself and then close along with itself. Each window
 * stores itself in a file-level pointer, so the Show functions raise an open window instead of
 * opening a second one. Data-changing actions call reopen, which keeps the selection on the same
 * record.
 */
#include "KolibriWindows.h"

#include "core/CommandManager.h"
#include "core/ui/MainForm.h"
#include "members/DmLeden.h"
#include "members/ui/LedenScherm.h"
#include "shared/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Each pointer is set by its window's constructor. The destructor clears it only if it still
// points at that window. instance() returns it.
TfrmStatusOverzicht *statusWindow = nullptr;
TfrmFoutenLijst *errorWindow = nullptr;

QPushButton *button(const char *name, const char *caption, QWidget *parent)
{
    auto *result = new QPushButton(QString::fromUtf8(caption), parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

void showInMdi(TMainForm &mainForm, QWidget *window)
{
    QMdiSubWindow *sub = mainForm.mdiArea()->addSubWindow(window);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Without a primary screen, 1024×768 is assumed, which gives a 984×568 sub-window. The 400×300
    // floor applies on small screens: a 420-pixel-wide screen still gets 400, not 380.
    const QRect screen =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect(0, 0, 1024, 768);
    sub->resize(qMax(400, screen.width() - 40), qMax(300, screen.height() - 200));
    sub->show();
}

bool bringToFront(TMainForm &mainForm, QWidget *window)
{
    if (!window)
        return false;
    // A minimised sub-window is restored before it is activated. The function returns true
    // whenever the window exists, so the caller never opens a second one.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget())) {
        if (sub->isMinimized())
            sub->showNormal();
        mainForm.mdiArea()->setActiveSubWindow(sub);
    }
    window->raise();
    return true;
}

} // namespace

// --- Grid ----------------------------------------------------------------------

FederationGrid::FederationGrid(FederationView view, QWidget *parent)
    : kind(view)
{
    // The table is parented to the given widget, not to the grid, and the table owns the model, so
    // both are destroyed with the window.
    this->view = new QTableView(parent);
    model = new QStandardItemModel(this->view);
    this->view->setModel(model);
    this->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    this->view->setSelectionMode(QAbstractItemView::SingleSelection);
    this->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row height is the font height plus 6 pixels.
    this->view->verticalHeader()->setDefaultSectionSize(this->view->fontMetrics().height() + 6);
}

bool FederationGrid::reopen(Connection &connection, QString *error)
{
    // The member of the current row is found again afterwards.
    const auto remembered = [](const QSqlRecord &row) -> QString {
        for (const char *name : {"REQUEST_RECORD_ID", "RECORD_ID", "MESSAGE_ID"}) {
            const int index = row.indexOf(QString::fromLatin1(name));
            if (index >= 0 && !row.value(index).isNull())
                return QString::fromLatin1(name) + u'=' + row.value(index).toString();
        }
        return QString();
    };
    const QString before = remembered(current());
    // The model is rebuilt from whatever `rows` holds after the read. `ok` is passed back
    // unchanged so the caller can show the error.
    const bool ok = ReadFederationView(connection, kind, &rows, error);
    model->clear();
    if (rows.isEmpty()) {
        // With no rows the columns are dropped as well, so overviewText then produces nothing.
        columns.clear();
        return ok;
    }
    // Column order and widths come from the first record, because every row of a view's query has
    // the same fields.
    columns = ArrangeFields(rows.first(), FederationViewLayout(kind));
    QStringList titles;
    for (const FieldLayout &column : std::as_const(columns))
        titles << column.title;
    model->setHorizontalHeaderLabels(titles);
    int select = 0;
    for (int r = 0; r < rows.size(); ++r) {
        QList<QStandardItem *> items;
        for (const FieldLayout &column : std::as_const(columns)) {
            auto *item = new QStandardItem(FederationDisplayText(column.field, rows[r].value(column.field)).trimmed());
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            items << item;
        }
        model->appendRow(items);
        // If the remembered record is gone, or there was none, row 0 is selected. If several rows
        // match, the last match wins.
        if (!before.isEmpty() && remembered(rows[r]) == before)
            select = r;
    }
    const int charWidth = view->fontMetrics().averageCharWidth();
    for (int c = 0; c < columns.size(); ++c)
        view->setColumnWidth(c, columns[c].width * charWidth + 12);
    view->selectRow(select);
    return ok;
}

QSqlRecord FederationGrid::current() const
{
    // Without a current index, the first row counts as current, so buttons act on row 0 right
    // after opening. An empty grid gives an empty record.
    const int row = view->currentIndex().isValid() ? view->currentIndex().row() : (rows.isEmpty() ? -1 : 0);
    return row >= 0 && row < rows.size() ? rows[row] : QSqlRecord();
}

QString FederationGrid::overviewText() const
{
    const QSqlRecord row = current();
    QStringList lines;
    const QFontMetrics metrics(view->font());
    // Only the grid's own columns are listed. Null values are skipped, and so are the certificate,
    // signature, sender and two status fields.
    for (const FieldLayout &column : columns) {
        const QVariant value = row.value(column.field);
        if (value.isNull())
            continue;
        static const QStringList skipped{"Certificaat", "Signature", "GUIDZender", "ONTVSTATUS", "VERWSTATUS"};
        bool skip = false;
        for (const QString &name : skipped)
            skip = skip || name.compare(column.field, Qt::CaseInsensitive) == 0;
        if (skip)
            continue;
        // The title is cut to 20 characters and padded with spaces until it is at least 100 pixels
        // wide, so the tabbed values mostly line up. Each value is cut to 100 characters.
        QString title = column.title.trimmed().left(20);
        while (metrics.horizontalAdvance(title) < 100)
            title += u' ';
        lines << title + u'\t' + FederationDisplayText(column.field, value).trimmed().left(100);
    }
    return lines.join(u'\n');
}

// --- Shared window ----------------------------------------------------------------

TfrmKolibriVenster::TfrmKolibriVenster(TMainForm &mainForm, QWidget *parent)
    : QWidget(parent)
    , main(mainForm)
{
    // The buttons are created here. Each subclass places them in its own layout and wires Naar lid
    // and Overzicht to its own grid.
    btnNaarLid = button("btnNaarLid", "&Naar lid", this);
    btnNaarLid->setDefault(true);
    btnOverzicht = button("btnOverzicht", "&Overzicht", this);
    btnSluiten = button("btnSluiten", "&Sluiten", this);
    // Inside the MDI area the frame is closed, which deletes the frame and this window because of
    // WA_DeleteOnClose.
    connect(btnSluiten, &QPushButton::clicked, this, [this] {
        if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
            sub->close();
        else
            close();
    });
}

Connection &TfrmKolibriVenster::connection() const
{
    return *Connection::defaultConnection();
}

void TfrmKolibriVenster::goToMember(const QSqlRecord &row, bool errorList)
{
    if (row.isEmpty())
        return;
    // Rows whose member cannot be determined produce the fixed warning and go no further.
    const std::optional<qint64> id = MemberOfRow(connection(), row);
    if (!id) {
        Prompter::current().warning(MemberNotFoundText());
        return;
    }
    TLedenScherm *card = TLedenScherm::instance();
    // If no member card is open, it is opened through the main form's action. It is then
    // remembered as owned, so closing this window closes it too.
    if (!card) {
        if (QAction *open = main.commands().action(QStringLiteral("actLedenScherm")))
            open->trigger();
        card = TLedenScherm::instance();
        if (!card)
            return;
        ownedCard = card;
        // The list reads again when the card it opened is gone.
        connect(card, &QObject::destroyed, this, [this] { reopen(); });
    } else if (auto *sub = qobject_cast<QMdiSubWindow *>(card->parentWidget())) {
        main.mdiArea()->setActiveSubWindow(sub);
    }
    // If ShowMember fails, no notes are shown.
    if (!card->ShowMember(*id))
        return;
    if (!errorList)
        return;
    // The two notes apply only to the error list. One warns about a member whose BONDSLID is 0,
    // the other about a row that is a federation mutation.
    if (card->members().value(QStringLiteral("BONDSLID")).toInt() == 0)
        Prompter::current().warning(
            QStringLiteral("Let op: het Bondslid-vinkje staat niet aan voor dit lid. Wijzigingen die u aanbrengt "
                           "worden niet naar de bond verstuurt en de fout zal niet uit de foutenlijst verdwijnen door "
                           "muteren. Zet zonodig het vinkje aan om dit te herstellen."));
    if (IsFederationMutation(row))
        Prompter::current().information(
            QStringLiteral("Let op: dit is een bondsmutatie die niet verwerkt kon worden. Eventuele wijzigingen dient "
                           "u handmatig over te nemen uit deze mutatie. "));
}

void TfrmKolibriVenster::showOverview(const FederationGrid &grid)
{
    const QString text = grid.overviewText();
    if (!text.isEmpty())
        Prompter::current().plain(text);
}

void TfrmKolibriVenster::closeEvent(QCloseEvent *event)
{
    // The owned card is closed too, except while the application shuts down. Its destroyed
    // connection is dropped first, so the closing card does not trigger reopen on a window that is
    // itself closing.
    if (ownedCard && !QApplication::closingDown()) {
        disconnect(ownedCard, nullptr, this, nullptr);
        if (auto *sub = qobject_cast<QMdiSubWindow *>(ownedCard->parentWidget()))
            sub->close();
    }
    QWidget::closeEvent(event);
}

// --- Status overview -----------------------------------------------------------------

TfrmStatusOverzicht::TfrmStatusOverzicht(TMainForm &mainForm, QWidget *parent)
    : TfrmKolibriVenster(mainForm, parent)
    , leden(FederationView::StatusMembers, this)
    , berichten(FederationView::StatusMessages, this)
{
    statusWindow = this;
    setObjectName(QStringLiteral("frmStatusOverzicht"));
    setWindowTitle(QStringLiteral("Kolibri statusoverzicht"));
    setAttribute(Qt::WA_DeleteOnClose);
    tabs = new QTabWidget(this);
    tabs->addTab(leden.table(), QStringLiteral("Leden met onverwerkte status"));
    tabs->addTab(berichten.table(), QStringLiteral("Berichten die nog onbeantwoord zijn"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNaarLid);
    buttons->addWidget(btnOverzicht);
    buttons->addStretch();
    buttons->addWidget(btnSluiten);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    // `page` picks the grid of the visible tab: tab 0 is the members grid, any other tab is the
    // messages grid.
    const auto page = [this]() -> FederationGrid & { return tabs->currentIndex() == 0 ? leden : berichten; };
    connect(btnNaarLid, &QPushButton::clicked, this, [this, page] {
        // This guard and the enabled state both follow the members grid, even when the messages
        // tab is shown.
        if (!leden.isEmpty())
            goToMember(page().current(), false);
    });
    connect(btnOverzicht, &QPushButton::clicked, this, [this, page] { showOverview(page()); });
    for (FederationGrid *grid : {&leden, &berichten})
        connect(grid->table(), &QTableView::doubleClicked, btnNaarLid, &QPushButton::click);
    reopen();
}

TfrmStatusOverzicht::~TfrmStatusOverzicht()
{
    if (statusWindow == this)
        statusWindow = nullptr;
}

TfrmStatusOverzicht *TfrmStatusOverzicht::instance()
{
    return statusWindow;
}

void TfrmStatusOverzicht::reopen()
{
    QString error;
    // The messages grid is read only if the members grid was read without error; the first error
    // found is the one shown.
    if (!leden.reopen(connection(), &error) || !berichten.reopen(connection(), &error))
        Prompter::current().warning(error);
    btnNaarLid->setEnabled(!leden.isEmpty());
    // Overzicht follows Naar lid, so both buttons depend only on the members grid.
    btnOverzicht->setEnabled(btnNaarLid->isEnabled());
}

// --- Error list ------------------------------------------------------------------

TfrmFoutenLijst::TfrmFoutenLijst(TMainForm &mainForm, QWidget *parent)
    : TfrmKolibriVenster(mainForm, parent)
    , fouten(FederationView::Errors, this)
{
    errorWindow = this;
    setObjectName(QStringLiteral("frmFoutenLijst"));
    setWindowTitle(QStringLiteral("Kolibri foutmeldingen"));
    setAttribute(Qt::WA_DeleteOnClose);
    btnVerwijderFout = button("btnVerwijderFout", "&Verwijder fout", this);
    btnAccepteerNwLid = button("btnAccepteerNwLid", "&Accepteer lid", this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnNaarLid);
    buttons->addWidget(btnOverzicht);
    buttons->addWidget(btnVerwijderFout);
    buttons->addWidget(btnAccepteerNwLid);
    buttons->addStretch();
    buttons->addWidget(btnSluiten);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fouten.table());
    layout->addLayout(buttons);
    connect(btnNaarLid, &QPushButton::clicked, this, [this] { goToMember(fouten.current(), true); });
    connect(btnOverzicht, &QPushButton::clicked, this, [this] { showOverview(fouten); });
    connect(btnVerwijderFout, &QPushButton::clicked, this, &TfrmFoutenLijst::VerwijderFout);
    connect(btnAccepteerNwLid, &QPushButton::clicked, this, &TfrmFoutenLijst::AccepteerNwLid);
    connect(fouten.table(), &QTableView::doubleClicked, btnNaarLid, &QPushButton::click);
    // reopen connects again with Qt::UniqueConnection, which adds nothing as long as the selection
    // model stays the same.
    connect(fouten.table()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmFoutenLijst::updateButtons);
    reopen();
}

TfrmFoutenLijst::~TfrmFoutenLijst()
{
    if (errorWindow == this)
        errorWindow = nullptr;
}

TfrmFoutenLijst *TfrmFoutenLijst::instance()
{
    return errorWindow;
}

void TfrmFoutenLijst::reopen()
{
    QString error;
    if (!fouten.reopen(connection(), &error))
        Prompter::current().warning(error);
    if (fouten.table()->selectionModel())
        connect(fouten.table()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                &TfrmFoutenLijst::updateButtons, Qt::UniqueConnection);
    // Runs after every read, so the buttons match the rows just loaded.
    updateButtons();
}

void TfrmFoutenLijst::updateButtons()
{
    const bool any = !fouten.isEmpty();
    btnNaarLid->setEnabled(any);
    btnOverzicht->setEnabled(any);
    btnVerwijderFout->setEnabled(any);
    // Accepting is offered only when the current row is a federation registration.
    btnAccepteerNwLid->setEnabled(any && IsFederationRegistration(fouten.current()));
}

void TfrmFoutenLijst::VerwijderFout()
{
    if (fouten.isEmpty() ||
        !Prompter::current().confirm(QStringLiteral("Weet u zeker dat u deze fout uit de lijst wilt verwijderen?")))
        return;
    QString error;
    if (!MarkErrorHandled(connection(), fouten.current(), &error))
        Prompter::current().warning(error);
    // The list is read again after both success and failure, so it shows the database state, and
    // the selection returns to the same record if it is still there.
    reopen();
}

void TfrmFoutenLijst::AccepteerNwLid()
{
    if (fouten.isEmpty())
        return;
    QString error;
    if (!AcceptProposedMember(connection(), fouten.current(), &error, programFolder))
        Prompter::current().warning(error);
    // The list is read again even when the library did not run or failed.
    reopen();
}

void ShowFederationStatus(TMainForm &mainForm)
{
    // An open status window is raised, so there is only ever one.
    if (bringToFront(mainForm, TfrmStatusOverzicht::instance()))
        return;
    showInMdi(mainForm, new TfrmStatusOverzicht(mainForm));
}

void ShowFederationErrorList(TMainForm &mainForm, bool automatic)
{
    if (bringToFront(mainForm, TfrmFoutenLijst::instance()))
        return;
    // Without a connection, nothing happens and no message is shown.
    Connection *connection = Connection::defaultConnection();
    if (!connection)
        return;
    QList<QSqlRecord> rows;
    QString error;
    // The errors are read once here so that an empty list opens no window; the window's
    // constructor then reads them again.
    if (!ReadFederationView(*connection, FederationView::Errors, &rows, &error)) {
        Prompter::current().warning(error);
        return;
    }
    if (rows.isEmpty()) {
        // After an exchange (automatic), an empty list is silent; from the menu, the user is told
        // that it is empty.
        if (!automatic)
            Prompter::current().information(QStringLiteral("De foutenlijst is leeg."));
        return;
    }
    showInMdi(mainForm, new TfrmFoutenLijst(mainForm));
}
