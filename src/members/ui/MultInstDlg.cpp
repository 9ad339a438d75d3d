/*
 * Edits the member data module's code tables: titles, categories, postcode table, amount codes and
 * age groups. The constructor opens all five datasets and builds one tab per shown table. Each tab
 * holds a read-only grid and a hidden form panel of TDBEdit fields bound to the dataset. Toevoegen
 * and Wijzigen put the current dataset into insert or edit and switch to edit state through
 * setEditState. The OK button then writes the edits into the row, posts and refreshes, while
 * Annuleren cancels. The editing flag is shared by every handler. The tab bar is locked while
 * editing, so current() stays on the page being edited. done cancels any open edit and closes all
 * five datasets.
 */
#include "MultInstDlg.h"

#include "core/HelpFiles.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DBEdit.h"
#include "data/ui/DatasetGridLink.h"
#include "data/ui/DatasetNavigator.h"
#include "members/DmLeden.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString yearlyAmountHint = QStringLiteral("Let op: Jaarbedrag");
const QString yearlyAmountHelp = QStringLiteral("De contributieberekening gaat uit van jaarbedragen.");

// Maps a table to its dataset. LftGroep breaks out of the switch to the final return, which also
// catches any value outside the listed cases.
ClientDataset &datasetOf(TdmLeden &data, CodeTable table)
{
    switch (table) {
    case CodeTable::Titels:
        return data.Titels;
    case CodeTable::Cats:
        return data.Cats;
    case CodeTable::PCTabel:
        return data.PCTabel;
    case CodeTable::BedragCode:
        return data.BedragCode;
    case CodeTable::LftGroep:
        break;
    }
    return data.LftGroep;
}

// Tables::General, and any value other than the two single-table kinds, shows the three general
// tables.
QList<CodeTable> tablesOf(TMultInstDlg::Tables shown)
{
    if (shown == TMultInstDlg::Tables::AgeGroups)
        return {CodeTable::LftGroep};
    if (shown == TMultInstDlg::Tables::AmountCodes)
        return {CodeTable::BedragCode};
    return {CodeTable::Titels, CodeTable::Cats, CodeTable::PCTabel};
}

} // namespace

TMultInstDlg::TMultInstDlg(Tables shown, TdmLeden &data, QWidget *parent)
    : QDialog(parent)
    , data(data)
{
    setObjectName(QStringLiteral("MultInstDlg"));
    const QList<CodeTable> tables = tablesOf(shown);
    // All five datasets are opened, not only the shown ones. A table that fails to open gets its
    // own message, and the dialog is still built.
    for (CodeTable table :
         {CodeTable::Titels, CodeTable::Cats, CodeTable::PCTabel, CodeTable::BedragCode, CodeTable::LftGroep}) {
        ClientDataset &dataset = datasetOf(data, table);
        if (!dataset.isOpen() && !dataset.open())
            Prompter::current().plain(QStringLiteral("De tabel %1 kon niet worden gelezen.\n%2")
                                          .arg(CodeTableInfoOf(table).title, dataset.lastError()));
    }

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("PageControl"));
    shownPages.reserve(tables.size());
    for (CodeTable table : tables) {
        // The Page is appended first and makePage then fills the copy stored in shownPages. That
        // way its model, grid, panel and fields are the ones current() later returns.
        Page added;
        added.table = table;
        added.dataset = &datasetOf(data, table);
        shownPages.append(added);
        Page &page = shownPages.last();
        tabs->addTab(makePage(page), CodeTableInfoOf(table).title);
    }
    // A single-table dialog hides the tab bar, uses document mode and takes that table's title as
    // its window title.
    const bool general = shown == Tables::General;
    tabs->tabBar()->setVisible(general);
    tabs->setDocumentMode(!general);
    setWindowTitle(general ? QStringLiteral("Instellingen") : CodeTableInfoOf(tables.first()).title);
    // Age groups and amount codes each have their own help context; the general tables share one.
    setProperty("helpContext", shown == Tables::AgeGroups     ? HelpContext::AgeGroups
                               : shown == Tables::AmountCodes ? HelpContext::AmountCodes
                                                              : HelpContext::CodeTables);

    btnAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), this);
    btnAnnuleren->setObjectName(QStringLiteral("btnAnnuleren"));
    // The "cancelButton" property is set for code that reads it. This file only connects the
    // button to cancelEdit.
    btnAnnuleren->setProperty("cancelButton", true);
    btnToevoegen = new QPushButton(QStringLiteral("&Toevoegen"), this);
    btnToevoegen->setObjectName(QStringLiteral("btnToevoegen"));
    btnWijzigen = new QPushButton(QStringLiteral("&Wijzigen"), this);
    btnWijzigen->setObjectName(QStringLiteral("btnWijzigen"));
    btnVerwijderen = new QPushButton(QStringLiteral("&Verwijderen"), this);
    btnVerwijderen->setObjectName(QStringLiteral("btnVerwijderen"));
    btnOK = new QPushButton(QStringLiteral("&Sluiten"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TMultInstDlg::cancelEdit);
    connect(btnToevoegen, &QPushButton::clicked, this, &TMultInstDlg::addRow);
    connect(btnWijzigen, &QPushButton::clicked, this, &TMultInstDlg::changeRow);
    connect(btnVerwijderen, &QPushButton::clicked, this, &TMultInstDlg::deleteRow);
    connect(btnOK, &QPushButton::clicked, this, &TMultInstDlg::confirm);
    // A tab switch recomputes which buttons apply, based on the new page's dataset.
    connect(tabs, &QTabWidget::currentChanged, this, [this] { setBrowseState(); });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(makeNavigator());
    buttons->addStretch();
    for (QPushButton *button : {btnToevoegen, btnWijzigen, btnVerwijderen, btnAnnuleren, btnOK})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(buttons);
    resize(520, 420);
    // The dialog starts in browse state with every panel hidden.
    setBrowseState();
}

