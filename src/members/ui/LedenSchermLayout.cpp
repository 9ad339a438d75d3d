/*
 * Builds the member card's widgets and binds them to the fields of the members dataset.
 * buildLayout puts the button bar, the find bar, the fixed groups and the two scrolling panels
 * into one scroll area. Each add helper creates a control, places it with its label in a grid and
 * records it in bindings. The extra and federation panels are built from the data module's field
 * definitions. layoutPanels drops the old panel bindings, builds new panels in columns that fit
 * the height, and restores what was being edited. fillCodeLists fills the code combos and period
 * buttons from the connection.
 */
#include "LedenScherm.h"
#include "LedenSchermSupport.h"

#include "FraFind.h"
#include "LedenBrowse.h"
#include "LedenBrowseCommands.h"
#include "data/ui/DBCodeComboBox.h"
#include "data/ui/DBEdit.h"
#include "data/ui/DBMultiSelect.h"

#include "core/CommandManager.h"
#include "core/HelpFiles.h"
#include "core/ui/MainForm.h"
#include "data/ClientDataset.h"
#include "data/DatasetTableModel.h"
#include "data/FieldInfo.h"
#include "data/ui/DatasetGridLink.h"
#include "members/CardData.h"
#include "members/CardRules.h"
#include "members/DmLeden.h"
#include "members/MemberCardRules.h"
#include "sepa/Iban.h"
#include "shared/Connection.h"
#include "shared/IniSettings.h"
#include "shared/Prompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace MemberCardSupport;

// --- Layout --------------------------------------------------------------------

namespace {

// Wide enough for a field of the given length (capped: long fields scroll
// within their edit), however small the window.
int readableWidth(const QWidget *widget, int characters)
{
    // A field of up to 3 characters gets room for 3, a field longer than 16 gets room for 16, and
    // a length of 0 (no limit) also gets 16.
    const int shown = characters > 0 ? qBound(3, characters, 16) : 16;
    // For example, a 28-character name with an average character width of 7 pixels gets 16 × 7 +
    // 14 = 126 pixels.
    return widget->fontMetrics().averageCharWidth() * shown + 14;
}

} // namespace

QPushButton *TLedenScherm::makeButton(const QString &name, const QString &caption, const QString &hint)
{
    // Parented to the card; the object name lets the button be found by name.
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    // An empty hint leaves the button without one.
    if (!hint.isEmpty())
        setHint(button, hint);
    return button;
}

void TLedenScherm::bind(const QString &fieldName, QWidget *widget, Kind kind, QButtonGroup *radios)
{
    // Appended, so later bindings come after earlier ones in writeControls.
    bindings.append({fieldName, widget, kind, radios});
    widget->installEventFilter(this);
}

TDBEdit *TLedenScherm::addLine(QGridLayout *grid, int row, int column, const QString &label, const QString &fieldName,
                               EditKind kind, int maxLength)
{
    // The edit shows and writes its own field through the dataset and field name given here.
    auto *edit = new TDBEdit(kind, this);
    edit->setObjectName(QStringLiteral("ed") + fieldName);
    edit->setDataset(&members());
    edit->setDataField(fieldName);
    // A maxLength of 0 sets no limit, and the width then falls back to 16 characters.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setMinimumWidth(readableWidth(edit, maxLength));
    // Each logical column takes two grid columns: the label at column and the control at column +
    // 1.
    grid->addWidget(new QLabel(label, this), row, column);
    grid->addWidget(edit, row, column + 1);
    bind(fieldName, edit, Kind::Edit);
    return edit;
}

TDBCodeComboBox *TLedenScherm::addCombo(QGridLayout *grid, int row, int column, const QString &label,
                                        const QString &fieldName)
{
    auto *combo = new TDBCodeComboBox(this);
    combo->setObjectName(QStringLiteral("cb") + fieldName);
    // Every combo gets room for 12 characters plus 24 pixels.
    combo->setMinimumWidth(readableWidth(combo, 12) + 24);
    combo->setDataset(&members());
    combo->setDataField(fieldName);
    combo->setReadOnly(true);
    grid->addWidget(new QLabel(label, this), row, column);
    grid->addWidget(combo, row, column + 1);
    bind(fieldName, combo, Kind::Combo);
    return combo;
}

QCheckBox *TLedenScherm::addCheck(QGridLayout *grid, int row, const QString &label, const QString &fieldName, Kind kind)
{
    auto *check = new QCheckBox(label, this);
    check->setObjectName(QStringLiteral("chk") + fieldName);
    // The check spans both grid columns, as it carries its own label.
    grid->addWidget(check, row, 0, 1, 2);
    bind(fieldName, check, kind);
    return check;
}

