/*
 * Builds and runs the dialog that turns members' open invoices into payment output: acceptgiro
 * cards (printed or exported), ClieOp or SEPA direct-debit files, cash receipts and invoice
 * letters. A QStackedWidget holds one page per ProcessingPage in enum order, while a tab bar below
 * it shows the pages in tabOrder. A shared right-hand column holds the member and invoice
 * selections, amount kind, options and output choice, and updateEnabling keeps that column in step
 * with the current page. OK calls run, which gathers rows into the rows member, asks for
 * confirmation, produces the output and, where paper or files go out, hands the rows to process or
 * the collection runners before printing the processing list. Card texts, the combination text and
 * the letter text are loaded at construction and written back on focus loss and in the destructor.
 */
#include "VerwNotaDlg.h"

#include "KenmerkDlg.h"

#include "bookkeeping/DmBoekhouding.h"
#include "core/QrxSysteemVar.h"
#include "export/ExportDataset.h"
#include "invoicing/CollectionBooking.h"
#include "invoicing/CollectionRows.h"
#include "invoicing/PaymentReferences.h"
#include "invoicing/SepaCollection.h"
#include "members/DmLeden.h"
#include "printing/CombinedForms.h"
#include "printing/ListJob.h"
#include "printing/MemberPrinting.h"
#include "printing/PrintData.h"
#include "printing/ui/PrintOutput.h"
#include "selections/SelectionStore.h"
#include "selections/ui/GetSelDlg.h"
#include "shared/DateRules.h"
#include "shared/FileRules.h"
#include "shared/Messages.h"
#include "shared/Progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// By ProcessingPage; the tabs show them in tabOrder.
const QStringList pageCaptions{QStringLiteral("Accept&girokaarten"), QStringLiteral("&Incassobestand"),
                               QStringLiteral("&Kaskwitanties"), QStringLiteral("&Notafacturen"),
                               QStringLiteral("&SEPA-incasso")};
// Tab i shows page tabOrder[i]. Tabs 0 and 1 match their stack index, but tab 2 is SepaCollection,
// whose page and caption sit at index 4, and tabs 3 and 4 show stack pages 2 and 3.
const std::array<ProcessingPage, 5> tabOrder{ProcessingPage::Acceptgiro, ProcessingPage::Collection,
                                             ProcessingPage::SepaCollection, ProcessingPage::Receipts,
                                             ProcessingPage::InvoiceLetters};

// Inverse of tabOrder: the tab index that shows the page, e.g. Receipts gives 3. A page missing
// from tabOrder would give 5, one past the last tab.
int tabOf(ProcessingPage page)
{
    return int(std::find(tabOrder.begin(), tabOrder.end(), page) - tabOrder.begin());
}

// The export writer's formats of the "Export" choices XML, CSV, TXT, DBF.
const std::array<ExportFormat, 4> exportFormats{ExportFormat::Xml, ExportFormat::Csv, ExportFormat::FixedWidth,
                                                ExportFormat::Dbf};
// Save-dialog filters, indexed like exportFormats and rbFormaat. chooseExportFile takes the
// default suffix from the end of the chosen filter.
const QStringList exportFilters{QStringLiteral("XML-bestanden (*.xml)"),
                                QStringLiteral("Character delimited bestanden (*.csv)"),
                                QStringLiteral("Tekstbestanden (*.txt)"), QStringLiteral("DBase bestanden (*.dbf)")};

QDateEdit *newDateEdit(const QDate &date, QWidget *parent)
{
    auto *edit = new QDateEdit(date, parent);
    edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    edit->setCalendarPopup(true);
    return edit;
}

QLineEdit *textEdit(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

// Turns a tab caption into a window title by dropping the mnemonic marker, e.g. "&SEPA-incasso"
// becomes "SEPA-incasso".
QString withoutAmpersand(QString text)
{
    return text.remove(u'&');
}

// The member fields offered for the free field: an empty first item, then
// the display labels of the visible member fields (the field name as data).
void fillMemberFields(QComboBox *combo)
{
    // Item 0 is empty and means no free field; chosenField relies on that index.
    combo->addItem(QString());
    for (const FieldInfo &field : SelectionFields(SelectionKind::Members))
        combo->addItem(field.displayLabel.isEmpty() ? field.name : field.displayLabel, field.name);
}

QString clubName()
{
    return SysVars().GetClubData(TQrxSysteemVar::ClubItem::Name);
}

// The default direct-debit folder: "Paden"/"IncClieop", else Quorix/Transit
// in the home folder.
QString collectionFolder(const QString &setting = QStringLiteral("IncClieop"))
{
    // The setting is trimmed. An empty value, or one containing a backslash, is replaced by the
    // fixed Transit folder under the home folder.
    QString folder = SysVars().GetString(QStringLiteral("Paden"), setting, QString()).trimmed();
    if (folder.isEmpty() || folder.contains(u'\\'))
        folder = QDir::homePath() + QStringLiteral("/Quorix/Transit/");
    // Native separators become forward slashes for the line edit.
    return QDir::fromNativeSeparators(folder);
}

// Converts a direct-debit file row into the row type the processing list prints; only the member
// number is trimmed.
CollectionRow rowOfClieOp(const ClieOpRow &row)
{
    CollectionRow shown;
    shown.lidnr = row.memberNumber.trimmed();
    shown.naam = row.name;
    shown.voorletters = row.initials;
    shown.tussenvoegsel = row.infix;
    shown.bgnummer = row.account;
    shown.omschr = row.shortDescription;
    shown.omschrLang = row.longDescription;
    shown.bedrag = row.amount;
    shown.notaRecId = row.invoiceId;
    shown.plaats = row.place;
    return shown;
}

} // namespace

TBetalingskenmerkPage::TBetalingskenmerkPage(bool exporting, qint64 defaultNumber, QWidget *parent)
    : TUserDlgPage(QStringLiteral("Betalingskenmerk"), 0, parent)
{
    // For exporting, the number is the one to print on the first card. For printing, it is read
    // off the first card's payment reference.
    lblTekst = new QLabel(exporting ? QStringLiteral("Geef het volgnummer dat op de eerste kaart moet worden afgedrukt")
                                    : QStringLiteral("Geef het volgnummer van de eerste kaart. Dit zijn de zeven meest "
                                                     "rechtse cijfers van het betalingskenmerk."),
                          this);
    lblTekst->setWordWrap(true);
    edtNummer = new QLineEdit(QString::number(defaultNumber), this);
    edtNummer->setObjectName(QStringLiteral("edtNummer"));
    edtNummer->setMaxLength(7);
    // The validator keeps typed values within 0..MaxPaymentReference, and the edit takes seven
    // characters at most.
    edtNummer->setValidator(new QIntValidator(0, int(MaxPaymentReference), edtNummer));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblTekst);
    layout->addWidget(edtNummer);
}

QWidget *TBetalingskenmerkPage::initialFocus() const
{
    return edtNummer;
}

