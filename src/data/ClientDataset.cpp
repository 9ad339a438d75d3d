/*
 * Holds the result rows of a SQL query in memory and serves navigation, editing, sorting,
 * filtering and searching over them without writing back to the database. fetch runs the query
 * into a RowStore whose calculated columns come after the query's own. load installs that store,
 * checks the index and filter, and builds two lists of physical row numbers: sortedRows holds
 * every row in index order, and visibleRows holds the subset that passes the filter, whose
 * positions are what callers see. Edits go to a one-row buffer and reach the store only at post,
 * and a one-row probe holds searched values so that searches use the index comparator. rowIds
 * gives each physical row an ascending id that serves as its bookmark.
 */
#include "ClientDataset.h"

#include "shared/Connection.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// Keeps what defines the data (name, type, size, scale, required, calculated) from base and takes
// everything else, such as label and width, from look, so a stored presentation cannot change a
// column's type or size.
FieldInfo withPresentation(const FieldInfo &base, const FieldInfo &look)
{
    FieldInfo result = look;
    result.name = base.name;
    result.type = base.type;
    result.size = base.size;
    result.scale = base.scale;
    result.required = base.required;
    result.calculated = base.calculated;
    return result;
}

FieldInfo fieldFromQuery(const QSqlField &column, int bytesPerCharacter)
{
    FieldInfo field;
    field.name = column.name();
    field.required = column.requiredStatus() == QSqlField::Required;
    const int precision = column.precision();
    switch (column.metaType().id()) {
    case QMetaType::QString:
        field.type = FieldType::Text;
        // The driver reports a string column's length in bytes, so with four bytes per character a
        // length of 400 gives a size of 100 characters, and with one byte it stays 400.
        field.size = int(column.length()) / bytesPerCharacter;
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        field.type = FieldType::Integer;
        // The reported length picks one of three sizes: a length of 8 gives 18, a length of 4
        // gives 9, and a length of 2 or less gives 4.
        field.size = int(column.length()) > 4 ? 18 : (column.length() > 2 ? 9 : 4);
        break;
    case QMetaType::Double:
        // NUMERIC and DECIMAL report their scale as precision.
        field.type = precision > 0 ? FieldType::Decimal : FieldType::Float;
        field.size = int(column.length());
        field.scale = precision;
        break;
    case QMetaType::QDate:
        field.type = FieldType::Date;
        break;
    case QMetaType::QTime:
        field.type = FieldType::Time;
        break;
    case QMetaType::QDateTime:
        field.type = FieldType::DateTime;
        break;
    case QMetaType::Bool:
        field.type = FieldType::Boolean;
        break;
    default:
        // A text blob reports its character set as precision.
        field.type = precision > 0 ? FieldType::Text : FieldType::Bytes;
        break;
    }
    // Only a decimal with exactly two digits of scale is marked as an amount; a Decimal with scale
    // 3 or a Float never is.
    field.amount = field.type == FieldType::Decimal && field.scale == 2;
    field.displayLabel = field.name;
    field.displayWidth = DefaultDisplayWidth(field);
    return field;
}

} // namespace

QVariant RowReader::value(int field) const
{
    // A negative index, which fieldIndex returns for an unknown name, reads as an invalid
    // QVariant, so isNull is also true for a field that does not exist.
    return field < 0 ? QVariant() : rows.value(row, field);
}

QVariant RowReader::value(const QString &fieldName) const
{
    return value(dataset.fieldIndex(fieldName));
}

bool RowReader::isNull(const QString &fieldName) const
{
    return !value(fieldName).isValid();
}

ClientDataset::ClientDataset(const QString &name, QObject *parent)
    : QObject(parent)
    , datasetName(name)
{}

ClientDataset::~ClientDataset() = default;

void ClientDataset::setQuery(const QString &text, const QVariantList &values)
{
    // Stored only; the query runs at the next open or refresh.
    sql = text;
    sqlValues = values;
}

bool ClientDataset::open()
{
    // A failed fetch leaves the dataset closed, because the old rows are discarded before the
    // query runs.
    close();
    RowStore fetched;
    std::vector<qint64> ids;
    if (!fetch(fetched, ids))
        return false;
    return load(std::move(fetched), std::move(ids));
}

bool ClientDataset::openEmpty(const FieldList &fields)
{
    close();
    // The calculated fields go after the given fields, the same layout fetch builds, because
    // calculate expects them to be the last columns.
    FieldList all = fields;
    for (const CalculatedField &calculated : calculatedFields) {
        all.append(calculated.info);
        all.last().calculated = true;
    }
    applyPresentation(all);
    // load can still fail here when the index or filter set beforehand names fields that these
    // fields lack.
    return load(RowStore(all), {});
}

