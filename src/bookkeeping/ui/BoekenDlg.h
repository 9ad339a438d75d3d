#pragma once

#include "bookkeeping/ManualEntry.h"

#include <QDialog>

class TAccountCombo;
class TdmBoekhouding;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The journal entry: a basis account with one total on the Debet or the
// Credit side, spread over counter accounts in a grid. Mode
// Inkoopfacturen books a purchase invoice on the creditors account.
class TBoekenDlg : public QDialog
{
    Q_OBJECT

public:
    // Whether the window can open in this mode; the purchase mode needs the
    // creditors account ("RekNrFout" with "Crediteuren" is shown).
    static bool CanOpen(TdmBoekhouding &data, EntryMode mode);

    TBoekenDlg(TdmBoekhouding &data, EntryMode mode, QWidget *parent = nullptr);

    // The entry as the window holds it.
    ManualEntry entry() const;
    // Asks what to do and, on Yes, posts the entry and clears it.
    void Verwerken();
    // Clears the entry.
    void Leegmaken();

    enum Column { AccountColumn = 0, DescriptionColumn = 1, DebitColumn = 2, LastColumn = 3 };

    QLineEdit *edtDatum = nullptr;
    QLineEdit *edtBoekstuk = nullptr;
    TAccountCombo *cmbBasis = nullptr;
    QLineEdit *edtDebet = nullptr;
    QLineEdit *edtCredit = nullptr;
    QTableWidget *grdRegels = nullptr;
    QLabel *lblTotalen = nullptr;
    QLabel *lblSaldo = nullptr;
    QGroupBox *grpCrediteur = nullptr;
    QComboBox *cmbCrediteur = nullptr;
    QLineEdit *edtFactuurnr = nullptr;
    QCheckBox *chkAfschrijving = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnAnnuleren = nullptr;

    // Sets a cell as typing would (for the account column: the account number).
    void setCell(int row, Column column, const QString &text);
    // Adds a row after the last, as Tab on its last amount does; false (with
    // the message shown) while the last row has an amount but no account.
    bool addRow();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override;

private:
    QWidget *makeTop();
    void topAmountEdited(QLineEdit *edited, QLineEdit *other);
    void clearGrid();
    void cellChanged(int row, int column);
    void updateTotals();
    void fillAccountColumn(int row);
    void growWhileOpen();
    bool hasInput() const;

    TdmBoekhouding &data;
    EntryMode mode;
    bool vatColumn = false;
    bool updating = false;
};
