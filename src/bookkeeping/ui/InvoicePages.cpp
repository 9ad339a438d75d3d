/*
 * Provides the dialog pages for adding one invoice and for paying one, plus the commands that show
 * them. TNieuweNotaPage collects amount, date, account and two descriptions, and TBetalingPage
 * collects a payment against the current invoice. Both pages validate in acceptPage through
 * typedAmount and typedDateIsValid before their request or receipt is read. NieuweLosseNota and
 * BetaalNotaHandmatig reload the bookkeeping settings, show the page in a TUserDlg and pass its
 * result to MaakNota or BetaalNota on the data module.
 */
#include "InvoicePages.h"

#include "AccountCombo.h"

#include "bookkeeping/DmBoekhouding.h"
#include "members/CodeTables.h"
#include "members/DmLeden.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// Matches the input mask set in dateEdit, e.g. '05-03-2024' for 5 March 2024.
const QString dateFormat = QStringLiteral("dd-MM-yyyy");

// An amount as typed; shows why it is refused.
std::optional<Money> typedAmount(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    const std::optional<Money> amount = IsPlainNumberText(text) ? Money::parse(text) : std::nullopt;
    if (!amount) {
        ShowStoredMessage(QStringLiteral("FloatFout"), text);
        return std::nullopt;
    }
    const QString range = CheckRange(*amount, 7, true);
    if (!range.isEmpty()) {
        Prompter::current().warning(range);
        return std::nullopt;
    }
    return amount;
}

bool typedDateIsValid(const QLineEdit *edit)
{
    // A filled mask that is not a real date, such as '31-02-2024', is refused with the DatumFout
    // message.
    if (QDate::fromString(edit->text().trimmed(), dateFormat).isValid())
        return true;
    ShowStoredMessage(QStringLiteral("DatumFout"), edit->text().trimmed());
    return false;
}

QLineEdit *dateEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(Today().toString(dateFormat), parent);
    edit->setInputMask(QStringLiteral("99-99-9999"));
    return edit;
}

} // namespace

TNieuweNotaPage::TNieuweNotaPage(const BookkeepingSettings &settings, QWidget *parent)
    : TUserDlgPage(QStringLiteral("Toevoegen van nota's"), 0, parent)
{
    edtBedrag = new QLineEdit(this);
    edtBedrag->setObjectName(QStringLiteral("edtBedrag"));
    edtDatum = dateEdit(this);
    cmbRekening = new TAccountCombo(this);
    // The list holds the accounts of kinds 'V' and 'O', and the standard OverigeInkomsten account
    // from settings is preselected.
    cmbRekening->fill(LedgerAccounts(*Connection::defaultConnection(), QStringLiteral("V"), QStringLiteral("O")),
                      settings.account(StandardAccount::OverigeInkomsten));
    edtKort = new QLineEdit(this);
    edtKort->setMaxLength(13);
    edtLang = new QLineEdit(this);
    edtLang->setMaxLength(32);
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Bedrag"), edtBedrag);
    form->addRow(QStringLiteral("Datum"), edtDatum);
    form->addRow(QStringLiteral("RekeningNr"), cmbRekening);
    form->addRow(QStringLiteral("Omschr (kort)"), edtKort);
    form->addRow(QStringLiteral("Omschr (lang)"), edtLang);
    // When bookkeeping is off, the account row is hidden.
    form->setRowVisible(cmbRekening, settings.bookkeepingOn);
}

QWidget *TNieuweNotaPage::initialFocus() const
{
    return edtBedrag;
}

bool TNieuweNotaPage::acceptPage()
{
    return typedAmount(edtBedrag) && typedDateIsValid(edtDatum);
}

NewInvoice TNieuweNotaPage::request(const QString &memberRecordId) const
{
    NewInvoice made;
    // Unparsable text falls back to a zero Money, so acceptPage must have passed first for the
    // amount to match what was typed.
    made.baseAmount = Money::parse(edtBedrag->text().trimmed()).value_or(Money());
    made.date = QDate::fromString(edtDatum->text().trimmed(), dateFormat);
    // The account number is cut to 6 characters, and the descriptions to the same limits as the
    // edits' maximum lengths.
    made.baseAccount = cmbRekening->account().left(6);
    made.shortDescription = edtKort->text().left(13);
    made.longDescription = edtLang->text().left(32);
    made.memberRecordId = memberRecordId;
    return made;
}

