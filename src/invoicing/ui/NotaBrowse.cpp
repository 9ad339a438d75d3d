/*
 * Shows the invoices of the member that is current in the members' MutatieLeden dataset, and
 * follows that record as it moves. The lines of the current invoice appear in a second grid that
 * the Details button shows or hides. A file-level pointer tracks the open browse:
 * ToggleInvoiceList closes that one if it exists, and otherwise creates one in an MDI area or as a
 * top-level window. The constructor opens the Nota and NotaRegels datasets and connects their
 * signals to followMember, followInvoice and updateState. The destructor removes the filters and
 * closes both datasets. Each button handler checks its button's enabled state again, calls the
 * bookkeeping operation, then refreshes the state.
 */
#include "NotaBrowse.h"

#include "bookkeeping/DmBoekhouding.h"
#include "bookkeeping/ui/InvoicePages.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/FormPlace.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DatasetGridLink.h"
#include "data/ui/DatasetNavigator.h"
#include "invoicing/InvoiceList.h"
#include "members/DmLeden.h"
#include "members/MemberRecordRules.h"
#include "shared/Messages.h"
#include "shared/Money.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that
// instance. TNotaBrowse::instance() returns it.
TNotaBrowse *openBrowse = nullptr;

// Text before the first '|' becomes the tooltip and the rest becomes the status tip, so
// "Stoppen|Scherm sluiten" gives "Stoppen" and "Scherm sluiten". A hint without '|' is used whole
// for both.
void setHint(QWidget *widget, const QString &hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    widget->setToolTip(bar < 0 ? hint : hint.left(bar));
    widget->setStatusTip(bar < 0 ? hint : hint.mid(bar + 1));
}

QString text(const ClientDataset &rows, const char *name)
{
    return rows.value(QString::fromLatin1(name)).toString().trimmed();
}

QString amountText(const QVariant &value)
{
    return DbAmount(value).toDisplayString();
}

// Each grid selects one whole row at a time and is read-only. Its row height is the font height
// plus 6 pixels.
QTableView *makeGrid(DatasetTableModel *model, QWidget *parent, const QString &name)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    new DatasetGridLink(grid, model);
    return grid;
}

} // namespace

TNotasVerwijderenPage::TNotasVerwijderenPage(const QString &memberName, QWidget *parent)
    : TUserDlgPage(QStringLiteral("Verwijderen van nota's"), 0, parent)
{
    grpKeuze = new QGroupBox(QStringLiteral("Nota's van ") + memberName, this);
    rbBetaald = new QRadioButton(QStringLiteral("&Betaalde nota's"), grpKeuze);
    rbBetaald->setObjectName(QStringLiteral("rbBetaald"));
    rbAlle = new QRadioButton(QStringLiteral("&Alle nota's"), grpKeuze);
    rbAlle->setObjectName(QStringLiteral("rbAlle"));
    // "Betaalde nota's" is the default, so allInvoices() is true only when the user explicitly
    // picks "Alle nota's".
    rbBetaald->setChecked(true);
    auto *choices = new QVBoxLayout(grpKeuze);
    choices->addWidget(rbBetaald);
    choices->addWidget(rbAlle);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpKeuze);
}

bool TNotasVerwijderenPage::allInvoices() const
{
    return rbAlle->isChecked();
}

TNotaBrowse *TNotaBrowse::instance()
{
    return openBrowse;
}

