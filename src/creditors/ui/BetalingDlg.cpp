/*
 * Builds the dialog that books the payment of one purchase invoice. The creditor's name, the
 * invoice number and the amount are shown read-only. The user enters a date (today at first), a
 * document number of at most ten characters and an account from the list that LedgerAccounts gives
 * for "B", with the Betalingen standard account from the bookkeeping settings handed to the combo.
 * booking() gathers these three entries for the caller once the dialog is accepted.
 */
#include "BetalingDlg.h"

#include "bookkeeping/ui/AccountCombo.h"
#include "shared/DateRules.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

TBetalingDlg::TBetalingDlg(const PurchaseInvoice &invoice, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("BetalingDlg"));
    setWindowTitle(QStringLiteral("Betaling"));
    edtNaam = new QLineEdit(invoice.name, this);
    edtNaam->setReadOnly(true);
    edtOmschr = new QLineEdit(invoice.reference, this);
    edtOmschr->setReadOnly(true);
    edtDatum = new QDateEdit(Today(), this);
    edtDatum->setObjectName(QStringLiteral("edtDatum"));
    edtDatum->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    edtDatum->setCalendarPopup(true);
    edtBedrag = new QLineEdit(invoice.amount.toDisplayString(), this);
    edtBedrag->setReadOnly(true);
    edtBoekstuk = new QLineEdit(this);
    edtBoekstuk->setObjectName(QStringLiteral("edtBoekstuk"));
    edtBoekstuk->setMaxLength(10);
    cmbReknr = new TAccountCombo(this);
    cmbReknr->setObjectName(QStringLiteral("cmbReknr"));
    cmbReknr->fill(LedgerAccounts(*Connection::defaultConnection(), QStringLiteral("B")),
                   ReadBookkeepingSettings().account(StandardAccount::Betalingen));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Naam"), edtNaam);
    form->addRow(QStringLiteral("Omschrijving"), edtOmschr);
    form->addRow(QStringLiteral("Datum"), edtDatum);
    form->addRow(QStringLiteral("Bedrag"), edtBedrag);
    form->addRow(QStringLiteral("Boekstuk"), edtBoekstuk);
    form->addRow(QStringLiteral("Reknr"), cmbReknr);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // OK is enabled only while the combo yields a non-empty account. This is rechecked on every
    // index change and once here, so the dialog opens in the right state.
    const auto update = [this, box] { box->button(QDialogButtonBox::Ok)->setEnabled(!cmbReknr->account().isEmpty()); };
    connect(cmbReknr, &QComboBox::currentIndexChanged, this, update);
    update();
    form->addRow(box);
}

PaymentBooking TBetalingDlg::booking() const
{
    // The document number is trimmed, so an entry of only spaces becomes empty.
    return {cmbReknr->account(), edtDatum->date(), edtBoekstuk->text().trimmed()};
}