bool ClientDataset::fetch(RowStore &fetched, std::vector<qint64> &ids)
{
    // A connection set with setConnection wins over the default one, and errorText is set whenever
    // this returns false.
    Connection *connection = conn ? conn : Connection::defaultConnection();
    if (!connection || !connection->isOpen()) {
        errorText = QStringLiteral("Er is geen verbinding met de database.");
        return false;
    }
    QSqlQuery query = connection->query();
    // Rows are read once, front to back, and copied into the store, so the query never needs to
    // scroll back.
    query.setForwardOnly(true);
    if (!query.prepare(sql)) {
        errorText = query.lastError().text();
        return false;
    }
    // Values are bound by position, in the order the placeholders appear in the SQL text.
    for (const QVariant &value : sqlValues)
        query.addBindValue(value);
    if (!query.exec()) {
        errorText = query.lastError().text();
        return false;
    }
    const QSqlRecord record = query.record();
    const int bytesPerCharacter =
        connection->params().charset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0 ? 4 : 1;
    FieldList fields;
    for (int column = 0; column < record.count(); ++column)
        fields.append(fieldFromQuery(record.field(column), bytesPerCharacter));
    // Only the first queryFieldCount columns are filled from the query; load computes the
    // calculated columns that follow.
    const int queryFieldCount = int(fields.size());
    for (const CalculatedField &calculated : calculatedFields) {
        fields.append(calculated.info);
        fields.last().calculated = true;
    }
    applyPresentation(fields);
    fetched = RowStore(fields);
    while (query.next()) {
        const int row = fetched.appendRow();
        for (int column = 0; column < queryFieldCount; ++column)
            fetched.setFetchedValue(row, column, query.value(column));
    }
    // next() also returns false when reading fails, so the error is checked after the loop to tell
    // a failure from the end of the rows.
    if (query.lastError().isValid()) {
        errorText = query.lastError().text();
        return false;
    }
    // Ids keep rising across fetches, so a bookmark taken before a refresh matches no row
    // afterwards.
    ids.resize(fetched.rowCount());
    for (qint64 &id : ids)
        id = nextRowId++;
    return true;
}

bool ClientDataset::load(RowStore fetched, std::vector<qint64> ids)
{
    // The old store is kept until the new index and filter are checked, so a failure restores it
    // together with its name index.
    RowStore previous = std::move(store);
    store = std::move(fetched);
    rebuildNameIndex();
    QString error;
    if (!prepareIndexAndFilter(&error)) {
        errorText = error;
        store = std::move(previous);
        rebuildNameIndex();
        return false;
    }
    // rowIds is assigned only after the checks pass, so on failure it still matches the restored
    // store.
    rowIds = std::move(ids);
    for (int row = 0; row < store.rowCount(); ++row)
        calculate(store, row);
    // buffer and probe get the same fields as the store, so copyCell and the index comparator can
    // treat them as rows of the store.
    buffer = RowStore(store.fields());
    buffer.appendRow();
    probe = RowStore(store.fields());
    probe.appendRow();
    // A key field set with setKeyField is kept; RECORD_ID is used only when none is set.
    if (keyFieldName.isEmpty() && hasField(QStringLiteral("RECORD_ID")))
        keyFieldName = QStringLiteral("RECORD_ID");
    notifyReset([this] {
        currentState = DatasetState::Browse;
        modified = false;
        rebuildOrder();
        currentPosition = visibleRows.empty() ? -1 : 0;
        atBof = true;
        atEof = visibleRows.empty();
    });
    emit stateChanged(currentState);
    emit currentChanged(currentPosition);
    return true;
}

