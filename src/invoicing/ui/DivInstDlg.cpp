/*
 * Builds, checks and stores settings through one dialog whose pages depend on the mode: one page
 * for the contribution rules, one for the payment periods, or five for the miscellaneous settings.
 * Each page builder creates its widgets, fills them from the settings read in the constructor and
 * keeps them in member pointers. Pointers for pages that are never built stay null, which
 * updateEnabling and gathered test for. On OK, accept lays the widget values over a copy of the
 * stored settings, checks them and writes them. On any error it warns and keeps the dialog open.
 * The tab bar is shown only in the miscellaneous mode, where it drives the stacked pages and the
 * window title.
 */
#include "DivInstDlg.h"

#include "core/QrxSysteemVar.h"
#include "kolibrilink/ui/CertificateSetupFlow.h"
#include "shared/Connection.h"
#include "shared/Prompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// A maxLength of zero or less keeps the line edit's default limit; the Kolibri page relies on this
// for its fields.
QLineEdit *edit(const QString &text, int maxLength, QWidget *parent)
{
    auto *line = new QLineEdit(text, parent);
    if (maxLength > 0)
        line->setMaxLength(maxLength);
    return line;
}

// Takes a UTF-8 C string so the fixed explanation lines can be passed as plain literals.
QLabel *note(const char *text, QWidget *parent)
{
    return new QLabel(QString::fromUtf8(text), parent);
}

} // namespace

TDivInstDlg::TDivInstDlg(Mode mode, QWidget *parent)
    : QDialog(parent)
    , mode(mode)
    , settings(ReadMiscSettings())
    , periods(ReadPaymentPeriodSettings())
    , sepa(mode == Mode::Miscellaneous ? ReadSepaClubSettings() : SepaClubSettings())
{
    setObjectName(QStringLiteral("DivInstDlg"));
    pages = new QStackedWidget(this);
    tabBar = new QTabBar(this);
    // Adds pages and tabs in the same order, so tab index n always shows stacked page n.
    const auto add = [this](QWidget *page, const QString &caption) {
        pages->addWidget(page);
        tabBar->addTab(caption);
    };
    if (mode == Mode::Contribution) {
        add(contributionPage(), QStringLiteral("Contributieberekening"));
    } else if (mode == Mode::PaymentPeriods) {
        add(periodsPage(), QStringLiteral("Betaalperioden"));
    } else {
        add(clieopPage(), QStringLiteral("Clieop-informatie"));
        add(clubPage(), QStringLiteral("Verenigingsgegevens"));
        add(federationPage(), QStringLiteral("Bondsinformatie"));
        add(kolibriPage(), QStringLiteral("Kolibri informatie"));
        add(windowsPage(), QStringLiteral("Schermen"));
    }
    tabBar->setVisible(mode == Mode::Miscellaneous);
    // Selecting a tab, also through setCurrentIndex in accept, switches the page and retitles the
    // window with the tab's caption. The first title is set by hand below because the first tab
    // was added before this connection existed.
    connect(tabBar, &QTabBar::currentChanged, this, [this](int index) {
        pages->setCurrentIndex(index);
        setWindowTitle(tabBar->tabText(index));
    });
    setWindowTitle(tabBar->tabText(0));

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("&Annuleren"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &TDivInstDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabBar);
    layout->addWidget(pages, 1);
    layout->addWidget(buttons);
    // Runs once every page exists, so the federation and Kolibri fields start with the enabled
    // state of the stored member and Kolibri flags. In the other two modes it returns at once.
    updateEnabling();
    // Only now: filling the letters must not warn.
    for (QLineEdit *letter : edtLetter)
        if (letter)
            connect(letter, &QLineEdit::textEdited, this, [this] {
                // One flag is shared by all four letter edits, so the notice appears at most once
                // per dialog, on the first user edit of any letter.
                if (letterWarningShown)
                    return;
                letterWarningShown = true;
                Prompter::current().information(QStringLiteral(
                    "Als u de letters van de betaalperioden wijzigt\rzullen alle ledenkaarten worden aangepast"));
            });
}

