#pragma once

#include <QIcon>
#include <QStyledItemDelegate>

// Draws the mark column of a list: no text, and for a marked row (check
// state Checked) the mark glyph 6 pixels from the cell's left edge at its
// top. Clicks do not toggle the mark; the window marks on a double-click.
class MarkColumnDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit MarkColumnDelegate(const QIcon &glyph, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QIcon glyph;
};