bool ClientDataset::refresh()
{
    if (!isOpen())
        return open();
    if (!checkBrowseMode())
        return false;
    const int key = keyFieldName.isEmpty() ? -1 : fieldIndex(keyFieldName);
    // The current row's key value is read before the fetch replaces the store, so the row can be
    // found again afterwards.
    const QVariant keyValue = key >= 0 && currentPosition >= 0 ? store.value(currentRow(), key) : QVariant();
    const int oldPosition = currentPosition;
    RowStore fetched;
    std::vector<qint64> ids;
    // Without a query there is nothing to fetch, so refresh returns true and keeps the rows, which
    // suits a dataset opened with openEmpty.
    if (sql.isEmpty() || !fetch(fetched, ids))
        return sql.isEmpty();
    // A different field count means the old index, filter and calculated column positions may no
    // longer fit, so the dataset is reopened from the fetched rows instead.
    if (fetched.fields().size() != store.fields().size()) {
        close();
        return load(std::move(fetched), std::move(ids));
    }
    notifyReset([&] {
        store = std::move(fetched);
        rowIds = std::move(ids);
        for (int row = 0; row < store.rowCount(); ++row)
            calculate(store, row);
        rebuildOrder();
        // The old position is clamped first: with 10 rows before and 4 now, a position of 7
        // becomes 3, and it stays there unless the key value is found below.
        currentPosition = std::min(oldPosition, recordCount() - 1);
        if (keyValue.isValid()) {
            // A linear scan, because the key field need not be in the index.
            for (int position = 0; position < recordCount(); ++position) {
                if (store.value(visibleRows[position], key) == keyValue) {
                    currentPosition = position;
                    break;
                }
            }
        }
        atBof = atEof = visibleRows.empty();
    });
    emit currentChanged(currentPosition);
    return true;
}

void ClientDataset::close()
{
    if (!isOpen())
        return;
    // The fields stay as they were, so fieldIndex and field() still answer after closing; only
    // rows and orders are cleared.
    notifyReset([this] {
        currentState = DatasetState::Inactive;
        modified = false;
        store.clearRows();
        rowIds.clear();
        sortedRows.clear();
        visibleRows.clear();
        // With visibleRows empty, the index's search keys are rebuilt to nothing.
        index.rebuildSearchKeys(store, visibleRows);
        currentPosition = -1;
        atBof = atEof = true;
    });
    emit stateChanged(currentState);
}

void ClientDataset::addCalculatedField(const FieldInfo &info, const Calculation &calculation)
{
    // The field takes effect at the next open or openEmpty, which append it after the other
    // fields.
    calculatedFields.append({info, calculation});
}

int ClientDataset::fieldIndex(const QString &name) const
{
    // Names are stored uppercased, so lookup ignores case; when a query returns two columns with
    // the same name, the later column's index is the one found.
    return fieldByName.value(name.toUpper(), -1);
}

FieldInfo ClientDataset::field(const QString &name) const
{
    const int index = fieldIndex(name);
    return index < 0 ? FieldInfo() : store.fields()[index];
}

void ClientDataset::setFieldInfo(const FieldInfo &info)
{
    // Stored by uppercased name even when no such field exists yet, so applyPresentation applies
    // it at every later open.
    presentation.insert(info.name.toUpper(), info);
    const int index = fieldIndex(info.name);
    if (index < 0)
        return;
    store.setFieldInfo(index, withPresentation(store.fields()[index], info));
    // The buffer gets the same info so that an edit in progress sees the new presentation.
    buffer.setFieldInfo(index, store.fields()[index]);
    if (!controlsDisabled)
        emit fieldsChanged();
}

void ClientDataset::applyPresentation(FieldList &fields) const
{
    for (FieldInfo &field : fields) {
        const auto look = presentation.constFind(field.name.toUpper());
        if (look != presentation.constEnd())
            field = withPresentation(field, *look);
    }
}

void ClientDataset::rebuildNameIndex()
{
    fieldByName.clear();
    for (int field = 0; field < store.fieldCount(); ++field)
        fieldByName.insert(store.fields()[field].name.toUpper(), field);
}

bool ClientDataset::prepareIndexAndFilter(QString *error)
{
    // Both the index and the filter are checked before either is applied, so a failure in either
    // leaves the current index and compiled filter unchanged.
    const std::optional<std::vector<IndexKey>> keys = DatasetIndex::parse(indexText, fieldByName, error);
    if (!keys)
        return false;
    const std::optional<Condition> condition = Condition::compile(filterText, store.fields(), error);
    if (!condition)
        return false;
    index.setKeys(*keys);
    compiledFilter = *condition;
    return true;
}

// --- Order -----------------------------------------------------------------

void ClientDataset::sortRows()
{
    sortedRows = index.sortedRows(store);
}

void ClientDataset::filterRows()
{
    // With filtering off, a compiled filter is kept but ignored, and every sorted row is visible.
    if (!filtering || compiledFilter.isEmpty()) {
        visibleRows = sortedRows;
    } else {
        visibleRows.clear();
        visibleRows.reserve(sortedRows.size());
        for (int row : sortedRows)
            if (compiledFilter.matches(store, row))
                visibleRows.push_back(row);
    }
    // Runs after every rebuild of visibleRows, so the index's search keys follow the visible
    // order; writeAndPlace and remove update them one row at a time with moveSearchKey instead.
    index.rebuildSearchKeys(store, visibleRows);
}

