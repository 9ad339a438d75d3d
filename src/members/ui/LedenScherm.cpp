#include "LedenScherm.h"

#include "AccountHolderPages.h"
#include "FindFrame.h"
#include "FindMemberOrder.h"
#include "GroepenDlg.h"
#include "LedenBrowse.h"
#include "LedenBrowseCommands.h"
#include "data/ui/CodeComboBox.h"
#include "data/ui/DBMultiSelect.h"
#include "members/MemberOrderTable.h"

#include "MemoDlg.h"

#include "core/CommandManager.h"
#include "core/DmToegang.h"
#include "core/SysVars.h"
#include "core/ui/FormPlace.h"
#include "core/ui/MainForm.h"
#include "core/ui/ProgressDlg.h"
#include "data/ClientDataset.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DatasetGridLink.h"
#include "members/CardData.h"
#include "members/CardRules.h"
#include "members/DmLeden.h"
#include "shared/AccountRules.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/IniSettings.h"
#include "shared/MemberRules.h"
#include "shared/Messages.h"
#include "shared/NumberRules.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"
#include "shared/Prompter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A decimal field's value as the card shows it: a comma and the field's
// number of decimals ("12,50"); empty when NULL.
QString decimalEditText(const QVariant &value, int decimals)
{
    if (!value.isValid() || value.isNull())
        return QString();
    QString text =
        value.metaType() == QMetaType::fromType<Money>() ? value.value<Money>().toString() : value.toString();
    CheckDecimal(text, decimals, false);
    return text;
}

QString requiredFieldMessage(const QString &column)
{
    return QStringLiteral("Veld ") + column + QStringLiteral(" is verplicht.");
}

TLedenScherm *openCard = nullptr;

const QString Naam = QStringLiteral("NAAM");

QString field(const char *name)
{
    return QString::fromLatin1(name);
}

// Tooltip and status text from a "short|long" hint.
void setHint(QWidget *widget, const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

bool isBlank(const QVariant &value)
{
    return !value.isValid() || value.toString().trimmed().isEmpty();
}

bool isSet(const QVariant &value)
{
    return value.isValid() && value.toLongLong() != 0;
}

QString upperFirst(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

} // namespace

TLedenScherm::TLedenScherm(TdmLeden &data, QWidget *parent)
    : QWidget(parent)
    , data(data)
{
    openCard = this;
    setObjectName(QStringLiteral("TLedenScherm"));
    setProperty("helpContext", 521);
    setAttribute(Qt::WA_DeleteOnClose);
    postcodeCheck = SysVars().PostcodeCheckOn();
    // The stored data is repaired before the card reads it.
    if (SysVars().GetBool(QStringLiteral("AutoControle"), QStringLiteral("Leden"), true) && MainForm() &&
        MainForm()->commands().hasHandler(QStringLiteral("ActRepareerLeden")))
        MainForm()->commands().execute(QStringLiteral("ActRepareerLeden"));
    Progress *progress = MainForm() ? MainForm()->progressDialog() : nullptr;
    const auto step = [progress] {
        if (progress)
            progress->Step();
    };
    if (progress)
        progress->Start(QStringLiteral("Bestanden openen: "), false, 5, false);
    buildLayout();
    step();
    fillCodeLists();
    step();
    data.SetHistoryMode(false);
    loadCard();
    step();
    auto *placement = new tformplace(this);
    placement->setRemember(SysVars().GetBool(QStringLiteral("Diversen"), QStringLiteral("Ledenscherm"), false));
    step();
    updateButtons();
    step();
    if (progress)
        progress->Finish();
    connect(&members(), &ClientDataset::currentChanged, this, [this] {
        if (!isEditing())
            showRecord();
        updateButtons();
    });
    connect(&members(), &ClientDataset::stateChanged, this, [this] { updateButtons(); });
}

TLedenScherm::~TLedenScherm()
{
    if (openCard == this)
        openCard = nullptr;
}

TLedenScherm *TLedenScherm::instance()
{
    return openCard;
}

ClientDataset &TLedenScherm::members() const
{
    return data.MutatieLeden;
}

bool TLedenScherm::isEditing() const
{
    return members().state() == DatasetState::Edit || members().state() == DatasetState::Insert;
}

// --- Layout --------------------------------------------------------------------

QPushButton *TLedenScherm::makeButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    if (!hint.isEmpty())
        setHint(button, hint);
    return button;
}

void TLedenScherm::bind(const QString &fieldName, QWidget *widget, Kind kind, QButtonGroup *radios, int decimals)
{
    bindings.append({fieldName, widget, kind, radios, decimals});
    widget->installEventFilter(this);
}

QLineEdit *TLedenScherm::addLine(QGridLayout *grid, int row, int column, const QString &label, const QString &fieldName,
                                 Kind kind, int maxLength)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("ed") + fieldName);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    grid->addWidget(new QLabel(label, this), row, column);
    grid->addWidget(edit, row, column + 1);
    bind(fieldName, edit, kind);
    return edit;
}

TDBCodeComboBox *TLedenScherm::addCombo(QGridLayout *grid, int row, int column, const QString &label,
                                        const QString &fieldName)
{
    auto *combo = new TDBCodeComboBox(this);
    combo->setObjectName(QStringLiteral("cb") + fieldName);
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
    grid->addWidget(check, row, 0, 1, 2);
    bind(fieldName, check, kind);
    return check;
}

QWidget *TLedenScherm::buildButtonBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("buttonBar"));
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
    for (QWidget *button :
         {static_cast<QWidget *>(btnLijst), static_cast<QWidget *>(btnNotas), static_cast<QWidget *>(btnStoppen),
          static_cast<QWidget *>(btnAccent), static_cast<QWidget *>(btnWijzigen), static_cast<QWidget *>(btnToevoegen),
          static_cast<QWidget *>(btnOpzeggen), static_cast<QWidget *>(btnMemo)})
        row->addWidget(button);
    const QStringList hints{QStringLiteral("Eerste"), QStringLiteral("Vorige"), QStringLiteral("Volgende"),
                            QStringLiteral("Laatste")};
    const QStringList glyphs{QStringLiteral("|<"), QStringLiteral("<"), QStringLiteral(">"), QStringLiteral(">|")};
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

    // The invoice list is a window that does not exist yet.
    btnLijst->setCheckable(true);
    connect(btnLijst, &QPushButton::clicked, this, [this] {
        if (MainForm())
            ToggleMemberList(*MainForm());
        TLedenBrowse *list = TLedenBrowse::instance();
        btnLijst->setChecked(list != nullptr);
        if (list)
            connect(list, &QObject::destroyed, btnLijst, [this] { btnLijst->setChecked(false); });
    });
    btnNotas->setEnabled(false);
    connect(btnStoppen, &QPushButton::clicked, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
    connect(btnAccent, &QToolButton::toggled, this, [this](bool down) { pnlAccent->setVisible(down); });
    connect(btnWijzigen, &QPushButton::clicked, this, &TLedenScherm::Wijzigen);
    connect(btnToevoegen, &QPushButton::clicked, this, &TLedenScherm::Toevoegen);
    connect(btnOpzeggen, &QPushButton::clicked, this, &TLedenScherm::Opzeggen);
    connect(btnMemo, &QPushButton::clicked, this, &TLedenScherm::ShowMemo);
    connect(navigator.at(0), &QPushButton::clicked, this, &TLedenScherm::First);
    connect(navigator.at(1), &QPushButton::clicked, this, &TLedenScherm::Prior);
    connect(navigator.at(2), &QPushButton::clicked, this, &TLedenScherm::Next);
    connect(navigator.at(3), &QPushButton::clicked, this, &TLedenScherm::Last);
    return bar;
}

