/*
 * Shows the member list: a grid over data.MutatieLeden with a navigator, an edit toggle, a mark
 * button, a counter and a find bar. Cells can be edited only while edit mode is on. A row edited
 * in the grid is saved through saveRow whenever the current cell leaves it, a navigation button or
 * Return/Up/Down is used, focus moves into the find bar, edit mode is switched off or a mark is
 * set; CellGuard, the application-wide key filter and the focusChanged handler all lead there.
 * editStartedHere separates edits begun in this grid from edits begun elsewhere, and during the
 * latter the whole window is disabled. The most recently built window is kept as the one
 * instance() returns.
 */
#include "LedenBrowse.h"

#include "FraFind.h"
#include "FindMemberOrder.h"

#include "core/CommandTable.h"
#include "core/DmToegang.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/FormPlace.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DatasetGridLink.h"
#include "data/ui/MarkColumnDelegate.h"
#include "members/DmLeden.h"
#include "members/LedenBrowseRules.h"
#include "members/IndexSpecs.h"
#include "data/MemberFieldSource.h"
#include "shared/Messages.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// Set by each constructor and cleared only by the destructor of that same window, so instance() is
// null once it is gone.
TLedenBrowse *openList = nullptr;

const QString markField = QStringLiteral("GEMERKT");
const QString notEditableHint = QStringLiteral("Deze kolom kunt u niet wijzigen");
const QString unsavedQuestion =
    QStringLiteral("De wijzigingen van dit lid zijn nog niet opgeslagen.\nWilt u ze opslaan");
// The upper bound, in average character widths, that columnWidth clamps a field's display width
// to.
constexpr int widestColumnCharacters = 24;

// Asks the window before the grid's current cell moves or another row is
// selected, so that an edited row is saved by the list's rules (or stays).
class CellGuard : public QItemSelectionModel
{
public:
    using MoveCheck = std::function<bool(const QModelIndex &from, const QModelIndex &to)>;
    using SelectCheck = std::function<bool(const QItemSelection &selection)>;

    CellGuard(QAbstractItemModel *model, QObject *parent, MoveCheck mayMove, SelectCheck maySelect)
        : QItemSelectionModel(model, parent)
        , mayMove(std::move(mayMove))
        , maySelect(std::move(maySelect))
    {}

    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override
    {
        // Saving may move rows: keep the target as a persistent index.
        const QPersistentModelIndex target(index);
        // Moves to an invalid index or to the same cell pass unchecked; a refused move leaves the
        // current cell where it was.
        if (index.isValid() && index != currentIndex() && !mayMove(currentIndex(), index))
            return;
        QItemSelectionModel::setCurrentIndex(target, command);
    }

    using QItemSelectionModel::select;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override
    {
        // One blocked row refuses the whole selection.
        if (!maySelect(selection))
            return;
        QItemSelectionModel::select(selection, command);
    }

private:
    MoveCheck mayMove;
    SelectCheck maySelect;
};

// Columns the list does not let the user edit get no editor and no check toggle.
class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(std::function<bool(int column)> editable, QObject *parent)
        : QStyledItemDelegate(parent)
        , editable(std::move(editable))
    {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Without an editor, no edit can open in that column.
        return editable(index.column()) ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        // Because of the short-circuit, the base delegate never sees events for locked columns.
        return editable(index.column()) && QStyledItemDelegate::editorEvent(event, model, option, index);
    }

private:
    std::function<bool(int column)> editable;
};

// The grid's model; tells the window when an edit through the grid left the
// member in edit.
class ListModel : public DatasetTableModel
{
public:
    ListModel(ClientDataset *members, std::function<void()> editedHere, QObject *parent)
        : DatasetTableModel(members, parent)
        , editedHere(std::move(editedHere))
    {}

    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        // The flag is up while the dataset may switch to Edit inside this call, so rowStateChanged
        // can tell that the edit began in this grid.
        settingData = true;
        const bool set = DatasetTableModel::setData(index, value, role);
        settingData = false;
        const DatasetState state = dataset()->state();
        // This also covers a dataset that was already in edit, where no state change fires.
        if (state == DatasetState::Edit || state == DatasetState::Insert)
            editedHere();
        return set;
    }

    // Whether an edit that starts now starts in this grid.
    bool isSettingData() const { return settingData; }

private:
    std::function<void()> editedHere;
    bool settingData = false;
};

