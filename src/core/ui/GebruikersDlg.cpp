/*
 * Shows and edits the users of the program over the datasets of TdmGebruikers. Three pages, users,
 * extended rights and failed logins, sit in a stacked widget that a tab bar at the bottom
 * switches, and a navigator at the top moves through the dataset of the current page. The
 * management data is opened in the constructor and closed in done, which also refreshes the
 * rights; every way out of the dialog goes through done. On the users page an adding mode shows
 * the add panel and locks the other controls. Changes go through AddUser, DeleteUser,
 * SetUserPassword, SaveUserRights and ClearLoginLog and are followed by refreshing the affected
 * dataset.
 */
#include "GebruikersDlg.h"

#include "LoginPages.h"
#include "core/DmGebruikers.h"
#include "core/DmToegang.h"
#include "core/HelpFiles.h"
#include "core/UserAccounts.h"
#include "data/DatasetTableModel.h"
#include "data/ui/MarkColumnDelegate.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Maximum length of a new user name; the password fields use LoginTextLength instead.
constexpr int userNameLength = 10;

// The stretch goes first, so the buttons line up on the right.
QHBoxLayout *buttonRow(const QList<QPushButton *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *button : buttons)
        row->addWidget(button);
    return row;
}

// Returns the item texts in list order; saveRights passes them as the granted rights.
QStringList texts(const QListWidget *list)
{
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->item(i)->text();
    return all;
}

} // namespace

TGebruikersDlg::TGebruikersDlg(TdmGebruikers &data, QWidget *parent)
    : QDialog(parent)
    , data(data)
{
    setObjectName(QStringLiteral("GebruikersDlg"));
    setWindowTitle(QStringLiteral("Gebruikersbeheer"));
    // ExecCommandDialog replaces this value when the command has its own nonzero help context.
    setProperty("helpContext", HelpContext::Users);

    // A failure is only reported, and the dialog is still built. The message ends with the last
    // errors of the three datasets joined together.
    if (!data.OpenManagementData())
        Prompter::current().plain(QStringLiteral("De gebruikersgegevens konden niet worden gelezen.\n") +
                                  data.Gebruikers.lastError() + data.Rechten.lastError() + data.LogLogin.lastError());

    // Pages are added in the order of the Page values, because a tab index is used directly as
    // page index and currentPage casts the page index to Page.
    pages = new QStackedWidget(this);
    pages->addWidget(makeUsersPage());
    pages->addWidget(makeRightsPage());
    pages->addWidget(makeLogPage());

    tabs = new QTabBar(this);
    tabs->setObjectName(QStringLiteral("tsPaginas"));
    tabs->setShape(QTabBar::RoundedSouth);
    tabs->addTab(QStringLiteral("Gebruikers"));
    tabs->addTab(QStringLiteral("Uitgebreide rechten"));
    tabs->addTab(QStringLiteral("Foute aanmeldingen"));
    // Connected only after the tabs exist: adding the first tab changes the current index, and
    // tabChanged uses the navigator, which is created only below.
    connect(tabs, &QTabBar::currentChanged, this, &TGebruikersDlg::tabChanged);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeNavigator());
    layout->addWidget(pages, 1);
    layout->addWidget(tabs);

    // The tab bar is already on the users tab, so showPage calls tabChanged directly.
    showPage(PageGebruikers);
    updateBrowseState();
    resize(520, 420);
}

// --- Layout ------------------------------------------------------------------

QWidget *TGebruikersDlg::makeNavigator()
{
    auto *panel = new QWidget(this);
    navFirst =
        MakeToolButton(QStringLiteral("navFirst"), QStyle::SP_MediaSkipBackward, QStringLiteral("Eerste"), panel);
    navPrior =
        MakeToolButton(QStringLiteral("navPrior"), QStyle::SP_MediaSeekBackward, QStringLiteral("Vorige"), panel);
    navNext = MakeToolButton(QStringLiteral("navNext"), QStyle::SP_MediaSeekForward, QStringLiteral("Volgende"), panel);
    navLast = MakeToolButton(QStringLiteral("navLast"), QStyle::SP_MediaSkipForward, QStringLiteral("Laatste"), panel);
    lblNavigator = new QLabel(panel);
    lblNavigator->setObjectName(QStringLiteral("lblNavigator"));
    // navigatedDataset returns null on the rights page; updateNavigator disables these buttons
    // there, so the clicks cannot reach it.
    connect(navFirst, &QToolButton::clicked, this, [this] { navigatedDataset()->first(); });
    connect(navPrior, &QToolButton::clicked, this, [this] { navigatedDataset()->prior(); });
    connect(navNext, &QToolButton::clicked, this, [this] { navigatedDataset()->next(); });
    connect(navLast, &QToolButton::clicked, this, [this] { navigatedDataset()->last(); });

    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *button : {navFirst, navPrior, navNext, navLast})
        row->addWidget(button);
    row->addStretch();
    row->addWidget(lblNavigator);
    return panel;
}