QGroupBox *TLedenScherm::buildPersonGroup()
{
    grpPersoon = new QGroupBox(this);
    grpPersoon->setObjectName(QStringLiteral("grpPersoon"));
    auto *grid = new QGridLayout(grpPersoon);
    addLine(grid, 0, 0, QStringLiteral("M/V"), field("GESLACHT"), Kind::Text, 1);
    cbTitel = addCombo(grid, 0, 2, QStringLiteral("Titel"), field("TITEL"));
    addLine(grid, 1, 0, QStringLiteral("Voorletters"), field("VOORLETTERS"), Kind::Text, 10);
    addLine(grid, 1, 2, QStringLiteral("Tussenvoegsel"), field("TUSSENVOEGSEL"), Kind::Text, 7);
    addLine(grid, 2, 0, QStringLiteral("Naam"), Naam, Kind::Text, 28);
    addLine(grid, 2, 2, QStringLiteral("Extra naam"), field("EXTRANAAM"), Kind::Text, 28);
    addLine(grid, 3, 0, QStringLiteral("Geb.datum"), field("GEBOREN"), Kind::Date, 10);
    addLine(grid, 3, 2, QStringLiteral("Telefoon"), field("TELEFOON"), Kind::Text, 20);
    addLine(grid, 4, 2, QStringLiteral("Telefoon mobiel"), field("TELMOBIEL"), Kind::Text, 20);
    addLine(grid, 4, 0, QStringLiteral("Straat"), field("STRAAT"), Kind::Text, 22);
    addLine(grid, 5, 0, QStringLiteral("Nummer"), field("HUISNUMMER"), Kind::Integer, 5);
    addLine(grid, 5, 2, QStringLiteral("Toevoeging"), field("TOEVOEGING"), Kind::Text, 6);
    edPostcode = addLine(grid, 6, 0, QStringLiteral("Postcode"), field("POSTCODE"), Kind::Text, 7);
    QPushButton *coResident = makeButton(QStringLiteral("btnMedebewoners"), QStringLiteral("..."),
                                         QStringLiteral("Zoek medebewoners|Haalt straat en telefoon op (als die "
                                                        "niet zijn ingevuld)"));
    coResident->setFixedWidth(28);
    grid->addWidget(coResident, 6, 2);
    addLine(grid, 7, 0, QStringLiteral("Plaats"), field("PLAATS"), Kind::Text, 19);
    edLand = addLine(grid, 7, 2, QStringLiteral("Landnaam"), field("LAND"), Kind::Text, 20);
    addLine(grid, 8, 0, QStringLiteral("E-mail adres"), field("EMAIL"), Kind::Text, 60);
    cbCategorie = addCombo(grid, 8, 2, QStringLiteral("Categorie"), field("CATEGORIE"));
    connect(coResident, &QPushButton::clicked, this, [this] {
        if (!isEditing())
            return;
        writeControls();
        data.FillFromCoResident(members(), history ? 1 : 0);
        showRecord();
    });
    connect(edPostcode, &QLineEdit::textEdited, this, [this] { postcodeEdited(); });
    return grpPersoon;
}

QGroupBox *TLedenScherm::buildFinanceGroup()
{
    grpFinancieel = new QGroupBox(this);
    grpFinancieel->setObjectName(QStringLiteral("grpFinancieel"));
    auto *grid = new QGridLayout(grpFinancieel);
    addLine(grid, 0, 0, QStringLiteral("Inschr.datum"), field("LID_SINDS"), Kind::Date, 10);
    QLineEdit *amount = addLine(grid, 1, 0, QStringLiteral("Contributie"), field("CONTRIBUTIE"), Kind::Amount, 10);
    setHint(amount, QStringLiteral("Let op: Jaarbedrag|De contributieberekening gaat uit van jaarbedragen"));
    edOpzegdatum = addLine(grid, 2, 0, QStringLiteral("Opzegdatum"), field("OPZEGDATUM"), Kind::Date, 10);
    addLine(grid, 3, 0, QStringLiteral("Bank/gironr"), field("BGNUMMER"), Kind::Text, 10);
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
    cbBedragcode = addCombo(grid, 4, 0, QStringLiteral("Bedragcode"), field("BEDRAGCODE"));
    lblContributieIs = new QLabel(this);
    lblContributieIs->setObjectName(QStringLiteral("lblContributieIs"));
    lblContributie = new QLabel(this);
    lblContributie->setObjectName(QStringLiteral("lblContributie"));
    lblPeriode = new QLabel(this);
    lblPeriode->setObjectName(QStringLiteral("lblPeriode"));
    grid->addWidget(lblContributieIs, 5, 0);
    grid->addWidget(lblContributie, 5, 1);
    grid->addWidget(lblPeriode, 5, 2);
    connect(address, &QPushButton::clicked, this, &TLedenScherm::afwijkendAdres);
    connect(holder, &QPushButton::clicked, this, &TLedenScherm::teNaamstelling);
    return grpFinancieel;
}

QGroupBox *TLedenScherm::buildNumberGroup()
{
    grpLidnummer = new QGroupBox(this);
    grpLidnummer->setObjectName(QStringLiteral("grpLidnummer"));
    auto *grid = new QGridLayout(grpLidnummer);
    addLine(grid, 0, 0, QStringLiteral("Lidnummer"), field("LIDNR"), Kind::Text, 10);
    chkMedebew = addCheck(grid, 1, QStringLiteral("Medebewoners"), field("MEDEBEW"));
    setHint(chkMedebew, QStringLiteral("Dit veld wordt door Quorix ingevuld."));
    chkGemerkt = addCheck(grid, 2, QStringLiteral("Gemerkt"), field("GEMERKT"));
    chkHoofdbew = addCheck(grid, 3, QStringLiteral("Hoofdbewoner"), field("HOOFDBEW"), Kind::Head);
    setHint(chkHoofdbew, QStringLiteral("Dit veld kan alleen gezet worden als er medebewoners zijn."));
    chkBondslid = addCheck(grid, 4, QStringLiteral("Bondslid"), field("BONDSLID"));
    setHint(chkBondslid, QStringLiteral("Dit veld kan alleen gezet worden bij wijzigen van het de lidgegevens."));
    connect(chkHoofdbew, &QCheckBox::clicked, this, [this] {
        if (isEditing())
            data.SetWriteHeadAsUserChoice(true);
    });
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
    auto *ways = new QButtonGroup(this);
    const QStringList captions{QStringLiteral("Kas"), QStringLiteral("Acceptgiro"), QStringLiteral("Incasso")};
    const QStringList letters{QStringLiteral("K"), QStringLiteral("A"), QStringLiteral("I")};
    for (int i = 0; i < captions.size(); ++i) {
        auto *radio = new QRadioButton(captions.at(i), wayBox);
        radio->setProperty("code", letters.at(i));
        ways->addButton(radio, i);
        wayLayout->addWidget(radio);
    }
    bind(field("BETAALWIJZE"), wayBox, Kind::Radio, ways);
    auto *periodBox = new QGroupBox(QStringLiteral("Periode"), this);
    periodBox->setObjectName(QStringLiteral("rgPeriode"));
    auto *periodLayout = new QVBoxLayout(periodBox);
    rgPeriode = new QButtonGroup(this);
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
    grpBond->setProperty("helpContext", 521);
    auto *grid = new QGridLayout(grpBond);
    addLine(grid, 0, 0, QStringLiteral("Bondsnummer"), field("BONDSNUMMER"), Kind::Text, 28);
    addLine(grid, 1, 0, QStringLiteral("Aanmelddatum"), field("AANMELDDATUM"), Kind::Date, 10);
    QLineEdit *leaving = addLine(grid, 2, 0, QStringLiteral("Afmelddatum"), field("AFMELDDATUM"), Kind::Date, 10);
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
    for (QCheckBox *check : {chkNaamSchonen, chkAdresSchonen, chkMatchen}) {
        check->setObjectName(QStringLiteral("chk") + check->text().remove(u' '));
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
    saveButtons->hide();
    return saveButtons;
}

QWidget *TLedenScherm::buildAccentPanel()
{
    pnlAccent = new QWidget(this);
    pnlAccent->setObjectName(QStringLiteral("pnlAccent"));
    pnlAccent->setFixedWidth(35);
    auto *layout = new QVBoxLayout(pnlAccent);
    layout->setContentsMargins(0, 0, 0, 0);
    lstAccent = new QListWidget(pnlAccent);
    lstAccent->setObjectName(QStringLiteral("lstAccent"));
    for (int code = 192; code <= 254; ++code)
        if (code != 215 && code != 247)
            lstAccent->addItem(QString(QChar(code)));
    layout->addWidget(lstAccent);
    connect(lstAccent, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pendingAccent = item->text(); });
    pnlAccent->hide();
    return pnlAccent;
}