bool TBetalingskenmerkPage::acceptPage()
{
    // Zero is refused with the range message for a single card. The validator allows zero, and an
    // empty field also parses to it.
    if (number() < 1) {
        Prompter::current().warning(ReferenceRangeError(number(), 1));
        return false;
    }
    return true;
}

qint64 TBetalingskenmerkPage::number() const
{
    // Empty or non-numeric text parses to 0, which acceptPage rejects.
    return edtNummer->text().trimmed().toLongLong();
}

TVerwNotaDlg::TVerwNotaDlg(ClientDataset &selectie, TdmLeden &members, TdmBoekhouding &bookkeeping, Progress *progress,
                           QWidget *parent)
    : QDialog(parent)
    , selectie(selectie)
    , members(members)
    , bookkeeping(bookkeeping)
    , progress(progress)
{
    setObjectName(QStringLiteral("VerwNotaDlg"));
    // Settings are read before anything else, so run, which uses Settings() without rereading
    // them, sees current accounts.
    bookkeeping.LeesBoekhoudInstellingen();
    pages = new QStackedWidget(this);
    // Pages are added in ProcessingPage order, so the stack index equals int(ProcessingPage);
    // page() and showPage depend on that.
    pages->addWidget(buildAcceptgiroPage());
    pages->addWidget(buildCollectionPage());
    pages->addWidget(buildReceiptsPage());
    pages->addWidget(buildLettersPage());
    pages->addWidget(buildSepaCollectionPage());
    tabBar = new QTabBar(this);
    tabBar->setObjectName(QStringLiteral("tabPaginas"));
    tabBar->setShape(QTabBar::RoundedSouth);
    tabBar->setUsesScrollButtons(false);
    // Tabs follow tabOrder, not the stack order; each caption is looked up by its page.
    for (const ProcessingPage page : tabOrder)
        tabBar->addTab(pageCaptions[int(page)]);

    QWidget *common = buildCommonPart();
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), this);
    btnAnnuleren->setObjectName(QStringLiteral("btnAnnuleren"));
    connect(btnOK, &QPushButton::clicked, this, &TVerwNotaDlg::run);
    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnnuleren);

    auto *pageColumn = new QVBoxLayout;
    pageColumn->addWidget(pages, 1);
    pageColumn->addWidget(tabBar);
    auto *body = new QHBoxLayout;
    body->addLayout(pageColumn, 3);
    body->addWidget(common, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // The restore and load steps run only after every page and the common part exist, because they
    // write into those widgets.
    restoreTexts();
    loadCombinationText();
    // loadedLetter keeps the text as read, so saveLetterText writes only when the text was
    // changed.
    loadedLetter = ReadFormText(InvoiceLetterTextFile);
    {
        // Blocking textChanged keeps limitLines, and its message, from running on the loaded text.
        const QSignalBlocker blocker(memFactuur);
        memFactuur->setPlainText(loadedLetter);
    }
    // Connected only now, so adding the tabs triggers no showPage. The explicit call shows tab 0
    // (Acceptgiro) and sets the title and enabling.
    connect(tabBar, &QTabBar::currentChanged, this, &TVerwNotaDlg::showPage);
    showPage(0);
}

TVerwNotaDlg::~TVerwNotaDlg()
{
    // Runs whether the dialog was accepted or cancelled. Card texts are always stored; the
    // combination and letter savers write only changed text.
    storeTexts();
    saveCombinationText();
    saveLetterText();
}

