/*
 * Implements the member card, an MDI child that shows one row of the member dataset through
 * bindings from fields to controls. From it the user can add a member, change one, cancel a
 * membership or delete a history record. The constructor repairs stored data when so configured,
 * builds the layout, fills the code lists and loads the card behind a progress bar. loadCard
 * reopens the dataset in active or history mode and resets the find bar, caption and panels.
 * Dataset signals then drive showRecord and updateButtons, which keep the controls and buttons in
 * step with the current row and edit state. Edits start in startEdit and end in Opslaan or
 * Annuleren; closing asks about unsaved changes and closes the member list along with the card.
 */
#include "LedenScherm.h"
#include "LedenSchermSupport.h"

#include "AccountHolderPages.h"
#include "FindMemberOrder.h"
#include "FraFind.h"
#include "GroepenDlg.h"
#include "LedenBrowseCommands.h"
#include "MandatePage.h"
#include "data/ui/DBCodeComboBox.h"
#include "data/ui/DBMultiSelect.h"
#include "members/IndexSpecs.h"

#include "MemoDlg.h"

#include "core/CommandManager.h"
#include "core/DmToegang.h"
#include "core/HelpFiles.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/FormPlace.h"
#include "core/ui/MainForm.h"
#include "core/ui/ProgressDlg.h"
#include "data/ClientDataset.h"
#include "members/CardData.h"
#include "members/CardRules.h"
#include "members/DmLeden.h"
#include "members/FederationSchemaElements.h"
#include "members/MemberCardRules.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/FederationSchema.h"
#include "shared/IniSettings.h"
#include "shared/MemberRules.h"
#include "shared/Messages.h"
#include "shared/Procedures.h"
#include "shared/Progress.h"
#include "shared/Prompter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The open card: set by the constructor, cleared by the destructor or closeEvent; instance() hands
// it to the command handlers.
TLedenScherm *openCard = nullptr;

} // namespace

using namespace MemberCardSupport;

TLedenScherm::TLedenScherm(TdmLeden &data, QWidget *parent)
    : QWidget(parent)
    , data(data)
{
    openCard = this;
    setObjectName(QStringLiteral("TLedenScherm"));
    setProperty("helpContext", HelpContext::MemberCard);
    setAttribute(Qt::WA_DeleteOnClose);
    // Read once here; updateButtons passes it to CountryEditable to decide whether the country
    // field can be edited.
    postcodeCheck = SysVars().PostcodeCheckOn();
    // The stored data is repaired before the card reads it.
    if (SysVars().GetBool(QStringLiteral("AutoControle"), QStringLiteral("Leden"), true) && MainForm() &&
        MainForm()->commands().hasHandler(QStringLiteral("ActRepareerLeden")))
        MainForm()->commands().execute(QStringLiteral("ActRepareerLeden"));
    // Five steps are counted (layout, code lists, loading, placement, buttons), matching the five
    // step() calls below.
    Progress *progress = MainForm() ? MainForm()->progressDialog() : nullptr;
    const auto step = [progress] {
        if (progress)
            progress->Step();
    };
    if (progress)
        progress->Start(QStringLiteral("Bestanden openen: "), false, 5, false);
    // The federation's registration schema gives the federation fields their choices.
    if (!LoadFederationSchemaElements(data))
        Prompter::current().warning(MissingRegistrationSchemaText());
    buildLayout();
    step();
    fillCodeLists();
    step();
    // Starts in active mode; loadCard sets the mode from the history flag again after closing the
    // dataset.
    data.SetHistoryMode(false);
    loadCard();
    step();
    auto *placement = new TFormPlace(this);
    // Whether the window placement is remembered follows the Diversen/Ledenscherm setting, off
    // when absent.
    placement->setRemember(SysVars().GetBool(QStringLiteral("Diversen"), QStringLiteral("Ledenscherm"), false));
    step();
    updateButtons();
    step();
    if (progress)
        progress->Finish();
    // A row change redraws the controls only outside editing, so values typed into an edited row
    // are not overwritten; the buttons follow in both cases.
    connect(&members(), &ClientDataset::currentChanged, this, [this] {
        if (!isEditing())
            showRecord();
        updateButtons();
    });
    connect(&members(), &ClientDataset::stateChanged, this, [this] { updateButtons(); });
}

