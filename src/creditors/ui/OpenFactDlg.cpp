/*
 * Shows open purchase invoices in a grid, lets the user mark them, and pays the marked ones in the
 * way chosen by the tab: booking the payments, writing a ClieOp payment file, or writing a SEPA
 * payment file. Marks are stored in the database. Each mark action writes through ToggleMark or
 * SetMarks, and refresh() then rereads the invoices into shown, from which the grid, the totals
 * and the Verwerken button are derived. Verwerken dispatches on the current tab and refreshes
 * afterwards, so the grid shows whatever processing changed. Printing and the folder question go
 * through static hooks that other code can replace.
 */
#include "OpenFactDlg.h"

#include "bookkeeping/ui/AccountCombo.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/FormPlace.h"
#include "core/ui/ProgressDlg.h"
#include "creditors/SepaPayments.h"
#include "sepa/Iban.h"
#include "sepa/SepaSettings.h"
#include "shared/AccountRules.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Every query in this file goes through the default connection, dereferenced without a check, so
// it must exist before the dialog is built.
Connection &db()
{
    return *Connection::defaultConnection();
}

// Shared by the three date fields so they all show day-month-year and offer a calendar popup.
QDateEdit *dateEdit(const QString &name, const QDate &date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

// Default folder question. It returns false on cancel, leaving folder untouched. On OK, folder
// receives the trimmed text, and an empty result also returns false.
bool chooseFolder(QWidget *parent, const QString &caption, const QString &text, QString &folder)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(caption);
    auto *layout = new QVBoxLayout(&dialog);
    // The callers' messages separate lines with \r, which is turned into \n for the label.
    layout->addWidget(new QLabel(QString(text).replace(u'\r', u'\n'), &dialog));
    auto *edit = new QLineEdit(folder, &dialog);
    auto *browse = new QPushButton(QStringLiteral("Bladeren..."), &dialog);
    // Capturing locals by reference holds because the dialog runs modally inside this function, so
    // edit and dialog outlive every click.
    QObject::connect(browse, &QPushButton::clicked, &dialog, [&] {
        const QString chosen =
            QFileDialog::getExistingDirectory(&dialog, QStringLiteral("Selecteer een pad"), edit->text());
        // An empty choice means the directory browser was cancelled, so the typed folder is kept.
        if (!chosen.isEmpty())
            edit->setText(chosen);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(edit);
    row->addWidget(browse);
    layout->addLayout(row);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(box);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    folder = edit->text().trimmed();
    return !folder.isEmpty();
}

} // namespace

// Function-local static, so one hook is shared by all instances. It stays empty until set, and
// each call site checks it before calling.
TOpenFactDlg::Printer &TOpenFactDlg::printer()
{
    static Printer hook;
    return hook;
}

// Starts as chooseFolder. Replacing it changes the folder question for every dialog of this class.
std::function<bool(QWidget *, const QString &, const QString &, QString &)> &TOpenFactDlg::folderQuestion()
{
    static std::function<bool(QWidget *, const QString &, const QString &, QString &)> question = chooseFolder;
    return question;
}

TOpenFactDlg::TOpenFactDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("OpenFactDlg"));
    setWindowTitle(QStringLiteral("Openstaande facturen"));
    // Seven columns, whose order must match the column indices 0 to 6 that refresh() fills.
    grid = new QTableWidget(0, 7, this);
    grid->setObjectName(QStringLiteral("grdFacturen"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Merk"), QStringLiteral("FactuurNr"), QStringLiteral("Naam"),
                                     QStringLiteral("Omschrijving"), QStringLiteral("Bedrag"), QStringLiteral("Datum"),
                                     QStringLiteral("Best")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->setWordWrap(false);
    grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // Merken takes no arguments, so the clicked row and column are dropped and the current row is
    // used instead.
    connect(grid, &QTableWidget::cellDoubleClicked, this, &TOpenFactDlg::Merken);

    auto *selection = new QGroupBox(QStringLiteral("Op scherm"), this);
    rbAlle = new QRadioButton(QStringLiteral("&Alle"), selection);
    rbAlle->setChecked(true);
    rbBestand = new QRadioButton(QStringLiteral("&Bestand"), selection);
    spnBestnr = new QSpinBox(selection);
    spnBestnr->setObjectName(QStringLiteral("spnBestnr"));
    // Disabled while "Alle" is chosen. Its value filters by file number only when rbBestand is
    // checked.
    spnBestnr->setRange(1, 999);
    spnBestnr->setEnabled(false);
    auto *selectionLayout = new QHBoxLayout(selection);
    selectionLayout->addWidget(rbAlle);
    selectionLayout->addWidget(rbBestand);
    selectionLayout->addWidget(new QLabel(QStringLiteral("Bestnr"), selection));
    selectionLayout->addWidget(spnBestnr);
    // toggled fires on rbBestand both when it is checked and when choosing "Alle" unchecks it, so
    // switching either way rereads the invoices.
    connect(rbBestand, &QRadioButton::toggled, this, [this](bool on) {
        spnBestnr->setEnabled(on);
        refresh();
    });
    // Each step of the spin box rereads the database with the new file number.
    connect(spnBestnr, &QSpinBox::valueChanged, this, &TOpenFactDlg::refresh);

    lblPosten = new QLabel(this);
    lblPosten->setObjectName(QStringLiteral("lblPosten"));
    lblTotaal = new QLabel(this);
    lblTotaal->setObjectName(QStringLiteral("lblTotaal"));

    // Read once here only to preselect the Betalingen account. Booking reads the settings again
    // when it runs.
    const BookkeepingSettings settings = ReadBookkeepingSettings();
    auto *bookingPage = new QWidget(this);
    edtDatum = dateEdit(QStringLiteral("edtDatum"), Today(), bookingPage);
    cmbReknr = new TAccountCombo(bookingPage);
    cmbReknr->setObjectName(QStringLiteral("cmbReknr"));
    cmbReknr->fill(LedgerAccounts(db(), QStringLiteral("B")), settings.account(StandardAccount::Betalingen), true);
    edtBoekstuk = new QLineEdit(bookingPage);
    edtBoekstuk->setObjectName(QStringLiteral("edtBoekstuk"));
    edtBoekstuk->setMaxLength(10);
    edtBedrag = new QLineEdit(bookingPage);
    // Read-only. updateTotals() keeps it equal to the marked total.
    edtBedrag->setReadOnly(true);
    auto *bookingForm = new QFormLayout(bookingPage);
    bookingForm->addRow(QStringLiteral("Datum:"), edtDatum);
    bookingForm->addRow(QStringLiteral("Reknr:"), cmbReknr);
    bookingForm->addRow(QStringLiteral("Boekstuk:"), edtBoekstuk);
    bookingForm->addRow(QStringLiteral("Bedrag:"), edtBedrag);

    auto *filePage = new QWidget(this);
    edtOmschrijving = new QLineEdit(filePage);
    edtOmschrijving->setObjectName(QStringLiteral("edtOmschrijving"));
    edtOmschrijving->setMaxLength(32);
    // Proposed dates: a week ahead for the ClieOp file, one day ahead for SEPA.
    edtVerwerkingsdatum = dateEdit(QStringLiteral("edtVerwerkingsdatum"), Today().addDays(7), filePage);
    edtBankreknr = new QLineEdit(SysVars().GetClubData(TQrxSysteemVar::ClubItem::PaymentsAccount).trimmed(), filePage);
    edtBankreknr->setObjectName(QStringLiteral("edtBankreknr"));
    // On leaving the field the number is normalised and written back trimmed. A non-empty number
    // that fails CheckAccountNumber pulls the focus back to the field.
    connect(edtBankreknr, &QLineEdit::editingFinished, this, [this] {
        const QString normalised = NormaliseAccountNumber(edtBankreknr->text());
        edtBankreknr->setText(normalised.trimmed());
        if (!normalised.trimmed().isEmpty() && !CheckAccountNumber(normalised))
            edtBankreknr->setFocus();
    });
    chkDuplicaat = new QCheckBox(QStringLiteral("Het is een duplicaat van een eerder gemaakt bestand"), filePage);
    chkDuplicaat->setObjectName(QStringLiteral("chkDuplicaat"));
    auto *fileForm = new QFormLayout(filePage);
    fileForm->addRow(QStringLiteral("Omschrijving"), edtOmschrijving);
    fileForm->addRow(QStringLiteral("Gewenste verwerkingsdatum"), edtVerwerkingsdatum);
    fileForm->addRow(QStringLiteral("Betalen van bankreknr"), edtBankreknr);
    fileForm->addRow(chkDuplicaat);

    auto *sepaPage = new QWidget(this);
    edtSepaOmschrijving = new QLineEdit(sepaPage);
    edtSepaOmschrijving->setObjectName(QStringLiteral("edtSepaOmschrijving"));
    edtSepaOmschrijving->setMaxLength(120);
    edtSepaOmschrijving->setToolTip(QStringLiteral("Komt na het factuurnummer op het afschrift van de crediteur."));
    edtUitvoeringsdatum = dateEdit(QStringLiteral("edtUitvoeringsdatum"), Today().addDays(1), sepaPage);
    // Only displayed here. With no IBAN configured, the placeholder text is what later appears in
    // the SEPA processing list header, since that header reads the label.
    const QString paymentsIban = ReadSepaClubSettings().paymentsIban;
    lblSepaRekening =
        new QLabel(paymentsIban.isEmpty() ? QStringLiteral("(nog niet ingesteld bij Diverse instellingen)")
                                          : FormatIban(paymentsIban),
                   sepaPage);
    lblSepaRekening->setObjectName(QStringLiteral("lblSepaRekening"));
    auto *sepaForm = new QFormLayout(sepaPage);
    sepaForm->addRow(QStringLiteral("Omschrijving"), edtSepaOmschrijving);
    sepaForm->addRow(QStringLiteral("Gewenste uitvoeringsdatum"), edtUitvoeringsdatum);
    sepaForm->addRow(QStringLiteral("Betalen van IBAN"), lblSepaRekening);
    chkSepaOpnieuw = new QCheckBox(
        QStringLiteral("Ook facturen die al in een eerder productiebestand staan (bestand opnieuw maken)"), sepaPage);
    chkSepaOpnieuw->setObjectName(QStringLiteral("chkSepaOpnieuw"));
    sepaForm->addRow(chkSepaOpnieuw);

    tabs = new QTabWidget(this);
    tabs->addTab(bookingPage, QStringLiteral("Betalingen boeken "));
    tabs->addTab(filePage, QStringLiteral("Clieop-betalingenbestand aanmaken"));
    tabs->addTab(sepaPage, QStringLiteral("SEPA-betalingenbestand aanmaken"));
    chkVerwerkingslijst = new QCheckBox(QStringLiteral("Verwerkingslijst afdrukken"), this);
    chkVerwerkingslijst->setObjectName(QStringLiteral("chkVerwerkingslijst"));

    btnMerken = MakeButton(QStringLiteral("btnMerken"), QStringLiteral("Merken"), this);
    btnAllesMerken = MakeButton(QStringLiteral("btnAllesMerken"), QStringLiteral("Alles merken"), this);
    btnMerktekensVerwijderen =
        MakeButton(QStringLiteral("btnMerktekensVerwijderen"), QStringLiteral("Merktekens verwijderen"), this);
    btnAfdrukken = MakeButton(QStringLiteral("btnAfdrukken"), QStringLiteral("Afdrukken"), this);
    btnVerwerken = MakeButton(QStringLiteral("btnVerwerken"), QStringLiteral("&Verwerken"), this);
    btnSluiten = MakeButton(QStringLiteral("btnSluiten"), QStringLiteral("Sluiten"), this);
    connect(btnMerken, &QPushButton::clicked, this, &TOpenFactDlg::Merken);
    connect(btnAllesMerken, &QPushButton::clicked, this, &TOpenFactDlg::AllesMerken);
    connect(btnMerktekensVerwijderen, &QPushButton::clicked, this, &TOpenFactDlg::MerktekensVerwijderen);
    connect(btnAfdrukken, &QPushButton::clicked, this, &TOpenFactDlg::Afdrukken);
    connect(btnVerwerken, &QPushButton::clicked, this, &TOpenFactDlg::Verwerken);
    connect(btnSluiten, &QPushButton::clicked, this, &QDialog::reject);
    // Any change to these three texts re-evaluates whether Verwerken can run. The cast back to
    // QLineEdit is needed because the list holds QObject pointers.
    for (QObject *input : std::initializer_list<QObject *>{edtOmschrijving, edtBankreknr, edtSepaOmschrijving})
        connect(qobject_cast<QLineEdit *>(input), &QLineEdit::textChanged, this, &TOpenFactDlg::updateVerwerken);
    connect(cmbReknr, &QComboBox::currentIndexChanged, this, &TOpenFactDlg::updateVerwerken);
    // Changing tab changes which fields the Verwerken check looks at.
    connect(tabs, &QTabWidget::currentChanged, this, &TOpenFactDlg::updateVerwerken);

    auto *top = new QHBoxLayout;
    top->addWidget(selection);
    top->addStretch();
    top->addWidget(lblPosten);
    top->addWidget(lblTotaal);
    auto *markButtons = new QHBoxLayout;
    for (QPushButton *button : {btnMerken, btnAllesMerken, btnMerktekensVerwijderen, btnAfdrukken})
        markButtons->addWidget(button);
    markButtons->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkVerwerkingslijst);
    bottom->addStretch();
    bottom->addWidget(btnVerwerken);
    bottom->addWidget(btnSluiten);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid, 1);
    layout->addLayout(markButtons);
    layout->addWidget(tabs);
    layout->addLayout(bottom);
    ResizeWithinScreen(this, 900, 620);
    // Fills the grid once, so the dialog opens showing all open invoices.
    refresh();
}