bool mayChangeMembers()
{
    const CommandInfo *change = FindCommand(QStringLiteral("actLidkaartWijzigen"));
    TdmToegang *access = dmToegang();
    // A command that is not found, or a missing access module, counts as allowed; only HasRight
    // returning false blocks.
    return !change || !access || access->HasRight(change->category);
}

// "Wijzigen aan/uit|In- en uitschakelen ...": the short part as tool tip,
// the long part in the status bar.
void setHint(QWidget *widget, const QString &hint)
{
    // For "Stoppen|Scherm sluiten" the tool tip is "Stoppen" and the status tip "Scherm sluiten";
    // a hint without '|' gives the same text for both.
    widget->setToolTip(hint.section(u'|', 0, 0));
    widget->setStatusTip(hint.section(u'|', -1));
}

} // namespace

namespace ledenbrowse {

// The grid; an open cell editor can be committed and closed on request, so
// that a save sees what is being typed.
class Grid : public QTableView
{
public:
    using QTableView::QTableView;

    // Editing state alone is not enough; the current index must also carry an editor widget.
    bool hasOpenEditor() const { return state() == EditingState && indexWidget(currentIndex()); }

    void commitOpenEditor()
    {
        if (!hasOpenEditor())
            return;
        QWidget *editor = indexWidget(currentIndex());
        // Committing before closing puts the typed value into the model; NoHint keeps the current
        // cell where it is.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
};

} // namespace ledenbrowse

using ledenbrowse::Grid;

TLedenBrowse *TLedenBrowse::instance()
{
    return openList;
}

TLedenBrowse::TLedenBrowse(TdmLeden &data, QWidget *parent)
    : QWidget(parent)
    , data(data)
{
    setObjectName(QStringLiteral("LedenBrowse"));
    setWindowTitle(QStringLiteral("Ledenlijst"));
    openList = this;
    // When the dataset is already open, its current record is remembered and located again after
    // the grid is set up, so the list opens on that member.
    const QVariant current = members().isOpen() ? members().value(QStringLiteral("RECORD_ID")) : QVariant();

    buildLayout();
    openMembers();
    setUpFindBar();
    arrangeColumns();
    auto *placement = new TFormPlace(this);
    // Whether the window placement is remembered comes from the system variable Diversen/Lijst,
    // false by default.
    placement->setRemember(SysVars().GetBool(QStringLiteral("Diversen"), QStringLiteral("Lijst"), false));
    if (current.isValid())
        members().locate(QStringLiteral("RECORD_ID"), {current});
    // Starts read-only with whole-row selection; no row has been edited here yet, so the save
    // check inside passes.
    setEditMode(false);
    rowStateChanged();

    // The filter is application-wide so that key presses reaching the grid's cell editors, which
    // are the grid's descendants, are seen as well.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // After the focus settled: saving may show a message.
        QMetaObject::invokeMethod(
            this, [this, now = QPointer<QWidget>(now)] { focusMovedTo(now); }, Qt::QueuedConnection);
    });
}

TLedenBrowse::~TLedenBrowse()
{
    // The program closing down deletes its windows without asking them.
    if (grdLeden)
        settleUnsavedRow(false);
    if (openList == this)
        openList = nullptr;
}

ClientDataset &TLedenBrowse::members() const
{
    return data.MutatieLeden;
}

QTableView *TLedenBrowse::grid() const
{
    return grdLeden;
}

QToolButton *TLedenBrowse::makeButton(const QString &name, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(icon);
    button->setAutoRaise(true);
    setHint(button, hint);
    return button;
}