QWidget *TLedenScherm::buildButtonBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("buttonBar"));
    // The bar can hold the focus itself, which the event filter uses to take keys away from
    // read-only fields.
    bar->setFocusPolicy(Qt::StrongFocus);
    buttonBar = bar;
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    btnLijst = makeButton(QStringLiteral("btnLijst"), QStringLiteral("Lijst"), QString());
    btnNotas =
        makeButton(QStringLiteral("btnNotas"), QStringLiteral("Nota's"), QStringLiteral("Nota's|Lijst met nota's"));
    btnStoppen =
        makeButton(QStringLiteral("btnStoppen"), QStringLiteral("Stoppen"), QStringLiteral("Stoppen|Scherm sluiten"));
    btnAccent = new QToolButton(this);
    btnAccent->setObjectName(QStringLiteral("btnAccent"));
    btnAccent->setText(QString(QChar(0xE9)));
    btnAccent->setCheckable(true);
    setHint(btnAccent, QStringLiteral("Diacritische tekens|Invoegen van accentletters en symbolen"));
    btnWijzigen = makeButton(QStringLiteral("btnWijzigen"), QStringLiteral("Wijzigen"),
                             QStringLiteral("Wijzigen|Wijzigen van de gegevens op de ledenkaart"));
    btnToevoegen = makeButton(QStringLiteral("btnToevoegen"), QStringLiteral("Toevoegen"), QString());
    btnOpzeggen = makeButton(QStringLiteral("btnOpzeggen"), QStringLiteral("Opzeggen"), QString());
    btnMemo = makeButton(QStringLiteral("btnMemo"), QStringLiteral("Memo"), QStringLiteral("Memoscherm tonen"));
    // Added in this order from left to right.
    for (QWidget *button :
         {static_cast<QWidget *>(btnLijst), static_cast<QWidget *>(btnNotas), static_cast<QWidget *>(btnStoppen),
          static_cast<QWidget *>(btnAccent), static_cast<QWidget *>(btnWijzigen), static_cast<QWidget *>(btnToevoegen),
          static_cast<QWidget *>(btnOpzeggen), static_cast<QWidget *>(btnMemo)})
        row->addWidget(button);
    const QStringList hints{QStringLiteral("Eerste"), QStringLiteral("Vorige"), QStringLiteral("Volgende"),
                            QStringLiteral("Laatste")};
    const QStringList glyphs{QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">|")};
    // For example, index 0 gives the button "navEerste" with the glyph "|<" and the hint "Eerste";
    // the connections below pick the buttons by this index.
    for (int i = 0; i < hints.size(); ++i) {
        QPushButton *button = makeButton(QStringLiteral("nav") + hints.at(i), glyphs.at(i), hints.at(i));
        button->setFixedWidth(32);
        navigator.append(button);
        row->addWidget(button);
    }
    lblTeller = new QLabel(QStringLiteral("0/0"), this);
    lblTeller->setObjectName(QStringLiteral("lblTeller"));
    lblTeller->setFrameShape(QFrame::Panel);
    lblTeller->setMinimumWidth(80);
    lblTeller->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    row->addWidget(lblTeller);
    row->addStretch(1);

    btnLijst->setCheckable(true);
    // The button's checked state follows whether the member list exists after toggling, not the
    // click itself.
    connect(btnLijst, &QPushButton::clicked, this, [this] {
        if (MainForm())
            ToggleMemberList(*MainForm());
        TLedenBrowse *list = TLedenBrowse::instance();
        btnLijst->setChecked(list != nullptr);
        if (list)
            connect(list, &QObject::destroyed, btnLijst, [this] { btnLijst->setChecked(false); });
    });
    // The invoice list is a window of the invoicing module; the button shows
    // whether it is open.
    btnNotas->setCheckable(true);
    connect(btnNotas, &QPushButton::clicked, this, [this] {
        if (MainForm())
            MainForm()->commands().execute(QStringLiteral("CreateVensterNotas"));
        // The invoice list is found by its object name among the main form's children; without a
        // main form the button stays unchecked.
        QWidget *list = MainForm() ? MainForm()->findChild<QWidget *>(QStringLiteral("NotaBrowse")) : nullptr;
        btnNotas->setChecked(list != nullptr);
        if (list)
            connect(list, &QObject::destroyed, btnNotas, [this] { btnNotas->setChecked(false); });
    });
    // Closes the parent window when the card has one, otherwise the card itself.
    connect(btnStoppen, &QPushButton::clicked, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
    // The accent panel is visible exactly while the accent button is down.
    connect(btnAccent, &QToolButton::toggled, this, [this](bool down) { pnlAccent->setVisible(down); });
    connect(btnWijzigen, &QPushButton::clicked, this, &TLedenScherm::Wijzigen);
    connect(btnToevoegen, &QPushButton::clicked, this, &TLedenScherm::Toevoegen);
    connect(btnOpzeggen, &QPushButton::clicked, this, &TLedenScherm::Opzeggen);
    connect(btnMemo, &QPushButton::clicked, this, &TLedenScherm::showMemo);
    connect(navigator.at(0), &QPushButton::clicked, this, &TLedenScherm::first);
    connect(navigator.at(1), &QPushButton::clicked, this, &TLedenScherm::prior);
    connect(navigator.at(2), &QPushButton::clicked, this, &TLedenScherm::next);
    connect(navigator.at(3), &QPushButton::clicked, this, &TLedenScherm::last);
    return bar;
}

