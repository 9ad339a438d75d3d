/*
 * Edits the basic settings: whether bookkeeping is used, VAT liability, the postcode check,
 * printing only used accounts, and the kind of member number. The stored settings are read once at
 * construction, and accept compares them with chosen(). BookkeepingSwitchChange decides whether
 * bookkeeping is being switched on or off. In those cases the switches can be left unsaved while
 * the other settings are still written.
 */
#include "BasisInstDlg.h"

#include "shared/Connection.h"
#include "shared/Messages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Asked when bookkeeping is being switched off; \r separates the lines of the message.
const QString switchOffWarning = QStringLiteral("Denk er aan dat u de boekhouding en/of\r"
                                                "de BTW-plicht alleen weer aan kunt zetten\r"
                                                "als eerst de boekhouding op nul wordt gesteld\r"
                                                "Accoord");
// Asked when bookkeeping is being switched on while financial data already exists.
const QString financialDataWarning = QStringLiteral("Het systeem bevat al financiële gegevens\r"
                                                    "zoals nota's en mutaties.\r"
                                                    "Die gegevens zullen worden verwijderd m.b.v.\r"
                                                    "de functie \"Boekhouding op nul stellen\".\r"
                                                    "Maak eerst een backup, of druk alle lijsten\r"
                                                    "en verslagen af.\r"
                                                    "Doorgaan");

} // namespace

TBasisInstDlg::TBasisInstDlg(QWidget *parent)
    : QDialog(parent)
    , stored(ReadBasicSettings())
{
    setWindowTitle(QStringLiteral("Basisinstellingen"));
    setProperty("helpContext", 488);
    chkBoekhouding = new QCheckBox(QStringLiteral("Boekhouding gebruiken"), this);
    chkBTW = new QCheckBox(QStringLiteral("BTW-plichtig"), this);
    chkPostcode = new QCheckBox(QStringLiteral("Postcode-controle"), this);
    auto *balance = new QGroupBox(QStringLiteral("Balans/Verlies en Winstrekening"), this);
    chkBalans = new QCheckBox(QStringLiteral("Alleen afdrukken gebruikte rekeningnummers"), balance);
    auto *balanceLayout = new QVBoxLayout(balance);
    balanceLayout->addWidget(chkBalans);
    auto *numbers = new QGroupBox(QStringLiteral("Lidnummers"), this);
    auto *numbersLayout = new QVBoxLayout(numbers);
    // The button ids are the list positions, 0 for Numeriek and 1 for Alfanumeriek, and chosen()
    // stores the checked id.
    grpLidnummers = new QButtonGroup(this);
    const QStringList kinds{QStringLiteral("Numeriek"), QStringLiteral("Alfanumeriek")};
    for (int i = 0; i < kinds.size(); ++i) {
        auto *button = new QRadioButton(kinds[i], numbers);
        grpLidnummers->addButton(button, i);
        numbersLayout->addWidget(button);
    }

    chkBoekhouding->setChecked(stored.bookkeeping);
    // VAT shows as set only when bookkeeping is on as well.
    chkBTW->setChecked(stored.bookkeeping && stored.vat);
    chkPostcode->setChecked(stored.postcodeCheck);
    chkBalans->setChecked(stored.onlyUsedAccounts);
    // A stored value of 1 checks the second button; every other value checks the first.
    if (QAbstractButton *button = grpLidnummers->button(stored.memberNumbers == 1 ? 1 : 0))
        button->setChecked(true);
    connect(chkBoekhouding, &QCheckBox::toggled, this, &TBasisInstDlg::bookkeepingToggled);
    // Called once, so the enabled state matches the loaded settings before any toggle happens.
    bookkeepingToggled();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &TBasisInstDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TBasisInstDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chkBoekhouding);
    layout->addWidget(chkBTW);
    layout->addWidget(chkPostcode);
    layout->addWidget(balance);
    layout->addWidget(numbers);
    layout->addStretch();
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void TBasisInstDlg::bookkeepingToggled()
{
    chkBTW->setEnabled(chkBoekhouding->isChecked());
    chkBalans->setEnabled(chkBoekhouding->isChecked());
}

BasicSettings TBasisInstDlg::chosen() const
{
    BasicSettings settings;
    settings.bookkeeping = chkBoekhouding->isChecked();
    // Disabled boxes keep their check mark, so VAT and used-accounts-only are forced to false
    // whenever bookkeeping is off.
    settings.vat = chkBTW->isChecked() && settings.bookkeeping;
    settings.onlyUsedAccounts = chkBalans->isChecked() && settings.bookkeeping;
    settings.postcodeCheck = chkPostcode->isChecked();
    // checkedId is -1 when no button is checked, and qMax turns that into 0.
    settings.memberNumbers = qMax(0, grpLidnummers->checkedId());
    return settings;
}

void TBasisInstDlg::accept()
{
    const BasicSettings settings = chosen();
    const BookkeepingSwitch change = BookkeepingSwitchChange(stored, settings);
    bool withSwitches = true;
    // Without a connection the check counts as finding no financial data; if the check itself
    // fails, nothing is saved and the dialog stays open.
    if (change == BookkeepingSwitch::SwitchingOn) {
        Connection *connection = Connection::defaultConnection();
        QString error;
        const std::optional<bool> financial =
            connection ? HasFinancialData(*connection, &error) : std::optional<bool>(false);
        if (!financial) {
            ShowError(QStringLiteral("Kan niet nagaan of er al financiële gegevens zijn.\n") + error);
            return;
        }
        if (*financial) {
            // The reset to zero is a command of its own; until it has run,
            // the switches stay as they were.
            if (AskConfirmation(financialDataWarning))
                ShowInformation(QStringLiteral("Basisinstellingen"),
                                QStringLiteral("Stel eerst de boekhouding op nul met \"Boekhouding op nul stellen\" "
                                               "in het menu Boekhouding; de boekhouding en de BTW-plicht zijn niet "
                                               "gewijzigd."));
            // Whatever the answer, the switches are not saved, but the other settings still are.
            withSwitches = false;
        }
    } else if (change == BookkeepingSwitch::SwitchingOff && !AskConfirmation(switchOffWarning)) {
        ShowStoredMessage(QStringLiteral("NotSaved"));
        withSwitches = false;
    }
    QString error;
    if (!WriteBasicSettings(settings, withSwitches, &error)) {
        ShowError(error);
        return;
    }
    // The reminder appears only when the switches were saved and VAT goes from not effectively on
    // to on.
    if (withSwitches && !(stored.bookkeeping && stored.vat) && settings.vat)
        ShowInformation(QStringLiteral("BTW-plichtig"), QStringLiteral("Zorg er voor dat de Opbrengstrekeningen\r"
                                                                       "zijn voorzien van de juiste BTW-code"));
    QDialog::accept();
}