void TLedenBrowse::buildLayout()
{
    QStyle *look = style();
    const QStringList moves{QStringLiteral("Eerste"), QStringLiteral("Vorige"), QStringLiteral("Volgende"),
                            QStringLiteral("Laatste")};
    const QList<QStyle::StandardPixmap> moveIcons{QStyle::SP_MediaSkipBackward, QStyle::SP_MediaSeekBackward,
                                                  QStyle::SP_MediaSeekForward, QStyle::SP_MediaSkipForward};
    // These member-function pointers line up by index with moves and moveIcons, so the three lists
    // must keep the same length and order.
    const QList<void (TLedenBrowse::*)()> moveActions{&TLedenBrowse::first, &TLedenBrowse::prior, &TLedenBrowse::next,
                                                      &TLedenBrowse::last};
    auto *bar = new QHBoxLayout;
    for (int i = 0; i < moves.size(); ++i) {
        QToolButton *button = makeButton(QStringLiteral("nav") + moves[i], moves[i], look->standardIcon(moveIcons[i]));
        connect(button, &QToolButton::clicked, this, moveActions[i]);
        navigator << button;
        bar->addWidget(button);
    }
    bar->addSpacing(12);
    EditSpB = makeButton(QStringLiteral("EditSpB"),
                         QStringLiteral("Wijzigen aan/uit|In- en uitschakelen van de mogelijkheid tot wijzigen"),
                         look->standardIcon(QStyle::SP_FileDialogDetailedView));
    EditSpB->setCheckable(true);
    // The new checked state is passed in; setEditMode ticks the button again when switching off
    // fails to save.
    connect(EditSpB, &QToolButton::clicked, this, [this](bool on) { setEditMode(on); });
    MerkSpB = makeButton(QStringLiteral("MerkSpB"),
                         QStringLiteral("Merken|Aanbrengen van een merkteken (ook door middel van dubbelklikken)"),
                         look->standardIcon(QStyle::SP_DialogApplyButton));
    connect(MerkSpB, &QToolButton::clicked, this, [this] {
        Merken();
        grdLeden->setFocus();
    });
    StopSpB = makeButton(QStringLiteral("StopSpB"), QStringLiteral("Stoppen|Scherm sluiten"),
                         look->standardIcon(QStyle::SP_DialogCloseButton));
    // Closes the MDI sub-window once connectToSubWindow has found one, and the widget itself
    // otherwise.
    connect(StopSpB, &QToolButton::clicked, this, [this] { subWindow ? subWindow->close() : close(); });
    lblTeller = new QLabel(QStringLiteral("0/0"), this);
    lblTeller->setObjectName(QStringLiteral("lblTeller"));
    lblTeller->setFrameShape(QFrame::Panel);
    lblTeller->setFrameShadow(QFrame::Sunken);
    // Wide enough for the text "00000/00000 *" plus 8 pixels, so the counter keeps its width as
    // the numbers change.
    lblTeller->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000/00000 *")) + 8);
    lblTeller->setAlignment(Qt::AlignCenter);
    for (QWidget *widget :
         {static_cast<QWidget *>(EditSpB), static_cast<QWidget *>(MerkSpB), static_cast<QWidget *>(StopSpB)})
        bar->addWidget(widget);
    bar->addStretch(1);
    bar->addWidget(lblTeller);

    fraFind = new TfraFind(this);
    grdLeden = new Grid(this);
    grdLeden->setObjectName(QStringLiteral("grdLeden"));
    grdLeden->verticalHeader()->hide();
    grdLeden->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows get a fixed height of the font height plus 6 pixels.
    grdLeden->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    grdLeden->setAlternatingRowColors(true);
    grdLeden->setWordWrap(false);
    grdLeden->setSelectionMode(QAbstractItemView::SingleSelection);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(fraFind);
    layout->addWidget(grdLeden, 1);
}

void TLedenBrowse::openMembers()
{
    if (!members().isOpen())
        data.OpenMemberDataset(members());
    // A grid edit that leaves the member in Edit or Insert marks the edit as begun here.
    model = new ListModel(
        &members(), [this] { editStartedHere = true; }, this);
    model->setPostMode(DatasetTableModel::PostMode::RowChange);
    // The guard must be the selection model the grid link follows.
    grdLeden->setModel(model);
    grdLeden->setSelectionModel(new CellGuard(
        model, grdLeden,
        [this](const QModelIndex &from, const QModelIndex &to) {
            return mayLeaveCell(from.row(), from.column(), to.row(), to.column());
        },
        [this](const QItemSelection &selection) {
            const QModelIndexList cells = selection.indexes();
            // The check holds only when every selected cell's row may be selected; an empty
            // selection passes.
            return std::all_of(cells.begin(), cells.end(),
                               [this](const QModelIndex &cell) { return maySelectRow(cell.row()); });
        }));
    new DatasetGridLink(grdLeden, model);
    grdLeden->setItemDelegate(new CellDelegate(
        [this](int column) {
            const QString field = fieldAt(column);
            // A column is editable only while edit mode is on and IsListEditableField accepts its
            // field.
            return editMode && IsListEditableField(field, data.FieldDefinitions());
        },
        grdLeden));

    // A model reset loses the column arrangement, so it is applied again.
    connect(model, &QAbstractItemModel::modelReset, this, &TLedenBrowse::arrangeColumns);
    connect(grdLeden, &QAbstractItemView::doubleClicked, this, &TLedenBrowse::markDoubleClicked);
    connect(grdLeden->selectionModel(), &QItemSelectionModel::currentColumnChanged, this,
            [this](const QModelIndex &current) { updateColumnHint(current.column()); });
    ClientDataset *rows = &members();
    connect(rows, &ClientDataset::currentChanged, this, &TLedenBrowse::updateState);
    connect(rows, &ClientDataset::rowChanged, this, &TLedenBrowse::updateState);
    connect(rows, &ClientDataset::rowMoved, this, &TLedenBrowse::updateState);
    connect(rows, &ClientDataset::resetDone, this, &TLedenBrowse::updateState);
    connect(rows, &ClientDataset::stateChanged, this, &TLedenBrowse::rowStateChanged);
    connect(&ColumnChoicesNotifier::instance(), &ColumnChoicesNotifier::saved, this, [this] {
        // Clearing the cache makes arrangeColumns read the newly saved column choice.
        columns.clear();
        arrangeColumns();
    });
}

