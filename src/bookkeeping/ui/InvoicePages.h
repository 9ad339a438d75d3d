#pragma once

#include "bookkeeping/Invoices.h"
#include "core/ui/UserDlg.h"

class ClientDataset;
class TAccountCombo;
class TdmBoekhouding;
class QLabel;
class QLineEdit;

// "Toevoegen van nota's": a one-off invoice for the current member.
class TNieuweNotaPage : public TUserDlgPage
{
    Q_OBJECT

public:
    TNieuweNotaPage(const BookkeepingSettings &settings, QWidget *parent = nullptr);

    QWidget *initialFocus() const override;
    bool acceptPage() override;
    NewInvoice request(const QString &memberRecordId) const;

    QLineEdit *edtBedrag = nullptr;
    QLineEdit *edtDatum = nullptr;
    TAccountCombo *cmbRekening = nullptr;
    QLineEdit *edtKort = nullptr;
    QLineEdit *edtLang = nullptr;
};

// "Betaling": a receipt on the current invoice.
class TBetalingPage : public TUserDlgPage
{
    Q_OBJECT

public:
    TBetalingPage(const BookkeepingSettings &settings, QWidget *parent = nullptr);

    // Shows the member and the invoice, today and the open amount.
    void prepare(const QString &memberName, const QString &invoiceDescription, Money open);
    QWidget *initialFocus() const override;
    bool acceptPage() override;
    Receipt receipt() const;

    QLabel *lblNaam = nullptr;
    QLabel *lblNota = nullptr;
    QLineEdit *edtDatum = nullptr;
    QLineEdit *edtBedrag = nullptr;
    QLineEdit *edtBoekstuk = nullptr;
    TAccountCombo *cmbReknr = nullptr;
};

// NieuweLosseNota: asks for a one-off invoice for the current member of
// members and makes it; true when one was made.
bool NieuweLosseNota(TdmBoekhouding &data, ClientDataset &members, QWidget *parent = nullptr);
// BetaalNotaHandmatig: asks for a receipt on the current invoice of Nota
// and books it; true when one was booked.
bool BetaalNotaHandmatig(TdmBoekhouding &data, const QString &memberName, QWidget *parent = nullptr);
