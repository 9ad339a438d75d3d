/*
 * Chooses and orders the member fields for one purpose, using a ColumnChoices object loaded once
 * from the default connection. The list shows the visible rows of that purpose, and each item
 * carries its index into ColumnChoices::rows(). Toggling by button, double click or check box,
 * moving, and restoring defaults all change ColumnChoices first; the list is then rebuilt with the
 * same row current where possible. The filling flag makes itemChanged ignore the signals the
 * rebuild itself causes. OK saves through the default connection and reports the purpose with
 * choicesSaved.
 */
#include "InstColumns.h"

#include "reports/FieldCatalogue.h"
#include "shared/Connection.h"
#include "shared/Messages.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Holds the index into columnChoices.rows(). It can differ from the item's list position, because
// only the shown rows get items.
constexpr int rowRole = Qt::UserRole;

} // namespace

// Choice 1 maps to Forms and 2 to Export; any other value maps to ListWindow.
TInstColumns::TInstColumns(int choice, QWidget *parent)
    : QDialog(parent)
    , columnChoice(choice == 1 ? ColumnChoice::Forms : (choice == 2 ? ColumnChoice::Export : ColumnChoice::ListWindow))
{
    setObjectName(QStringLiteral("InstColumns"));
    setWindowTitle(captionOf(columnChoice));

    lstVelden = new QListWidget(this);
    btnKiezen = new QPushButton(QStringLiteral("&Aan/uit"), this);
    btnNaarVoren = new QPushButton(QStringLiteral("Naar voren"), this);
    btnNaarAchter = new QPushButton(QStringLiteral("Naar achter"), this);
    btnStandaard = new QPushButton(QStringLiteral("&Standaard"), this);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnAnnuleren = new QPushButton(QStringLiteral("&Annuleren"), this);
    // The export follows field order; its fields are not moved.
    const bool movable = columnChoice != ColumnChoice::Export;
    btnNaarVoren->setVisible(movable);
    btnNaarAchter->setVisible(movable);

    connect(btnKiezen, &QPushButton::clicked, this, &TInstColumns::toggleCurrent);
    connect(lstVelden, &QListWidget::itemDoubleClicked, this, &TInstColumns::toggleCurrent);
    connect(lstVelden, &QListWidget::itemChanged, this, &TInstColumns::itemChanged);
    connect(lstVelden, &QListWidget::currentRowChanged, this, &TInstColumns::updateButtons);
    connect(btnNaarVoren, &QPushButton::clicked, this, [this] { move(true); });
    connect(btnNaarAchter, &QPushButton::clicked, this, [this] { move(false); });
    connect(btnStandaard, &QPushButton::clicked, this, &TInstColumns::restoreDefaults);
    connect(btnOK, &QPushButton::clicked, this, &TInstColumns::accept);
    connect(btnAnnuleren, &QPushButton::clicked, this, &TInstColumns::reject);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {btnKiezen, btnNaarVoren, btnNaarAchter, btnStandaard})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnnuleren);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(lstVelden, 1);
    layout->addLayout(buttons);

    // Without a default connection nothing is loaded: the list stays empty, and OK keeps the
    // dialog open because accept finds no connection.
    if (Connection *connection = Connection::defaultConnection())
        columnChoices.load(*connection, CurrentMemberFields());
    // Asks for no particular row, so the first item becomes current.
    showRows(-1);
}

QString TInstColumns::captionOf(ColumnChoice choice)
{
    switch (choice) {
    case ColumnChoice::Forms:
        return QStringLiteral("Veldbeheer inschrijf- en machtigingsformulier...");
    case ColumnChoice::Export:
        return QStringLiteral("Veldbeheer voor uitwisseling...");
    default:
        return QStringLiteral("Instellen kolommen in lijstscherm...");
    }
}

int TInstColumns::currentRow() const
{
    const QListWidgetItem *item = lstVelden->currentItem();
    // −1 when no item is current; the callers treat that as "nothing selected".
    return item ? item->data(rowRole).toInt() : -1;
}

void TInstColumns::showRows(int selectRow)
{
    // Setting check states fires itemChanged for each item. The flag keeps those signals from
    // being taken as user clicks.
    filling = true;
    lstVelden->clear();
    // Indexes the per-purpose chosen flags of each row.
    const int c = int(columnChoice);
    for (int row : columnChoices.shownRows(columnChoice)) {
        const ColumnChoiceRow &field = columnChoices.rows()[row];
        auto *item = new QListWidgetItem(field.leesbareVeldnaam, lstVelden);
        item->setData(rowRole, row);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(field.chosen[c] ? Qt::Checked : Qt::Unchecked);
        // Keeps the row that was just toggled or moved current across the rebuild.
        if (row == selectRow)
            lstVelden->setCurrentItem(item);
    }
    // When the wanted row is not shown, or none was asked for, the first item becomes current.
    if (!lstVelden->currentItem() && lstVelden->count() > 0)
        lstVelden->setCurrentRow(0);
    filling = false;
    // Called only after filling is cleared, so the button states reflect the rebuilt list.
    updateButtons();
}

void TInstColumns::toggleCurrent()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // The list is rebuilt rather than patched, so it shows whatever order and shown rows
    // ColumnChoices now holds.
    columnChoices.toggle(row, columnChoice);
    showRows(row);
}

void TInstColumns::itemChanged(QListWidgetItem *item)
{
    if (filling)
        return;
    // Clicking a check box lands here with the item's own row index, not its list position.
    const int row = item->data(rowRole).toInt();
    const bool checked = item->checkState() == Qt::Checked;
    // toggle flips the flag, so it runs only when the stored state differs from the box. The item
    // already shows the new state, so no rebuild is needed.
    if (columnChoices.rows()[row].chosen[int(columnChoice)] != checked)
        columnChoices.toggle(row, columnChoice);
    updateButtons();
}

void TInstColumns::move(bool up)
{
    const int row = currentRow();
    // A false result, for example when moving the first field up, leaves the list untouched. A row
    // of −1 is passed on as it is.
    const bool moved = up ? columnChoices.moveUp(row, columnChoice) : columnChoices.moveDown(row, columnChoice);
    if (moved)
        showRows(row);
}

void TInstColumns::restoreDefaults()
{
    if (!AskConfirmation(QStringLiteral("Wilt u de standaardwaarden herstellen")))
        return;
    columnChoices.restoreDefaults(columnChoice);
    // The current row is read before the rebuild, so the same field stays selected.
    showRows(currentRow());
}

void TInstColumns::updateButtons()
{
    const int row = currentRow();
    // Only chosen fields can move. at is the list position: up is off on the first item and down
    // on the last.
    const bool chosen = row >= 0 && columnChoices.rows()[row].chosen[int(columnChoice)];
    const int at = lstVelden->currentRow();
    btnKiezen->setEnabled(row >= 0);
    btnNaarVoren->setEnabled(chosen && at > 0);
    btnNaarAchter->setEnabled(chosen && at + 1 < lstVelden->count());
}

void TInstColumns::accept()
{
    Connection *connection = Connection::defaultConnection();
    // Without a connection, or when saving fails, the dialog stays open with the choices unsaved.
    if (!connection || !columnChoices.save(*connection))
        return;
    // The purpose is sent as its number: 0 for the list window, 1 for forms, 2 for export.
    emit choicesSaved(int(columnChoice));
    QDialog::accept();
}