int ClientDataset::lowerBound(const RowStore &probe, int keyCount) const
{
    return index.lowerBound(store, visibleRows, probe, keyCount);
}

void ClientDataset::rebuildOrder()
{
    // Sorting must come first: filterRows builds visibleRows from sortedRows and keeps their
    // order.
    sortRows();
    filterRows();
}

bool ClientDataset::passesFilter(const RowStore &rows, int row) const
{
    return !filtering || compiledFilter.matches(rows, row);
}

void ClientDataset::dropRow(int row)
{
    // The row must be in sortedRows, which holds every physical row; it may be missing from
    // visibleRows when filtered out.
    sortedRows.erase(std::find(sortedRows.begin(), sortedRows.end(), row));
    const auto visible = std::find(visibleRows.begin(), visibleRows.end(), row);
    if (visible != visibleRows.end())
        visibleRows.erase(visible);
}

// Whether the edited row, written back, keeps its position: it still passes
// the filter and still sorts between its neighbours.
bool ClientDataset::keepsPlace(int row) const
{
    if (!passesFilter(buffer, 0) || currentPosition < 0)
        return false;
    const auto bufferBefore = [this, row](int other) {
        const int comparison = index.compare(buffer, 0, store, other);
        // Equal keys are ordered by physical row number, the order a stable sort leaves them in,
        // so an unchanged key keeps its place.
        return comparison != 0 ? comparison < 0 : row < other;
    };
    const auto sorted = std::find(sortedRows.begin(), sortedRows.end(), row);
    // Only the neighbours in sortedRows are checked, because if the row sorts between them it also
    // sorts between its visible neighbours.
    if (sorted != sortedRows.begin() && bufferBefore(*(sorted - 1)))
        return false;
    return sorted + 1 == sortedRows.end() || bufferBefore(*(sorted + 1));
}

// --- Navigation ------------------------------------------------------------

int ClientDataset::currentRow() const
{
    // Maps a visible position to its physical row in the store; -1 means no current row.
    return currentPosition < 0 ? -1 : visibleRows[currentPosition];
}

bool ClientDataset::checkBrowseMode()
{
    // A refused post returns false, so the navigation that called this does not happen and the row
    // stays in edit.
    if (currentState == DatasetState::Edit || currentState == DatasetState::Insert)
        return post();
    return isOpen();
}

void ClientDataset::moveTo(int position)
{
    // Clears bof and eof even when the position does not change; first and last set them again
    // after the move.
    atBof = atEof = false;
    if (position == currentPosition)
        return;
    currentPosition = position;
    if (!controlsDisabled)
        emit currentChanged(position);
}

bool ClientDataset::setPosition(int position)
{
    if (!checkBrowseMode() || position < 0 || position >= recordCount())
        return false;
    moveTo(position);
    return true;
}

bool ClientDataset::first()
{
    if (!checkBrowseMode())
        return false;
    if (isEmpty()) {
        atBof = atEof = true;
        return false;
    }
    moveTo(0);
    atBof = true;
    return true;
}

bool ClientDataset::last()
{
    if (!checkBrowseMode())
        return false;
    if (isEmpty()) {
        atBof = atEof = true;
        return false;
    }
    moveTo(recordCount() - 1);
    atEof = true;
    return true;
}

bool ClientDataset::next()
{
    if (!checkBrowseMode())
        return false;
    // With no rows the position is -1, and -1 + 1 >= 0, so next only sets eof.
    if (currentPosition + 1 >= recordCount()) {
        atEof = true;
        return false;
    }
    moveTo(currentPosition + 1);
    return true;
}

bool ClientDataset::prior()
{
    if (!checkBrowseMode())
        return false;
    if (currentPosition <= 0) {
        atBof = true;
        return false;
    }
    moveTo(currentPosition - 1);
    return true;
}

ClientDataset::Bookmark ClientDataset::bookmark() const
{
    const int row = currentRow();
    return row < 0 ? -1 : rowIds[row];
}

