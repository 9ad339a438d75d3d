/*
 * Runs the depreciation register dialog: a record page of edit fields and a read-only grid, both
 * fed from the list that ReadDepreciations returns. reload rebuilds that list and the grid, then
 * reselects a record by id; select copies the chosen row into editing, and showRecord writes
 * editing into the fields. setState switches between browsing and the two edit states, and
 * updateButtons works out each button's enabled state from that state, index and the current tab.
 * Saving, deleting, computing a term and booking each work on a copy of the selected record and
 * hand it to a database helper; on success they reload by id, so the grid and the page show the
 * stored result.
 */
#include "AfschrijfDlg.h"

#include "AccountCombo.h"
#include "core/ui/FormPlace.h"

#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Every database call in the dialog goes through the default connection, so that connection must
// exist before the dialog is built.
Connection &db()
{
    return *Connection::defaultConnection();
}

// Amount cells use Money's display form and are right aligned, so the decimals line up in the
// price, residual, term, total and book value columns.
QTableWidgetItem *amountItem(Money amount)
{
    auto *item = new QTableWidgetItem(amount.toDisplayString());
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

TAfschrijfDlg::TAfschrijfDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AfschrijfDlg"));
    auto *recordPage = new QWidget(this);
    edtOmschr = new QLineEdit(recordPage);
    edtOmschr->setObjectName(QStringLiteral("edtOmschr"));
    edtOmschr->setMaxLength(40);
    edtPrijs = new QLineEdit(recordPage);
    edtPrijs->setObjectName(QStringLiteral("edtPrijs"));
    edtDatum = new QDateEdit(recordPage);
    edtDatum->setObjectName(QStringLiteral("edtDatum"));
    edtDatum->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    edtDatum->setCalendarPopup(true);
    spnTermijnen = new QSpinBox(recordPage);
    spnTermijnen->setObjectName(QStringLiteral("spnTermijnen"));
    // setValue clamps to this range, so a stored term count outside 1..99 shows as the nearest
    // bound, and that bound is what readForm saves.
    spnTermijnen->setRange(1, 99);
    spnJaar1 = new QSpinBox(recordPage);
    spnJaar1->setObjectName(QStringLiteral("spnJaar1"));
    // showRecord replaces a year of zero or less with the current year before setting it, so a new
    // record does not show 1900.
    spnJaar1->setRange(1900, 9999);
    edtRestwaarde = new QLineEdit(recordPage);
    edtRestwaarde->setObjectName(QStringLiteral("edtRestwaarde"));
    // The accounts are read once and shared by both combos, so the two lists always match; fill is
    // only called here, so later account changes appear only in a newly built dialog.
    const QList<LedgerAccount> accounts = LedgerAccounts(db());
    cmbAfsReknr = new TAccountCombo(recordPage);
    cmbAfsReknr->setObjectName(QStringLiteral("cmbAfsReknr"));
    // The empty first item lets a record have no account; account() then returns an empty string,
    // and readForm stores that.
    cmbAfsReknr->fill(accounts, QString(), true);
    cmbTegReknr = new TAccountCombo(recordPage);
    cmbTegReknr->setObjectName(QStringLiteral("cmbTegReknr"));
    cmbTegReknr->fill(accounts, QString(), true);
    // These labels show derived values that readForm never reads back, so the user cannot change
    // them here.
    lblJaarMin1 = new QLabel(recordPage);
    lblTermMin1 = new QLabel(recordPage);
    lblTermNu = new QLabel(recordPage);
    lblTermNu->setObjectName(QStringLiteral("lblTermNu"));
    lblTotAf = new QLabel(recordPage);
    lblTotAf->setObjectName(QStringLiteral("lblTotAf"));
    lblWaarde = new QLabel(recordPage);
    lblWaarde->setObjectName(QStringLiteral("lblWaarde"));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Omschrijving"), edtOmschr);
    form->addRow(QStringLiteral("Aanschafprijs"), edtPrijs);
    form->addRow(QStringLiteral("Aanschafdatum"), edtDatum);
    form->addRow(QStringLiteral("Aantal termijnen"), spnTermijnen);
    form->addRow(QStringLiteral("Jaar eerste termijn"), spnJaar1);
    form->addRow(QStringLiteral("Restwaarde"), edtRestwaarde);
    form->addRow(QStringLiteral("Reknr afschrijving"), cmbAfsReknr);
    form->addRow(QStringLiteral("Tegenreknr afschrijving"), cmbTegReknr);
    form->addRow(QStringLiteral("Jaar vorige termijn"), lblJaarMin1);
    form->addRow(QStringLiteral("Vorige termijn"), lblTermMin1);
    form->addRow(QStringLiteral("Huidige termijn"), lblTermNu);
    form->addRow(QStringLiteral("Totaal afgeschreven"), lblTotAf);
    form->addRow(QStringLiteral("Boekwaarde"), lblWaarde);
    btnOpslaan = MakeRecordButton(QStringLiteral("btnOpslaan"), QStringLiteral("&Opslaan"), recordPage);
    btnHerstel = MakeRecordButton(QStringLiteral("btnHerstel"), QStringLiteral("&Herstel"), recordPage);
    btnAnnuleren = MakeRecordButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), recordPage);
    // Vorige and Volgende step index by one through select, which ignores rows outside the list,
    // so pressing past either end changes nothing.
    btnVorige = MakeButton(QStringLiteral("btnVorige"), QStringLiteral("< Vorige"), recordPage);
    btnVolgende = MakeButton(QStringLiteral("btnVolgende"), QStringLiteral("Volgende >"), recordPage);
    auto *recordButtons = new QHBoxLayout;
    recordButtons->addWidget(btnVorige);
    recordButtons->addWidget(btnVolgende);
    recordButtons->addStretch();
    recordButtons->addWidget(btnOpslaan);
    recordButtons->addWidget(btnHerstel);
    recordButtons->addWidget(btnAnnuleren);
    auto *recordLayout = new QVBoxLayout(recordPage);
    recordLayout->addLayout(form);
    recordLayout->addStretch();
    recordLayout->addLayout(recordButtons);

    // The nine columns are in the order that reload fills them with setItem; a change to the
    // header list needs the same change there.
    grid = new QTableWidget(0, 9, this);
    grid->setObjectName(QStringLiteral("grdAfschrijvingen"));
    grid->setHorizontalHeaderLabels({QStringLiteral("Omschrijving"), QStringLiteral("Datum"), QStringLiteral("Prijs"),
                                     QStringLiteral("Termijnen"), QStringLiteral("Jaar 1"),
                                     QStringLiteral("Restwaarde"), QStringLiteral("Huidige termijn"),
                                     QStringLiteral("Totaal afgeschreven"), QStringLiteral("Boekwaarde")});
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // Keeps the record page in step with the grid cursor. The guard skips the edit states, the row
    // -1 that a cleared table reports, and the row already shown. That last case matters because
    // select sets index before calling setCurrentCell, so when this handler fires from inside
    // select it sees row == index and does not recurse.
    connect(grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (current == State::Browsing && row >= 0 && row != index)
            select(row);
    });

    tabs = new QTabWidget(this);
    tabs->addTab(recordPage, QStringLiteral("Afschrijvingen"));
    tabs->addTab(grid, QStringLiteral("Lijst met afschrijvingen"));
    // The title follows the tab, and updateButtons must run here because Vorige and Volgende are
    // only enabled on the record page.
    connect(tabs, &QTabWidget::currentChanged, this, [this] {
        setWindowTitle(tabs->tabText(tabs->currentIndex()));
        updateButtons();
    });
    setWindowTitle(tabs->tabText(0));

    btnWijzigen = MakeButton(QStringLiteral("btnWijzigen"), QStringLiteral("Wijzigen"), this);
    btnToevoegen = MakeButton(QStringLiteral("btnToevoegen"), QStringLiteral("Toevoegen"), this);
    btnVerwijderen = MakeButton(QStringLiteral("btnVerwijderen"), QStringLiteral("Verwijderen"), this);
    btnStoppen = MakeButton(QStringLiteral("btnStoppen"), QStringLiteral("Stoppen"), this);
    btnBereken = MakeButton(QStringLiteral("btnBereken"), QStringLiteral("Bereken huidige termijn"), this);
    btnBoeken = MakeButton(QStringLiteral("btnBoeken"), QStringLiteral("Huidige termijn boeken"), this);
    btnAfboeken = MakeButton(QStringLiteral("btnAfboeken"), QStringLiteral("Boekwaarde afboeken"), this);
    auto *side = new QVBoxLayout;
    for (QPushButton *button : {btnWijzigen, btnToevoegen, btnVerwijderen, btnBereken, btnBoeken, btnAfboeken})
        side->addWidget(button);
    side->addStretch();
    side->addWidget(btnStoppen);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(tabs, 1);
    layout->addLayout(side);

    connect(btnWijzigen, &QPushButton::clicked, this, &TAfschrijfDlg::Wijzigen);
    connect(btnToevoegen, &QPushButton::clicked, this, &TAfschrijfDlg::Toevoegen);
    connect(btnVerwijderen, &QPushButton::clicked, this, &TAfschrijfDlg::Verwijderen);
    // Stoppen goes through the overridden reject, so while editing it cancels the edit instead of
    // closing the dialog.
    connect(btnStoppen, &QPushButton::clicked, this, &TAfschrijfDlg::reject);
    connect(btnBereken, &QPushButton::clicked, this, &TAfschrijfDlg::BerekenHuidigeTermijn);
    connect(btnBoeken, &QPushButton::clicked, this, &TAfschrijfDlg::HuidigeTermijnBoeken);
    connect(btnAfboeken, &QPushButton::clicked, this, &TAfschrijfDlg::BoekwaardeAfboeken);
    connect(btnOpslaan, &QPushButton::clicked, this, &TAfschrijfDlg::Opslaan);
    connect(btnHerstel, &QPushButton::clicked, this, &TAfschrijfDlg::Herstel);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TAfschrijfDlg::Annuleren);
    connect(btnVorige, &QPushButton::clicked, this, [this] { select(index - 1); });
    connect(btnVolgende, &QPushButton::clicked, this, [this] { select(index + 1); });
    ResizeWithinScreen(this, 860, 520);
    // reload(0) selects the record whose id is 0 if there is one, otherwise the first row, or
    // clears the page when the list is empty; setState then disables the fields.
    reload(0);
    setState(State::Browsing);
}

