#pragma once

#include <QDialog>

class TAccountCombo;
class TdmBoekhouding;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

// The VAT codes: a form and a list. A new code takes every field; a code in
// use keeps its number, percentage and account, so only its description
// changes.
class TBTWCodesDlg : public QDialog
{
    Q_OBJECT

public:
    enum class State { Browsing, Adding, Changing };

    explicit TBTWCodesDlg(TdmBoekhouding &data, QWidget *parent = nullptr);

    State state() const { return current; }
    void Toevoegen();
    void Wijzigen();
    void Verwijderen();
    bool Opslaan();
    void Annuleren();

    QTabWidget *tabs = nullptr;
    QLineEdit *edtCode = nullptr;
    QLineEdit *edtOmschr = nullptr;
    QRadioButton *rbInclusief = nullptr;
    QRadioButton *rbExclusief = nullptr;
    QLineEdit *edtPerc = nullptr;
    TAccountCombo *cmbRekening = nullptr;
    QTableView *grdCodes = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnWijzigen = nullptr;
    QPushButton *btnVerwijderen = nullptr;
    QPushButton *btnOpslaan = nullptr;
    QPushButton *btnHerstel = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QPushButton *btnSluiten = nullptr;

protected:
    void reject() override;

private:
    void showCurrent();
    void setState(State state);

    TdmBoekhouding &data;
    State current = State::Browsing;
};