// Rereads the open invoices, replaces shown and rebuilds every grid row. On a read error it shows
// the message and leaves shown and the grid as they were.
void TOpenFactDlg::refresh()
{
    // Taken before the grid is rebuilt so the cursor can return to the same invoice if it is still
    // listed.
    const QString current = currentId();
    PurchaseInvoiceQuery query;
    query.openOnly = true;
    if (rbBestand->isChecked())
        query.diskNumber = spnBestnr->value();
    QString error;
    const auto invoices = ReadPurchaseInvoices(db(), query, &error);
    if (!invoices) {
        ShowError(error);
        return;
    }
    shown = *invoices;
    grid->setRowCount(int(shown.size()));
    // Falls back to row 0 when the previous invoice is gone, and to no row when the list is empty.
    int currentRow = shown.isEmpty() ? -1 : 0;
    for (int i = 0; i < shown.size(); ++i) {
        const PurchaseInvoice &invoice = shown.at(i);
        if (invoice.id == current)
            currentRow = i;
        // The mark column shows a check sign only for marked invoices.
        auto *mark = new QTableWidgetItem(invoice.marked ? QStringLiteral("\u2713") : QString());
        mark->setTextAlignment(Qt::AlignCenter);
        grid->setItem(i, 0, mark);
        grid->setItem(i, 1, new QTableWidgetItem(invoice.reference));
        grid->setItem(i, 2, new QTableWidgetItem(invoice.name));
        grid->setItem(i, 3, new QTableWidgetItem(invoice.description));
        auto *amount = new QTableWidgetItem(invoice.amount.toDisplayString());
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->setItem(i, 4, amount);
        grid->setItem(i, 5, new QTableWidgetItem(DateToText(invoice.date)));
        // A file number of 0 or less is shown blank.
        grid->setItem(i, 6,
                      new QTableWidgetItem(invoice.diskNumber > 0 ? QString::number(invoice.diskNumber) : QString()));
    }
    grid->resizeColumnsToContents();
    grid->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    // The current cell goes to column 1, and the row then drives currentId().
    if (currentRow >= 0)
        grid->setCurrentCell(currentRow, 1);
    // Totals and the Verwerken button always follow a rebuild, so they never describe an older
    // shown.
    updateTotals();
}

