/*
 * Edits the stored selections held in a caller's ClientDataset through two pages of one
 * QStackedWidget. The list page browses, renames and deletes selections. On the compose page a new
 * selection is built line by line from a field, an operator and a value, then named and stored.
 * The constructor records the dataset's open and filter state before filtering it for this kind,
 * and done() puts that state back, so the owner finds the dataset as it left it. The renaming and
 * naming flags switch what the shared buttons do, while the composer holds the lines and the
 * widgets only show them.
 */
#include "SelectieDlg.h"

#include "core/HelpFiles.h"
#include "data/ClientDataset.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DatasetGridLink.h"
#include "data/ui/DatasetNavigator.h"
#include "members/CodeTables.h"
#include "selections/SelectionStore.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Item data role on the operator list holding the operator's index into SelectionOperators(); a
// field class offers only some operators, so list rows do not match those indices.
constexpr int operatorRole = Qt::UserRole;

// True only in member selections, for a field whose name equals the given one ignoring case;
// invoice selections never get the special value handling.
bool isMemberField(SelectionKind kind, const FieldInfo &field, const char *name)
{
    return kind == SelectionKind::Members && field.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// A date typed through its mask is blank while it holds no digit.
bool isBlankValue(const QString &text)
{
    // Empty text counts as blank, as does text of only spaces and slashes such as "  /  /    ";
    // any other character, such as a digit, makes it non-blank.
    return !std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace() && c != u'/'; });
}

} // namespace

TSelectieDlg::TSelectieDlg(SelectionKind kind, ClientDataset &selectie, QWidget *parent)
    : QDialog(parent)
    , selectionKind(kind)
    , selectie(selectie)
{
    setObjectName(QStringLiteral("SelectieDlg"));
    setWindowTitle(QStringLiteral("Selectievoorwaarden voor ") +
                   (kind == SelectionKind::Members ? QStringLiteral("leden") : QStringLiteral("nota's")));
    setProperty("helpContext",
                kind == SelectionKind::Members ? HelpContext::MemberSelections : HelpContext::OtherSelections);

    // The open state and filter are read before PrepareSelectieDataset and the editor filter
    // change them, so done() can restore exactly what the caller had.
    wasOpen = selectie.isOpen();
    previousFilter = selectie.filter();
    wasFiltered = selectie.isFiltered();
    PrepareSelectieDataset(selectie);
    // A failed open only shows a message and the dialog still appears; setListState then leaves
    // adding, renaming and deleting disabled because the dataset is not open.
    if (!selectie.isOpen() && !selectie.open())
        Prompter::current().plain(QStringLiteral("De selecties konden niet worden gelezen.\n") + selectie.lastError());
    selectie.setFilter(EditorFilter(kind, GroupsInUse()));
    selectie.setFiltered(true);
    selectie.first();
    // The field list must be filled before makeComposePage runs, since that page builds one
    // lstVelden row per entry of fields, in the same order.
    fields = SelectionFields(kind);

    // Both pages take the stack as parent, so it must exist before they are built; the list page
    // becomes index 0 and the compose page index 1, which isComposing relies on.
    stack = new QStackedWidget(this);
    stack->addWidget(makeListPage());
    stack->addWidget(makeComposePage());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stack);
    resize(640, 440);
    setListState();
}

TSelectieDlg::~TSelectieDlg() = default;

QWidget *TSelectieDlg::makeNavigator(QWidget *parent)
{
    auto *bar = new QWidget(parent);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // Fills navigator with the tool buttons so the state methods can enable and disable them
    // together; the lambda hands over the dataset each time it is asked.
    navigator = AddDatasetNavigator(row, bar, [this] { return &selectie; });
    row->addStretch();
    return bar;
}