void TLedenScherm::buildLayout()
{
    auto *outer = new QHBoxLayout(this);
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
    columns->addLayout(left, 3);
    columns->addLayout(right, 2);
    main->addLayout(columns);
    main->addWidget(buildSaveButtons());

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
    for (QScrollArea *area : {sbExtra, sbBond})
        area->installEventFilter(this);
    connect(&data, &TdmLeden::fieldDefinitionsChanged, this, &TLedenScherm::LayoutPanels);
    main->addStretch(1);
}

void TLedenScherm::fillCodeLists()
{
    Connection &connection = *Connection::defaultConnection();
    const auto fill = [&connection](TDBCodeComboBox *combo, const char *view, const char *column) {
        const QStringList codes = ReadCodeValues(connection, QString::fromLatin1(view), QString::fromLatin1(column));
        combo->setCodeItems(codes, codes);
    };
    fill(cbTitel, "V_TITELS", "TITEL");
    fill(cbCategorie, "V_CATEGORIEEN", "CAT");
    fill(cbBedragcode, "V_BEDRAGCODES", "BEDRAGCODE");
    const QList<QStringList> periods = ReadPaymentPeriods();
    for (int i = 0; i < periods.size() && i < periodButtons.size(); ++i) {
        periodButtons.at(i)->setText(periods.at(i).at(1));
        periodButtons.at(i)->setProperty("code", periods.at(i).at(0));
    }
}

// --- Loading and showing ---------------------------------------------------------

void TLedenScherm::loadCard()
{
    if (MainForm())
        MainForm()->BuildMenu(history ? 2 : 1);
    if (isEditing() && !data.PostMember(members(), MemberSaveOptions()))
        members().cancel();
    members().close();
    data.SetHistoryMode(history);
    data.OpenMemberDataset(members());
    setUpFindBar();
    if (!history)
        SysVars().SetBool(QStringLiteral("Diversen"), QStringLiteral("UseGroepen"),
                          GroupsExist(*Connection::defaultConnection()));
    grpGroepen->setVisible(SysVars().GetBool(QStringLiteral("Diversen"), QStringLiteral("UseGroepen"), false));
    captionMode = history ? QStringLiteral("Ledenscherm (Historie) - Volgorde: ")
                          : QStringLiteral("Ledenscherm (Actief) - Volgorde: ");
    setCaption();
    LayoutPanels();
    members().first();
    setEditable(false);
    chkBondslid->setVisible(history || Ini().vereniging.bondsLid);
    showRecord();
    updateButtons();
}

void TLedenScherm::setUpFindBar()
{
    fraFind->Setup(&members(),
                   {QStringLiteral("NAAM"), QStringLiteral("LIDNR"), QStringLiteral("POSTCODE"), FreeMemberOrder()},
                   {false, false, false, FreeMemberOrderUnique()});
    fraFind->SetOrderCaption(3, QStringLiteral("Eigen volgorde"));
    if (!findBarConnected) {
        connect(fraFind, &TfraFind::orderChosen, this,
                [](int item) { SelectMemberOrder(item, MemberOrderRequest::FindBar); });
        findBarConnected = true;
    }
    SetMemberCardFindBar(fraFind, [this] {
        setCaption();
        showRecord();
    });
}

void TLedenScherm::setCaption()
{
    setWindowTitle(captionMode + fraFind->OrderDescription());
}

void TLedenScherm::LayoutPanels()
{
    // What is typed in the panels while editing survives their rebuilding.
    const bool editing = isEditing();
    if (editing)
        for (const Binding &binding : std::as_const(bindings))
            if (panelControls.contains(binding.control))
                writeBinding(binding, false);
    for (QWidget *widget : std::as_const(panelControls))
        bindings.removeIf([widget](const Binding &binding) { return binding.control == widget; });
    panelControls.clear();
    const MemberFieldDefinitions &definitions = data.FieldDefinitions();
    const int extraFields = buildPanel(sbExtra, definitions.extra, false);
    const int federationFields =
        definitions.hasFederationColumns() ? buildPanel(sbBond, definitions.federation, true) : 0;
    sbExtra->setVisible(extraFields > 0);
    sbBond->setVisible(federationFields > 0 && Ini().bond.kolibri && chkBondslid->isChecked());
    setEditable(editing);
    if (editing) {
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
    list->setAllCodes(choice.values);
    list->setAllItems(choice.values);
    list->setMaxSelCount(choice.maxCount);
    list->setDataset(&members());
    list->setDataField(definition.name);
    list->setReadOnly(true);
    list->setMaximumHeight(60);
    auto *change = new QPushButton(QStringLiteral("Wijzig"), box);
    change->setObjectName(QStringLiteral("btnWijzig") + definition.name);
    connect(change, &QPushButton::clicked, list, &TDBMultiSelect::chooseCodes);
    layout->addWidget(list, 1);
    layout->addWidget(change);
    bind(definition.name, list, Kind::Multi);
    panelControls.append(list);
    return box;
}

int TLedenScherm::panelRowsPerColumn(const QScrollArea *area)
{
    return qMax(1, (area->height() - 10) / 28);
}

// One label and one control per visible definition, in columns that fit the
// panel's height; the number of fields shown.
int TLedenScherm::buildPanel(QScrollArea *area, const QList<MemberFieldDefinition> &fields, bool federation)
{
    auto *panel = new QWidget;
    auto *grid = new QGridLayout(panel);
    const int rowsPerColumn = panelRowsPerColumn(area);
    area->setProperty("rowsPerColumn", rowsPerColumn);
    int shown = 0;
    for (const MemberFieldDefinition &definition : fields) {
        if (!definition.visible || !members().hasField(definition.name))
            continue;
        const int row = shown % rowsPerColumn;
        const int column = (shown / rowsPerColumn) * 2;
        grid->addWidget(new QLabel(definition.label, panel), row, column);
        grid->addWidget(buildPanelControl(panel, definition, federation), row, column + 1);
        ++shown;
    }
    area->setWidget(panel);
    return shown;
}

QWidget *TLedenScherm::buildPanelControl(QWidget *panel, const MemberFieldDefinition &definition, bool federation)
{
    const QString type = definition.type.trimmed();
    const auto isType = [&type](const char *a, const char *b) {
        return type.compare(QLatin1String(a), Qt::CaseInsensitive) == 0 ||
               type.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
    };
    Kind kind = Kind::Text;
    if (isType("Datum", "DATE"))
        kind = Kind::Date;
    else if (isType("Numeriek", "NUMERIC"))
        kind = definition.decimals >= 1 ? Kind::Decimal : Kind::Integer;
    else if (federation)
        return buildFederationChoice(panel, definition);
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("ed") + definition.name);
    if (kind == Kind::Text && definition.length)
        edit->setMaxLength(*definition.length);
    bind(definition.name, edit, kind, nullptr, definition.decimals);
    panelControls.append(edit);
    return edit;
}