bool ClientDataset::gotoBookmark(Bookmark bookmark)
{
    // rowIds is ascending because ids are handed out in increasing order and only ever appended or
    // erased, so a binary search finds the physical row.
    const auto id = std::lower_bound(rowIds.begin(), rowIds.end(), bookmark);
    if (id == rowIds.end() || *id != bookmark)
        return false;
    const int row = int(id - rowIds.begin());
    const auto visible = std::find(visibleRows.begin(), visibleRows.end(), row);
    // A row hidden by the filter still has its bookmark but cannot be reached.
    if (visible == visibleRows.end())
        return false;
    return setPosition(int(visible - visibleRows.begin()));
}

// --- Values ----------------------------------------------------------------

bool ClientDataset::isEditing() const
{
    return currentState == DatasetState::Edit || currentState == DatasetState::Insert;
}

QVariant ClientDataset::value(int field) const
{
    if (field < 0 || field >= fieldCount())
        return QVariant();
    // Both Edit and Insert read from the buffer, so during insert() the new row's values show even
    // though it has no position.
    if (isEditing())
        return buffer.value(0, field);
    return currentPosition < 0 ? QVariant() : store.value(currentRow(), field);
}

QVariant ClientDataset::value(const QString &fieldName) const
{
    return value(fieldIndex(fieldName));
}

QVariant ClientDataset::oldValue(int field) const
{
    if (field < 0 || field >= fieldCount() || currentState == DatasetState::Insert || currentPosition < 0)
        return QVariant();
    return store.value(currentRow(), field);
}

QVariant ClientDataset::oldValue(const QString &fieldName) const
{
    return oldValue(fieldIndex(fieldName));
}

QVariant ClientDataset::valueAt(int position, int field) const
{
    if (position < 0 || position >= recordCount() || field < 0 || field >= fieldCount())
        return QVariant();
    // Only Edit shows the buffer at the current position; during Insert the new row has no
    // position, so every position shows stored values.
    if (currentState == DatasetState::Edit && position == currentPosition)
        return buffer.value(0, field);
    return store.value(visibleRows[position], field);
}

bool ClientDataset::setValue(int field, const QVariant &value)
{
    if (!isEditing() || field < 0 || field >= fieldCount() || store.fields()[field].calculated)
        return false;
    // The buffer refuses a value that does not fit the field, and the dataset is then left
    // unmodified.
    if (!buffer.setValue(0, field, value))
        return false;
    modified = true;
    // Calculated fields are recomputed after each change so reads during the edit see current
    // results.
    calculate(buffer, 0);
    if (currentState == DatasetState::Edit)
        notifyRowChanged(currentPosition);
    return true;
}

bool ClientDataset::setValue(const QString &fieldName, const QVariant &value)
{
    return setValue(fieldIndex(fieldName), value);
}

void ClientDataset::calculate(RowStore &rows, int row) const
{
    // The calculated fields are the last columns: with 5 query fields and 2 calculated ones the
    // store has 7, so they sit at 5 and 6.
    const int first = store.fieldCount() - int(calculatedFields.size());
    // The reader reads from rows, so for the buffer the calculation sees the edited values rather
    // than the stored ones.
    for (int i = 0; i < calculatedFields.size(); ++i)
        rows.setValue(row, first + i, calculatedFields[i].calculation(RowReader(*this, rows, row)));
}

// --- Editing ---------------------------------------------------------------

void ClientDataset::setState(DatasetState state)
{
    if (state == currentState)
        return;
    currentState = state;
    emit stateChanged(state);
}

bool ClientDataset::edit()
{
    if (isEditing())
        return true;
    if (!isOpen() || currentPosition < 0)
        return false;
    const int row = currentRow();
    // The store stays untouched until post, so cancel only needs to leave the Edit state to
    // discard the edit.
    for (int field = 0; field < fieldCount(); ++field)
        buffer.copyCell(0, field, store, row);
    modified = false;
    setState(DatasetState::Edit);
    return true;
}

bool ClientDataset::insert()
{
    // A pending edit is posted first, so a refused post also refuses the insert.
    if (!checkBrowseMode())
        return false;
    for (int field = 0; field < fieldCount(); ++field)
        buffer.setNull(0, field);
    // Calculated fields are computed from an all-null row before onNewRecord fills defaults, and
    // setValue recomputes them as the hook sets values.
    calculate(buffer, 0);
    modified = false;
    setState(DatasetState::Insert);
    if (onNewRecord)
        onNewRecord(*this);
    return true;
}

