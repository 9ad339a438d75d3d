/*
 * Builds a two-tab dialog for choosing the standard accounts. Each account gets a combo that lists
 * the ledger accounts of its kind and type and starts at the stored setting. The table below
 * drives the layout: each entry gives the account, its row label, the kind and type filters and
 * the tab the row goes on. The combos are kept in a hash keyed by standard account. `save` walks
 * that hash to write each choice and then rereads the settings through the data module. OK closes
 * the dialog only when `save` succeeds.
 */
#include "BoekStdDlg.h"

#include "core/HelpFiles.h"
#include "AccountCombo.h"

#include "bookkeeping/DmBoekhouding.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One row of the dialog. The kind and type letters are passed to `LedgerAccounts` as filters for
// that row's combo.
struct StandardAccountCombo
{
    StandardAccount account;
    const char *label;
    const char *kind;
    const char *type;
    int page; // 0 "Algemeen", 1 "BTW-rekeningen"
};

// The order here is the row order on each tab. Entries with an empty type pass an empty string as
// the type filter. For example, Contributie lists accounts of kind "V" and type "O" on the first
// tab.
const StandardAccountCombo standardAccountCombos[] = {
    {StandardAccount::BeginBalans, "Beginbalans", "B", "", 0},
    {StandardAccount::EigenVermogen, "Eigen vermogen", "B", "", 0},
    {StandardAccount::Korvel, "Korvel", "B", "", 0},
    {StandardAccount::Postbank, "Postbank", "B", "", 0},
    {StandardAccount::Betalingen, "Betalingen", "B", "", 0},
    {StandardAccount::Debiteuren, "Debiteuren", "B", "", 0},
    {StandardAccount::Crediteuren, "Crediteuren", "B", "", 0},
    {StandardAccount::Contributie, "Contributie", "V", "O", 0},
    {StandardAccount::Inschrijf, "Inschrijfgeld", "V", "O", 0},
    {StandardAccount::Donatie, "Donaties", "V", "O", 0},
    {StandardAccount::OverigeInkomsten, "Overige inkomsten", "V", "O", 0},
    {StandardAccount::Afrondingen, "Afrondingen", "V", "", 0},
    {StandardAccount::BTWKosten, "Reknr voor terug te vorderen BTW", "B", "", 1},
    {StandardAccount::BTWAfdrachten, "Reknr voor BTW-afdrachten", "B", "", 1},
};

} // namespace

TBoekStdDlg::TBoekStdDlg(TdmBoekhouding &data, QWidget *parent)
    : QDialog(parent)
    , data(data)
{
    setObjectName(QStringLiteral("BoekStdDlg"));
    setWindowTitle(QStringLiteral("Standaard rekeningnummers"));
    setProperty("helpContext", HelpContext::StandardAccounts);
    // The settings are reread before use, so the combos and the VAT tab start from the values
    // stored now.
    data.LeesBoekhoudInstellingen();
    const BookkeepingSettings &settings = data.Settings();
    Connection &connection = *Connection::defaultConnection();

    tabs = new QTabWidget(this);
    QFormLayout *forms[2];
    for (int page = 0; page < 2; ++page) {
        auto *widget = new QWidget(tabs);
        forms[page] = new QFormLayout(widget);
        tabs->addTab(widget, page == 0 ? QStringLiteral("Algemeen") : QStringLiteral("BTW-rekeningen"));
    }
    // The VAT-accounts tab and its combos are built and saved in every case; the tab is only shown
    // while VAT is on.
    tabs->setTabVisible(1, settings.vatOn);
    for (const StandardAccountCombo &entry : standardAccountCombos) {
        auto *combo = new TAccountCombo(this);
        // The object name is "cmb" plus the account's key, so each combo can be found by name.
        combo->setObjectName(QStringLiteral("cmb") + StandardAccountKey(entry.account));
        combo->fill(LedgerAccounts(connection, QString::fromLatin1(entry.kind), QString::fromLatin1(entry.type)),
                    settings.account(entry.account));
        forms[entry.page]->addRow(QString::fromUtf8(entry.label), combo);
        combos.insert(entry.account, combo);
    }
    // The debtors account carries every invoice: it changes only while there
    // are none and the old account holds nothing.
    const QString debtors = settings.account(StandardAccount::Debiteuren);
    combos.value(StandardAccount::Debiteuren)
        ->setEnabled(!InvoicesExist(connection) &&
                     (!RekeningBestaat(connection, debtors) || RekeningSaldo(connection, debtors).isZero()));

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btnOK"));
    buttons->addButton(QStringLiteral("&Annuleren"), QDialogButtonBox::RejectRole);
    // OK runs `save` first. If a write fails, the dialog stays open with the choices intact.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (save())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
    setMinimumWidth(480);
}

bool TBoekStdDlg::save()
{
    // Writes go in hash order, not table order. The loop stops at the first failed write: accounts
    // written before it stay written, and the settings are not reread.
    for (auto it = combos.cbegin(); it != combos.cend(); ++it)
        if (!WriteStandardAccount(it.key(), it.value()->account()))
            return false;
    // Rereads the settings, so later readers of the data module get the accounts just written.
    data.LeesBoekhoudInstellingen();
    return true;
}
