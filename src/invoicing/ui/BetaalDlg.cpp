/*
 * Dialog for entering received payments by payment reference, built in one of two modes. In Typed
 * mode the user fills a grid of reference, amount and name: each Tab goes through tabFrom, which
 * looks up the invoice, fills the open amount and name and moves to or adds the next row; OK turns
 * the rows into payments that ReceiptBooking plans and books. In File mode the user picks a file
 * format, an action (check, print or process) and a folder or statement file, and processFile
 * hands these to PaymentFileImport, shows the resulting rows and then reports, prints or closes.
 * Only the chosen mode's page is built, so the other page's widget pointers stay null. The
 * `changing` flag must be set around every programmatic cell write so that itemChanged does not
 * re-run validation, and the folder is saved on every close of a File-mode window that opened.
 */
#include "BetaalDlg.h"

#include "DiskNrsDlg.h"

#include "bookkeeping/ui/AccountCombo.h"
#include "core/QrxSysteemVar.h"
#include "printing/ui/PrintOutput.h"
#include "sepa/SepaSettings.h"
#include "shared/DateRules.h"
#include "shared/FileRules.h"
#include "shared/Messages.h"
#include "shared/NumberRules.h"
#include "shared/Progress.h"
#include "shared/ui/WidgetKit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Settings category holding the folder (BetaalPad) and the file names per format.
const QString category = QStringLiteral("Betalingen");

// Fallback folder under the user's home directory, used when no usable folder is stored.
QString defaultFolder()
{
    return QDir::home().filePath(QStringLiteral("Quorix/TRANSIT"));
}

// The folder setting; the old "..\TRANSIT\" form means the default folder.
QString storedFolder()
{
    // A value with a backslash is treated as the old form: "..\TRANSIT\" becomes the default
    // folder.
    QString folder = SysVars().GetString(category, QStringLiteral("BetaalPad"), QString()).trimmed();
    if (folder.isEmpty() || folder.contains(u'\\'))
        folder = defaultFolder();
    // Relative folders are resolved against the application directory; cleanPath also drops the
    // trailing '/' that storeFolder writes.
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(folder));
}

// The file of that name in the folder, matched without regard to case.
QString findFile(const QString &folder, const QString &name)
{
    // Case-insensitive lookup: with "mut.asc" in the folder and name "MUT.ASC", this returns
    // folder/mut.asc.
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    // Nothing matched: the path with the given name is still returned, so the import gets a path
    // even when the file does not exist.
    return dir.filePath(name);
}

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

// Only forward Tab without Shift goes to the window's handler; returning the current index keeps
// the cursor where it is.
QModelIndex ReceiptGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action == MoveNext && tabHandler && !(modifiers & Qt::ShiftModifier))
        return tabHandler(currentIndex());
    return QTableWidget::moveCursor(action, modifiers);
}

void ReceiptGrid::keyPressEvent(QKeyEvent *event)
{
    // Delete while a cell editor is open is left to the editor, so it still erases characters in
    // the cell.
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & Qt::ShiftModifier) && deleteHandler &&
        state() != EditingState) {
        deleteHandler();
        return;
    }
    QTableWidget::keyPressEvent(event);
}

std::function<bool(PrintJob &, QWidget *)> &TBetaalDlg::printList()
{
    // Created once and returned by reference, so an assignment replaces the printing for every
    // later list. By default the job goes to the screen.
    static std::function<bool(PrintJob &, QWidget *)> print = [](PrintJob &job, QWidget *parent) {
        return ExecutePrintJob(job, PrintDestination::Screen, parent);
    };
    return print;
}

