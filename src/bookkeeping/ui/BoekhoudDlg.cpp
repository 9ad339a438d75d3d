/*
 * Maintains ledger accounts in a three-tab dialog: a form for the current account, a list of all
 * accounts, and the lines booked on the current account. All three follow the data module's
 * Grootboek dataset. Moving or resetting Grootboek calls `currentAccountChanged`, which fills the
 * form and reopens Mutaties for that account. `setState` switches between Browsing, Adding and
 * Changing, which decides the visible buttons, the editable fields and whether the other tabs can
 * be used. `Opslaan` and `Verwijderen` write through the ledger maintenance functions, then
 * refresh Grootboek and show the result.
 */
#include "BoekhoudDlg.h"

#include "AccountCombo.h"
#include "core/HelpFiles.h"
#include "core/ui/FormPlace.h"
#include "shared/ui/WidgetKit.h"

#include "bookkeeping/DmBoekhouding.h"
#include "bookkeeping/LedgerMaintenance.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DatasetGridLink.h"
#include "data/ui/DatasetNavigator.h"
#include "members/ui/FraFind.h"
#include "shared/Messages.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// `typeNames` and `typeLetters` share their order, so a combo index maps to a letter: 0 Opbrengst
// is O, 1 Kosten is K, 2 Neutraal is N.
const QStringList typeNames = {QStringLiteral("Opbrengst"), QStringLiteral("Kosten"), QStringLiteral("Neutraal")};
const QString typeLetters = QStringLiteral("OKN");

