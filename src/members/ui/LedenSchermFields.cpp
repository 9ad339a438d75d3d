/*
 * Writes the card's controls into the current members row and reacts to leaving, focusing and
 * clicking them. Each binding's kind decides how the control's state becomes a field value. A
 * write is skipped when the value already matches, so an unchanged control never touches the row.
 * The event filter turns a focus-out while editing into fieldExit, which writes the control and
 * has the engine check it, and pulls the focus back when that fails. It also rebuilds resized
 * panels, moves the focus off read-only fields, toggles the mark while browsing and inserts a
 * chosen accent.
 */
#include "LedenScherm.h"
#include "LedenSchermSupport.h"

#include "data/ui/DBCodeComboBox.h"

#include "data/ClientDataset.h"
#include "members/DmLeden.h"
#include "members/MemberCardRules.h"
#include "shared/AccountRules.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/MemberRules.h"
#include "shared/Messages.h"
#include "shared/NumberRules.h"
#include "shared/Prompter.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

using namespace MemberCardSupport;

// --- Writing the controls into the row --------------------------------------------

bool TLedenScherm::writeBinding(const Binding &binding, bool showErrors)
{
    // Returns true when nothing needs writing, otherwise the result of the write; only an Edit
    // failure can show a message.
    ClientDataset &rows = members();
    const QVariant current = rows.value(binding.field);
    QVariant wanted = current;
    switch (binding.kind) {
    case Kind::YesNo: {
        auto *check = static_cast<QCheckBox *>(binding.control);
        // An undecided tri-state check leaves the field as it is, whatever it holds.
        if (check->checkState() == Qt::PartiallyChecked)
            return true;
        // The text comes from the check's yesValue or noValue property and is compared with the
        // trimmed stored value.
        const QString text = check->property(check->isChecked() ? "yesValue" : "noValue").toString();
        if (text == current.toString().trimmed())
            return true;
        wanted = text;
        break;
    }
    case Kind::Combo:
        return writeCombo(binding, static_cast<TDBCodeComboBox *>(binding.control)->CodeValue());
    case Kind::Multi: // stored as soon as chosen
        return true;
    case Kind::Edit: {
        QString error;
        if (static_cast<TDBEdit *>(binding.control)->writeField(&error))
            return true;
        if (showErrors)
            ShowError(error);
        return false;
    }
    case Kind::Check: {
        const bool ticked = static_cast<QCheckBox *>(binding.control)->isChecked();
        // The stored flag is read through isSet; a changed tick writes -1 for ticked and 0 for
        // unticked.
        if (ticked == isSet(current))
            return true;
        wanted = ticked ? -1 : 0;
        break;
    }
    case Kind::Head: {
        const bool ticked = static_cast<QCheckBox *>(binding.control)->isChecked();
        // The head-of-household flag has its own stored form, read by IsMainResidentFlag and made
        // by MainResidentFlag.
        if (ticked == IsMainResidentFlag(current))
            return true;
        wanted = MainResidentFlag(ticked);
        break;
    }
    case Kind::Radio: {
        QAbstractButton *checked = binding.radios->checkedButton();
        // With no button checked, or with a checked button that has no code, the code is empty.
        // The field is then set to null unless it already reads as empty.
        const QString code = checked ? checked->property("code").toString() : QString();
        if (code == current.toString().trimmed())
            return true;
        wanted = code.isEmpty() ? QVariant() : QVariant(code);
        break;
    }
    }
    // Reached only by YesNo, Check, Head and Radio bindings whose value changed.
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
    // Stops at the first combo that cannot be written and gives it the focus, before any other
    // control is written.
    for (const auto &[binding, choice] : std::as_const(choices))
        if (!writeCombo(*binding, choice)) {
            binding->control->setFocus();
            return false;
        }
    // Then every other binding in list order, with messages shown; the first failure takes the
    // focus and ends the write.
    for (const Binding &binding : std::as_const(bindings))
        if (binding.kind != Kind::Combo && !writeBinding(binding, true)) {
            binding.control->setFocus();
            return false;
        }
    return true;
}

bool TLedenScherm::writeCombo(const Binding &binding, const QString &choice)
{
    // A choice equal to the trimmed stored code is not written again.
    if (choice == members().value(binding.field).toString().trimmed())
        return true;
    // An empty choice clears the field to null.
    return members().setValue(binding.field, choice.isEmpty() ? QVariant() : QVariant(choice));
}

