/*
 * Holds a journal entry being typed: a basis account and one top amount, spread over
 * counter-account rows in a grid. The window turns this into a `ManualEntry` for totals, saldo
 * previews and posting. Editing either top amount clears the other and rebuilds the grid; each row
 * has an account combo in its first column and text items in the others. The `updating` flag marks
 * changes made by the code itself, so `cellChanged`, the basis-combo handler and `updateTotals`
 * ignore them. After each amount or account change, `updateTotals` refreshes the labels and the OK
 * button, and `growWhileOpen` adds a row while the entry is out of balance.
 */
#include "BoekenDlg.h"

#include "AccountCombo.h"

#include "bookkeeping/DmBoekhouding.h"
#include "members/CodeTables.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// An amount cell or top field: empty is 0; nothing when it is no amount.
std::optional<Money> amountOf(const QString &text)
{
    const QString plain = text.trimmed();
    if (plain.isEmpty())
        return Money();
    if (!IsPlainNumberText(plain))
        return std::nullopt;
    const std::optional<Money> amount = Money::parse(plain);
    // `CheckRange` returns an empty string when the amount fits; any message means the amount is
    // refused. Callers then show FloatFout or fall back to 0.
    if (!amount || !CheckRange(*amount, 7, true).isEmpty())
        return std::nullopt;
    return amount;
}

// Returns an invalid `QDate` when the text does not match dd-MM-yyyy, for example a partly filled
// input mask.
QDate dateOf(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd-MM-yyyy"));
}

// Falls back to the account number itself when the list has no entry for it, so the saldo line
// always names something.
QString descriptionOf(const QList<LedgerAccount> &accounts, const QString &account)
{
    for (const LedgerAccount &candidate : accounts)
        if (candidate.account == account)
            return candidate.description;
    return account;
}

} // namespace

bool TBoekenDlg::CanOpen(TdmBoekhouding &data, EntryMode mode)
{
    // The settings are reread so the check sees the creditors account as it is stored now.
    data.LeesBoekhoudInstellingen();
    if (mode == EntryMode::Inkoopfacturen && data.Settings().account(StandardAccount::Crediteuren).isEmpty()) {
        ShowStoredMessage(QStringLiteral("RekNrFout"), QStringLiteral("Crediteuren"));
        return false;
    }
    return true;
}

