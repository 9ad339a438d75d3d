/*
 * Builds the invoice-run window: a shared upper part (member selection, descriptions, date,
 * processing-list and household options) sits above a stack of two pages, contribution and fixed
 * amount, which a tab bar at the bottom switches between. options() reads every control into one
 * ContributionRunOptions. The OK button reaches runInvoices, which checks both amounts, asks its
 * confirmations, may make a backup, checks disk space and may run the household check before
 * handing the options to the engine's Run. A successful run shows a summary and, if asked, the
 * processing list built from the run result, refreshes the open datasets and accepts the dialog.
 */
#include "MaakNotaDlg.h"

#include "bookkeeping/BookkeepingSettings.h"
#include "bookkeeping/DmBoekhouding.h"
#include "bookkeeping/ui/AccountCombo.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/FormPlace.h"
#include "data/ClientDataset.h"
#include "invoicing/HouseholdCheck.h"
#include "members/DmLeden.h"
#include "members/MemberColumns.h"
#include "selections/ui/GetSelDlg.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Progress.h"
#include "shared/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Used for the invoice date, the age reference date and the registration date, so all three share
// the day-month-year format and the calendar popup.
QDateEdit *newDateEdit(const QDate &date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

// Typing is capped at maxLength. The callers pass 13 for every short description and 32 for every
// long one, both here and in editPeriodDescriptions, so the general texts and the per-period texts
// have the same limits.
QLineEdit *textEdit(int maxLength, const QString &hint, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    edit->setToolTip(hint);
    return edit;
}

// A blank field counts as a zero amount rather than an error, so "   " gives Money(). Any other
// text goes to Money::parse, and runInvoices treats an empty optional from it as an invalid
// amount.
std::optional<Money> amountOf(const QLineEdit *edit)
{
    const QString text = edit->text().trimmed();
    return text.isEmpty() ? std::optional<Money>(Money()) : Money::parse(text);
}

} // namespace

TMaakNotaDlg::TMaakNotaDlg(ClientDataset &selectie, TdmLeden &members, Progress *progress, QWidget *parent)
    : QDialog(parent)
    , selectie(selectie)
    , members(members)
    , progress(progress)
    , engine(*Connection::defaultConnection(), members)
{
    setObjectName(QStringLiteral("MaakNotaDlg"));
    QString error;
    // The engine is prepared before the pages are built because buildContributionPage reads its
    // Settings() and Tables().
    engine.Prepare(&error);

    // Page index 0 is the contribution page and index 1 the fixed-amount page. showPage,
    // updateEnabling and options() all take index 1 to mean a fixed-amount run, and the tabs added
    // below must keep the same order.
    pages = new QStackedWidget(this);
    pages->addWidget(buildContributionPage());
    pages->addWidget(buildFixedPage());
    tabBar = new QTabBar(this);
    tabBar->setShape(QTabBar::RoundedSouth);
    tabBar->addTab(QStringLiteral("&Contributienota's"));
    tabBar->addTab(QStringLiteral("&Nota's met een vast bedrag"));
    connect(tabBar, &QTabBar::currentChanged, this, &TMaakNotaDlg::showPage);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    btnAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(btnOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnAnnuleren, QDialogButtonBox::RejectRole);
    // This drops any connection from the button box to the dialog, so OK only reaches runInvoices,
    // which decides for itself whether the dialog is accepted or rejected.
    disconnect(buttons, nullptr, this, nullptr);
    connect(btnOK, &QPushButton::clicked, this, &TMaakNotaDlg::runInvoices);
    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildCommonPart());
    layout->addWidget(pages);
    layout->addWidget(tabBar);
    layout->addWidget(buttons);
    setMinimumWidth(560);
    // Sets the title and the enabled states only now, once every widget exists. Signals fired
    // while the parts were built reached updateEnabling before btnOK existed and returned early.
    showPage(0);
}