QGroupBox *TLedenScherm::buildPersonGroup()
{
    grpPersoon = new QGroupBox(this);
    grpPersoon->setObjectName(QStringLiteral("grpPersoon"));
    auto *grid = new QGridLayout(grpPersoon);
    addLine(grid, 0, 0, QStringLiteral("M/V"), field("GESLACHT"), EditKind::Text, 1);
    // The person fields fill grid rows 0 to 8 at grid columns 0 and 2; the order of these calls is
    // their order in bindings.
    cbTitel = addCombo(grid, 0, 2, QStringLiteral("Titel"), field("TITEL"));
    addLine(grid, 1, 0, QStringLiteral("Voorletters"), field("VOORLETTERS"), EditKind::Text, 10);
    addLine(grid, 1, 2, QStringLiteral("Tussenvoegsel"), field("TUSSENVOEGSEL"), EditKind::Text, 7);
    addLine(grid, 2, 0, QStringLiteral("Naam"), Naam, EditKind::Text, 28);
    addLine(grid, 2, 2, QStringLiteral("Extra naam"), field("EXTRANAAM"), EditKind::Text, 28);
    addLine(grid, 3, 0, QStringLiteral("Geb.datum"), field("GEBOREN"), EditKind::Date, 10);
    addLine(grid, 3, 2, QStringLiteral("Telefoon"), field("TELEFOON"), EditKind::Text, 20);
    addLine(grid, 4, 2, QStringLiteral("Telefoon mobiel"), field("TELMOBIEL"), EditKind::Text, 20);
    addLine(grid, 4, 0, QStringLiteral("Straat"), field("STRAAT"), EditKind::Text, 22);
    addLine(grid, 5, 0, QStringLiteral("Nummer"), field("HUISNUMMER"), EditKind::Integer, 5);
    addLine(grid, 5, 2, QStringLiteral("Toevoeging"), field("TOEVOEGING"), EditKind::Text, 6);
    // Kept for the postcode checks in fieldExit and postcodeEdited.
    edPostcode = addLine(grid, 6, 0, QStringLiteral("Postcode"), field("POSTCODE"), EditKind::Text, 7);
    QPushButton *coResident = makeButton(QStringLiteral("btnMedebewoners"), QStringLiteral("..."),
                                         QStringLiteral("Zoek medebewoners|Haalt straat en telefoon op (als die "
                                                        "niet zijn ingevuld)"));
    coResident->setFixedWidth(28);
    grid->addWidget(coResident, 6, 2);
    addLine(grid, 7, 0, QStringLiteral("Plaats"), field("PLAATS"), EditKind::Text, 19);
    edLand = addLine(grid, 7, 2, QStringLiteral("Landnaam"), field("LAND"), EditKind::Text, 20);
    addLine(grid, 8, 0, QStringLiteral("E-mail adres"), field("EMAIL"), EditKind::Text, 60);
    cbCategorie = addCombo(grid, 8, 2, QStringLiteral("Categorie"), field("CATEGORIE"));
    connect(coResident, &QPushButton::clicked, this, [this] {
        // Works only while editing; while browsing the button does nothing.
        if (!isEditing())
            return;
        // The typed values go into the row first, so the co-resident lookup sees them; the result
        // of that write is not checked.
        writeControls();
        // The data module gets 1 when the card shows history and 0 for current members.
        data.FillFromCoResident(members(), history ? 1 : 0);
        showRecord();
    });
    // textEdited fires only on typing, not when showBinding sets the text, so refilling the
    // postcode does not start another lookup.
    connect(edPostcode, &QLineEdit::textEdited, this, [this] { postcodeEdited(); });
    return grpPersoon;
}