QTableView *makeGrid(QWidget *parent, ClientDataset &dataset)
{
    auto *grid = new QTableView(parent);
    // The model is parented to the grid and read-only, so the grids only display data; edits go
    // through the form.
    auto *model = new DatasetTableModel(&dataset, grid);
    model->setReadOnly(true);
    new DatasetGridLink(grid, model);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace

TBoekhoudDlg::TBoekhoudDlg(TdmBoekhouding &data, QWidget *parent)
    : QDialog(parent)
    , data(data)
{
    setObjectName(QStringLiteral("BoekhoudDlg"));
    setProperty("helpContext", HelpContext::LedgerAccounts);
    data.LeesBoekhoudInstellingen();
    // VAT use is read once here and decides the VAT code row and columns for the life of the
    // dialog.
    vatOn = data.Settings().vatOn;
    // A failed open only shows a message. The dialog is still built, and `showCurrent` then shows
    // empty fields.
    if (!data.Grootboek.isOpen() && !data.Grootboek.open())
        ShowStoredMessage(QStringLiteral("grootboek fout"));
    if (!data.BTWCodes.isOpen())
        data.BTWCodes.open();

    tabs = new QTabWidget(this);
    tabs->addTab(makeFormPage(), QStringLiteral("Grootboekrekeningen"));
    tabs->addTab(makeListPage(), QStringLiteral("Lijst met grootboekrekeningen"));
    tabs->addTab(makeLinesPage(), QStringLiteral("Grootboekmutaties"));
    connect(tabs, &QTabWidget::currentChanged, this, &TBoekhoudDlg::updateCaption);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(makeButtons());
    setMinimumSize(640, 420);
    ResizeWithinScreen(this, 900, 540);

    // Both a move and a reset of Grootboek refresh the form and lines. `currentAccountChanged`
    // ignores them outside Browsing, so edits in progress are not overwritten.
    connect(&data.Grootboek, &ClientDataset::currentChanged, this, &TBoekhoudDlg::currentAccountChanged);
    connect(&data.Grootboek, &ClientDataset::resetDone, this, &TBoekhoudDlg::currentAccountChanged);
    data.Grootboek.first();
    currentAccountChanged();
    setState(State::Browsing);
}

TBoekhoudDlg::~TBoekhoudDlg()
{
    // Mutaties was opened for this dialog in `makeLinesPage`; Grootboek is left open.
    data.Mutaties.close();
}

QWidget *TBoekhoudDlg::makeFormPage()
{
    auto *page = new QWidget(this);
    fraFindForm = new TfraFind(page);
    fraFindForm->Setup(&data.Grootboek, {QStringLiteral("IREKNR"), QStringLiteral("OMSCHR")});
    edtReknr = new QLineEdit(page);
    edtReknr->setObjectName(QStringLiteral("edtReknr"));
    edtReknr->setMaxLength(8);
    edtOmschr = new QLineEdit(page);
    edtOmschr->setObjectName(QStringLiteral("edtOmschr"));
    edtOmschr->setMaxLength(40);
    rbBalans = new QRadioButton(QStringLiteral("&Balans"), page);
    rbVerliesWinst = new QRadioButton(QStringLiteral("&Verlies en winst"), page);
    auto *kind = new QButtonGroup(page);
    kind->addButton(rbBalans);
    kind->addButton(rbVerliesWinst);
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(rbBalans);
    kindRow->addWidget(rbVerliesWinst);
    kindRow->addStretch();
    cmbSoort = new QComboBox(page);
    cmbSoort->setObjectName(QStringLiteral("cmbSoort"));
    cmbSoort->addItems(typeNames);
    edtGroep = new QLineEdit(page);
    edtGroep->setObjectName(QStringLiteral("edtGroep"));
    edtGroep->setMaxLength(2);
    cmbBtw = new QComboBox(page);
    cmbBtw->setObjectName(QStringLiteral("cmbBtw"));
    fillVatCodes();
    lblSaldo = new QLabel(page);
    lblSaldo->setObjectName(QStringLiteral("lblSaldo"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Rekeningnummer"), edtReknr);
    form->addRow(QStringLiteral("Omschrijving"), edtOmschr);
    form->addRow(QStringLiteral("Balans/V&&W"), kindRow);
    form->addRow(QStringLiteral("Soort"), cmbSoort);
    form->addRow(QStringLiteral("Groepscode"), edtGroep);
    form->addRow(QStringLiteral("BTW-code"), cmbBtw);
    form->addRow(QStringLiteral("Saldo"), lblSaldo);
    // The VAT code belongs to revenue accounts, and only while VAT is in use.
    const auto showVatCode = [this, form] { form->setRowVisible(cmbBtw, vatOn && cmbSoort->currentIndex() == 0); };
    connect(cmbSoort, &QComboBox::currentIndexChanged, this, showVatCode);
    showVatCode();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fraFindForm);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget *TBoekhoudDlg::makeListPage()
{
    auto *page = new QWidget(this);
    fraFindList = new TfraFind(page);
    fraFindList->Setup(&data.Grootboek, {QStringLiteral("IREKNR"), QStringLiteral("OMSCHR")});
    grdRekeningen = makeGrid(page, data.Grootboek);
    grdRekeningen->setObjectName(QStringLiteral("grdRekeningen"));
    const auto *model = static_cast<DatasetTableModel *>(grdRekeningen->model());
    // `columnOf` gives a negative value for an absent field, so only columns the model has are
    // hidden.
    for (const char *hidden : {"IREKNR", "B_V"})
        if (model->columnOf(QString::fromLatin1(hidden)) >= 0)
            grdRekeningen->hideColumn(model->columnOf(QString::fromLatin1(hidden)));
    if (!vatOn && model->columnOf(QStringLiteral("BTW_CODE")) >= 0)
        grdRekeningen->hideColumn(model->columnOf(QStringLiteral("BTW_CODE")));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fraFindList);
    layout->addWidget(grdRekeningen);
    return page;
}

QWidget *TBoekhoudDlg::makeLinesPage()
{
    auto *page = new QWidget(this);
    // Opened with an empty account first; `currentAccountChanged` reopens it for the current
    // account.
    if (!data.OpenMutaties(QString()))
        ShowStoredMessage(QStringLiteral("Mutaties fout"));
    fraFindLines = new TfraFind(page);
    fraFindLines->Setup(&data.Mutaties, {QStringLiteral("MUTDATUM"), QStringLiteral("MUTOMSCHR")});
    grdMutaties = makeGrid(page, data.Mutaties);
    grdMutaties->setObjectName(QStringLiteral("grdMutaties"));
    const auto *model = static_cast<DatasetTableModel *>(grdMutaties->model());
    for (const char *hidden : {"GRBKNR", "DEB_KRED", "BEDRAG", "IREKNR", "MUT_ID"})
        if (model->columnOf(QString::fromLatin1(hidden)) >= 0)
            grdMutaties->hideColumn(model->columnOf(QString::fromLatin1(hidden)));
    if (!vatOn && model->columnOf(QStringLiteral("BTW_CODE")) >= 0)
        grdMutaties->hideColumn(model->columnOf(QStringLiteral("BTW_CODE")));
    const int description = model->columnOf(QStringLiteral("MUTOMSCHR"));
    if (description >= 0) {
        grdMutaties->setItemDelegateForColumn(description, new DescriptionTagDelegate(grdMutaties));
        grdMutaties->setColumnWidth(description, 260);
    }
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fraFindLines);
    layout->addWidget(grdMutaties);
    return page;
}

QLayout *TBoekhoudDlg::makeButtons()
{
    btnToevoegen = MakeRecordButton(QStringLiteral("btnToevoegen"), QStringLiteral("&Toevoegen"), this);
    btnWijzigen = MakeRecordButton(QStringLiteral("btnWijzigen"), QStringLiteral("&Wijzigen"), this);
    btnVerwijderen = MakeRecordButton(QStringLiteral("btnVerwijderen"), QStringLiteral("&Verwijderen"), this);
    btnOpslaan = MakeRecordButton(QStringLiteral("btnOpslaan"), QStringLiteral("&Opslaan"), this);
    btnHerstel = MakeRecordButton(QStringLiteral("btnHerstel"), QStringLiteral("&Herstel"), this);
    btnAnnuleren = MakeRecordButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), this);
    btnSluiten = MakeRecordButton(QStringLiteral("btnSluiten"), QStringLiteral("&Sluiten"), this);
    connect(btnToevoegen, &QPushButton::clicked, this, &TBoekhoudDlg::Toevoegen);
    connect(btnWijzigen, &QPushButton::clicked, this, &TBoekhoudDlg::Wijzigen);
    connect(btnVerwijderen, &QPushButton::clicked, this, &TBoekhoudDlg::Verwijderen);
    connect(btnOpslaan, &QPushButton::clicked, this, &TBoekhoudDlg::Opslaan);
    connect(btnHerstel, &QPushButton::clicked, this, &TBoekhoudDlg::Herstel);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TBoekhoudDlg::Annuleren);
    connect(btnSluiten, &QPushButton::clicked, this, &QDialog::accept);
    auto *row = new QHBoxLayout;
    AddDatasetNavigator(row, this, [this] { return &data.Grootboek; });
    row->addStretch();
    for (QPushButton *made :
         {btnToevoegen, btnWijzigen, btnVerwijderen, btnOpslaan, btnHerstel, btnAnnuleren, btnSluiten})
        row->addWidget(made);
    return row;
}