QWidget *TMaakNotaDlg::buildCommonPart()
{
    auto *part = new QWidget(this);
    auto *selectionBox = new QGroupBox(QStringLiteral("Ledenselectie"), part);
    auto *selectionButton = new QPushButton(QStringLiteral("..."), selectionBox);
    selectionButton->setObjectName(QStringLiteral("btnSelectie"));
    selectionButton->setToolTip(QStringLiteral("Een andere ledenselectie kiezen"));
    lblSelectie = new QLabel(selectionBox);
    auto *selectionLayout = new QHBoxLayout(selectionBox);
    selectionLayout->addWidget(selectionButton);
    selectionLayout->addWidget(lblSelectie, 1);
    connect(selectionButton, &QPushButton::clicked, this, &TMaakNotaDlg::chooseSelection);
    // If the picker has a standard selection, it becomes the chosen one and hasSelection is set.
    // Otherwise chosen keeps its default value, and options() will leave the run's selection
    // unset.
    picker = new TGetSelDlg(selectie, this);
    if (picker->StandardSelection(1)) {
        chosen = picker->result(SelectionKind::Members);
        hasSelection = true;
    }
    lblSelectie->setText(chosen.description);

    edtKort =
        textEdit(13, QStringLiteral("Omschrijving (kort) wordt afgedrukt op de strook van een acceptgriokaart"), part);
    edtLang =
        textEdit(32, QStringLiteral("Omschrijving (lang) wordt meegegeven bij incasso- en kwitantieverwerking"), part);
    edtDatum = newDateEdit(Today(), part);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Omschrijving (kort)"), edtKort);
    fields->addRow(QStringLiteral("Omschrijving (lang)"), edtLang);
    fields->addRow(QStringLiteral("Datum"), edtDatum);

    // Screen is the only usable output because the printer button is disabled. updateEnabling
    // enables the whole output group only while the processing-list box is ticked.
    cbVerwerkingslijst = new QCheckBox(QStringLiteral("Verwerkingslijst afdrukken"), part);
    auto *outputBox = new QGroupBox(QStringLiteral("Uitvoer"), part);
    rbScherm = new QRadioButton(QStringLiteral("Scherm"), outputBox);
    rbPrinter = new QRadioButton(QStringLiteral("Printer"), outputBox);
    rbScherm->setChecked(true);
    rbPrinter->setEnabled(false);
    rbPrinter->setToolTip(QStringLiteral("Afdrukken op de printer komt met de afdrukmodule"));
    auto *outputLayout = new QHBoxLayout(outputBox);
    outputLayout->addWidget(rbScherm);
    outputLayout->addWidget(rbPrinter);
    connect(cbVerwerkingslijst, &QCheckBox::toggled, this, &TMaakNotaDlg::updateEnabling);
    auto *listRow = new QHBoxLayout;
    listRow->addWidget(cbVerwerkingslijst);
    listRow->addWidget(outputBox, 1);

    cbHuishouden = new QCheckBox(
        QStringLiteral(
            "Nota's onderbrengen bij hoofdbewoners, tenzij de medebewoners zelf een eigen bank/gironr hebben"),
        part);
    // The first entry carries FullNameReference as its data. The other entries are member columns
    // that are not memo columns and whose names have at most 10 characters, each with the column
    // name as its data. options() passes currentData() on as the reference field.
    cmbReferentie = new QComboBox(part);
    cmbReferentie->addItem(QStringLiteral("Volledige naam"), FullNameReference);
    for (const MemberColumn &column : MemberColumns())
        if (column.kind != MemberColumnKind::Memo && column.name.size() <= 10)
            cmbReferentie->addItem(column.label, column.name);
    connect(cbHuishouden, &QCheckBox::toggled, this, &TMaakNotaDlg::updateEnabling);
    auto *referenceRow = new QFormLayout;
    referenceRow->addRow(QStringLiteral("Referentieveld van medebewoners"), cmbReferentie);

    // An invalid date means no earlier run is on record. runInvoices uses the same date to ask
    // again when a run already happened today.
    const QDate last = LastInvoiceRunDate();
    lblLaatste = new QLabel(last.isValid() ? QStringLiteral("Laatste aanmaak: %1").arg(DateToText(last))
                                           : QStringLiteral("Er zijn nog geen nota's aangemaakt."),
                            part);

    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(selectionBox);
    layout->addLayout(fields);
    layout->addLayout(listRow);
    layout->addWidget(cbHuishouden);
    layout->addLayout(referenceRow);
    layout->addWidget(lblLaatste);
    return part;
}

