/*
 * Ties a row-selecting table view to its dataset in both directions. The view's currentRowChanged
 * calls followGrid, which moves the dataset. The dataset's currentChanged and the model's reset
 * and row moves call followDataset, which moves the view. The syncing flag, set around
 * followDataset's own view changes, keeps followGrid from sending them back to the dataset.
 */
#include "DatasetGridLink.h"

#include "data/ClientDataset.h"
#include "data/DatasetTableModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

DatasetGridLink::DatasetGridLink(QTableView *view, DatasetTableModel *model)
    : QObject(view)
    , view(view)
    , model(model)
    , dataset(model->dataset())
{
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { followGrid(current.row()); });
    connect(dataset, &ClientDataset::currentChanged, this, &DatasetGridLink::followDataset);
    connect(model, &QAbstractItemModel::modelReset, this, &DatasetGridLink::followDataset);
    connect(model, &QAbstractItemModel::rowsMoved, this, &DatasetGridLink::followDataset);
    followDataset();
}

void DatasetGridLink::followGrid(int row)
{
    // The model's insert row is no dataset position, so selecting it moves nothing.
    if (syncing || row < 0 || row == model->insertRow())
        return;
    // Selecting the current row does nothing, except while inserting, when setPosition is still
    // called.
    if (row == dataset->position() && dataset->state() != DatasetState::Insert)
        return;
    if (!dataset->setPosition(row))
        followDataset(); // the edited row could not be posted: stay on it
}

void DatasetGridLink::followDataset()
{
    // While inserting, the grid follows the model's insert row rather than the dataset position.
    const int row = model->insertRow() >= 0 ? model->insertRow() : dataset->position();
    if (row < 0 || row >= model->rowCount())
        return;
    // The row is shown through a column the user sees: the view neither
    // scrolls to nor rightly shows a cell of a hidden column.
    int column = view->currentIndex().column();
    if (column < 0 || view->isColumnHidden(column)) {
        column = 0;
        const QHeaderView *header = view->horizontalHeader();
        for (int place = 0; place < header->count(); ++place)
            if (!header->isSectionHidden(header->logicalIndex(place))) {
                column = header->logicalIndex(place);
                break;
            }
    }
    const QModelIndex cell = model->index(row, column);
    syncing = true;
    view->setCurrentIndex(cell);
    view->scrollTo(cell);
    syncing = false;
}