TBoekenDlg::TBoekenDlg(TdmBoekhouding &data, EntryMode mode, QWidget *parent)
    : QDialog(parent)
    , data(data)
    , mode(mode)
{
    setObjectName(QStringLiteral("BoekenDlg"));
    const bool purchase = mode == EntryMode::Inkoopfacturen;
    setWindowTitle(purchase ? QStringLiteral("Boeken inkoopfacturen") : QStringLiteral("Invoeren van boekingen"));
    setProperty("helpContext", purchase ? 617 : 614);
    data.LeesBoekhoudInstellingen();
    // The fourth column holds VAT instead of Credit only for purchase invoices with VAT on.
    // `entry()` reads that column into the field `last` either way, and `ManualEntry` carries
    // `vatColumn` so the totals can tell which it is.
    vatColumn = purchase && data.Settings().vatOn;

    grdRegels = new QTableWidget(0, 4, this);
    grdRegels->setObjectName(QStringLiteral("grdRegels"));
    grdRegels->setHorizontalHeaderLabels({QStringLiteral("Tegenrekening"), QStringLiteral("Omschrijving"),
                                          QStringLiteral("Debet"),
                                          vatColumn ? QStringLiteral("BTW") : QStringLiteral("Credit")});
    grdRegels->horizontalHeader()->setSectionResizeMode(DescriptionColumn, QHeaderView::Stretch);
    grdRegels->setColumnWidth(AccountColumn, 260);
    // The filter handles Tab and Delete on the grid; see `eventFilter`.
    grdRegels->installEventFilter(this);
    connect(grdRegels, &QTableWidget::cellChanged, this, &TBoekenDlg::cellChanged);
    connect(grdRegels, &QTableWidget::currentCellChanged, this, &TBoekenDlg::updateTotals);

    lblTotalen = new QLabel(this);
    lblTotalen->setObjectName(QStringLiteral("lblTotalen"));
    lblSaldo = new QLabel(this);
    lblSaldo->setObjectName(QStringLiteral("lblSaldo"));

    grpCrediteur = new QGroupBox(QStringLiteral("Gegevens voor facturenbestand"), this);
    cmbCrediteur = new QComboBox(grpCrediteur);
    cmbCrediteur->setObjectName(QStringLiteral("cmbCrediteur"));
    // Index 0 is an empty entry meaning no creditor; `Leegmaken` resets the combo to it.
    cmbCrediteur->addItem(QString());
    // Creditor names are loaded only in purchase mode. The dataset is opened here if needed; if
    // the open fails, only the empty entry remains.
    if (purchase && (data.Crediteuren.isOpen() || data.Crediteuren.open()))
        for (int i = 0; i < data.Crediteuren.recordCount(); ++i)
            cmbCrediteur->addItem(
                data.Crediteuren.valueAt(i, data.Crediteuren.fieldIndex(QStringLiteral("NAAM"))).toString().trimmed());
    edtFactuurnr = new QLineEdit(grpCrediteur);
    edtFactuurnr->setObjectName(QStringLiteral("edtFactuurnr"));
    edtFactuurnr->setMaxLength(13);
    // The invoice number is forced to uppercase while typing. `setText` is called only when the
    // text differs from its uppercase form.
    connect(edtFactuurnr, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text != text.toUpper())
            edtFactuurnr->setText(text.toUpper());
    });
    auto *creditor = new QFormLayout(grpCrediteur);
    creditor->addRow(QStringLiteral("Crediteur"), cmbCrediteur);
    creditor->addRow(QStringLiteral("Factuurnr"), edtFactuurnr);
    grpCrediteur->setVisible(purchase);
    connect(cmbCrediteur, &QComboBox::currentIndexChanged, this, &TBoekenDlg::updateTotals);
    chkAfschrijving = new QCheckBox(QStringLiteral("&Toevoegen aan lijst met afschrijvingen"), this);
    chkAfschrijving->setVisible(purchase);

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Auto-default is off, so pressing Enter in a field or cell does not press OK or Sluiten.
    btnOK->setAutoDefault(false);
    btnAnnuleren = new QPushButton(QStringLiteral("&Sluiten"), this);
    btnAnnuleren->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TBoekenDlg::Verwerken);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TBoekenDlg::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkAfschrijving);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnnuleren);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(makeTop());
    layout->addWidget(grpCrediteur);
    layout->addWidget(grdRegels, 1);
    layout->addWidget(lblTotalen);
    layout->addWidget(lblSaldo);
    layout->addLayout(buttons);
    setMinimumSize(680, 440);
    // `Leegmaken` sets the starting state: with no top amount, the grid is empty and disabled.
    Leegmaken();
}

QWidget *TBoekenDlg::makeTop()
{
    auto *top = new QWidget(this);
    // The date defaults to today, in the same dd-MM-yyyy form that `dateOf` reads back.
    edtDatum = new QLineEdit(Today().toString(QStringLiteral("dd-MM-yyyy")), top);
    edtDatum->setObjectName(QStringLiteral("edtDatum"));
    edtDatum->setInputMask(QStringLiteral("99-99-9999"));
    edtBoekstuk = new QLineEdit(top);
    edtBoekstuk->setObjectName(QStringLiteral("edtBoekstuk"));
    edtBoekstuk->setMaxLength(10);
    connect(edtBoekstuk, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (text != text.toUpper())
            edtBoekstuk->setText(text.toUpper());
    });
    cmbBasis = new TAccountCombo(top);
    cmbBasis->setObjectName(QStringLiteral("cmbBasis"));
    const bool purchase = mode == EntryMode::Inkoopfacturen;
    // Purchase mode fixes the basis account to the creditors account and disables the combo.
    // Otherwise the combo starts at the payments account and can be changed.
    const StandardAccount preset = purchase ? StandardAccount::Crediteuren : StandardAccount::Betalingen;
    cmbBasis->fill(LedgerAccounts(*Connection::defaultConnection()), data.Settings().account(preset));
    cmbBasis->setEnabled(!purchase);
    edtDebet = new QLineEdit(top);
    edtDebet->setObjectName(QStringLiteral("edtDebet"));
    edtDebet->setMaxLength(10);
    edtCredit = new QLineEdit(top);
    edtCredit->setObjectName(QStringLiteral("edtCredit"));
    edtCredit->setMaxLength(10);
    // An amount is digits with a decimal comma (or point) and a sign.
    const QRegularExpression amountPattern(QStringLiteral("-?[0-9.,]{0,10}"));
    edtDebet->setValidator(new QRegularExpressionValidator(amountPattern, edtDebet));
    edtCredit->setValidator(new QRegularExpressionValidator(amountPattern, edtCredit));
    // Each field passes itself first, so typing in one field clears the other.
    connect(edtDebet, &QLineEdit::textEdited, this, [this] { topAmountEdited(edtDebet, edtCredit); });
    connect(edtCredit, &QLineEdit::textEdited, this, [this] { topAmountEdited(edtCredit, edtDebet); });
    // Changing the basis account drops all rows, because each row's combo excludes the basis
    // account. The `updating` check keeps changes made by the code from doing this.
    connect(cmbBasis, &QComboBox::currentIndexChanged, this, [this] {
        if (!updating)
            clearGrid();
    });
    auto *form = new QFormLayout(top);
    form->addRow(QStringLiteral("Datum"), edtDatum);
    form->addRow(QStringLiteral("Boekstuk"), edtBoekstuk);
    form->addRow(QStringLiteral("Rekening"), cmbBasis);
    auto *amounts = new QHBoxLayout;
    auto *debitLabel = new QLabel(QStringLiteral("Debet"), top);
    amounts->addWidget(debitLabel);
    amounts->addWidget(edtDebet);
    amounts->addWidget(new QLabel(QStringLiteral("Credit"), top));
    amounts->addWidget(edtCredit);
    amounts->addStretch();
    // Purchase invoices have only a credit total, so the Debet field and its label are hidden.
    debitLabel->setVisible(!purchase);
    edtDebet->setVisible(!purchase);
    form->addRow(QStringLiteral("Bedrag"), amounts);
    connect(edtDatum, &QLineEdit::textChanged, this, &TBoekenDlg::updateTotals);
    return top;
}