QWidget *TVerwNotaDlg::buildCommonPart()
{
    auto *part = new QWidget(this);
    auto *selections = new QGroupBox(QStringLiteral("Ledenselectie"), part);
    auto *memberButton = new QPushButton(QStringLiteral("..."), selections);
    memberButton->setObjectName(QStringLiteral("btnLedenselectie"));
    memberButton->setToolTip(QStringLiteral("Een andere ledenselectie kiezen"));
    lblLedenselectie = new QLabel(selections);
    lblLedenselectie->setObjectName(QStringLiteral("lblLedenselectie"));
    auto *memberRow = new QHBoxLayout(selections);
    memberRow->addWidget(memberButton);
    memberRow->addWidget(lblLedenselectie, 1);
    grpNotaselectie = new QGroupBox(QStringLiteral("Notaselectie"), part);
    btnNotaselectie = new QPushButton(QStringLiteral("..."), grpNotaselectie);
    btnNotaselectie->setObjectName(QStringLiteral("btnNotaselectie"));
    btnNotaselectie->setToolTip(QStringLiteral("Een andere notaselectie kiezen"));
    lblNotaselectie = new QLabel(grpNotaselectie);
    lblNotaselectie->setObjectName(QStringLiteral("lblNotaselectie"));
    auto *invoiceRow = new QHBoxLayout(grpNotaselectie);
    invoiceRow->addWidget(btnNotaselectie);
    invoiceRow->addWidget(lblNotaselectie, 1);
    connect(memberButton, &QPushButton::clicked, this, &TVerwNotaDlg::chooseMembers);
    connect(btnNotaselectie, &QPushButton::clicked, this, &TVerwNotaDlg::chooseInvoices);
    picker = new TGetSelDlg(selectie, this);
    // When a standard selection is missing, the selection keeps its default. For members,
    // hasMemberSelection then stays false, so no member filter is passed on.
    if (picker->StandardSelection(1)) {
        memberSelection = picker->result(SelectionKind::Members);
        hasMemberSelection = true;
    }
    if (picker->StandardSelection(13))
        invoiceSelection = picker->result(SelectionKind::Invoices);
    // The descriptions are shown even without a standard selection, in which case they come from
    // the default-constructed selection.
    lblLedenselectie->setText(memberSelection.description);
    lblNotaselectie->setText(invoiceSelection.description);

    auto *amountBox = new QGroupBox(QStringLiteral("Bedrag"), part);
    rbNotas = new QRadioButton(QStringLiteral("&Nota's"), amountBox);
    rbNotas->setObjectName(QStringLiteral("rbNotas"));
    rbDonatie = new QRadioButton(QStringLiteral("&Donatie"), amountBox);
    rbDonatie->setObjectName(QStringLiteral("rbDonatie"));
    rbNotas->setChecked(true);
    auto *amountRow = new QHBoxLayout(amountBox);
    amountRow->addWidget(rbNotas);
    amountRow->addWidget(rbDonatie);
    // When this fires, combinationFile still names the file of the previous amount choice. The
    // save therefore goes to that file before loadCombinationText switches files and loads the
    // other text.
    connect(rbDonatie, &QRadioButton::toggled, this, [this] {
        saveCombinationText();
        loadCombinationText();
        updateEnabling();
    });

    auto *kindBox = new QGroupBox(QStringLiteral("Soort"), part);
    cbCombinatie = new QCheckBox(QStringLiteral("&Combinatie-ola's"), kindBox);
    cbCombinatie->setObjectName(QStringLiteral("cbCombinatie"));
    memCombinatie = new QPlainTextEdit(kindBox);
    memCombinatie->setObjectName(QStringLiteral("memCombinatie"));
    memCombinatie->setMaximumHeight(70);
    // The event filter saves the combination text when the editor loses focus.
    memCombinatie->installEventFilter(this);
    btnVergroot = new QPushButton(QStringLiteral("..."), kindBox);
    btnVergroot->setObjectName(QStringLiteral("btnVergroot"));
    btnVergroot->setToolTip(QStringLiteral("De combinatietekst vergroten"));
    connect(btnVergroot, &QPushButton::clicked, this, [this] {
        // Acts as a toggle: at the normal 70-pixel limit the editor grows to 300–400 pixels,
        // otherwise it shrinks back to 70 with no minimum.
        const bool large = memCombinatie->maximumHeight() < 200;
        memCombinatie->setMaximumHeight(large ? 400 : 70);
        memCombinatie->setMinimumHeight(large ? 300 : 0);
    });
    connect(memCombinatie, &QPlainTextEdit::textChanged, this,
            [this] { limitLines(memCombinatie, MaxCombinationLines); });
    auto *kindLayout = new QGridLayout(kindBox);
    kindLayout->addWidget(cbCombinatie, 0, 0);
    kindLayout->addWidget(btnVergroot, 0, 1);
    kindLayout->addWidget(memCombinatie, 1, 0, 1, 2);

    auto *optionBox = new QGroupBox(QStringLiteral("Opties"), part);
    cbVerwerkingslijst = new QCheckBox(QStringLiteral("&Verwerkingslijst afdrukken"), optionBox);
    cbVerwerkingslijst->setObjectName(QStringLiteral("cbVerwerkingslijst"));
    cbProefpagina = new QCheckBox(QStringLiteral("Proe&fpagina"), optionBox);
    cbProefpagina->setObjectName(QStringLiteral("cbProefpagina"));
    cbKix = new QCheckBox(QStringLiteral("Kixcode"), optionBox);
    cbKix->setObjectName(QStringLiteral("cbKix"));
    cbHerinnering = new QCheckBox(QStringLiteral("Herinnering"), optionBox);
    cbHerinnering->setObjectName(QStringLiteral("cbHerinnering"));
    // All four options start checked; updateEnabling then disables the ones the current page does
    // not use.
    for (QCheckBox *box : {cbVerwerkingslijst, cbProefpagina, cbKix, cbHerinnering})
        box->setChecked(true);
    auto *optionLayout = new QGridLayout(optionBox);
    optionLayout->addWidget(cbVerwerkingslijst, 0, 0, 1, 2);
    optionLayout->addWidget(cbProefpagina, 1, 0, 1, 2);
    optionLayout->addWidget(cbKix, 2, 0);
    optionLayout->addWidget(cbHerinnering, 2, 1);

    grpUitvoer = new QGroupBox(QStringLiteral("Uitvoer"), part);
    rbScherm = new QRadioButton(QStringLiteral("Sche&rm"), grpUitvoer);
    rbScherm->setObjectName(QStringLiteral("rbScherm"));
    rbPrinter = new QRadioButton(QStringLiteral("&Printer"), grpUitvoer);
    rbPrinter->setObjectName(QStringLiteral("rbPrinter"));
    rbExport = new QRadioButton(QStringLiteral("&Export"), grpUitvoer);
    rbExport->setObjectName(QStringLiteral("rbExport"));
    rbScherm->setChecked(true);
    auto *outputRow = new QHBoxLayout(grpUitvoer);
    outputRow->addWidget(rbScherm);
    outputRow->addWidget(rbPrinter);
    outputRow->addWidget(rbExport);

    grpExport = new QGroupBox(QStringLiteral("Export"), part);
    auto *formatRow = new QHBoxLayout(grpExport);
    const QStringList formatNames{QStringLiteral("XML"), QStringLiteral("CSV"), QStringLiteral("TXT"),
                                  QStringLiteral("DBF")};
    // The format buttons start unchecked. rbExport's handler picks CSV when export is chosen
    // without a format.
    for (int i = 0; i < 4; ++i) {
        rbFormaat[size_t(i)] = new QRadioButton(formatNames[i], grpExport);
        rbFormaat[size_t(i)]->setObjectName(QStringLiteral("rb") + formatNames[i]);
        formatRow->addWidget(rbFormaat[size_t(i)]);
        connect(rbFormaat[size_t(i)], &QRadioButton::toggled, this, &TVerwNotaDlg::updateEnabling);
    }
    grpExportbestand = new QGroupBox(QStringLiteral("Exportbestand"), part);
    edtExportbestand = new QLineEdit(grpExportbestand);
    edtExportbestand->setObjectName(QStringLiteral("edtExportbestand"));
    // Read-only, so the file can only be set through the browse dialog. updateEnabling keeps OK
    // off while the field is empty during export.
    edtExportbestand->setReadOnly(true);
    btnBladeren = new QPushButton(QStringLiteral("..."), grpExportbestand);
    btnBladeren->setObjectName(QStringLiteral("btnBladeren"));
    auto *fileRow = new QHBoxLayout(grpExportbestand);
    fileRow->addWidget(edtExportbestand, 1);
    fileRow->addWidget(btnBladeren);
    connect(btnBladeren, &QPushButton::clicked, this, &TVerwNotaDlg::chooseExportFile);
    connect(edtExportbestand, &QLineEdit::textChanged, this, &TVerwNotaDlg::updateEnabling);
    // Choosing export clears any earlier file name, so a file must be picked again. Leaving export
    // only re-evaluates the enabling.
    connect(rbExport, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            if (std::none_of(rbFormaat.begin(), rbFormaat.end(), [](QRadioButton *b) { return b->isChecked(); }))
                rbFormaat[1]->setChecked(true);
            edtExportbestand->clear();
        }
        updateEnabling();
    });
    for (QRadioButton *each : {rbScherm, rbPrinter})
        connect(each, &QRadioButton::toggled, this, &TVerwNotaDlg::updateEnabling);

    auto *layout = new QVBoxLayout(part);
    layout->setContentsMargins(0, 0, 0, 0);
    // The casts give the initializer list one element type, since the groups are held in
    // differently typed members.
    for (QWidget *each : {static_cast<QWidget *>(selections), static_cast<QWidget *>(grpNotaselectie),
                          static_cast<QWidget *>(amountBox), static_cast<QWidget *>(kindBox),
                          static_cast<QWidget *>(optionBox), static_cast<QWidget *>(grpUitvoer),
                          static_cast<QWidget *>(grpExport), static_cast<QWidget *>(grpExportbestand)})
        layout->addWidget(each);
    layout->addStretch();
    return part;
}

