#pragma once

#include "FieldInfo.h"

#include <QAbstractTableModel>
#include <QList>

class ClientDataset;

// A grid's view of a dataset: one column per visible field, headed by its
// display label; amounts as "1.234,50", dates as "dd-mm-yyyy", boolean
// fields as check marks. Edits go through the dataset (edit, set value,
// post), so the dataset's before-post hook decides whether they are saved;
// a refused edit leaves the row in edit. A row being inserted is shown as an
// extra last row until it is posted.
class DatasetTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit DatasetTableModel(ClientDataset *dataset, QObject *parent = nullptr);

    ClientDataset *dataset() const { return rows; }
    // EachCell posts every edited cell at once; RowChange keeps the row in
    // edit until the dataset moves to another row or is posted (a grid that
    // adds rows needs this: a new row is only complete after several cells).
    enum class PostMode { EachCell, RowChange };
    void setPostMode(PostMode mode) { postMode = mode; }
    // The row of the grid where a new row is being inserted, or -1.
    int insertRow() const;

    // A read-only model offers no cell for editing (the grid's edit mode off).
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly; }

    // The field shown in a column, and the column of a field (-1 when hidden).
    int fieldAt(int column) const;
    int columnOf(const QString &fieldName) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void rebuildColumns();
    bool isEditable(int field) const;
    bool isCheckField(int field) const;

    QVariant cellValue(int row, int field) const;

    ClientDataset *rows;
    QList<int> columns;
    bool readOnly = false;
    PostMode postMode = PostMode::EachCell;
    bool showsInsertRow = false;
};

// The text a grid, a report or an export shows for a field's value.
QString DisplayText(const FieldInfo &field, const QVariant &value);
