/*
 * Lets the user place items from a pool list on the left into ordered slots on the right, and take
 * them out again. All state lives in cards, built from the given display strings. Each button or
 * double-click changes cards, and refreshLists then rebuilds both lists from its slot and pool
 * texts. OK is enabled only while cards reports itself complete, and Herstel calls cards.reset.
 */
#include "KenmerkDlg.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *made = new QPushButton(text, parent);
    made->setObjectName(name);
    return made;
}

// Returns the selected row indices in ascending order, or an empty list when nothing is selected.
QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->isSelected())
            rows << row;
    return rows;
}

} // namespace

TKenmerkDlg::TKenmerkDlg(const QStringList &displays, QWidget *parent)
    : QDialog(parent)
    , cards(displays)
{
    setObjectName(QStringLiteral("KenmerkDlg"));
    setWindowTitle(QStringLiteral("Aanpassen betalingskenmerken"));
    // Both lists and the heading use the fixed-width system font so the heading's columns line up
    // with the slot texts.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);

    lstLinks = new QListWidget(this);
    lstLinks->setObjectName(QStringLiteral("lstLinks"));
    lstLinks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstLinks->setFont(fixed);
    lstRechts = new QListWidget(this);
    lstRechts->setObjectName(QStringLiteral("lstRechts"));
    lstRechts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstRechts->setFont(fixed);

    btnPlaats = button(QStringLiteral("btnPlaats"), QStringLiteral(">"), this);
    btnPlaatsAlle = button(QStringLiteral("btnPlaatsAlle"), QStringLiteral(">>"), this);
    btnHaalWeg = button(QStringLiteral("btnHaalWeg"), QStringLiteral("<"), this);
    btnHaalAlleWeg = button(QStringLiteral("btnHaalAlleWeg"), QStringLiteral("<<"), this);
    btnHerstel = button(QStringLiteral("btnHerstel"), QStringLiteral("&Herstel"), this);
    btnOK = button(QStringLiteral("btnOK"), QStringLiteral("&OK"), this);
    btnOK->setDefault(true);
    btnAnnuleren = button(QStringLiteral("btnAnnuleren"), QStringLiteral("&Annuleren"), this);

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton *each : {btnPlaats, btnPlaatsAlle, btnHaalWeg, btnHaalAlleWeg})
        middle->addWidget(each);
    middle->addStretch();

    // Volgnr is right-justified to 10 characters, giving four spaces then Volgnr, followed by a
    // space and Naam.
    auto *heading = new QLabel(QStringLiteral("Volgnr").rightJustified(10) + QStringLiteral(" Naam"), this);
    heading->setFont(fixed);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Nog te plaatsen"), this), 0, 0);
    grid->addWidget(heading, 0, 2);
    grid->addWidget(lstLinks, 1, 0);
    grid->addLayout(middle, 1, 1);
    grid->addWidget(lstRechts, 1, 2);
    grid->setColumnStretch(0, 1);
    // The slot list gets three times as much extra width as the pool list.
    grid->setColumnStretch(2, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnHerstel);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnnuleren);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(buttons);

    connect(btnPlaats, &QPushButton::clicked, this, &TKenmerkDlg::placeSelected);
    connect(btnPlaatsAlle, &QPushButton::clicked, this, &TKenmerkDlg::placeAll);
    connect(btnHaalWeg, &QPushButton::clicked, this, &TKenmerkDlg::takeOutSelected);
    connect(btnHaalAlleWeg, &QPushButton::clicked, this, &TKenmerkDlg::takeOutAll);
    connect(btnHerstel, &QPushButton::clicked, this, &TKenmerkDlg::reset);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnnuleren, &QPushButton::clicked, this, &QDialog::reject);
    // A double-click moves the one item.
    connect(lstRechts, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // Takes out the double-clicked slot and keeps the same row index current after the
        // rebuild.
        cards.takeOut({lstRechts->row(item)});
        refreshLists(lstRechts->row(item));
    });
    connect(lstLinks, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // A double-clicked pool item is placed starting at the first selected slot, or at slot 0
        // when none is selected.
        const int from = firstSelectedCard();
        cards.place({lstLinks->row(item)}, from);
        refreshLists(from);
    });
    resize(560, 420);
    refreshLists();
}

// Falls back to 0 when no slot is selected, so placing then starts at the first slot.
int TKenmerkDlg::firstSelectedCard() const
{
    const QList<int> rows = selectedRows(lstRechts);
    return rows.isEmpty() ? 0 : rows.first();
}

// Clearing both lists drops every selection. The given row only becomes current without being
// selected, and an out-of-range value such as -1 leaves no current row.
void TKenmerkDlg::refreshLists(int currentCard)
{
    lstRechts->clear();
    lstRechts->addItems(cards.slotTexts());
    lstLinks->clear();
    lstLinks->addItems(cards.poolTexts());
    if (currentCard >= 0 && currentCard < lstRechts->count())
        lstRechts->setCurrentRow(currentCard, QItemSelectionModel::NoUpdate);
    // Re-checked on every rebuild, so OK cannot be pressed while cards is incomplete.
    btnOK->setEnabled(cards.complete());
}

void TKenmerkDlg::takeOutSelected()
{
    const QList<int> rows = selectedRows(lstRechts);
    cards.takeOut(rows);
    // With nothing selected, -1 leaves no current row after the rebuild.
    refreshLists(rows.isEmpty() ? -1 : rows.first());
}

void TKenmerkDlg::takeOutAll()
{
    cards.takeOutAll();
    refreshLists();
}

void TKenmerkDlg::placeSelected()
{
    const int from = firstSelectedCard();
    cards.place(selectedRows(lstLinks), from);
    refreshLists(from);
}

void TKenmerkDlg::placeAll()
{
    const int from = firstSelectedCard();
    cards.placeAll(from);
    refreshLists(from);
}

void TKenmerkDlg::reset()
{
    cards.reset();
    refreshLists();
}