QGroupBox *TLedenScherm::buildFinanceGroup()
{
    grpFinancieel = new QGroupBox(this);
    grpFinancieel->setObjectName(QStringLiteral("grpFinancieel"));
    auto *grid = new QGridLayout(grpFinancieel);
    addLine(grid, 0, 0, QStringLiteral("Inschr.datum"), field("LID_SINDS"), EditKind::Date, 10);
    QLineEdit *amount = addLine(grid, 1, 0, QStringLiteral("Contributie"), field("CONTRIBUTIE"), EditKind::Amount, 10);
    setHint(amount, QStringLiteral("Let op: Jaarbedrag|De contributieberekening gaat uit van jaarbedragen"));
    edOpzegdatum = addLine(grid, 2, 0, QStringLiteral("Opzegdatum"), field("OPZEGDATUM"), EditKind::Date, 10);
    addLine(grid, 3, 0, QStringLiteral("Bank/gironr"), field("BGNUMMER"), EditKind::Text, 10);
    QPushButton *address = makeButton(QStringLiteral("btnAfwAdres"), QStringLiteral("---"),
                                      QStringLiteral("Afwijkend adres|Wijzigen of invoeren van een afwijkend adres "
                                                     "ten behoeve van acceptgiro's of kwitanties"));
    QPushButton *holder = makeButton(QStringLiteral("btnTeNaam"), QStringLiteral("==="),
                                     QStringLiteral("Te naamstelling|Wijzigen of invoeren van een andere te "
                                                    "naamstelling ten behoeve van PostBank-incasso"));
    auto *holderRow = new QHBoxLayout;
    holderRow->addWidget(address);
    holderRow->addWidget(holder);
    grid->addLayout(holderRow, 3, 2);
    // The IBAN gets the width of two columns, so that it is read whole.
    // Shown grouped by four, stored without spaces; 34 characters and their 8 group spaces.
    TDBEdit *iban = addLine(grid, 4, 0, QStringLiteral("IBAN"), field("IBAN"), EditKind::Text, 42);
    iban->setTextForms(FormatIban, CompactIban);
    // The edit is taken out of its single cell and placed again across grid columns 1 and 2.
    grid->removeWidget(iban);
    grid->addWidget(iban, 4, 1, 1, 2);
    addLine(grid, 5, 0, QStringLiteral("BIC"), field("BIC"), EditKind::Text, 11);
    btnMachtiging = makeButton(QStringLiteral("btnMachtiging"), QStringLiteral("Machtiging..."),
                               QStringLiteral("Machtiging|Kenmerk en datum van ondertekening van de "
                                              "machtiging voor SEPA-incasso"));
    grid->addWidget(btnMachtiging, 5, 2);
    cbBedragcode = addCombo(grid, 6, 0, QStringLiteral("Bedragcode"), field("BEDRAGCODE"));
    // The three contribution labels share row 7 and are not bound to a field.
    lblContributieIs = new QLabel(this);
    lblContributieIs->setObjectName(QStringLiteral("lblContributieIs"));
    lblContributie = new QLabel(this);
    lblContributie->setObjectName(QStringLiteral("lblContributie"));
    lblPeriode = new QLabel(this);
    lblPeriode->setObjectName(QStringLiteral("lblPeriode"));
    grid->addWidget(lblContributieIs, 7, 0);
    grid->addWidget(lblContributie, 7, 1);
    grid->addWidget(lblPeriode, 7, 2);
    connect(address, &QPushButton::clicked, this, &TLedenScherm::afwijkendAdres);
    connect(holder, &QPushButton::clicked, this, &TLedenScherm::teNaamstelling);
    connect(btnMachtiging, &QPushButton::clicked, this, &TLedenScherm::machtiging);
    return grpFinancieel;
}

QGroupBox *TLedenScherm::buildNumberGroup()
{
    grpLidnummer = new QGroupBox(this);
    grpLidnummer->setObjectName(QStringLiteral("grpLidnummer"));
    auto *grid = new QGridLayout(grpLidnummer);
    addLine(grid, 0, 0, QStringLiteral("Lidnummer"), field("LIDNR"), EditKind::Text, 10);
    // Bound as Check, so it is stored as -1 or 0.
    chkMedebew = addCheck(grid, 1, QStringLiteral("Medebewoners"), field("MEDEBEW"));
    setHint(chkMedebew, QStringLiteral("Dit veld wordt door Quorix ingevuld."));
    chkGemerkt = addCheck(grid, 2, QStringLiteral("Gemerkt"), field("GEMERKT"));
    // Bound as Head, so writeBinding uses the main-resident flag form.
    chkHoofdbew = addCheck(grid, 3, QStringLiteral("Hoofdbewoner"), field("HOOFDBEW"), Kind::Head);
    setHint(chkHoofdbew, QStringLiteral("Dit veld kan alleen gezet worden als er medebewoners zijn."));
    chkBondslid = addCheck(grid, 4, QStringLiteral("Bondslid"), field("BONDSLID"));
    setHint(chkBondslid, QStringLiteral("Dit veld kan alleen gezet worden bij wijzigen van het de lidgegevens."));
    connect(chkHoofdbew, &QCheckBox::clicked, this, [this] {
        // Only a user click while editing marks the head flag as the user's choice; clicked is not
        // emitted when the tick is set in code.
        if (isEditing())
            data.SetWriteHeadAsUserChoice(true);
    });
    // The federation group follows the tick at once, before the tick is written.
    connect(chkBondslid, &QCheckBox::clicked, this, [this] { updateFederationGroup(); });
    return grpLidnummer;
}