// A federation text field as its schema element asks: yes/no, a choice of
// values, or free text.
QWidget *TLedenScherm::buildFederationChoice(QWidget *panel, const MemberFieldDefinition &definition)
{
    const FederationFieldControl choice = FederationControlFor(data.FederationElementOf(definition.name));
    using Choice = FederationFieldControl::Kind;
    QWidget *control = nullptr;
    Kind kind = Kind::Combo;
    switch (choice.kind) {
    case Choice::YesNoCheck: {
        auto *check = new QCheckBox(panel);
        check->setTristate(true);
        check->setProperty("yesValue", choice.yes);
        check->setProperty("noValue", choice.no);
        control = check;
        kind = Kind::YesNo;
        break;
    }
    case Choice::YesNoCombo: {
        auto *combo = new TDBCodeChkCombo(panel);
        combo->setStyle(TDBCodeComboBox::Style::DropDownList);
        combo->setRequired(true);
        combo->setCodeItems({choice.yes, choice.no}, {QStringLiteral("Ja"), QStringLiteral("Nee")});
        connect(combo, &TDBCodeChkCombo::requiredError, this,
                [name = definition.name] { Prompter::current().warning(requiredFieldMessage(name)); });
        control = combo;
        break;
    }
    case Choice::MultiChoice:
        return buildFederationMultiChoice(panel, definition, choice);
    case Choice::Choice: {
        auto *combo = new TDBCodeComboBox(panel);
        combo->setStyle(TDBCodeComboBox::Style::DropDownList);
        combo->setCodeItems(choice.values, choice.values);
        control = combo;
        break;
    }
    case Choice::Text: {
        auto *edit = new QLineEdit(panel);
        if (definition.length)
            edit->setMaxLength(*definition.length);
        control = edit;
        kind = Kind::Text;
        break;
    }
    }
    if (auto *combo = qobject_cast<TDBCodeComboBox *>(control)) {
        combo->setDataset(&members());
        combo->setDataField(definition.name);
        combo->setReadOnly(true);
    }
    control->setObjectName((kind == Kind::Text ? QStringLiteral("ed") : QStringLiteral("cb")) + definition.name);
    if (kind == Kind::YesNo)
        control->setObjectName(QStringLiteral("chk") + definition.name);
    bind(definition.name, control, kind);
    panelControls.append(control);
    return control;
}

void TLedenScherm::showBinding(const Binding &binding)
{
    const QVariant value = members().value(binding.field);
    switch (binding.kind) {
    case Kind::Text:
        static_cast<QLineEdit *>(binding.control)->setText(value.toString().trimmed());
        break;
    case Kind::Date:
        static_cast<QLineEdit *>(binding.control)->setText(DateToText(value.toDate()));
        break;
    case Kind::Integer:
        static_cast<QLineEdit *>(binding.control)->setText(value.isValid() ? value.toString() : QString());
        break;
    case Kind::Decimal:
        static_cast<QLineEdit *>(binding.control)->setText(decimalEditText(value, binding.decimals));
        break;
    case Kind::Amount:
        static_cast<QLineEdit *>(binding.control)->setText(value.isValid() ? FormatAmount(value) : QString());
        break;
    case Kind::Combo: // these show their field themselves
    case Kind::Multi:
        break;
    case Kind::Check:
        static_cast<QCheckBox *>(binding.control)->setChecked(isSet(value));
        break;
    case Kind::Head:
        static_cast<QCheckBox *>(binding.control)->setChecked(value.toInt() == -1 || value.toInt() == -2);
        break;
    case Kind::YesNo: {
        auto *check = static_cast<QCheckBox *>(binding.control);
        const QString text = value.toString().trimmed();
        check->setCheckState(text == check->property("yesValue").toString()  ? Qt::Checked
                             : text == check->property("noValue").toString() ? Qt::Unchecked
                                                                             : Qt::PartiallyChecked);
        break;
    }
    case Kind::Radio: {
        const QString code = value.toString().trimmed();
        binding.radios->setExclusive(false);
        for (QAbstractButton *button : binding.radios->buttons())
            button->setChecked(!code.isEmpty() && button->property("code").toString() == code);
        binding.radios->setExclusive(true);
        break;
    }
    }
}

void TLedenScherm::showRecord()
{
    showingRecord = true;
    for (const Binding &binding : std::as_const(bindings))
        showBinding(binding);
    showingRecord = false;
    updateFederationGroup();
    updateContribution();
    reloadGroups();
    updateButtons();
}

void TLedenScherm::editGroups()
{
    const qint64 recordId = members().value(QStringLiteral("RECORD_ID")).toLongLong();
    if (!TGroepenDlg::EditMemberGroups(data, recordId, data.MemberDisplayName(0, &members()), this))
        return;
    reloadGroups();
    updateContribution();
    updateButtons();
}

void TLedenScherm::showGroupDetails()
{
    const QString code = data.GroepenPerLid.value(QStringLiteral("GROEPSCODE")).toString();
    TGroepenDlg dialog(data, this);
    if (dialog.ShowGroupDetails(code))
        dialog.exec();
}

void TLedenScherm::reloadGroups()
{
    if (grpGroepen->isHidden())
        return;
    data.GroepenPerLid.setQuery(data.GroepenPerLid.queryText(), {members().value(QStringLiteral("RECORD_ID"))});
    data.GroepenPerLid.open();
}

void TLedenScherm::updateContribution()
{
    const bool show = !history && members().isOpen() && !members().isEmpty();
    Money amount;
    PaymentPeriod period;
    if (show) {
        amount = ContributionPerPeriod(ReadContributionInputs(*Connection::defaultConnection(), data, members()));
        period =
            PeriodForLetter(members().value(QStringLiteral("BETAALPER")).toString().trimmed(), ReadPaymentPeriods());
    }
    const bool visible = show && !amount.isZero();
    lblContributieIs->setText(visible ? QStringLiteral("Contributie is:") : QString());
    lblContributie->setText(visible ? amount.toDisplayString() : QString());
    lblPeriode->setText(visible ? QStringLiteral("per ") + period.name.toLower() : QString());
}

QStringList TLedenScherm::contributionTexts() const
{
    return {lblContributieIs->text(), lblContributie->text(), lblPeriode->text()};
}

void TLedenScherm::updateFederationGroup()
{
    const bool kolibri = Ini().bond.kolibri;
    const bool ticked = chkBondslid->isChecked();
    const QVariant status = members().value(QStringLiteral("BONDSSTATUS"));
    const bool filledNumber = !isBlank(members().value(QStringLiteral("BONDSNUMMER")));
    const bool filledStatus = !isBlank(status) && status.toInt() != 0;
    grpBond->setVisible(kolibri && (ticked || filledNumber || filledStatus));
    grpBond->setEnabled(ticked && !(history && isEditing()));
    lblBondsstatus->setText(FederationStatusText(status));
    btnBondsstatus->setVisible(FederationStatusHasDetails(status));
    const bool panelShown = ticked && kolibri;
    if (sbBond->widget())
        sbBond->setVisible(panelShown && !panelControls.isEmpty() && data.HasFederationColumns());
    const bool cleaning = panelShown && isEditing() && status.toInt() == 5;
    for (QCheckBox *check : {chkNaamSchonen, chkAdresSchonen, chkMatchen}) {
        check->setVisible(cleaning);
        if (cleaning)
            check->setChecked(true);
    }
}

QString TLedenScherm::counterText() const
{
    return lblTeller->text();
}

bool TLedenScherm::hasRight(const QString &category) const
{
    TdmToegang *access = dmToegang();
    return !access || access->HasRight(category);
}