void TBoekhoudDlg::fillVatCodes()
{
    // Each VAT code's description is shown with its numeric CODE as item data. `showCurrent` looks
    // that data up and `Opslaan` stores it. If BTWCodes is not open, the combo stays empty.
    cmbBtw->clear();
    ClientDataset &codes = data.BTWCodes;
    if (!codes.isOpen())
        return;
    for (int i = 0; i < codes.recordCount(); ++i)
        cmbBtw->addItem(codes.valueAt(i, codes.fieldIndex(QStringLiteral("OMSCHR"))).toString().trimmed(),
                        codes.valueAt(i, codes.fieldIndex(QStringLiteral("CODE"))).toInt());
}

void TBoekhoudDlg::showCurrent()
{
    ClientDataset &accounts = data.Grootboek;
    // With the dataset closed or empty, every field is blanked and the type falls back to N.
    const bool any = accounts.isOpen() && !accounts.isEmpty();
    edtReknr->setText(any ? accounts.value(QStringLiteral("REKNR")).toString().trimmed() : QString());
    edtOmschr->setText(any ? accounts.value(QStringLiteral("OMSCHR")).toString().trimmed() : QString());
    // A B_V value starting with B means balance; anything else, including empty, checks Verlies en
    // winst.
    const bool balance = any && accounts.value(QStringLiteral("B_V")).toString().startsWith(u'B');
    rbBalans->setChecked(balance);
    rbVerliesWinst->setChecked(!balance);
    const QString type = any ? accounts.value(QStringLiteral("SOORT")).toString().left(1) : QStringLiteral("N");
    // A SOORT letter not in OKN makes `indexOf` return -1, clamped to 0, so it shows as Opbrengst.
    // An empty SOORT counts as N.
    cmbSoort->setCurrentIndex(std::max<int>(0, int(typeLetters.indexOf(type.isEmpty() ? u'N' : type.at(0)))));
    edtGroep->setText(any ? accounts.value(QStringLiteral("GROEPSCD")).toString().trimmed() : QString());
    cmbBtw->setCurrentIndex(
        std::max(0, cmbBtw->findData(any ? accounts.value(QStringLiteral("BTW_CODE")).toInt() : 0)));
    lblSaldo->setText(any ? accounts.value(QStringLiteral("SALDO")).value<Money>().toDisplayString() : QString());
}

