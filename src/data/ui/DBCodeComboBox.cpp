/*
 * Binds an editable combo box to one dataset field through a TFieldDataLink, showing a text for
 * each item while storing the parallel code. Field changes arrive through showFieldValue, and the
 * showing flag stops selection changes made by the combo itself from echoing back as typing. User
 * input goes out through StoreValue, when an item is chosen or when focus leaves. Keys, clicks and
 * opening the list first call startEdit, so the row is in edit before anything changes.
 * TDBCodeChkCombo overrides mayLeave to refuse focus loss while its text is empty or unknown.
 */
#include "DBCodeComboBox.h"

#include "FieldDataLink.h"

#include "data/ClientDataset.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

// These keys move the selection even without an open list, so they are treated as changes that
// need the row in edit.
bool isArrowKey(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

// Text counts as printable only when no Ctrl, Alt or Meta is held, so shortcuts neither start an
// edit nor feed quick lookup.
bool isPrintable(const QKeyEvent *event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

// A null widget, or one that is not a button, never counts as cancelling, whatever its properties.
bool IsCancelButton(const QWidget *widget)
{
    return widget && qobject_cast<const QAbstractButton *>(widget) &&
           (widget->property("cancelButton").toBool() ||
            widget->property("modalResult").toString() == QLatin1String("Cancel"));
}

// --- TDBCodeComboBox ---------------------------------------------------------------------

TDBCodeComboBox::TDBCodeComboBox(QWidget *parent)
    : QComboBox(parent)
    , fieldLink(new TFieldDataLink(this))
{
    // NoInsert means typing never adds a list entry, which keeps the item indices in step with the
    // codes list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    connect(fieldLink, &TFieldDataLink::dataChanged, this, [this] { showFieldValue(); });
    connect(fieldLink, &TFieldDataLink::editingChanged, this, [this] { followEditing(); });
    // editTextChanged selects an item on an exact typed match, while activated fires only on a
    // user choice and stores the code.
    connect(this, &QComboBox::editTextChanged, this, &TDBCodeComboBox::textTyped);
    connect(this, &QComboBox::activated, this, &TDBCodeComboBox::itemChosen);
}

void TDBCodeComboBox::setDataset(ClientDataset *dataset)
{
    fieldLink->setDataset(dataset);
}

ClientDataset *TDBCodeComboBox::dataset() const
{
    return fieldLink->dataset();
}

void TDBCodeComboBox::setDataField(const QString &fieldName)
{
    fieldLink->setFieldName(fieldName);
}

QString TDBCodeComboBox::dataField() const
{
    return fieldLink->fieldName();
}

void TDBCodeComboBox::setReadOnly(bool readOnly)
{
    fieldLink->setReadOnly(readOnly);
}

bool TDBCodeComboBox::isReadOnly() const
{
    return fieldLink->isReadOnly();
}

void TDBCodeComboBox::setStyle(Style style)
{
    comboStyle = style;
    setEditable(style != Style::DropDownList);
    if (lineEdit())
        setInsertPolicy(QComboBox::NoInsert);
    // Applies the read-only state to the edit that may have just been created, and forces a
    // redisplay because switching edit mode can change the shown text.
    followEditing();
    showFieldValue(true);
}

// A text counts as showing its code when it begins with the code and a
// space: "Aap" for the code "A" still gets it.
QString TDBCodeComboBox::shownText(const QString &code, const QString &text) const
{
    // With ShowCode on, code "A" and text "Bar" give "A Bar", while the text "A Bar" stays
    // unchanged. With ShowCode off the text is never changed.
    return codeShown && !text.startsWith(code + u' ') ? code + u' ' + text : text;
}

void TDBCodeComboBox::setShowCode(bool show)
{
    if (show == codeShown)
        return;
    codeShown = show;
    // The showing flag stops textTyped and showFieldValue from reacting while item texts are
    // rewritten.
    showing = true;
    // Only items that have a code are touched. The prefix is added only where it is missing and
    // stripped only where it is present.
    for (int i = 0; i < count() && i < codes.size(); ++i) {
        const QString text = itemText(i);
        const QString prefix = codes.at(i) + u' ';
        if (show && !text.startsWith(prefix))
            setItemText(i, prefix + text);
        else if (!show && text.startsWith(prefix))
            setItemText(i, text.mid(prefix.size()));
    }
    showing = false;
}

QStringList TDBCodeComboBox::items() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << itemText(i);
    return texts;
}

void TDBCodeComboBox::setCodeItems(const QStringList &codeList, const QStringList &texts)
{
    // The showing flag keeps the signals from emptying the list away from the field.
    showing = true;
    clear();
    codes.clear();
    showing = false;
    // Missing texts fall back to the code. For example, codes ["X","Y"] with texts ["Ex"] give the
    // items "Ex" and "Y", or "X Ex" and "Y Y" with ShowCode on.
    for (int i = 0; i < codeList.size(); ++i)
        AddCodeItem(codeList.at(i), i < texts.size() ? texts.at(i) : codeList.at(i));
    showFieldValue(true);
}

void TDBCodeComboBox::clearCodeItems()
{
    setCodeItems({}, {});
}

void TDBCodeComboBox::AddCodeItem(const QString &code, const QString &text)
{
    showing = true;
    addItem(shownText(code, text));
    // The code goes at the index of the item just added, so codes stay parallel to items.
    codes.insert(count() - 1, code);
    // Adding leaves nothing selected, and the forced showFieldValue below then picks the item that
    // holds the field's value.
    setCurrentIndex(-1);
    showing = false;
    showFieldValue(true);
}

QString TDBCodeComboBox::CodeValue() const
{
    const int index = currentIndex();
    // An item's code counts only while the edit still shows exactly that item's text, because text
    // typed over it is the value instead. A list-only combo with nothing selected yields an empty
    // string.
    if (index >= 0 && index < codes.size() && (!isEditable() || currentText() == itemText(index)))
        return codes.at(index);
    return isEditable() ? currentText() : QString();
}

bool TDBCodeComboBox::StoreValue()
{
    error.clear();
    // Without a linked field there is nothing to store, and that counts as success.
    if (!fieldLink->dataset() || fieldLink->fieldName().isEmpty())
        return true;
    const QString value = CodeValue();
    // The write is skipped when the field already holds this text, so leaving an unchanged combo
    // never modifies the row.
    if (value == fieldLink->text())
        return true;
    if (fieldLink->setValue(value.isEmpty() ? QVariant() : QVariant(value)))
        return true;
    // The link's message is kept for storeFailed and lastError, and the text is selected so the
    // user can type over it.
    error = fieldLink->lastError();
    if (lineEdit())
        lineEdit()->selectAll();
    return false;
}

void TDBCodeComboBox::showFieldValue(bool force)
{
    // This does nothing while the combo is changing its own display, or when the link has no
    // active field.
    if (showing || !fieldLink->isActive())
        return;
    const QString value = fieldLink->text();
    const int index = currentIndex();
    // This is true when nothing is selected, when there is no edit, or when the edit still shows
    // the selected item's text. It is false once the user has typed over the item.
    const bool textMatches = index < 0 || !isEditable() || currentText() == itemText(index);
    // Without force, a notification that matches the current display changes nothing, so it cannot
    // wipe a consistent display.
    if (!force && value == CodeValue() && textMatches)
        return;
    showing = true;
    // An empty value, or a code that is not in the list, selects nothing. An editable combo then
    // shows the raw value as typed text.
    const int found = value.isEmpty() ? -1 : int(codes.indexOf(value));
    setCurrentIndex(found);
    if (found < 0 && isEditable())
        setEditText(value);
    // A newly shown value starts quick lookup afresh.
    listCaret = 0;
    showing = false;
}

void TDBCodeComboBox::followEditing()
{
    // The edit is read-only only while the combo is linked and the row is not in edit, so an
    // unlinked combo stays writable.
    if (lineEdit())
        lineEdit()->setReadOnly(isLinked() && !fieldLink->isEditing());
}

bool TDBCodeComboBox::isLinked() const
{
    return fieldLink->dataset() && !fieldLink->fieldName().isEmpty();
}

bool TDBCodeComboBox::canModify() const
{
    // When unlinked, the combo's own read-only flag decides. When linked, the link decides, and
    // edit() puts the row into edit.
    return isLinked() ? fieldLink->canModify() : !fieldLink->isReadOnly();
}

bool TDBCodeComboBox::startEdit()
{
    if (!isLinked())
        return !fieldLink->isReadOnly();
    return fieldLink->edit();
}

void TDBCodeComboBox::textTyped(const QString &text)
{
    if (showing)
        return;
    // Typing exactly an item's full text, such as "A Bar" with ShowCode on, selects that item, so
    // CodeValue returns its code.
    const int exact = findText(text, Qt::MatchExactly);
    if (exact >= 0 && exact != currentIndex()) {
        showing = true;
        setCurrentIndex(exact);
        showing = false;
    }
}

void TDBCodeComboBox::itemChosen(int index)
{
    if (isLinked() && !fieldLink->isEditing()) {
        // The list was opened on a row that cannot be changed.
        restoreFieldValue();
        return;
    }
    listCaret = 0;
    // Only a real item on a linked field is stored, and a refusal is reported through storeFailed
    // without blocking.
    if (index >= 0 && isLinked() && !StoreValue())
        emit storeFailed(error);
}

void TDBCodeComboBox::restoreFieldValue()
{
    showFieldValue(true);
    if (lineEdit())
        lineEdit()->selectAll();
}

void TDBCodeComboBox::beep()
{
    QApplication::beep();
    emit beeped();
}

QString TDBCodeComboBox::caretPrefix() const
{
    // Without a line edit, the typed prefix length lives in listCaret. With one, the prefix is the
    // text before the selection start, or before the cursor when nothing is selected.
    if (!lineEdit())
        return currentText().left(listCaret);
    const int caret = lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() : lineEdit()->cursorPosition();
    return lineEdit()->text().left(caret);
}

void TDBCodeComboBox::selectWithCaret(int index, int caret)
{
    // The caret goes after the matched prefix, so the next key extends that prefix.
    setCurrentIndex(index);
    if (lineEdit())
        lineEdit()->setCursorPosition(caret);
    else
        listCaret = caret;
}

bool TDBCodeComboBox::quickLookupKey(QKeyEvent *event)
{
    QString prefix = caretPrefix();
    // Backspace drops one character and other keys append theirs. With items "Apple" and
    // "Apricot", the caret after "Ap" and the key "r", the prefix "Apr" selects "Apricot" with the
    // caret at 3.
    if (event->key() == Qt::Key_Backspace)
        prefix.chop(1);
    else
        prefix += event->text();
    // The first item that matches wins, without regard to case. When nothing matches, the
    // selection stays and the combo beeps.
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(prefix, Qt::CaseInsensitive)) {
            selectWithCaret(i, int(prefix.size()));
            return true;
        }
    }
    beep();
    return false;
}