void TLedenBrowse::setUpFindBar()
{
    // Four find orders: name, member number, postcode and the free order. Only the free order's
    // unique flag can be true.
    fraFind->Setup(&members(),
                   {QStringLiteral("NAAM"), QStringLiteral("LIDNR"), QStringLiteral("POSTCODE"), FreeMemberOrder()},
                   {false, false, false, FreeMemberOrderUnique()});
    // Index 3 is the fourth order, the free one.
    fraFind->SetOrderCaption(3, QStringLiteral("Eigen volgorde"));
    connect(fraFind, &TfraFind::orderChosen, this,
            [](int item) { SelectMemberOrder(item, MemberOrderRequest::FindBar); });
}

QString TLedenBrowse::fieldAt(int column) const
{
    // A column the model maps to no field gives an empty name.
    const int field = model ? model->fieldAt(column) : -1;
    return field < 0 ? QString() : members().fields()[field].name;
}

int TLedenBrowse::columnWidth(const QString &field) const
{
    const FieldInfo info = members().field(field);
    // A display width of 40 is clamped to 24 characters and 0 to 2; the column then takes the
    // wider of that text and its label, plus 12 pixels.
    const int characters = std::clamp(info.displayWidth, 2, widestColumnCharacters);
    const int text = fontMetrics().averageCharWidth() * characters;
    const int title = fontMetrics().horizontalAdvance(info.displayLabel);
    return std::max(text, title) + 12;
}

// The mark first, then the chosen columns; the grid loses this arrangement
// whenever the dataset is read or sorted again.
void TLedenBrowse::arrangeColumns()
{
    // The list is cached and rebuilt only once cleared. Without a default connection, only the
    // mark column is shown.
    if (columns.isEmpty()) {
        Connection *connection = Connection::defaultConnection();
        columns =
            QStringList{markField} + (connection ? MemberListColumns(*connection, members().fields()) : QStringList());
    }
    QHeaderView *header = grdLeden->horizontalHeader();
    // Every column is hidden first, so fields missing from the choice stay hidden.
    for (int column = 0; column < model->columnCount(); ++column)
        grdLeden->setColumnHidden(column, true);
    int place = 0;
    for (const QString &field : std::as_const(columns)) {
        const int column = model->columnOf(field);
        if (column < 0)
            continue;
        grdLeden->setColumnHidden(column, false);
        // place counts only the columns that exist. For GEMERKT, NAAM and a field missing from the
        // model, GEMERKT goes to position 0 and NAAM to 1.
        header->moveSection(header->visualIndex(column), place++);
        grdLeden->setColumnWidth(column, columnWidth(field));
    }
    const int markColumn = model->columnOf(markField);
    if (markColumn >= 0) {
        // The delegate is created once and reused on every rearrangement.
        if (!markDelegate)
            markDelegate = new MarkColumnDelegate(style()->standardIcon(QStyle::SP_DialogApplyButton), grdLeden);
        grdLeden->setItemDelegateForColumn(markColumn, markDelegate);
        // This width replaces the one the loop gave the mark column.
        grdLeden->setColumnWidth(markColumn, fontMetrics().horizontalAdvance(QStringLiteral("Gemerkt")) + 16);
    }
}

