/*
 * Maintains creditors in a dialog with three tabs: a record page for one creditor, a grid of all
 * creditors and the current creditor's invoice history. list holds the creditors that reload read,
 * and index is the current row, -1 for none. select moves index, keeps the grid row in step, fills
 * the record page and reloads the history when that tab is showing. current (Browsing, Adding or
 * Changing) decides which fields can be edited and, through updateButtons, which buttons work.
 * Saving and cancelling both return to Browsing and reload the list. From the history tab an
 * invoice can be deleted, or paid through TBetalingDlg.
 */
#include "CreditDlg.h"

#include "BetalingDlg.h"
#include "core/ui/FormPlace.h"

#include "sepa/Iban.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Every database call in this dialog goes through the default connection.
Connection &db()
{
    return *Connection::defaultConnection();
}

// Makes a read-only grid with one column per header, single whole-row selection and a stretched
// last column.
QTableWidget *makeGrid(const QString &name, const QStringList &headers, QWidget *parent)
{
    auto *grid = new QTableWidget(0, int(headers.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QTableWidgetItem *amountItem(Money amount)
{
    auto *item = new QTableWidgetItem(amount.toDisplayString());
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// Shows a check mark for true and leaves the cell empty for false.
QTableWidgetItem *checkItem(bool on)
{
    auto *item = new QTableWidgetItem(on ? QStringLiteral("\u2713") : QString());
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

TCreditDlg::TCreditDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CreditDlg"));
    setWindowTitle(QStringLiteral("Crediteuren"));
    auto *recordPage = new QWidget(this);
    edtNaam = new QLineEdit(recordPage);
    edtNaam->setObjectName(QStringLiteral("edtNaam"));
    // The maximum lengths cap what can be typed; nothing else here limits the saved fields.
    edtNaam->setMaxLength(28);
    edtPlaats = MakeUpperCaseEdit(QStringLiteral("edtPlaats"), 24, EchoText::Shown, recordPage);
    edtBgnummer = new QLineEdit(recordPage);
    edtBgnummer->setObjectName(QStringLiteral("edtBgnummer"));
    edtBgnummer->setMaxLength(12);
    edtTelefoon = new QLineEdit(recordPage);
    edtTelefoon->setObjectName(QStringLiteral("edtTelefoon"));
    edtTelefoon->setMaxLength(11);
    edtFax = new QLineEdit(recordPage);
    edtFax->setObjectName(QStringLiteral("edtFax"));
    edtFax->setMaxLength(11);
    edtIban = new QLineEdit(recordPage);
    edtIban->setObjectName(QStringLiteral("edtIban"));
    edtIban->setMaxLength(42);
    edtIban->setToolTip(QStringLiteral("Het IBAN van de crediteur, bijvoorbeeld NL91 ABNA 0417 1643 00. Zonder IBAN "
                                       "staat de crediteur niet in het SEPA-betalingenbestand."));
    edtBic = MakeUpperCaseEdit(QStringLiteral("edtBic"), 11, EchoText::Shown, recordPage);
    lblIbanNotice = new QLabel(recordPage);
    lblIbanNotice->setObjectName(QStringLiteral("lblIbanNotice"));
    lblIbanNotice->setWordWrap(true);
    lblIbanNotice->hide();
    // Both checks run when editing of the field finishes, not on every keystroke, and both do
    // nothing while browsing.
    connect(edtBgnummer, &QLineEdit::editingFinished, this, &TCreditDlg::offerGiroIban);
    connect(edtIban, &QLineEdit::editingFinished, this, &TCreditDlg::checkIbanText);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Naam"), edtNaam);
    form->addRow(QStringLiteral("Plaats"), edtPlaats);
    form->addRow(QStringLiteral("Bank/gironr"), edtBgnummer);
    form->addRow(QStringLiteral("IBAN"), edtIban);
    form->addRow(QStringLiteral("BIC"), edtBic);
    form->addRow(lblIbanNotice);
    form->addRow(QStringLiteral("Telefoon"), edtTelefoon);
    form->addRow(QStringLiteral("Fax"), edtFax);
    btnOpslaan = MakeRecordButton(QStringLiteral("btnOpslaan"), QStringLiteral("&Opslaan"), recordPage);
    btnAnnuleren = MakeRecordButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), recordPage);
    btnVorige = MakeButton(QStringLiteral("btnVorige"), QStringLiteral("< Vorige"), recordPage);
    btnVolgende = MakeButton(QStringLiteral("btnVolgende"), QStringLiteral("Volgende >"), recordPage);
    auto *recordButtons = new QHBoxLayout;
    recordButtons->addWidget(btnVorige);
    recordButtons->addWidget(btnVolgende);
    recordButtons->addStretch();
    recordButtons->addWidget(btnOpslaan);
    recordButtons->addWidget(btnAnnuleren);
    auto *recordLayout = new QVBoxLayout(recordPage);
    recordLayout->addLayout(form);
    recordLayout->addStretch();
    recordLayout->addLayout(recordButtons);

    // The column order must match the values list built in reload.
    grdCrediteuren = makeGrid(QStringLiteral("grdCrediteuren"),
                              {QStringLiteral("Naam"), QStringLiteral("Plaats"), QStringLiteral("Bank-/Gironummer"),
                               QStringLiteral("Telefoonnummer"), QStringLiteral("Faxnummer"), QStringLiteral("Status"),
                               QStringLiteral("IBAN")},
                              this);
    grdFacturen = makeGrid(QStringLiteral("grdFacturen"),
                           {QStringLiteral("Factuur"), QStringLiteral("Omschrijving"), QStringLiteral("Bedrag"),
                            QStringLiteral("Datum"), QStringLiteral("Betaald"), QStringLiteral("Betaaldatum")},
                           this);
    // Follows the user's click in the grid only while browsing. select sets index before it moves
    // the grid's current cell, so the signal that move causes arrives with row equal to index and
    // is ignored.
    connect(grdCrediteuren, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (current == State::Browsing && row >= 0 && row != index)
            select(row);
    });

    tabs = new QTabWidget(this);
    tabs->addTab(recordPage, QStringLiteral("Crediteuren"));
    tabs->addTab(grdCrediteuren, QStringLiteral("Lijst met crediteuren"));
    tabs->addTab(grdFacturen, QStringLiteral("Facturen"));
    // Opening the history tab reloads the invoices of the current creditor, and the window title
    // then names that creditor.
    connect(tabs, &QTabWidget::currentChanged, this, [this](int page) {
        if (page == InvoicePage)
            reloadInvoices();
        setWindowTitle(page == InvoicePage && index >= 0
                           ? QStringLiteral("Factuurhistorie van ") + list.at(index).name.trimmed()
                           : QStringLiteral("Crediteuren"));
        updateButtons();
    });

    edtZoeken = new QLineEdit(this);
    edtZoeken->setObjectName(QStringLiteral("edtZoeken"));
    edtZoeken->setPlaceholderText(QStringLiteral("Zoek op naam of plaats"));
    // textEdited fires only for the user's typing, not for text set by code.
    connect(edtZoeken, &QLineEdit::textEdited, this, &TCreditDlg::find);

    btnWijzigen = MakeButton(QStringLiteral("btnWijzigen"), QStringLiteral("Wijzigen"), this);
    btnToevoegen = MakeButton(QStringLiteral("btnToevoegen"), QStringLiteral("Toevoegen"), this);
    btnSchrappen = MakeButton(QStringLiteral("btnSchrappen"), QStringLiteral("Schrappen"), this);
    btnBetalen = MakeButton(QStringLiteral("btnBetalen"), QStringLiteral("Betalen"), this);
    btnStoppen = MakeButton(QStringLiteral("btnStoppen"), QStringLiteral("Stoppen"), this);
    auto *side = new QVBoxLayout;
    for (QPushButton *button : {btnWijzigen, btnToevoegen, btnSchrappen, btnBetalen})
        side->addWidget(button);
    side->addStretch();
    side->addWidget(btnStoppen);
    auto *left = new QVBoxLayout;
    auto *findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("Zoeken"), this));
    findRow->addWidget(edtZoeken);
    left->addLayout(findRow);
    left->addWidget(tabs);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);

    connect(btnWijzigen, &QPushButton::clicked, this, &TCreditDlg::Wijzigen);
    connect(btnToevoegen, &QPushButton::clicked, this, &TCreditDlg::Toevoegen);
    connect(btnSchrappen, &QPushButton::clicked, this, &TCreditDlg::Schrappen);
    connect(btnBetalen, &QPushButton::clicked, this, &TCreditDlg::Betalen);
    connect(btnStoppen, &QPushButton::clicked, this, &TCreditDlg::reject);
    connect(btnOpslaan, &QPushButton::clicked, this, &TCreditDlg::Opslaan);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TCreditDlg::Annuleren);
    // Vorige and Volgende step index by one. updateButtons disables them at the ends, so select
    // never gets -1 or a row past the end from here.
    connect(btnVorige, &QPushButton::clicked, this, [this] { select(index - 1); });
    connect(btnVolgende, &QPushButton::clicked, this, [this] { select(index + 1); });
    ResizeWithinScreen(this, 820, 480);
    // No record id is asked for, so the first creditor is selected, unless a creditor has record
    // id 0.
    reload(0);
    setState(State::Browsing);
}