// If the read fails, the error is shown and the old list, grid and selection stay as they were.
void TAfschrijfDlg::reload(int id)
{
    QString error;
    const auto records = ReadDepreciations(db(), &error);
    if (!records) {
        ShowError(error);
        return;
    }
    // list is replaced before setRowCount, so any currentCellChanged that the row change sets off
    // already reads the new records through select.
    list = *records;
    grid->setRowCount(int(list.size()));
    // The fallback is the first row, or -1 for an empty list, and a record with a matching id
    // overrides it. Example: ids 7, 12 and 15 with id 12 give found 1; with id 99 they give 0.
    int found = list.isEmpty() ? -1 : 0;
    for (int i = 0; i < list.size(); ++i) {
        const Depreciation &record = list.at(i);
        if (record.id == id)
            found = i;
        grid->setItem(i, 0, new QTableWidgetItem(record.description));
        grid->setItem(i, 1, new QTableWidgetItem(DateToText(record.purchaseDate)));
        grid->setItem(i, 2, amountItem(record.price));
        grid->setItem(i, 3, new QTableWidgetItem(QString::number(record.terms)));
        grid->setItem(i, 4, new QTableWidgetItem(QString::number(record.firstYear)));
        grid->setItem(i, 5, amountItem(record.residualValue));
        grid->setItem(i, 6, amountItem(record.currentTerm));
        grid->setItem(i, 7, amountItem(record.totalBooked));
        grid->setItem(i, 8, amountItem(record.bookValue()));
    }
    index = -1;
    select(found);
}