void TBoekenDlg::topAmountEdited(QLineEdit *edited, QLineEdit *other)
{
    // Only one side can hold a total, so a non-empty edit clears the other field. Any edit, even
    // one that leaves the field empty, restarts the grid.
    if (!edited->text().trimmed().isEmpty())
        other->clear();
    clearGrid();
}

void TBoekenDlg::clearGrid()
{
    // The flag is set while rows are rebuilt, so the new items do not trigger validation or
    // totals. It is cleared before the final `updateTotals`.
    updating = true;
    grdRegels->setRowCount(0);
    const bool filled = !edtDebet->text().trimmed().isEmpty() || !edtCredit->text().trimmed().isEmpty();
    // With a top amount present, the grid restarts with one blank row. Without one, the grid stays
    // empty and disabled, so there is nothing to spread.
    if (filled) {
        grdRegels->setRowCount(1);
        fillAccountColumn(0);
    }
    grdRegels->setEnabled(filled);
    updating = false;
    updateTotals();
}

void TBoekenDlg::fillAccountColumn(int row)
{
    auto *combo = new TAccountCombo(grdRegels);
    QList<LedgerAccount> accounts = LedgerAccounts(*Connection::defaultConnection());
    // Each row gets its own combo listing all ledger accounts except the current basis account, so
    // a row cannot book against the basis itself.
    accounts.removeIf([this](const LedgerAccount &account) { return account.account == cmbBasis->account(); });
    combo->fill(accounts, QString(), true);
    // Picking an account refreshes the totals and may add a row.
    connect(combo, &QComboBox::currentIndexChanged, this, [this] {
        updateTotals();
        growWhileOpen();
    });
    grdRegels->setCellWidget(row, AccountColumn, combo);
    // `setCell` and `cellChanged` use `item()` directly, so every column after the account column
    // needs an item.
    for (int column = DescriptionColumn; column <= LastColumn; ++column)
        grdRegels->setItem(row, column, new QTableWidgetItem);
}

void TBoekenDlg::setCell(int row, Column column, const QString &text)
{
    // Account cells are combos, so the text selects that account number. Other columns go through
    // `setText` and so through `cellChanged`, as typing would.
    if (column == AccountColumn) {
        if (auto *combo = qobject_cast<TAccountCombo *>(grdRegels->cellWidget(row, AccountColumn)))
            combo->selectAccount(text);
        return;
    }
    grdRegels->item(row, column)->setText(text);
}

void TBoekenDlg::cellChanged(int row, int column)
{
    // Only the two amount columns are validated; description edits pass through untouched.
    if (updating || (column != DebitColumn && column != LastColumn))
        return;
    QTableWidgetItem *item = grdRegels->item(row, column);
    const std::optional<Money> amount = amountOf(item->text());
    // Rewriting the text fires `cellChanged` again; the flag stops that from recursing.
    updating = true;
    // Text that is not an amount shows FloatFout and empties the cell. A valid amount is rewritten
    // in display form, and zero or blank becomes empty.
    if (!amount) {
        ShowStoredMessage(QStringLiteral("FloatFout"), item->text());
        item->setText(QString());
    } else {
        item->setText(amount->isZero() ? QString() : amount->toDisplayString());
    }
    updating = false;
    updateTotals();
    growWhileOpen();
}