void TLedenScherm::updateButtons()
{
    ClientDataset &rows = members();
    const bool editing = isEditing();
    const bool browsing = rows.isOpen() && !editing;
    const bool filled = rows.isOpen() && !rows.isEmpty();
    const bool locked = isLocked();
    btnToevoegen->setEnabled(browsing && !history && !locked && hasRight(QStringLiteral("Leden toevoegen")));
    btnWijzigen->setEnabled(browsing && filled && hasRight(QStringLiteral("Leden wijzigen")));
    btnOpzeggen->setEnabled(browsing && filled &&
                            (history ? hasRight(QStringLiteral("Historie verwijderen")) && btnWijzigen->isEnabled()
                                     : hasRight(QStringLiteral("Leden verwijderen"))));
    for (QPushButton *button : std::as_const(navigator))
        button->setEnabled(browsing && filled && !locked && hasRight(QStringLiteral("Lidkaart")));
    btnMemo->setEnabled((filled || rows.state() == DatasetState::Insert) && hasRight(QStringLiteral("Leden Memo")));
    btnDetails->setEnabled(browsing && data.GroepenPerLid.isOpen() && !data.GroepenPerLid.isEmpty());
    btnWijzigGroepen->setEnabled(browsing && filled && !history && !locked &&
                                 hasRight(QStringLiteral("Leden wijzigen")));
    const bool hasMemo = filled && !isBlank(rows.value(QStringLiteral("MEMO")));
    btnMemo->setText(hasMemo ? QStringLiteral("!") : QStringLiteral("Memo"));
    btnMemo->setStyleSheet(hasMemo ? QStringLiteral("color: red; font-family: Arial; font-size: 14pt;") : QString());
    QString counter = QStringLiteral("%1/%2").arg(filled ? rows.position() + 1 : 0).arg(rows.recordCount());
    if (filled && rows.value(QStringLiteral("GEWIJZIGD")).toInt() != 0)
        counter += QStringLiteral(" *");
    lblTeller->setText(counter);
    if (editing)
        edLand->setEnabled(!IsValidPostcode(edPostcode->text()));
    else
        edLand->setEnabled(!isBlank(rows.value(QStringLiteral("LAND"))));
    if (postcodeCheck && !editing)
        edLand->setEnabled(false);
    const bool historyEdit = history && editing;
    for (QWidget *widget : {static_cast<QWidget *>(chkBondslid), static_cast<QWidget *>(grpFinancieel),
                            static_cast<QWidget *>(grpGroepen), static_cast<QWidget *>(grpBetaling)})
        widget->setEnabled(!historyEdit);
    btnHerstel->setEnabled(rows.state() == DatasetState::Edit);
    fraFind->setEnabled(!editing);
    saveButtons->setVisible(editing);
    chkHoofdbew->setEnabled(editing && chkMedebew->isChecked());
    edOpzegdatum->setEnabled(!history);
}

void TLedenScherm::setEditable(bool editable)
{
    for (const Binding &binding : std::as_const(bindings)) {
        const bool readOnly = !editable || binding.control->property("alwaysReadOnly").toBool();
        if (auto *edit = qobject_cast<QLineEdit *>(binding.control))
            edit->setReadOnly(readOnly);
        else if (auto *combo = qobject_cast<TDBCodeComboBox *>(binding.control))
            combo->setReadOnly(readOnly);
        else if (auto *list = qobject_cast<TDBMultiSelect *>(binding.control)) {
            list->setReadOnly(readOnly);
            if (auto *change = list->parentWidget()->findChild<QPushButton *>())
                change->setEnabled(!readOnly);
        } else if (binding.control == chkMedebew)
            chkMedebew->setEnabled(false);
        else if (binding.control == chkGemerkt)
            chkGemerkt->setEnabled(true);
        else if (auto *check = qobject_cast<QCheckBox *>(binding.control))
            check->setEnabled(!readOnly);
        else if (binding.radios)
            for (QAbstractButton *button : binding.radios->buttons())
                button->setEnabled(!readOnly);
    }
}

// --- Writing the controls into the row --------------------------------------------

bool TLedenScherm::writeBinding(const Binding &binding, bool showErrors)
{
    ClientDataset &rows = members();
    const QVariant current = rows.value(binding.field);
    QVariant wanted = current;
    switch (binding.kind) {
    case Kind::YesNo: {
        auto *check = static_cast<QCheckBox *>(binding.control);
        if (check->checkState() == Qt::PartiallyChecked)
            return true;
        const QString text = check->property(check->isChecked() ? "yesValue" : "noValue").toString();
        if (text == current.toString().trimmed())
            return true;
        wanted = text;
        break;
    }
    case Kind::Combo:
        return writeCombo(binding, static_cast<TDBCodeComboBox *>(binding.control)->CodeValue(), showErrors);
    case Kind::Multi: // stored as soon as chosen
        return true;
    case Kind::Text: {
        const QString text = static_cast<QLineEdit *>(binding.control)->text();
        if (text.trimmed() == current.toString().trimmed())
            return true;
        wanted = text.isEmpty() ? QVariant() : QVariant(text);
        break;
    }
    case Kind::Date: {
        const QString text = static_cast<QLineEdit *>(binding.control)->text().trimmed();
        const QDate date = DateFromText(text);
        if (!text.isEmpty() && !date.isValid()) {
            if (showErrors)
                Prompter::current().warning(text + QStringLiteral(" is geen geldige datum"));
            return false;
        }
        if (date == current.toDate())
            return true;
        wanted = date.isValid() ? QVariant(date) : QVariant();
        break;
    }
    case Kind::Integer: {
        const QString text = static_cast<QLineEdit *>(binding.control)->text().trimmed();
        bool ok = false;
        const qint64 number = text.toLongLong(&ok);
        if (!text.isEmpty() && !ok) {
            if (showErrors)
                Prompter::current().warning(QStringLiteral("'%1' is geen geldig getal").arg(text));
            return false;
        }
        if ((text.isEmpty() && !current.isValid()) || (ok && current.isValid() && current.toLongLong() == number))
            return true;
        wanted = text.isEmpty() ? QVariant() : QVariant(number);
        break;
    }
    case Kind::Decimal: {
        auto *edit = static_cast<QLineEdit *>(binding.control);
        QString text = edit->text().trimmed();
        if (!text.isEmpty() && !CheckDecimal(text, binding.decimals, showErrors))
            return false;
        if (text == decimalEditText(current, binding.decimals))
            return true;
        edit->setText(text);
        wanted = text.isEmpty() ? QVariant() : QVariant(QString(text).replace(u',', u'.'));
        break;
    }
    case Kind::Amount: {
        const QString text = static_cast<QLineEdit *>(binding.control)->text().trimmed();
        const std::optional<Money> amount = text.isEmpty() ? std::optional<Money>(Money()) : Money::parse(text);
        if (!amount) {
            if (showErrors)
                Prompter::current().warning(QStringLiteral("'%1' is geen geldig bedrag").arg(text));
            return false;
        }
        if ((text.isEmpty() && !current.isValid()) || (current.isValid() && current.value<Money>() == *amount))
            return true;
        wanted = text.isEmpty() ? QVariant() : QVariant::fromValue(*amount);
        break;
    }
    case Kind::Check:
    case Kind::Head: {
        const bool ticked = static_cast<QCheckBox *>(binding.control)->isChecked();
        const bool shown =
            binding.kind == Kind::Head ? (current.toInt() == -1 || current.toInt() == -2) : isSet(current);
        if (ticked == shown)
            return true;
        wanted = ticked ? -1 : 0;
        break;
    }
    case Kind::Radio: {
        QAbstractButton *checked = binding.radios->checkedButton();
        const QString code = checked ? checked->property("code").toString() : QString();
        if (code == current.toString().trimmed())
            return true;
        wanted = code.isEmpty() ? QVariant() : QVariant(code);
        break;
    }
    }
    return rows.setValue(binding.field, wanted);
}

