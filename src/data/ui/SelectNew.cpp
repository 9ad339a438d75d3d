/*
 * Builds the selection dialog in code and provides SelectItems, which runs it modally and returns
 * the selected texts on OK. Alles and Geen select or clear every item. OK and a double-click both
 * go through confirm, which keeps the dialog open while too many items are selected.
 */
#include "SelectNew.h"

#include "shared/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSelectNew::TfrmSelectNew(const QStringList &items, const QStringList &selected, int maxCount, bool readOnly,
                             QWidget *parent)
    : QDialog(parent)
    , maximum(maxCount)
{
    setObjectName(QStringLiteral("frmSelectNew"));
    setWindowTitle(QStringLiteral("Selecteer een of meerdere items uit de lijst"));
    lstItems = new QListWidget(this);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    // MultiSelection makes each click toggle one item without needing Ctrl.
    lstItems->setSelectionMode(QAbstractItemView::MultiSelection);
    lstItems->setSortingEnabled(true);
    lstItems->addItems(items);
    // Preselection matches by text after sorting, so items with equal texts are selected together.
    for (int row = 0; row < lstItems->count(); ++row)
        lstItems->item(row)->setSelected(selected.contains(lstItems->item(row)->text()));
    btnAlles = new QPushButton(QStringLiteral("&Alles"), this);
    btnGeen = new QPushButton(QStringLiteral("&Geen"), this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    btnAnnuleren = new QPushButton(QStringLiteral("Annuleren"), this);
    // In read-only mode the list and the select buttons are disabled, but OK still accepts and
    // returns the unchanged selection.
    lstItems->setEnabled(!readOnly);
    btnAlles->setEnabled(!readOnly);
    btnGeen->setEnabled(!readOnly);
    connect(btnAlles, &QPushButton::clicked, this, [this] { selectAll(true); });
    connect(btnGeen, &QPushButton::clicked, this, [this] { selectAll(false); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelectNew::confirm);
    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstItems, &QListWidget::itemDoubleClicked, this, &TfrmSelectNew::confirm);

    auto *side = new QVBoxLayout;
    side->addWidget(btnAlles);
    side->addWidget(btnGeen);
    side->addStretch();
    side->addWidget(btnOK);
    side->addWidget(btnAnnuleren);
    auto *listColumn = new QVBoxLayout;
    listColumn->addWidget(new QLabel(QStringLiteral("Beschikbare items"), this));
    listColumn->addWidget(lstItems, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(listColumn, 1);
    layout->addLayout(side);
}

QStringList TfrmSelectNew::selectedItems() const
{
    // Results follow the sorted list order, not the order of items.
    QStringList chosen;
    for (int row = 0; row < lstItems->count(); ++row)
        if (lstItems->item(row)->isSelected())
            chosen << lstItems->item(row)->text();
    return chosen;
}

void TfrmSelectNew::selectAll(bool on)
{
    for (int row = 0; row < lstItems->count(); ++row)
        lstItems->item(row)->setSelected(on);
}

void TfrmSelectNew::confirm()
{
    // A maximum of 0 or below means no limit; maximum 3 with 4 selected warns and leaves the
    // dialog open.
    if (maximum > 0 && selectedItems().size() > maximum) {
        Prompter::current().warning(QStringLiteral("Voor deze rubriek kunt u maximaal ") + QString::number(maximum) +
                                    QStringLiteral(" items selecteren."));
        return;
    }
    accept();
}

std::optional<QStringList> SelectItems(const QStringList &items, const QStringList &selected, int maxCount,
                                       bool readOnly, QWidget *parent)
{
    TfrmSelectNew dialog(items, selected, maxCount, readOnly, parent);
    // Cancel, Escape and closing the window all give nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.selectedItems();
}
