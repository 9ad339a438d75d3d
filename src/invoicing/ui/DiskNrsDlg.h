#pragma once

#include "data/ClientDataset.h"

#include <QDialog>

class QTableView;
class TfraFind;

// "Ingelezen bestandsnrs": the numbers and dates of the payment files that
// were processed (DISKNRS), read-only, with a navigator and the find bar on
// DATUM and NR.
class TDiskNrsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit TDiskNrsDlg(QWidget *parent = nullptr);

    ClientDataset &rows() { return DiskNrs; }
    QTableView *grid() const { return grdDiskNrs; }
    TfraFind *findBar() const { return fraFind; }

private:
    ClientDataset DiskNrs;
    QTableView *grdDiskNrs = nullptr;
    TfraFind *fraFind = nullptr;
};