TBetaalDlg::TBetaalDlg(Mode mode, Connection &connection, Progress *progress, QWidget *parent)
    : QDialog(parent)
    , mode(mode)
    , connection(connection)
    , progress(progress)
    , booking(connection)
{
    setObjectName(QStringLiteral("BetaalDlg"));
    // A collection account starting with 'P' (either case) marks a giro club; this decides which
    // file formats are offered.
    clubAccount = SysVars().GetClubData(TQrxSysteemVar::ClubItem::CollectionAccount).trimmed();
    giroClub = clubAccount.startsWith(u'P', Qt::CaseInsensitive);
    clubIban = ReadSepaClubSettings().collectionIban.trimmed();
    QString error;
    // A load failure is only reported; the window is still built.
    if (!booking.Load(&error))
        ShowError(error);

    dtpBetaalDatum = new QDateEdit(Today(), this);
    dtpBetaalDatum->setObjectName(QStringLiteral("dtpBetaalDatum"));
    dtpBetaalDatum->setCalendarPopup(true);
    dtpBetaalDatum->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    cmbRekening = new TAccountCombo(this);
    cmbRekening->setObjectName(QStringLiteral("cmbRekening"));
    edtBoekstuk = MakeUpperCaseEdit(QStringLiteral("edtBoekstuk"), 10, EchoText::Shown, this);
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Betaaldatum"), dtpBetaalDatum);
    lblRekening = new QLabel(QStringLiteral("Boeken op reknr"), this);
    top->addRow(lblRekening, cmbRekening);
    lblBoekstuk = new QLabel(QStringLiteral("Boekstuk"), this);
    top->addRow(lblBoekstuk, edtBoekstuk);

    chkAfdrukken = new QCheckBox(QStringLiteral(" Afdrukken &verwerkingslijst"), this);
    chkAfdrukken->setObjectName(QStringLiteral("chkAfdrukken"));
    chkAfdrukken->setChecked(true);
    lblTotaal = new QLabel(this);
    lblTotaal->setObjectName(QStringLiteral("lblTotaal"));
    btnOK = MakeButton(QStringLiteral("btnOK"), QStringLiteral("&OK"), this);
    btnAnnuleren = MakeButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), this);
    // Only in File mode is OK the default button, so that in Typed mode Enter in the grid does not
    // accept the dialog.
    btnOK->setDefault(mode == Mode::File);
    btnOK->setAutoDefault(mode == Mode::File);
    connect(btnOK, &QPushButton::clicked, this, &TBetaalDlg::accept);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TBetaalDlg::reject);
    // A date change re-evaluates whether OK is enabled.
    connect(dtpBetaalDatum, &QDateEdit::dateChanged, this, &TBetaalDlg::updateOk);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    // Only one page is built; the widgets of the other mode stay null, which is why
    // paymentFileName and storeFolder check edtMap and edtAfschrift.
    layout->addWidget(mode == Mode::Typed ? makeTypedPage() : makeFilePage(), 1);
    layout->addWidget(lblTotaal);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkAfdrukken);
    bottom->addStretch();
    bottom->addWidget(MakeOkCancelRow(btnOK, btnAnnuleren, this));
    layout->addLayout(bottom);
    setMinimumSize(520, 420);
    resize(640, 520);
    fillDefaults();
    // With neither an old account number nor an IBAN, ready stays false: canOpen reports it and
    // done skips saving the folder.
    if (clubAccount.isEmpty() && clubIban.isEmpty()) {
        ShowStoredMessage(QStringLiteral("NoLicRekNr"));
        return;
    }
    ready = true;
}

TBetaalDlg::~TBetaalDlg() = default;

QWidget *TBetaalDlg::makeTypedPage()
{
    setWindowTitle(QStringLiteral("Ontvangsten invoeren met betalingskenmerk"));
    // Starts with a single empty row; tabFrom and deleteRow keep at least one row.
    grdBetalingen = new ReceiptGrid(1, 3, this);
    grdBetalingen->setObjectName(QStringLiteral("grdBetalingen"));
    grdBetalingen->setHorizontalHeaderLabels(
        {QStringLiteral("Kenmerk"), QStringLiteral("Bedrag"), QStringLiteral("Naam")});
    grdBetalingen->verticalHeader()->hide();
    grdBetalingen->verticalHeader()->setDefaultSectionSize(grdBetalingen->fontMetrics().height() + 8);
    grdBetalingen->horizontalHeader()->setStretchLastSection(true);
    grdBetalingen->setColumnWidth(KenmerkColumn, 90);
    grdBetalingen->setColumnWidth(BedragColumn, 100);
    grdBetalingen->setTabKeyNavigation(true);
    grdBetalingen->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts editing, so typing over a cell replaces it without a double-click first.
    grdBetalingen->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    grdBetalingen->tabHandler = [this](const QModelIndex &current) { return tabFrom(current); };
    grdBetalingen->deleteHandler = [this] { deleteRow(); };
    // itemChanged also fires for text set from code; setCell and validateCell raise `changing` to
    // keep those writes out of cellChanged.
    connect(grdBetalingen, &QTableWidget::itemChanged, this, &TBetaalDlg::cellChanged);
    return grdBetalingen;
}

