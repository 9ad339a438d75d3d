/*
 * Presents a ClientDataset as a flat Qt table. rebuildColumns maps grid columns to the dataset's
 * visible fields. data turns stored values into display and edit text through DisplayText, and
 * setData writes cells back through the dataset's position, edit, setValue and post calls. The
 * constructor forwards each dataset notification to the model's matching begin/end pair, so views
 * see inserts, removals, moves and resets in step with the dataset. While the dataset is in insert
 * state, an extra last row shows its current buffer, which is read and written without positioning
 * the dataset.
 */
#include "DatasetTableModel.h"

#include "ClientDataset.h"

#include "shared/DateRules.h"
#include "shared/Money.h"
#include "shared/NumberRules.h"

namespace {

// Booleans read as themselves; any other value reads true when non-zero, so the -1 of a
// boolean-flagged integer field reads true.
bool isTrue(const QVariant &value)
{
    return value.metaType().id() == QMetaType::Bool ? value.toBool() : value.toLongLong() != 0;
}

} // namespace

QString DisplayText(const FieldInfo &field, const QVariant &value)
{
    if (!value.isValid())
        return QString();
    // A display pattern applies only to numeric fields; a Money value is first turned into its own
    // text, and the pattern is then applied to that text.
    if (!field.displayFormat.isEmpty() && field.isNumeric()) {
        const QString number =
            value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>().toString() : value.toString();
        return FormatDisplayPattern(number, field.displayFormat);
    }
    switch (field.type) {
    case FieldType::Decimal: {
        // Amounts (amount flag and scale 2) get the grouped amount text; other decimals keep their
        // digits and only swap the point for the display separator.
        if (field.amount && field.scale == 2)
            return FormatAmount(value);
        QString text = value.toString();
        return text.replace(u'.', NumberFormat::decimalSeparator);
    }
    case FieldType::Float:
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', NumberFormat::decimalSeparator);
    case FieldType::Date:
        return DateToText(value.toDate());
    case FieldType::DateTime:
        // A date-time shows its date the way dates are shown, followed by hours and minutes;
        // seconds are left out.
        return DateToText(value.toDateTime().date()) + u' ' + value.toDateTime().time().toString(u"hh:mm");
    case FieldType::Time:
        return value.toTime().toString(u"hh:mm");
    case FieldType::Boolean:
        return isTrue(value) ? QStringLiteral("Ja") : QStringLiteral("Nee");
    default:
        return value.toString();
    }
}

DatasetTableModel::DatasetTableModel(ClientDataset *dataset, QObject *parent)
    : QAbstractTableModel(parent)
    , rows(dataset)
{
    rebuildColumns();
    // Each dataset change arrives as an about-to/done signal pair and is mapped onto the model's
    // begin/end calls, so every begin here relies on the dataset emitting the matching done
    // signal.
    connect(rows, &ClientDataset::aboutToReset, this, [this] { beginResetModel(); });
    connect(rows, &ClientDataset::resetDone, this, [this] {
        rebuildColumns();
        endResetModel();
    });
    // A field change can alter which fields are visible, so the column map is rebuilt inside a
    // full reset.
    connect(rows, &ClientDataset::fieldsChanged, this, [this] {
        beginResetModel();
        rebuildColumns();
        endResetModel();
    });
    connect(rows, &ClientDataset::rowAboutToMove, this, [this](int from, int to) {
        // Qt wants the row before which the moved row lands, counted before the move: moving row 2
        // down to 5 passes 6, while moving row 5 up to 2 passes 2.
        beginMoveRows(QModelIndex(), from, from, QModelIndex(), to > from ? to + 1 : to);
    });
    connect(rows, &ClientDataset::rowMoved, this, [this] { endMoveRows(); });
    connect(rows, &ClientDataset::rowAboutToBeRemoved, this,
            [this](int position) { beginRemoveRows(QModelIndex(), position, position); });
    connect(rows, &ClientDataset::rowRemoved, this, [this] { endRemoveRows(); });
    connect(rows, &ClientDataset::rowAboutToBeInserted, this,
            [this](int position) { beginInsertRows(QModelIndex(), position, position); });
    connect(rows, &ClientDataset::rowInserted, this, [this] { endInsertRows(); });
    // Entering or leaving an insert adds or drops the extra row; a posted new
    // row then takes its place in the order.
    connect(rows, &ClientDataset::stateChanged, this, [this](DatasetState state) {
        // Only a change in whether the insert row is shown alters the row count and needs a reset;
        // other state changes are ignored here.
        const bool inserting = state == DatasetState::Insert;
        if (inserting == showsInsertRow)
            return;
        beginResetModel();
        showsInsertRow = inserting;
        endResetModel();
    });
    connect(rows, &ClientDataset::rowChanged, this, [this](int position) {
        // Reports every visible column of the changed row; positions past the grid's rows are
        // ignored.
        if (position < rowCount() && !columns.isEmpty())
            emit dataChanged(index(position, 0), index(position, int(columns.size()) - 1));
    });
}