// The notes and boxes follow the order of the calculation they describe: the yearly amount, else
// the amount-code amount plus optional group amounts, else the age-based amount plus optional
// group amounts. cbGroepenB and cbGroepen share one caption; only their position and tooltip tell
// them apart. They map to groupsWithAmountCode and groupsWithAge.
QWidget *TDivInstDlg::contributionPage()
{
    auto *page = new QWidget(this);
    cbGroepenB = new QCheckBox(QStringLiteral("De contributies van de groepen waarvan men deel uitmaakt"), page);
    cbGroepenB->setToolTip(QStringLiteral("Als dit veld is aangevinkt, dan wordt de groepscontributie \r\nalleen "
                                          "berekend als de bedragcode is ingevuld"));
    cbGroepenB->setChecked(settings.groupsWithAmountCode);
    cbLeeftijd = new QCheckBox(QStringLiteral("Leeftijdsgebonden contributies"), page);
    cbLeeftijd->setToolTip(QStringLiteral("Als dit veld is aangevinkt, en er zijn leeftijdsgroepen gedefinieerd, dan "
                                          "\r\nzal de contributie op basis van die leeftijdsgroepen worden berekend"));
    cbLeeftijd->setChecked(settings.ageContribution);
    cbGroepen = new QCheckBox(QStringLiteral("De contributies van de groepen waarvan men deel uitmaakt"), page);
    cbGroepen->setToolTip(QStringLiteral("Als dit veld is aangevinkt, dan wordt de groepscontributie altijd "
                                         "berekend, \r\nook als er geen leeftijdsgebonden contributie is"));
    cbGroepen->setChecked(settings.groupsWithAge);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(note("1. Het jaarbedrag in het veld Contributie", page));
    layout->addWidget(note(".... en als dat bedrag gelijk is aan nul dan ....", page));
    layout->addWidget(note("2. Het jaarbedrag behorende bij de Bedragcode", page));
    layout->addWidget(note(".... opgeteld bij....", page));
    layout->addWidget(cbGroepenB);
    layout->addWidget(note(".... en als de bedragcode niet is ingevuld dan ....", page));
    auto *third = new QHBoxLayout;
    third->addWidget(note("3.", page));
    third->addWidget(cbLeeftijd, 1);
    layout->addLayout(third);
    layout->addWidget(note(".... opgeteld bij....", page));
    layout->addWidget(cbGroepen);
    layout->addStretch();
    return page;
}

// One grid row per payment period, in rows 1 to 4 under the heading row; the stretch on row 5
// keeps them at the top.
QWidget *TDivInstDlg::periodsPage()
{
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    grid->addWidget(note("Letter", page), 0, 0);
    grid->addWidget(note("Omschrijving", page), 0, 1);
    grid->addWidget(note("Aantal perioden", page), 0, 2);
    for (size_t i = 0; i < 4; ++i) {
        edtLetter[i] = edit(periods.letters[i], 1, page);
        // The mask accepts exactly one letter and shows it in upper case.
        edtLetter[i]->setInputMask(QStringLiteral(">A"));
        edtLetter[i]->setToolTip(QStringLiteral("De letter zoals die wordt opgeslagen in het bestand"));
        edtNaam[i] = edit(periods.names[i], 10, page);
        edtNaam[i]->setToolTip(QStringLiteral("De omschrijving zoals die op het scherm zal worden weergegeven"));
        spnAantal[i] = new QSpinBox(page);
        spnAantal[i]->setRange(1, 366);
        // The spin box accepts 1 to 366, so a stored count of 0 or less is shown as 1. For
        // example, a stored 0 opens as 1 and is saved as 1 on OK.
        spnAantal[i]->setValue(std::max(1, periods.counts[i]));
        spnAantal[i]->setToolTip(QStringLiteral("Het aantal perioden per jaar waarin de contributie wordt betaald"));
        grid->addWidget(edtLetter[i], int(i) + 1, 0);
        grid->addWidget(edtNaam[i], int(i) + 1, 1);
        grid->addWidget(spnAantal[i], int(i) + 1, 2);
    }
    grid->setRowStretch(5, 1);
    return page;
}

