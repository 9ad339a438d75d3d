#pragma once

#include <QDialog>

class ClientDataset;
class DatasetTableModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;
class TdmLeden;

// How the club's extra fields or the federation's fields are shown: a grid
// of the definitions, where the description, the length, the decimals and
// whether the field is shown can be changed. Rows are neither added nor
// removed here.
class TVeldenDlg : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { ExtraFields, FederationFields };

    TVeldenDlg(Kind kind, TdmLeden &data, QWidget *parent = nullptr);

    QTableView *grid() const { return grdVelden; }
    QToolButton *showButton() const { return btnTonen; }
    QLineEdit *descriptionEdit() const { return edtOmschrijving; }
    QSpinBox *lengthEdit() const { return edtLengte; }
    QSpinBox *decimalsEdit() const { return edtDecimalen; }
    QPushButton *closeButton() const { return btnSluiten; }
    ClientDataset &definitions() const { return dataset; }

    // Shows or hides the field of the current row (also a double click).
    void toggleShown();

private:
    QWidget *makeToolBar();
    void prepareGrid();
    void showCurrentRow();
    bool startEditing();
    void descriptionEdited();
    void lengthEdited(int value);
    void decimalsEdited(int value);
    void closeWindow();
    void applyToMemberDatasets();

    Kind kind;
    TdmLeden &data;
    ClientDataset &dataset;
    DatasetTableModel *model = nullptr;
    bool showingRow = false;

    QToolButton *btnTonen = nullptr;
    QTableView *grdVelden = nullptr;
    QLineEdit *edtOmschrijving = nullptr;
    QLabel *lblLengte = nullptr;
    QSpinBox *edtLengte = nullptr;
    QLabel *lblDecimalen = nullptr;
    QSpinBox *edtDecimalen = nullptr;
    QPushButton *btnSluiten = nullptr;
};

// "Extra velden": the club's own member fields.
class TExtraVelden : public TVeldenDlg
{
    Q_OBJECT

public:
    explicit TExtraVelden(TdmLeden &data, QWidget *parent = nullptr)
        : TVeldenDlg(Kind::ExtraFields, data, parent)
    {}
};

// "Bonds velden": the federation's member fields.
class TBondsVelden : public TVeldenDlg
{
    Q_OBJECT

public:
    explicit TBondsVelden(TdmLeden &data, QWidget *parent = nullptr)
        : TVeldenDlg(Kind::FederationFields, data, parent)
    {}
};