void TBoekhoudDlg::currentAccountChanged()
{
    // Outside Browsing the form holds the user's edits, so record moves are not shown.
    if (current != State::Browsing)
        return;
    showCurrent();
    const QString account =
        data.Grootboek.isEmpty() ? QString() : data.Grootboek.value(QStringLiteral("REKNR")).toString();
    // Mutaties is reopened only when it is closed or its query account differs from the current
    // account. Moving back to the account already loaded keeps the open lines.
    if (data.Mutaties.queryValues().value(0).toString() != account.trimmed() || !data.Mutaties.isOpen())
        data.OpenMutaties(account);
    updateCaption();
}

void TBoekhoudDlg::updateCaption()
{
    // Tab 2 is the lines tab, whose caption names the current account.
    if (tabs->currentIndex() == 2 && !data.Grootboek.isEmpty())
        setWindowTitle(QStringLiteral("Mutaties op rekeningnummer ") +
                       data.Grootboek.value(QStringLiteral("REKNR")).toString().trimmed());
    else
        setWindowTitle(QStringLiteral("Grootboekrekeningen"));
}

void TBoekhoudDlg::setState(State state)
{
    current = state;
    // Browsing shows Toevoegen, Wijzigen, Verwijderen and Sluiten; both edit states show Opslaan,
    // Herstel and Annuleren instead. Wijzigen and Verwijderen also need at least one account.
    const bool browsing = state == State::Browsing;
    for (QPushButton *button : {btnToevoegen, btnWijzigen, btnVerwijderen, btnSluiten})
        button->setVisible(browsing);
    for (QPushButton *button : {btnOpslaan, btnHerstel, btnAnnuleren})
        button->setVisible(!browsing);
    const bool hasRows = !data.Grootboek.isEmpty();
    btnWijzigen->setEnabled(hasRows);
    btnVerwijderen->setEnabled(hasRows);
    // The list and lines tabs and the form's find frame are disabled while editing, so the current
    // record cannot be moved under the edit.
    for (int page = 1; page < tabs->count(); ++page)
        tabs->setTabEnabled(page, browsing);
    fraFindForm->setEnabled(browsing);
    const bool adding = state == State::Adding;
    // The account number and Balans/V&W can be set only when adding. Description, group, type and
    // VAT code are editable in both edit states.
    edtReknr->setReadOnly(!adding);
    rbBalans->setEnabled(adding);
    rbVerliesWinst->setEnabled(adding);
    edtOmschr->setReadOnly(browsing);
    edtGroep->setReadOnly(browsing);
    cmbSoort->setEnabled(!browsing);
    cmbBtw->setEnabled(!browsing);
}

