/*
 * Keeps a list widget in step with a text field holding several codes. The link's dataChanged
 * reloads current from the field, and showValue draws one line per code. Choosing and Delete build
 * a new encoded value and hand it to store, which writes through the link before it updates
 * current, redraws and emits valueChanged.
 */
#include "DBMultiSelect.h"

#include "SelectNew.h"

#include "FieldDataLink.h"
#include "shared/Prompter.h"

#include <QKeyEvent>

namespace {
// Upper bound on the encoded value's length when the field reports no size or a larger one.
constexpr int longestValue = 500;
// Each line keeps its code under this role, so removal works on codes while the line shows a
// description.
constexpr int codeRole = Qt::UserRole;
} // namespace

TDBMultiSelect::TDBMultiSelect(QWidget *parent)
    : QListWidget(parent)
    , link(new TFieldDataLink(this))
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    choose = [this](const QStringList &items, const QStringList &selected, int maxCount, bool readOnly) {
        return ::SelectItems(items, selected, maxCount, readOnly, this);
    };
    connect(link, &TFieldDataLink::dataChanged, this, &TDBMultiSelect::showStoredValue);
}

void TDBMultiSelect::setDataset(ClientDataset *dataset)
{
    link->setDataset(dataset);
}

void TDBMultiSelect::setDataField(const QString &fieldName)
{
    link->setFieldName(fieldName);
}

void TDBMultiSelect::setReadOnly(bool readOnly)
{
    link->setReadOnly(readOnly);
}

bool TDBMultiSelect::listsMatch() const
{
    // allCodes and allItems are parallel: allItems[i] describes allCodes[i], so choosing requires
    // equal sizes.
    if (allCodes.size() == allItems.size())
        return true;
    Prompter::current().warning(QStringLiteral("Aantal codes is ongelijk het aantal omschrijvingen"));
    return false;
}

void TDBMultiSelect::showStoredValue()
{
    current = link->text();
    showValue();
}

void TDBMultiSelect::showValue()
{
    clear();
    for (const QString &code : DecodeMultiCodes(current, separator)) {
        const int index = int(allCodes.indexOf(code));
        // A code missing from allCodes, or one without a description at its index, is shown as the
        // code itself.
        auto *line = new QListWidgetItem(index >= 0 && index < allItems.size() ? allItems.at(index) : code, this);
        line->setData(codeRole, code);
    }
}

int TDBMultiSelect::usableLength() const
{
    const int size = link->fieldSize();
    // Example: a text field of size 40 gives 40; size 0 (unknown or not text) or 800 gives 500.
    return size > 0 ? std::min(size, longestValue) : longestValue;
}

QString TDBMultiSelect::codeOfLine(const QListWidgetItem *item) const
{
    return item->data(codeRole).toString();
}

bool TDBMultiSelect::store(const QString &value)
{
    if (!link->setValue(value.isEmpty() ? QVariant() : QVariant(value))) {
        Prompter::current().warning(link->lastError());
        // On refusal the list is reloaded from the field, so it never shows a value that was not
        // stored.
        showStoredValue();
        return false;
    }
    current = value;
    showValue();
    emit valueChanged(current);
    return true;
}

bool TDBMultiSelect::chooseCodes()
{
    if (!link->isActive() || !listsMatch())
        return false;
    QStringList selected;
    for (int i = 0; i < allCodes.size(); ++i)
        if (HoldsMultiCode(current, allCodes.at(i), separator))
            selected << allItems.at(i);
    // A read-only field still opens the chooser so the choice can be seen, but its result is
    // dropped.
    const bool readOnly = !link->canModify();
    for (;;) {
        const std::optional<QStringList> chosen = choose(allItems, selected, maxSelCount, readOnly);
        if (!chosen || readOnly)
            return false;
        QStringList codes;
        // Descriptions are mapped back to codes in allCodes order, not in the order they were
        // chosen.
        for (int i = 0; i < allCodes.size(); ++i)
            if (chosen->contains(allItems.at(i)))
                codes << allCodes.at(i);
        bool overflowed = false;
        // overflowed means the codes do not fit in usableLength characters; the loop then reopens
        // the chooser with the user's last choice preselected.
        const QString value = EncodeMultiCodes(codes, separator, usableLength(), &overflowed);
        // An unchanged value counts as success without writing, so the row is not put into edit.
        if (!overflowed)
            return value == current || store(value);
        Prompter::current().warning(QStringLiteral("U heeft te veel items gekozen, beperk de selectie!"));
        selected = *chosen;
    }
}

bool TDBMultiSelect::removeSelectedCodes()
{
    if (!link->canModify())
        return false;
    QString value = current;
    for (const QListWidgetItem *line : selectedItems())
        value = RemoveMultiCode(value, codeOfLine(line), separator);
    return value == current || store(value);
}

void TDBMultiSelect::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        removeSelectedCodes();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        showStoredValue();
        event->accept();
        return;
    }
    const QString text = event->text();
    // Any printable character without Ctrl opens the chooser instead of the list's own key search.
    if (!text.isEmpty() && text.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        chooseCodes();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TDBMultiSelect::mouseDoubleClickEvent(QMouseEvent *event)
{
    chooseCodes();
    event->accept();
}

void TDBMultiSelect::focusOutEvent(QFocusEvent *event)
{
    // current is written back only while the dataset is editing and the field no longer holds it.
    if (link->isActive() && link->isEditing() && current != link->text())
        store(current);
    QListWidget::focusOutEvent(event);
}