// The grid only shows and selects whole rows; all changes go through the dialog's own actions.
QTableView *TGebruikersDlg::makeGrid(ClientDataset &dataset)
{
    auto *grid = new QTableView(this);
    auto *model = new DatasetTableModel(&dataset, grid);
    model->setReadOnly(true);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    followDataset(grid, dataset);
    return grid;
}

// The grid's current row and the dataset's move together.
void TGebruikersDlg::followDataset(QTableView *grid, ClientDataset &dataset)
{
    // A negative position, meaning no current record, leaves the grid as it is; comparing rows
    // first keeps the two directions of syncing from calling each other endlessly.
    auto showPosition = [grid, &dataset] {
        const int position = dataset.position();
        if (position >= 0 && grid->currentIndex().row() != position)
            grid->setCurrentIndex(grid->model()->index(position, 0));
    };
    connect(&dataset, &ClientDataset::currentChanged, grid, showPosition);
    connect(&dataset, &ClientDataset::resetDone, grid, showPosition);
    // The other direction: picking a row in the grid moves the dataset's current record.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [&dataset](const QModelIndex &current) {
                if (current.isValid() && dataset.position() != current.row())
                    dataset.setPosition(current.row());
            });
    // Sets the grid to the dataset's record at once, before any signal arrives.
    showPosition();
}

QWidget *TGebruikersDlg::makeUsersPage()
{
    auto *page = new QWidget(this);
    grdGebruikers = makeGrid(data.Gebruikers);
    grdGebruikers->setObjectName(QStringLiteral("grdGebruikers"));
    grdGebruikers->setToolTip(
        QStringLiteral("Met dubbelklikken kunt u het wachtwoord van de gebruiker instellen of verwijderen."));
    auto *model = static_cast<DatasetTableModel *>(grdGebruikers->model());
    // The mark delegate is used only when the dataset has a CHECKED column.
    const int checkColumn = model->columnOf(QStringLiteral("CHECKED"));
    if (checkColumn >= 0)
        grdGebruikers->setItemDelegateForColumn(
            checkColumn, new MarkColumnDelegate(style()->standardIcon(QStyle::SP_DialogApplyButton), grdGebruikers));
    grdGebruikers->horizontalHeader()->setStretchLastSection(true);
    grdGebruikers->setColumnWidth(0, 200);
    connect(grdGebruikers, &QTableView::doubleClicked, this, [this] { setPasswordOfCurrentUser(); });

    pnlToevoegen = new QWidget(page);
    pnlToevoegen->setObjectName(QStringLiteral("pnlToevoegen"));
    // The name is shown as typed (upper case); both password fields are masked.
    edtNaam = MakeUpperCaseEdit(QStringLiteral("edtNaam"), userNameLength, EchoText::Shown, pnlToevoegen);
    edtWachtwoord = MakeUpperCaseEdit(QStringLiteral("edtWachtwoord"), LoginTextLength, EchoText::Masked, pnlToevoegen);
    edtControle = MakeUpperCaseEdit(QStringLiteral("edtControle"), LoginTextLength, EchoText::Masked, pnlToevoegen);
    auto *form = new QFormLayout(pnlToevoegen);
    form->addRow(QStringLiteral("Naam"), edtNaam);
    form->addRow(QStringLiteral("Wachtwoord"), edtWachtwoord);
    form->addRow(QStringLiteral("Nogmaals ter controle"), edtControle);
    pnlToevoegen->hide();

    btnToevoegen = MakeButton(QStringLiteral("btnToevoegen"), QStringLiteral("&Toevoegen"), page);
    btnVerwijderen = MakeButton(QStringLiteral("btnVerwijderen"), QStringLiteral("&Verwijderen"), page);
    btnSluiten = MakeButton(QStringLiteral("btnSluiten"), QStringLiteral("&Sluiten"), page);
    btnAnnuleren = MakeButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), page);
    connect(btnToevoegen, &QPushButton::clicked, this, &TGebruikersDlg::startAdding);
    connect(btnVerwijderen, &QPushButton::clicked, this, &TGebruikersDlg::deleteCurrentUser);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TGebruikersDlg::stopAdding);
    // In adding mode this button reads OK and confirms the new user instead of closing.
    connect(btnSluiten, &QPushButton::clicked, this, [this] {
        if (adding)
            confirmAdding();
        else
            done(QDialog::Accepted);
    });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grdGebruikers, 1);
    layout->addWidget(pnlToevoegen);
    layout->addLayout(buttonRow({btnToevoegen, btnVerwijderen, btnSluiten, btnAnnuleren}));
    return page;
}