void TBoekhoudDlg::Toevoegen()
{
    tabs->setCurrentIndex(0);
    edtReknr->clear();
    edtOmschr->clear();
    // A new account starts as Verlies en winst and type Neutraal (index 2). Its VAT code is 0 if
    // the combo has it, otherwise the first item.
    rbVerliesWinst->setChecked(true);
    cmbSoort->setCurrentIndex(2);
    edtGroep->clear();
    cmbBtw->setCurrentIndex(std::max(0, cmbBtw->findData(0)));
    lblSaldo->clear();
    setState(State::Adding);
    edtReknr->setFocus();
}

void TBoekhoudDlg::Wijzigen()
{
    if (data.Grootboek.isEmpty())
        return;
    tabs->setCurrentIndex(0);
    setState(State::Changing);
    edtOmschr->setFocus();
}

bool TBoekhoudDlg::Opslaan()
{
    AccountInput input;
    input.reknr = edtReknr->text();
    input.omschr = edtOmschr->text();
    input.bv = rbBalans->isChecked() ? QStringLiteral("B") : QStringLiteral("V");
    // The combo index maps to O, K or N; -1 is clamped to 0.
    input.soort = typeLetters.at(std::max(0, cmbSoort->currentIndex()));
    input.groepscd = edtGroep->text();
    // Without VAT the stored code is 0.
    input.btwCode = vatOn && cmbBtw->currentIndex() >= 0 ? cmbBtw->currentData().toInt() : 0;
    QString error;
    // The Adding flag tells `SaveLedgerAccount` whether the account is new. On failure the warning
    // shows, and the edit state and typed values remain.
    if (!SaveLedgerAccount(*Connection::defaultConnection(), input, current == State::Adding, &error)) {
        Prompter::current().warning(error);
        return false;
    }
    // The dataset is searched for the normalised form of the typed number, so the saved record
    // becomes current after the refresh.
    const QString account = NormaliseLedgerAccount(input.reknr).value_or(QString());
    // Browsing is set before the refresh and search, so the final `currentAccountChanged` fills
    // the form from the saved record.
    setState(State::Browsing);
    data.Grootboek.refresh();
    data.Grootboek.locate(QStringLiteral("REKNR"), {account});
    currentAccountChanged();
    return true;
}

void TBoekhoudDlg::Herstel()
{
    // Undoes edits without leaving the edit state: adding restarts from blank defaults, and
    // changing reloads the stored record.
    if (current == State::Adding)
        Toevoegen();
    else
        showCurrent();
}

void TBoekhoudDlg::Annuleren()
{
    setState(State::Browsing);
    showCurrent();
}

void TBoekhoudDlg::Verwijderen()
{
    if (data.Grootboek.isEmpty())
        return;
    // The settings are reread because both the deletion check and the delete receive them.
    data.LeesBoekhoudInstellingen();
    const QString account = data.Grootboek.value(QStringLiteral("REKNR")).toString().trimmed();
    Connection &connection = *Connection::defaultConnection();
    const QString refusal = CheckAccountDeletion(connection, data.Settings(), account);
    // A non-empty refusal text blocks the deletion and is shown as is.
    if (!refusal.isEmpty()) {
        Prompter::current().warning(refusal);
        return;
    }
    if (!AskConfirmation(QStringLiteral("Rekening ") +
                         data.Grootboek.value(QStringLiteral("OMSCHR")).toString().trimmed() +
                         QStringLiteral(" verwijderen")))
        return;
    QString error;
    // A failed delete shows its error but still refreshes, so the form shows what the database
    // holds.
    if (!DeleteLedgerAccount(connection, data.Settings(), account, &error))
        Prompter::current().warning(error);
    data.Grootboek.refresh();
    currentAccountChanged();
}

void TBoekhoudDlg::reject()
{
    // Escape while adding or changing cancels the edit and keeps the dialog open; it closes only
    // in Browsing.
    if (current != State::Browsing) {
        Annuleren();
        return;
    }
    QDialog::reject();
}