QWidget *TVerwNotaDlg::buildAcceptgiroPage()
{
    auto *page = new QWidget(this);
    edtStrook = textEdit(QStringLiteral("edtStrook"), 13, page);
    edtKaart1 = textEdit(QStringLiteral("edtKaart1"), 40, page);
    edtKaart2 = textEdit(QStringLiteral("edtKaart2"), 40, page);
    cmbKaartveld = new QComboBox(page);
    cmbKaartveld->setObjectName(QStringLiteral("cmbKaartveld"));
    fillMemberFields(cmbKaartveld);
    // The print date defaults to today; process and printRows pass it on to the cards.
    edtAfdrukdatum = newDateEdit(Today(), page);
    edtAfdrukdatum->setObjectName(QStringLiteral("edtAfdrukdatum"));
    auto *card = new QGroupBox(QStringLiteral("Tekst op kaart"), page);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->addWidget(edtKaart1);
    cardLayout->addWidget(edtKaart2);
    cardLayout->addWidget(cmbKaartveld);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Tekst op strookje"), edtStrook);
    form->addRow(card);
    form->addRow(QStringLiteral("Afdrukdatum"), edtAfdrukdatum);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget *TVerwNotaDlg::buildCollectionPage()
{
    auto *page = new QWidget(this);
    edtIncOmschrijving = textEdit(QStringLiteral("OmschrijvingSLE"), 32, page);
    // The processing date defaults to a week ahead; the SEPA page does the same for its collection
    // date.
    edtVerwerkdatum = newDateEdit(Today().addDays(7), page);
    edtVerwerkdatum->setObjectName(QStringLiteral("GewVerwDatumME"));
    auto *folderBox = new QGroupBox(QStringLiteral("Bestand uitvoeren naar"), page);
    // Read-only; it is changed only through chooseCollectionFolder, which refuses the program's
    // own folder.
    edtIncMap = new QLineEdit(collectionFolder(), folderBox);
    edtIncMap->setObjectName(QStringLiteral("ExportFileSLE"));
    edtIncMap->setReadOnly(true);
    btnIncMap = new QPushButton(QStringLiteral("..."), folderBox);
    btnIncMap->setObjectName(QStringLiteral("btnIncMap"));
    auto *folderRow = new QHBoxLayout(folderBox);
    folderRow->addWidget(edtIncMap, 1);
    folderRow->addWidget(btnIncMap);
    connect(btnIncMap, &QPushButton::clicked, this, &TVerwNotaDlg::chooseCollectionFolder);
    connect(edtIncMap, &QLineEdit::textChanged, this, &TVerwNotaDlg::updateEnabling);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Omschrijving"), edtIncOmschrijving);
    form->addRow(QStringLiteral("De gewenste verwerkingsdatum is"), edtVerwerkdatum);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(folderBox);
    layout->addStretch();
    return page;
}

QWidget *TVerwNotaDlg::buildSepaCollectionPage()
{
    auto *page = new QWidget(this);
    // At most 140 characters. runSepaCollection trims it, and updateEnabling keeps OK off while it
    // is blank.
    edtSepaOmschrijving = textEdit(QStringLiteral("edtSepaOmschrijving"), 140, page);
    edtSepaOmschrijving->setToolTip(QStringLiteral("De tekst op het afschrift van de leden, voor de omschrijving "
                                                   "van de nota"));
    edtSepaDatum = newDateEdit(Today().addDays(7), page);
    edtSepaDatum->setObjectName(QStringLiteral("edtSepaDatum"));
    auto *folderBox = new QGroupBox(QStringLiteral("Bestand uitvoeren naar"), page);
    // The "IncSepa" path is used when it is set, otherwise the "IncClieop" path. collectionFolder
    // reads the chosen setting again and applies its own empty and backslash fallback.
    QString folder = SysVars().GetString(QStringLiteral("Paden"), QStringLiteral("IncSepa"), QString()).trimmed();
    edtSepaMap = new QLineEdit(
        collectionFolder(folder.isEmpty() ? QStringLiteral("IncClieop") : QStringLiteral("IncSepa")), folderBox);
    edtSepaMap->setObjectName(QStringLiteral("edtSepaMap"));
    edtSepaMap->setReadOnly(true);
    btnSepaMap = new QPushButton(QStringLiteral("..."), folderBox);
    btnSepaMap->setObjectName(QStringLiteral("btnSepaMap"));
    auto *folderRow = new QHBoxLayout(folderBox);
    folderRow->addWidget(edtSepaMap, 1);
    folderRow->addWidget(btnSepaMap);
    connect(btnSepaMap, &QPushButton::clicked, this, [this] { chooseFolder(edtSepaMap); });
    connect(edtSepaMap, &QLineEdit::textChanged, this, &TVerwNotaDlg::updateEnabling);
    connect(edtSepaOmschrijving, &QLineEdit::textChanged, this, &TVerwNotaDlg::updateEnabling);
    auto *note = new QLabel(QStringLiteral("Een bestand in het formaat pain.008 voor de bank. Leden zonder IBAN of "
                                           "machtiging worden niet opgenomen en na afloop met de reden genoemd."),
                            page);
    note->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Omschrijving"), edtSepaOmschrijving);
    form->addRow(QStringLiteral("De gewenste incassodatum is"), edtSepaDatum);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addWidget(folderBox);
    layout->addWidget(note);
    layout->addStretch();
    return page;
}

QWidget *TVerwNotaDlg::buildReceiptsPage()
{
    auto *page = new QWidget(this);
    edtWegens = textEdit(QStringLiteral("edtWegens"), 40, page);
    cmbKwitantieveld = new QComboBox(page);
    cmbKwitantieveld->setObjectName(QStringLiteral("cmbKwitantieveld"));
    fillMemberFields(cmbKwitantieveld);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Wegens"), edtWegens);
    form->addRow(QStringLiteral("Op de kwitantie af te drukken veld"), cmbKwitantieveld);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(form);
    layout->addStretch();
    return page;
}

QWidget *TVerwNotaDlg::buildLettersPage()
{
    auto *page = new QWidget(this);
    memFactuur = new QPlainTextEdit(page);
    memFactuur->setObjectName(QStringLiteral("memFactuur"));
    // The event filter saves the letter text on focus loss; the line limit here is
    // MaxInvoiceLetterLines.
    memFactuur->installEventFilter(this);
    connect(memFactuur, &QPlainTextEdit::textChanged, this, [this] { limitLines(memFactuur, MaxInvoiceLetterLines); });
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(new QLabel(QStringLiteral("Tekst op notafacturen"), page));
    layout->addWidget(memFactuur, 1);
    return page;
}

ProcessingPage TVerwNotaDlg::page() const
{
    // Valid because the stack order matches ProcessingPage order.
    return ProcessingPage(pages->currentIndex());
}

void TVerwNotaDlg::setPage(ProcessingPage page)
{
    // The tab change goes through showPage, so a refused collection tab is refused here too.
    tabBar->setCurrentIndex(tabOf(page));
}

void TVerwNotaDlg::showPage(int index)
{
    // The tab index maps to a page through tabOrder, e.g. tab 3 shows Receipts, which is stack
    // index 2.
    const ProcessingPage target = tabOrder[size_t(index)];
    // The ClieOp collection tab needs a club collection account. Without one, the stored message
    // is shown and the tab bar returns to the tab of the page still in the stack. Signals are
    // blocked so this handler does not run again.
    if (target == ProcessingPage::Collection &&
        SysVars().GetClubData(TQrxSysteemVar::ClubItem::CollectionAccount).trimmed().isEmpty()) {
        ShowStoredMessage(QStringLiteral("NoRekNrInc"));
        const QSignalBlocker blocker(tabBar);
        tabBar->setCurrentIndex(tabOf(page()));
        return;
    }
    pages->setCurrentIndex(int(target));
    setWindowTitle(withoutAmpersand(pageCaptions[int(target)]));
    updateEnabling();
}

void TVerwNotaDlg::updateEnabling()
{
    const ProcessingPage current = page();
    const bool cards = current == ProcessingPage::Acceptgiro;
    const bool collection = current == ProcessingPage::Collection || current == ProcessingPage::SepaCollection;
    // Donation amounts and export exist only on the acceptgiro page. Any other page switches back
    // to invoices and screen output, and each change can re-enter this method through its toggled
    // signal.
    if (!cards && rbDonatie->isChecked())
        rbNotas->setChecked(true);
    if (!cards && rbExport->isChecked())
        rbScherm->setChecked(true);
    const bool donation = rbDonatie->isChecked();
    const bool exporting = rbExport->isChecked();
    cbKix->setEnabled(cards);
    cbHerinnering->setEnabled(cards);
    rbDonatie->setEnabled(cards);
    cbCombinatie->setEnabled(cards);
    memCombinatie->setEnabled(cards);
    btnVergroot->setEnabled(cards);
    // Both collection pages write files, so they have no output choice and no test page.
    grpUitvoer->setEnabled(!collection);
    rbExport->setEnabled(cards);
    grpExport->setEnabled(cards && exporting);
    grpExportbestand->setEnabled(cards && exporting);
    cbProefpagina->setEnabled(!collection && !exporting);
    cbVerwerkingslijst->setEnabled(current != ProcessingPage::InvoiceLetters);
    // Strip and first card text apply only to donation cards. The invoice selection applies to
    // everything except donations.
    edtStrook->setEnabled(donation);
    edtKaart1->setEnabled(donation);
    grpNotaselectie->setEnabled(!donation);
    // OK needs a target: an export file when exporting cards, a folder and description for SEPA,
    // and a folder for ClieOp. Screen or printer output on the other pages always enables it.
    bool ok = true;
    if (cards)
        ok = !(exporting && edtExportbestand->text().trimmed().isEmpty());
    else if (current == ProcessingPage::SepaCollection)
        ok = !edtSepaMap->text().trimmed().isEmpty() && !edtSepaOmschrijving->text().trimmed().isEmpty();
    else if (collection)
        ok = !edtIncMap->text().trimmed().isEmpty();
    btnOK->setEnabled(ok);
}

void TVerwNotaDlg::chooseMembers()
{
    // The stored selection and its label change only when the picker is confirmed.
    if (picker->Choose(SelectionKind::Members)) {
        memberSelection = picker->result(SelectionKind::Members);
        hasMemberSelection = true;
        lblLedenselectie->setText(memberSelection.description);
    }
}

void TVerwNotaDlg::chooseInvoices()
{
    if (picker->Choose(SelectionKind::Invoices)) {
        invoiceSelection = picker->result(SelectionKind::Invoices);
        lblNotaselectie->setText(invoiceSelection.description);
    }
}

void TVerwNotaDlg::chooseExportFile()
{
    // Defaults to CSV (index 1) when no format is checked. For XML the filter ends in "(*.xml)";
    // its last four characters are "xml)" and the first three of those give the suffix "xml".
    int chosen = 1;
    for (int i = 0; i < 4; ++i)
        if (rbFormaat[size_t(i)]->isChecked())
            chosen = i;
    QFileDialog dialog(this, QStringLiteral("Exportbestand"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(exportFilters[chosen]);
    dialog.setDefaultSuffix(exportFilters[chosen].right(4).left(3));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        edtExportbestand->setText(dialog.selectedFiles().constFirst());
}

void TVerwNotaDlg::chooseCollectionFolder()
{
    chooseFolder(edtIncMap);
}

void TVerwNotaDlg::chooseFolder(QLineEdit *edit)
{
    // Browsing starts in the current folder when it exists, otherwise in the home folder.
    const QString start = QDir(edit->text()).exists() ? edit->text() : QDir::homePath();
    QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Selecteer een pad"), start);
    if (folder.isEmpty())
        return;
    // The program's own folder is refused with a stored message and leaves the edit unchanged.
    if (QDir(folder) == QDir(QCoreApplication::applicationDirPath())) {
        ShowStoredMessage(QStringLiteral("NoExePath"));
        return;
    }
    // The edit changes only when CheckDirectory accepts the folder; its textChanged then
    // re-evaluates OK.
    if (CheckDirectory(folder, false))
        edit->setText(folder);
}

void TVerwNotaDlg::loadCombinationText()
{
    // The file follows the amount choice, donation text or combination text. loadedCombination
    // records what was read, so unchanged text is not rewritten.
    combinationFile = rbDonatie->isChecked() ? DonationTextFile : CombinationTextFile;
    const QSignalBlocker blocker(memCombinatie);
    loadedCombination = ReadFormText(combinationFile);
    memCombinatie->setPlainText(loadedCombination);
}

void TVerwNotaDlg::saveCombinationText()
{
    const QString text = memCombinatie->toPlainText();
    if (text == loadedCombination)
        return;
    QString error;
    if (!WriteFormText(combinationFile, text, &error))
        Prompter::current().warning(error);
    // Even after a failed write the text counts as loaded, so the same text is neither written nor
    // warned about again.
    loadedCombination = text;
}

void TVerwNotaDlg::saveLetterText()
{
    const QString text = memFactuur->toPlainText();
    if (text == loadedLetter)
        return;
    QString error;
    if (!WriteFormText(InvoiceLetterTextFile, text, &error))
        Prompter::current().warning(error);
    loadedLetter = text;
}

bool TVerwNotaDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == memCombinatie)
            saveCombinationText();
        else if (watched == memFactuur)
            saveLetterText();
    }
    // The event is never consumed, so focus handling continues normally.
    return QDialog::eventFilter(watched, event);
}