QWidget *TMaakNotaDlg::buildContributionPage()
{
    auto *page = new QWidget(this);
    const ContributionSettings &settings = engine.Settings();
    const ContributionTables &tables = engine.Tables();
    const BookkeepingSettings bookkeeping = ReadBookkeepingSettings();
    // Both dates start from values stored under their keys. Each is enabled only when the
    // contribution tables say the age rule applies or an entry fee can occur, but options() reads
    // them either way.
    edtLeeftijd = newDateEdit(StoredRunDate(QStringLiteral("StartDatum")), page);
    edtLeeftijd->setEnabled(tables.ageRuleEffective(settings));
    edtInschrijf = newDateEdit(StoredRunDate(QStringLiteral("InschrijfDatum")), page);
    edtInschrijf->setEnabled(tables.feeCanOccur(settings));
    // Starts at "0,00", with a comma as the decimal sign; amountOf parses it when the dialog is
    // confirmed.
    edtToeslag = new QLineEdit(QStringLiteral("0,00"), page);
    auto *periodBoxLayout = new QHBoxLayout;
    // Four period boxes are labelled from settings.periodNames with an '&' mnemonic. The first is
    // ticked by default, so OK starts out enabled on the contribution page.
    for (int i = 0; i < 4; ++i) {
        cbPeriode[size_t(i)] = new QCheckBox(u'&' + settings.periodNames[size_t(i)], page);
        connect(cbPeriode[size_t(i)], &QCheckBox::toggled, this, &TMaakNotaDlg::updateEnabling);
        periodBoxLayout->addWidget(cbPeriode[size_t(i)]);
    }
    cbPeriode[0]->setChecked(true);
    auto *descriptions = new QPushButton(QStringLiteral("&Omschrijving"), page);
    descriptions->setToolTip(QStringLiteral("Opgeven van aparte omschrijvingen per periode"));
    connect(descriptions, &QPushButton::clicked, this, &TMaakNotaDlg::editPeriodDescriptions);
    periodBoxLayout->addWidget(descriptions);
    // The list is filtered on the codes "V" and "O", with the standard contribution account
    // preselected. When bookkeeping is off only the row is hidden; the combo still exists, so
    // options() can always read an account from it.
    cmbRekeningContributie = new TAccountCombo(page);
    cmbRekeningContributie->fill(
        LedgerAccounts(*Connection::defaultConnection(), QStringLiteral("V"), QStringLiteral("O")),
        bookkeeping.account(StandardAccount::Contributie));
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Datum ter bepaling van de leeftijd"), edtLeeftijd);
    form->addRow(QStringLiteral("Er wordt inschrijfgeld geheven voor leden ingeschreven na"), edtInschrijf);
    form->addRow(QStringLiteral("Toeslag op het berekende bedrag"), edtToeslag);
    form->addRow(QStringLiteral("Periode"), periodBoxLayout);
    form->addRow(QStringLiteral("Rekeningnr"), cmbRekeningContributie);
    if (!bookkeeping.bookkeepingOn)
        form->setRowVisible(cmbRekeningContributie, false);
    return page;
}

// Mirrors the contribution page for a single fixed amount, with the other-income standard account
// preselected and the account row hidden when bookkeeping is off.
QWidget *TMaakNotaDlg::buildFixedPage()
{
    auto *page = new QWidget(this);
    const BookkeepingSettings bookkeeping = ReadBookkeepingSettings();
    edtBedrag = new QLineEdit(QStringLiteral("0,00"), page);
    edtDetail = textEdit(40, QString(), page);
    cmbRekeningVast = new TAccountCombo(page);
    cmbRekeningVast->fill(LedgerAccounts(*Connection::defaultConnection(), QStringLiteral("V"), QStringLiteral("O")),
                          bookkeeping.account(StandardAccount::OverigeInkomsten));
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Bedrag"), edtBedrag);
    form->addRow(QStringLiteral("Detail-omschrijving"), edtDetail);
    form->addRow(QStringLiteral("Rekeningnr"), cmbRekeningVast);
    if (!bookkeeping.bookkeepingOn)
        form->setRowVisible(cmbRekeningVast, false);
    return page;
}

