/*
 * A three-page dialog over the Groepen dataset. Page 0 lists group codes and takes a code for a
 * new or changed group; page 1 shows a group's detail fields, or edits them; page 2 ticks a
 * member's groups in a local in-memory dataset. Adding or changing goes from code entry on page 0
 * to page 1, where OK writes both the code and the details. The `editing` flag marks that Groepen
 * is in insert or edit and locks the browse controls. Closing cancels any pending change, closes
 * Groepen and refreshes the groups in use.
 */
#include "GroepenDlg.h"

#include "core/HelpFiles.h"
#include "data/DatasetHelpers.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DBEdit.h"
#include "data/ui/DatasetGridLink.h"
#include "data/ui/DatasetNavigator.h"
#include "members/CodeTables.h"
#include "members/DmLeden.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"
#include "shared/ui/WidgetKit.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString codeField = QStringLiteral("GROEPSCODE");
const QString checkedField = QStringLiteral("CHECKED");

// Indexed by Page; the order must match the order in which the constructor adds the pages to the
// stack.
const char *const pageTitles[] = {"Beheer van groepen", "Groepsgegevens", "Groepstoewijzing"};

QTableView *makeGrid(const QString &name, DatasetTableModel *model, QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    new DatasetGridLink(grid, model);
    return grid;
}

// The in-memory membership table: the group code and a 0/1 flag shown as Ja/Nee. Both are
// read-only in the grid, so changes go only through toggleMembership.
FieldList membershipFields()
{
    FieldInfo code;
    code.name = codeField;
    code.size = 10;
    code.displayLabel = QStringLiteral("Groepscode");
    code.displayWidth = 10;
    code.readOnly = true;
    FieldInfo checked;
    checked.name = checkedField;
    checked.type = FieldType::Integer;
    checked.size = 4;
    checked.displayLabel = QStringLiteral("Ja/Nee");
    checked.displayWidth = 6;
    checked.boolean = true;
    checked.readOnly = true;
    return {code, checked};
}

} // namespace

TGroepenDlg::TGroepenDlg(TdmLeden &data, QWidget *parent)
    : QDialog(parent)
    , data(data)
    , groups(data.Groepen)
    , memberships(QStringLiteral("Groepstoewijzing"))
{
    setObjectName(QStringLiteral("GroepenDlg"));
    setProperty("helpContext", HelpContext::Groups);
    // A failed open only shows a message. setBrowseState then disables Toevoegen, and Wijzigen,
    // Verwijderen and Details stay disabled while there are no groups.
    if (!groups.isOpen() && !groups.open())
        Prompter::current().plain(QStringLiteral("De groepen konden niet worden gelezen.\n") + groups.lastError());
    // Sorts Groepen on the code, so the grid lists groups in code order.
    groups.setIndexFieldNames(codeField);
    groups.first();

    stack = new QStackedWidget(this);
    // Added in Page order, because showPage and currentPage convert directly between stack index
    // and Page.
    stack->addWidget(makeBeheerPage());
    stack->addWidget(makeGegevensPage());
    stack->addWidget(makeToewijzingPage());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeToolBar());
    layout->addWidget(stack, 1);
    resize(480, 400);
    showPage(BeheerPage);
    setBrowseState();
}

TGroepenDlg::~TGroepenDlg()
{
    // The grids must not paint from the memberships once those are gone:
    // hide while they still exist.
    hide();
}

QWidget *TGroepenDlg::makeToolBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // The navigator asks for its dataset on each use, so it follows the page shown and the editing
    // state.
    navigator = AddDatasetNavigator(row, bar, [this] { return navigatedDataset(); });
    btnJaNee = new QToolButton(bar);
    btnJaNee->setObjectName(QStringLiteral("btnJaNee"));
    btnJaNee->setText(QStringLiteral("Ja/Nee"));
    btnJaNee->setToolTip(QStringLiteral("Ja/Nee"));
    btnJaNee->setStatusTip(QStringLiteral("Al of niet lid maken van een groep (ook door middel van dubbelklikken)"));
    connect(btnJaNee, &QToolButton::clicked, this, &TGroepenDlg::toggleMembership);
    row->addWidget(btnJaNee);
    lblNaam = new QLabel(bar);
    lblNaam->setObjectName(QStringLiteral("lblNaam"));
    row->addWidget(lblNaam);
    row->addStretch();
    return bar;
}