// While the list has records, a row outside it is ignored and the current record stays on the
// page; only an empty list clears the page, by loading a default Depreciation into editing.
void TAfschrijfDlg::select(int row)
{
    if (row < 0 || row >= list.size()) {
        if (list.isEmpty()) {
            index = -1;
            editing = Depreciation();
            showRecord();
            updateButtons();
        }
        return;
    }
    index = row;
    editing = list.at(row);
    // The check avoids emitting currentCellChanged for a row that is already current; index is
    // already set, so even when it fires the grid handler sees the same row and stops.
    if (grid->currentRow() != row)
        grid->setCurrentCell(row, 0);
    showRecord();
    updateButtons();
}

// Writes only from editing and reads nothing from list, which is why Herstel can call it to throw
// away typed changes.
void TAfschrijfDlg::showRecord()
{
    edtOmschr->setText(editing.description);
    edtPrijs->setText(editing.price.toDisplayString());
    // An invalid date, as in a default record, shows today instead; readForm saves that date if
    // the user leaves it unchanged.
    edtDatum->setDate(editing.purchaseDate.isValid() ? editing.purchaseDate : Today());
    spnTermijnen->setValue(editing.terms);
    spnJaar1->setValue(editing.firstYear > 0 ? editing.firstYear : Today().year());
    edtRestwaarde->setText(editing.residualValue.toDisplayString());
    cmbAfsReknr->selectAccount(editing.depreciationAccount);
    cmbTegReknr->selectAccount(editing.counterAccount);
    // A lastYear of zero or less shows as blank rather than as 0.
    lblJaarMin1->setText(editing.lastYear > 0 ? QString::number(editing.lastYear) : QString());
    lblTermMin1->setText(editing.lastTerm.toDisplayString());
    lblTermNu->setText(editing.currentTerm.toDisplayString());
    lblTotAf->setText(editing.totalBooked.toDisplayString());
    lblWaarde->setText(editing.bookValue().toDisplayString());
}