QGroupBox *TLedenScherm::buildPaymentGroup()
{
    grpBetaling = new QGroupBox(this);
    grpBetaling->setObjectName(QStringLiteral("grpBetaling"));
    auto *row = new QHBoxLayout(grpBetaling);
    auto *wayBox = new QGroupBox(QStringLiteral("Betaalwijze"), this);
    wayBox->setObjectName(QStringLiteral("rgBetaalwijze"));
    auto *wayLayout = new QVBoxLayout(wayBox);
    // The button group is held only by the binding; its ids 0 to 2 follow the captions.
    auto *ways = new QButtonGroup(this);
    const QStringList captions{QStringLiteral("Kas"), QStringLiteral("Acceptgiro"), QStringLiteral("Incasso")};
    const QStringList letters{QStringLiteral("K"), QStringLiteral("A"), QStringLiteral("I")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *radio = new QRadioButton(captions.at(i), wayBox);
        // For example, ticking "Acceptgiro" writes "A" to BETAALWIJZE.
        radio->setProperty("code", letters.at(i));
        ways->addButton(radio, i);
        wayLayout->addWidget(radio);
    }
    // The binding holds the group box as its control and the button group for the value.
    bind(field("BETAALWIJZE"), wayBox, Kind::Radio, ways);
    auto *periodBox = new QGroupBox(QStringLiteral("Periode"), this);
    periodBox->setObjectName(QStringLiteral("rgPeriode"));
    auto *periodLayout = new QVBoxLayout(periodBox);
    rgPeriode = new QButtonGroup(this);
    // The four buttons get neither caption nor code here. fillCodeLists supplies both, and a
    // button left without a code writes null when ticked.
    for (int i = 0; i < 4; ++i) {
        auto *radio = new QRadioButton(periodBox);
        rgPeriode->addButton(radio, i);
        periodButtons.append(radio);
        periodLayout->addWidget(radio);
    }
    bind(field("BETAALPER"), periodBox, Kind::Radio, rgPeriode);
    row->addWidget(wayBox);
    row->addWidget(periodBox);
    return grpBetaling;
}

QGroupBox *TLedenScherm::buildGroupsBox()
{
    grpGroepen = new QGroupBox(QStringLiteral("Groepen"), this);
    grpGroepen->setObjectName(QStringLiteral("grpGroepen"));
    auto *layout = new QVBoxLayout(grpGroepen);
    gridGroepen = new QTableView(grpGroepen);
    gridGroepen->setObjectName(QStringLiteral("gridGroepen"));
    // The grid shows data.GroepenPerLid read-only; groups are changed through the Wijzig button.
    groupModel = new DatasetTableModel(&data.GroepenPerLid, this);
    groupModel->setReadOnly(true);
    gridGroepen->setModel(groupModel);
    new DatasetGridLink(gridGroepen, groupModel);
    gridGroepen->verticalHeader()->hide();
    layout->addWidget(gridGroepen);
    auto *buttons = new QHBoxLayout;
    btnDetails = makeButton(QStringLiteral("btnDetails"), QStringLiteral("&Details"), QString());
    btnWijzigGroepen = makeButton(QStringLiteral("btnWijzigGroepen"), QStringLiteral("&Wijzig"), QString());
    connect(btnDetails, &QPushButton::clicked, this, &TLedenScherm::showGroupDetails);
    connect(btnWijzigGroepen, &QPushButton::clicked, this, &TLedenScherm::editGroups);
    buttons->addWidget(btnDetails);
    buttons->addWidget(btnWijzigGroepen);
    layout->addLayout(buttons);
    return grpGroepen;
}

QGroupBox *TLedenScherm::buildFederationGroup()
{
    grpBond = new QGroupBox(this);
    grpBond->setObjectName(QStringLiteral("grpBond"));
    // The help context is stored as a property on the group.
    grpBond->setProperty("helpContext", HelpContext::MemberCard);
    auto *grid = new QGridLayout(grpBond);
    addLine(grid, 0, 0, QStringLiteral("Bondsnummer"), field("BONDSNUMMER"), EditKind::Text, 28);
    addLine(grid, 1, 0, QStringLiteral("Aanmelddatum"), field("AANMELDDATUM"), EditKind::Date, 10);
    QLineEdit *leaving = addLine(grid, 2, 0, QStringLiteral("Afmelddatum"), field("AFMELDDATUM"), EditKind::Date, 10);
    // Only the leaving date gets the property alwaysReadOnly.
    leaving->setProperty("alwaysReadOnly", true);
    grid->addWidget(new QLabel(QStringLiteral("Bondsstatus"), this), 3, 0);
    lblBondsstatus = new QLabel(this);
    lblBondsstatus->setObjectName(QStringLiteral("lblBondsstatus"));
    grid->addWidget(lblBondsstatus, 3, 1);
    btnBondsstatus = makeButton(QStringLiteral("btnBondsstatus"), QStringLiteral("..."), QString());
    btnBondsstatus->setFixedWidth(28);
    grid->addWidget(btnBondsstatus, 3, 2);
    chkNaamSchonen = new QCheckBox(QStringLiteral("Naam schonen"), this);
    chkAdresSchonen = new QCheckBox(QStringLiteral("Adres schonen"), this);
    chkMatchen = new QCheckBox(QStringLiteral("Matchen"), this);
    int row = 4;
    // These take rows 4 to 6, each spanning two columns. For example, "Naam schonen" gets the
    // object name "chkNaamschonen".
    for (QCheckBox *check : {chkNaamSchonen, chkAdresSchonen, chkMatchen}) {
        check->setObjectName(QStringLiteral("chk") + check->text().remove(u' '));
        // Created hidden, and not bound to a field.
        check->hide();
        grid->addWidget(check, row++, 0, 1, 2);
    }
    connect(btnBondsstatus, &QPushButton::clicked, this, &TLedenScherm::showFederationError);
    return grpBond;
}