QWidget *TGroepenDlg::makeBeheerPage()
{
    auto *page = new QWidget(stack);
    groupModel = new DatasetTableModel(&groups, page);
    groupModel->setReadOnly(true);
    grdGroepen = makeGrid(QStringLiteral("grdGroepen"), groupModel, page);
    for (int column = 0; column < groupModel->columnCount(); ++column)
        grdGroepen->setColumnHidden(column, groups.fields().value(groupModel->fieldAt(column)).name != codeField);
    connect(grdGroepen, &QTableView::doubleClicked, this, [this] {
        if (!editing)
            changeGroup();
    });

    pnlCode = new QWidget(page);
    edtGroepscode = new QLineEdit(pnlCode);
    edtGroepscode->setObjectName(QStringLiteral("edtGroepscode"));
    // Limited to 10 characters, matching the size used by the membership code field and the
    // left(10) in changeGroup.
    ForceUpperCase(edtGroepscode, 10);
    auto *codeForm = new QFormLayout(pnlCode);
    codeForm->addRow(QStringLiteral("Groepscode"), edtGroepscode);

    btnOK = MakeButton(QStringLiteral("btnOK"), QStringLiteral("&Sluiten"), page);
    btnAnnuleren = MakeButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), page);
    btnAnnuleren->setProperty("cancelButton", true);
    btnWijzigen = MakeButton(QStringLiteral("btnWijzigen"), QStringLiteral("&Wijzigen"), page);
    btnToevoegen = MakeButton(QStringLiteral("btnToevoegen"), QStringLiteral("&Toevoegen"), page);
    btnVerwijderen = MakeButton(QStringLiteral("btnVerwijderen"), QStringLiteral("&Verwijderen"), page);
    btnDetails = MakeButton(QStringLiteral("btnDetails"), QStringLiteral("&Details"), page);
    connect(btnOK, &QPushButton::clicked, this, &TGroepenDlg::confirmCode);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TGroepenDlg::cancelCode);
    connect(btnWijzigen, &QPushButton::clicked, this, &TGroepenDlg::changeGroup);
    connect(btnToevoegen, &QPushButton::clicked, this, &TGroepenDlg::addGroup);
    connect(btnVerwijderen, &QPushButton::clicked, this, &TGroepenDlg::deleteGroup);
    connect(btnDetails, &QPushButton::clicked, this, &TGroepenDlg::showDetails);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *each : {btnOK, btnAnnuleren, btnWijzigen, btnToevoegen, btnVerwijderen, btnDetails})
        buttons->addWidget(each);
    buttons->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(grdGroepen, 1);
    left->addWidget(pnlCode);
    auto *layout = new QHBoxLayout(page);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget *TGroepenDlg::makeGegevensPage()
{
    auto *page = new QWidget(stack);
    auto *form = new QFormLayout;
    lblGroep = new QLabel(page);
    lblGroep->setObjectName(QStringLiteral("lblGroep"));
    form->addRow(QStringLiteral("Groep"), lblGroep);
    // One row per detail edit: the dataset field, its label and its maximum length. The first
    // entry receives the focus in confirmCode.
    const struct
    {
        const char *field;
        const char *label;
        int maxLength;
    } fields[] = {{"CONTACTPRS", "Contactpersoon", 20}, {"TRAINER", "Trainer", 20},    {"TELEFOON", "Telefoon", 11},
                  {"LOCATIE1", "Locatie 1", 30},        {"LOCATIE2", "Locatie 2", 30}, {"TIJDEN", "Tijden", 30},
                  {"CONTRIB", "Contributie", 10},       {"VRIJVELD", "Vrij veld", 30}};
    for (const auto &field : fields) {
        // CONTRIB is the only amount edit; every other field is plain text.
        const bool amount = QLatin1String(field.field) == QLatin1String("CONTRIB");
        auto *edit = new TDBEdit(amount ? EditKind::Amount : EditKind::Text, page);
        edit->setObjectName(QStringLiteral("edt") + QString::fromLatin1(field.field));
        edit->setDataset(&groups);
        edit->setDataField(QString::fromLatin1(field.field));
        edit->setMaxLength(field.maxLength);
        if (amount) {
            // A group's amount may be a reduction.
            edit->setAmountRange(6, true);
            auto *hint = new QLabel(QStringLiteral("Let op: Jaarbedrag"), page);
            hint->setToolTip(QStringLiteral("De contributieberekening gaat uit van jaarbedragen."));
            form->addRow(QString(), hint);
            edit->setToolTip(QStringLiteral("Let op: Jaarbedrag"));
            edit->setStatusTip(QStringLiteral("De contributieberekening gaat uit van jaarbedragen."));
        } else {
            edit->setStoresEmptyText(true);
        }
        form->addRow(QString::fromLatin1(field.label), edit);
        details.append(edit);
    }
    btnGegevensOK = MakeButton(QStringLiteral("btnGegevensOK"), QStringLiteral("&OK"), page);
    btnGegevensAnnuleren = MakeButton(QStringLiteral("btnGegevensAnnuleren"), QStringLiteral("&Annuleren"), page);
    btnGegevensAnnuleren->setProperty("cancelButton", true);
    btnGegevensSluiten = MakeButton(QStringLiteral("btnGegevensSluiten"), QStringLiteral("&Sluiten"), page);
    // Shown only for a read-only view; setDetailsReadOnly swaps it with OK and Annuleren.
    btnGegevensSluiten->setVisible(false);
    connect(btnGegevensOK, &QPushButton::clicked, this, &TGroepenDlg::saveDetails);
    connect(btnGegevensAnnuleren, &QPushButton::clicked, this, &TGroepenDlg::cancelDetails);
    // On the details page, Sluiten closes the whole dialog instead of returning to page 0, as
    // ShowGroupDetails expects.
    connect(btnGegevensSluiten, &QPushButton::clicked, this, &QDialog::accept);
    QDialogButtonBox *buttons = MakeOkCancelRow(btnGegevensOK, btnGegevensAnnuleren, page);
    buttons->addButton(btnGegevensSluiten, QDialogButtonBox::AcceptRole);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addStretch();
    layout->addWidget(buttons);
    return page;
}

