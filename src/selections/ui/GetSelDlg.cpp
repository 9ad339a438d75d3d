/*
 * A dialog that lists the stored selections of one kind, shows their condition texts, asks for the
 * values of prompted conditions and turns the choice into a SelectionResult that is kept per kind.
 * Choose reads the matching rows of the selection table, fills the combo sorted by description and
 * shows the first entry. showSelection lays out the labels and value edits; a focus-out filter
 * checks each value as the user leaves it; confirm resolves the selection with the typed answers.
 * manage opens the editor and then rereads the list. StandardSelection sets a result without
 * showing the dialog.
 */
#include "GetSelDlg.h"

#include "SelectieDlg.h"

#include "shared/ui/WidgetKit.h"
#include "data/ClientDataset.h"
#include "members/CodeTables.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/NumberRules.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TGetSelDlg::TGetSelDlg(ClientDataset &selectie, QWidget *parent)
    : QDialog(parent)
    , selectie(selectie)
{
    setObjectName(QStringLiteral("GetSelDlg"));
    setWindowTitle(QStringLiteral("Beschikbare selecties"));
    cmbSelecties = new QComboBox(this);
    cmbSelecties->setObjectName(QStringLiteral("cmbSelecties"));
    // activated is emitted only when the user picks an item, so the setCurrentIndex call inside
    // showSelection does not trigger this connection again.
    connect(cmbSelecties, &QComboBox::activated, this,
            [this](int index) { showSelection(cmbSelecties->itemText(index)); });

    auto *conditions = new QGridLayout;
    for (int n = 0; n < MaxConditions; ++n) {
        lblVoorwaarde[n] = new QLabel(this);
        lblVoorwaarde[n]->setObjectName(QStringLiteral("lblVoorwaarde%1").arg(n + 1));
        edtWaarde[n] = new QLineEdit(this);
        edtWaarde[n]->setObjectName(QStringLiteral("edtWaarde%1").arg(n + 1));
        // The dialog watches every value edit so that eventFilter can check its value when focus
        // leaves it.
        edtWaarde[n]->installEventFilter(this);
        conditions->addWidget(lblVoorwaarde[n], n, 0);
        conditions->addWidget(edtWaarde[n], n, 1);
    }
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), this);
    btnAnnuleren->setObjectName(QStringLiteral("btnAnnuleren"));
    btnBeheer = new QPushButton(QStringLiteral("&Beheer"), this);
    btnBeheer->setObjectName(QStringLiteral("btnBeheer"));
    connect(btnOK, &QPushButton::clicked, this, &TGetSelDlg::confirm);
    connect(btnAnnuleren, &QPushButton::clicked, this, [this] {
        // Disabling OK first makes any later confirm return at once.
        btnOK->setEnabled(false);
        reject();
    });
    connect(btnBeheer, &QPushButton::clicked, this, &TGetSelDlg::manage);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnBeheer);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnnuleren);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(cmbSelecties);
    layout->addLayout(conditions);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(520, 360);
    hidePrompts();
}

bool TGetSelDlg::Choose(SelectionKind kind)
{
    currentKind = kind;
    // The fields depend on the kind, so prompt classes and widths follow members or invoices.
    fields = SelectionFields(kind);
    hidePrompts();
    btnOK->setEnabled(false);
    readSelections();
    fillList();
    return exec() == QDialog::Accepted;
}

bool TGetSelDlg::StandardSelection(int number)
{
    Connection *connection = Connection::defaultConnection();
    if (!connection)
        return false;
    // The leading :: calls the free function, not this member. Its pair gives the result's kind
    // index and its value.
    const auto standard = ::StandardSelection(*connection, number);
    if (!standard)
        return false;
    results[int(standard->first)] = standard->second;
    return true;
}

void TGetSelDlg::readSelections()
{
    available.clear();
    // The table's open state, filter and filtered flag are saved and put back, so a caller's view
    // of the table survives. Only rows whose BESTAND matches the kind, that have a description and
    // that OfferedInPicker accepts are listed.
    const bool wasOpen = selectie.isOpen();
    const QString filter = selectie.filter();
    const bool filtered = selectie.isFiltered();
    // When the table cannot be opened, the list stays empty and OK stays disabled.
    if (!wasOpen && !selectie.open()) {
        Prompter::current().plain(QStringLiteral("De selecties konden niet worden gelezen.\n") + selectie.lastError());
        return;
    }
    selectie.setFiltered(false);
    const bool groupsInUse = GroupsInUse();
    for (int position = 0; position < selectie.recordCount(); ++position) {
        selectie.setPosition(position);
        if (selectie.value(QStringLiteral("BESTAND")).toString().trimmed() != KindFileName(currentKind))
            continue;
        const StoredSelection selection = SelectionFromRow(selectie);
        if (!selection.description.isEmpty() && OfferedInPicker(selection, groupsInUse))
            available << selection;
    }
    selectie.setFilter(filter);
    selectie.setFiltered(filtered);
    if (!wasOpen)
        selectie.close();
}

void TGetSelDlg::fillList()
{
    QStringList descriptions;
    for (const StoredSelection &selection : std::as_const(available))
        descriptions << selection.description;
    // Only the combo is sorted, and available keeps table order. showSelection therefore finds an
    // entry by its description, not by its combo index.
    descriptions.sort(Qt::CaseInsensitive);
    cmbSelecties->clear();
    cmbSelecties->addItems(descriptions);
    shown = -1;
    if (!descriptions.isEmpty()) {
        cmbSelecties->setCurrentIndex(0);
        showSelection(descriptions.first());
    }
}

