#pragma once

#include "Condition.h"
#include "DatasetIndex.h"
#include "FieldInfo.h"
#include "RowStore.h"

#include <QHash>
#include <QObject>
#include <QVariant>
#include <functional>
#include <vector>

class Connection;
class ClientDataset;

enum class DatasetState { Inactive, Browse, Edit, Insert };

struct LocateOptions
{
    bool caseInsensitive = false;
    bool partialKey = false; // text fields: the row's value begins with the given one
};

// Read access to one row, for calculated fields.
class RowReader
{
public:
    RowReader(const ClientDataset &dataset, const RowStore &rows, int row)
        : dataset(dataset)
        , rows(rows)
        , row(row)
    {}
    QVariant value(int field) const;
    QVariant value(const QString &fieldName) const;
    bool isNull(const QString &fieldName) const;

private:
    const ClientDataset &dataset;
    const RowStore &rows;
    int row;
};

// The rows of a query, held in memory: navigation, an index (sort order),
// a filter in the condition language, and an edit buffer with old and new
// values. It never writes to the database: its owner does that in the
// before-post and before-delete hooks, usually through stored procedures.
//
// Positions (0..recordCount()-1) count the rows that pass the filter, in
// index order. Moving away from a row that is being edited posts it first;
// when the post is refused the move does not happen.
class ClientDataset : public QObject
{
    Q_OBJECT

public:
    explicit ClientDataset(const QString &name = QString(), QObject *parent = nullptr);
    ~ClientDataset() override;

    QString name() const { return datasetName; }

    // --- Opening ---------------------------------------------------------
    // The query and its bound values; the connection defaults to the
    // default connection when the dataset opens.
    void setQuery(const QString &sql, const QVariantList &values = {});
    QString queryText() const { return sql; }
    QVariantList queryValues() const { return sqlValues; }
    void setConnection(Connection *connection) { conn = connection; }

    // Runs the query and fetches every row. Index and filter set beforehand
    // apply; one that does not fit the fields makes the open fail.
    bool open();
    // Opens with the given fields and no rows: a dataset filled in memory.
    bool openEmpty(const FieldList &fields);
    // Runs the query again, keeping index, filter and, by its key field,
    // the current row.
    bool refresh();
    // Closes, discarding an unsaved edit.
    void close();
    bool isOpen() const { return currentState != DatasetState::Inactive; }
    QString lastError() const { return errorText; }

    // --- Fields ----------------------------------------------------------
    using Calculation = std::function<QVariant(const RowReader &)>;
    // A field computed from the other fields of its row, appended after
    // the query's fields at the next open.
    void addCalculatedField(const FieldInfo &info, const Calculation &calculation);

    const FieldList &fields() const { return store.fields(); }
    int fieldCount() const { return store.fieldCount(); }
    // Index of a field by name, without regard to case; -1 when absent.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    FieldInfo field(const QString &name) const;
    // Sets label, width, mask, visibility, read-only, amount and boolean
    // display of the field of that name; kept across reopening.
    void setFieldInfo(const FieldInfo &info);
    // The field that identifies a row across a refresh; "RECORD_ID" when the
    // query has it, unless set.
    void setKeyField(const QString &name) { keyFieldName = name; }

    // --- Navigation ------------------------------------------------------
    int recordCount() const { return int(visibleRows.size()); }
    bool isEmpty() const { return visibleRows.empty(); }
    int position() const { return currentPosition; }
    bool setPosition(int position);
    bool first();
    bool last();
    bool next();
    bool prior();
    bool bof() const { return atBof; }
    bool eof() const { return atEof; }

    // A bookmark names a row for as long as it exists; -1 is none.
    using Bookmark = qint64;
    Bookmark bookmark() const;
    bool gotoBookmark(Bookmark bookmark);

    // --- Values ----------------------------------------------------------
    // The current row; while editing, the edited values.
    QVariant value(int field) const;
    QVariant value(const QString &fieldName) const;
    bool isNull(const QString &fieldName) const { return !value(fieldName).isValid(); }
    // The value before the edit began (NULL for a row being inserted).
    QVariant oldValue(int field) const;
    QVariant oldValue(const QString &fieldName) const;
    // Any visible row, without moving; the current row shows its edits.
    QVariant valueAt(int position, int field) const;
    // Only while editing or inserting; false when the value does not fit or
    // the field is calculated. Read-only is for grids and dialogs: the owner
    // may still set such a field (a key handed out by a procedure).
    bool setValue(int field, const QVariant &value);
    bool setValue(const QString &fieldName, const QVariant &value);

    // --- Editing ---------------------------------------------------------
    DatasetState state() const { return currentState; }
    // Editing or inserting a row.
    bool isEditing() const;
    bool edit();
    // A new row, not yet in the index; it takes its place when posted.
    bool insert();
    bool post();
    void cancel();
    // Deletes the current row (an unsaved edit is cancelled first); while
    // inserting, only cancels the new row.
    bool remove();
    bool isModified() const { return modified; }