QWidget *TGroepenDlg::makeToewijzingPage()
{
    auto *page = new QWidget(stack);
    // Opened empty here so the grid gets its columns; EditMemberships reopens it with one row per
    // group.
    memberships.openEmpty(membershipFields());
    auto *model = new DatasetTableModel(&memberships, page);
    model->setReadOnly(true);
    grdToewijzing = makeGrid(QStringLiteral("grdToewijzing"), model, page);
    grdToewijzing->setToolTip(QStringLiteral("Met dubbelklikken kunt u iemand al of niet lid maken van een groep "));
    connect(grdToewijzing, &QTableView::doubleClicked, this, &TGroepenDlg::toggleMembership);
    btnToewijzingOK = MakeButton(QStringLiteral("btnToewijzingOK"), QStringLiteral("&OK"), page);
    btnToewijzingAnnuleren = MakeButton(QStringLiteral("btnToewijzingAnnuleren"), QStringLiteral("&Annuleren"), page);
    btnToewijzingAnnuleren->setProperty("modalResult", QStringLiteral("Cancel"));
    connect(btnToewijzingOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnToewijzingAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grdToewijzing, 1);
    layout->addWidget(MakeOkCancelRow(btnToewijzingOK, btnToewijzingAnnuleren, page));
    return page;
}

TGroepenDlg::Page TGroepenDlg::currentPage() const
{
    // Relies on the stack index being equal to the Page value.
    return Page(stack->currentIndex());
}

void TGroepenDlg::showPage(Page page)
{
    stack->setCurrentIndex(page);
    setWindowTitle(QString::fromLatin1(pageTitles[page]));
    btnJaNee->setVisible(page == ToewijzingPage);
    lblNaam->setVisible(page == ToewijzingPage);
    // The navigator is hidden on the details page, where navigatedDataset gives no dataset.
    for (QToolButton *navigate : std::as_const(navigator))
        navigate->setVisible(page != GegevensPage);
}

ClientDataset *TGroepenDlg::navigatedDataset()
{
    switch (currentPage()) {
    case BeheerPage:
        // During code entry the navigator gets no dataset, so it cannot move off the record being
        // inserted or changed.
        return editing ? nullptr : &groups;
    case ToewijzingPage:
        return &memberships;
    case GegevensPage:
        break;
    }
    return nullptr;
}

// --- Page 0 --------------------------------------------------------------------------------

void TGroepenDlg::setBrowseState()
{
    editing = false;
    // With Groepen open but empty, only Toevoegen is enabled.
    const bool hasGroups = groups.isOpen() && !groups.isEmpty();
    btnAnnuleren->setEnabled(false);
    btnToevoegen->setEnabled(groups.isOpen());
    for (QPushButton *each : {btnWijzigen, btnVerwijderen, btnDetails})
        each->setEnabled(hasGroups);
    for (QToolButton *navigate : std::as_const(navigator))
        navigate->setEnabled(true);
    grdGroepen->setEnabled(true);
    pnlCode->setVisible(false);
    // In browse state OK reads Sluiten, and confirmCode accepts the dialog.
    btnOK->setText(QStringLiteral("&Sluiten"));
    btnOK->setDefault(true);
}