void TDBCodeComboBox::paste()
{
    const QString pasted = QGuiApplication::clipboard()->text();
    // An empty clipboard matches nothing. Otherwise the first item that begins with the pasted
    // text is selected, and when none does the field value is shown again and the combo beeps.
    for (int i = 0; !pasted.isEmpty() && i < count(); ++i) {
        if (itemText(i).startsWith(pasted, Qt::CaseInsensitive)) {
            setCurrentIndex(i);
            return;
        }
    }
    showFieldValue(true);
    beep();
}

void TDBCodeComboBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Escape throws away the typing, shows the field value again and is accepted.
    if (key == Qt::Key_Escape) {
        restoreFieldValue();
        event->accept();
        return;
    }
    const bool paste = event->matches(QKeySequence::Paste);
    const bool changesText =
        isPrintable(event) || key == Qt::Key_Backspace || paste || event->matches(QKeySequence::Cut);
    if (changesText || isArrowKey(key)) {
        // A key that would change the text or selection first puts the row in edit. When that
        // fails the key is swallowed, so the display cannot drift from a row that cannot change.
        if (!startEdit()) {
            event->accept();
            return;
        }
    }
    if (paste) {
        this->paste();
        event->accept();
        return;
    }
    // Quick lookup consumes printable keys and Backspace before the base class sees them, so with
    // lookup on the text only changes to item texts.
    if (lookup && canModify() && (isPrintable(event) || key == Qt::Key_Backspace)) {
        quickLookupKey(event);
        event->accept();
        return;
    }
    // An arrow key moves to another item, so the typed prefix no longer applies.
    if (isArrowKey(key))
        listCaret = 0;
    QComboBox::keyPressEvent(event);
}