void TAfschrijfDlg::setState(State state)
{
    current = state;
    const bool editingNow = state != State::Browsing;
    for (QWidget *field : std::initializer_list<QWidget *>{edtOmschr, edtPrijs, edtDatum, spnTermijnen, spnJaar1,
                                                           edtRestwaarde, cmbAfsReknr, cmbTegReknr})
        field->setEnabled(editingNow);
    btnOpslaan->setVisible(editingNow);
    btnHerstel->setVisible(editingNow);
    // Herstel is visible in both edit states but enabled only when changing an existing record.
    btnHerstel->setEnabled(state == State::Changing);
    btnAnnuleren->setVisible(editingNow);
    // The tab bar is locked while editing and the record page is brought forward, so the grid
    // cannot be used to move to another record during an edit.
    tabs->tabBar()->setEnabled(!editingNow);
    if (editingNow) {
        tabs->setCurrentIndex(0);
        edtOmschr->setFocus();
    }
    updateButtons();
}

void TAfschrijfDlg::updateButtons()
{
    const bool browsing = current == State::Browsing;
    // The record actions need both browsing and a selected row; with an empty list index is -1 and
    // they all stay disabled.
    const bool any = browsing && index >= 0;
    btnToevoegen->setEnabled(browsing);
    for (QPushButton *button : {btnWijzigen, btnVerwijderen, btnBereken, btnBoeken, btnAfboeken})
        button->setEnabled(any);
    const bool onRecordPage = tabs->currentIndex() == 0;
    // Example: with three records and index 2, Vorige is enabled and Volgende is disabled, because
    // 2 + 1 < 3 fails.
    btnVorige->setEnabled(browsing && onRecordPage && index > 0);
    btnVolgende->setEnabled(browsing && onRecordPage && index + 1 < list.size());
}

void TAfschrijfDlg::Toevoegen()
{
    // editing gets a fresh record for the current year while index and list stay as they are, so
    // Annuleren can return to the record that was selected before.
    editing = NewDepreciation(db(), Today().year());
    showRecord();
    setState(State::Adding);
}

// Only opens the fields; they already show editing, so the user edits the selected record in
// place.
void TAfschrijfDlg::Wijzigen()
{
    if (index < 0) {
        ShowStoredMessage(QStringLiteral("EmptyTable"));
        return;
    }
    setState(State::Changing);
}

// Both amounts are parsed before anything is written, so a failed parse leaves record untouched
// and puts the focus on the field at fault. Dots are stripped first, so a display text such as
// 1.250 is read as 1250.
bool TAfschrijfDlg::readForm(Depreciation &record)
{
    QString error;
    const auto price = ReadAmountText(edtPrijs->text().remove(u'.'), 9, false, &error);
    if (!price) {
        ShowError(error);
        edtPrijs->setFocus();
        return false;
    }
    const auto residual = ReadAmountText(edtRestwaarde->text().remove(u'.'), 9, false, &error);
    if (!residual) {
        ShowError(error);
        edtRestwaarde->setFocus();
        return false;
    }
    // Fields that are not on the form, such as id and the booked values, keep whatever record
    // already held.
    record.description = edtOmschr->text().trimmed();
    record.price = *price;
    record.purchaseDate = edtDatum->date();
    record.terms = spnTermijnen->value();
    record.firstYear = spnJaar1->value();
    record.residualValue = *residual;
    record.depreciationAccount = cmbAfsReknr->account();
    record.counterAccount = cmbTegReknr->account();
    return true;
}