bool ClientDataset::post()
{
    if (!isEditing())
        return false;
    if (beforePost && !beforePost(*this))
        return false;
    // The before-post hook may cancel the edit itself, which leaves nothing to post.
    if (!isEditing()) // the hook cancelled
        return false;
    const bool inserting = currentState == DatasetState::Insert;
    const int row = inserting ? -1 : currentRow();
    // An inserted row always goes through writeAndPlace, since it has no place yet; an edited row
    // that keeps its place is written in place and reported as a single changed row.
    if (!inserting && keepsPlace(row)) {
        for (int field = 0; field < fieldCount(); ++field)
            store.copyCell(row, field, buffer, 0);
        modified = false;
        setState(DatasetState::Browse);
        notifyRowChanged(currentPosition);
    } else {
        writeAndPlace(row);
    }
    if (afterPost)
        afterPost(*this);
    return true;
}

// Writes the buffer into the store and moves the row to where the index
// and the filter now put it, telling the views which row went where.
void ClientDataset::writeAndPlace(int row)
{
    const bool inserting = row < 0;
    if (inserting) {
        // A new row is appended at the end of the store and gets the next id, keeping rowIds
        // ascending and parallel to the store.
        row = store.appendRow();
        rowIds.push_back(nextRowId++);
    }
    for (int field = 0; field < fieldCount(); ++field)
        store.copyCell(row, field, buffer, 0);
    const int from = inserting ? -1 : currentPosition;
    const auto less = [this](int a, int b) { return index.less(store, a, b); };
    if (!inserting)
        sortedRows.erase(std::find(sortedRows.begin(), sortedRows.end(), row));
    sortedRows.insert(std::lower_bound(sortedRows.begin(), sortedRows.end(), row, less), row);
    // The new position counts the visible rows without this one.
    const auto without = [&](int position) { return position >= from && from >= 0 ? position + 1 : position; };
    int to = -1;
    if (passesFilter(store, row)) {
        int low = 0;
        int high = recordCount() - (from >= 0 ? 1 : 0);
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (index.less(store, visibleRows[without(middle)], row))
                low = middle + 1;
            else
                high = middle;
        }
        to = low;
    }
    const bool signalling = !controlsDisabled;
    if (signalling) {
        // The about-to signals go out before visibleRows changes, so views can still read the old
        // layout.
        if (from >= 0 && to >= 0 && from != to)
            emit rowAboutToMove(from, to);
        else if (from >= 0 && to < 0)
            emit rowAboutToBeRemoved(from);
        else if (from < 0 && to >= 0)
            emit rowAboutToBeInserted(to);
    }
    if (from >= 0)
        visibleRows.erase(visibleRows.begin() + from);
    if (to >= 0)
        visibleRows.insert(visibleRows.begin() + to, row);
    index.moveSearchKey(store, from, to, row);
    // A row that leaves the filter leaves the cursor near its old place: with currentPosition 3
    // and 3 rows left it becomes 2, and with none left it becomes -1.
    currentPosition = to >= 0 ? to : std::min(std::max(currentPosition, 0), recordCount() - 1);
    atBof = atEof = false;
    modified = false;
    // The state is set directly rather than with setState, so stateChanged is sent below, after
    // the rows are placed, even while controls are disabled.
    currentState = DatasetState::Browse;
    if (signalling) {
        if (from >= 0 && to >= 0 && from != to) {
            emit rowMoved(from, to);
            // A moved row has also changed content, so views get both signals.
            emit rowChanged(to);
        } else if (from >= 0 && to < 0)
            emit rowRemoved(from);
        else if (from < 0 && to >= 0)
            emit rowInserted(to);
        else if (from >= 0)
            emit rowChanged(from);
    }
    emit stateChanged(currentState);
    if (signalling)
        emit currentChanged(currentPosition);
}

void ClientDataset::cancel()
{
    if (!isEditing())
        return;
    const bool wasEditing = currentState == DatasetState::Edit;
    modified = false;
    setState(DatasetState::Browse);
    // The views redraw the row with its stored values; a cancelled insert has no row to redraw.
    if (wasEditing)
        notifyRowChanged(currentPosition);
}