QWidget *TSelectieDlg::makeListPage()
{
    auto *page = new QWidget(stack);
    model = new DatasetTableModel(&selectie, page);
    model->setReadOnly(true);
    grdSelecties = new QTableView(page);
    grdSelecties->setObjectName(QStringLiteral("grdSelecties"));
    grdSelecties->setModel(model);
    grdSelecties->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdSelecties->setSelectionMode(QAbstractItemView::SingleSelection);
    grdSelecties->verticalHeader()->hide();
    grdSelecties->horizontalHeader()->setStretchLastSection(true);
    new DatasetGridLink(grdSelecties, model);

    pnlOmschrijving = new QGroupBox(QStringLiteral("Omschrijving selectievoorwaarde"), page);
    edtOmschrijving = new QLineEdit(pnlOmschrijving);
    edtOmschrijving->setObjectName(QStringLiteral("edtOmschrijving"));
    edtOmschrijving->setMaxLength(60);
    auto *panelLayout = new QVBoxLayout(pnlOmschrijving);
    panelLayout->addWidget(edtOmschrijving);

    btnSluiten = MakeButton(QStringLiteral("btnSluiten"), QStringLiteral("&Sluiten"), page);
    btnSluiten->setDefault(true);
    btnAnnuleren = MakeButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), page);
    btnHernoemen = MakeButton(QStringLiteral("btnHernoemen"), QStringLiteral("&Hernoemen"), page);
    btnToevoegen = MakeButton(QStringLiteral("btnToevoegen"), QStringLiteral("&Toevoegen"), page);
    btnVerwijderen = MakeButton(QStringLiteral("btnVerwijderen"), QStringLiteral("&Verwijderen"), page);
    // Sluiten and Annuleren double as OK and Cancel of the rename step; closeOrConfirm and cancel
    // check the renaming flag to decide which meaning applies.
    connect(btnSluiten, &QPushButton::clicked, this, &TSelectieDlg::closeOrConfirm);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TSelectieDlg::cancel);
    connect(btnHernoemen, &QPushButton::clicked, this, &TSelectieDlg::rename);
    connect(btnToevoegen, &QPushButton::clicked, this, &TSelectieDlg::startComposing);
    connect(btnVerwijderen, &QPushButton::clicked, this, &TSelectieDlg::deleteSelection);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(makeNavigator(page));
    buttons->addStretch();
    for (QPushButton *each : {btnSluiten, btnAnnuleren, btnHernoemen, btnToevoegen, btnVerwijderen})
        buttons->addWidget(each);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(grdSelecties, 1);
    layout->addWidget(pnlOmschrijving);
    layout->addLayout(buttons);
    return page;
}

QWidget *TSelectieDlg::makeComposePage()
{
    auto *page = new QWidget(stack);
    lstVoorwaarden = new QListWidget(page);
    lstVoorwaarden->setObjectName(QStringLiteral("lstVoorwaarden"));
    lstVoorwaarden->setFocusPolicy(Qt::NoFocus);
    lstVelden = new QListWidget(page);
    lstVelden->setObjectName(QStringLiteral("lstVelden"));
    // Row i of lstVelden is fields[i], and chooseField uses the clicked row as an index into
    // fields, so this order must not change; a field without a display label shows its name.
    for (const FieldInfo &field : std::as_const(fields))
        lstVelden->addItem(field.displayLabel.isEmpty() ? field.name : field.displayLabel);
    lstOperatoren = new QListWidget(page);
    lstOperatoren->setObjectName(QStringLiteral("lstOperatoren"));
    edtWaarde = new QLineEdit(page);
    edtWaarde->setObjectName(QStringLiteral("edtWaarde"));
    connect(lstVelden, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { chooseField(lstVelden->row(item)); });
    connect(lstOperatoren, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { chooseOperator(lstOperatoren->row(item)); });
    connect(edtWaarde, &QLineEdit::textChanged, this, &TSelectieDlg::valueTyped);

    btnEN = MakeButton(QStringLiteral("btnEN"), QStringLiteral("&EN"), page);
    btnOF = MakeButton(QStringLiteral("btnOF"), QStringLiteral("&OF"), page);
    btnOK = MakeButton(QStringLiteral("btnOK"), QStringLiteral("&OK"), page);
    btnOpnieuw = MakeButton(QStringLiteral("btnOpnieuw"), QStringLiteral("Op&nieuw"), page);
    btnNieuwAnnuleren = MakeButton(QStringLiteral("btnNieuwAnnuleren"), QStringLiteral("&Annuleren"), page);
    connect(btnEN, &QPushButton::clicked, this, [this] { addCondition(SelectionComposer::Connector::And); });
    connect(btnOF, &QPushButton::clicked, this, [this] { addCondition(SelectionComposer::Connector::Or); });
    connect(btnOK, &QPushButton::clicked, this, &TSelectieDlg::confirmComposition);
    connect(btnOpnieuw, &QPushButton::clicked, this, &TSelectieDlg::restartComposition);
    connect(btnNieuwAnnuleren, &QPushButton::clicked, this, &TSelectieDlg::setListState);

    grpNaam = new QGroupBox(QStringLiteral("Naam van de nieuwe selectievoorwaarde"), page);
    edtNaam = new QLineEdit(grpNaam);
    edtNaam->setObjectName(QStringLiteral("edtNaam"));
    edtNaam->setMaxLength(60);
    auto *nameLayout = new QVBoxLayout(grpNaam);
    nameLayout->addWidget(edtNaam);
    // The name only controls OK during the naming step, and then OK is enabled only when the name
    // holds a non-space character.
    connect(edtNaam, &QLineEdit::textChanged, this,
            [this](const QString &name) { btnOK->setEnabled(naming && !name.trimmed().isEmpty()); });

    auto *choices = new QGridLayout;
    choices->addWidget(new QLabel(QStringLiteral("Veld"), page), 0, 0);
    choices->addWidget(new QLabel(QStringLiteral("Voorwaarde"), page), 0, 1);
    choices->addWidget(lstVelden, 1, 0);
    choices->addWidget(lstOperatoren, 1, 1);
    choices->addWidget(new QLabel(QStringLiteral("Waarde"), page), 2, 0);
    choices->addWidget(edtWaarde, 2, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *each : {btnEN, btnOF, btnOpnieuw})
        buttons->addWidget(each);
    buttons->addStretch();
    buttons->addWidget(MakeOkCancelRow(btnOK, btnNieuwAnnuleren, page));
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(lstVoorwaarden, 1);
    layout->addLayout(choices, 2);
    layout->addWidget(grpNaam);
    layout->addLayout(buttons);
    return page;
}

