/*
 * Paints a mark cell with the style's item background but no text, check box or icon, then the
 * glyph for Checked rows. createEditor gives no editor and editorEvent handles no event, so the
 * cell cannot be edited or toggled.
 */
#include "MarkColumnDelegate.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr int glyphLeftMargin = 6;
}

MarkColumnDelegate::MarkColumnDelegate(const QIcon &glyph, QObject *parent)
    : QStyledItemDelegate(parent)
    , glyph(glyph)
{}

void MarkColumnDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    background.text.clear();
    background.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    background.icon = QIcon();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    if (index.data(Qt::CheckStateRole).toInt() != Qt::Checked)
        return;
    // The glyph is square, at most 16 pixels and never taller than the row: a 12-pixel row gives a
    // 12 by 12 glyph.
    const int side = std::min(option.rect.height(), 16);
    const QRect target(option.rect.left() + glyphLeftMargin, option.rect.top(), side, side);
    glyph.paint(painter, target, Qt::AlignLeft | Qt::AlignTop);
}

QWidget *MarkColumnDelegate::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return nullptr;
}

bool MarkColumnDelegate::editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &)
{
    return false;
}