QString TLedenBrowse::counterText() const
{
    return lblTeller->text();
}

void TLedenBrowse::updateState()
{
    const DatasetState state = members().state();
    // While a member is edited, the counter and buttons are left as they are; rowStateChanged
    // calls this again once the state changes.
    if (state == DatasetState::Edit || state == DatasetState::Insert)
        return;
    const bool empty = !members().isOpen() || members().isEmpty();
    // Editing needs rows and, through mayChangeMembers, the change right.
    EditSpB->setEnabled(!empty && mayChangeMembers());
    MerkSpB->setEnabled(!empty);
    lblTeller->setText(ListCounterText(members()));
}

void TLedenBrowse::rowStateChanged()
{
    const DatasetState state = members().state();
    const bool editing = state == DatasetState::Edit || state == DatasetState::Insert;
    // Leaving edit clears the flag. When typing in a cell puts the dataset into Edit inside
    // ListModel::setData, isSettingData is true and the edit counts as begun here.
    if (!editing)
        editStartedHere = false;
    else if (static_cast<ListModel *>(model)->isSettingData())
        editStartedHere = true;
    // While the member card edits the member, the list is no way around the
    // card's save.
    setEnabled(!editing || editStartedHere);
    updateState();
}

bool TLedenBrowse::isEditingHere() const
{
    const DatasetState state = members().state();
    // Edits begun elsewhere are never saved or cancelled by this list.
    return editStartedHere && (state == DatasetState::Edit || state == DatasetState::Insert);
}

void TLedenBrowse::updateColumnHint(int column)
{
    // Column hints are shown only in edit mode.
    if (!editMode)
        return;
    const bool editable = IsListEditableField(fieldAt(column), data.FieldDefinitions());
    grdLeden->setToolTip(editable ? QString() : notEditableHint);
    grdLeden->setStatusTip(editable ? QString() : notEditableHint);
}

void TLedenBrowse::setEditMode(bool on)
{
    // Switching off first saves the row; when that fails, both edit mode and the toggle stay on.
    if (!on && !saveRow()) {
        EditSpB->setChecked(true);
        return;
    }
    editMode = on;
    EditSpB->setChecked(on);
    model->setReadOnly(!on);
    grdLeden->setSelectionBehavior(on ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    // In edit mode a cell editor opens on double click, the edit key, any typed key or a click on
    // the selected cell.
    grdLeden->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                       QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                 : QAbstractItemView::NoEditTriggers);
    if (on) {
        updateColumnHint(grdLeden->currentIndex().column());
    } else {
        grdLeden->setToolTip(QString());
        grdLeden->setStatusTip(QString());
    }
    const QModelIndex current = grdLeden->currentIndex();
    // The current cell is reselected to match: only the cell in edit mode (NoUpdate adds no flag),
    // or its whole row otherwise. This call also passes through CellGuard::select.
    if (current.isValid())
        grdLeden->selectionModel()->select(current,
                                           QItemSelectionModel::ClearAndSelect |
                                               (on ? QItemSelectionModel::NoUpdate : QItemSelectionModel::Rows));
}

bool TLedenBrowse::saveRow()
{
    // The flag stops a save from starting another save through the cell moves and selections it
    // may cause.
    if (saving)
        return true;
    // The open editor is committed first so that the text being typed is part of the save.
    grdLeden->commitOpenEditor();
    if (!isEditingHere())
        return true;
    saving = true;
    const bool saved = SaveListRow(data, members());
    saving = false;
    return saved;
}

bool TLedenBrowse::Merken()
{
    // A row edited here is saved by the list's rules first; the member
    // card's unsaved changes are the card's to save.
    if (!saveRow() || members().state() != DatasetState::Browse)
        return false;
    return data.ToggleMark(members());
}

void TLedenBrowse::markDoubleClicked(const QModelIndex &index)
{
    if (fieldAt(index.column()).compare(markField, Qt::CaseInsensitive) == 0)
        Merken();
}

void TLedenBrowse::navigate(bool (ClientDataset::*move)())
{
    // When the save fails, the move is skipped, but focus still returns to the grid.
    if (saveRow())
        (members().*move)();
    grdLeden->setFocus();
}

void TLedenBrowse::first()
{
    navigate(&ClientDataset::first);
}

void TLedenBrowse::prior()
{
    navigate(&ClientDataset::prior);
}