TNotaBrowse::TNotaBrowse(TdmBoekhouding &bookkeeping, TdmLeden &members, QWidget *parent)
    : QWidget(parent)
    , bookkeeping(bookkeeping)
    , members(members)
{
    setObjectName(QStringLiteral("NotaBrowse"));
    setWindowTitle(QStringLiteral("Nota's"));
    // Registers this window as the open browse before anything else, so instance() finds it from
    // here on.
    openBrowse = this;
    // Called before Settings() is read for the hidden columns below.
    bookkeeping.LeesBoekhoudInstellingen();

    QStyle *look = style();
    auto *bar = new QHBoxLayout;
    // makeButton uses the part of the hint before '|' as the button text.
    btnToevoegen =
        makeButton(QStringLiteral("btnToevoegen"), QStringLiteral("Toevoegen|Handmatig toevoegen van een nota"));
    btnVerwijderen =
        makeButton(QStringLiteral("btnVerwijderen"), QStringLiteral("Verwijderen|De geselecteerde nota verwijderen"));
    btnCollectief = makeButton(QStringLiteral("btnCollectief"),
                               QStringLiteral("Collectief verwijderen|Alle nota's van het huidige lid verwijderen"));
    btnDetails = makeButton(
        QStringLiteral("btnDetails"),
        QStringLiteral("Details|Toon de afzonderlijke notaregels die getotaliseerd zijn bij de hoofdbewoner"));
    btnDetails->setCheckable(true);
    btnBetalen = makeButton(QStringLiteral("btnBetalen"),
                            QStringLiteral("Betalen|Betalen van een vordering (ook middels dubbelklik)"));
    btnStorneren = makeButton(QStringLiteral("btnStorneren"), QStringLiteral("Storneren|Een betaling ongedaan maken"));
    btnStoppen = makeButton(QStringLiteral("btnStoppen"), QStringLiteral("Stoppen|Scherm sluiten"));
    for (QToolButton *button :
         {btnToevoegen, btnVerwijderen, btnCollectief, btnDetails, btnBetalen, btnStorneren, btnStoppen})
        bar->addWidget(button);
    bar->addSpacing(12);
    // The lambda looks up bookkeeping.Nota each time it is called, so the navigator always works
    // on this window's invoice dataset.
    navigator = AddDatasetNavigator(bar, this, [this] { return &this->bookkeeping.Nota; });
    bar->addStretch();
    Q_UNUSED(look);

    lblTotaal = new QLabel(this);
    lblTotaal->setObjectName(QStringLiteral("lblTotaal"));

    notaModel = new DatasetTableModel(&bookkeeping.Nota, this);
    notaModel->setReadOnly(true);
    regelModel = new DatasetTableModel(&bookkeeping.NotaRegels, this);
    regelModel->setReadOnly(true);
    grdNota = makeGrid(notaModel, this, QStringLiteral("grdNota"));
    grdRegels = makeGrid(regelModel, this, QStringLiteral("grdRegels"));
    // Starts hidden. The checkable Details button shows and hides this grid through its toggled
    // signal.
    grdRegels->hide();
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(grdNota);
    split->addWidget(grdRegels);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(lblTotaal);
    layout->addWidget(split, 1);

    // The GEBOEKT field is described as a boolean "Geboekt" column of width 7, and invoices are
    // ordered by NOTADATUM. Both are set before the datasets are opened.
    FieldInfo booked;
    booked.name = QStringLiteral("GEBOEKT");
    booked.displayLabel = QStringLiteral("Geboekt");
    booked.displayWidth = 7;
    booked.boolean = true;
    bookkeeping.Nota.setFieldInfo(booked);
    bookkeeping.Nota.setIndexFieldNames(QStringLiteral("NOTADATUM"));
    // A failed open only warns the user. The window is still built, and followInvoice does nothing
    // while the lines dataset is closed.
    if (!bookkeeping.Nota.isOpen() && !bookkeeping.Nota.open())
        Prompter::current().warning(QStringLiteral("De nota's konden niet worden gelezen.\n") +
                                    bookkeeping.Nota.lastError());
    if (!bookkeeping.NotaRegels.isOpen() && !bookkeeping.NotaRegels.open())
        Prompter::current().warning(QStringLiteral("De notaregels konden niet worden gelezen.\n") +
                                    bookkeeping.NotaRegels.lastError());
    // Which invoice columns are hidden depends on whether bookkeeping and VAT are on. A name the
    // model does not know gives -1 and is skipped.
    const QStringList hidden = HiddenInvoiceColumns(bookkeeping.Settings().bookkeepingOn, SysVars().VatOn());
    for (const QString &name : hidden) {
        const int column = notaModel->columnOf(name);
        if (column >= 0)
            grdNota->setColumnHidden(column, true);
    }
    // Internal key columns are hidden in both grids and skipped the same way when missing.
    for (const char *internal : {"LID_RECID", "FILE_ID", "NOTA_RECID", "VERNR", "NETGEPRINT"}) {
        const int column = notaModel->columnOf(QString::fromLatin1(internal));
        if (column >= 0)
            grdNota->setColumnHidden(column, true);
    }
    for (const char *internal : {"NOTA_RECID", "REFVELD", "LID_RECID", "VERNR", "NOTAREG_ID"}) {
        const int column = regelModel->columnOf(QString::fromLatin1(internal));
        if (column >= 0)
            grdRegels->setColumnHidden(column, true);
    }

    connect(btnToevoegen, &QToolButton::clicked, this, &TNotaBrowse::addInvoice);
    connect(btnVerwijderen, &QToolButton::clicked, this, &TNotaBrowse::deleteInvoice);
    connect(btnCollectief, &QToolButton::clicked, this, &TNotaBrowse::deleteCollectively);
    connect(btnBetalen, &QToolButton::clicked, this, &TNotaBrowse::payInvoice);
    connect(btnStorneren, &QToolButton::clicked, this, &TNotaBrowse::reversePayment);
    connect(btnDetails, &QToolButton::toggled, grdRegels, &QWidget::setVisible);
    connect(btnStoppen, &QToolButton::clicked, this, [this] { parentWidget() ? parentWidget()->close() : close(); });
    // A double-click pays only when the pay button is enabled, so it follows the same rules as the
    // button.
    connect(grdNota, &QTableView::doubleClicked, this, [this] {
        if (btnBetalen->isEnabled())
            payInvoice();
    });
    // Both a move to another invoice and a reset of the invoice dataset filter the lines again and
    // refresh the buttons and the total.
    connect(&bookkeeping.Nota, &ClientDataset::currentChanged, this, [this] {
        followInvoice();
        updateState();
    });
    connect(&bookkeeping.Nota, &ClientDataset::resetDone, this, [this] {
        followInvoice();
        updateState();
    });
    connect(&members.MutatieLeden, &ClientDataset::currentChanged, this, [this] {
        // Re-follows only when the record id actually changed, so a signal for the same member
        // does not jump back to that member's first invoice.
        if (memberRecordId() != shownMember)
            followMember();
    });
    connect(&members.MutatieLeden, &ClientDataset::resetDone, this, &TNotaBrowse::followMember);
    connect(&bookkeeping, &TdmBoekhouding::invoicesChanged, this, &TNotaBrowse::updateState);

    auto *placement = new TFormPlace(this);
    placement->setRemember(SysVars().GetBool(QStringLiteral("Diversen"), QStringLiteral("Nota's"), false));
    resize(522, 300);
    // Applied last, once every widget and connection exists, so the first filter and state come
    // from the current member.
    followMember();
}