QWidget *TBetaalDlg::makeFilePage()
{
    setWindowTitle(QStringLiteral("Bestand met ontvangsten verwerken"));
    auto *page = new QWidget(this);
    auto *actions = new QGroupBox(QStringLiteral("Actie"), page);
    rbControleren = new QRadioButton(QStringLiteral("&Controleren van de ontvangsten in het bestand"), actions);
    rbAfdrukken = new QRadioButton(QStringLiteral("&Afdrukken van de ontvangsten in het bestand"), actions);
    rbVerwerken = new QRadioButton(QStringLiteral("&Bestand met ontvangsten verwerken"), actions);
    rbControleren->setObjectName(QStringLiteral("rbControleren"));
    rbAfdrukken->setObjectName(QStringLiteral("rbAfdrukken"));
    rbVerwerken->setObjectName(QStringLiteral("rbVerwerken"));
    rbControleren->setChecked(true);
    auto *actionLayout = new QVBoxLayout(actions);
    for (QRadioButton *button : {rbControleren, rbAfdrukken, rbVerwerken}) {
        actionLayout->addWidget(button);
        // The print checkbox is enabled only while Process is chosen; checking and printing never
        // print a processing list.
        connect(button, &QRadioButton::toggled, this, [this] { chkAfdrukken->setEnabled(rbVerwerken->isChecked()); });
    }

    grpPlaats = new QGroupBox(page);
    edtMap = new QLineEdit(page);
    edtMap->setObjectName(QStringLiteral("edtMap"));
    btnBladeren = MakeButton(QStringLiteral("btnBladeren"), QStringLiteral("..."), page);
    btnBladeren->setToolTip(QStringLiteral("Een andere map kiezen"));
    connect(btnBladeren, &QPushButton::clicked, this, &TBetaalDlg::chooseFolder);
    auto *placeLayout = new QHBoxLayout(grpPlaats);
    placeLayout->addWidget(edtMap, 1);
    placeLayout->addWidget(btnBladeren);
    QPushButton *numbers =
        MakeButton(QStringLiteral("btnBestandsnrs"), QStringLiteral("Ingelezen &bestandsnrs ..."), page);
    numbers->setToolTip(QStringLiteral("De nummers en datums van de verwerkte bestanden"));
    connect(numbers, &QPushButton::clicked, this, &TBetaalDlg::showFileNumbers);
    placeLayout->addWidget(numbers);

    grpSoort = new QGroupBox(QStringLiteral("Soort bestand"), page);
    rbVerwInfo = new QRadioButton(QStringLiteral("&VerwInfo"), grpSoort);
    rbTelebankieren = new QRadioButton(QStringLiteral("&Telebankieren"), grpSoort);
    rbGiro = new QRadioButton(QStringLiteral("&Giro"), grpSoort);
    rbCamt053 = new QRadioButton(QStringLiteral("Ban&kafschrift (camt.053)"), grpSoort);
    rbVerwInfo->setObjectName(QStringLiteral("rbVerwInfo"));
    rbTelebankieren->setObjectName(QStringLiteral("rbTelebankieren"));
    rbGiro->setObjectName(QStringLiteral("rbGiro"));
    rbCamt053->setObjectName(QStringLiteral("rbCamt053"));
    rbCamt053->setToolTip(QStringLiteral("Het dagafschrift van de bank in XML (SEPA)"));
    auto *kindLayout = new QVBoxLayout(grpSoort);
    for (QRadioButton *button : {rbVerwInfo, rbTelebankieren, rbGiro, rbCamt053}) {
        kindLayout->addWidget(button);
        // Runs on both the newly checked and the unchecked button, so each switch updates the
        // visible group twice with the same result.
        connect(button, &QRadioButton::toggled, this, &TBetaalDlg::showChosenFormat);
    }

    // A statement has a name of its own (the bank puts the date in it): the
    // file itself is chosen.
    grpAfschrift = new QGroupBox(QStringLiteral("Bankafschrift"), page);
    grpAfschrift->setObjectName(QStringLiteral("grpAfschrift"));
    edtAfschrift = new QLineEdit(grpAfschrift);
    edtAfschrift->setObjectName(QStringLiteral("edtAfschrift"));
    edtAfschrift->setPlaceholderText(QStringLiteral("Het bestand met het afschrift (.xml)"));
    btnAfschrift = MakeButton(QStringLiteral("btnAfschrift"), QStringLiteral("..."), grpAfschrift);
    btnAfschrift->setToolTip(QStringLiteral("Het bankafschrift kiezen"));
    connect(btnAfschrift, &QPushButton::clicked, this, &TBetaalDlg::chooseStatement);
    auto *statementLayout = new QHBoxLayout(grpAfschrift);
    statementLayout->addWidget(edtAfschrift, 1);
    statementLayout->addWidget(btnAfschrift);

    // Read-only list of the rows that the import produced, filled by showReceiptList.
    grdOntvangsten = new QTableWidget(0, 6, page);
    grdOntvangsten->setObjectName(QStringLiteral("grdOntvangsten"));
    grdOntvangsten->setHorizontalHeaderLabels({QStringLiteral("Kenmerk"), QStringLiteral("Naam"),
                                               QStringLiteral("Rekening"), QStringLiteral("Bedrag"),
                                               QStringLiteral("Nota"), QStringLiteral("Geboekt als")});
    grdOntvangsten->verticalHeader()->hide();
    grdOntvangsten->verticalHeader()->setDefaultSectionSize(grdOntvangsten->fontMetrics().height() + 6);
    grdOntvangsten->horizontalHeader()->setStretchLastSection(true);
    grdOntvangsten->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdOntvangsten->setSelectionBehavior(QAbstractItemView::SelectRows);

    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    row->addWidget(actions, 1);
    row->addWidget(grpSoort);
    layout->addLayout(row);
    layout->addWidget(grpPlaats);
    layout->addWidget(grpAfschrift);
    layout->addWidget(grdOntvangsten, 1);
    return page;
}

