/*
 * Declares the depreciation register dialog with its widgets as public members. list, editing,
 * index and current hold the state that the private helpers share. list mirrors the grid rows,
 * index is the selected row or -1, editing is the record the page shows, and current decides
 * whether the fields are open.
 */
#pragma once

#include "bookkeeping/Depreciation.h"

#include <QDialog>

class TAccountCombo;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;

// The depreciation register: a record page and a list; each asset's term is
// computed and booked once a year.
class TAfschrijfDlg : public QDialog
{
    Q_OBJECT

public:
    // Browsing keeps the fields disabled; Adding and Changing enable them, and only Changing
    // enables Herstel.
    enum class State { Browsing, Adding, Changing };

    explicit TAfschrijfDlg(QWidget *parent = nullptr);

    State state() const { return current; }
    const QList<Depreciation> &records() const { return list; }
    int currentIndex() const { return index; }
    // Rows outside the list are ignored unless the list is empty, in which case the page is
    // cleared.
    void select(int row);

    void Toevoegen();
    void Wijzigen();
    void Verwijderen();
    // Returns false when the dialog is browsing, when an amount fails to parse or when storing
    // fails.
    bool Opslaan();
    void Herstel();
    void Annuleren();
    void BerekenHuidigeTermijn();
    void HuidigeTermijnBoeken();
    void BoekwaardeAfboeken();

    QTabWidget *tabs = nullptr;
    QLineEdit *edtOmschr = nullptr;
    QLineEdit *edtPrijs = nullptr;
    QDateEdit *edtDatum = nullptr;
    QSpinBox *spnTermijnen = nullptr;
    QSpinBox *spnJaar1 = nullptr;
    QLineEdit *edtRestwaarde = nullptr;
    TAccountCombo *cmbAfsReknr = nullptr;
    TAccountCombo *cmbTegReknr = nullptr;
    QLabel *lblJaarMin1 = nullptr;
    QLabel *lblTermMin1 = nullptr;
    QLabel *lblTermNu = nullptr;
    QLabel *lblTotAf = nullptr;
    QLabel *lblWaarde = nullptr;
    QTableWidget *grid = nullptr;
    QPushButton *btnWijzigen = nullptr;
    QPushButton *btnToevoegen = nullptr;
    QPushButton *btnVerwijderen = nullptr;
    QPushButton *btnStoppen = nullptr;
    QPushButton *btnBereken = nullptr;
    QPushButton *btnBoeken = nullptr;
    QPushButton *btnAfboeken = nullptr;
    QPushButton *btnOpslaan = nullptr;
    QPushButton *btnHerstel = nullptr;
    QPushButton *btnAnnuleren = nullptr;
    QPushButton *btnVorige = nullptr;
    QPushButton *btnVolgende = nullptr;

protected:
    void reject() override;

private:
    void reload(int id);
    void showRecord();
    void setState(State state);
    void updateButtons();
    bool readForm(Depreciation &record);
    bool book(DepreciationBooking kind);

    // Row i of the grid shows list.at(i).
    QList<Depreciation> list;
    // The record shown on the page; while adding, it is not in list.
    Depreciation editing;
    // -1 means no record is selected, and the record actions are then disabled.
    int index = -1;
    State current = State::Browsing;
};