    // Hooks of the owner. A before-hook that returns false refuses: the
    // row stays in edit (post) or in the dataset (delete).
    using Hook = std::function<bool(ClientDataset &)>;
    using Notification = std::function<void(ClientDataset &)>;
    void setBeforePost(const Hook &hook) { beforePost = hook; }
    void setAfterPost(const Notification &hook) { afterPost = hook; }
    void setBeforeDelete(const Hook &hook) { beforeDelete = hook; }
    void setAfterDelete(const Notification &hook) { afterDelete = hook; }
    // Fills the defaults of a new row right after insert().
    void setOnNewRecord(const Notification &hook) { onNewRecord = hook; }

    // --- Index and search ------------------------------------------------
    // "NAAM;VOORLETTERS": a stable sort on these fields. A field may be
    // followed by DESC (descending) and, for text, CASE (case counts; by
    // default text sorts without regard to case). Empty: query order.
    // False, leaving the index as it was, when a field does not exist.
    bool setIndexFieldNames(const QString &names);
    QString indexFieldNames() const { return indexText; }
    // Goes to the first row whose leading index keys are at or after the
    // values, or to the last row when every row lies before them. False
    // when there is no index, no row, or a value does not fit its field.
    bool findNearest(const QVariantList &values);
    // Goes to the first row, in index order, whose fields ("A;B") equal the
    // values. Binary search when the fields lead the index, else a scan.
    bool locate(const QString &fieldNames, const QVariantList &values, LocateOptions options = {});

    // --- Filter ----------------------------------------------------------
    // The filter in the condition language. Checked against the fields when
    // open (else at the next open); on error the filter stays as it was.
    bool setFilter(const QString &text, QString *error = nullptr);
    QString filter() const { return filterText; }
    bool setFiltered(bool on);
    bool isFiltered() const { return filtering; }
    // The compiled filter, e.g. for its SQL form.
    const Condition &filterCondition() const { return compiledFilter; }

    // --- Controls ------------------------------------------------------------
    // While disabled (counted), no signals are sent; enabling sends a reset.
    void disableControls();
    void enableControls();

    // --- Raw rows, for engines -------------------------------------------
    const RowStore &rows() const { return store; }
    int physicalRow(int position) const { return visibleRows[position]; }

signals:
    void aboutToReset();
    void resetDone();
    void rowChanged(int position);
    // A posted row moved from one position to another (to counts in the
    // order after the move), left the filter, or was added.
    void rowAboutToMove(int from, int to);
    void rowMoved(int from, int to);
    void rowAboutToBeRemoved(int position);
    void rowRemoved(int position);
    void rowAboutToBeInserted(int position);
    void rowInserted(int position);
    void currentChanged(int position);
    void stateChanged(DatasetState state);
    void fieldsChanged();

private:
    struct CalculatedField
    {
        FieldInfo info;
        Calculation calculation;
    };

    bool fetch(RowStore &fetched, std::vector<qint64> &ids);
    bool load(RowStore fetched, std::vector<qint64> ids);
    void applyPresentation(FieldList &fields) const;
    void rebuildNameIndex();
    bool prepareIndexAndFilter(QString *error);
    void sortRows();
    void filterRows();
    void rebuildOrder();
    void refilter();
    int lowerBound(const RowStore &probe, int keyCount) const;
    bool passesFilter(const RowStore &rows, int row) const;
    bool fillProbe(const std::vector<int> &fields, const QVariantList &values);
    bool rowMatches(int row, const std::vector<int> &fields, const RowStore &probe, const LocateOptions &options) const;
    bool leadsIndex(const std::vector<int> &fields, const LocateOptions &options) const;
    std::optional<int> binaryLocate(const std::vector<int> &fields, const RowStore &probe,
                                    const LocateOptions &options) const;
    std::optional<int> scanLocate(const std::vector<int> &fields, const RowStore &probe,
                                  const LocateOptions &options) const;
    void calculate(RowStore &rows, int row) const;
    int currentRow() const;
    bool checkBrowseMode();
    void moveTo(int position);
    bool keepsPlace(int row) const;
    void writeAndPlace(int row);
    void dropRow(int row);
    void setState(DatasetState state);
    void notifyReset(const std::function<void()> &change);
    void notifyRowChanged(int position);

    QString datasetName;
    Connection *conn = nullptr;
    QString sql;
    QVariantList sqlValues;
    QString errorText;

    RowStore store;
    std::vector<qint64> rowIds;
    qint64 nextRowId = 0;
    QHash<QString, int> fieldByName;
    QHash<QString, FieldInfo> presentation;
    QList<CalculatedField> calculatedFields;
    QString keyFieldName;

    QString indexText;
    DatasetIndex index;
    QString filterText;
    bool filtering = false;
    Condition compiledFilter;

    std::vector<int> sortedRows;  // every row in index order
    std::vector<int> visibleRows; // those that pass the filter
    int currentPosition = -1;
    bool atBof = true;
    bool atEof = true;

    DatasetState currentState = DatasetState::Inactive;
    RowStore buffer; // the row being edited or inserted
    RowStore probe;  // the values searched for
    bool modified = false;

    Hook beforePost;
    Notification afterPost;
    Hook beforeDelete;
    Notification afterDelete;
    Notification onNewRecord;

    int controlsDisabled = 0;
};