void TBetaalDlg::fillDefaults()
{
    const BookkeepingSettings &settings = booking.settings();
    // The default account shown is the standard Betalingen account from the bookkeeping settings.
    cmbRekening->fill(LedgerAccounts(connection, QStringLiteral("B")), settings.account(StandardAccount::Betalingen));
    // Without bookkeeping, the account and document number are hidden and later passed as empty.
    for (QWidget *widget : {static_cast<QWidget *>(cmbRekening), static_cast<QWidget *>(lblRekening),
                            static_cast<QWidget *>(edtBoekstuk), static_cast<QWidget *>(lblBoekstuk)})
        widget->setVisible(settings.bookkeepingOn);
    if (mode == Mode::Typed) {
        const qint64 first = booking.FirstReferenceNumber();
        // The first row is prefilled only when the booking reports a positive first reference.
        if (first > 0)
            setCell(0, KenmerkColumn, QString::number(first));
        recomputeTotals();
        return;
    }
    // The date is disabled in File mode; processFile sets it from the file when the result has a
    // valid booking date.
    dtpBetaalDatum->setEnabled(false);
    chkAfdrukken->setEnabled(false);
    edtMap->setText(storedFolder());
    // The old files of the club's kind of account, and the bank statement;
    // a club known only by its IBAN reads statements only.
    rbVerwInfo->setVisible(!giroClub && !clubAccount.isEmpty());
    rbTelebankieren->setVisible(!giroClub && !clubAccount.isEmpty());
    rbGiro->setVisible(giroClub);
    // The statement option stays visible but is disabled without an IBAN.
    rbCamt053->setEnabled(!clubIban.isEmpty());
    if (clubAccount.isEmpty())
        rbCamt053->setChecked(true);
    else
        (giroClub ? rbGiro : rbVerwInfo)->setChecked(true);
    showChosenFormat();
}

void TBetaalDlg::showChosenFormat()
{
    const bool statement = chosenFormat() == PaymentFileFormat::Camt053;
    grpPlaats->setVisible(!statement);
    grpAfschrift->setVisible(statement);
    if (!statement)
        grpPlaats->setTitle(QStringLiteral("Plaats van het bestand ") + QDir(paymentFileName()).dirName());
}

void TBetaalDlg::chooseStatement()
{
    // Where the last statement was, else the folder of the bank's files.
    QString start = QFileInfo(edtAfschrift->text().trimmed()).path();
    // Starts in the last statement's folder, else in the folder field when it exists, else in the
    // home directory.
    if (edtAfschrift->text().trimmed().isEmpty() || !QFileInfo(start).isDir())
        start = QFileInfo(edtMap->text().trimmed()).isDir() ? edtMap->text().trimmed() : QDir::homePath();
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Bankafschrift kiezen"), start,
                                     QStringLiteral("Bankafschriften (*.xml *.XML);;Alle bestanden (*)"));
    if (!file.isEmpty())
        edtAfschrift->setText(QDir::toNativeSeparators(file));
}

// --- Typed receipts ----------------------------------------------------------

QString TBetaalDlg::cellText(int row, int column) const
{
    // Trimmed text, or empty when the cell has no item yet.
    const QTableWidgetItem *item = grdBetalingen->item(row, column);
    return item ? item->text().trimmed() : QString();
}