void TMaakNotaDlg::showPage(int index)
{
    pages->setCurrentIndex(index);
    // The title is the tab text without '&', so "&Contributienota's" gives "Contributienota's
    // aanmaken". runInvoices later asks this title with a '?' added as its last confirmation.
    setWindowTitle(tabBar->tabText(index).remove(u'&') + QStringLiteral(" aanmaken"));
    updateEnabling();
}

void TMaakNotaDlg::updateEnabling()
{
    // Reached during construction through toggled signals, before these widgets exist.
    if (!btnOK || !cbHuishouden || !pages)
        return; // still being built
    bool anyPeriod = false;
    for (QCheckBox *box : cbPeriode)
        anyPeriod = anyPeriod || box->isChecked();
    // On the fixed-amount page OK is always enabled. On the contribution page it needs at least
    // one ticked period.
    btnOK->setEnabled(pages->currentIndex() == 1 || anyPeriod);
    cmbReferentie->setEnabled(cbHuishouden->isChecked());
    rbScherm->parentWidget()->setEnabled(cbVerwerkingslijst->isChecked());
}

// A cancelled choice keeps the previous selection and label.
void TMaakNotaDlg::chooseSelection()
{
    if (picker->Choose(SelectionKind::Members)) {
        chosen = picker->result(SelectionKind::Members);
        hasSelection = true;
        lblSelectie->setText(chosen.description);
    }
}

// Opens a modal grid with one row per period: a tick mirroring cbPeriode, and short and long texts
// read from the system variables "KorteOmschr" and "LangeOmschr", keyed by period name. Cancel
// changes nothing. OK copies the ticks back to cbPeriode, stores the trimmed texts and prepares
// the engine again after they are stored. The row widgets belong to the stack dialog and go away
// with it.
void TMaakNotaDlg::editPeriodDescriptions()
{
    const ContributionSettings &settings = engine.Settings();
    QDialog dialog(this);
    dialog.setWindowTitle(QStringLiteral("Omschrijvingen per periode"));
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Omschrijving (kort)"), &dialog), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Omschrijving (lang)"), &dialog), 0, 2);
    std::array<QCheckBox *, 4> ticks{};
    std::array<QLineEdit *, 4> shorts{};
    std::array<QLineEdit *, 4> longs{};
    TQrxSysteemVar &vars = SysVars();
    for (size_t i = 0; i < 4; ++i) {
        const QString name = settings.periodNames[i];
        ticks[i] = new QCheckBox(name, &dialog);
        ticks[i]->setChecked(cbPeriode[i]->isChecked());
        shorts[i] = textEdit(13, QString(), &dialog);
        shorts[i]->setText(vars.GetString(QStringLiteral("KorteOmschr"), name, QString()));
        longs[i] = textEdit(32, QString(), &dialog);
        longs[i]->setText(vars.GetString(QStringLiteral("LangeOmschr"), name, QString()));
        grid->addWidget(ticks[i], int(i) + 1, 0);
        grid->addWidget(shorts[i], int(i) + 1, 1);
        grid->addWidget(longs[i], int(i) + 1, 2);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *layout = new QVBoxLayout(&dialog);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Setting the ticks fires toggled, so the OK button follows the new period choice.
    for (size_t i = 0; i < 4; ++i) {
        cbPeriode[i]->setChecked(ticks[i]->isChecked());
        vars.SetString(QStringLiteral("KorteOmschr"), settings.periodNames[i], shorts[i]->text().trimmed());
        vars.SetString(QStringLiteral("LangeOmschr"), settings.periodNames[i], longs[i]->text().trimmed());
    }
    QString error;
    engine.Prepare(&error);
}