// Undoes what the constructor set up on the shared datasets: the member filter, the line filter,
// their open state and the NOTADATUM ordering.
TNotaBrowse::~TNotaBrowse()
{
    if (openBrowse == this)
        openBrowse = nullptr;
    bookkeeping.FilterNotaOnMember(QString());
    bookkeeping.NotaRegels.setFiltered(false);
    bookkeeping.Nota.close();
    bookkeeping.NotaRegels.close();
    bookkeeping.Nota.setIndexFieldNames(QString());
}

QToolButton *TNotaBrowse::makeButton(const QString &name, const QString &hint)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(hint.left(hint.indexOf(u'|')));
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHint(button, hint);
    return button;
}

// Returns an empty id when the member dataset is closed or empty; the callers read an empty id as
// no member shown.
QString TNotaBrowse::memberRecordId() const
{
    const ClientDataset &card = members.MutatieLeden;
    if (!card.isOpen() || card.isEmpty())
        return QString();
    return card.value(QStringLiteral("RECORD_ID")).toString().trimmed();
}

QString TNotaBrowse::memberName() const
{
    const ClientDataset &card = members.MutatieLeden;
    if (!card.isOpen() || card.isEmpty())
        return QString();
    return MemberDisplayName(MemberNameStyle::SurnameFirst, text(card, "NAAM"), text(card, "VOORLETTERS"),
                             text(card, "TUSSENVOEGSEL"));
}