void TLedenBrowse::next()
{
    navigate(&ClientDataset::next);
}

void TLedenBrowse::last()
{
    navigate(&ClientDataset::last);
}

bool TLedenBrowse::mayLeaveCell(int fromRow, int fromColumn, int toRow, int toColumn)
{
    // fromRow < 0 means there was no current cell. Moves during a save, and to the same cell,
    // always pass.
    if (saving || fromRow < 0 || (fromRow == toRow && fromColumn == toColumn))
        return true;
    // What is being typed belongs to the cell being left.
    grdLeden->commitOpenEditor();
    if (!isEditingHere())
        return true;
    ApplyColumnLeaveRule(members(), fieldAt(fromColumn));
    // A move to another column of the same row also saves the row.
    return saveRow();
}

bool TLedenBrowse::maySelectRow(int row) const
{
    // While a row is edited here, only that row may be selected.
    return !isEditingHere() || row == members().position();
}

void TLedenBrowse::focusMovedTo(QWidget *now)
{
    // Focus moving into the find bar saves a row edited here; when that fails, focus returns to
    // the grid.
    if (now && fraFind->isAncestorOf(now) && isEditingHere() && !saveRow())
        grdLeden->setFocus();
}

bool TLedenBrowse::isInGrid(QObject *object) const
{
    // The walk up the parent chain also catches cell editors, which sit inside the grid's
    // viewport.
    for (QObject *step = object; step; step = step->parent())
        if (step == grdLeden)
            return true;
    return false;
}

// Keys the list handles before the grid sees them.
bool TLedenBrowse::handleGridKey(QKeyEvent *key)
{
    // The keypad flag is removed so keypad Enter and keypad arrows count as unmodified keys.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const int code = key->key();
    if (code == Qt::Key_Delete && (modifiers & Qt::ControlModifier))
        return true; // members are not deleted from the list
    // Ctrl+Insert is not swallowed here; it falls through to the modifier check below and reaches
    // the grid.
    if (code == Qt::Key_Insert && !(modifiers & Qt::ControlModifier))
        return true; // nor added
    if (modifiers != Qt::NoModifier)
        return false;
    const bool savesRow = code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Up || code == Qt::Key_Down;
    // When the save fails, the key is swallowed and the grid does not move.
    if (editMode && savesRow && (grdLeden->hasOpenEditor() || isEditingHere()) && !saveRow())
        return true;
    // In a combo box, Down stays with the combo box.
    if (code == Qt::Key_Down && !qobject_cast<QComboBox *>(QApplication::focusWidget())) {
        // Down on the last row never appends a member.
        navigate(&ClientDataset::next);
        return true;
    }
    return false;
}

bool TLedenBrowse::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isInGrid(watched))
        return handleGridKey(static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool TLedenBrowse::settleUnsavedRow(bool mayRefuse)
{
    grdLeden->commitOpenEditor();
    if (!isEditingHere())
        return true;
    // Cancel keeps the window open and the row in edit. Yes saves, and a failed save also keeps
    // the window open. No falls through to cancelling the changes.
    if (mayRefuse) {
        const PromptAnswer answer = AskYesNoCancel(unsavedQuestion);
        if (answer == PromptAnswer::Cancel)
            return false;
        if (answer == PromptAnswer::Yes)
            return saveRow();
    } else if (AskConfirmation(unsavedQuestion) && saveRow()) {
        return true;
    }
    // The edited member's changes are discarded.
    members().cancel();
    return true;
}

void TLedenBrowse::closeEvent(QCloseEvent *event)
{
    if (!settleUnsavedRow(true)) {
        event->ignore();
        return;
    }
    event->accept();
}

void TLedenBrowse::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    connectToSubWindow();
}

// Activating the list's MDI window puts the focus in the grid.
void TLedenBrowse::connectToSubWindow()
{
    auto *window = qobject_cast<QMdiSubWindow *>(parentWidget());
    // showEvent runs on every show; the check keeps the handler from being connected twice to the
    // same window.
    if (!window || window == subWindow)
        return;
    subWindow = window;
    connect(window, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
        // Focus moves only when the window becomes active, and not while the grid is disabled by
        // an edit begun elsewhere.
        if ((now & Qt::WindowActive) && !(before & Qt::WindowActive) && grdLeden->isEnabled())
            grdLeden->setFocus();
    });
}