TBetalingPage::TBetalingPage(const BookkeepingSettings &settings, QWidget *parent)
    : TUserDlgPage(QStringLiteral("Betaling"), 0, parent)
{
    lblNaam = new QLabel(this);
    lblNota = new QLabel(this);
    edtDatum = dateEdit(this);
    edtBedrag = new QLineEdit(this);
    edtBedrag->setObjectName(QStringLiteral("edtBedrag"));
    edtBoekstuk = new QLineEdit(this);
    edtBoekstuk->setMaxLength(10);
    cmbReknr = new TAccountCombo(this);
    cmbReknr->fill(LedgerAccounts(*Connection::defaultConnection(), QStringLiteral("B")),
                   settings.account(StandardAccount::Betalingen));
    auto *form = new QFormLayout(this);
    form->addRow(QString(), lblNaam);
    form->addRow(QString(), lblNota);
    form->addRow(QStringLiteral("Datum:"), edtDatum);
    form->addRow(QStringLiteral("Bedrag:"), edtBedrag);
    form->addRow(QStringLiteral("Boekstuk:"), edtBoekstuk);
    form->addRow(QStringLiteral("Reknr:"), cmbReknr);
    form->setRowVisible(cmbReknr, settings.bookkeepingOn);
}

// Each call resets the date to today and the amount to the open balance, so a reused page shows no
// earlier input.
void TBetalingPage::prepare(const QString &memberName, const QString &invoiceDescription, Money open)
{
    lblNaam->setText(memberName);
    lblNota->setText(invoiceDescription);
    edtDatum->setText(Today().toString(dateFormat));
    edtBedrag->setText(open.toString());
}

QWidget *TBetalingPage::initialFocus() const
{
    return edtBedrag;
}

bool TBetalingPage::acceptPage()
{
    return typedAmount(edtBedrag) && typedDateIsValid(edtDatum);
}

Receipt TBetalingPage::receipt() const
{
    // The values fill Receipt in the order it declares its members: account, document number,
    // date, amount and the fixed '/Bet' text.
    return {cmbReknr->account(), edtBoekstuk->text().trimmed(),
            QDate::fromString(edtDatum->text().trimmed(), dateFormat),
            Money::parse(edtBedrag->text().trimmed()).value_or(Money()), QStringLiteral("/Bet")};
}

bool NieuweLosseNota(TdmBoekhouding &data, ClientDataset &members, QWidget *parent)
{
    // Settings are read again first, so the page sees the current bookkeeping switch and standard
    // accounts.
    data.LeesBoekhoudInstellingen();
    TUserDlg dialog(parent);
    auto *page = dialog.addPage<TNieuweNotaPage>(data.Settings());
    if (!dialog.execPage(page))
        return false;
    // The new invoice is linked to the current members row through its RECORD_ID field.
    return data.MaakNota(page->request(members.value(QStringLiteral("RECORD_ID")).toString()), true, true);
}

bool BetaalNotaHandmatig(TdmBoekhouding &data, const QString &memberName, QWidget *parent)
{
    // Nothing happens unless the invoice dataset is open and holds at least one row.
    if (!data.Nota.isOpen() || data.Nota.isEmpty())
        return false;
    const Money open = data.Nota.value(QStringLiteral("OPENSTAAND")).value<Money>();
    const Money total = data.Nota.value(QStringLiteral("NOTABEDR")).value<Money>();
    // Only a fully paid non-zero invoice is refused here. Open 0 with total 100 stops, while open
    // 0 with total 0 still opens the page.
    if (open.isZero() && !total.isZero()) {
        ShowStoredMessage(QStringLiteral("AlBetaald"), QStringLiteral("nota"));
        return false;
    }
    data.LeesBoekhoudInstellingen();
    TUserDlg dialog(parent);
    auto *page = dialog.addPage<TBetalingPage>(data.Settings());
    page->prepare(memberName, data.Nota.value(QStringLiteral("NOTAOMSCHR")).toString().trimmed(), open);
    bool booked = false;
    if (dialog.execPage(page)) {
        const Receipt receipt = page->receipt();
        // A zero payment passes the page but books nothing.
        if (!receipt.amount.isZero())
            booked = data.BetaalNota(receipt, memberName, true);
    }
    // The member mutations are refreshed whether or not a payment was booked, including after
    // Cancel.
    if (dmLeden())
        dmLeden()->RefreshMutatieLeden();
    return booked;
}