TMultInstDlg::~TMultInstDlg() = default;

QWidget *TMultInstDlg::makePage(Page &page)
{
    auto *widget = new QWidget(tabs);
    page.model = new DatasetTableModel(page.dataset, widget);
    // The grid only browses and selects; rows change only through the panel's edits.
    page.model->setReadOnly(true);
    page.grid = new QTableView(widget);
    // Grid and panel object names end in the table's enum number, which tells the pages apart.
    page.grid->setObjectName(QStringLiteral("grid") + QString::number(int(page.table)));
    page.grid->setModel(page.model);
    page.grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    page.grid->setSelectionMode(QAbstractItemView::SingleSelection);
    page.grid->verticalHeader()->hide();
    new DatasetGridLink(page.grid, page.model);

    page.panel = new QWidget(widget);
    page.panel->setObjectName(QStringLiteral("panel") + QString::number(int(page.table)));
    auto *form = new QFormLayout(page.panel);
    page.panel->setLayout(form);
    switch (page.table) {
    case CodeTable::Titels:
        addEdit(page, QStringLiteral("TITEL"), QStringLiteral("Titel"), 26);
        break;
    case CodeTable::Cats:
        addEdit(page, QStringLiteral("CAT"), QStringLiteral("Categorie"), 8);
        break;
    case CodeTable::PCTabel:
        // The postcode limit is a whole number from 0 to 9999, with its range set on the returned
        // edit.
        addEdit(page, QStringLiteral("ITEM"), QStringLiteral("Hoogste postcode"), 4)->setRange(0, 9999);
        // The place name is limited to 24 characters and passed to ForceUpperCase with that same
        // length.
        ForceUpperCase(addEdit(page, QStringLiteral("NAAM"), QStringLiteral("Plaatsnaam"), 24), 24);
        break;
    case CodeTable::BedragCode:
        addEdit(page, QStringLiteral("BEDRAGCODE"), QStringLiteral("Bedragcode"), 9);
        addAmountEdit(page, QStringLiteral("CONTRIB"), QStringLiteral("Contributie"));
        addAmountEdit(page, QStringLiteral("INSCHRIJFG"), QStringLiteral("Inschrijfgeld"));
        break;
    case CodeTable::LftGroep:
        // The Vanaf edit is kept as edtVanaf, so eventFilter can check it when it loses focus.
        edtVanaf = addEdit(page, QStringLiteral("VANAF"), QStringLiteral("Vanaf"), 2);
        edtVanaf->setRange(0, 99);
        edtVanaf->installEventFilter(this);
        addAmountEdit(page, QStringLiteral("CONTRIB"), QStringLiteral("Contributie"));
        addAmountEdit(page, QStringLiteral("INSCHRIJFG"), QStringLiteral("Inschrijfgeld"));
        // On the age-group page only, a double-click opens the row for change, unless an edit is
        // already open.
        connect(page.grid, &QTableView::doubleClicked, this, [this] {
            if (!editing)
                changeRow();
        });
        break;
    }
    auto *layout = new QVBoxLayout(widget);
    layout->addWidget(page.grid, 1);
    layout->addWidget(page.panel);
    return widget;
}