QString TOpenFactDlg::currentId() const
{
    const int row = grid->currentRow();
    // Empty when there is no current row or the row lies beyond shown. Every caller treats empty
    // as "nothing selected".
    return row >= 0 && row < shown.size() ? shown.at(row).id : QString();
}

// Count and total come from MarkedTotals over shown, so invoices hidden by the file filter are not
// counted. The same total fills the booking page amount.
void TOpenFactDlg::updateTotals()
{
    const MarkTotals totals = MarkedTotals(shown);
    lblPosten->setText(QStringLiteral("Posten: %1").arg(totals.count));
    lblTotaal->setText(totals.total.toDisplayString());
    edtBedrag->setText(totals.total.toDisplayString());
    updateVerwerken();
}

void TOpenFactDlg::updateVerwerken()
{
    // At least one marked invoice in shown is required on every page.
    bool ready = MarkedTotals(shown).count > 0;
    // The booking page also needs an account and a valid date, and the SEPA page a description and
    // an execution date. Any other index is treated as the ClieOp page, which needs a description,
    // a date and a paying account. For example, three marked invoices on the booking page with no
    // account chosen leave the button disabled.
    if (tabs->currentIndex() == BookingPage)
        ready = ready && !cmbReknr->account().isEmpty() && edtDatum->date().isValid();
    else if (tabs->currentIndex() == SepaPage)
        ready = ready && !edtSepaOmschrijving->text().trimmed().isEmpty() && edtUitvoeringsdatum->date().isValid();
    else
        ready = ready && !edtOmschrijving->text().trimmed().isEmpty() && edtVerwerkingsdatum->date().isValid() &&
                !edtBankreknr->text().trimmed().isEmpty();
    btnVerwerken->setEnabled(ready);
}