void TGroepenDlg::setCodeEditState()
{
    editing = true;
    btnAnnuleren->setEnabled(true);
    for (QPushButton *each : {btnWijzigen, btnToevoegen, btnVerwijderen, btnDetails})
        each->setEnabled(false);
    for (QToolButton *navigate : std::as_const(navigator))
        navigate->setEnabled(false);
    grdGroepen->setEnabled(false);
    pnlCode->setVisible(true);
    // A new record has no code yet, so the edit starts empty.
    edtGroepscode->setText(groups.value(codeField).toString().trimmed());
    edtGroepscode->setFocus();
    btnOK->setText(QStringLiteral("&OK"));
    btnOK->setDefault(true);
}

void TGroepenDlg::addGroup()
{
    // A failed insert leaves the dialog in browse state.
    if (editing || !groups.insert())
        return;
    setCodeEditState();
}

void TGroepenDlg::changeGroup()
{
    if (editing || groups.isEmpty())
        return;
    savedCode = groups.value(codeField).toString().left(10);
    // If the record cannot be put in edit, the dialog stays in browse state.
    if (!groups.edit())
        return;
    setCodeEditState();
}

void TGroepenDlg::confirmCode()
{
    if (!editing) {
        accept();
        return;
    }
    // The code is only set on the record here. It is posted with the details by page 1's OK, so
    // Annuleren there discards the code as well.
    const QString code = edtGroepscode->text().trimmed();
    if (code.isEmpty()) {
        Prompter::current().warning(QStringLiteral("De groepscode mag niet leeg zijn."));
        return;
    }
    groups.setValue(codeField, code);
    setDetailsReadOnly(false);
    fillDetails();
    showPage(GegevensPage);
    // The focus goes to the first detail edit, Contactpersoon.
    details.first()->setFocus();
}

void TGroepenDlg::cancelCode()
{
    if (!editing)
        return;
    // Discards the insert or edit that addGroup or changeGroup began.
    groups.cancel();
    setBrowseState();
}

void TGroepenDlg::deleteGroup()
{
    if (editing || groups.isEmpty())
        return;
    const QString code = groups.value(codeField).toString().trimmed();
    const QString question = QStringLiteral("De groep ") + code + QStringLiteral(" zal bij") + u'\n' +
                             QStringLiteral("iedereen worden verwijderd.") + u'\n' +
                             QStringLiteral("Werkelijk verwijderen");
    // After a removal the cursor is put back on a valid first row. setBrowseState runs in either
    // case to recompute the buttons, for example disabling Wijzigen once the last group is gone.
    if (AskConfirmation(question) && groups.remove()) {
        groups.refresh();
        groups.first();
    }
    setBrowseState();
}

void TGroepenDlg::showDetails()
{
    if (editing || groups.isEmpty())
        return;
    // Read-only view: editing stays false, so saveDetails does nothing and cancelDetails only
    // returns to page 0.
    setDetailsReadOnly(true);
    fillDetails();
    showPage(GegevensPage);
}

bool TGroepenDlg::ShowGroupDetails(const QString &code)
{
    // Returns false, with the dialog unchanged, when no group has the trimmed code.
    if (!groups.locate(codeField, {code.trimmed()}, {true, false}))
        return false;
    setProperty("helpContext", HelpContext::GroupMembership);
    showDetails();
    return true;
}

// --- Page 1 --------------------------------------------------------------------------------

QList<QLineEdit *> TGroepenDlg::detailEdits() const
{
    // Copies the edit pointers into a list of QLineEdit, their base type.
    return {details.cbegin(), details.cend()};
}

void TGroepenDlg::fillDetails()
{
    // While adding or changing, this shows the code just entered, because confirmCode set it on
    // the record before this call.
    lblGroep->setText(groups.value(codeField).toString().trimmed());
    for (TDBEdit *edit : std::as_const(details))
        edit->showField();
}

void TGroepenDlg::setDetailsReadOnly(bool readOnly)
{
    for (TDBEdit *edit : std::as_const(details)) {
        edit->setReadOnly(readOnly);
        // A read-only page passes the focus on to the buttons.
        edit->setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
    }
    btnGegevensOK->setVisible(!readOnly);
    btnGegevensAnnuleren->setVisible(!readOnly);
    btnGegevensSluiten->setVisible(readOnly);
}

