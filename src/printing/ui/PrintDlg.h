#pragma once

#include "PrintOutput.h"
#include "printing/MemberPrinting.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The print dialog of the member list and the labels: selection,
// definition, options, order and output; OK prints.
class TPrintDlg : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { MemberList = 0, Labels = 1 };

    explicit TPrintDlg(Mode mode, QWidget *parent = nullptr, qint64 memberId = 0);

    QComboBox *selectionCombo() const { return cmbSelectie; }
    QComboBox *definitionCombo() const { return cmbDefinitie; }
    QComboBox *orderCombo() const { return cmbVolgorde; }
    QComboBox *outputCombo() const { return cmbUitvoer; }
    QCheckBox *cellsCheck() const { return chkVakjes; }
    QCheckBox *trialPageCheck() const { return chkProefpagina; }
    QCheckBox *landscapeCheck() const { return chkLandscape; }
    QPushButton *okButton() const { return btnOK; }

    // The options as the dialog now holds them; false, with the reason,
    // when the chosen selection cannot be used.
    bool collectOptions(MemberPrintOptions &options, QString *error) const;
    // The PDF file to write without asking (for tests and scripted use).
    void setPdfFileName(const QString &fileName) { pdfFileName = fileName; }

    void accept() override;

private:
    void fillSelections();
    void fillDefinitions();

    Mode mode;
    qint64 memberId;
    QString pdfFileName;
    QComboBox *cmbSelectie = nullptr;
    QComboBox *cmbDefinitie = nullptr;
    QComboBox *cmbVolgorde = nullptr;
    QLineEdit *edtEigenVolgorde = nullptr;
    QComboBox *cmbUitvoer = nullptr;
    QCheckBox *chkVakjes = nullptr;
    QCheckBox *chkProefpagina = nullptr;
    QCheckBox *chkLandscape = nullptr;
    QSpinBox *spnStart = nullptr;
    QPushButton *btnOK = nullptr;
};