void DatasetTableModel::setReadOnly(bool on)
{
    if (on == readOnly)
        return;
    readOnly = on;
    // Editability shows in every cell's flags, so the whole grid is reported changed.
    if (rowCount() > 0 && !columns.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, int(columns.size()) - 1));
}

void DatasetTableModel::rebuildColumns()
{
    // columns lists the indexes of the visible fields in field order: with A visible, B hidden and
    // C visible it becomes [0, 2], so grid column 1 shows field 2.
    columns.clear();
    for (int field = 0; field < rows->fieldCount(); ++field)
        if (rows->fields()[field].visible)
            columns.append(field);
}

int DatasetTableModel::fieldAt(int column) const
{
    // An out-of-range column gives -1, which data, headerData, flags and setData all treat as no
    // cell.
    return column >= 0 && column < columns.size() ? columns[column] : -1;
}

int DatasetTableModel::columnOf(const QString &fieldName) const
{
    // indexOf gives -1 when the field is not among the visible fields.
    return int(columns.indexOf(rows->fieldIndex(fieldName)));
}

int DatasetTableModel::rowCount(const QModelIndex &parent) const
{
    // The table is flat, so valid parents have no rows; the insert row adds one after the records.
    return parent.isValid() ? 0 : rows->recordCount() + (showsInsertRow ? 1 : 0);
}

int DatasetTableModel::insertRow() const
{
    // The insert row sits just past the last record: with 10 records it is row 10.
    return showsInsertRow ? rows->recordCount() : -1;
}

QVariant DatasetTableModel::cellValue(int row, int field) const
{
    // The insert row reads the dataset's current buffer instead of a stored record, so reading it
    // does not move the dataset.
    return row == insertRow() ? rows->value(field) : rows->valueAt(row, field);
}

int DatasetTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns.size());
}

bool DatasetTableModel::isCheckField(int field) const
{
    const FieldInfo &info = rows->fields()[field];
    return info.boolean || info.type == FieldType::Boolean;
}

bool DatasetTableModel::isEditable(int field) const
{
    const FieldInfo &info = rows->fields()[field];
    return !readOnly && !info.readOnly && !info.calculated;
}

QVariant DatasetTableModel::data(const QModelIndex &index, int role) const
{
    const int field = fieldAt(index.column());
    if (field < 0 || index.row() >= rowCount())
        return QVariant();
    const FieldInfo &info = rows->fields()[field];
    const QVariant value = cellValue(index.row(), field);
    switch (role) {
    case Qt::DisplayRole:
        // Check fields show no text, so the check mark stands alone.
        return isCheckField(field) ? QVariant() : QVariant(DisplayText(info, value));
    case Qt::EditRole:
        // Numbers and dates are typed the Dutch way, as they are shown.
        if (info.type == FieldType::Decimal || info.type == FieldType::Float || info.type == FieldType::Date)
            return DisplayText(info, value);
        return value;
    case Qt::CheckStateRole:
        if (!isCheckField(field))
            return QVariant();
        // A null check field shows as unchecked.
        return value.isValid() && isTrue(value) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (info.isNumeric())
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DatasetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int field = fieldAt(section);
    return field < 0 ? QVariant() : QVariant(rows->fields()[field].displayLabel);
}

Qt::ItemFlags DatasetTableModel::flags(const QModelIndex &index) const
{
    const int field = fieldAt(index.column());
    if (field < 0)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (isEditable(field))
        flags |= isCheckField(field) ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return flags;
}

bool DatasetTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int field = fieldAt(index.column());
    if (field < 0 || index.row() >= rowCount() || !isEditable(field))
        return false;
    QVariant stored = value;
    // A check mark is stored in the field's own form: true or false for Boolean fields, and -1 or
    // 0 for integer fields flagged as boolean. Typed text on a check field, and any role other
    // than edit or check state, is refused.
    if (role == Qt::CheckStateRole && isCheckField(field)) {
        const bool checked = value.toInt() == Qt::Checked;
        stored = rows->fields()[field].type == FieldType::Boolean ? QVariant(checked) : QVariant(checked ? -1 : 0);
    } else if (role != Qt::EditRole || isCheckField(field)) {
        return false;
    }
    // A cell of the insert row goes straight into the dataset's insert buffer, without positioning
    // or posting, and the whole row is reported changed.
    if (index.row() == insertRow()) {
        if (!rows->setValue(field, stored))
            return false;
        emit dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1));
        return true;
    }
    // Other rows are edited in place: the dataset is moved only when it sits on another row, and
    // the row is then put in edit.
    if (rows->position() != index.row() && !rows->setPosition(index.row()))
        return false;
    if (!rows->edit())
        return false;
    if (!rows->setValue(field, stored)) {
        // A refused value cancels the edit only when nothing else in the row was changed, so
        // earlier edits of the row survive in RowChange mode.
        if (!rows->isModified())
            rows->cancel();
        return false;
    }
    // In RowChange mode the cell counts as accepted while the row stays in edit; in EachCell mode
    // the result of post decides.
    return postMode == PostMode::RowChange || rows->post();
}
