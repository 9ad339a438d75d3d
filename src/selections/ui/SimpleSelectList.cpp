/*
 * A fixed-width modal list from which one string is picked; PickOne shows it and turns the outcome
 * into an index.
 */
#include "SimpleSelectList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSimpleSelectList::TfrmSimpleSelectList(const QString &caption, const QString &explanation, const QStringList &items,
                                           QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSimpleSelectList"));
    setWindowTitle(caption);
    lblUitleg = new QLabel(explanation, this);
    lblUitleg->setWordWrap(true);
    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->addItems(items);
    // The first row starts current, so pressing OK straight away picks index 0.
    if (lstItems->count() > 0)
        lstItems->setCurrentRow(0);
    btnOk = new QPushButton(QStringLiteral("&Ok"), this);
    btnOk->setDefault(true);
    btnAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), this);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    // Double-clicking an item accepts the dialog just as OK does.
    connect(lstItems, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnAnnuleren);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblUitleg);
    layout->addWidget(lstItems, 1);
    layout->addLayout(buttons);
    // Equal minimum and maximum widths fix the width at 365 pixels; only the height follows the
    // layout.
    resize(365, height());
    setMinimumWidth(365);
    setMaximumWidth(365);
}

int TfrmSimpleSelectList::chosenIndex() const
{
    // -1 when there is no current row, e.g. for an empty list.
    return lstItems->currentRow();
}

int PickOne(const QString &caption, const QString &explanation, const QStringList &items, QWidget *parent)
{
    TfrmSimpleSelectList dialog(caption, explanation, items, parent);
    // Cancel and closing the window both give -2, distinct from the -1 of an accepted empty list.
    if (dialog.exec() != QDialog::Accepted)
        return -2;
    return dialog.chosenIndex();
}