// Builds the run options from the controls. The period letters, both dates, the surcharge, the
// fixed amount and the detail text are filled on both pages. The kind field and the account combo
// depend on the current page.
ContributionRunOptions TMaakNotaDlg::options() const
{
    ContributionRunOptions options;
    const bool fixed = pages->currentIndex() == 1;
    options.kind = fixed ? InvoiceRunKind::FixedAmount : InvoiceRunKind::Contribution;
    // The selection is passed on only once the picker has produced one, but its description is
    // always copied, so a default description can go with an unset selection.
    if (hasSelection)
        options.selection = chosen;
    options.selectionDescription = chosen.description;
    options.shortDescription = edtKort->text();
    options.longDescription = edtLang->text();
    options.invoiceDate = edtDatum->date();
    options.account = fixed ? cmbRekeningVast->account() : cmbRekeningContributie->account();
    // Letters are concatenated in period order: with periods 0 and 2 ticked the result is
    // periodLetters[0] followed by periodLetters[2].
    for (size_t i = 0; i < 4; ++i)
        if (cbPeriode[i]->isChecked())
            options.periodLetters += engine.Settings().periodLetters[i];
    options.ageReference = edtLeeftijd->date();
    options.registrationDate = edtInschrijf->date();
    // Falls back to zero through value_or, but runInvoices has already rejected unparseable
    // amounts before it calls options().
    options.surcharge = amountOf(edtToeslag).value_or(Money());
    options.fixedAmount = amountOf(edtBedrag).value_or(Money());
    options.lineDescription = edtDetail->text();
    options.households = cbHuishouden->isChecked();
    options.referenceField = cmbReferentie->currentData().toString();
    return options;
}

// After a successful backup the user is told the file name and the function returns true. If no
// backup was made, the user's answer to the continue question decides.
bool TMaakNotaDlg::confirmBackup()
{
    QString error;
    const std::optional<QString> file = BackupBeforeRun(*Connection::defaultConnection(), &error);
    if (file) {
        Prompter::current().information(
            QStringLiteral("Quorix heeft de volgende backup aangemaakt: ") + *file + QStringLiteral("\n\r") +
            QStringLiteral("Als bij de verdere verwerking fouten optreden dan kunt door het terugzetten ") +
            QStringLiteral("\n\r") + QStringLiteral("van deze backup uw administratie herstellen tot op dit punt."));
        return true;
    }
    return Prompter::current().confirm(
        QStringLiteral("Quorix heeft geen backup aan kunnen maken.\n\rAls bij de verdere verwerking fouten optreden "
                       "dan is geen\n\rherstel tot op dit punt mogelijk. Wilt U toch doorgaan?"));
}

