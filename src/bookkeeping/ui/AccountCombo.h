#pragma once

#include "bookkeeping/BookkeepingSettings.h"

#include <QComboBox>
#include <QStyledItemDelegate>

// An account combo: one item per ledger account, "account|description",
// drawn as the account 2 pixels and the description 50 pixels from the left.
// Delete clears the choice.
class TAccountCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit TAccountCombo(QWidget *parent = nullptr);

    // Fills the combo (VulRekeningCombo): kind "B"/"V" and type "O" filter,
    // an empty first item when asked; selects the account given.
    void fill(const QList<LedgerAccount> &accounts, const QString &selected, bool emptyFirst = false);
    // The chosen account number, empty when none.
    QString account() const;
    void selectAccount(const QString &account);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// Draws "account|description" as two columns.
class AccountItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// Draws a journal line description: the text before "|" at the left (2
// pixels in), the tag after it right aligned 30 pixels before the edge.
class DescriptionTagDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