// Rereads all creditors and refills the grid. It selects the row with recordId, else row 0, or -1
// when the list is empty. On a read error the old list and the selection stay as they were.
void TCreditDlg::reload(int recordId)
{
    QString error;
    const auto creditors = ReadCreditors(db(), &error);
    if (!creditors) {
        ShowError(error);
        return;
    }
    list = *creditors;
    grdCrediteuren->setRowCount(int(list.size()));
    int found = list.isEmpty() ? -1 : 0;
    for (int i = 0; i < list.size(); ++i) {
        const Creditor &creditor = list.at(i);
        if (creditor.recordId == recordId)
            found = i;
        const QStringList values{creditor.name, creditor.place,  creditor.account,         creditor.phone,
                                 creditor.fax,  creditor.status, FormatIban(creditor.iban)};
        for (int column = 0; column < values.size(); ++column)
            grdCrediteuren->setItem(i, column, new QTableWidgetItem(values.at(column)));
    }
    index = -1;
    select(found);
}

// history is emptied first, so a read error or the absence of a current creditor leaves an empty
// grid. updateButtons follows because Betalen and Schrappen on this tab depend on whether history
// has rows.
void TCreditDlg::reloadInvoices()
{
    history.clear();
    if (index >= 0) {
        PurchaseInvoiceQuery query;
        query.creditorId = list.at(index).recordId;
        QString error;
        if (const auto invoices = ReadPurchaseInvoices(db(), query, &error))
            history = *invoices;
        else
            ShowError(error);
    }
    grdFacturen->setRowCount(int(history.size()));
    for (int i = 0; i < history.size(); ++i) {
        const PurchaseInvoice &invoice = history.at(i);
        grdFacturen->setItem(i, 0, new QTableWidgetItem(invoice.reference));
        grdFacturen->setItem(i, 1, new QTableWidgetItem(invoice.description));
        grdFacturen->setItem(i, 2, amountItem(invoice.amount));
        grdFacturen->setItem(i, 3, new QTableWidgetItem(DateToText(invoice.date)));
        grdFacturen->setItem(i, 4, checkItem(invoice.paid));
        grdFacturen->setItem(i, 5, new QTableWidgetItem(DateToText(invoice.paidDate)));
    }
    if (!history.isEmpty())
        grdFacturen->setCurrentCell(0, 0);
    updateButtons();
}