void TBoekenDlg::growWhileOpen()
{
    // While the entry is not in balance, a complete last row brings a new one.
    const ManualEntry current = entry();
    // An empty grid means there is no top amount, so there is nothing to grow.
    if (current.rows.isEmpty() || ComputeEntryTotals(current).difference.isZero())
        return;
    const EntryRow &last = current.rows.last();
    // The last row must have both an account and an amount; a half-filled row waits.
    if (last.hasAmount() && !last.account.isEmpty())
        addRow();
}

bool TBoekenDlg::addRow()
{
    // `last` is -1 on an empty grid. The new row then goes in at 0, and both the check and the
    // description copy are skipped.
    const int last = grdRegels->rowCount() - 1;
    if (last >= 0) {
        const ManualEntry current = entry();
        const EntryRow &row = current.rows.at(last);
        // A row with an amount but no account blocks a new row. A row with neither may still be
        // followed by another.
        if (row.hasAmount() && row.account.isEmpty()) {
            ShowStoredMessage(QStringLiteral("NotEmpty"), QStringLiteral("Tegenrekening"));
            return false;
        }
    }
    // The flag keeps the new row's items from firing `cellChanged`.
    updating = true;
    grdRegels->insertRow(last + 1);
    fillAccountColumn(last + 1);
    // Until the entry balances, a new row starts with the description above.
    if (last >= 0 && !ComputeEntryTotals(entry()).difference.isZero())
        grdRegels->item(last + 1, DescriptionColumn)->setText(grdRegels->item(last, DescriptionColumn)->text());
    updating = false;
    // Focus moves to the new row's account cell, ready for the next counter account.
    grdRegels->setCurrentCell(last + 1, AccountColumn);
    updateTotals();
    return true;
}

ManualEntry TBoekenDlg::entry() const
{
    // Every widget is read fresh on each call. Amounts that do not parse count as 0, so totals and
    // previews still work while a cell holds bad text.
    ManualEntry made;
    made.mode = mode;
    made.vatColumn = vatColumn;
    made.date = dateOf(edtDatum->text());
    made.documentNumber = edtBoekstuk->text().trimmed();
    made.basisAccount = cmbBasis->account();
    made.topDebit = amountOf(edtDebet->text()).value_or(Money());
    made.topCredit = amountOf(edtCredit->text()).value_or(Money());
    for (int row = 0; row < grdRegels->rowCount(); ++row) {
        EntryRow line;
        if (auto *combo = qobject_cast<TAccountCombo *>(grdRegels->cellWidget(row, AccountColumn)))
            line.account = combo->account();
        const auto text = [this, row](int column) {
            return grdRegels->item(row, column) ? grdRegels->item(row, column)->text() : QString();
        };
        // Descriptions are cut to 30 characters here, whatever the cell holds.
        line.description = text(DescriptionColumn).left(30);
        line.debit = amountOf(text(DebitColumn)).value_or(Money());
        line.last = amountOf(text(LastColumn)).value_or(Money());
        made.rows.append(line);
    }
    // `currentText` is empty for index 0, when no creditor is chosen.
    made.creditorName = cmbCrediteur->currentText();
    made.invoiceNumber = edtFactuurnr->text().trimmed();
    made.addToDepreciation = chkAfschrijving->isChecked();
    return made;
}