bool TLedenScherm::writeControls()
{
    // A code combo shows its field again whenever the row changes, so every
    // combo's choice is taken before anything is written.
    QList<std::pair<const Binding *, QString>> choices;
    for (const Binding &binding : std::as_const(bindings))
        if (binding.kind == Kind::Combo)
            choices.append({&binding, static_cast<TDBCodeComboBox *>(binding.control)->CodeValue()});
    for (const auto &[binding, choice] : std::as_const(choices))
        if (!writeCombo(*binding, choice, true)) {
            binding->control->setFocus();
            return false;
        }
    for (const Binding &binding : std::as_const(bindings))
        if (binding.kind != Kind::Combo && !writeBinding(binding, true)) {
            binding.control->setFocus();
            return false;
        }
    return true;
}

bool TLedenScherm::writeCombo(const Binding &binding, const QString &choice, bool showErrors)
{
    auto *checked = qobject_cast<TDBCodeChkCombo *>(binding.control);
    if (checked && checked->required() && choice.isEmpty()) {
        if (showErrors)
            Prompter::current().warning(requiredFieldMessage(binding.field));
        return false;
    }
    if (choice == members().value(binding.field).toString().trimmed())
        return true;
    return members().setValue(binding.field, choice.isEmpty() ? QVariant() : QVariant(choice));
}

const TLedenScherm::Binding *TLedenScherm::bindingOf(QWidget *widget) const
{
    for (const Binding &binding : bindings)
        if (binding.control == widget)
            return &binding;
    return nullptr;
}

QWidget *TLedenScherm::control(const QString &fieldName) const
{
    for (const Binding &binding : bindings)
        if (binding.field == fieldName)
            return binding.control;
    return nullptr;
}

// --- Field exits ------------------------------------------------------------------------

namespace {

bool failed(const FieldCheck &check)
{
    if (check.ok)
        return false;
    if (!check.message.isEmpty())
        Prompter::current().warning(check.message);
    return true;
}

} // namespace

// The checks when the focus leaves a control while editing; false when the
// focus should stay.
bool TLedenScherm::fieldExit(QWidget *widget)
{
    const Binding *binding = bindingOf(widget);
    if (!binding || !isEditing())
        return true;
    const QString name = binding->field;
    auto *edit = qobject_cast<QLineEdit *>(widget);
    if (edit && (name == Naam || name == field("STRAAT") || name == field("EXTRANAAM")))
        edit->setText(upperFirst(edit->text()));
    if (edit && name == field("BGNUMMER"))
        edit->setText(NormaliseAccountNumber(edit->text()));
    if (binding->kind == Kind::Date) {
        if (!writeBinding(*binding, true)) {
            showBinding(*binding);
            return true;
        }
        edit->setText(DateToText(members().value(name).toDate()));
        if (name == field("GEBOREN") && members().value(name).toDate() > Today()) {
            Prompter::current().warning(QStringLiteral("Geboortedatum kan niet in de toekomst liggen."));
            return false;
        }
        return true;
    }
    if (!writeBinding(*binding, true))
        return false;
    if (edit && edit->text().trimmed().isEmpty() && failed(data.CheckGeneral(members(), name)))
        return false;
    if (name == field("GESLACHT")) {
        const QString sex = edit->text().toUpper();
        edit->setText(sex);
        writeBinding(*binding, false);
        const bool federation = chkBondslid->isChecked();
        const bool valid = federation ? (sex == QLatin1String("M") || sex == QLatin1String("V"))
                                      : (sex.isEmpty() || sex == QLatin1String("M") || sex == QLatin1String("V") ||
                                         sex == QLatin1String(" "));
        if (!valid) {
            Prompter::current().warning(federation ? QStringLiteral("Alleen (M)an of (V)rouw (bij bondsleden).")
                                                   : QStringLiteral("Alleen (M)an, (V)rouw of spatie."));
            return false;
        }
    }
    if (name == field("LIDNR") && failed(data.CheckLidnr(members())))
        return false;
    if (name == field("EMAIL") && failed(data.CheckEmail(members())))
        return false;
    if (name == field("HUISNUMMER") && failed(data.CheckHuisnummer(members())))
        return false;
    if (name == field("CONTRIBUTIE") && failed(data.CheckContributie(members())))
        return false;
    if (name == field("BGNUMMER") && failed(data.CheckBgnummer(members())))
        return false;
    if (name == field("POSTCODE")) {
        const bool valid = IsValidPostcode(edPostcode->text());
        if (postcodeCheck && !valid && !edPostcode->text().trimmed().isEmpty()) {
            if (!Prompter::current().confirm(QStringLiteral("Ongeldige Nederlandse postcode ingegeven. Doorgaan?"))) {
                edPostcode->clear();
                writeBinding(*binding, false);
                return false;
            }
            edLand->setEnabled(true);
        } else if (!postcodeCheck) {
            edLand->setEnabled(!valid);
        }
    }
    if (name == field("LIDNR") || name == field("BGNUMMER"))
        showBinding(*binding);
    return true;
}

void TLedenScherm::postcodeEdited()
{
    if (!isEditing() || !postcodeCheck)
        return;
    const QString text = edPostcode->text();
    if (text.size() != 6 || !IsValidPostcode(text))
        return;
    const QString formatted = text.left(4) + u' ' + text.right(2);
    edPostcode->setText(formatted);
    members().setValue(field("POSTCODE"), formatted);
    data.PostcodeChanged(members());
    members().setValue(field("LAND"), QVariant());
    showingRecord = true;
    for (const Binding &binding : std::as_const(bindings))
        if (binding.field == field("PLAATS") || binding.field == field("LAND"))
            showBinding(binding);
    showingRecord = false;
}