QWidget *TLedenScherm::buildSaveButtons()
{
    saveButtons = new QWidget(this);
    auto *row = new QHBoxLayout(saveButtons);
    btnOpslaan = makeButton(QStringLiteral("btnOpslaan"), QStringLiteral("&Opslaan"), QString());
    btnHerstel = makeButton(QStringLiteral("btnHerstel"), QStringLiteral("&Herstel"), QString());
    btnAnnuleren = makeButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), QString());
    row->addStretch(1);
    row->addWidget(btnOpslaan);
    row->addWidget(btnHerstel);
    row->addWidget(btnAnnuleren);
    connect(btnOpslaan, &QPushButton::clicked, this, &TLedenScherm::Opslaan);
    connect(btnHerstel, &QPushButton::clicked, this, &TLedenScherm::Herstel);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TLedenScherm::Annuleren);
    // The save buttons start hidden.
    saveButtons->hide();
    return saveButtons;
}

QWidget *TLedenScherm::buildAccentPanel()
{
    pnlAccent = new QWidget(this);
    pnlAccent->setObjectName(QStringLiteral("pnlAccent"));
    // A strip 35 pixels wide, to the left of the card.
    pnlAccent->setFixedWidth(35);
    auto *layout = new QVBoxLayout(pnlAccent);
    layout->setContentsMargins(0, 0, 0, 0);
    lstAccent = new QListWidget(pnlAccent);
    lstAccent->setObjectName(QStringLiteral("lstAccent"));
    // The 63 codes less the two skipped give 61 single characters.
    for (int code = 192; code <= 254; ++code)
        if (code != 215 && code != 247)
            lstAccent->addItem(QString(QChar(code)));
    layout->addWidget(lstAccent);
    // A click only stores the character; it is inserted when the mouse is next released on a bound
    // line edit.
    connect(lstAccent, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pendingAccent = item->text(); });
    pnlAccent->hide();
    return pnlAccent;
}

void TLedenScherm::buildLayout()
{
    // A window smaller than the card scrolls; the fields keep a readable width.
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    // The scroll area resizes its content, so the card grows with the window and scrolls when the
    // window is smaller than the card.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("cardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    top->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("cardContent"));
    scroll->setWidget(content);
    setMinimumSize(320, 240);

    auto *outer = new QHBoxLayout(content);
    // The accent panel sits on the left, and the rest of the card on the right takes all extra
    // width.
    outer->addWidget(buildAccentPanel());
    auto *main = new QVBoxLayout;
    outer->addLayout(main, 1);
    main->addWidget(buildButtonBar());
    fraFind = new TfraFind(this);
    fraFind->setObjectName(QStringLiteral("fraFind"));
    main->addWidget(fraFind);

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(buildPersonGroup());
    left->addWidget(buildPaymentGroup());
    auto *right = new QVBoxLayout;
    right->addWidget(buildFinanceGroup());
    right->addWidget(buildNumberGroup());
    right->addWidget(buildFederationGroup());
    right->addWidget(buildGroupsBox());
    // The left column takes three parts of the extra width and the right column two.
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    main->addLayout(columns);
    main->addWidget(buildSaveButtons());

    // Both panels sit below the save buttons, at least 60 pixels high, and stay empty until
    // layoutPanels fills them.
    sbExtra = new QScrollArea(this);
    sbExtra->setObjectName(QStringLiteral("sbExtra"));
    sbExtra->setWidgetResizable(true);
    sbExtra->setMinimumHeight(60);
    sbBond = new QScrollArea(this);
    sbBond->setObjectName(QStringLiteral("sbBond"));
    sbBond->setWidgetResizable(true);
    sbBond->setMinimumHeight(60);
    main->addWidget(sbExtra);
    main->addWidget(sbBond);
    // The card watches their resizes so it can rebuild the columns.
    for (QScrollArea *area : {sbExtra, sbBond})
        area->installEventFilter(this);
    // New field definitions rebuild both panels.
    connect(&data, &TdmLeden::fieldDefinitionsChanged, this, &TLedenScherm::layoutPanels);
    main->addStretch(1);
}