void TBoekenDlg::updateTotals()
{
    // Skipped while `updating` is set. `clearGrid`, `cellChanged` and `addRow` call this method
    // themselves once the flag is cleared.
    if (updating)
        return;
    const ManualEntry current = entry();
    lblTotalen->setText(EntryTotalsText(ComputeEntryTotals(current), vatColumn));
    // The saldi as they will be after this entry.
    Connection &connection = *Connection::defaultConnection();
    const QList<LedgerAccount> accounts = LedgerAccounts(connection);
    const EntryTotals totals = ComputeEntryTotals(current);
    Money basis = RekeningSaldo(connection, current.basisAccount);
    // The basis account takes the other side of the grid. With no top debit, the grid's credit
    // total is subtracted; otherwise its debit total is added. For example, saldo 100,00 with no
    // top debit and a credit total of 40,00 gives 60,00.
    basis += current.topDebit.isZero() ? -totals.credit : totals.debit;
    QString saldo = QStringLiteral("Saldo ") + descriptionOf(accounts, current.basisAccount) + QStringLiteral(": ") +
                    basis.toDisplayString();
    const int row = grdRegels->currentRow();
    // A second saldo is shown for the current row's account. It is the stored saldo plus every row
    // on that account: debit minus the fourth column, which counts only when that column is Credit
    // and not VAT. For example, saldo 10 with two rows of debit 5 and 3 gives 18.
    if (row >= 0 && row < current.rows.size() && !current.rows.at(row).account.isEmpty()) {
        const QString account = current.rows.at(row).account;
        Money own = RekeningSaldo(connection, account);
        for (const EntryRow &line : current.rows)
            if (line.account == account)
                own += line.debit - (vatColumn ? Money() : line.last);
        saldo += QStringLiteral("       Saldo ") + descriptionOf(accounts, account) + QStringLiteral(": ") +
                 own.toDisplayString();
    }
    lblSaldo->setText(saldo);
    // OK follows `EntryIsComplete`, which `Verwerken` checks again before posting.
    btnOK->setEnabled(EntryIsComplete(current));
}

void TBoekenDlg::Leegmaken()
{
    // The date and basis account are not touched. The flag holds back reactions to the clears
    // until `clearGrid` rebuilds the grid and refreshes.
    updating = true;
    edtDebet->clear();
    edtCredit->clear();
    edtBoekstuk->clear();
    edtFactuurnr->clear();
    cmbCrediteur->setCurrentIndex(0);
    chkAfschrijving->setChecked(false);
    updating = false;
    clearGrid();
}

bool TBoekenDlg::hasInput() const
{
    // Only the top amounts count as input. Text typed only in the date, document number or invoice
    // fields lets the window close without asking.
    return !edtDebet->text().trimmed().isEmpty() || !edtCredit->text().trimmed().isEmpty();
}

void TBoekenDlg::Verwerken()
{
    const ManualEntry current = entry();
    if (!EntryIsComplete(current))
        return;
    // Yes posts the entry. No returns to editing with everything kept. Any other answer drops the
    // entry through `Leegmaken` without posting.
    const PromptAnswer answer = AskYesNoCancel(
        QStringLiteral("Klik op Ja om de boeking te verwerken,\nop Nee om te wijzigen en op Annuleren\nom de boeking "
                       "te annuleren.\nVerwerken"));
    if (answer == PromptAnswer::No)
        return;
    if (answer == PromptAnswer::Yes) {
        QString error;
        // On a failed post, the warning shows the stored BoekFout text plus the error, and the
        // entry stays so it can be corrected.
        if (!PostManualEntry(*Connection::defaultConnection(), data.Settings(), current, &error)) {
            Prompter::current().warning(StoredMessageText(QStringLiteral("BoekFout")) + u'\n' + error);
            return;
        }
        // An open ledger dataset is refreshed so its saldi include the posting.
        if (data.Grootboek.isOpen())
            data.Grootboek.refresh();
    }
    Leegmaken();
}

bool TBoekenDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grdRegels && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const int row = grdRegels->currentRow();
        const int column = grdRegels->currentColumn();
        // Tab on the last row's last column adds a row instead of leaving the grid. `addRow` may
        // refuse and show its message; the key is consumed either way.
        if (key->key() == Qt::Key_Tab && row == grdRegels->rowCount() - 1 && column >= DebitColumn &&
            column == LastColumn) {
            addRow();
            return true;
        }
        // With no top credit (so a debit total), Tab from the description skips the Debet column
        // and goes straight to the fourth column.
        if (key->key() == Qt::Key_Tab && column == DescriptionColumn && edtCredit->text().trimmed().isEmpty()) {
            grdRegels->setCurrentCell(row, LastColumn);
            return true;
        }
        // While a cell is being edited its editor has the keys, not the grid.
        if (key->key() == Qt::Key_Delete && row >= 0) {
            if (AskConfirmation(QStringLiteral("Regel verwijderen"))) {
                grdRegels->removeRow(row);
                // Deleting the only row restarts the grid, which gives a fresh blank row while a
                // top amount is present.
                if (grdRegels->rowCount() == 0)
                    clearGrid();
                updateTotals();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TBoekenDlg::reject()
{
    // Overriding `reject` covers both Sluiten and Escape. With a top amount typed, it asks before
    // closing.
    if (hasInput() && !AskConfirmation(QStringLiteral("Er zijn gegevens ingevoerd\nToch afsluiten")))
        return;
    QDialog::reject();
}