bool TSelectieDlg::isComposing() const
{
    return stack->currentIndex() == 1;
}

// --- First page ------------------------------------------------------------------------------

void TSelectieDlg::setListState()
{
    // Returns to the list page with the grid and navigator usable again; rename and delete need an
    // open dataset with rows, and adding needs only an open dataset.
    renaming = false;
    stack->setCurrentIndex(0);
    const bool hasRows = selectie.isOpen() && !selectie.isEmpty();
    pnlOmschrijving->setVisible(false);
    btnSluiten->setText(QStringLiteral("&Sluiten"));
    btnAnnuleren->setEnabled(true);
    btnHernoemen->setEnabled(hasRows);
    btnVerwijderen->setEnabled(hasRows);
    btnToevoegen->setEnabled(selectie.isOpen());
    grdSelecties->setEnabled(true);
    for (QToolButton *navigate : std::as_const(navigator))
        navigate->setEnabled(true);
    grdSelecties->setFocus();
}

void TSelectieDlg::setRenameState()
{
    // Locks the grid and navigator so the current row cannot move while the description is edited,
    // because closeOrConfirm renames whichever row is current when OK is pressed.
    renaming = true;
    pnlOmschrijving->setVisible(true);
    btnSluiten->setText(QStringLiteral("&OK"));
    for (QPushButton *each : {btnHernoemen, btnToevoegen, btnVerwijderen})
        each->setEnabled(false);
    btnAnnuleren->setEnabled(true);
    grdSelecties->setEnabled(false);
    for (QToolButton *navigate : std::as_const(navigator))
        navigate->setEnabled(false);
    edtOmschrijving->setText(selectie.value(QStringLiteral("OMSCHR")).toString().trimmed());
    edtOmschrijving->setFocus();
    edtOmschrijving->selectAll();
}

void TSelectieDlg::rename()
{
    if (renaming || selectie.isEmpty())
        return;
    // Rows flagged as system selections cannot be renamed; the stored "SelNoEdit" message receives
    // the verb for this action.
    if (SelectionFromRow(selectie).system) {
        ShowStoredMessage(QStringLiteral("SelNoEdit"), QStringLiteral("wijzigen"));
        return;
    }
    setRenameState();
}

void TSelectieDlg::closeOrConfirm()
{
    if (!renaming) {
        accept();
        return;
    }
    // A failed rename keeps the rename state and puts the cursor back in the description, so the
    // user can correct it or cancel.
    if (!RenameSelection(SelectionFromRow(selectie).id, edtOmschrijving->text())) {
        edtOmschrijving->setFocus();
        return;
    }
    selectie.refresh();
    setListState();
}

