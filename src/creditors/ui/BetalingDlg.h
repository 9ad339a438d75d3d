#pragma once

#include "creditors/PurchaseInvoices.h"

#include <QDialog>

class TAccountCombo;
class QDateEdit;
class QLineEdit;

// The page "Betaling": the payment of one purchase invoice, from a balance
// account on a date with a document number.
class TBetalingDlg : public QDialog
{
    Q_OBJECT

public:
    TBetalingDlg(const PurchaseInvoice &invoice, QWidget *parent = nullptr);
    PaymentBooking booking() const;

    QLineEdit *edtNaam = nullptr;
    QLineEdit *edtOmschr = nullptr;
    QDateEdit *edtDatum = nullptr;
    QLineEdit *edtBedrag = nullptr;
    QLineEdit *edtBoekstuk = nullptr;
    TAccountCombo *cmbReknr = nullptr;
};