// Accepts rows from -1 to size-1 and ignores anything else. Row -1 clears the record page through
// showRecord with an empty Creditor.
void TCreditDlg::select(int row)
{
    if (row < -1 || row >= list.size())
        return;
    index = row;
    if (row >= 0 && grdCrediteuren->currentRow() != row)
        grdCrediteuren->setCurrentCell(row, 0);
    showRecord();
    if (tabs->currentIndex() == InvoicePage)
        reloadInvoices();
    updateButtons();
}

// The IBAN is shown in groups of four, and any notice left from an earlier record is hidden.
void TCreditDlg::showRecord()
{
    const Creditor creditor = index >= 0 ? list.at(index) : Creditor();
    edtNaam->setText(creditor.name);
    edtPlaats->setText(creditor.place);
    edtBgnummer->setText(creditor.account);
    edtTelefoon->setText(creditor.phone);
    edtFax->setText(creditor.fax);
    edtIban->setText(FormatIban(creditor.iban));
    edtBic->setText(creditor.bic);
    showNotice(QString());
}

// While editing, the tab bar and the search field are disabled and the record page is brought
// forward, so the creditor being edited can't be switched away from.
void TCreditDlg::setState(State state)
{
    current = state;
    const bool editing = state != State::Browsing;
    for (QLineEdit *edit : {edtNaam, edtPlaats, edtBgnummer, edtTelefoon, edtFax, edtIban, edtBic})
        edit->setReadOnly(!editing);
    btnOpslaan->setVisible(editing);
    btnAnnuleren->setVisible(editing);
    tabs->tabBar()->setEnabled(!editing);
    edtZoeken->setEnabled(!editing);
    if (editing) {
        tabs->setCurrentIndex(RecordPage);
        edtNaam->setFocus();
    }
    updateButtons();
}