void TLedenScherm::fillCodeLists()
{
    Connection &connection = *Connection::defaultConnection();
    // Each combo gets the same strings as codes and as shown items.
    const auto fill = [&connection](TDBCodeComboBox *combo, const char *view, const char *column) {
        const QStringList codes = ReadCodeValues(connection, QString::fromLatin1(view), QString::fromLatin1(column));
        combo->setCodeItems(codes, codes);
    };
    fill(cbTitel, "V_TITELS", "TITEL");
    fill(cbCategorie, "V_CATEGORIEEN", "CAT");
    fill(cbBedragcode, "V_BEDRAGCODES", "BEDRAGCODE");
    const QList<QStringList> periods = ReadPaymentPeriods();
    // Bounded by both lists, so extra periods or extra buttons stay unused. Each period holds its
    // code at index 0 and its caption at index 1.
    for (int i = 0; i < periods.size() && i < periodButtons.size(); ++i) {
        periodButtons.at(i)->setText(periods.at(i).at(1));
        periodButtons.at(i)->setProperty("code", periods.at(i).at(0));
    }
}

void TLedenScherm::layoutPanels()
{
    // What is typed in the panels while editing survives their rebuilding.
    const bool editing = isEditing();
    // No messages are shown, and a value that fails stays unwritten.
    if (editing)
        for (const Binding &binding : std::as_const(bindings))
            if (panelControls.contains(binding.control))
                writeBinding(binding, false);
    // The old panels' bindings are removed before buildPanel, as QScrollArea::setWidget deletes
    // the previous panel together with its controls.
    for (QWidget *widget : std::as_const(panelControls))
        bindings.removeIf([widget](const Binding &binding) { return binding.control == widget; });
    panelControls.clear();
    const MemberFieldDefinitions &definitions = data.FieldDefinitions();
    const int extraFields = buildPanel(sbExtra, definitions.extra, false);
    // The federation panel is built only when the members have federation columns; otherwise it
    // counts as zero fields.
    const int federationFields =
        definitions.hasFederationColumns() ? buildPanel(sbBond, definitions.federation, true) : 0;
    sbExtra->setVisible(extraFields > 0);
    // Shown only when there are fields to show and the engine's panel state for this row, tick,
    // history and editing mode says its fields are shown.
    sbBond->setVisible(federationFields > 0 &&
                       FederationPanelFor(members(), chkBondslid->isChecked(), history, editing).fieldsShown);
    // The new controls get the same editable state as the rest of the card.
    setEditable(editing);
    if (editing) {
        // While editing, only the panel controls are refilled, from the values written before the
        // rebuild, so other typed values stay as they are.
        for (const Binding &binding : std::as_const(bindings))
            if (panelControls.contains(binding.control))
                showBinding(binding);
    } else if (members().isOpen()) {
        showRecord();
    }
}

// Several values of the enumeration: the chosen ones listed, chosen anew
// with "Wijzig".
QWidget *TLedenScherm::buildFederationMultiChoice(QWidget *panel, const MemberFieldDefinition &definition,
                                                  const FederationFieldControl &choice)
{
    auto *box = new QWidget(panel);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *list = new TDBMultiSelect(box);
    list->setObjectName(QStringLiteral("ms") + definition.name);
    // Codes and shown items are the same enumeration values.
    list->setAllCodes(choice.values);
    list->setAllItems(choice.values);
    // The list accepts at most choice.maxCount codes.
    list->setMaxSelCount(choice.maxCount);
    list->setDataset(&members());
    list->setDataField(definition.name);
    list->setReadOnly(true);
    list->setMaximumHeight(60);
    auto *change = new QPushButton(QStringLiteral("Wijzig"), box);
    change->setObjectName(QStringLiteral("btnWijzig") + definition.name);
    // The list itself stays read-only, and chooseCodes is the only way to change it.
    connect(change, &QPushButton::clicked, list, &TDBMultiSelect::chooseCodes);
    layout->addWidget(list, 1);
    layout->addWidget(change);
    // The list, not its box, is bound and tracked; as Kind::Multi it is never written by
    // writeBinding.
    bind(definition.name, list, Kind::Multi);
    panelControls.append(list);
    return box;
}

int TLedenScherm::panelRowsPerColumn(const QScrollArea *area)
{
    // For example, a height of 150 pixels gives (150 − 10) / 28 = 5 rows, and any height under 66
    // gives 1 row.
    return qMax(1, (area->height() - 10) / 28);
}

