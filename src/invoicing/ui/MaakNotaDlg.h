#pragma once

#include "invoicing/ContributionRun.h"
#include "selections/SelectionTypes.h"

#include <QDialog>
#include <array>

class ClientDataset;
class Progress;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;
class TAccountCombo;
class TGetSelDlg;
class TdmLeden;

// "Nota's aanmaken": turns a member selection into contribution invoices or
// invoices of a fixed amount. The window gathers the options; the run
// itself (backup, household check, invoices in one transaction) is the
// contribution engine's.
class TMaakNotaDlg : public QDialog
{
    Q_OBJECT

public:
    TMaakNotaDlg(ClientDataset &selectie, TdmLeden &members, Progress *progress, QWidget *parent = nullptr);

    // The options as the controls hold them.
    ContributionRunOptions options() const;
    // The last run's outcome (for the processing list and for tests).
    const ContributionRunResult &lastResult() const { return runResult; }

    QTabBar *tabs() const { return tabBar; }
    QLineEdit *shortEdit() const { return edtKort; }
    QLineEdit *longEdit() const { return edtLang; }
    QDateEdit *dateEdit() const { return edtDatum; }
    QCheckBox *periodBox(int index) const { return cbPeriode[size_t(index)]; }
    QCheckBox *householdBox() const { return cbHuishouden; }
    QComboBox *referenceCombo() const { return cmbReferentie; }
    QCheckBox *listBox() const { return cbVerwerkingslijst; }
    QLineEdit *amountEdit() const { return edtBedrag; }
    QLineEdit *lineEdit() const { return edtDetail; }
    QLineEdit *surchargeEdit() const { return edtToeslag; }
    TAccountCombo *accountCombo(int page) const { return page == 0 ? cmbRekeningContributie : cmbRekeningVast; }
    QPushButton *okButton() const { return btnOK; }
    QLabel *selectionLabel() const { return lblSelectie; }
    // Whether a backup is made before the run (on unless a test says otherwise).
    void setBackupBeforeRun(bool on) { backupBeforeRun = on; }

    void runInvoices();

private:
    QWidget *buildCommonPart();
    QWidget *buildContributionPage();
    QWidget *buildFixedPage();
    void showPage(int index);
    void updateEnabling();
    void chooseSelection();
    void editPeriodDescriptions();
    bool confirmBackup();
    void showProcessingList();

    ClientDataset &selectie;
    TdmLeden &members;
    Progress *progress;
    ContributionRun engine;
    ContributionRunResult runResult;
    SelectionResult chosen;
    bool hasSelection = false;
    bool backupBeforeRun = true;
    TGetSelDlg *picker = nullptr;

    QLabel *lblSelectie = nullptr;
    QLabel *lblLaatste = nullptr;
    QLineEdit *edtKort = nullptr;
    QLineEdit *edtLang = nullptr;
    QDateEdit *edtDatum = nullptr;
    QCheckBox *cbVerwerkingslijst = nullptr;
    QRadioButton *rbScherm = nullptr;
    QRadioButton *rbPrinter = nullptr;
    QCheckBox *cbHuishouden = nullptr;
    QComboBox *cmbReferentie = nullptr;
    QDateEdit *edtLeeftijd = nullptr;
    QDateEdit *edtInschrijf = nullptr;
    QLineEdit *edtToeslag = nullptr;
    std::array<QCheckBox *, 4> cbPeriode{};
    TAccountCombo *cmbRekeningContributie = nullptr;
    TAccountCombo *cmbRekeningVast = nullptr;
    QLineEdit *edtBedrag = nullptr;
    QLineEdit *edtDetail = nullptr;
    QTabBar *tabBar = nullptr;
    QStackedWidget *pages = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
};

// The processing list "VERWERKINGSLIJST NOTA-AANMAAK" on screen: one row per
// invoice line, ordered by name, under the header line of the run.
class TVerwerkingslijstDlg : public QDialog
{
    Q_OBJECT

public:
    TVerwerkingslijstDlg(const ContributionRunResult &result, QWidget *parent = nullptr);
};