void TVerwNotaDlg::limitLines(QPlainTextEdit *memo, int maximum)
{
    // Counts text blocks, so a trailing newline already counts as one more line.
    if (memo->document()->blockCount() <= maximum)
        return;
    // Blocked so the shortened setPlainText does not call this method again. With maximum 4 and
    // six lines, the first four are kept and the cursor goes to the end of what remains.
    const QSignalBlocker blocker(memo);
    Prompter::current().information(QStringLiteral("Maximum aantal regels is %1.").arg(maximum));
    QStringList lines = memo->toPlainText().split(u'\n');
    while (lines.size() > maximum)
        lines.removeLast();
    memo->setPlainText(lines.join(u'\n'));
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::End);
    memo->setTextCursor(cursor);
}

void TVerwNotaDlg::restoreTexts()
{
    const TQrxSysteemVar &vars = SysVars();
    const QString category = QStringLiteral("OlaTeksten");
    edtStrook->setText(vars.GetString(category, QStringLiteral("Strook"), QString()));
    edtKaart1->setText(vars.GetString(category, QStringLiteral("Kaart1"), QString()));
    edtKaart2->setText(vars.GetString(category, QStringLiteral("Kaart2"), QString()));
    // The stored index is used only when it points at an existing item. A missing value (-1) or an
    // out-of-range one selects the empty item 0.
    const int field = vars.GetInteger(category, QStringLiteral("Veld"), -1);
    cmbKaartveld->setCurrentIndex(field >= 0 && field < cmbKaartveld->count() ? field : 0);
}