// Toggles the mark of the current invoice only. Nothing happens without a current row.
void TOpenFactDlg::Merken()
{
    const QString id = currentId();
    if (id.isEmpty())
        return;
    QString error;
    if (!ToggleMark(db(), id, &error))
        ShowError(error);
    // Runs even after an error so the grid shows what the database actually holds.
    refresh();
}

// Marks every invoice in shown, i.e. only those passing the current filter. With "Bestand" and
// number 5 chosen, only file 5's invoices are marked.
void TOpenFactDlg::AllesMerken()
{
    QStringList ids;
    for (const PurchaseInvoice &invoice : std::as_const(shown))
        ids << invoice.id;
    QString error;
    if (!SetMarks(db(), ids, true, &error))
        ShowError(error);
    refresh();
}

// Clears marks only on the invoices in shown, the same set AllesMerken acts on.
void TOpenFactDlg::MerktekensVerwijderen()
{
    QStringList ids;
    for (const PurchaseInvoice &invoice : std::as_const(shown))
        ids << invoice.id;
    QString error;
    if (!SetMarks(db(), ids, false, &error))
        ShowError(error);
    refresh();
}

// Passes the marked invoices of shown to the printer hook. Without a hook it does nothing.
void TOpenFactDlg::print(int mode, const QStringList &headerLines)
{
    QList<PurchaseInvoice> marked;
    for (const PurchaseInvoice &invoice : std::as_const(shown))
        if (invoice.marked)
            marked.append(invoice);
    if (printer())
        printer()(this, mode, marked, headerLines);
}