void TDBCodeComboBox::mousePressEvent(QMouseEvent *event)
{
    // The result is ignored and the click still proceeds. followEditing keeps the edit read-only,
    // and itemChosen restores the value when the row did not enter edit.
    startEdit();
    QComboBox::mousePressEvent(event);
}

void TDBCodeComboBox::showPopup()
{
    startEdit();
    QComboBox::showPopup();
}

// By default focus may always leave, while TDBCodeChkCombo refuses in some states.
bool TDBCodeComboBox::mayLeave(QWidget *)
{
    return true;
}

void TDBCodeComboBox::keepFocus()
{
    // A zero-delay timer takes the focus back after the focus change in progress has completed.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void TDBCodeComboBox::focusOutEvent(QFocusEvent *event)
{
    // Focus moving to the open list is not leaving the combo, so nothing is checked or stored.
    if (event->reason() == Qt::PopupFocusReason) {
        QComboBox::focusOutEvent(event);
        return;
    }
    if (!mayLeave(QApplication::focusWidget())) {
        keepFocus();
        QComboBox::focusOutEvent(event);
        return;
    }
    // The value is stored only while the combo is linked and the row is in edit. A failed store
    // takes the focus back and reports the error, and the base handler runs on every path.
    if (isLinked() && fieldLink->isEditing() && !StoreValue()) {
        keepFocus();
        emit storeFailed(error);
    }
    QComboBox::focusOutEvent(event);
}

// --- TDBCodeChkCombo ---------------------------------------------------------------------

TDBCodeChkCombo::TDBCodeChkCombo(QWidget *parent)
    : TDBCodeComboBox(parent)
{}

bool TDBCodeChkCombo::isEmptyError() const
{
    // An empty text is an error only when Required is on and only while the row is in edit, so a
    // row that is only being browsed is never checked.
    return isRequired && currentText().isEmpty() && link()->isEditing();
}

bool TDBCodeChkCombo::isInvalidError() const
{
    // A non-empty text is invalid when it matches no item's full text exactly, and only while the
    // row is in edit. With ShowCode on, the code "A" alone does not match "A Bar".
    return !currentText().isEmpty() && findText(currentText(), Qt::MatchExactly) < 0 && link()->isEditing();
}

bool TDBCodeChkCombo::InError() const
{
    return isEmptyError() || isInvalidError();
}

bool TDBCodeChkCombo::canKeepFocus() const
{
    // Focus is held only where the user can pick a value: the combo is enabled and visible, its
    // parent is visible, and it has items. Otherwise the error signal still fires but the focus
    // moves on.
    return isEnabled() && isVisible() && parentWidget() && parentWidget()->isVisible() && count() > 0;
}

bool TDBCodeChkCombo::mayLeave(QWidget *next)
{
    // Moving to a cancel button skips every check.
    if (IsCancelButton(next))
        return true;
    bool refused = false;
    // The empty check comes first, and ForceValid gates only the invalid check.
    if (isEmptyError()) {
        emit requiredError();
        refused = true;
    } else if (mustBeValid && isInvalidError()) {
        emit invalidError();
        refused = true;
    }
    if (refused && canKeepFocus()) {
        beep();
        return false;
    }
    // An exact text match selects its item, so the focusOutEvent store that follows writes that
    // item's code.
    const int exact = findText(currentText(), Qt::MatchExactly);
    if (exact >= 0)
        setCurrentIndex(exact);
    return true;
}