void TMaakNotaDlg::runInvoices()
{
    // Both amount fields are checked whichever page is shown. The first invalid one gets a warning
    // and the focus, and nothing runs.
    for (QLineEdit *amount : {edtToeslag, edtBedrag})
        if (!amountOf(amount)) {
            Prompter::current().warning(QStringLiteral("%1 is geen geldig bedrag.").arg(amount->text()));
            amount->setFocus();
            return;
        }
    if (LastInvoiceRunDate() == Today() &&
        !Prompter::current().confirm(QStringLiteral("Er zijn vandaag al nota's aangemaakt, doorgaan?")))
        return;
    // The dialog stays disabled for the rest of the run. Refusing the backup question enables it
    // again; the disk-space failure, the final refusal and a failed household check reject the
    // whole dialog instead.
    setEnabled(false);
    if (backupBeforeRun && !confirmBackup()) {
        setEnabled(true);
        return;
    }
    if (!EnoughDiskSpace(*Connection::defaultConnection())) {
        ShowStoredMessage(QStringLiteral("NoSpace"), QStringLiteral("de harddisk"));
        reject();
        return;
    }
    // Asks the window title followed by '?', for example "Contributienota's aanmaken?".
    if (!Prompter::current().confirm(windowTitle() + u'?')) {
        reject();
        return;
    }
    const ContributionRunOptions chosenOptions = options();
    QString error;
    // The household check runs only when households are chosen. It can fail with no error text, in
    // which case no warning is shown, but the dialog is rejected either way.
    if (chosenOptions.households &&
        !RunHouseholdCheck(members, chosenOptions.selection, chosenOptions.selectionDescription, progress, &error)) {
        if (!error.isEmpty())
            Prompter::current().warning(error);
        reject();
        return;
    }
    // When no progress object was given, the run reports to this local silent one, which lives
    // until the function returns.
    SilentProgress silent;
    Progress *shown = progress ? progress : &silent;
    runResult = engine.Run(chosenOptions, false, shown);
    setEnabled(true);
    // After a failed run the dialog stays open and enabled, so the user can change the options and
    // press OK again.
    if (!runResult.ok) {
        Prompter::current().warning(runResult.error);
        return;
    }
    Prompter::current().information(InvoiceRunSummary(runResult));
    if (cbVerwerkingslijst->isChecked())
        showProcessingList();
    // The invoice dataset is refreshed only when the bookkeeping module exists and the dataset is
    // open, so an open invoice list shows the new invoices.
    if (dmBoekhouding() && dmBoekhouding()->Nota.isOpen())
        dmBoekhouding()->Nota.refresh();
    members.RefreshMutatieLeden();
    accept();
}

// Shows the result of the last Run, which runInvoices stored in runResult just before this call.
void TMaakNotaDlg::showProcessingList()
{
    TVerwerkingslijstDlg list(runResult, this);
    list.exec();
}

// Builds one row per invoice line of every planned invoice. A row uses the invoice's long
// description, or its short one when the long one is blank.
TVerwerkingslijstDlg::TVerwerkingslijstDlg(const ContributionRunResult &result, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("VerwerkingslijstDlg"));
    setWindowTitle(QStringLiteral("VERWERKINGSLIJST NOTA-AANMAAK"));
    struct Row
    {
        QString name;
        QString description;
        QString line;
        QString reference;
        Money amount;
    };
    QList<Row> rows;
    for (const PlannedInvoice &invoice : result.invoices)
        for (const PlannedLine &line : invoice.lines)
            rows.append(
                {invoice.holderName,
                 invoice.longDescription.trimmed().isEmpty() ? invoice.shortDescription : invoice.longDescription,
                 line.description, line.reference, line.amount()});
    // stable_sort orders the rows by locale-aware holder name and keeps each holder's lines in the
    // order the run produced them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row &a, const Row &b) { return a.name.localeAwareCompare(b.name) < 0; });
    auto *table = new QTableWidget(int(rows.size()), 5, this);
    table->setObjectName(QStringLiteral("grdVerwerkingslijst"));
    table->setHorizontalHeaderLabels({QStringLiteral("Naam"), QStringLiteral("Omschrijving"),
                                      QStringLiteral("Regelomschrijving"), QStringLiteral("Referentie"),
                                      QStringLiteral("Bedrag")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < rows.size(); ++i) {
        const Row &row = rows.at(i);
        const QStringList texts{row.name, row.description, row.line, row.reference, row.amount.toDisplayString()};
        for (int column = 0; column < texts.size(); ++column) {
            auto *item = new QTableWidgetItem(texts.at(column));
            if (column == 4)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table->setItem(i, column, item);
        }
    }
    table->resizeColumnsToContents();
    table->horizontalHeader()->setStretchLastSection(true);
    // Each '|' in the run's header line becomes four spaces, so the header fits on one label line.
    auto *header = new QLabel(ProcessingListHeader(result).replace(u'|', QStringLiteral("    ")), this);
    header->setObjectName(QStringLiteral("lblKop"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The only button is Close, and its rejected signal closes the list.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(header);
    layout->addWidget(table, 1);
    layout->addWidget(buttons);
    ResizeWithinScreen(this, 820, 480);
}