// A field's edit in the page's panel; the whole numbers are of the code
// fields "VANAF" and "ITEM", and get their range from the caller.
TDBEdit *TMultInstDlg::addEdit(Page &page, const QString &field, const QString &label, int maxLength)
{
    // Only VANAF and ITEM get an integer edit; every other field is text.
    const bool number = field == QLatin1String("VANAF") || field == QLatin1String("ITEM");
    auto *edit = new TDBEdit(number ? EditKind::Integer : EditKind::Text, page.panel);
    edit->setObjectName(QStringLiteral("edt") + field);
    edit->setDataset(page.dataset);
    edit->setDataField(field);
    edit->setMaxLength(maxLength);
    edit->setStoresEmptyText(true);
    // This cast relies on makePage having given the panel a QFormLayout before any field is added.
    static_cast<QFormLayout *>(page.panel->layout())->addRow(label, edit);
    page.fields.append(edit);
    return edit;
}

// A yearly amount from 0 to 999999,99; room for its thousands point.
TDBEdit *TMultInstDlg::addAmountEdit(Page &page, const QString &field, const QString &label)
{
    auto *edit = new TDBEdit(EditKind::Amount, page.panel);
    edit->setObjectName(QStringLiteral("edt") + field);
    edit->setDataset(page.dataset);
    edit->setDataField(field);
    // Ten characters fit the widest amount with its thousands point and comma, for example
    // "999.999,99".
    edit->setMaxLength(10);
    edit->setAmountRange(6, false);
    // Only the contribution field carries the reminder that amounts are yearly.
    if (field == QLatin1String("CONTRIB")) {
        edit->setToolTip(yearlyAmountHint);
        edit->setStatusTip(yearlyAmountHelp);
    }
    static_cast<QFormLayout *>(page.panel->layout())->addRow(label, edit);
    page.fields.append(edit);
    return edit;
}

QWidget *TMultInstDlg::makeNavigator()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The navigator asks for the dataset each time it is used, so it always moves through the
    // current tab's dataset, or does nothing without a page.
    navigator = AddDatasetNavigator(row, bar, [this] {
        Page *page = current();
        return page ? page->dataset : nullptr;
    });
    return bar;
}

TMultInstDlg::Page *TMultInstDlg::current()
{
    const int index = tabs->currentIndex();
    // An index outside shownPages, such as -1 with no tabs, gives nullptr.
    return index >= 0 && index < shownPages.size() ? &shownPages[index] : nullptr;
}

const TMultInstDlg::Page *TMultInstDlg::current() const
{
    const int index = tabs->currentIndex();
    return index >= 0 && index < shownPages.size() ? &shownPages.at(index) : nullptr;
}

const TMultInstDlg::Page *TMultInstDlg::pageOf(CodeTable table) const
{
    for (const Page &page : shownPages)
        if (page.table == table)
            return &page;
    return nullptr;
}

CodeTable TMultInstDlg::currentTable() const
{
    const Page *page = current();
    // Without a current page this also answers Titels, the same as a real Titels page.
    return page ? page->table : CodeTable::Titels;
}

bool TMultInstDlg::showTable(CodeTable table)
{
    for (int i = 0; i < shownPages.size(); ++i)
        if (shownPages.at(i).table == table && !editing) {
            tabs->setCurrentIndex(i);
            return true;
        }
    return false;
}

QTableView *TMultInstDlg::grid(CodeTable table) const
{
    const Page *page = pageOf(table);
    return page ? page->grid : nullptr;
}

QList<QLineEdit *> TMultInstDlg::edits(CodeTable table) const
{
    QList<QLineEdit *> list;
    if (const Page *page = pageOf(table))
        for (TDBEdit *edit : page->fields)
            list << edit;
    return list;
}

void TMultInstDlg::setBrowseState()
{
    editing = false;
    const Page *page = current();
    // Wijzigen and Verwijderen need an open dataset with at least one row. Toevoegen needs only an
    // open dataset.
    const bool hasRows = page && page->dataset->isOpen() && !page->dataset->isEmpty();
    // This leaves edit state: Annuleren is off, every grid is enabled and every panel is hidden,
    // whichever page was edited.
    btnAnnuleren->setEnabled(false);
    btnToevoegen->setEnabled(page && page->dataset->isOpen());
    btnWijzigen->setEnabled(hasRows);
    btnVerwijderen->setEnabled(hasRows);
    for (QToolButton *button : std::as_const(navigator))
        button->setEnabled(true);
    tabs->tabBar()->setEnabled(true);
    for (const Page &each : std::as_const(shownPages)) {
        each.grid->setEnabled(true);
        each.panel->setVisible(false);
    }
    // Back in browse state the OK button reads "Sluiten", and confirm() closes the dialog.
    btnOK->setText(QStringLiteral("&Sluiten"));
}