// Applies the member filter, moves to the first invoice that passes it, filters the lines for that
// invoice and refreshes the state. Column widths are fitted to the new rows.
void TNotaBrowse::followMember()
{
    shownMember = memberRecordId();
    // Nothing shown for no member: a filter no invoice passes.
    bookkeeping.FilterNotaOnMember(shownMember.isEmpty() ? QStringLiteral("-") : shownMember);
    bookkeeping.Nota.first();
    followInvoice();
    updateState();
    grdNota->resizeColumnsToContents();
}

// An empty id is passed to InvoiceLinesFilter when there is no current invoice.
void TNotaBrowse::followInvoice()
{
    ClientDataset &lines = bookkeeping.NotaRegels;
    if (!lines.isOpen())
        return;
    const ClientDataset &invoices = bookkeeping.Nota;
    const QString id = invoices.isOpen() && !invoices.isEmpty() ? text(invoices, "NOTA_RECID") : QString();
    lines.setFilter(InvoiceLinesFilter(id));
    lines.setFiltered(true);
}

// Builds the title from the member's name including the title field and copies it to the MDI
// frame, which shows its own title.
void TNotaBrowse::updateState()
{
    const ClientDataset &card = members.MutatieLeden;
    const QString name =
        card.isOpen() && !card.isEmpty()
            ? MemberDisplayName(MemberNameStyle::WithTitle, text(card, "NAAM"), text(card, "VOORLETTERS"),
                                text(card, "TUSSENVOEGSEL"), text(card, "TITEL"))
            : QString();
    setWindowTitle(QStringLiteral("Nota's van ") + name);
    if (auto *window = qobject_cast<QMdiSubWindow *>(parentWidget()))
        window->setWindowTitle(windowTitle());
    // The open total is zero when no member is shown.
    const Money open = shownMember.isEmpty() ? Money() : bookkeeping.OpenTotalOfMember(shownMember);
    lblTotaal->setText(QStringLiteral("Totaal openstaand bedrag ") + open.toDisplayString());

    const ClientDataset &invoices = bookkeeping.Nota;
    // An invoice counts as the member's own only when its LID_RECID equals the shown member. Every
    // button that works on the current invoice requires this, and none of them is enabled in
    // history mode.
    const bool ownInvoice = !shownMember.isEmpty() && invoices.isOpen() && !invoices.isEmpty() &&
                            text(invoices, "LID_RECID") == shownMember;
    const bool history = members.HistoryMode();
    btnToevoegen->setEnabled(!history && !shownMember.isEmpty());
    for (QToolButton *button : {btnVerwijderen, btnCollectief, btnBetalen, btnStorneren})
        button->setEnabled(!history && ownInvoice);
}

// Does nothing without a member. Otherwise the manual invoice dialog is opened for the current
// member, and the state is refreshed afterwards.
void TNotaBrowse::addInvoice()
{
    if (shownMember.isEmpty())
        return;
    NieuweLosseNota(bookkeeping, members.MutatieLeden, this);
    updateState();
}

// The enabled check is repeated here, so the rules in updateState also hold when this is called
// directly. The confirmation lists the name, amount, open amount and description, separated by
// '\r'. A failed delete shows the stored message "NotaDelFt".
void TNotaBrowse::deleteInvoice()
{
    if (!btnVerwijderen->isEnabled() || !bookkeeping.MagNotaVerwijderen(true))
        return;
    const ClientDataset &invoice = bookkeeping.Nota;
    const QString question = QStringLiteral("Naam: ") + memberName() + u'\r' + QStringLiteral("Bedrag: ") +
                             amountText(invoice.value(QStringLiteral("NOTABEDR"))) + u'\r' +
                             QStringLiteral("Openstaand: ") + amountText(invoice.value(QStringLiteral("OPENSTAAND"))) +
                             u'\r' + QStringLiteral("Omschrijving: ") + text(invoice, "NOTAOMSCHR") + u'\r' +
                             QStringLiteral("Nota verwijderen");
    if (!AskConfirmation(question))
        return;
    if (!bookkeeping.VerwijderNota(memberName(), true))
        ShowStoredMessage(QStringLiteral("NotaDelFt"));
    updateState();
}