TLedenScherm::~TLedenScherm()
{
    // Only clears the pointer when it still refers to this card, so a card registered later stays
    // known.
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
    return members().isEditing();
}

// --- Loading and showing ---------------------------------------------------------

void TLedenScherm::loadCard()
{
    if (MainForm())
        MainForm()->BuildMenu(history ? MenuBarKind::MemberHistory : MenuBarKind::MemberCard);
    // A row still in edit is saved first; if the save is refused its changes are cancelled so the
    // dataset can be closed.
    if (isEditing() && !data.SaveMemberChange(members()).saved())
        members().cancel();
    members().close();
    // The mode is set between closing and reopening, so the dataset reopens in the mode the
    // history flag chooses.
    data.SetHistoryMode(history);
    data.OpenMemberDataset(members());
    setUpFindBar();
    // Only in active mode is the UseGroepen setting refreshed from whether groups exist; in both
    // modes that setting decides whether the group panel shows.
    if (!history)
        SysVars().SetBool(QStringLiteral("Diversen"), QStringLiteral("UseGroepen"),
                          GroupsExist(*Connection::defaultConnection()));
    grpGroepen->setVisible(SysVars().GetBool(QStringLiteral("Diversen"), QStringLiteral("UseGroepen"), false));
    // setCaption appends the find bar's order description, giving for example "Ledenscherm
    // (Actief) - Volgorde: " followed by the order.
    captionMode = history ? QStringLiteral("Ledenscherm (Historie) - Volgorde: ")
                          : QStringLiteral("Ledenscherm (Actief) - Volgorde: ");
    setCaption();
    layoutPanels();
    members().first();
    setEditable(false);
    // The federation member check shows in history, or in active mode when the club's settings say
    // it is a federation member.
    chkBondslid->setVisible(history || Ini().vereniging.bondsLid);
    showRecord();
    updateButtons();
}

void TLedenScherm::setUpFindBar()
{
    // The four find orders are name, member number, postcode and the free order; only the free
    // order can be unique, as FreeMemberOrderUnique reports, and index 3 gets the caption "Eigen
    // volgorde".
    fraFind->Setup(&members(),
                   {QStringLiteral("NAAM"), QStringLiteral("LIDNR"), QStringLiteral("POSTCODE"), FreeMemberOrder()},
                   {false, false, false, FreeMemberOrderUnique()});
    fraFind->SetOrderCaption(3, QStringLiteral("Eigen volgorde"));
    // loadCard runs this on every mode switch, so the flag keeps the order signal from being
    // connected more than once.
    if (!findBarConnected) {
        connect(fraFind, &TfraFind::orderChosen, this,
                [](int item) { SelectMemberOrder(item, MemberOrderRequest::FindBar); });
        findBarConnected = true;
    }
    // The callback given to the card support resets the caption and redraws the current row.
    SetMemberCardFindBar(fraFind, [this] {
        setCaption();
        showRecord();
    });
}

void TLedenScherm::setCaption()
{
    setWindowTitle(captionMode + fraFind->OrderDescription());
}