void TVerwNotaDlg::storeTexts()
{
    TQrxSysteemVar &vars = SysVars();
    const QString category = QStringLiteral("OlaTeksten");
    vars.SetString(category, QStringLiteral("Strook"), edtStrook->text());
    vars.SetString(category, QStringLiteral("Kaart1"), edtKaart1->text());
    vars.SetString(category, QStringLiteral("Kaart2"), edtKaart2->text());
    // Stores the combo index; restoreTexts reads it back against the field list it then has.
    vars.SetInteger(category, QStringLiteral("Veld"), cmbKaartveld->currentIndex());
}

QString TVerwNotaDlg::chosenField(const QComboBox *combo) const
{
    // Item 0 is the empty choice and gives an empty field; any other item gives the field name
    // held in its data.
    return combo->currentIndex() > 0 ? combo->currentData().toString() : QString();
}

GatherOptions TVerwNotaDlg::gatherOptions() const
{
    GatherOptions options;
    options.page = page();
    options.donation = rbDonatie->isChecked();
    // Without a member selection, options.members keeps its default; only the description is
    // passed in every case.
    if (hasMemberSelection)
        options.members = memberSelection;
    options.membersDescription = memberSelection.description;
    // Donations ignore the invoice selection, whose group updateEnabling also disables for them.
    options.invoiceCondition = options.donation ? QString() : invoiceSelection.condition;
    if (options.page == ProcessingPage::Acceptgiro)
        options.freeField = chosenField(cmbKaartveld);
    else if (options.page == ProcessingPage::Receipts)
        options.freeField = chosenField(cmbKwitantieveld);
    // Members are ordered by the last member sort stored under "Index".
    options.memberOrder =
        SysVars().GetString(QStringLiteral("Index"), QStringLiteral("LAATSTELEDENSORTERING"), QString());
    return options;
}

bool TVerwNotaDlg::print(PrintJob &job)
{
    // A set pdfFileName sends every job to that PDF; otherwise the output choice decides between
    // printer and screen.
    if (!pdfFileName.isEmpty())
        return ExecutePrintJob(job, PrintDestination::Pdf, this, pdfFileName);
    return ExecutePrintJob(job, rbPrinter->isChecked() ? PrintDestination::Printer : PrintDestination::Screen, this);
}

bool TVerwNotaDlg::printRows(const QList<CollectionRow> &printed, bool testPage)
{
    Q_UNUSED(testPage);
    const ProcessingPage current = page();
    // Receipts get their own job. Every other page builds acceptgiro options, used alone or inside
    // combined forms.
    if (current == ProcessingPage::Receipts) {
        ReceiptOptions options;
        options.reason = edtWegens->text();
        options.clubName = clubName();
        options.clubLine = SysVars().GetClubData(TQrxSysteemVar::ClubItem::Place);
        ReceiptJob job(PaymentFormRows(printed), options);
        return print(job);
    }
    AcceptgiroOptions giro;
    giro.text1 = edtStrook->text();
    giro.text2 = edtKaart1->text();
    giro.text3 = edtKaart2->text();
    giro.printDate = edtAfdrukdatum->date();
    giro.dateText = edtAfdrukdatum->date().toString(QStringLiteral("dd-MM-yyyy"));
    giro.withKix = cbKix->isChecked();
    giro.reminders = cbHerinnering->isChecked();
    const QString memo =
        current == ProcessingPage::InvoiceLetters ? memFactuur->toPlainText() : memCombinatie->toPlainText();
    // Invoice letters always use combined forms. Cards use them only when the combination box is
    // on and its text is not blank, so cards with the box on but an empty text print as plain
    // acceptgiros.
    const bool combined =
        current == ProcessingPage::InvoiceLetters || (cbCombinatie->isChecked() && !memo.trimmed().isEmpty());
    if (!combined) {
        AcceptgiroJob job(PaymentFormRows(printed), giro);
        return print(job);
    }
    QString error;
    // Combined forms read more data per row from the database; if that read fails, printing stops
    // with the error.
    const std::optional<QList<CombinedFormRow>> forms =
        CombinedFormRows(*Connection::defaultConnection(), printed, &error);
    if (!forms) {
        Prompter::current().warning(error);
        return false;
    }
    CombinedFormOptions options;
    options.clubName = clubName();
    // A blank memo gives no free text; otherwise there is one entry per line.
    if (!memo.trimmed().isEmpty())
        options.freeText = memo.split(u'\n');
    options.giro = giro;
    options.letters = current == ProcessingPage::InvoiceLetters;
    if (options.letters)
        options.title = QStringLiteral("Notafacturen");
    CombinedFormJob job(*forms, options);
    return print(job);
}

void TVerwNotaDlg::printProcessingList()
{
    // Skipped when unchecked or disabled, so invoice-letter runs never print it.
    if (!cbVerwerkingslijst->isChecked() || !cbVerwerkingslijst->isEnabled())
        return;
    if (page() == ProcessingPage::Acceptgiro)
        ShowInformation(
            QStringLiteral("Afdrukken"),
            QStringLiteral("Er zal een verwerkingslijst worden afgedrukt\rZet het juiste papier in de printer"));
    // The list layout is a stored system list named after the page; if it cannot be read, only a
    // warning is shown.
    const QString name = ProcessingListName(page());
    QString error;
    const std::optional<QList<ListColumnDefinition>> columns =
        ReadSystemList(*Connection::defaultConnection(), name, &error);
    if (!columns) {
        Prompter::current().warning(error);
        return;
    }
    // Built from the rows member, so callers must fill rows with what was processed before calling
    // this.
    const std::unique_ptr<TablePrintData> data = ProcessingListData(rows);
    ListJobOptions options;
    options.title = name;
    options.clubName = clubName();
    options.selectionText = memberSelection.description;
    ListJob job(*columns, *data, options);
    if (!pdfFileName.isEmpty()) {
        QString listFile = pdfFileName;
        // The list goes beside the PDF: "run.pdf" becomes "run-verwerkingslijst.pdf", and a name
        // without ".pdf" just gets the suffix appended.
        listFile.insert(listFile.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive) ? listFile.size() - 4
                                                                                      : listFile.size(),
                        QStringLiteral("-verwerkingslijst"));
        ExecutePrintJob(job, PrintDestination::Pdf, this, listFile);
        return;
    }
    // Without a PDF target the list goes to the printer, even when the run itself was shown on
    // screen.
    ExecutePrintJob(job, PrintDestination::Printer, this);
}

