#pragma once

#include "invoicing/PaymentFileImport.h"
#include "invoicing/PaymentLists.h"
#include "invoicing/ReceiptBooking.h"

#include <QDialog>
#include <QTableWidget>
#include <functional>

class Connection;
class Progress;
class PrintJob;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TAccountCombo;

// The receipts grid: Tab (without Shift) and Delete are the window's.
class ReceiptGrid : public QTableWidget
{
    Q_OBJECT

public:
    using QTableWidget::QTableWidget;

    // Where Tab goes from the current cell; the window decides.
    std::function<QModelIndex(const QModelIndex &current)> tabHandler;
    std::function<void()> deleteHandler;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// Receipts by payment reference: typed into a grid (mode Typed), or read
// from a bank's file and checked, printed or processed (mode File). The
// window gathers the input; reading, checking and booking are the payment
// engine's.
class TBetaalDlg : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Typed = 0, File = 1 };
    enum Column { KenmerkColumn = 0, BedragColumn = 1, NaamColumn = 2 };

    TBetaalDlg(Mode mode, Connection &connection, Progress *progress = nullptr, QWidget *parent = nullptr);
    ~TBetaalDlg() override;

    // False when the club has no collection account, neither the old number
    // nor an IBAN ("NoLicRekNr" shown): the window is not opened.
    bool canOpen() const { return ready; }

    // How a list is printed; the preview by default. Tests replace it.
    static std::function<bool(PrintJob &, QWidget *)> &printList();

    ReceiptGrid *grid() const { return grdBetalingen; }
    QTableWidget *receiptList() const { return grdOntvangsten; }
    QLabel *totalsLabel() const { return lblTotaal; }
    QPushButton *okButton() const { return btnOK; }
    const PaymentFileImportResult &lastResult() const { return fileResult; }

    void accept() override;
    void done(int status) override;

private:
    QWidget *makeTypedPage();
    QWidget *makeFilePage();
    void fillDefaults();

    QModelIndex tabFrom(const QModelIndex &current);
    void deleteRow();
    void cellChanged(QTableWidgetItem *item);
    bool validateCell(QTableWidgetItem *item);
    void recomputeTotals();
    void setCell(int row, int column, const QString &text);
    QString cellText(int row, int column) const;
    void updateOk();

    bool processTyped();
    bool processFile();
    void chooseFolder();
    void chooseStatement();
    void showChosenFormat();
    QString paymentFileName() const;
    PaymentFileFormat chosenFormat() const;
    PaymentFileAction chosenAction() const;
    void showReceiptList(const ReceiptPlan &plan);
    void printReceipts(PaymentList list, const ReceiptPlan &plan, const QStringList &headerLines);
    bool confirmUnexpectedFile(const QString &message, bool processing);
    void showFileNumbers();
    void storeFolder();

    Mode mode;
    Connection &connection;
    Progress *progress;
    ReceiptBooking booking;
    PaymentFileImportResult fileResult;
    QString clubAccount;
    QString clubIban;
    bool giroClub = false;
    bool ready = false;
    bool changing = false;
    bool lastCellValid = true;

    QDateEdit *dtpBetaalDatum = nullptr;
    TAccountCombo *cmbRekening = nullptr;
    QLabel *lblRekening = nullptr;
    QLineEdit *edtBoekstuk = nullptr;
    QLabel *lblBoekstuk = nullptr;
    QCheckBox *chkAfdrukken = nullptr;
    QLabel *lblTotaal = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    ReceiptGrid *grdBetalingen = nullptr;
    QRadioButton *rbControleren = nullptr;
    QRadioButton *rbAfdrukken = nullptr;
    QRadioButton *rbVerwerken = nullptr;
    QGroupBox *grpPlaats = nullptr;
    QLineEdit *edtMap = nullptr;
    QPushButton *btnBladeren = nullptr;
    QGroupBox *grpSoort = nullptr;
    QRadioButton *rbVerwInfo = nullptr;
    QRadioButton *rbTelebankieren = nullptr;
    QRadioButton *rbGiro = nullptr;
    QRadioButton *rbCamt053 = nullptr;
    QGroupBox *grpAfschrift = nullptr;
    QLineEdit *edtAfschrift = nullptr;
    QPushButton *btnAfschrift = nullptr;
    QTableWidget *grdOntvangsten = nullptr;
};