void TSelectieDlg::cancel()
{
    // While renaming, cancel only leaves the rename step; otherwise it closes the dialog through
    // reject, which reaches done().
    if (renaming)
        setListState();
    else
        reject();
}

void TSelectieDlg::deleteSelection()
{
    if (renaming || selectie.isEmpty())
        return;
    const StoredSelection selection = SelectionFromRow(selectie);
    if (selection.system) {
        ShowStoredMessage(QStringLiteral("SelNoEdit"), QStringLiteral("verwijderen"));
        return;
    }
    // The dataset is refreshed only when the user confirms and the delete succeeds; setListState
    // runs in every case to recompute the buttons, e.g. disabling rename and delete once the last
    // row is gone.
    if (AskConfirmation(QStringLiteral("Werkelijk verwijderen")) && DeleteSelection(selection.id))
        selectie.refresh();
    setListState();
}

void TSelectieDlg::startComposing()
{
    // Ignored while renaming, because the grid's current row is locked to that edit.
    if (renaming)
        return;
    stack->setCurrentIndex(1);
    restartComposition();
}

// --- Second page -----------------------------------------------------------------------------

void TSelectieDlg::restartComposition()
{
    // Resets the composer and the page to the start: one empty line in lstVoorwaarden, only the
    // field list enabled, and every action button except cancel disabled. showCurrentLine needs
    // that one item for the line being built.
    conditions.reset();
    naming = false;
    lstVoorwaarden->clear();
    lstVoorwaarden->addItem(QString());
    lstVelden->clearSelection();
    lstVelden->setCurrentRow(-1);
    lstVelden->setEnabled(true);
    lstOperatoren->clear();
    lstOperatoren->setEnabled(false);
    edtWaarde->setEnabled(false);
    edtWaarde->setInputMask(QString());
    edtWaarde->clear();
    for (QPushButton *each : {btnEN, btnOF, btnOK, btnOpnieuw})
        each->setEnabled(false);
    edtNaam->clear();
    grpNaam->setVisible(false);
    lstVelden->setFocus();
}

void TSelectieDlg::showCurrentLine()
{
    // The last item always stands for the composer's current line: restartComposition adds the
    // first and addCondition appends each next one.
    lstVoorwaarden->item(lstVoorwaarden->count() - 1)->setText(conditions.current().shown);
}

void TSelectieDlg::prepareValueEdit(const FieldInfo &field)
{
    // Signals are blocked while the edit is reset, so clearing it and changing the mask do not
    // reach valueTyped and store a value in the composer.
    edtWaarde->blockSignals(true);
    edtWaarde->setValidator(nullptr);
    edtWaarde->setInputMask(QString());
    // 32767 is QLineEdit's default maximum length, restoring it after a shorter limit set for a
    // previous field.
    edtWaarde->setMaxLength(32767);
    edtWaarde->clear();
    // Dates get a day/month/year mask. Member postcodes go through ForceUpperCase with a limit of
    // 7, and member places with their field size. Other text fields are limited to their size when
    // it is known.
    if (field.fieldClass() == FieldClass::Date)
        edtWaarde->setInputMask(QStringLiteral("99/99/9999;_"));
    else if (isMemberField(selectionKind, field, "POSTCODE"))
        ForceUpperCase(edtWaarde, 7);
    else if (isMemberField(selectionKind, field, "PLAATS"))
        ForceUpperCase(edtWaarde, field.size > 0 ? field.size : 32767);
    else if (field.type == FieldType::Text && field.size > 0)
        edtWaarde->setMaxLength(field.size);
    edtWaarde->blockSignals(false);
}