// Vorige and Volgende depend on index being within list. For example, with 3 creditors and index
// 2, Volgende is off because 3 < 3 is false.
void TCreditDlg::updateButtons()
{
    const bool browsing = current == State::Browsing;
    const int page = tabs->currentIndex();
    btnToevoegen->setEnabled(browsing && page == RecordPage);
    btnWijzigen->setEnabled(browsing && page == RecordPage);
    btnSchrappen->setEnabled(browsing && (page == RecordPage || (page == InvoicePage && !history.isEmpty())));
    btnBetalen->setEnabled(browsing && page == InvoicePage && !history.isEmpty());
    btnVorige->setEnabled(browsing && page == RecordPage && index > 0);
    btnVolgende->setEnabled(browsing && page == RecordPage && index + 1 < list.size());
}

// Selects the first creditor in list order whose name or place begins with the trimmed text,
// ignoring case. Empty text or no match leaves the selection as it is.
void TCreditDlg::find(const QString &text)
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return;
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).name.startsWith(wanted, Qt::CaseInsensitive) ||
            list.at(i).place.startsWith(wanted, Qt::CaseInsensitive)) {
            select(i);
            return;
        }
}

void TCreditDlg::showNotice(const QString &text)
{
    lblIbanNotice->setText(text);
    lblIbanNotice->setVisible(!text.isEmpty());
}

// A giro number has an IBAN by rule: offered in an empty IBAN field, for the
// user to keep or change before saving.
void TCreditDlg::offerGiroIban()
{
    // Does nothing while browsing or when the IBAN field already holds an IBAN, so an IBAN the
    // user typed is never overwritten.
    if (current == State::Browsing || !CompactIban(edtIban->text()).isEmpty())
        return;
    const SuggestedSepaAccount suggested = SuggestIbanForAccount(edtBgnummer->text());
    // A bank or giro number with no suggested IBAN leaves both fields and the notice unchanged.
    if (suggested.iban.isEmpty())
        return;
    edtIban->setText(FormatIban(suggested.iban));
    edtBic->setText(suggested.bic);
    showNotice(QStringLiteral("Het IBAN en de BIC zijn afgeleid van het gironummer. Controleer ze en pas ze zo nodig "
                              "aan voordat u opslaat."));
}

// A valid IBAN is shown grouped by four; a wrong one is explained at once.
void TCreditDlg::checkIbanText()
{
    // Does nothing while browsing, because showRecord sets the field to a formatted IBAN.
    if (current == State::Browsing)
        return;
    const SepaCheck check = CheckIban(edtIban->text());
    if (check.ok) {
        edtIban->setText(FormatIban(check.value));
        // A valid IBAN keeps the notice about a derived IBAN, so the request to check it stays on
        // screen; any other notice is cleared. The prefix here must match the text set in
        // offerGiroIban.
        if (!lblIbanNotice->text().startsWith(QStringLiteral("Het IBAN en de BIC zijn afgeleid")))
            showNotice(QString());
    } else {
        showNotice(check.error);
    }
}

void TCreditDlg::Toevoegen()
{
    // With index at -1, showRecord empties the fields and Opslaan starts from a default Creditor.
    index = -1;
    showRecord();
    setState(State::Adding);
}

void TCreditDlg::Wijzigen()
{
    // Changing needs a selected creditor; with an empty list the stored EmptyTable message is
    // shown instead.
    if (index < 0) {
        ShowStoredMessage(QStringLiteral("EmptyTable"));
        return;
    }
    setState(State::Changing);
}