void TGetSelDlg::hidePrompts()
{
    for (int n = 0; n < MaxConditions; ++n) {
        lblVoorwaarde[n]->setVisible(false);
        edtWaarde[n]->setVisible(false);
    }
}

void TGetSelDlg::preparePrompt(int n, const PromptField &prompt)
{
    QLineEdit *edit = edtWaarde[n];
    // The edits are reused across selections, so validator, mask and text are cleared first.
    // Otherwise a date mask would stay on a text prompt.
    edit->setValidator(nullptr);
    edit->setInputMask(QString());
    edit->clear();
    // A limit of 0 means no limit, which is given as 32767, the QLineEdit default.
    edit->setMaxLength(prompt.maxLength > 0 ? prompt.maxLength : 32767);
    if (prompt.mask == PromptField::Mask::Date)
        edit->setInputMask(QStringLiteral("99-99-9999;_"));
    if (prompt.upperCase)
        ForceUpperCase(edit, edit->maxLength());
}

bool TGetSelDlg::showSelection(const QString &description)
{
    hidePrompts();
    shown = -1;
    for (int i = 0; i < available.size(); ++i)
        if (available.at(i).description.compare(description.trimmed(), Qt::CaseInsensitive) == 0)
            shown = i;
    if (shown < 0) {
        btnOK->setEnabled(false);
        return false;
    }
    const StoredSelection &selection = available.at(shown);
    cmbSelecties->setCurrentIndex(cmbSelecties->findText(selection.description));
    QWidget *firstPrompt = nullptr;
    for (int n = 0; n < MaxConditions; ++n) {
        // Blank slots are skipped, so gaps are allowed. A condition without a prompt shows only
        // its label.
        if (selection.expressions[n].trimmed().isEmpty())
            continue;
        lblVoorwaarde[n]->setText(selection.texts[n]);
        lblVoorwaarde[n]->setVisible(true);
        if (selection.prompts[n].isEmpty())
            continue;
        prompts[n] = PromptFieldFor(selection.prompts[n], fields);
        preparePrompt(n, prompts[n]);
        edtWaarde[n]->setVisible(true);
        if (!firstPrompt)
            firstPrompt = edtWaarde[n];
    }
    btnOK->setEnabled(true);
    (firstPrompt ? firstPrompt : static_cast<QWidget *>(btnOK))->setFocus();
    return true;
}

bool TGetSelDlg::checkPrompt(int n)
{
    const PromptField &prompt = prompts[n];
    QString text = edtWaarde[n]->text();
    // A month must be 1 to 12. A blank number passes. A date has its spaces removed before
    // CheckDate. Text always passes. The check works on a copy, so the edit's text is not changed.
    if (prompt.mask == PromptField::Mask::Month) {
        if (IsMonthNumber(text))
            return true;
        Prompter::current().warning(QStringLiteral("Geen geldige maand"));
        return false;
    }
    if (prompt.fieldClass == FieldClass::Number) {
        if (text.trimmed().isEmpty() || (IsPlainNumberText(text) && NormaliseNumberText(text, false, false)))
            return true;
        ShowStoredMessage(QStringLiteral("GetalFout"), edtWaarde[n]->text());
        return false;
    }
    if (prompt.fieldClass == FieldClass::Date) {
        text.remove(u' ');
        return CheckDate(text, true, false);
    }
    return true;
}

bool TGetSelDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        for (int n = 0; n < MaxConditions; ++n) {
            // Only the visible edit that lost focus is checked.
            if (watched != edtWaarde[n] || edtWaarde[n]->isHidden())
                continue;
            QWidget *next = QApplication::focusWidget();
            // Moving to cancel, to the list or to manage skips the check, so the user can leave a
            // wrong value without being held in the edit.
            if (next == btnAnnuleren || next == cmbSelecties || next == btnBeheer)
                break;
            if (!checkPrompt(n))
                edtWaarde[n]->setFocus();
            break;
        }
    }
    // The event is always passed on, so the edit still gets its focus-out.
    return QDialog::eventFilter(watched, event);
}

void TGetSelDlg::confirm()
{
    // Covers Enter pressed when no selection is shown or when OK is disabled.
    if (shown < 0 || !btnOK->isEnabled())
        return;
    std::array<QString, MaxConditions> answers;
    for (int n = 0; n < MaxConditions; ++n)
        if (!edtWaarde[n]->isHidden())
            answers[n] = edtWaarde[n]->text();
    const std::optional<SelectionResult> chosen =
        ResolveSelection(available.at(shown), answers, fields, ValueRules::fromSettings());
    // When there is no result, the dialog stays open for correction.
    if (!chosen)
        return;
    // Only this kind's result is replaced; the other kind keeps its earlier choice.
    results[int(currentKind)] = *chosen;
    accept();
}

void TGetSelDlg::manage()
{
    {
        // The editor is scoped so it is destroyed before the list is read again.
        TSelectieDlg editor(currentKind, selectie, this);
        editor.exec();
    }
    hidePrompts();
    btnOK->setEnabled(false);
    readSelections();
    fillList();
}

void TGetSelDlg::done(int result)
{
    // Every close resets the kind to Members, so kind() reports Members after the dialog ends. The
    // chosen values live on in results.
    currentKind = SelectionKind::Members;
    QDialog::done(result);
}