void TLedenScherm::showBinding(const Binding &binding)
{
    // Puts the current row's value for one binding into its control according to the binding kind.
    const QVariant value = members().value(binding.field);
    switch (binding.kind) {
    case Kind::Edit:
        static_cast<TDBEdit *>(binding.control)->showField();
        break;
    case Kind::Combo: // these show their field themselves
    case Kind::Multi:
        break;
    case Kind::Check:
        static_cast<QCheckBox *>(binding.control)->setChecked(isSet(value));
        break;
    case Kind::Head:
        static_cast<QCheckBox *>(binding.control)->setChecked(IsMainResidentFlag(value));
        break;
    case Kind::YesNo: {
        auto *check = static_cast<QCheckBox *>(binding.control);
        const QString text = value.toString().trimmed();
        // A yes/no check compares the trimmed value with its yesValue and noValue properties; any
        // other value shows as partially checked.
        check->setCheckState(text == check->property("yesValue").toString()  ? Qt::Checked
                             : text == check->property("noValue").toString() ? Qt::Unchecked
                                                                             : Qt::PartiallyChecked);
        break;
    }
    case Kind::Radio: {
        const QString code = value.toString().trimmed();
        // An exclusive group cannot have all buttons unchecked, so exclusivity is lifted while
        // setting them; a code that matches no button leaves every button unchecked.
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
    // Marks that the controls are being filled from the row rather than by the user.
    showingRecord = true;
    for (const Binding &binding : std::as_const(bindings))
        showBinding(binding);
    showingRecord = false;
    // The derived parts follow the bound controls: federation panel, contribution, groups and
    // buttons.
    updateFederationGroup();
    updateContribution();
    reloadGroups();
    updateButtons();
}

void TLedenScherm::editGroups()
{
    const qint64 recordId = members().value(QStringLiteral("RECORD_ID")).toLongLong();
    // When EditMemberGroups returns false the card is left as it is; otherwise the groups are
    // reloaded and the contribution and buttons are recalculated.
    if (!TGroepenDlg::EditMemberGroups(data, recordId,
                                       data.MemberDisplayName(MemberNameStyle::InitialsFirst, &members()), this))
        return;
    reloadGroups();
    updateContribution();
    updateButtons();
}

void TLedenScherm::showGroupDetails()
{
    // The group row selected in the member's group list chooses the details to show; the dialog
    // opens only when ShowGroupDetails accepts that code.
    const QString code = data.GroepenPerLid.value(QStringLiteral("GROEPSCODE")).toString();
    TGroepenDlg dialog(data, this);
    if (dialog.ShowGroupDetails(code))
        dialog.exec();
}

void TLedenScherm::reloadGroups()
{
    // A hidden group panel needs no rows, so the query is skipped when groups are not used.
    if (grpGroepen->isHidden())
        return;
    // The group query is rerun with the current member's RECORD_ID as its only parameter.
    data.GroepenPerLid.setQuery(data.GroepenPerLid.queryText(), {members().value(QStringLiteral("RECORD_ID"))});
    data.GroepenPerLid.open();
}

void TLedenScherm::updateContribution()
{
    const CardContribution contribution =
        CardContributionFor(*Connection::defaultConnection(), data, members(), history);
    // When the contribution is not to be shown, all three labels are cleared; otherwise they read
    // "Contributie is:", the amount, and "per " with the lower-cased period name.
    const bool visible = contribution.shown;
    lblContributieIs->setText(visible ? QStringLiteral("Contributie is:") : QString());
    lblContributie->setText(visible ? contribution.amount.toDisplayString() : QString());
    lblPeriode->setText(visible ? QStringLiteral("per ") + contribution.periodName.toLower() : QString());
}

QStringList TLedenScherm::contributionTexts() const
{
    return {lblContributieIs->text(), lblContributie->text(), lblPeriode->text()};
}

void TLedenScherm::updateFederationGroup()
{
    // Visibility, enablement, status text and field display of the federation panel all come from
    // FederationPanelFor, based on the row, the member check, the mode and editing.
    const FederationPanelState panel = FederationPanelFor(members(), chkBondslid->isChecked(), history, isEditing());
    grpBond->setVisible(panel.visible);
    grpBond->setEnabled(panel.enabled);
    lblBondsstatus->setText(panel.statusText);
    btnBondsstatus->setVisible(panel.showDetails);
    // The federation field area shows only when it holds a widget, there are panel controls and
    // the data has federation columns.
    if (sbBond->widget())
        sbBond->setVisible(panel.fieldsShown && !panelControls.isEmpty() && data.HasFederationColumns());
    // The three cleaning checks are ticked again every time they show, so unticking one lasts only
    // until the next update.
    for (QCheckBox *check : {chkNaamSchonen, chkAdresSchonen, chkMatchen}) {
        check->setVisible(panel.cleaning);
        if (panel.cleaning)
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
    // Without an access module every right counts as granted.
    return !access || access->HasRight(category);
}

void TLedenScherm::updateButtons()
{
    ClientDataset &rows = members();
    const bool editing = isEditing();
    const bool browsing = rows.isOpen() && !editing;
    const bool filled = rows.isOpen() && !rows.isEmpty();
    // A locked card offers no adding and no navigation.
    const bool locked = isLocked();
    btnToevoegen->setEnabled(browsing && !history && !locked && hasRight(QStringLiteral("Leden toevoegen")));
    btnWijzigen->setEnabled(browsing && filled && hasRight(QStringLiteral("Leden wijzigen")));
    // In history the delete button needs the history delete right and an enabled change button; in
    // active mode it cancels a membership and needs the delete right.
    btnOpzeggen->setEnabled(browsing && filled &&
                            (history ? hasRight(QStringLiteral("Historie verwijderen")) && btnWijzigen->isEnabled()
                                     : hasRight(QStringLiteral("Leden verwijderen"))));
    for (QPushButton *button : std::as_const(navigator))
        button->setEnabled(browsing && filled && !locked && hasRight(QStringLiteral("Lidkaart")));
    // The memo stays reachable for a shown member or a row being added, whether or not the card is
    // editing.
    btnMemo->setEnabled((filled || rows.state() == DatasetState::Insert) && hasRight(QStringLiteral("Leden Memo")));
    btnDetails->setEnabled(browsing && data.GroepenPerLid.isOpen() && !data.GroepenPerLid.isEmpty());
    btnWijzigGroepen->setEnabled(editing && !history && hasRight(QStringLiteral("Leden wijzigen")));
    // The list and the invoice list follow browsing, a member to show and
    // their commands' rights; the invoice list also needs its window.
    btnLijst->setEnabled(browsing && filled && hasRight(QStringLiteral("Leden Lijst")));
    btnNotas->setEnabled(browsing && filled && hasRight(QStringLiteral("Leden Nota")) && MainForm() &&
                         MainForm()->commands().hasHandler(QStringLiteral("CreateVensterNotas")));
    // A memo that is not blank turns the memo button into a red "!".
    const bool hasMemo = filled && !IsBlank(rows.value(QStringLiteral("MEMO")));
    btnMemo->setText(hasMemo ? QStringLiteral("!") : QStringLiteral("Memo"));
    btnMemo->setStyleSheet(hasMemo ? QStringLiteral("color: red; font-family: Arial; font-size: 14pt;") : QString());
    // The counter shows the 1-based position over the count, e.g. the third of 40 members gives
    // "3/40", with " *" added when GEWIJZIGD is set; an empty or closed dataset shows 0 before the
    // slash.
    QString counter = QStringLiteral("%1/%2").arg(filled ? rows.position() + 1 : 0).arg(rows.recordCount());
    if (filled && rows.value(QStringLiteral("GEWIJZIGD")).toInt() != 0)
        counter += QStringLiteral(" *");
    lblTeller->setText(counter);
    edLand->setEnabled(CountryEditable(editing, postcodeCheck, edPostcode->text(), rows.value(field("LAND"))));
    // While a history record is edited, the federation member check and the financial, group and
    // payment panels are disabled.
    const bool historyEdit = history && editing;
    for (QWidget *widget : {static_cast<QWidget *>(chkBondslid), static_cast<QWidget *>(grpFinancieel),
                            static_cast<QWidget *>(grpGroepen), static_cast<QWidget *>(grpBetaling)})
        widget->setEnabled(!historyEdit);
    // Restore applies only to an existing row in Edit, not to a new row in Insert.
    btnHerstel->setEnabled(rows.state() == DatasetState::Edit);
    fraFind->setEnabled(!editing);
    saveButtons->setVisible(editing);
    // chkHoofdbew is only available in edit while chkMedebew is ticked.
    chkHoofdbew->setEnabled(editing && chkMedebew->isChecked());
    edOpzegdatum->setEnabled(!history);
}

void TLedenScherm::setEditable(bool editable)
{
    for (const Binding &binding : std::as_const(bindings)) {
        // A control with the alwaysReadOnly property stays read-only even when the card is
        // editable.
        const bool readOnly = !editable || binding.control->property("alwaysReadOnly").toBool();
        if (auto *edit = qobject_cast<QLineEdit *>(binding.control))
            edit->setReadOnly(readOnly);
        else if (auto *combo = qobject_cast<TDBCodeComboBox *>(binding.control))
            combo->setReadOnly(readOnly);
        else if (auto *list = qobject_cast<TDBMultiSelect *>(binding.control)) {
            list->setReadOnly(readOnly);
            // The multi-select's change button sits in the same parent and follows its read-only
            // state.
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

// --- Buttons ------------------------------------------------------------------------------

void TLedenScherm::untickUndecidedFederationChecks()
{
    // Federation checks shown as undecided become plain unchecked, so each one starts the edit as
    // a yes or no.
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
    // A federation change that has not been processed only warns: after confirming, the user can
    // still edit.
    if (FederationChangePending(rows) &&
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
    // No adding in history, during an edit, on a closed dataset, or when insert fails;
    // StartNewCardMember prepares the new row before it is shown.
    if (history || isEditing() || !rows.isOpen() || !rows.insert())
        return false;
    StartNewCardMember(rows);
    showRecord();
    startEdit();
    return true;
}

bool TLedenScherm::Opzeggen()
{
    ClientDataset &rows = members();
    if (!rows.isOpen() || rows.isEmpty() || isEditing())
        return false;
    // In history this deletes the record after confirmation; in active mode it cancels the
    // membership by editing the row.
    if (history) {
        if (!Prompter::current().confirm(QStringLiteral("Weet u zeker dat u dit historie record wil verwijderen?")))
            return false;
        const bool removed = rows.remove();
        showRecord();
        return removed;
    }
    // Wijzigen puts the row in edit, including its federation warning; only after that does
    // CancelCardMembership change the row.
    if (!Wijzigen())
        return false;
    CancelCardMembership(rows);
    // Only the bindings and the federation panel are redrawn, not the whole record, and the edit
    // stays open with the cancellation date focused.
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
    return PassThroughFor(chkNaamSchonen->isChecked(), chkAdresSchonen->isChecked(), chkMatchen->isChecked());
}

bool TLedenScherm::Opslaan()
{
    ClientDataset &rows = members();
    // writeControls copies the control values into the row first; if that fails nothing is saved.
    if (!isEditing() || !writeControls())
        return false;
    MemberChangeOptions options;
    options.passThrough = passThrough();
    // completingFederationData makes the save count as a modification, next to the pass-through
    // choices for name, address and matching.
    options.countsAsModified = completingFederationData;
    const MemberChangeResult result = data.SaveMemberChange(rows, options);
    // On a refused save the row stays in edit and focus moves to the field the result names.
    if (!result.saved()) {
        // The rules may have put a value right (a free member number).
        showingRecord = true;
        for (const Binding &binding : std::as_const(bindings))
            showBinding(binding);
        showingRecord = false;
        if (QWidget *widget = control(result.focusField))
            widget->setFocus();
        return false;
    }
    finishSave();
    return true;
}

void TLedenScherm::finishSave()
{
    // Reset after every save or cancel, so the flag does not carry over to the next edit.
    data.SetWriteHeadAsUserChoice(false);
    setEditable(false);
    showRecord();
    // A card locked to one member closes once its member is saved.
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
    // Cancelling and editing again discards the typed changes while keeping the card in edit; the
    // record id is read before the cancel, and a locked card keeps it as its member.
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

void TLedenScherm::showMemo()
{
    ClientDataset &rows = members();
    // Nothing happens on a closed dataset, or on an empty one that is not adding a row.
    if (!rows.isOpen() || (rows.isEmpty() && rows.state() != DatasetState::Insert))
        return;
    const bool editing = isEditing();
    TMemoDlg dialog(data.MemberDisplayName(MemberNameStyle::InitialsFirst, &rows), rows.value(field("MEMO")).toString(),
                    editing, this);
    dialog.exec();
    // The memo is written back only in edit and only when the text differs, so just viewing it
    // leaves the row unchanged.
    if (editing && dialog.text() != rows.value(field("MEMO")).toString())
        rows.setValue(field("MEMO"), dialog.text());
    updateButtons();
}

void TLedenScherm::first()
{
    // Navigation is ignored while a row is being edited.
    if (!isEditing())
        members().first();
}

void TLedenScherm::prior()
{
    if (!isEditing())
        members().prior();
}

void TLedenScherm::next()
{
    if (!isEditing())
        members().next();
}

void TLedenScherm::last()
{
    if (!isEditing())
        members().last();
}

void TLedenScherm::SwitchHistory()
{
    // The mode cannot switch during an edit; loadCard reopens everything in the other mode.
    if (isEditing())
        return;
    history = !history;
    loadCard();
}

void TLedenScherm::reloadMembers()
{
    // Refreshing is skipped during an edit, so typed values stay.
    if (members().isOpen() && !isEditing())
        members().refresh();
}

bool TLedenScherm::ShowMember(qint64 recordId)
{
    // If the member is no longer found, a warning is shown and false returned.
    if (!members().locate(field("RECORD_ID"), {recordId})) {
        Prompter::current().warning(QStringLiteral("Dit lid komt niet meer voor!"));
        return false;
    }
    // From here the card is tied to this member: the find bar's field box is disabled and the main
    // menus are locked to one member.
    lockedRecordId = recordId;
    fraFind->fieldNameBox()->setEnabled(false);
    if (MainForm())
        MainForm()->LockMenusToOneMember(true);
    showRecord();
    return true;
}

void TLedenScherm::afwijkendAdres()
{
    // In edit, the BGNUMMER control is written to the row first; if that write fails the dialog
    // does not open.
    if (isEditing() && !writeBinding(*bindingOf(control(field("BGNUMMER"))), true))
        return;
    EditDeviatingAddress(data, this);
}

void TLedenScherm::teNaamstelling()
{
    if (isEditing() && !writeBinding(*bindingOf(control(field("BGNUMMER"))), true))
        return;
    // When the dialog clears a status and no edit is open, the card is redrawn to show it.
    if (EditAccountHolderName(data, this).statusCleared && !isEditing())
        showRecord();
}

void TLedenScherm::machtiging()
{
    EditMandate(*Connection::defaultConnection(), members().value(field("RECORD_ID")).toLongLong(), this);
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
        // A row still in edit after the answer is cancelled, so the dataset can be closed below.
        if (isEditing())
            members().cancel();
    }
    // The list shows the card's members: it goes with the card.
    if (!CloseMemberList()) {
        // A member list that keeps an unsaved row keeps the card open too.
        event->ignore();
        return;
    }
    // The card's datasets are closed, active mode is restored, the menus of a locked card are
    // unlocked and the main menu comes back.
    members().close();
    data.TeNaam.close();
    data.AfwAdres.close();
    data.SetHistoryMode(false);
    if (MainForm()) {
        if (isLocked())
            MainForm()->LockMenusToOneMember(false);
        MainForm()->BuildMenu(MenuBarKind::Main);
    }
    // Cleared here already, so commands stop reaching a card that is closing.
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
        // A second request activates the existing card's window instead of opening another one.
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
    // The normal size is fitted to the screen before the window opens maximized.
    ResizeWithinScreen(window, 980, 720);
    window->showMaximized();
}

// Registers a command that runs on the open card and does nothing when no card is open.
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
        // Closing through the sub-window also removes the MDI frame.
        if (auto *window = qobject_cast<QMdiSubWindow *>(card.parentWidget()))
            window->close();
        else
            card.close();
    });
    onCard(commands, "actCreateHistorieLedenSchermExecute", [](TLedenScherm &card) { card.SwitchHistory(); });
    onCard(commands, "actLidkaartEersteLid", [](TLedenScherm &card) { card.first(); });
    onCard(commands, "actLidkaartVorigeLid", [](TLedenScherm &card) { card.prior(); });
    onCard(commands, "actLidkaartVolgendLid", [](TLedenScherm &card) { card.next(); });
    onCard(commands, "actLidkaartLaatsteLid", [](TLedenScherm &card) { card.last(); });
    onCard(commands, "actLidkaartToevoegen", [](TLedenScherm &card) { card.Toevoegen(); });
    onCard(commands, "actLidkaartWijzigen", [](TLedenScherm &card) { card.Wijzigen(); });
    onCard(commands, "actLidkaartOpzeggen", [](TLedenScherm &card) { card.Opzeggen(); });
    // In history the card's delete button removes the history record.
    onCard(commands, "actHistorieVerwijderen", [](TLedenScherm &card) {
        // In active mode this command does nothing.
        if (card.isHistory())
            card.Opzeggen();
    });
    onCard(commands, "actLidkaartMemo", [](TLedenScherm &card) { card.showMemo(); });
}