QWidget *TDivInstDlg::clieopPage()
{
    auto *page = new QWidget(this);
    // Builds one Clieop box; the pointer references let it fill either the collection or the
    // payments member pointers. A production value of 1 checks Productie and any other value
    // checks Test. Both radios have the box as parent, so Qt keeps them mutually exclusive.
    const auto group = [page](const QString &title, QLineEdit *&sender, const QString &senderValue, QLineEdit *&account,
                              const QString &accountValue, QRadioButton *&production, int productionValue) {
        auto *box = new QGroupBox(title, page);
        sender = edit(senderValue, 5, box);
        account = edit(accountValue, 10, box);
        auto *test = new QRadioButton(QStringLiteral("Test"), box);
        production = new QRadioButton(QStringLiteral("Productie"), box);
        (productionValue == 1 ? production : test)->setChecked(true);
        auto *kind = new QHBoxLayout;
        kind->addWidget(test);
        kind->addWidget(production);
        auto *form = new QFormLayout(box);
        form->addRow(QStringLiteral("Inzender Id"), sender);
        form->addRow(QStringLiteral("Bankreknr"), account);
        form->addRow(QStringLiteral("Bestand"), kind);
        return box;
    };
    auto *collection = group(QStringLiteral("Incasso"), edtInzenderInc, settings.senderIdCollection, edtRekInc,
                             settings.collectionAccount, rbProductieInc, settings.productionCollection);
    cbNawVervolg = new QCheckBox(QStringLiteral("NAW gegevens op vervolg incasso's"), collection);
    cbNawVervolg->setChecked(settings.addressOnFollowUp);
    // Appended to the Incasso box's own form, so it appears only under collections.
    collection->layout()->addWidget(cbNawVervolg);
    auto *payments = group(QStringLiteral("Betalingen"), edtInzenderBet, settings.senderIdPayments, edtRekBet,
                           settings.paymentsAccount, rbProductieBet, settings.productionPayments);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(collection);
    layout->addWidget(payments);
    layout->addStretch();
    return page;
}

// Besides the club's address data, this page holds the five SEPA rows that addSepaRows adds.
QWidget *TDivInstDlg::clubPage()
{
    auto *page = new QWidget(this);
    edtNaam40 = edit(settings.clubName, 40, page);
    edtPlaats = edit(settings.place, 30, page);
    edtVerNr = edit(settings.clubNumber, 12, page); // 6 once cleaned
    edtPostcode = edit(settings.postcode, 7, page);
    edtBtwNr = edit(settings.vatNumber, 15, page);
    edtAdres = edit(settings.address, 30, page);
    auto *form = new QFormLayout(page);
    form->addRow(QStringLiteral("Naam"), edtNaam40);
    form->addRow(QStringLiteral("Plaats"), edtPlaats);
    form->addRow(QStringLiteral("Ver.nr."), edtVerNr);
    form->addRow(QStringLiteral("Postcode"), edtPostcode);
    form->addRow(QStringLiteral("BTW-nr."), edtBtwNr);
    form->addRow(QStringLiteral("Adres"), edtAdres);
    addSepaRows(form, page);
    // Without VAT the number is not shown, and written back unchanged.
    form->setRowVisible(edtBtwNr, SysVars().VatOn());
    return page;
}