bool ClientDataset::remove()
{
    if (currentState == DatasetState::Insert) {
        // cancel discards the buffered row, which was never added to the store.
        cancel(); // the new row was never added: nothing to delete
        return true;
    }
    // Unlike moving, deleting does not post an edit in progress: it discards it.
    cancel();
    if (!isOpen() || currentPosition < 0)
        return false;
    if (beforeDelete && !beforeDelete(*this))
        return false;
    const int row = currentRow();
    const int position = currentPosition;
    if (!controlsDisabled)
        emit rowAboutToBeRemoved(position);
    // The positions are removed while physical row numbers are still valid, and the search key is
    // moved before the store row goes, so the index can still read it.
    dropRow(row);
    index.moveSearchKey(store, position, -1, row);
    store.removeRow(row);
    // rowIds is erased at the same physical index, so it stays parallel to the store and stays
    // ascending.
    rowIds.erase(rowIds.begin() + row);
    // Every physical row above the removed one moves down by one, so both orders are renumbered to
    // match the store.
    for (int &other : sortedRows)
        other -= other > row ? 1 : 0;
    for (int &other : visibleRows)
        other -= other > row ? 1 : 0;
    currentPosition = std::min(currentPosition, recordCount() - 1);
    atBof = atEof = visibleRows.empty();
    if (!controlsDisabled) {
        emit rowRemoved(position);
        emit currentChanged(currentPosition);
    }
    if (afterDelete)
        afterDelete(*this);
    return true;
}

// --- Index and search --------------------------------------------------------

bool ClientDataset::setIndexFieldNames(const QString &names)
{
    if (!isOpen()) {
        // Stored unchecked; prepareIndexAndFilter checks it at the next open and makes that open
        // fail when a field is unknown.
        indexText = names;
        return true;
    }
    QString error;
    // Parsed before any edit is posted, so an unknown field leaves both the index and the edit
    // untouched.
    const std::optional<std::vector<IndexKey>> keys = DatasetIndex::parse(names, fieldByName, &error);
    if (!keys) {
        errorText = error;
        return false;
    }
    if (!checkBrowseMode())
        return false;
    const int row = currentRow();
    notifyReset([&] {
        indexText = names;
        index.setKeys(*keys);
        rebuildOrder();
        // The current row is found again by its physical row number, which sorting does not
        // change.
        const auto visible = std::find(visibleRows.begin(), visibleRows.end(), row);
        currentPosition = visible == visibleRows.end() ? -1 : int(visible - visibleRows.begin());
    });
    if (!controlsDisabled)
        emit currentChanged(currentPosition);
    return true;
}

// Puts the searched values into the one-row probe, so that searching
// compares them with the same comparator as sorting.
bool ClientDataset::fillProbe(const std::vector<int> &fields, const QVariantList &values)
{
    // Callers pass as many values as fields, and fields[i] gets values[i]; the first value that
    // does not fit stops the fill.
    for (size_t i = 0; i < fields.size(); ++i)
        if (!probe.setValue(0, fields[i], values[qsizetype(i)]))
            return false;
    return true;
}

bool ClientDataset::findNearest(const QVariantList &values)
{
    // The values match the leading index keys in order, so there may be fewer values than keys but
    // not more.
    const int keyCount = int(values.size());
    if (!isOpen() || keyCount == 0 || keyCount > int(index.keys().size()) || !checkBrowseMode())
        return false;
    std::vector<int> fields;
    for (int i = 0; i < keyCount; ++i)
        fields.push_back(index.keys()[size_t(i)].field);
    if (!fillProbe(fields, values) || isEmpty())
        return false;
    const int found = lowerBound(probe, keyCount);
    // lowerBound returns recordCount when every row sorts before the values; with 10 rows that
    // lands on position 9.
    moveTo(found == recordCount() ? recordCount() - 1 : found);
    return true;
}

bool ClientDataset::rowMatches(int row, const std::vector<int> &fields, const RowStore &probe,
                               const LocateOptions &options) const
{
    for (int field : fields) {
        const bool text = store.fields()[field].type == FieldType::Text;
        // A null searched value falls through to the exact comparison below, so with partialKey it
        // still matches only null rows.
        if (text && options.partialKey && !probe.isNull(0, field)) {
            if (store.isNull(row, field))
                return false;
            // Sensitivity comes from the options alone, not from the index key.
            const Qt::CaseSensitivity sensitivity = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            if (!store.text(row, field).startsWith(probe.text(0, field), sensitivity))
                return false;
        } else if (CompareCells(store, row, probe, 0, field, text && options.caseInsensitive) != 0) {
            return false;
        }
    }
    return true;
}

bool ClientDataset::locate(const QString &fieldNames, const QVariantList &values, LocateOptions options)
{
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    // Names are split on ';' with empty parts dropped, and there must be exactly one value per
    // name.
    if (!isOpen() || names.isEmpty() || names.size() != values.size() || !checkBrowseMode())
        return false;
    std::vector<int> fields;
    for (const QString &name : names) {
        fields.push_back(fieldIndex(name.trimmed()));
        if (fields.back() < 0)
            return false;
    }
    if (!fillProbe(fields, values))
        return false;
    const std::optional<int> position =
        leadsIndex(fields, options) ? binaryLocate(fields, probe, options) : scanLocate(fields, probe, options);
    if (!position)
        return false;
    moveTo(*position);
    return true;
}

