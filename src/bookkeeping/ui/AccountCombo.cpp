/*
 * Shows ledger accounts in a combo box as two aligned parts, split at the first '|' of the item
 * text. The part before the bar starts at the left edge and the part after it starts 50 pixels in.
 * Each item stores the account number as its data, and selecting and reading go by that data. Both
 * the closed field and, through AccountItemDelegate, the popup rows are painted with drawTwoParts.
 * DescriptionTagDelegate paints the same kind of text in an item view, with the part after the bar
 * aligned to the right instead.
 */
#include "AccountCombo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStylePainter>

namespace {

void drawTwoParts(QPainter *painter, const QRect &rect, const QString &text, const QPalette &palette, bool selected)
{
    // Without a bar, the whole text is drawn on the left and the right part stays empty. Example:
    // "1000|Kas" draws "1000" at 2 pixels and "Kas" at 50 pixels.
    const qsizetype bar = text.indexOf(u'|');
    const QString left = bar < 0 ? text : text.left(bar);
    const QString right = bar < 0 ? QString() : text.mid(bar + 1);
    painter->save();
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, left);
    painter->drawText(rect.adjusted(50, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, right);
    painter->restore();
}

} // namespace

TAccountCombo::TAccountCombo(QWidget *parent)
    : QComboBox(parent)
{
    setItemDelegate(new AccountItemDelegate(this));
    setMinimumContentsLength(30);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}

void TAccountCombo::fill(const QList<LedgerAccount> &accounts, const QString &selected, bool emptyFirst)
{
    clear();
    // The empty first item carries empty data, so choosing it makes account() return an empty
    // string.
    if (emptyFirst)
        addItem(QString(), QString());
    for (const LedgerAccount &account : accounts)
        addItem(AccountItemText(account), account.account);
    selectAccount(selected);
}

QString TAccountCombo::account() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

void TAccountCombo::selectAccount(const QString &account)
{
    // A blank account clears the selection to -1 rather than choosing the empty first item. An
    // unknown account also gives -1 through findData.
    const int found = account.trimmed().isEmpty() ? -1 : findData(account.trimmed());
    setCurrentIndex(found);
}

void TAccountCombo::keyPressEvent(QKeyEvent *event)
{
    // Delete clears the selection instead of passing the key on to QComboBox.
    if (event->key() == Qt::Key_Delete) {
        setCurrentIndex(-1);
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TAccountCombo::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The text is taken out and cleared so the style draws only the frame and the arrow. The text
    // is then drawn in two parts inside the edit-field rectangle, always in the unselected colour.
    const QString text = option.currentText;
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    drawTwoParts(&painter, field, text, palette(), false);
}

void AccountItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QString text = plain.text;
    plain.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    // Uses the original option for the rectangle, the palette and the selected state, so
    // highlighted rows get the highlighted text colour.
    drawTwoParts(painter, option.rect, text, option.palette, option.state & QStyle::State_Selected);
}

void DescriptionTagDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    QStyleOptionViewItem plain = option;
    initStyleOption(&plain, index);
    const QString text = plain.text;
    plain.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &plain, painter, plain.widget);
    // The part before the bar is trimmed and drawn at the left. The part after the bar is
    // right-aligned, 30 pixels in from the right edge. Without a bar, only the whole text is drawn
    // at the left.
    const qsizetype bar = text.indexOf(u'|');
    painter->save();
    painter->setPen(
        option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                      bar < 0 ? text : text.left(bar).trimmed());
    if (bar >= 0)
        painter->drawText(option.rect.adjusted(0, 0, -30, 0), Qt::AlignVCenter | Qt::AlignRight, text.mid(bar + 1));
    painter->restore();
}
