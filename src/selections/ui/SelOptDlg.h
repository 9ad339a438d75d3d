#pragma once

#include "selections/CollectiveFields.h"
#include "selections/SelectionTypes.h"

#include <QDialog>
#include <functional>

class ClientDataset;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TGetSelDlg;
class TdmLeden;

// The modes of "Selectie opties", as the commands pass them.
enum class SelOptMode {
    Mark = 0,
    Count = 1,
    ExportMembers = 2,
    Cancel = 3,
    Change = 4,
    Groups = 5,
    ExportInvoices = 6
};

// "Selectie opties": one operation on every member of the member selection
// (marking, counting, cancelling, exporting members or their invoices, a
// collective change, group composition). The window gathers the choices,
// asks for confirmation and calls the bulk operation; the operation writes
// everything or nothing.
class TSelOptDlg : public QDialog
{
    Q_OBJECT

public:
    TSelOptDlg(SelOptMode mode, TdmLeden &data, ClientDataset &selectie, QWidget *parent = nullptr);
    ~TSelOptDlg() override;

    SelOptMode mode() const { return currentMode; }
    const SelectionResult &memberSelection() const;
    const SelectionResult &invoiceSelection() const;
    TGetSelDlg *picker() const { return selectionPicker; }

    // How the export file is chosen (tests replace it).
    using FileChooser = std::function<QString(QWidget *parent, const QString &filter, const QString &suffix)>;
    void setFileChooser(const FileChooser &chooser) { fileChooser = chooser; }

    QPushButton *okButton() const { return btnOK; }
    QButtonGroup *markGroup() const { return grpMerken; }
    QRadioButton *historyButton() const { return rbHistorie; }
    QLineEdit *dateEdit() const { return edtDatum; }
    QButtonGroup *formatGroup() const { return grpFormaat; }
    QLineEdit *fileNameEdit() const { return edtBestand; }
    QListWidget *availableList() const { return lstBeschikbaar; }
    QListWidget *exportList() const { return lstExport; }
    QListWidget *fieldList() const { return lstVelden; }
    QLineEdit *valueEdit() const { return edtWaarde; }
    QComboBox *valueCombo() const { return cmbWaarde; }
    QGroupBox *valueRadios() const { return rgWaarde; }
    QListWidget *valueList() const { return lstWaarde; }
    QComboBox *groupCombo() const { return cmbGroep; }
    QButtonGroup *groupActions() const { return grpActie; }

    // Moves the selected (or all) fields between the export lists.
    void moveFields(bool toExport, bool all);
    void chooseFile();
    void run();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildMarkPage();
    QWidget *buildCancelPage();
    QWidget *buildExportPage();
    QWidget *buildChangePage();
    QWidget *buildGroupPage();
    void showDescriptions();
    void chooseSelection(SelectionKind kind);
    void updateOk();
    void fieldChosen();
    QString chosenValue() const;
    QWidget *valueControl() const;

    bool runMark();
    bool runCount();
    bool runCancel();
    bool runExport();
    bool runChange();
    bool runGroups();

    SelOptMode currentMode;
    TdmLeden &data;
    ClientDataset &selectie;
    TGetSelDlg *selectionPicker = nullptr;
    QList<CollectiveField> collectiveFields;
    FileChooser fileChooser;

    QLabel *lblLeden = nullptr;
    QLabel *lblNotas = nullptr;
    QStackedWidget *pages = nullptr;
    QButtonGroup *grpMerken = nullptr;
    QRadioButton *rbHistorie = nullptr;
    QLineEdit *edtDatum = nullptr;
    QButtonGroup *grpFormaat = nullptr;
    QLineEdit *edtBestand = nullptr;
    QWidget *pnlVelden = nullptr;
    QWidget *pnlNotas = nullptr;
    QListWidget *lstBeschikbaar = nullptr;
    QListWidget *lstExport = nullptr;
    QListWidget *lstVelden = nullptr;
    QLineEdit *edtWaarde = nullptr;
    QComboBox *cmbWaarde = nullptr;
    QGroupBox *rgWaarde = nullptr;
    QButtonGroup *grpWaarde = nullptr;
    QListWidget *lstWaarde = nullptr;
    QComboBox *cmbGroep = nullptr;
    QButtonGroup *grpActie = nullptr;
    QPushButton *btnOK = nullptr;
};
