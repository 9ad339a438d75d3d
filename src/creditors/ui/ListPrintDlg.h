#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;

// The print options of a list: "Uitvoer", "Met vakjes", "Landscape".
class TListPrintDlg : public QDialog
{
    Q_OBJECT

public:
    TListPrintDlg(const QString &caption, bool landscape, QWidget *parent = nullptr);

    QComboBox *cmbUitvoer = nullptr;
    QCheckBox *chkVakjes = nullptr;
    QCheckBox *chkLandscape = nullptr;
};