void TOpenFactDlg::Afdrukken()
{
    // Mode 0 is the list of marked open invoices and needs no header lines.
    print(0, {});
}

void TOpenFactDlg::Verwerken()
{
    if (tabs->currentIndex() == BookingPage)
        boekBetalingen();
    else if (tabs->currentIndex() == SepaPage)
        maakSepaBetaalbestand();
    else
        maakBetaalbestand();
    // Rereads afterwards whichever branch ran, even if it was cancelled or failed.
    refresh();
}

// Books the marked invoices as paid after a confirmation. With none marked it shows the stored
// "NotFound" message and stops.
void TOpenFactDlg::boekBetalingen()
{
    const MarkTotals totals = MarkedTotals(shown);
    if (totals.count == 0) {
        ShowStoredMessage(QStringLiteral("NotFound"));
        return;
    }
    if (!AskConfirmation(QStringLiteral("Aantal betalingen: %1\rTotaal bedrag: %2\rBetalingen boeken")
                             .arg(totals.count)
                             .arg(totals.total.toDisplayString())))
        return;
    // Account, date and trimmed document number from the booking page, fixed before printing so
    // the list header and the booking use the same values.
    const PaymentBooking booking{cmbReknr->account(), edtDatum->date(), edtBoekstuk->text().trimmed()};
    // Printed before booking, so the list shows the marked invoices as shown holds them. Each "|"
    // separates a header line's left and right part.
    if (chkVerwerkingslijst->isChecked())
        print(2, {QStringLiteral("Boekstuk: ") + booking.documentNumber + QStringLiteral("|Boekingsdatum: ") +
                      DateToText(booking.date),
                  QStringLiteral("Betalingen zijn afgeboekt van reknr ") + cmbReknr->currentText()});
    TProgressDlg progress(this);
    // Bookkeeping settings are read again here rather than taken from the copy read in the
    // constructor.
    const BulkPaymentResult result = BoekBetalingen(db(), ReadBookkeepingSettings(), booking, &progress);
    // When ok is false, nothing was booked as far as this dialog reports, and no summary follows.
    if (!result.ok) {
        ShowError(result.error);
        return;
    }
    // Individual failures are shown, but the summary of what was booked still appears.
    if (!result.failures.isEmpty())
        ShowError(result.failures.join(u'\n'));
    ShowInformation(
        QStringLiteral("Betalingen boeken"),
        QStringLiteral("Geboekt: %1 betaling(en), totaal %2").arg(result.paid).arg(result.total.toDisplayString()));
}