void TBetaalDlg::setCell(int row, int column, const QString &text)
{
    // Guards against cellChanged running for this write, including the setItem call for a new
    // item.
    changing = true;
    QTableWidgetItem *item = grdBetalingen->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grdBetalingen->setItem(row, column, item);
    }
    item->setText(text);
    Qt::ItemFlags flags = item->flags() | Qt::ItemIsEditable;
    // The name only shows; the amount is typed over what the invoice offers.
    if (column == NaamColumn || (column == BedragColumn && text.isEmpty()))
        flags &= ~Qt::ItemIsEditable;
    item->setFlags(flags);
    changing = false;
}

bool TBetaalDlg::validateCell(QTableWidgetItem *item)
{
    // Only non-empty reference and amount cells are checked; names and empty cells always pass.
    QString text = item->text().trimmed();
    bool valid = true;
    if (item->column() == KenmerkColumn && !text.isEmpty())
        valid = CheckInteger(text, true);
    else if (item->column() == BedragColumn && !text.isEmpty())
        valid = CheckDecimal(text, 2, true);
    // A valid value is written back trimmed, under `changing` so it does not re-enter cellChanged;
    // an invalid one is left as typed.
    if (valid && text != item->text()) {
        changing = true;
        item->setText(text);
        changing = false;
    }
    return valid;
}

void TBetaalDlg::cellChanged(QTableWidgetItem *item)
{
    if (changing)
        return;
    // OK in Typed mode depends on this: only the most recently edited or tabbed-from cell counts.
    lastCellValid = validateCell(item);
    recomputeTotals();
    updateOk();
}

void TBetaalDlg::recomputeTotals()
{
    int count = 0;
    Money total;
    // Rows with an empty or unparsable amount are skipped; zero amounts are still counted, though
    // processTyped later leaves them out.
    for (int row = 0; row < grdBetalingen->rowCount(); ++row) {
        const std::optional<Money> amount = Money::parse(cellText(row, BedragColumn));
        if (cellText(row, BedragColumn).isEmpty() || !amount)
            continue;
        ++count;
        total += *amount;
    }
    lblTotaal->setText(
        QStringLiteral("Aantal posten: %1       Totaalbedrag: %2").arg(count).arg(total.toDisplayString()));
}

QModelIndex TBetaalDlg::tabFrom(const QModelIndex &current)
{
    // No current cell: the cursor stays where it is.
    if (!current.isValid())
        return current;
    const int row = current.row();
    // An invalid cell keeps the cursor in it and disables OK until it is corrected.
    if (QTableWidgetItem *item = grdBetalingen->item(row, current.column()); item && !validateCell(item)) {
        lastCellValid = false;
        updateOk();
        return current;
    }
    lastCellValid = true;
    updateOk();
    bool whole = false;
    const qint64 number = cellText(row, KenmerkColumn).toLongLong(&whole);
    const bool lastRow = row == grdBetalingen->rowCount() - 1;
    const auto rowStart = [this](int target) { return grdBetalingen->model()->index(target, KenmerkColumn); };
    // Tab from the amount or name column, or from a reference that is not a whole number. Example:
    // leaving the amount of the last row with reference 1005 inserts a row prefilled with 1006 and
    // moves to it.
    if (current.column() != KenmerkColumn || !whole) {
        // After the amount: on to the next row, a new one when this was the last.
        if (lastRow) {
            grdBetalingen->insertRow(row + 1);
            if (whole && number < MaxReferenceNumber)
                setCell(row + 1, KenmerkColumn, QString::number(number + 1));
        }
        recomputeTotals();
        return rowStart(row + 1);
    }
    // A reference above the maximum is refused and the cursor stays.
    if (number > MaxReferenceNumber) {
        ShowStoredMessage(QStringLiteral("MaxKenmerk"));
        return current;
    }
    const std::optional<ReceiptBooking::Lookup> found = booking.Find(number);
    if (found) {
        // The open amount, not the invoice total: a part may be paid already.
        setCell(row, BedragColumn, found->invoice.openstaand().toDisplayString().remove(u'.'));
        setCell(row, NaamColumn, found->memberName);
    } else {
        // Unknown reference: amount and name are cleared, which leaves the amount locked.
        ShowStoredMessage(QStringLiteral("NotFound"));
        setCell(row, BedragColumn, QString());
        setCell(row, NaamColumn, QString());
    }
    recomputeTotals();
    // For an invoice whose total is zero, the amount is set to "0,00" and the cursor goes to it
    // instead of moving on.
    if (found && found->invoice.notaBedr.isZero()) {
        setCell(row, BedragColumn, QStringLiteral("0,00"));
        return grdBetalingen->model()->index(row, BedragColumn);
    }
    // The next reference is one higher when the lookup failed or this is the last row, but never
    // above the maximum.
    const qint64 next = (!found || lastRow) && number < MaxReferenceNumber ? number + 1 : number;
    if (lastRow) {
        // On the last row a found reference gets a new row with the next number. An unknown one
        // has its own cell replaced, so 1005 not found becomes 1006 in the same row.
        int target = row;
        if (found) {
            grdBetalingen->insertRow(row + 1);
            target = row + 1;
        }
        setCell(target, KenmerkColumn, QString::number(next));
        return rowStart(target);
    }
    // A found reference on an inner row moves to the next row without touching it; an unknown one
    // is replaced by the next number in place.
    if (found)
        return rowStart(row + 1);
    setCell(row, KenmerkColumn, QString::number(next));
    return rowStart(row);
}