QWidget *TDivInstDlg::federationPage()
{
    auto *page = new QWidget(this);
    auto *box = new QGroupBox(QStringLiteral("Bondsinformatie"), page);
    edtBondsnaam = edit(settings.federationName, 20, box);
    edtBondsnummer = edit(settings.federationNumber, 20, box);
    cbBondslid = new QCheckBox(QStringLiteral("Vereniging is Bondslid"), box);
    cbBondslid->setChecked(settings.federationMember);
    cbKolibri = new QCheckBox(QStringLiteral("Kolibri gebruiken"), box);
    cbKolibri->setChecked(settings.kolibri);
    // Both boxes re-run the enabling rule on every toggle. Their checked state was set before
    // these connections, so nothing fires while the page is built.
    connect(cbBondslid, &QCheckBox::toggled, this, &TDivInstDlg::updateEnabling);
    connect(cbKolibri, &QCheckBox::toggled, this, &TDivInstDlg::updateEnabling);
    auto *form = new QFormLayout(box);
    form->addRow(cbBondslid);
    form->addRow(QStringLiteral("Bondsnaam"), edtBondsnaam);
    form->addRow(QStringLiteral("Bondsnummer"), edtBondsnummer);
    form->addRow(cbKolibri);
    auto *btnCertificaat = new QPushButton(QStringLiteral("Bondsinformatie uit &certificaat..."), box);
    btnCertificaat->setObjectName(QStringLiteral("btnCertificaat"));
    connect(btnCertificaat, &QPushButton::clicked, this, [this] {
        // Hands the setup flow widgets from this page and the Kolibri page. Those exist because
        // the button can only be clicked after the constructor has built every page.
        CertificateSetupForm setup;
        setup.dialog = this;
        setup.bondsLid = cbBondslid;
        setup.kolibri = cbKolibri;
        setup.autoImport = cbAutoSchemas;
        setup.bondsNaam = edtBondsnaam;
        setup.bondsNummer = edtBondsnummer;
        setup.guid = edtGuid;
        setup.issuer = edtIssuer;
        setup.broker = edtBroker;
        setup.schemaServer = edtSchemaServer;
        // Writes the dialog's current values with WriteMiscSettings at once, without the checks
        // accept runs; SEPA settings are not written here. After showing any error it returns
        // false.
        setup.save = [this] {
            QString error;
            if (WriteMiscSettings(gathered(), &error))
                return true;
            Prompter::current().warning(error);
            return false;
        };
        RunCertificateSetup(setup);
        // Re-applies the enabling rule to whatever state the member and Kolibri boxes have after
        // the flow.
        updateEnabling();
    });
    form->addRow(btnCertificaat);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

QWidget *TDivInstDlg::kolibriPage()
{
    auto *page = new QWidget(this);
    auto *box = new QGroupBox(QStringLiteral("Kolibri informatie"), page);
    edtBroker = edit(settings.broker, 0, box);
    edtIssuer = edit(settings.issuer, 0, box);
    edtGuid = edit(settings.senderGuid, 0, box);
    edtProxy = edit(settings.proxyServer, 0, box);
    edtProxyPort = edit(settings.proxyPort, 0, box);
    cbAutoSchemas = new QCheckBox(QStringLiteral("Schema's automatisch bijwerken"), box);
    cbAutoSchemas->setChecked(settings.autoImportSchemas);
    edtSchemaServer = edit(settings.schemaServer, 0, box);
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("IP-adres Broker"), edtBroker);
    form->addRow(QStringLiteral("Certificaat Issuer"), edtIssuer);
    form->addRow(QStringLiteral("GUID Zender"), edtGuid);
    form->addRow(QStringLiteral("Proxy Server"), edtProxy);
    form->addRow(QStringLiteral("Proxy Port"), edtProxyPort);
    form->addRow(cbAutoSchemas);
    form->addRow(QStringLiteral("Schema Server"), edtSchemaServer);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

QWidget *TDivInstDlg::windowsPage()
{
    auto *page = new QWidget(this);
    auto *box = new QGroupBox(QStringLiteral("Grootte en plaats vasthouden en gebruiken bij openen"), page);
    // Captions and stored flags are paired by index. cbSchermen keeps the same order, which
    // gathered relies on when it reads indices 0 to 4 back.
    const std::array<QString, 5> captions{QStringLiteral("&Ledenscherm"), QStringLiteral("Lijst&scherm"),
                                          QStringLiteral("&Notascherm"), QStringLiteral("&Afdrukvoorbeeld"),
                                          QStringLiteral("&Zoekscherm")};
    const std::array<bool, 5> values{settings.keepMemberWindow, settings.keepListWindow, settings.keepInvoiceWindow,
                                     settings.keepPreview, settings.keepFindWindow};
    auto *boxLayout = new QVBoxLayout(box);
    for (size_t i = 0; i < 5; ++i) {
        cbSchermen[i] = new QCheckBox(captions[i], box);
        cbSchermen[i]->setChecked(values[i]);
        boxLayout->addWidget(cbSchermen[i]);
    }
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(box);
    layout->addStretch();
    return page;
}

void TDivInstDlg::updateEnabling()
{
    // cbBondslid, cbKolibri and edtBroker exist only in the miscellaneous mode, so the other modes
    // leave everything as built.
    if (!cbBondslid || !cbKolibri || !edtBroker)
        return;
    const bool member = cbBondslid->isChecked();
    // Kolibri counts only for a member. With Bondslid off and Kolibri on, exchange is false and
    // every Kolibri field is disabled, even though the box stays checked.
    const bool exchange = member && cbKolibri->isChecked();
    for (QWidget *widget : std::initializer_list<QWidget *>{edtBondsnaam, edtBondsnummer, cbKolibri})
        widget->setEnabled(member);
    for (QWidget *widget : std::initializer_list<QWidget *>{edtBroker, edtIssuer, edtGuid, edtProxy, edtProxyPort,
                                                            cbAutoSchemas, edtSchemaServer})
        widget->setEnabled(exchange);
}

MiscSettings TDivInstDlg::gathered() const
{
    // Starts from the stored settings, so fields without a widget in this mode keep their stored
    // values.
    MiscSettings s = settings;
    // cbLeeftijd exists only in the contribution mode. Its three boxes are created together, so
    // testing one pointer covers all three.
    if (cbLeeftijd) {
        s.ageContribution = cbLeeftijd->isChecked();
        s.groupsWithAmountCode = cbGroepenB->isChecked();
        s.groupsWithAge = cbGroepen->isChecked();
    }
    // The contribution and payment-period modes stop here; every widget read below is built only
    // by the miscellaneous pages.
    if (mode != Mode::Miscellaneous)
        return s;
    s.senderIdCollection = edtInzenderInc->text();
    s.collectionAccount = edtRekInc->text();
    // The radio state is stored as 1 for Productie and 0 for Test, the same encoding the Clieop
    // page reads.
    s.productionCollection = rbProductieInc->isChecked() ? 1 : 0;
    s.addressOnFollowUp = cbNawVervolg->isChecked();
    s.senderIdPayments = edtInzenderBet->text();
    s.paymentsAccount = edtRekBet->text();
    s.productionPayments = rbProductieBet->isChecked() ? 1 : 0;
    s.clubName = edtNaam40->text();
    s.place = edtPlaats->text();
    s.clubNumber = edtVerNr->text();
    s.postcode = edtPostcode->text();
    s.vatNumber = edtBtwNr->text();
    s.address = edtAdres->text();
    s.federationName = edtBondsnaam->text();
    s.federationNumber = edtBondsnummer->text();
    s.federationMember = cbBondslid->isChecked();
    s.kolibri = cbKolibri->isChecked();
    s.broker = edtBroker->text();
    s.issuer = edtIssuer->text();
    s.senderGuid = edtGuid->text();
    s.proxyServer = edtProxy->text();
    s.proxyPort = edtProxyPort->text();
    s.autoImportSchemas = cbAutoSchemas->isChecked();
    s.schemaServer = edtSchemaServer->text();
    s.keepMemberWindow = cbSchermen[0]->isChecked();
    s.keepListWindow = cbSchermen[1]->isChecked();
    s.keepInvoiceWindow = cbSchermen[2]->isChecked();
    s.keepPreview = cbSchermen[3]->isChecked();
    s.keepFindWindow = cbSchermen[4]->isChecked();
    return s;
}

void TDivInstDlg::accept()
{
    QString error;
    // Payment periods are saved on their own through the default connection, after trimming
    // letters and names, and skip the miscellaneous checks.
    if (mode == Mode::PaymentPeriods) {
        PaymentPeriods chosen = periods;
        for (size_t i = 0; i < 4; ++i) {
            chosen.letters[i] = edtLetter[i]->text().trimmed();
            chosen.names[i] = edtNaam[i]->text().trimmed();
            chosen.counts[i] = spnAantal[i]->value();
        }
        int converted = 0;
        // On failure the warning is shown and the dialog stays open with the edits intact.
        if (!SavePaymentPeriods(*Connection::defaultConnection(), chosen, &converted, &error)) {
            Prompter::current().warning(error);
            return;
        }
        QDialog::accept();
        return;
    }
    MiscSettings chosen = gathered();
    // An empty string from CheckMiscSettings means the values passed; any other text is shown as
    // the warning.
    error = CheckMiscSettings(chosen);
    if (!error.isEmpty()) {
        if (error.contains(QStringLiteral("schemaserver")))
            tabBar->setCurrentIndex(2);
        Prompter::current().warning(error);
        return;
    }
    SepaClubSettings chosenSepa = gatheredSepa();
    if (mode == Mode::Miscellaneous) {
        // The edits are set to the club number and postcode of the checked settings, so the dialog
        // shows the values that are about to be written.
        edtVerNr->setText(chosen.clubNumber);
        edtPostcode->setText(chosen.postcode);
        error = CheckSepaClubSettings(chosenSepa);
        if (!error.isEmpty()) {
            tabBar->setCurrentIndex(1); // "Verenigingsgegevens"
            Prompter::current().warning(error);
            return;
        }
    }
    // Miscellaneous settings are written first. SEPA settings are written only in the
    // miscellaneous mode and only after that first write succeeded, so a failing SEPA write finds
    // the other settings already stored.
    if (!WriteMiscSettings(chosen, &error) ||
        (mode == Mode::Miscellaneous && !WriteSepaClubSettings(chosenSepa, &error))) {
        Prompter::current().warning(error);
        return;
    }
    QDialog::accept();
}