void TSelectieDlg::chooseField(int row)
{
    // Clicks after an operator is chosen are ignored because the field list is then disabled; the
    // field stays fixed until AND, OR or restart.
    if (row < 0 || row >= fields.size() || !lstVelden->isEnabled())
        return;
    const FieldInfo &field = fields.at(row);
    conditions.chooseField(field);
    lstVelden->setCurrentRow(row);
    lstOperatoren->clear();
    // Only operators valid for the field's class are listed, each carrying its index in
    // SelectionOperators() under operatorRole, so a row here need not equal that index.
    for (int op : OperatorRowsFor(field.fieldClass())) {
        auto *item = new QListWidgetItem(SelectionOperators().at(op).caption, lstOperatoren);
        item->setData(operatorRole, op);
    }
    lstOperatoren->setEnabled(true);
    lstOperatoren->setFocus();
    btnOpnieuw->setEnabled(true);
    edtWaarde->setEnabled(false);
    prepareValueEdit(field);
    showCurrentLine();
}

void TSelectieDlg::chooseOperator(int row)
{
    QListWidgetItem *item = lstOperatoren->item(row);
    // Nothing changes when the composer refuses the operator.
    if (!item || !lstOperatoren->isEnabled() || !conditions.chooseOperator(item->data(operatorRole).toInt()))
        return;
    lstOperatoren->setCurrentRow(row);
    btnOK->setEnabled(true);
    btnEN->setEnabled(conditions.canAddLine());
    btnOF->setEnabled(conditions.canAddLine());
    lstVelden->setEnabled(false);
    const bool takesValue = OperatorTakesValue(conditions.current().op);
    // The edit is disabled before it is cleared, so valueTyped ignores the clear's textChanged for
    // operators that take no value.
    edtWaarde->setEnabled(takesValue);
    if (takesValue)
        edtWaarde->setFocus();
    else
        edtWaarde->clear();
    showCurrentLine();
}

void TSelectieDlg::valueTyped(const QString &text)
{
    // Text arriving while the edit is disabled, and blank masked dates, are not passed to the
    // composer.
    if (!edtWaarde->isEnabled() || isBlankValue(text))
        return;
    conditions.setValue(text);
    showCurrentLine();
}

void TSelectieDlg::addCondition(SelectionComposer::Connector connector)
{
    // The value is checked against ValueRules from the settings before a new line may start; on
    // failure the cursor goes back to the value.
    if (!conditions.checkCurrentValue(ValueRules::fromSettings())) {
        edtWaarde->setFocus();
        return;
    }
    if (!conditions.addLine(connector))
        return;
    lstVelden->clearSelection();
    lstVelden->setCurrentRow(-1);
    lstVelden->setEnabled(true);
    lstVelden->setFocus();
    lstOperatoren->clear();
    lstOperatoren->setEnabled(false);
    edtWaarde->setEnabled(false);
    edtWaarde->clear();
    for (QPushButton *each : {btnEN, btnOF, btnOK})
        each->setEnabled(false);
    lstVoorwaarden->addItem(conditions.current().shown);
}

void TSelectieDlg::confirmComposition()
{
    // OK works in two steps: the first click checks the value and locks the conditions while a
    // name is asked for, the second builds and stores the selection.
    if (!naming) {
        if (!conditions.checkCurrentValue(ValueRules::fromSettings())) {
            edtWaarde->setFocus();
            return;
        }
        naming = true;
        lstOperatoren->setEnabled(false);
        edtWaarde->setEnabled(false);
        for (QPushButton *each : {btnEN, btnOF, btnOK})
            each->setEnabled(false);
        grpNaam->setVisible(true);
        edtNaam->setFocus();
        btnOK->setEnabled(!edtNaam->text().trimmed().isEmpty());
        return;
    }
    const std::optional<StoredSelection> selection =
        conditions.build(edtNaam->text(), selectionKind, ValueRules::fromSettings());
    // A failed build and a failed store both keep the naming step open with the cursor on the
    // name.
    if (!selection || !AddSelection(*selection)) {
        edtNaam->setFocus();
        return;
    }
    selectie.refresh();
    // After the refresh, the cursor moves to the row whose OMSCHR equals the new selection's
    // description, so it shows as current.
    selectie.locate(QStringLiteral("OMSCHR"), {selection->description}, {true, false});
    setListState();
}

// --- Closing ---------------------------------------------------------------------------------

void TSelectieDlg::done(int result)
{
    // QDialog routes both accept and reject through done(), so the caller's filter is restored
    // either way; the dataset is closed only if it was closed before the dialog opened.
    selectie.setFilter(previousFilter);
    selectie.setFiltered(wasFiltered);
    if (!wasOpen)
        selectie.close();
    QDialog::done(result);
}
