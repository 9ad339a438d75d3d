#pragma once

#include <QList>
#include <QWidget>

class DatasetTableModel;
class QLabel;
class QTableView;
class QToolButton;
class TdmBoekhouding;
class TdmLeden;

// "Nota's": the invoices of the member on the member card, with their lines
// under them when "Details" is down. Invoices are added, deleted one by one
// or collectively, paid and their payments reversed. It follows the card:
// another member on the card shows that member's invoices.
class TNotaBrowse : public QWidget
{
    Q_OBJECT

public:
    TNotaBrowse(TdmBoekhouding &bookkeeping, TdmLeden &members, QWidget *parent = nullptr);
    ~TNotaBrowse() override;

    // The open list, or nullptr.
    static TNotaBrowse *instance();

    QTableView *invoiceGrid() const { return grdNota; }
    QTableView *lineGrid() const { return grdRegels; }
    QLabel *totalLabel() const { return lblTotaal; }
    QToolButton *addButton() const { return btnToevoegen; }
    QToolButton *deleteButton() const { return btnVerwijderen; }
    QToolButton *collectiveDeleteButton() const { return btnCollectief; }
    QToolButton *detailsButton() const { return btnDetails; }
    QToolButton *payButton() const { return btnBetalen; }
    QToolButton *reverseButton() const { return btnStorneren; }
    QToolButton *closeButton() const { return btnStoppen; }

    void addInvoice();
    void deleteInvoice();
    void deleteCollectively();
    void payInvoice();
    void reversePayment();
    // Shows the invoices of the member now on the card, with the caption,
    // the open total and the buttons' states.
    void followMember();

private:
    QToolButton *makeButton(const QString &name, const QString &hint);
    void followInvoice();
    void updateState();
    QString memberRecordId() const;
    // "Naam, Voorletters Tussenvoegsel".
    QString memberName() const;

    TdmBoekhouding &bookkeeping;
    TdmLeden &members;
    DatasetTableModel *notaModel = nullptr;
    DatasetTableModel *regelModel = nullptr;
    QTableView *grdNota = nullptr;
    QTableView *grdRegels = nullptr;
    QLabel *lblTotaal = nullptr;
    QToolButton *btnToevoegen = nullptr;
    QToolButton *btnVerwijderen = nullptr;
    QToolButton *btnCollectief = nullptr;
    QToolButton *btnDetails = nullptr;
    QToolButton *btnBetalen = nullptr;
    QToolButton *btnStorneren = nullptr;
    QToolButton *btnStoppen = nullptr;
    QList<QToolButton *> navigator;
    QString shownMember;
};

// Opens the invoice list beside the member card, or closes it when open
// (the card's "Nota's" and the menu's "&Nota's").
void ToggleInvoiceList(QWidget *mdiHost);

#include "core/ui/UserDlg.h"

class QGroupBox;
class QRadioButton;

// "Verwijderen van nota's": which invoices of the member go.
class TNotasVerwijderenPage : public TUserDlgPage
{
public:
    explicit TNotasVerwijderenPage(const QString &memberName, QWidget *parent = nullptr);
    bool allInvoices() const;

    QGroupBox *grpKeuze = nullptr;
    QRadioButton *rbBetaald = nullptr;
    QRadioButton *rbAlle = nullptr;
};