void TBetaalDlg::deleteRow()
{
    const int row = grdBetalingen->currentRow();
    // Needs a current row and the user's confirmation.
    if (row < 0 || !AskConfirmation(QStringLiteral("Regel verwijderen")))
        return;
    grdBetalingen->removeRow(row);
    // The grid is never left empty: removing the last row adds a blank one.
    if (grdBetalingen->rowCount() == 0)
        grdBetalingen->insertRow(0);
    recomputeTotals();
}

void TBetaalDlg::updateOk()
{
    // File mode needs only a valid date; Typed mode also needs the last checked cell to be valid.
    btnOK->setEnabled(dtpBetaalDatum->date().isValid() && (mode == Mode::File || lastCellValid));
}

bool TBetaalDlg::processTyped()
{
    // All reference and amount cells are checked again first; any invalid cell stops processing
    // and the window stays open.
    for (int row = 0; row < grdBetalingen->rowCount(); ++row)
        for (int column : {KenmerkColumn, BedragColumn})
            if (QTableWidgetItem *item = grdBetalingen->item(row, column); item && !validateCell(item))
                return false;
    // "No" keeps the window and what was typed.
    if (!AskConfirmation(QStringLiteral("Betalingen verwerken")))
        return false;
    QList<IncomingPayment> payments;
    for (int row = 0; row < grdBetalingen->rowCount(); ++row) {
        const std::optional<Money> amount = Money::parse(cellText(row, BedragColumn));
        // Only rows with a parsable amount above zero become payments; every payment gets the
        // dialog's date.
        if (cellText(row, BedragColumn).isEmpty() || !amount || *amount <= Money())
            continue;
        IncomingPayment payment;
        // An empty or non-numeric reference becomes 0 here.
        payment.referenceNumber = cellText(row, KenmerkColumn).toLongLong();
        payment.amount = *amount;
        payment.date = dtpBetaalDatum->date();
        payments.append(payment);
    }
    QString error;
    // Loaded again before planning, so the plan rests on the data as it is now and not as loaded
    // when the window opened.
    if (!booking.Load(&error)) {
        ShowError(error);
        return false;
    }
    const ReceiptPlan plan = booking.Plan(payments);
    ReceiptBookingOptions options;
    options.paymentAccount = booking.settings().bookkeepingOn ? cmbRekening->account() : QString();
    options.documentNumber = edtBoekstuk->text().trimmed();
    // On a booking failure the data is reloaded and the window stays open with what was typed.
    if (!booking.Book(plan, options, std::nullopt, progress, &error)) {
        ShowError(error);
        booking.Load(&error);
        return false;
    }
    if (chkAfdrukken->isChecked()) {
        QStringList header;
        if (booking.settings().bookkeepingOn)
            header << BookedOnAccountLine(cmbRekening->currentText().section(u'|', 0, 0).trimmed() + u' ' +
                                          cmbRekening->currentText().section(u'|', 1).trimmed());
        printReceipts(PaymentList::Receipts, plan, header);
    }
    return true;
}

// --- Payment files -----------------------------------------------------------

PaymentFileFormat TBetaalDlg::chosenFormat() const
{
    // The statement wins over every other choice. A giro club otherwise always gets Giro,
    // whichever hidden buttons are checked.
    if (rbCamt053->isChecked())
        return PaymentFileFormat::Camt053;
    if (giroClub)
        return PaymentFileFormat::Giro;
    return rbTelebankieren->isChecked() ? PaymentFileFormat::Telebanking : PaymentFileFormat::VerwInfo;
}