std::optional<qint64> TVerwNotaDlg::askStartNumber(bool exporting)
{
    TUserDlg dialog(this);
    // The suggested start number is NextPaymentReference().
    auto *question = dialog.addPage<TBetalingskenmerkPage>(exporting, NextPaymentReference());
    if (!dialog.execPage(question))
        return std::nullopt;
    // The start is checked again against the row count, and any non-empty message refuses it.
    const QString range = ReferenceRangeError(question->number(), int(rows.size()));
    if (!range.isEmpty()) {
        Prompter::current().warning(range);
        return std::nullopt;
    }
    return question->number();
}

bool TVerwNotaDlg::process(qint64 firstReference)
{
    // Settings are reread, so changes made since the dialog opened are used.
    bookkeeping.LeesBoekhoudInstellingen();
    const BookkeepingSettings &settings = bookkeeping.Settings();
    // With bookkeeping on, a missing Debiteuren account stops processing before anything is
    // written.
    if (settings.bookkeepingOn && settings.account(StandardAccount::Debiteuren).isEmpty()) {
        ShowStoredMessage(QStringLiteral("RekNrFout"), QStringLiteral("Debiteuren"));
        return false;
    }
    ProcessOptions options;
    options.page = page();
    options.donation = rbDonatie->isChecked();
    options.stripText = edtStrook->text();
    options.printDate = edtAfdrukdatum->date();
    options.firstReference = firstReference;
    const ProcessResult result =
        ProcessCollectionRows(*Connection::defaultConnection(), settings, rows, options, progress);
    if (!result.ok) {
        Prompter::current().warning(result.error);
        return false;
    }
    // Items that were not found are reported one by one, but they do not fail the run.
    for (const QString &missing : result.notFound)
        ShowStoredMessage(QStringLiteral("NotFound"), missing);
    // An open invoice dataset is refreshed and invoicesChanged is emitted so open views show the
    // new state; changed members are refreshed too.
    if (bookkeeping.Nota.isOpen())
        bookkeeping.Nota.refresh();
    emit bookkeeping.invoicesChanged();
    members.RefreshMutatieLeden();
    return true;
}

void TVerwNotaDlg::showNothingFound()
{
    ShowInformation(QStringLiteral("Niets gevonden"),
                    QStringLiteral("Geen enkele nota voldoet aan de opgegeven\rselectievoorwaarden.\rHeeft u "
                                   "wel nota's aangemaakt en hierbij\rde juiste betaalperiodes en "
                                   "betaalwijze\raangevinkt?"));
}

int TVerwNotaDlg::outputAcceptgiros()
{
    // Cards are printed or previewed before anything is processed.
    if (!printRows(rows, false))
        return 0;
    // A screen preview returns the count without processing, so nothing is numbered or booked.
    if (!rbPrinter->isChecked())
        return int(rows.size());
    // After printing to paper the start number is asked for. Cancelling leaves the invoices
    // unprocessed.
    const std::optional<qint64> start = askStartNumber(false);
    if (!start)
        return 0;
    // Rows are numbered from the start, then shown in TKenmerkDlg for checking. Its numbers
    // replace the assigned ones before processing.
    NumberCollectionRows(rows, *start);
    TKenmerkDlg cards(CollectionRowDisplays(rows), this);
    if (cards.exec() != QDialog::Accepted)
        return 0;
    SetCollectionRowNumbers(rows, cards.numbers());
    if (!process(*start))
        return 0;
    printProcessingList();
    return int(rows.size());
}

int TVerwNotaDlg::exportAcceptgiros()
{
    // Without a start number every card would carry reference 0, which a
    // receipt cannot tell apart: nothing is exported then.
    const std::optional<qint64> start = askStartNumber(true);
    if (!start)
        return 0;
    NumberCollectionRows(rows, *start);
    // Same default as chooseExportFile: CSV when no format is checked.
    int format = 1;
    for (int i = 0; i < 4; ++i)
        if (rbFormaat[size_t(i)]->isChecked())
            format = i;
    const ExportResult written =
        ExportCollectionRows(rows, edtExportbestand->text(), exportFormats[size_t(format)], progress);
    if (!written.ok()) {
        Prompter::current().warning(written.error.isEmpty() ? QStringLiteral("Het bestand kon niet worden geschreven.")
                                                            : written.error);
        return 0;
    }
    ShowInformation(memberSelection.description,
                    QStringLiteral("Aantal ge\u00ebxporteerde records: %1").arg(written.rows));
    // A partial file is not processed: if 48 of 50 cards are written, the method returns 0 and no
    // invoice is processed.
    if (written.rows != rows.size()) {
        Prompter::current().warning(QStringLiteral("Er zijn %1 van de %2 kaarten geschreven; de nota's zijn niet "
                                                   "verwerkt.")
                                        .arg(written.rows)
                                        .arg(rows.size()));
        return 0;
    }
    if (!process(*start))
        return 0;
    printProcessingList();
    return written.rows;
}

int TVerwNotaDlg::outputReceipts()
{
    if (!printRows(rows, false))
        return 0;
    // A screen preview is not processed, as with cards.
    if (!rbPrinter->isChecked())
        return int(rows.size());
    // The processing list is printed from the gathered rows before processing, which uses
    // reference 0 because receipts carry none.
    printProcessingList();
    return process(0) ? int(rows.size()) : 0;
}

std::optional<TVerwNotaDlg::ConfirmedCollection> TVerwNotaDlg::confirmCollection(bool requireAccount, int *stopped)
{
    *stopped = 0;
    CollectionRowsRequest gather;
    gather.requireAccount = requireAccount;
    // Empty filters are left out of the request.
    if (hasMemberSelection)
        gather.members = memberSelection;
    if (!invoiceSelection.condition.trimmed().isEmpty())
        gather.invoices = invoiceSelection;
    ConfirmedCollection confirmed;
    confirmed.gathered = GatherCollectionRows(*Connection::defaultConnection(), members, gather, progress);
    const CollectionRowsResult &gathered = confirmed.gathered;
    if (!gathered.ok) {
        Prompter::current().warning(gathered.error);
        return std::nullopt;
    }
    if (gathered.cancelled)
        return std::nullopt;
    if (gathered.rows.isEmpty()) {
        showNothingFound();
        return std::nullopt;
    }
    // The user confirms the count and total before any file is written.
    if (!AskConfirmation(QStringLiteral("Gevonden posten: %1\rTotaalbedrag: %2\rDoorgaan")
                             .arg(gathered.rows.size())
                             .arg(gathered.total.toDisplayString())))
        return std::nullopt;
    // A nonzero TestProductieInc means a production file. Otherwise a test file is made, but only
    // after a second confirmation.
    confirmed.production = SysVars().GetInteger(QStringLiteral("Diversen"), QStringLiteral("TestProductieInc"), 0) != 0;
    if (!confirmed.production &&
        !AskConfirmation(QStringLiteral("Er zal een testbestand worden aangemaakt. Wilt u doorgaan"))) {
        *stopped = -1;
        return std::nullopt;
    }
    return confirmed;
}