bool TGroepenDlg::takeDetails()
{
    // Writes each edit into the record in form order. The first failure shows its error, focuses
    // that edit and stops, leaving the record in edit so the user can correct it.
    for (TDBEdit *edit : std::as_const(details)) {
        QString error;
        if (!edit->writeField(&error)) {
            ShowError(error);
            edit->setFocus();
            return false;
        }
    }
    return true;
}

void TGroepenDlg::saveDetails()
{
    if (!editing)
        return;
    if (!takeDetails())
        return;
    // The code is read before posting, so that after refresh the cursor can be put back on this
    // group.
    const QString code = groups.value(codeField).toString().trimmed();
    if (groups.post()) {
        groups.refresh();
        groups.locate(codeField, {code}, {true, false});
    } else {
        // A failed post discards the whole insert or edit, and the dialog returns to page 0
        // regardless.
        groups.cancel();
    }
    showPage(BeheerPage);
    setBrowseState();
}

void TGroepenDlg::cancelDetails()
{
    // A read-only view has nothing pending, so only an edit is cancelled.
    if (editing)
        groups.cancel();
    showPage(BeheerPage);
    setBrowseState();
}

// --- Page 2 --------------------------------------------------------------------------------

void TGroepenDlg::EditMemberships(const QString &memberName, const QStringList &memberGroups)
{
    // Rebuilds the memberships with one row per group in Groepen, checked when memberGroups holds
    // its trimmed code exactly. For example, groups A, B and C with memberGroups {B} give the rows
    // A 0, B 1 and C 0.
    membershipChanged = false;
    lblNaam->setText(memberName);
    // The grid is kept from updating for each inserted row until the rebuild ends.
    memberships.disableControls();
    memberships.openEmpty(membershipFields());
    const int codeColumn = groups.fieldIndex(codeField);
    // If Groepen has no code field, the loop never runs and the list stays empty.
    for (int position = 0; codeColumn >= 0 && position < groups.recordCount(); ++position) {
        const QString code = groups.valueAt(position, codeColumn).toString().trimmed();
        memberships.insert();
        memberships.setValue(codeField, code);
        memberships.setValue(checkedField, BoolToDb(memberGroups.contains(code)));
        memberships.post();
    }
    memberships.enableControls();
    memberships.first();
    showPage(ToewijzingPage);
}

QStringList TGroepenDlg::ChosenGroups() const
{
    QStringList chosen;
    // Reads the row store directly instead of moving the cursor, so the grid position is kept.
    const RowStore &rows = memberships.rows();
    const int code = memberships.fieldIndex(codeField);
    const int checked = memberships.fieldIndex(checkedField);
    // A null flag counts as unchecked. The result is sorted, so ticking C and then A gives "A",
    // "C".
    for (int row = 0; row < rows.rowCount(); ++row)
        if (!rows.isNull(row, checked) && rows.number(row, checked) != 0)
            chosen << rows.text(row, code).toString();
    chosen.sort();
    return chosen;
}

void TGroepenDlg::toggleMembership()
{
    // Works only on page 2, and toggles the current row.
    if (currentPage() != ToewijzingPage || memberships.isEmpty() || !memberships.edit())
        return;
    SetFieldBool(memberships, checkedField, !FieldAsBool(memberships, checkedField));
    // Only a successful post marks a change. Ticking a row twice still counts as a change, and the
    // same set is written.
    if (memberships.post())
        membershipChanged = true;
}

bool TGroepenDlg::EditMemberGroups(TdmLeden &data, qint64 recordId, const QString &memberName, QWidget *parent)
{
    // Without a default connection, the dialog is never shown and false is returned.
    Connection *connection = Connection::defaultConnection();
    if (!connection)
        return false;
    TGroepenDlg dialog(data, parent);
    dialog.setProperty("helpContext", HelpContext::Groups);
    dialog.EditMemberships(memberName, ReadGroupMemberships(*connection, recordId));
    // Nothing is written when the dialog is cancelled or no toggle was posted. The result is true
    // only after a successful write.
    if (dialog.exec() != QDialog::Accepted || !dialog.MembershipChanged())
        return false;
    return WriteGroupMemberships(*connection, recordId, dialog.ChosenGroups());
}

// --- Closing -------------------------------------------------------------------------------

void TGroepenDlg::done(int result)
{
    // Closing with Escape or Sluiten during code entry or detail editing cancels the pending
    // record first, so nothing half-entered is posted by the close.
    if (groups.isOpen() && groups.state() != DatasetState::Browse)
        groups.cancel();
    groups.close();
    // The groups in use are refreshed on every close, whichever page or result it ends with.
    if (Connection *connection = Connection::defaultConnection())
        UpdateGroupsInUse(*connection);
    QDialog::done(result);
}