// Whether the fields are the leading keys of the index, compared the way the
// index compares them, so that their matches lie together in index order.
bool ClientDataset::leadsIndex(const std::vector<int> &fields, const LocateOptions &options) const
{
    const std::vector<IndexKey> &indexKeys = index.keys();
    // A prefix match keeps matching rows together only for the first key: with two fields, rows
    // whose first field starts with the value can hold any second value between them.
    if (fields.size() > indexKeys.size() || (options.partialKey && fields.size() > 1))
        return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        const IndexKey &key = indexKeys[i];
        if (key.field != fields[i])
            return false;
        const bool text = store.fields()[key.field].type == FieldType::Text;
        // A binary search is only valid when matching compares text the way the index does, so
        // case sensitivity must agree, and a descending key does not keep prefix matches together.
        if (text && (key.caseInsensitive != options.caseInsensitive || (options.partialKey && key.descending)))
            return false;
    }
    return true;
}

std::optional<int> ClientDataset::binaryLocate(const std::vector<int> &fields, const RowStore &probe,
                                               const LocateOptions &options) const
{
    const int found = lowerBound(probe, int(fields.size()));
    // When the fields lead the index, any matches lie together starting at the lower bound, so
    // checking that one row is enough.
    if (found == recordCount() || !rowMatches(visibleRows[found], fields, probe, options))
        return std::nullopt;
    return found;
}

std::optional<int> ClientDataset::scanLocate(const std::vector<int> &fields, const RowStore &probe,
                                             const LocateOptions &options) const
{
    // Returns the first match in visible index order, the same row binaryLocate would find.
    for (int position = 0; position < recordCount(); ++position)
        if (rowMatches(visibleRows[position], fields, probe, options))
            return position;
    return std::nullopt;
}

// --- Filter ------------------------------------------------------------------

bool ClientDataset::setFilter(const QString &text, QString *error)
{
    if (!isOpen()) {
        // Stored uncompiled; prepareIndexAndFilter compiles it at the next open.
        filterText = text;
        return true;
    }
    QString reason;
    const std::optional<Condition> condition = Condition::compile(text, store.fields(), &reason);
    if (!condition) {
        errorText = reason;
        if (error)
            *error = reason;
        return false;
    }
    if (!checkBrowseMode())
        return false;
    filterText = text;
    compiledFilter = *condition;
    // With filtering off the compiled filter is only stored; the visible rows change once
    // setFiltered(true) is called.
    if (filtering)
        refilter();
    return true;
}

bool ClientDataset::setFiltered(bool on)
{
    if (on == filtering)
        return true;
    // While closed only the flag changes; it applies at the next open.
    if (isOpen() && !checkBrowseMode())
        return false;
    filtering = on;
    if (isOpen())
        refilter();
    return true;
}

void ClientDataset::refilter()
{
    const int row = currentRow();
    notifyReset([&] {
        filterRows();
        const auto visible = std::find(visibleRows.begin(), visibleRows.end(), row);
        // The current row stays current if it still passes; otherwise the cursor goes to the first
        // visible row, or -1 when none pass.
        currentPosition =
            visible != visibleRows.end() ? int(visible - visibleRows.begin()) : (visibleRows.empty() ? -1 : 0);
        atBof = atEof = visibleRows.empty();
    });
    if (!controlsDisabled)
        emit currentChanged(currentPosition);
}

// --- Signals -----------------------------------------------------------------

void ClientDataset::disableControls()
{
    ++controlsDisabled;
}

void ClientDataset::enableControls()
{
    // Calls are counted: only the call that brings the count back to zero acts, and a call at zero
    // does nothing.
    if (controlsDisabled == 0 || --controlsDisabled > 0)
        return;
    // Views missed every signal while disabled, so they get a full reset and the current position.
    emit aboutToReset();
    emit resetDone();
    emit currentChanged(currentPosition);
}

void ClientDataset::notifyReset(const std::function<void()> &change)
{
    if (!controlsDisabled)
        emit aboutToReset();
    // The change always runs; only the signals around it depend on whether controls are disabled.
    change();
    if (!controlsDisabled)
        emit resetDone();
}

void ClientDataset::notifyRowChanged(int position)
{
    // Position -1, no current row, sends nothing.
    if (!controlsDisabled && position >= 0)
        emit rowChanged(position);
}