bool TLedenScherm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == sbExtra || watched == sbBond)) {
        // The panels are laid out in columns that fit their height.
        auto *area = static_cast<QScrollArea *>(watched);
        if (area->property("rowsPerColumn").toInt() != panelRowsPerColumn(area))
            QMetaObject::invokeMethod(this, &TLedenScherm::LayoutPanels, Qt::QueuedConnection);
        return false;
    }
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && event->type() == QEvent::FocusOut && isEditing() && !showingRecord) {
        // Undoing or cancelling throws the typed value away: nothing to check.
        QWidget *next = QApplication::focusWidget();
        const bool discarding = next == btnHerstel || next == btnAnnuleren;
        if (!discarding && !fieldExit(widget))
            QMetaObject::invokeMethod(widget, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
    if (event->type() == QEvent::FocusIn && isReadOnlyControl(widget)) {
        // Browsing has no caret in the fields: the keys go to the buttons.
        QMetaObject::invokeMethod(buttonBar, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (widget == chkGemerkt && !isEditing()) {
            toggleGemerkt();
            return true;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !pendingAccent.isEmpty()) {
            insertAccent(edit);
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TLedenScherm::isReadOnlyControl(QWidget *widget) const
{
    if (!widget || !bindingOf(widget))
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->isReadOnly();
    if (auto *combo = qobject_cast<TDBCodeComboBox *>(widget))
        return combo->isReadOnly();
    return false;
}

void TLedenScherm::insertAccent(QLineEdit *edit)
{
    if (edit->isReadOnly()) {
        pendingAccent.clear();
        return;
    }
    edit->insert(pendingAccent);
    pendingAccent.clear();
    if (const Binding *binding = bindingOf(edit))
        writeBinding(*binding, false);
    btnAccent->setChecked(false);
}

void TLedenScherm::toggleGemerkt()
{
    ClientDataset &rows = members();
    if (!rows.isOpen() || rows.isEmpty() || !rows.edit())
        return;
    rows.setValue(field("GEMERKT"), isSet(rows.value(field("GEMERKT"))) ? 0 : -1);
    MemberSaveOptions options;
    options.followAddressChange = false;
    options.determineMainResident = false;
    options.registerFederationRequest = false;
    if (!data.PostMember(rows, options))
        rows.cancel();
    showRecord();
}

// --- Buttons ------------------------------------------------------------------------------

void TLedenScherm::untickUndecidedFederationChecks()
{
    for (QWidget *widget : std::as_const(panelControls))
        if (auto *check = qobject_cast<QCheckBox *>(widget); check && check->checkState() == Qt::PartiallyChecked)
            check->setCheckState(Qt::Unchecked);
}

void TLedenScherm::startEdit()
{
    untickUndecidedFederationChecks();
    setEditable(true);
    updateFederationGroup();
    updateButtons();
    control(field("GESLACHT"))->setFocus();
}

bool TLedenScherm::Wijzigen()
{
    ClientDataset &rows = members();
    if (!rows.isOpen() || rows.isEmpty() || isEditing())
        return false;
    const int status = rows.value(field("BONDSSTATUS")).toInt();
    if (Ini().vereniging.bondsLid && Ini().bond.kolibri && status >= 1 && status <= 3 &&
        !Prompter::current().confirm(QStringLiteral("Vorige wijziging is nog niet verwerkt door de bond.\n"
                                                    "Het wordt afgeraden om nu wijzigingen aan te brengen.\n"
                                                    "Wilt u toch doorgaan met wijzigen van dit lid?")))
        return false;
    if (!rows.edit())
        return false;
    startEdit();
    return true;
}

bool TLedenScherm::Toevoegen()
{
    ClientDataset &rows = members();
    if (history || isEditing() || !rows.isOpen() || !rows.insert())
        return false;
    rows.setValue(field("GEMERKT"), 0);
    rows.setValue(field("GEWIJZIGD"), -1);
    rows.setValue(field("HISTORIE"), 0);
    rows.setValue(field("HOOFDBEW"), 0);
    rows.setValue(field("MEDEBEW"), 0);
    rows.setValue(field("BONDSLID"), Ini().vereniging.bondsLid ? -1 : 0);
    rows.setValue(field("BONDSSTATUS"), 0);
    showRecord();
    startEdit();
    return true;
}

bool TLedenScherm::Opzeggen()
{
    ClientDataset &rows = members();
    if (!rows.isOpen() || rows.isEmpty() || isEditing())
        return false;
    if (history) {
        if (!Prompter::current().confirm(QStringLiteral("Weet u zeker dat u dit historie record wil verwijderen?")))
            return false;
        const bool removed = rows.remove();
        showRecord();
        return removed;
    }
    if (!Wijzigen())
        return false;
    rows.setValue(field("OPZEGDATUM"), Today());
    rows.setValue(field("AFMELDDATUM"), Today());
    rows.setValue(field("BONDSLID"), 0);
    showingRecord = true;
    for (const Binding &binding : std::as_const(bindings))
        showBinding(binding);
    showingRecord = false;
    updateFederationGroup();
    edOpzegdatum->setEnabled(true);
    edOpzegdatum->setFocus();
    return true;
}

FederationPassThrough TLedenScherm::passThrough() const
{
    FederationPassThrough numbers;
    numbers.naamSchonen = chkNaamSchonen->isChecked() ? 0 : 1;
    numbers.adresSchonen = chkAdresSchonen->isChecked() ? 0 : 1;
    numbers.matchen = chkMatchen->isChecked() ? 0 : 1;
    return numbers;
}

bool TLedenScherm::checkRecord()
{
    ClientDataset &rows = members();
    const bool federation = isSet(rows.value(field("BONDSLID")));
    bool complete = !isBlank(rows.value(Naam)) && !isBlank(rows.value(field("STRAAT"))) &&
                    !isBlank(rows.value(field("POSTCODE"))) && !isBlank(rows.value(field("PLAATS"))) &&
                    rows.value(field("HUISNUMMER")).toLongLong() >= 1 && !isBlank(rows.value(field("LIDNR")));
    if (complete && federation) {
        const QString sex = rows.value(field("GESLACHT")).toString();
        complete = !isBlank(rows.value(field("VOORLETTERS"))) && rows.value(field("GEBOREN")).toDate().isValid() &&
                   (sex == QLatin1String("M") || sex == QLatin1String("V"));
        if (complete && Ini().bond.kolibri && !rows.value(field("AANMELDDATUM")).toDate().isValid())
            rows.setValue(field("AANMELDDATUM"), Today());
    }
    if (!complete) {
        ShowStoredMessage(QStringLiteral("NaamVerpl"));
        control(Naam)->setFocus();
        return false;
    }
    if (!data.CheckBeforeSave(rows)) {
        control(field("BGNUMMER"))->setFocus();
        return false;
    }
    return !(federation && Ini().bond.kolibri) || checkRequiredFederationColumns();
}

bool TLedenScherm::checkRequiredFederationColumns()
{
    Connection &connection = *Connection::defaultConnection();
    if (!TableExists(connection, QStringLiteral("BNDLEDEN")))
        return true;
    QSqlQuery query = connection.query();
    query.prepare(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                 "WHERE RDB$RELATION_NAME = 'BNDLEDEN' AND RDB$NULL_FLAG = 1 "
                                 "AND RDB$FIELD_POSITION > 0 ORDER BY RDB$FIELD_POSITION"));
    if (!query.exec())
        return true;
    QStringList missing;
    while (query.next()) {
        const QString column = query.value(0).toString();
        if (members().hasField(column) && isBlank(members().value(column)))
            missing.append(column);
    }
    for (const QString &column : std::as_const(missing))
        Prompter::current().warning(requiredFieldMessage(column));
    return missing.isEmpty();
}

// A number another workstation took since the card proposed it is replaced by
// the next free one, and the user is told before anything is written.
bool TLedenScherm::checkNewMemberNumber()
{
    ClientDataset &rows = members();
    const QString number = rows.value(field("LIDNR")).toString();
    if (number.trimmed().isEmpty() || !data.MemberNumberExists(number))
        return true;
    const QString next = data.NextMemberNumber();
    rows.setValue(field("LIDNR"), next);
    showingRecord = true;
    for (const Binding &binding : std::as_const(bindings))
        if (binding.field == field("LIDNR"))
            showBinding(binding);
    showingRecord = false;
    Prompter::current().warning(QStringLiteral("Lidnummer %1 komt al voor. Het eerstvolgende vrije nummer %2 is "
                                               "ingevuld; sla het lid opnieuw op.")
                                    .arg(number.trimmed(), next.trimmed()));
    control(field("LIDNR"))->setFocus();
    return false;
}

void TLedenScherm::applyFederationRules(bool isNew, bool modified, const QVariant &oldBondslid, bool *reactivation)
{
    ClientDataset &rows = members();
    const bool kolibri = Ini().bond.kolibri;
    const QVariant bondslid = rows.value(field("BONDSLID"));
    rows.setValue(field("BONDSSTATUS"), ComputeFederationStatus(kolibri, isNew, oldBondslid, bondslid));

    ChangeCodeInputs inputs;
    inputs.isNew = isNew;
    inputs.modified = modified;
    inputs.oldFederation = modified && isSet(oldBondslid);
    inputs.oldCancelled = modified && rows.oldValue(field("OPZEGDATUM")).toDate().isValid();
    inputs.newFederation = isSet(bondslid);
    inputs.newCancelled = rows.value(field("OPZEGDATUM")).toDate().isValid();
    inputs.oldCode = OldChangeCode(modified, rows.oldValue(field("GEWIJZIGD")));
    rows.setValue(field("GEWIJZIGD"), ComputeChangeCode(inputs));

    const bool federationNow = kolibri && isSet(bondslid);
    const QDate leaving = rows.value(field("AFMELDDATUM")).toDate();
    if (!federationNow && isSet(oldBondslid) && !leaving.isValid())
        rows.setValue(field("AFMELDDATUM"), Today());
    if (federationNow && !isSet(oldBondslid) && leaving.isValid()) {
        *reactivation = leaving >= Today();
        rows.setValue(field("AFMELDDATUM"), QVariant());
    }
}

bool TLedenScherm::Opslaan()
{
    ClientDataset &rows = members();
    if (!isEditing() || !writeControls())
        return false;
    const bool isNew = rows.state() == DatasetState::Insert;
    const bool modified = !isNew && (rows.isModified() || completingFederationData);
    const QVariant oldBondslid = isNew ? QVariant(0) : rows.oldValue(field("BONDSLID"));
    const FederationPassThrough numbers = passThrough();
    if (!isNew && !modified) {
        // Nothing changed: nothing is written and nothing is sent to the federation.
        rows.cancel();
        finishSave();
        return true;
    }
    if (!checkRecord())
        return false;
    if (isNew) {
        if (!checkNewMemberNumber())
            return false;
        if (SameMemberExists(*Connection::defaultConnection(), rows) &&
            !AskConfirmation(data.MemberDisplayName(1, &rows) + u'\n' + QStringLiteral("bestaat al. Toch opslaan")))
            return false;
    }
    bool reactivation = false;
    applyFederationRules(isNew, modified, oldBondslid, &reactivation);
    MemberSaveOptions options;
    options.passThrough = numbers;
    options.reactivation = reactivation;
    if (!data.PostMember(rows, options))
        return false;
    finishSave();
    return true;
}

void TLedenScherm::finishSave()
{
    data.SetWriteHeadAsUserChoice(false);
    setEditable(false);
    showRecord();
    if (isLocked()) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(parentWidget()))
            window->close();
        else
            close();
    }
}

void TLedenScherm::Herstel()
{
    if (members().state() != DatasetState::Edit)
        return;
    const qint64 recordId = members().value(field("RECORD_ID")).toLongLong();
    members().cancel();
    members().edit();
    showRecord();
    setEditable(true);
    if (recordId != 0 && isLocked())
        lockedRecordId = recordId;
    control(field("GESLACHT"))->setFocus();
}

void TLedenScherm::Annuleren()
{
    if (!isEditing())
        return;
    members().cancel();
    data.SetWriteHeadAsUserChoice(false);
    setEditable(false);
    showRecord();
}

void TLedenScherm::ShowMemo()
{
    ClientDataset &rows = members();
    if (!rows.isOpen() || (rows.isEmpty() && rows.state() != DatasetState::Insert))
        return;
    const bool editing = isEditing();
    TMemoDlg dialog(data.MemberDisplayName(2, &rows), rows.value(field("MEMO")).toString(), editing, this);
    dialog.exec();
    if (editing && dialog.text() != rows.value(field("MEMO")).toString())
        rows.setValue(field("MEMO"), dialog.text());
    updateButtons();
}

void TLedenScherm::First()
{
    if (!isEditing())
        members().first();
}

void TLedenScherm::Prior()
{
    if (!isEditing())
        members().prior();
}

void TLedenScherm::Next()
{
    if (!isEditing())
        members().next();
}

void TLedenScherm::Last()
{
    if (!isEditing())
        members().last();
}

void TLedenScherm::SwitchHistory()
{
    if (isEditing())
        return;
    history = !history;
    loadCard();
}

void TLedenScherm::ReloadMembers()
{
    if (members().isOpen() && !isEditing())
        members().refresh();
}

bool TLedenScherm::ShowMember(qint64 recordId)
{
    if (!members().locate(field("RECORD_ID"), {recordId})) {
        Prompter::current().warning(QStringLiteral("Dit lid komt niet meer voor!"));
        return false;
    }
    lockedRecordId = recordId;
    fraFind->fieldNameBox()->setEnabled(false);
    if (MainForm())
        MainForm()->LockMenusToOneMember(true);
    showRecord();
    return true;
}

void TLedenScherm::afwijkendAdres()
{
    if (isEditing() && !writeBinding(*bindingOf(control(field("BGNUMMER"))), true))
        return;
    EditDeviatingAddress(data, this);
}

void TLedenScherm::teNaamstelling()
{
    if (isEditing() && !writeBinding(*bindingOf(control(field("BGNUMMER"))), true))
        return;
    if (EditAccountHolderName(data, this).statusCleared && !isEditing())
        showRecord();
}

void TLedenScherm::showFederationError()
{
    const QString text =
        FederationErrorText(*Connection::defaultConnection(), members().value(field("RECORD_ID")).toLongLong());
    if (!text.isEmpty())
        Prompter::current().information(text);
}

void TLedenScherm::closeEvent(QCloseEvent *event)
{
    // Nothing typed on the card is lost without asking.
    if (isEditing()) {
        switch (
            AskYesNoCancel(QStringLiteral("De wijzigingen van dit lid zijn nog niet opgeslagen. Wilt u ze opslaan"))) {
        case PromptAnswer::Yes:
            if (!Opslaan()) {
                event->ignore();
                return;
            }
            break;
        case PromptAnswer::No:
            Annuleren();
            break;
        case PromptAnswer::Cancel:
            event->ignore();
            return;
        }
        if (isEditing())
            members().cancel();
    }
    members().close();
    data.TeNaam.close();
    data.AfwAdres.close();
    data.SetHistoryMode(false);
    if (MainForm()) {
        if (isLocked())
            MainForm()->LockMenusToOneMember(false);
        MainForm()->BuildMenu(0);
    }
    if (openCard == this)
        openCard = nullptr;
    SetMemberCardFindBar(nullptr);
    QWidget::closeEvent(event);
}

// --- Commands ---------------------------------------------------------------------------------

namespace {

void openMemberCard(TMainForm &mainForm)
{
    if (TLedenScherm *card = TLedenScherm::instance()) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(card->parentWidget()))
            mainForm.mdiArea()->setActiveSubWindow(window);
        return;
    }
    TdmLeden *data = dmLeden();
    if (!data)
        return;
    auto *card = new TLedenScherm(*data);
    QMdiSubWindow *window = mainForm.mdiArea()->addSubWindow(card);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->resize(980, 720);
    window->showMaximized();
}

void onCard(CommandManager &commands, const char *name, void (*run)(TLedenScherm &))
{
    commands.setHandler(QString::fromLatin1(name), [run](const CommandInfo &) {
        if (TLedenScherm *card = TLedenScherm::instance())
            run(*card);
    });
}

} // namespace