// Asks for paid or all invoices on a page titled with the member's name (initials first), then
// deletes through DeleteInvoicesOfMember. The datasets are refreshed and invoicesChanged is
// emitted before the outcome is reported, so other views are up to date even after a failure.
void TNotaBrowse::deleteCollectively()
{
    if (!btnCollectief->isEnabled())
        return;
    const ClientDataset &card = members.MutatieLeden;
    TUserDlg dialog(this);
    auto *page = dialog.addPage<TNotasVerwijderenPage>(MemberDisplayName(
        MemberNameStyle::InitialsFirst, text(card, "NAAM"), text(card, "VOORLETTERS"), text(card, "TUSSENVOEGSEL")));
    if (!dialog.execPage(page))
        return;
    bookkeeping.LeesBoekhoudInstellingen();
    const CollectiveDeleteResult result = DeleteInvoicesOfMember(
        *Connection::defaultConnection(), bookkeeping.Settings(), shownMember,
        page->allInvoices() ? CollectiveDeleteChoice::AllInvoices : CollectiveDeleteChoice::PaidInvoices, memberName());
    bookkeeping.Nota.refresh();
    emit bookkeeping.invoicesChanged();
    members.RefreshMutatieLeden();
    // A failure shows the error. Otherwise, if some invoices were refused, the message shows the
    // count and lists each refused one, for example "3 nota('s) verwijderd" followed by two lines.
    // A clean delete shows nothing.
    if (!result.ok)
        Prompter::current().warning(result.error);
    else if (!result.refused.isEmpty())
        Prompter::current().information(
            QStringLiteral("%1 nota('s) verwijderd. Deze nota's zijn gedeeltelijk betaald en zijn niet verwijderd:\r")
                .arg(result.deleted) +
            result.refused.join(u'\r'));
    // Re-applies the member filter and state after the refresh.
    followMember();
}

void TNotaBrowse::payInvoice()
{
    if (!btnBetalen->isEnabled())
        return;
    // A failed booking has shown its cause already (the bookkeeping module).
    BetaalNotaHandmatig(bookkeeping, memberName(), this);
    // The state is refreshed so the open total and the buttons reflect the payment.
    updateState();
}

// An invoice with a zero BETAALD amount gets the stored message "NotPaid" and no confirmation.
// Otherwise the user confirms the name, paid amount and description before the payment is
// reversed.
void TNotaBrowse::reversePayment()
{
    if (!btnStorneren->isEnabled())
        return;
    const ClientDataset &invoice = bookkeeping.Nota;
    const Money paid = DbAmount(invoice.value(QStringLiteral("BETAALD")));
    if (paid.isZero()) {
        ShowStoredMessage(QStringLiteral("NotPaid"));
        return;
    }
    const QString question = QStringLiteral("Naam: ") + memberName() + u'\r' + QStringLiteral("Betaald: ") +
                             paid.toDisplayString() + u'\r' + QStringLiteral("Omschrijving: ") +
                             text(invoice, "NOTAOMSCHR") + u'\r' + QStringLiteral("Betaling storneren");
    if (!AskConfirmation(question))
        return;
    bookkeeping.StorneerBetaling(memberName());
    updateState();
}

// Works as a toggle: if a browse is open, its MDI frame is closed, or the browse itself when there
// is no frame, and nothing is created. A new browse is created only when both data modules exist.
void ToggleInvoiceList(QWidget *mdiHost)
{
    if (TNotaBrowse *open = TNotaBrowse::instance()) {
        if (auto *window = qobject_cast<QMdiSubWindow *>(open->parentWidget()))
            window->close();
        else
            open->close();
        return;
    }
    TdmBoekhouding *bookkeeping = dmBoekhouding();
    TdmLeden *members = dmLeden();
    if (!bookkeeping || !members)
        return;
    auto *list = new TNotaBrowse(*bookkeeping, *members);
    // Uses the first QMdiArea found under mdiHost. Without a host or an area the browse becomes a
    // top-level window. In both cases WA_DeleteOnClose makes a close delete it, so the destructor
    // clears openBrowse and the next toggle opens a fresh browse.
    if (auto *area = mdiHost ? mdiHost->findChild<QMdiArea *>() : nullptr) {
        QMdiSubWindow *window = area->addSubWindow(list);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(522, 300);
        window->show();
    } else {
        list->setAttribute(Qt::WA_DeleteOnClose);
        list->show();
    }
}