// Shared by both payment files. CheckPaymentFile reports an error, or else the count and total of
// what will be paid, and the folder question then asks where the file goes.
std::optional<TOpenFactDlg::PaymentFilePlace> TOpenFactDlg::askPaymentFilePlace(const QString &fileKind,
                                                                                const QString &defaultFolder)
{
    const PaymentFileCheck check = CheckPaymentFile(db());
    if (!check.error.isEmpty()) {
        ShowError(check.error);
        return std::nullopt;
    }
    PaymentFilePlace place;
    // A non-zero Diversen/TestProductieBet setting makes a production file. Anything else,
    // including a missing value read as 0, makes a test file.
    place.production = SysVars().GetInteger(QStringLiteral("Diversen"), QStringLiteral("TestProductieBet"), 0) != 0;
    place.testPrefix = place.production ? QString() : QStringLiteral("TEST-");
    place.folder = defaultFolder;
    // The test prefix appears in both caption and text. One .arg call fills %2 and %3, so a test
    // run reads "Plaats van het TEST-bestand" and then "TEST-Bestand zal worden geplaatst in". The
    // count and total shown come from check, not from shown.
    if (!folderQuestion()(this, QStringLiteral("Plaats van het ") + place.testPrefix + fileKind,
                          QStringLiteral("Aantal betalingen: %1\rTotaal bedrag: %2\r%3Bestand zal worden geplaatst in")
                              .arg(check.count)
                              .arg(check.total.toDisplayString(), place.testPrefix),
                          place.folder))
        return std::nullopt;
    return place;
}

