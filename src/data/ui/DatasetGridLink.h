#pragma once

#include <QObject>

class ClientDataset;
class DatasetTableModel;
class QTableView;

// Keeps a grid's current row and its dataset's current row together. Moving
// to another row in the grid moves the dataset, which posts an edited row
// first; when that post is refused the grid stays on the edited row. Every
// move of the dataset (a search, navigation, another window) selects its row
// in the grid and scrolls it into view.
class DatasetGridLink : public QObject
{
    Q_OBJECT

public:
    DatasetGridLink(QTableView *view, DatasetTableModel *model);

private:
    void followGrid(int row);
    void followDataset();

    QTableView *view;
    DatasetTableModel *model;
    ClientDataset *dataset;
    bool syncing = false;
};
