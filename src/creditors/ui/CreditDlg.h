/*
 * Declares the creditors dialog. It holds a list of Creditor records with a current index into it,
 * the PurchaseInvoice history for that creditor, and a Browsing, Adding or Changing state, all
 * behind a tab widget with record, list and invoice pages. Its line edits, grids, buttons and
 * action methods are public members. Loading, showing the record and updating the buttons are
 * private.
 */
#pragma once

#include "creditors/Creditors.h"
#include "creditors/PurchaseInvoices.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

// "Crediteuren": the creditors (record and list) and the invoice history of
// the current creditor, where one invoice is paid or deleted.
class TCreditDlg : public QDialog
{
    Q_OBJECT

public:
    enum class State { Browsing, Adding, Changing };
    // The explicit values 0 to 2 let a page be compared directly with an int such as a tab index.
    enum Page { RecordPage = 0, ListPage = 1, InvoicePage = 2 };

    explicit TCreditDlg(QWidget *parent = nullptr);

    State state() const { return current; }
    const QList<Creditor> &creditors() const { return list; }
    const QList<PurchaseInvoice> &invoices() const { return history; }
    int currentIndex() const { return index; }
    void select(int row);

    void Toevoegen();
    void Wijzigen();
    bool Opslaan();
    void Annuleren();
    void Schrappen();
    void Betalen();

    QTabWidget *tabs = nullptr;
    QLineEdit *edtNaam = nullptr;
    QLineEdit *edtPlaats = nullptr;
    QLineEdit *edtBgnummer = nullptr;
    QLineEdit *edtTelefoon = nullptr;
    QLineEdit *edtFax = nullptr;
    QLineEdit *edtIban = nullptr;
    QLineEdit *edtBic = nullptr;
    QLabel *lblIbanNotice = nullptr;
    QLineEdit *edtZoeken = nullptr;
    QTableWidget *grdCrediteuren = nullptr;
    QTableWidget *grdFacturen = nullptr;
    QPushButton *btnWijzigen = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnSchrappen = nullptr;
    QPushButton *btnStoppen = nullptr;
    QPushButton *btnBetalen = nullptr;
    QPushButton *btnOpslaan = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QPushButton *btnVorige = nullptr;
    QPushButton *btnVolgende = nullptr;

protected:
    void reject() override;

private:
    void reload(int recordId);
    void reloadInvoices();
    void showRecord();
    void setState(State state);
    void updateButtons();
    void find(const QString &text);
    void offerGiroIban();
    void checkIbanText();
    void showNotice(const QString &text);

    QList<Creditor> list;
    QList<PurchaseInvoice> history;
    // Starts at -1, so until a row is selected currentIndex() is not a valid position in
    // creditors().
    int index = -1;
    // Starts as Browsing, which is what state() reports before any add or change begins.
    State current = State::Browsing;
};