int TVerwNotaDlg::runCollection()
{
    int stopped = 0;
    const std::optional<ConfirmedCollection> confirmed = confirmCollection(true, &stopped);
    // The 0 or -1 from confirmCollection goes straight back to run.
    if (!confirmed)
        return stopped;
    const CollectionRowsResult &gathered = confirmed->gathered;
    const bool production = confirmed->production;
    ClieOpFileRequest request;
    request.kind = ClieOpKind::Collection;
    request.rows = gathered.rows;
    request.directory = edtIncMap->text();
    // The principal account is the club's collection account, which showPage requires before this
    // page can be shown.
    request.principalAccount = SysVars().GetClubData(TQrxSysteemVar::ClubItem::CollectionAccount).trimmed();
    request.description = edtIncOmschrijving->text();
    request.processingDate = edtVerwerkdatum->date();
    request.production = production;
    const CollectionRunResult result = RunCollection(*Connection::defaultConnection(), request, progress);
    if (!result.ok) {
        Prompter::current().warning(result.error);
        return 0;
    }
    // rows is rebuilt from every gathered row so the processing list and run's total cover the
    // whole file.
    rows.clear();
    for (const ClieOpRow &row : gathered.rows)
        rows << rowOfClieOp(row);
    printProcessingList();
    // Member changes are refreshed only for production files.
    if (production)
        members.RefreshMutatieLeden();
    return result.file.transactions;
}

int TVerwNotaDlg::runSepaCollection()
{
    // Cleared on each run so only this run's left-out items are listed.
    sepaNietOpgenomen.clear();
    int stopped = 0;
    const std::optional<ConfirmedCollection> confirmed = confirmCollection(false, &stopped);
    if (!confirmed)
        return stopped;
    const CollectionRowsResult &gathered = confirmed->gathered;
    const bool production = confirmed->production;
    SepaCollectionRequest request;
    request.rows = gathered.rows;
    request.directory = edtSepaMap->text();
    request.description = edtSepaOmschrijving->text().trimmed();
    request.collectionDate = edtSepaDatum->date();
    request.production = production;
    const SepaCollectionRunResult result = RunSepaCollection(*Connection::defaultConnection(), request, progress);
    for (const SepaSkippedItem &item : result.leftOut)
        sepaNietOpgenomen << QStringLiteral("%1, nota %2: %3").arg(item.label, item.reference, item.reason);
    // At most 20 items are listed, followed by "..." when there are more. With 23 left out, the
    // heading shows 23, followed by twenty lines and a final "...".
    const QString leftOut = sepaNietOpgenomen.isEmpty()
                                ? QString()
                                : QStringLiteral("Niet opgenomen (%1):\r%2")
                                      .arg(sepaNietOpgenomen.size())
                                      .arg(QStringList(sepaNietOpgenomen.mid(0, 20)).join(u'\r') +
                                           (sepaNietOpgenomen.size() > 20 ? QStringLiteral("\r...") : QString()));
    // A failed run still reports the left-out items after the error.
    if (!result.ok) {
        Prompter::current().warning(leftOut.isEmpty() ? result.error : result.error + u'\r' + leftOut);
        return 0;
    }
    if (!leftOut.isEmpty())
        ShowInformation(windowTitle(), leftOut);
    rows.clear();
    // Only rows included in the file go into rows, looked up by index in the gathered rows, so the
    // list and total leave out skipped members.
    for (const int index : result.file.included)
        rows << rowOfClieOp(gathered.rows.at(index));
    printProcessingList();
    if (production)
        members.RefreshMutatieLeden();
    return result.file.count;
}

void TVerwNotaDlg::run()
{
    const ProcessingPage current = page();
    const BookkeepingSettings &settings = bookkeeping.Settings();
    // The test page counts only where it is enabled, so never on collection pages and never when
    // exporting.
    const bool testPage = cbProefpagina->isEnabled() && cbProefpagina->isChecked();
    // Only informational: invoice letters are never booked, so the run continues.
    if (settings.bookkeepingOn && current == ProcessingPage::InvoiceLetters && !rbScherm->isChecked() && !testPage)
        ShowInformation(QStringLiteral("Notafacturen"),
                        QStringLiteral("Deze optie heeft geen invloed op de boekhouding.\rDe nota's worden pas "
                                       "geboekt als ze worden verwerkt\rbij acceptgiro's, incasso of kwitanties."));
    // With bookkeeping on, donation cards need a donation account.
    if (settings.bookkeepingOn && rbDonatie->isChecked() &&
        settings.account(StandardAccount::Donatie).trimmed().isEmpty()) {
        ShowStoredMessage(QStringLiteral("NoDonReknr"));
        return;
    }
    if (!EnoughDiskSpace(*Connection::defaultConnection())) {
        ShowStoredMessage(QStringLiteral("NoSpace"), QStringLiteral("de harddisk"));
        return;
    }
    // A test page prints rows from TestCollectionRows, processes nothing and leaves the dialog
    // open.
    if (testPage && current != ProcessingPage::Collection) {
        printRows(TestCollectionRows(rbDonatie->isChecked()), true);
        return;
    }

    int count = 0;
    // total and rows are reset on each run, because every step below reads or fills them.
    total = Money();
    rows.clear();
    if (current == ProcessingPage::Collection || current == ProcessingPage::SepaCollection) {
        count = current == ProcessingPage::Collection ? runCollection() : runSepaCollection();
        // -1 (a declined test file) returns with the dialog open. 0 still reaches the summary
        // check and closes the dialog.
        if (count < 0)
            return;
        if (count > 0) {
            // Collection totals are summed from rows, which the runners refilled with the rows
            // actually in the file.
            for (const CollectionRow &row : std::as_const(rows))
                total += row.bedrag;
        }
    } else {
        const GatherResult gathered =
            GatherProcessingRows(members, *Connection::defaultConnection(), gatherOptions(), progress);
        if (!gathered.ok) {
            Prompter::current().warning(gathered.error);
            return;
        }
        if (gathered.cancelled)
            return;
        if (gathered.rows.isEmpty()) {
            showNothingFound();
            return;
        }
        if (!AskConfirmation(QStringLiteral("Gevonden posten: %1\rTotaalbedrag: %2\rDoorgaan")
                                 .arg(gathered.rows.size())
                                 .arg(gathered.total.toDisplayString())))
            return;
        rows = gathered.rows;
        total = gathered.total;
        // Cards are exported or printed and receipts are printed, each possibly processed. Invoice
        // letters are only printed and never processed.
        if (current == ProcessingPage::Acceptgiro)
            count = rbExport->isChecked() ? exportAcceptgiros() : outputAcceptgiros();
        else if (current == ProcessingPage::Receipts)
            count = outputReceipts();
        else
            count = printRows(rows, false) ? int(rows.size()) : 0;
        if (rbScherm->isChecked())
            return; // the preview leaves the dialog open
    }
    // The summary appears only when something was produced, but the dialog closes either way.
    if (count > 0)
        ShowInformation(windowTitle(),
                        QStringLiteral("Aantal posten: %1\rTotaalbedrag: %2").arg(count).arg(total.toDisplayString()));
    accept();
}