void WireMemberCardCommands(CommandManager &commands, TMainForm &mainForm)
{
    commands.setHandler(QStringLiteral("actLedenScherm"),
                        [&mainForm](const CommandInfo &) { openMemberCard(mainForm); });
    onCard(commands, "actVensterSluiten", [](TLedenScherm &card) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(card.parentWidget()))
            window->close();
        else
            card.close();
    });
    onCard(commands, "actCreateHistorieLedenSchermExecute", [](TLedenScherm &card) { card.SwitchHistory(); });
    onCard(commands, "actLidkaartEersteLid", [](TLedenScherm &card) { card.First(); });
    onCard(commands, "actLidkaartVorigeLid", [](TLedenScherm &card) { card.Prior(); });
    onCard(commands, "actLidkaartVolgendLid", [](TLedenScherm &card) { card.Next(); });
    onCard(commands, "actLidkaartLaatsteLid", [](TLedenScherm &card) { card.Last(); });
    onCard(commands, "actLidkaartToevoegen", [](TLedenScherm &card) { card.Toevoegen(); });
    onCard(commands, "actLidkaartWijzigen", [](TLedenScherm &card) { card.Wijzigen(); });
    onCard(commands, "actLidkaartOpzeggen", [](TLedenScherm &card) { card.Opzeggen(); });
    onCard(commands, "actLidkaartMemo", [](TLedenScherm &card) { card.ShowMemo(); });
}
