/*
 * Declares the ledger account dialog, which works on a bookkeeping data module held by reference
 * and tracks whether the user is browsing, adding or changing an account. Callers drive it through
 * the public actions (add, change, delete, save, restore, cancel) and can reach its widgets
 * through the public pointers. Private helpers build three pages and a button row.
 */
#pragma once

#include <QDialog>

class TdmBoekhouding;
class TfraFind;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

// "Grootboekrekeningen": the ledger accounts as a form, as a list and with
// the journal lines of the current account. Adding, changing and deleting
// go through the ledger engine; the totals are never edited here.
class TBoekhoudDlg : public QDialog
{
    Q_OBJECT

public:
    // The dialog is always in one of these three states; current starts at Browsing and is read
    // back through state().
    enum class State { Browsing, Adding, Changing };

    explicit TBoekhoudDlg(TdmBoekhouding &data, QWidget *parent = nullptr);
    ~TBoekhoudDlg() override;

    State state() const { return current; }

    void Toevoegen();
    void Wijzigen();
    void Verwijderen();
    bool Opslaan();
    void Herstel();
    void Annuleren();

    // The widget pointers are public and start as null, so anything that reads them before they
    // are assigned gets null.
    QTabWidget *tabs = nullptr;
    QLineEdit *edtReknr = nullptr;
    QLineEdit *edtOmschr = nullptr;
    QRadioButton *rbBalans = nullptr;
    QRadioButton *rbVerliesWinst = nullptr;
    QComboBox *cmbSoort = nullptr;
    QLineEdit *edtGroep = nullptr;
    QComboBox *cmbBtw = nullptr;
    QLabel *lblSaldo = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnWijzigen = nullptr;
    QPushButton *btnVerwijderen = nullptr;
    QPushButton *btnOpslaan = nullptr;
    QPushButton *btnHerstel = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QPushButton *btnSluiten = nullptr;
    TfraFind *fraFindForm = nullptr;
    TfraFind *fraFindList = nullptr;
    TfraFind *fraFindLines = nullptr;
    QTableView *grdRekeningen = nullptr;
    QTableView *grdMutaties = nullptr;

protected:
    void reject() override;

private:
    QWidget *makeFormPage();
    QWidget *makeListPage();
    QWidget *makeLinesPage();
    QLayout *makeButtons();
    void showCurrent();
    void setState(State state);
    void currentAccountChanged();
    void updateCaption();
    void fillVatCodes();

    // Held by reference, not owned: the data module passed to the constructor must outlive the
    // dialog.
    TdmBoekhouding &data;
    State current = State::Browsing;
    bool vatOn = true;
};