bool TCreditDlg::Opslaan()
{
    if (current == State::Browsing)
        return false;
    // When changing, the save starts from the listed creditor, so fields that are not on the form,
    // such as recordId and status, are kept. When adding, it starts from a default Creditor.
    Creditor creditor = current == State::Changing && index >= 0 ? list.at(index) : Creditor();
    creditor.name = edtNaam->text();
    creditor.place = edtPlaats->text();
    creditor.account = edtBgnummer->text();
    creditor.phone = edtTelefoon->text();
    creditor.fax = edtFax->text();
    creditor.iban = edtIban->text();
    creditor.bic = edtBic->text();
    QString error;
    // On failure the dialog stays in edit mode with the entries intact, so the user can correct
    // them.
    if (!SaveCreditor(db(), creditor, &error)) {
        ShowError(error);
        return false;
    }
    setState(State::Browsing);
    // Reselects by creditor.recordId. For a new creditor this finds the row only if SaveCreditor
    // filled that field; otherwise the first row is selected.
    reload(creditor.recordId);
    return true;
}

void TCreditDlg::Annuleren()
{
    setState(State::Browsing);
    // Rereading discards the edits. After Toevoegen index is -1, so reload(0) selects the first
    // creditor.
    reload(index >= 0 ? list.at(index).recordId : 0);
}

void TCreditDlg::Schrappen()
{
    // On the history tab this deletes the current invoice. On the other tabs it deletes the
    // current creditor.
    if (tabs->currentIndex() == InvoicePage) {
        const int row = grdFacturen->currentRow();
        if (row < 0 || row >= history.size())
            return;
        const PurchaseInvoice invoice = history.at(row);
        if (!AskConfirmation(QStringLiteral("Factuur ") + invoice.reference + QStringLiteral(" verwijderen")))
            return;
        QString error;
        if (!VerwijderInkoopfactuur(db(), ReadBookkeepingSettings(), invoice.id.toUpper(), &error))
            ShowError(error);
        // The history is reread whether or not the deletion succeeded.
        reloadInvoices();
        return;
    }
    if (index < 0) {
        ShowStoredMessage(QStringLiteral("EmptyTable"));
        return;
    }
    const Creditor creditor = list.at(index);
    QString error;
    // A failed check stops with its error. A creditor with invoices is refused with the stored
    // CredNoDel message before any confirmation is asked.
    const std::optional<bool> hasInvoices = CreditorHasInvoices(db(), creditor.recordId, &error);
    if (!hasInvoices) {
        ShowError(error);
        return;
    }
    if (*hasInvoices) {
        ShowStoredMessage(QStringLiteral("CredNoDel"));
        return;
    }
    if (!AskConfirmation(QStringLiteral("Crediteur ") + creditor.name + QStringLiteral(" verwijderen")))
        return;
    if (!DeleteCreditor(db(), creditor.recordId, &error)) {
        ShowError(error);
        return;
    }
    reload(0);
}

void TCreditDlg::Betalen()
{
    const int row = grdFacturen->currentRow();
    if (tabs->currentIndex() != InvoicePage || row < 0 || row >= history.size())
        return;
    const PurchaseInvoice invoice = history.at(row);
    const BookkeepingSettings settings = ReadBookkeepingSettings();
    // A payment needs the Crediteuren standard account. An invoice with a zero amount or one that
    // is already paid is refused as already paid.
    if (settings.account(StandardAccount::Crediteuren).isEmpty()) {
        ShowStoredMessage(QStringLiteral("RekNrFout"), QStringLiteral("Crediteuren"));
        return;
    }
    if (invoice.amount.isZero() || invoice.paid) {
        ShowStoredMessage(QStringLiteral("AlBetaald"), QStringLiteral("factuur"));
        return;
    }
    TBetalingDlg page(invoice, this);
    if (page.exec() != QDialog::Accepted)
        return;
    QString error;
    // The booking comes from the accepted dialog. The history is reread whether or not the payment
    // succeeded, and the same row is made current again.
    if (!BetaalInkoopfactuur(db(), settings, invoice.id, page.booking(), &error))
        ShowError(QStringLiteral("Betaling onmogelijk\n") + error);
    reloadInvoices();
    grdFacturen->setCurrentCell(row, 0);
}

void TCreditDlg::reject()
{
    // Escape or Stoppen during an edit cancels the edit and keeps the dialog open; a second press
    // closes it.
    if (current != State::Browsing) {
        Annuleren();
        return;
    }
    QDialog::reject();
}