PaymentFileAction TBetaalDlg::chosenAction() const
{
    // Check is the fallback when neither Print nor Process is checked.
    if (rbAfdrukken->isChecked())
        return PaymentFileAction::Print;
    return rbVerwerken->isChecked() ? PaymentFileAction::Process : PaymentFileAction::Check;
}

QString TBetaalDlg::paymentFileName() const
{
    QString name;
    switch (chosenFormat()) {
    case PaymentFileFormat::VerwInfo:
        // Each format's file name comes from the settings, with a fixed default name when none is
        // stored.
        name = SysVars().GetString(category, QStringLiteral("BetaalBGCFile"), QStringLiteral("VERWINFO"));
        break;
    case PaymentFileFormat::Telebanking:
        name = SysVars().GetString(category, QStringLiteral("BetaalRTBFile"), QStringLiteral("MUT.ASC"));
        break;
    case PaymentFileFormat::Giro:
        name = SysVars().GetString(category, QStringLiteral("BetaalPostFile"), QStringLiteral("GMU01"));
        break;
    case PaymentFileFormat::Camt053:
        // The statement is used exactly as chosen, without a folder lookup; empty when none is
        // chosen.
        return edtAfschrift ? QDir::fromNativeSeparators(edtAfschrift->text().trimmed()) : QString();
    }
    // The other formats are looked up by name in the folder field, ignoring case.
    return findFile(edtMap ? edtMap->text().trimmed() : QString(), name.trimmed());
}

void TBetaalDlg::chooseFolder()
{
    QString folder =
        QFileDialog::getExistingDirectory(this, QStringLiteral("Map van het bestand met ontvangsten"), edtMap->text());
    // Cancelling the dialog gives an empty string and keeps the current folder.
    if (folder.isEmpty())
        return;
    // The application's own directory is refused with a stored message.
    if (QDir(folder) == QDir(QCoreApplication::applicationDirPath())) {
        ShowStoredMessage(QStringLiteral("NoExePath"));
        return;
    }
    if (CheckDirectory(folder, false))
        edtMap->setText(QDir::cleanPath(folder));
}

void TBetaalDlg::showFileNumbers()
{
    // Modal list of file numbers and dates; it returns when closed.
    TDiskNrsDlg numbers(this);
    numbers.exec();
}

bool TBetaalDlg::confirmUnexpectedFile(const QString &message, bool processing)
{
    // Warns, shows the file numbers for comparison, and then asks with wording for processing or
    // for checking. The answer is returned to the import.
    Prompter::current().warning(message);
    showFileNumbers();
    return AskConfirmation(processing ? QStringLiteral("Toch verwerken") : QStringLiteral("Toch controleren"));
}

void TBetaalDlg::storeFolder()
{
    if (edtMap)
        SysVars().SetString(category, QStringLiteral("BetaalPad"), QDir::cleanPath(edtMap->text().trimmed()) + u'/');
}

bool TBetaalDlg::processFile()
{
    PaymentFileImportOptions options;
    options.action = chosenAction();
    options.fileName = paymentFileName();
    options.format = chosenFormat();
    options.clubAccount = clubAccount;
    options.clubIban = clubIban;
    // A statement must be chosen before anything is read.
    if (options.format == PaymentFileFormat::Camt053 && options.fileName.isEmpty()) {
        ShowError(QStringLiteral("Kies het bestand met het bankafschrift."));
        return false;
    }
    options.booking.paymentAccount = booking.settings().bookkeepingOn ? cmbRekening->account() : QString();
    options.booking.documentNumber = edtBoekstuk->text().trimmed();
    const bool processing = options.action == PaymentFileAction::Process;
    options.confirmUnexpectedFile = [this, processing](const QString &message) {
        return confirmUnexpectedFile(message, processing);
    };
    // Processing with bookkeeping on needs a payment account, checked before any file is read.
    if (processing && booking.settings().bookkeepingOn && options.booking.paymentAccount.isEmpty()) {
        ShowStoredMessage(QStringLiteral("NoBetReknr"));
        return false;
    }
    PaymentFileImport import(connection);
    fileResult = import.Run(options, progress);
    // The progress is finished after every run, successful or not.
    if (progress)
        progress->Finish();
    // On failure the window stays open; the import result decides whether the file numbers are
    // shown as well.
    if (!fileResult.ok) {
        ShowError(fileResult.error);
        if (fileResult.showFileNumbers)
            showFileNumbers();
        return false;
    }
    if (fileResult.bookingDate.isValid())
        dtpBetaalDatum->setDate(fileResult.bookingDate);
    showReceiptList(fileResult.plan);
    // Warnings are shown after the rows, under the stored "TotalFout" text, one per line.
    if (!fileResult.warnings.isEmpty())
        Prompter::current().warning(StoredMessageText(QStringLiteral("TotalFout")) + u'\n' +
                                    fileResult.warnings.join(u'\n'));
    // Every successful run saves the folder, whichever action was chosen.
    storeFolder();
    const QString account = cmbRekening->currentText().section(u'|', 0, 0).trimmed() + u' ' +
                            cmbRekening->currentText().section(u'|', 1).trimmed();
    switch (options.action) {
    case PaymentFileAction::Check:
        ShowInformation(QStringLiteral("Controleverslag"), fileResult.checkReport());
        // Check and Print return false so the window stays open for another action; only Process
        // closes it.
        return false;
    case PaymentFileAction::Print:
        printReceipts(PaymentList::FileContents, fileResult.plan, {fileResult.summary, fileResult.accountLine});
        return false;
    case PaymentFileAction::Process:
        if (chkAfdrukken->isChecked())
            printReceipts(PaymentList::FileProcessing, fileResult.plan,
                          booking.settings().bookkeepingOn
                              ? QStringList{fileResult.summary, BookedOnAccountLine(account)}
                              : QStringList{fileResult.summary});
        return true;
    }
    return false;
}

