/*
 * Builds the "Vrije volgorde" dialog from two multi-select lists whose items show a field's
 * display label (or its name when that label is empty) and keep the field name under Qt::UserRole.
 * The constructor wires the buttons and double-clicks and then calls Herstel, which fills both
 * lists from the visible member fields and the stored order. Include and Exclude both go through
 * moveSelected, and every change ends in updateButtons, which enables OK only while "Volgorde
 * velden" holds at least one field. accept stores the chosen names through SaveFreeMemberOrder and
 * closes only when that call returns true.
 */
#include "KiesVolgordeDlg.h"

#include "members/DmLeden.h"
#include "members/IndexSpecs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QListWidget *makeList(const QString &name, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

QPushButton *makeButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // With auto-default off, a focused button does not take over Return, so only btnOK, made
    // default below, answers it.
    button->setAutoDefault(false);
    return button;
}

// The stored field name, which can differ from the item's text when the field has a display label.
QString fieldOf(const QListWidgetItem *item)
{
    return item->data(Qt::UserRole).toString();
}

} // namespace

TKiesVolgordeDlg::TKiesVolgordeDlg(TdmLeden &data, QWidget *parent)
    : QDialog(parent)
    , data(data)
{
    setObjectName(QStringLiteral("KiesVolgordeDlg"));
    setWindowTitle(QStringLiteral("Vrije volgorde"));
    lstBeschikbaar = makeList(QStringLiteral("lstBeschikbaar"), this);
    lstVolgorde = makeList(QStringLiteral("lstVolgorde"), this);
    btnInclude = makeButton(QStringLiteral("btnInclude"), QStringLiteral("&>"), this);
    btnExclude = makeButton(QStringLiteral("btnExclude"), QStringLiteral("&<"), this);
    btnOK = makeButton(QStringLiteral("btnOK"), QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    btnAnnuleren = makeButton(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), this);
    btnHerstel = makeButton(QStringLiteral("btnHerstel"), QStringLiteral("&Herstel"), this);
    chkUniek = new QCheckBox(QStringLiteral("Uniek"), this);
    chkUniek->setObjectName(QStringLiteral("chkUniek"));
    // The box stays hidden, but Herstel still sets it from the stored flag and accept passes its
    // state on, so the stored unique flag is written back as it was read.
    chkUniek->hide();
    lblUniek = new QLabel(QStringLiteral("(etiketten en overzichten)"), this);
    lblUniek->hide();

    auto *moves = new QVBoxLayout;
    moves->addStretch(1);
    moves->addWidget(btnInclude);
    moves->addWidget(btnExclude);
    moves->addStretch(1);
    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Beschikbare velden"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Volgorde velden"), this), 0, 2);
    lists->addWidget(lstBeschikbaar, 1, 0);
    lists->addLayout(moves, 1, 1);
    lists->addWidget(lstVolgorde, 1, 2);
    lists->addWidget(chkUniek, 2, 2);
    lists->addWidget(lblUniek, 3, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {btnOK, btnAnnuleren, btnHerstel})
        buttons->addWidget(button);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    connect(btnInclude, &QPushButton::clicked, this, &TKiesVolgordeDlg::Include);
    connect(btnExclude, &QPushButton::clicked, this, &TKiesVolgordeDlg::Exclude);
    connect(lstBeschikbaar, &QListWidget::itemDoubleClicked, this, &TKiesVolgordeDlg::Include);
    connect(lstVolgorde, &QListWidget::itemDoubleClicked, this, &TKiesVolgordeDlg::Exclude);
    connect(btnOK, &QPushButton::clicked, this, &TKiesVolgordeDlg::accept);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TKiesVolgordeDlg::reject);
    connect(btnHerstel, &QPushButton::clicked, this, &TKiesVolgordeDlg::Herstel);
    resize(520, 380);
    // Called last because it ends in updateButtons, which needs all the buttons created above.
    Herstel();
}

void TKiesVolgordeDlg::Herstel()
{
    lstBeschikbaar->clear();
    lstVolgorde->clear();
    chkUniek->setChecked(FreeMemberOrderUnique());
    // The dataset is opened before its field list is read below.
    data.OpenMemberDataset(data.Leden);
    for (const FieldInfo &field : data.Leden.fields()) {
        if (!field.visible)
            continue;
        auto *item = new QListWidgetItem(field.displayLabel.isEmpty() ? field.name : field.displayLabel);
        item->setData(Qt::UserRole, field.name);
        lstBeschikbaar->addItem(item);
    }
    // Stored names are ';'-separated and trimmed, and matched to field names case-insensitively;
    // each match moves to the chosen list in stored order. For "NAAM; lidnr", NAAM and then LIDNR
    // move across, and a name with no visible field is dropped.
    for (const QString &name : FreeMemberOrder().split(u';', Qt::SkipEmptyParts)) {
        for (int row = 0; row < lstBeschikbaar->count(); ++row) {
            if (fieldOf(lstBeschikbaar->item(row)).compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                lstVolgorde->addItem(lstBeschikbaar->takeItem(row));
                break;
            }
        }
    }
    // Only Include enables Herstel again, and only when the chosen list is not empty.
    btnHerstel->setEnabled(false);
    updateButtons();
}

void TKiesVolgordeDlg::Include()
{
    moveSelected(lstBeschikbaar, lstVolgorde);
    if (lstVolgorde->count() > 0)
        btnHerstel->setEnabled(true);
}

void TKiesVolgordeDlg::Exclude()
{
    moveSelected(lstVolgorde, lstBeschikbaar);
}

// The source is walked from its last item to its first, so several selected
// items arrive bottom-most first. One item stays selected in the source: at
// the place of the first one moved, or the last when the list became shorter.
void TKiesVolgordeDlg::moveSelected(QListWidget *source, QListWidget *target)
{
    int firstSelected = -1;
    for (int row = source->count() - 1; row >= 0; --row) {
        if (!source->item(row)->isSelected())
            continue;
        firstSelected = row;
        target->addItem(source->takeItem(row));
    }
    target->clearSelection();
    source->setFocus();
    source->clearSelection();
    if (source->count() > 0) {
        // With rows 1 and 3 of five selected, row 3 and then row 1 are taken and three rows
        // remain, so row min(1, 2) = 1 is selected. When nothing was selected, row 0 is selected.
        const int select = firstSelected < 0 ? 0 : std::min(firstSelected, int(source->count()) - 1);
        source->setCurrentRow(select);
        source->item(select)->setSelected(true);
    }
    updateButtons();
}

void TKiesVolgordeDlg::updateButtons()
{
    btnInclude->setEnabled(lstBeschikbaar->count() > 0);
    btnExclude->setEnabled(lstVolgorde->count() > 0);
    btnOK->setEnabled(lstVolgorde->count() > 0);
}

QStringList TKiesVolgordeDlg::chosenFields() const
{
    QStringList fields;
    for (int row = 0; row < lstVolgorde->count(); ++row)
        fields << fieldOf(lstVolgorde->item(row));
    return fields;
}

void TKiesVolgordeDlg::accept()
{
    // An empty order is never stored, and the dialog stays open.
    if (lstVolgorde->count() == 0)
        return;
    // When the save fails, the dialog stays open with both lists unchanged.
    if (SaveFreeMemberOrder(chosenFields(), chkUniek->isChecked()))
        QDialog::accept();
}