void TMultInstDlg::setEditState()
{
    // This expects a current page with at least one field. Every table kind in makePage adds one.
    editing = true;
    btnAnnuleren->setEnabled(true);
    for (QPushButton *button : {btnToevoegen, btnWijzigen, btnVerwijderen})
        button->setEnabled(false);
    for (QToolButton *button : std::as_const(navigator))
        button->setEnabled(false);
    // While the tab bar is disabled the current tab cannot change, so confirm and cancelEdit act
    // on this page.
    tabs->tabBar()->setEnabled(false);
    Page *page = current();
    page->grid->setEnabled(false);
    page->panel->setVisible(true);
    btnOK->setText(QStringLiteral("&OK"));
    // The edits are filled after insert() or edit() has run, so they show the new or the selected
    // row.
    fillEdits(*page);
    page->fields.first()->setFocus();
}

void TMultInstDlg::fillEdits(const Page &page)
{
    for (TDBEdit *edit : page.fields)
        edit->showField();
}

void TMultInstDlg::addRow()
{
    Page *page = current();
    // When insert() fails, the dialog stays in browse state.
    if (editing || !page || !page->dataset->insert())
        return;
    setEditState();
}

void TMultInstDlg::changeRow()
{
    Page *page = current();
    // Changing needs a selected row and a successful edit() on the dataset.
    if (editing || !page || page->dataset->isEmpty() || !page->dataset->edit())
        return;
    setEditState();
}

// Puts the edits' values into the row; shows why a value is refused.
bool TMultInstDlg::takeEdits(Page &page)
{
    for (TDBEdit *edit : std::as_const(page.fields)) {
        QString error;
        // This stops at the first refused field. Fields before it have already been written into
        // the row, which stays in insert or edit until it is corrected or cancelled.
        if (!edit->writeField(&error)) {
            ShowError(error);
            edit->setFocus();
            return false;
        }
    }
    return true;
}

void TMultInstDlg::confirm()
{
    // Outside editing, the button is "Sluiten" and closes the dialog.
    if (!editing) {
        accept();
        return;
    }
    Page *page = current();
    btnOK->setFocus();
    // When a field or post() fails, the dialog stays in edit state so the values can be corrected.
    if (!takeEdits(*page) || !page->dataset->post())
        return;
    // After a successful post the dataset is refreshed, so the grid shows the stored row.
    page->dataset->refresh();
    setBrowseState();
}

void TMultInstDlg::cancelEdit()
{
    if (!editing)
        return;
    // cancel() drops the inserted or changed row before the panel is hidden.
    current()->dataset->cancel();
    setBrowseState();
}

void TMultInstDlg::deleteRow()
{
    Page *page = current();
    if (editing || !page || page->dataset->isEmpty())
        return;
    // Tables that members carry get a stronger warning: deleting an item also removes it from
    // every member.
    const QString question = CodeTableInfoOf(page->table).carriedByMembers
                                 ? QStringLiteral("Bij verwijderen wordt het geselecteerde item ook bij alle leden "
                                                  "verwijderd!\nWerkelijk verwijderen")
                                 : QStringLiteral("Werkelijk verwijderen");
    // The dataset is refreshed only after a confirmed and successful removal. Browse state is
    // recomputed either way, so the buttons match a table that may now be empty.
    if (AskConfirmation(question) && page->dataset->remove())
        page->dataset->refresh();
    setBrowseState();
}

bool TMultInstDlg::checkAgeEdit(TDBEdit *edit)
{
    QWidget *next = QApplication::focusWidget();
    // No check is made outside editing, when focus goes to Annuleren or OK, or when the edit is
    // hidden. Leaving by cancel or confirm is never blocked here.
    if (!editing || next == btnAnnuleren || next == btnOK || !edit->isVisible())
        return true;
    QString error;
    if (edit->checkText(&error))
        return true;
    ShowError(error);
    // On a refused value the error is shown and focus is pulled back into the edit.
    edit->setFocus();
    return false;
}

bool TMultInstDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtVanaf && event->type() == QEvent::FocusOut)
        checkAgeEdit(edtVanaf);
    return QDialog::eventFilter(watched, event);
}

void TMultInstDlg::done(int result)
{
    // Every way out, including Escape and the window frame, first discards a row that was not
    // posted.
    if (editing)
        current()->dataset->cancel();
    // All five datasets are closed, matching the constructor, which opened all five whether shown
    // or not.
    for (CodeTable table :
         {CodeTable::Titels, CodeTable::Cats, CodeTable::PCTabel, CodeTable::BedragCode, CodeTable::LftGroep})
        datasetOf(data, table).close();
    QDialog::done(result);
}