void TBetaalDlg::showReceiptList(const ReceiptPlan &plan)
{
    // Columns follow the header: reference, name, account, amount, invoice, and what became of the
    // payment.
    grdOntvangsten->setRowCount(int(plan.rows.size()));
    for (int i = 0; i < plan.rows.size(); ++i) {
        const ReceiptRow &row = plan.rows.at(i);
        const QStringList texts{
            row.kenmerk, row.naam, row.bgNummer, row.bedrag.toDisplayString(), row.notaOmschr, ReceiptOutcomeText(row)};
        for (int column = 0; column < texts.size(); ++column) {
            QTableWidgetItem *item = readOnlyItem(texts.at(column));
            // Amounts are right-aligned.
            if (column == 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The outcome text is repeated as a tooltip, because the last column may show it cut
            // off.
            if (column == 5)
                item->setToolTip(texts.at(column));
            grdOntvangsten->setItem(i, column, item);
        }
    }
    grdOntvangsten->resizeColumnsToContents();
    // Long names do not push what became of the payment out of sight.
    grdOntvangsten->setColumnWidth(1, qMin(grdOntvangsten->columnWidth(1), 180));
    QString totals = QStringLiteral("Aantal posten: %1       Totaalbedrag: %2       Niet toegewezen: %3")
                         .arg(plan.rows.size())
                         .arg(plan.total.toDisplayString())
                         .arg(plan.unallocated);
    // The second line appears only when a confirmation, reversal or unbooked row occurs.
    if (plan.confirmed + plan.reopened + plan.notBooked > 0)
        totals += QStringLiteral("\nIncasso's bevestigd: %1 (%2)       Storno's: %3 (%4)       Niet geboekt: %5 (%6)")
                      .arg(plan.confirmed)
                      .arg(plan.confirmedTotal.toDisplayString())
                      .arg(plan.reopened)
                      .arg(plan.reopenedTotal.toDisplayString())
                      .arg(plan.notBooked)
                      .arg(plan.notBookedTotal.toDisplayString());
    lblTotaal->setText(totals);
}

void TBetaalDlg::printReceipts(PaymentList list, const ReceiptPlan &plan, const QStringList &headerLines)
{
    QString error;
    // The list gets the club's name and the given header lines; when no print can be made the
    // error is shown and nothing is printed.
    const std::unique_ptr<PaymentListPrint> print = PaymentListPrint::make(
        connection, list, plan, SysVars().GetClubData(TQrxSysteemVar::ClubItem::Name), headerLines, &error);
    if (!print) {
        ShowError(error);
        return;
    }
    // Goes through the replaceable printList hook; its result is not used.
    printList()(print->job(), this);
}

void TBetaalDlg::accept()
{
    // The window closes only when processing succeeds; Cancel is not affected.
    if (mode == Mode::Typed ? processTyped() : processFile())
        QDialog::accept();
}

void TBetaalDlg::done(int status)
{
    // Any close of a File-mode window that opened saves the folder, whether by OK, Cancel or
    // Escape.
    if (mode == Mode::File && ready)
        storeFolder();
    QDialog::done(status);
}