QWidget *TGebruikersDlg::makeRightsPage()
{
    auto *page = new QWidget(this);
    lstBeschikbaar = new QListWidget(page);
    lstBeschikbaar->setObjectName(QStringLiteral("lstBeschikbaar"));
    lstToegekend = new QListWidget(page);
    lstToegekend->setObjectName(QStringLiteral("lstToegekend"));
    btnToekennen =
        MakeToolButton(QStringLiteral("btnToekennen"), QStyle::SP_ArrowRight, QStringLiteral("Toekennen"), page);
    btnIntrekken =
        MakeToolButton(QStringLiteral("btnIntrekken"), QStyle::SP_ArrowLeft, QStringLiteral("Intrekken"), page);
    // The same function moves the current item either way, so granting and revoking differ only in
    // the order of the lists.
    connect(btnToekennen, &QToolButton::clicked, this, [this] { moveRight(lstBeschikbaar, lstToegekend); });
    connect(btnIntrekken, &QToolButton::clicked, this, [this] { moveRight(lstToegekend, lstBeschikbaar); });

    btnRechtenOK = MakeButton(QStringLiteral("btnRechtenOK"), QStringLiteral("&OK"), page);
    btnRechtenAnnuleren = MakeButton(QStringLiteral("btnRechtenAnnuleren"), QStringLiteral("&Annuleren"), page);
    connect(btnRechtenOK, &QPushButton::clicked, this, &TGebruikersDlg::saveRights);
    // Cancelling keeps nothing: the lists are filled again each time the rights page is entered.
    connect(btnRechtenAnnuleren, &QPushButton::clicked, this, [this] { showPage(PageGebruikers); });

    auto *available = new QVBoxLayout;
    available->addWidget(new QLabel(QStringLiteral("Beschikbare rechten:"), page));
    available->addWidget(lstBeschikbaar);
    auto *arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(btnToekennen);
    arrows->addWidget(btnIntrekken);
    arrows->addStretch();
    auto *granted = new QVBoxLayout;
    granted->addWidget(new QLabel(QStringLiteral("Toegekende rechten:"), page));
    granted->addWidget(lstToegekend);
    auto *lists = new QHBoxLayout;
    lists->addLayout(available, 1);
    lists->addLayout(arrows);
    lists->addLayout(granted, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(lists, 1);
    layout->addWidget(MakeOkCancelRow(btnRechtenOK, btnRechtenAnnuleren, page));
    return page;
}

QWidget *TGebruikersDlg::makeLogPage()
{
    auto *page = new QWidget(this);
    grdLog = makeGrid(data.LogLogin);
    grdLog->setObjectName(QStringLiteral("grdLog"));
    const int widths[] = {80, 80, 180};
    for (int column = 0; column < 3; ++column)
        grdLog->setColumnWidth(column, widths[column]);
    btnLegen = MakeButton(QStringLiteral("btnLegen"), QStringLiteral("&Legen"), page);
    btnLogSluiten = MakeButton(QStringLiteral("btnLogSluiten"), QStringLiteral("&Sluiten"), page);
    connect(btnLegen, &QPushButton::clicked, this, &TGebruikersDlg::clearLog);
    // Like every close, this goes through done and so through mayClose.
    connect(btnLogSluiten, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grdLog, 1);
    layout->addLayout(buttonRow({btnLegen, btnLogSluiten}));
    return page;
}

// --- Pages and state ---------------------------------------------------------

TGebruikersDlg::Page TGebruikersDlg::currentPage() const
{
    return static_cast<Page>(pages->currentIndex());
}

void TGebruikersDlg::showPage(Page page)
{
    // Setting the index the tab bar already has emits no currentChanged, so tabChanged is called
    // directly.
    if (tabs->currentIndex() == page)
        tabChanged(page);
    else
        tabs->setCurrentIndex(page);
}

void TGebruikersDlg::tabChanged(int index)
{
    // Entering the rights page can be refused; the tab is then set back with its signals blocked,
    // so tabChanged does not run again for the reset.
    if (index == PageRechten && !enterRightsPage()) {
        const QSignalBlocker blocker(tabs);
        tabs->setCurrentIndex(PageGebruikers);
        index = PageGebruikers;
    }
    // The label shows the user's name only on the rights page.
    if (index != PageRechten)
        lblNavigator->clear();
    pages->setCurrentIndex(index);
    updateNavigator();
}

ClientDataset *TGebruikersDlg::navigatedDataset() const
{
    switch (currentPage()) {
    case PageGebruikers:
        return &data.Gebruikers;
    case PageFouteAanmeldingen:
        return &data.LogLogin;
    default:
        return nullptr;
    }
}

void TGebruikersDlg::updateNavigator()
{
    // The navigator works only on the users and log pages and not while a user is being added.
    const bool enabled = navigatedDataset() && !adding;
    for (QToolButton *button : {navFirst, navPrior, navNext, navLast})
        button->setEnabled(enabled);
}

void TGebruikersDlg::updateBrowseState()
{
    // The tabs stay locked while adding and when there are no users, because the other pages need
    // a current user.
    const bool hasUsers = !data.Gebruikers.isEmpty();
    pnlToevoegen->setVisible(adding);
    btnSluiten->setText(adding ? QStringLiteral("&OK") : QStringLiteral("&Sluiten"));
    btnAnnuleren->setEnabled(adding);
    btnToevoegen->setEnabled(!adding);
    btnVerwijderen->setEnabled(!adding && hasUsers);
    grdGebruikers->setEnabled(!adding);
    tabs->setEnabled(!adding && hasUsers);
    updateNavigator();
}

// --- Users -------------------------------------------------------------------

QString TGebruikersDlg::currentUserName() const
{
    // An empty dataset gives an empty name, which callers treat as no current user.
    return data.Gebruikers.isEmpty() ? QString() : data.Gebruikers.value(QStringLiteral("NAAM")).toString();
}

void TGebruikersDlg::startAdding()
{
    adding = true;
    edtNaam->clear();
    edtWachtwoord->clear();
    edtControle->clear();
    updateBrowseState();
    edtNaam->setFocus();
}

void TGebruikersDlg::stopAdding()
{
    adding = false;
    updateBrowseState();
}

void TGebruikersDlg::confirmAdding()
{
    // The name and both password fields are compared and stored trimmed.
    const QString name = edtNaam->text().trimmed();
    if (name.isEmpty()) {
        ShowStoredMessage(QStringLiteral("NotEmpty"), QStringLiteral("Naam"));
        edtNaam->setFocus();
        return;
    }
    // On a mismatch only the check field is cleared, so the password need not be typed again.
    if (edtWachtwoord->text().trimmed() != edtControle->text().trimmed()) {
        ShowStoredMessage(QStringLiteral("WrongPass"));
        edtControle->clear();
        edtControle->setFocus();
        return;
    }
    QString error;
    if (!AddUser(name, edtWachtwoord->text().trimmed(), &error)) {
        ShowError(error);
        return;
    }
    adding = false;
    // adding is cleared first, because reloadUsers updates the controls for browsing and selects
    // the new user.
    reloadUsers(name);
}

void TGebruikersDlg::deleteCurrentUser()
{
    // The name is trimmed and upper-cased for the checks and for the question shown.
    const QString name = currentUserName().trimmed().toUpper();
    if (name.isEmpty())
        return;
    // The administrator is never deleted.
    if (IsAdministrator(name)) {
        ShowInformation(windowTitle(), QStringLiteral("De beheerder kan niet verwijderd worden."));
        return;
    }
    if (!AskConfirmation(QStringLiteral("Gebruiker ") + name + QStringLiteral(" werkelijk verwijderen")))
        return;
    QString error;
    if (DeleteUser(name, &error))
        reloadUsers();
    else
        ShowError(error);
}

// The administrator sets the password, typed twice; leaving both empty
// removes the user's password after asking.
void TGebruikersDlg::setPasswordOfCurrentUser()
{
    const QString name = currentUserName();
    if (name.isEmpty())
        return;
    // A nonzero CHECKED value is taken to mean the user has a password.
    const bool hasPassword = data.Gebruikers.value(QStringLiteral("CHECKED")).toInt() != 0;
    TUserDlg dialog(this);
    auto *page = dialog.addPage<TSetPasswordPage>();
    page->setUserName(name);
    if (!dialog.execPage(page))
        return;
    const QString password = page->password();
    // An empty password with no current password does nothing; removing an existing one needs
    // confirmation; any other password is set at once.
    if (password.isEmpty() && (!hasPassword || !AskConfirmation(QStringLiteral("Wachtwoord verwijderen"))))
        return;
    QString error;
    if (SetUserPassword(name, password, &error))
        reloadUsers(name);
    else
        ShowError(error);
}

void TGebruikersDlg::reloadUsers(const QString &nameToShow)
{
    // After the refresh the wanted user is looked up by name trimmed and upper-cased, e.g. " jan"
    // becomes "JAN".
    data.Gebruikers.refresh();
    if (!nameToShow.isEmpty())
        data.Gebruikers.locate(QStringLiteral("NAAM"), {nameToShow.trimmed().toUpper()});
    updateBrowseState();
}

// --- Rights ------------------------------------------------------------------

bool TGebruikersDlg::enterRightsPage()
{
    const QString name = currentUserName();
    if (IsAdministrator(name)) {
        ShowInformation(windowTitle(), QStringLiteral("Rechten van de beheerder mogen niet gewijzigd worden"));
        return false;
    }
    lblNavigator->setText(QStringLiteral("Gebruiker: ") + name + QStringLiteral("  "));
    lstBeschikbaar->clear();
    lstToegekend->clear();
    // All rights are listed as available first; each granted right is then added to the granted
    // list and taken from the available one by exact description text.
    const int description = data.Rechten.fieldIndex(QStringLiteral("OMSCHRIJVING"));
    for (int position = 0; position < data.Rechten.recordCount(); ++position)
        lstBeschikbaar->addItem(data.Rechten.valueAt(position, description).toString());
    // When the user's rights cannot be opened, every right shows as available and none as granted.
    if (data.OpenUserRights(name)) {
        const int granted = data.qry_gebr_rechten_laad.fieldIndex(QStringLiteral("OMSCHRIJVING"));
        for (int position = 0; position < data.qry_gebr_rechten_laad.recordCount(); ++position) {
            const QString right = data.qry_gebr_rechten_laad.valueAt(position, granted).toString();
            lstToegekend->addItem(right);
            for (QListWidgetItem *item : lstBeschikbaar->findItems(right, Qt::MatchExactly))
                delete item;
        }
    }
    // With an empty list no row becomes current, and moveRight then finds no item.
    lstBeschikbaar->setCurrentRow(0);
    lstToegekend->setCurrentRow(0);
    return true;
}

void TGebruikersDlg::moveRight(QListWidget *from, QListWidget *to)
{
    // takeItem returns null for an invalid row, such as -1 when the list has no current item.
    QListWidgetItem *item = from->takeItem(from->currentRow());
    if (!item)
        return;
    to->addItem(item);
    // The first item becomes current, so repeated clicks keep moving items.
    from->setCurrentRow(0);
}

void TGebruikersDlg::saveRights()
{
    const QString name = currentUserName();
    // The administrator check is repeated here before anything is saved.
    if (IsAdministrator(name))
        ShowInformation(windowTitle(), QStringLiteral("Rechten van beheerder kunnen niet gewijzigd worden."));
    else if (QString error; !SaveUserRights(name, texts(lstToegekend), &error))
        ShowError(error);
    // The dialog returns to the users page whether or not saving succeeded.
    showPage(PageGebruikers);
}

// --- Log and closing ---------------------------------------------------------

void TGebruikersDlg::clearLog()
{
    if (!AskConfirmation(QStringLiteral("Alle gegevens verwijderen")))
        return;
    QString error;
    // The log grid is refreshed only when clearing succeeded.
    if (ClearLoginLog(&error))
        data.LogLogin.refresh();
    else
        ShowError(error);
}

// With any user the next start asks for a login: make sure that one is known.
bool TGebruikersDlg::mayClose()
{
    // Without users no login is asked at start, so the dialog may close.
    if (data.Gebruikers.isEmpty())
        return true;
    if (AskConfirmation(QStringLiteral("U kunt dit pakket alleen opstarten als u\neen geldige gebruikersnaam "
                                       "opgeeft.\nHeeft u die onthouden")))
        return true;
    // On a no the dialog stays open on the users page.
    showPage(PageGebruikers);
    return false;
}

void TGebruikersDlg::reject()
{
    // Escape while adding only cancels the new user; otherwise it closes through done.
    if (adding)
        stopAdding();
    else
        done(QDialog::Rejected);
}

void TGebruikersDlg::done(int result)
{
    // done is the single way out, so this check guards the close buttons, Escape and the window's
    // own close alike.
    if (!mayClose())
        return;
    // The data is closed before the rights are refreshed, so the refresh reads what this dialog
    // saved.
    data.CloseManagementData();
    if (TdmToegang *toegang = dmToegang())
        toegang->RefreshRights();
    QDialog::done(result);
}