// One label and one control per visible definition, in columns that fit the
// panel's height; the number of fields shown.
int TLedenScherm::buildPanel(QScrollArea *area, const QList<MemberFieldDefinition> &fields, bool federation)
{
    // The panel has no parent until setWidget hands it to the area.
    auto *panel = new QWidget;
    auto *grid = new QGridLayout(panel);
    const int rowsPerColumn = panelRowsPerColumn(area);
    // Stored so the resize filter can tell when the count changes.
    area->setProperty("rowsPerColumn", rowsPerColumn);
    int shown = 0;
    for (const MemberFieldDefinition &definition : fields) {
        // Definitions marked invisible, or without a column in the members dataset, are skipped
        // and take no place.
        if (!definition.visible || !members().hasField(definition.name))
            continue;
        // With 5 rows per column, the 7th shown field (shown = 6) goes to row 1, with its label in
        // grid column 2 and its control in column 3.
        const int row = shown % rowsPerColumn;
        const int column = (shown / rowsPerColumn) * 2;
        grid->addWidget(new QLabel(definition.label, panel), row, column);
        grid->addWidget(buildPanelControl(panel, definition, federation), row, column + 1);
        ++shown;
    }
    // Replacing the area's widget deletes the previous panel.
    area->setWidget(panel);
    return shown;
}

QWidget *TLedenScherm::buildPanelControl(QWidget *panel, const MemberFieldDefinition &definition, bool federation)
{
    // The type is matched case-insensitively, after surrounding spaces are dropped, against either
    // of two names.
    const QString type = definition.type.trimmed();
    const auto isType = [&type](const char *a, const char *b) {
        return type.compare(QLatin1String(a), Qt::CaseInsensitive) == 0 ||
               type.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    // The dataset column supplies the scale, type and size that the definition leaves open.
    const FieldInfo column = members().field(definition.name);
    EditKind kind = EditKind::Text;
    int decimals = definition.decimals;
    if (isType("Datum", "DATE")) {
        kind = EditKind::Date;
    } else if (isType("Numeriek", "NUMERIC")) {
        // A column with decimals keeps them, whatever number is shown.
        kind = definition.decimals >= 1 || column.scale > 0 ? EditKind::Decimal : EditKind::Integer;
        if (decimals < 1)
            decimals = column.scale;
    } else if (federation) {
        const FederationFieldControl choice = FederationControlFor(data.FederationElementOf(definition.name));
        // An element whose control kind is plain text falls through to an ordinary edit.
        if (choice.kind != FederationFieldControl::Kind::Text)
            return buildFederationChoice(panel, definition, choice);
    }
    auto *edit = new TDBEdit(kind, panel);
    edit->setObjectName(QStringLiteral("ed") + definition.name);
    edit->setDataset(&members());
    edit->setDataField(definition.name);
    edit->setDecimals(decimals);
    // The column's size limits what can be typed; the display length only
    // sets the width.
    if (kind == EditKind::Text && column.type == FieldType::Text && column.size > 0)
        edit->setMaxLength(column.size);
    // For example, no display length gives 10 characters, a length of 2 gives 4, and a length of
    // 100 gives 40.
    const int shownCharacters = qBound(4, definition.length.value_or(10), 40);
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * shownCharacters + 12);
    bind(definition.name, edit, Kind::Edit);
    panelControls.append(edit);
    return edit;
}

// A federation text field whose schema element restricts its values: yes/no
// or a choice of the enumeration.
QWidget *TLedenScherm::buildFederationChoice(QWidget *panel, const MemberFieldDefinition &definition,
                                             const FederationFieldControl &choice)
{
    using Choice = FederationFieldControl::Kind;
    // A multiple choice gets the list with its Wijzig button.
    if (choice.kind == Choice::MultiChoice)
        return buildFederationMultiChoice(panel, definition, choice);
    if (choice.kind == Choice::YesNoCheck) {
        auto *check = new QCheckBox(panel);
        check->setObjectName(QStringLiteral("chk") + definition.name);
        // Tri-state, so an undecided value is never written.
        check->setTristate(true);
        check->setProperty("yesValue", choice.yes);
        check->setProperty("noValue", choice.no);
        bind(definition.name, check, Kind::YesNo);
        panelControls.append(check);
        return check;
    }
    TDBCodeComboBox *combo = nullptr;
    if (choice.kind == Choice::YesNoCombo) {
        // This combo demands a value and warns with the field's name when it has none.
        auto *required = new TDBCodeChkCombo(panel);
        required->setRequired(true);
        connect(required, &TDBCodeChkCombo::requiredError, this,
                [name = definition.name] { Prompter::current().warning(RequiredFieldMessage(name)); });
        combo = required;
    } else {
        combo = new TDBCodeComboBox(panel);
    }
    combo->setObjectName(QStringLiteral("cb") + definition.name);
    // Only listed values can be chosen.
    combo->setStyle(TDBCodeComboBox::Style::DropDownList);
    if (choice.kind == Choice::YesNoCombo)
        combo->setCodeItems({choice.yes, choice.no}, {QStringLiteral("Ja"), QStringLiteral("Nee")});
    else
        combo->setCodeItems(choice.values, choice.values);
    combo->setDataset(&members());
    combo->setDataField(definition.name);
    combo->setReadOnly(true);
    // Bound as Combo, so it is written through writeCombo from its code value.
    bind(definition.name, combo, Kind::Combo);
    panelControls.append(combo);
    return combo;
}