// Starts from a copy of editing, so the id and the booked values carry over; on any failure the
// dialog stays in its edit state with the typed values intact.
bool TAfschrijfDlg::Opslaan()
{
    if (current == State::Browsing)
        return false;
    Depreciation record = editing;
    if (!readForm(record))
        return false;
    QString error;
    if (!BewaarAfschrijving(db(), record, &error)) {
        ShowError(error);
        edtOmschr->setFocus();
        return false;
    }
    // The state goes back to Browsing before reload, so the buttons that reload's select refreshes
    // already reflect browsing.
    setState(State::Browsing);
    // record.id reselects the saved row; if no row has that id, the first row is selected.
    reload(record.id);
    return true;
}

// Discards typed changes by rewriting the fields from editing; in this file only select and
// Toevoegen change editing.
void TAfschrijfDlg::Herstel()
{
    showRecord();
}

// select(index) reloads editing from list, which drops the new record that Toevoegen made or the
// typed changes; with an empty list index is -1 and the page is reset to a default record.
void TAfschrijfDlg::Annuleren()
{
    setState(State::Browsing);
    select(index);
    if (index < 0)
        showRecord();
}

void TAfschrijfDlg::Verwijderen()
{
    if (index < 0) {
        ShowStoredMessage(QStringLiteral("EmptyTable"));
        return;
    }
    const Depreciation record = list.at(index);
    // A record that still has a book value gets a stronger question; \r breaks the message onto
    // two lines.
    const QString question = record.bookValue().isZero()
                                 ? record.description + QStringLiteral(" verwijderen")
                                 : record.description + QStringLiteral(" heeft nog een boekwaarde.\rToch verwijderen");
    if (!AskConfirmation(question))
        return;
    QString error;
    if (!VerwijderAfschrijving(db(), record.id, &error)) {
        ShowError(error);
        return;
    }
    // After deletion the first row is selected, or the page is cleared when no records remain.
    reload(0);
}

// Works on a copy taken from list; if BerekenTermijn returns false, nothing is saved or reloaded.
// On success the computed values are stored, and reload shows them in both the grid and the page.
void TAfschrijfDlg::BerekenHuidigeTermijn()
{
    if (index < 0)
        return;
    Depreciation record = list.at(index);
    if (!BerekenTermijn(record, Today().year()))
        return;
    QString error;
    if (!BewaarAfschrijving(db(), record, &error)) {
        ShowError(error);
        return;
    }
    reload(record.id);
}

// Shared by both booking buttons. A current-term booking is refused when lastYear already equals
// this year, so that term is booked at most once a year; a book-value booking has no such check.
// The amount is either the book value or the current term, and a zero amount is refused before the
// user is asked.
bool TAfschrijfDlg::book(DepreciationBooking kind)
{
    if (index < 0)
        return false;
    Depreciation record = list.at(index);
    const int year = Today().year();
    if (kind == DepreciationBooking::CurrentTerm && record.lastYear == year) {
        ShowStoredMessage(QStringLiteral("AlGeboekt"));
        return false;
    }
    const Money term = kind == DepreciationBooking::BookValue ? record.bookValue() : record.currentTerm;
    if (term.isZero()) {
        ShowStoredMessage(QStringLiteral("TermIsNul"));
        return false;
    }
    const QString what = kind == DepreciationBooking::BookValue ? QStringLiteral("De totale boekwaarde")
                                                                : QStringLiteral("De huidige termijn");
    if (!AskConfirmation(what + u' ' + term.toDisplayString() + QStringLiteral(" boeken")))
        return false;
    QString error;
    // The bookkeeping settings are read at the moment of booking, and both the year and today's
    // date are passed along with the record.
    if (!BoekAfschrijving(db(), ReadBookkeepingSettings(), record, kind, year, Today(), &error)) {
        ShowError(error);
        return false;
    }
    reload(record.id);
    return true;
}

void TAfschrijfDlg::HuidigeTermijnBoeken()
{
    book(DepreciationBooking::CurrentTerm);
}

void TAfschrijfDlg::BoekwaardeAfboeken()
{
    book(DepreciationBooking::BookValue);
}

// Escape and Stoppen cancel an edit first; only a press while browsing closes the dialog.
void TAfschrijfDlg::reject()
{
    if (current != State::Browsing) {
        Annuleren();
        return;
    }
    QDialog::reject();
}