const TLedenScherm::Binding *TLedenScherm::bindingOf(QWidget *widget) const
{
    // Linear search where the first binding with this control wins; the pointer stays valid only
    // until bindings changes.
    for (const Binding &binding : bindings)
        if (binding.control == widget)
            return &binding;
    return nullptr;
}

QWidget *TLedenScherm::control(const QString &fieldName) const
{
    // Returns the first binding's control for the field name, or null when the field has no
    // control.
    for (const Binding &binding : bindings)
        if (binding.field == fieldName)
            return binding.control;
    return nullptr;
}

// --- Field exits ------------------------------------------------------------------------

// Leaving a control while editing writes it into the row and has the
// engine check it; false when the focus should stay.
bool TLedenScherm::fieldExit(QWidget *widget)
{
    const Binding *binding = bindingOf(widget);
    // Unbound controls, and any control while browsing, can be left freely.
    if (!binding || !isEditing())
        return true;
    if (!writeBinding(*binding, true)) {
        // A date that is none is put back; any other value keeps the cursor.
        auto *edit = qobject_cast<TDBEdit *>(widget);
        if (!edit || edit->kind() != EditKind::Date)
            return false;
        showBinding(*binding);
        return true;
    }
    // Only line edits get the engine's check; checks, combos and radio groups end with the write.
    if (!qobject_cast<QLineEdit *>(widget))
        return true;
    // The check gets the Bondslid tick as it is shown, not as it is stored, together with the
    // postcode check flag.
    const FieldCheck check = CheckCardField(data, members(), binding->field, chkBondslid->isChecked(), postcodeCheck);
    // Whatever the check's result, the field is shown again from the row.
    showBinding(*binding);
    // Leaving the postcode decides again whether the country field can be typed in.
    if (binding->field == field("POSTCODE"))
        edLand->setEnabled(CountryEditable(true, postcodeCheck, edPostcode->text(), QVariant()));
    // A failed check is shown and keeps the focus in the field.
    return !ShowIfFailed(check);
}

void TLedenScherm::postcodeEdited()
{
    // The engine decides whether the typed postcode changed the row; when it did not, the controls
    // are left alone.
    if (!CardPostcodeTyped(data, members(), edPostcode->text(), postcodeCheck))
        return;
    // The flag keeps these refills from counting as field exits in the event filter.
    showingRecord = true;
    for (const Binding &binding : std::as_const(bindings))
        if (binding.field == field("POSTCODE") || binding.field == field("PLAATS") || binding.field == field("LAND"))
            showBinding(binding);
    showingRecord = false;
}

bool TLedenScherm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == sbExtra || watched == sbBond)) {
        // The panels are laid out in columns that fit their height.
        auto *area = static_cast<QScrollArea *>(watched);
        // Only a change in the number of rows that fit triggers a rebuild; a resize that keeps the
        // count does nothing.
        if (area->property("rowsPerColumn").toInt() != panelRowsPerColumn(area))
            QMetaObject::invokeMethod(this, &TLedenScherm::layoutPanels, Qt::QueuedConnection);
        // The scroll area still handles its own resize.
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
    // The widget may be null here, and isReadOnlyControl then answers false.
    if (event->type() == QEvent::FocusIn && isReadOnlyControl(widget)) {
        // Browsing has no caret in the fields: the keys go to the buttons.
        QMetaObject::invokeMethod(buttonBar, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // The event is consumed, so the check box does not toggle itself; the mark is changed in
        // the data and shown from there.
        if (widget == chkGemerkt && !isEditing()) {
            toggleGemerkt();
            return true;
        }
        // The accent goes in at the edit's current cursor, and the release is then passed on to
        // the edit.
        if (auto *edit = qobject_cast<QLineEdit *>(widget); edit && !pendingAccent.isEmpty()) {
            insertAccent(edit);
            return false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool TLedenScherm::isReadOnlyControl(QWidget *widget) const
{
    // Only bound controls count: a line edit or code combo by its read-only state, any other
    // control never.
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
    // A read-only target drops the pending accent without inserting it.
    if (edit->isReadOnly()) {
        pendingAccent.clear();
        return;
    }
    edit->insert(pendingAccent);
    pendingAccent.clear();
    // Written at once and without messages, so the row holds the accent even if the focus never
    // leaves.
    if (const Binding *binding = bindingOf(edit))
        writeBinding(*binding, false);
    // Unchecking the accent button hides the panel through its toggled connection, so each pick
    // inserts one character.
    btnAccent->setChecked(false);
}

void TLedenScherm::toggleGemerkt()
{
    // The card then shows the whole row again from the data.
    data.ToggleMark(members());
    showRecord();
}