// Writes the ClieOp payment file. The processing list is printed only after the file is made,
// unlike with booking.
void TOpenFactDlg::maakBetaalbestand()
{
    const std::optional<PaymentFilePlace> place = askPaymentFilePlace(QStringLiteral("bestand"), PaymentFileFolder());
    if (!place)
        return;
    const QString &test = place->testPrefix;
    PaymentFileRequest request;
    request.description = edtOmschrijving->text().trimmed();
    request.processingDate = edtVerwerkingsdatum->date();
    // Passed as typed. The header below shows the normalised form.
    request.payingAccount = edtBankreknr->text();
    request.duplicate = chkDuplicaat->isChecked();
    request.folder = place->folder;
    request.production = place->production;
    TProgressDlg progress(this);
    const PaymentFileResult result = MaakBetaalbestand(db(), request, &progress);
    if (!result.ok) {
        ShowError(result.error);
        return;
    }
    if (chkVerwerkingslijst->isChecked()) {
        QStringList header{QStringLiteral("Omschrijving: ") + request.description +
                               QStringLiteral("|Gewenste verwerkingsdatum: ") + DateToText(request.processingDate),
                           QStringLiteral("Betalingen zullen worden afgeboekt van bankreknr ") +
                               NormaliseAccountNumber(request.payingAccount).trimmed()};
        if (request.duplicate)
            header << QStringLiteral("Het is een duplicaat van een eerder gemaakt bestand");
        // Mode 1 is the processing list, printed from the marked invoices still in shown.
        print(1, header);
    }
    // %1 is the test prefix, empty for production, and %2 lists every file written.
    ShowInformation(QStringLiteral("Betalingenbestand"),
                    QStringLiteral("%1bestand %2 gemaakt: %3 betaling(en), totaal %4")
                        .arg(test, result.files.join(QStringLiteral(", ")))
                        .arg(result.transactions)
                        .arg(result.total.toDisplayString()));
}

// Writes the SEPA payment file. Invoices left out are reported with the success message or the
// error alike.
void TOpenFactDlg::maakSepaBetaalbestand()
{
    const std::optional<PaymentFilePlace> place =
        askPaymentFilePlace(QStringLiteral("SEPA-bestand"), SepaPaymentFileFolder());
    if (!place)
        return;
    const QString &test = place->testPrefix;
    SepaPaymentRequest request;
    request.description = edtSepaOmschrijving->text().trimmed();
    request.executionDate = edtUitvoeringsdatum->date();
    request.folder = place->folder;
    request.production = place->production;
    request.repeatEarlierFiles = chkSepaOpnieuw->isChecked();
    TProgressDlg progress(this);
    // Reports the invoices it considered, those it paid and those it left out, which are
    // referenced by index into invoices.
    const SepaPaymentRunResult result = MaakSepaBetaalbestand(db(), request, &progress);
    QStringList leftOut;
    for (const SepaSkippedItem &item : result.leftOut) {
        // Relies on each left-out index lying within result.invoices.
        const PurchaseInvoice &invoice = result.invoices.at(item.index);
        leftOut << QStringLiteral("%1, factuur %2 (%3): %4")
                       .arg(invoice.name, invoice.reference, invoice.amount.toDisplayString(), item.reason);
    }
    // Empty when nothing was left out, so both messages can append it without a stray heading.
    const QString leftOutText =
        leftOut.isEmpty() ? QString()
                          : QStringLiteral("\n\nNiet opgenomen (%1):\n").arg(leftOut.size()) + leftOut.join(u'\n');
    // The error message lists the left-out invoices too, since they often explain why no file was
    // made.
    if (!result.ok) {
        ShowError(QStringLiteral("Er is geen SEPA-betalingenbestand gemaakt.\n") + result.error + leftOutText);
        return;
    }
    if (chkVerwerkingslijst->isChecked()) {
        // Unlike the ClieOp path, this prints result.paid, the invoices actually in the file, and
        // calls the hook directly in mode 1.
        if (printer())
            printer()(this, 1, result.paid,
                      {QStringLiteral("Omschrijving: ") + request.description +
                           QStringLiteral("|Gewenste uitvoeringsdatum: ") + DateToText(request.executionDate),
                       QStringLiteral("Betalingen zullen worden afgeschreven van IBAN ") + lblSepaRekening->text()});
    }
    // The calls fill the placeholders in order: prefix and native-separator path, then count, then
    // total, the file number sentence (production only) and the left-out list.
    ShowInformation(
        QStringLiteral("SEPA-betalingenbestand"),
        QStringLiteral("%1bestand %2 gemaakt: %3 betaling(en), totaal %4%5%6")
            .arg(test, QDir::toNativeSeparators(result.filePath))
            .arg(result.file.count)
            .arg(result.file.total.toDisplayString(),
                 place->production
                     ? QStringLiteral("\nDe betaalde facturen hebben bestandsnummer %1.").arg(result.fileNumber)
                     : QString(),
                 leftOutText));
}
