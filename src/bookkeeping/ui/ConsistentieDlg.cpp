/*
 * Compares each ledger account's stored totals with the totals of its journal lines, and lets the
 * user repair or print the accounts that differ. The constructor runs ConsistentieControle once
 * and shows only the ledger side. Starten reruns the check, fills the line columns and marks, and
 * enables Herstellen and Afdrukken only when ConsistencyErrorCount is above zero. Herstellen
 * passes the held rows to HerstelGrootboekSaldi, and Afdrukken hands the rows flagged as errors to
 * the static printer hook. Every redraw reads the single list current.
 */
#include "ConsistentieDlg.h"

#include "core/ui/FormPlace.h"
#include "shared/Messages.h"
#include "shared/ui/WidgetKit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Nine column captions. The table's column count comes from this list, so a caption added here
// also needs a matching setItem in showRows.
const QStringList headers = {
    QStringLiteral("Fout"),           QStringLiteral("Reknr"),           QStringLiteral("Omschr"),
    QStringLiteral("GrootboekDebet"), QStringLiteral("GrootboekCredit"), QStringLiteral("GrootboekSaldo"),
    QStringLiteral("MutatiesDebet"),  QStringLiteral("MutatiesCredit"),  QStringLiteral("MutatiesSaldo")};

// Amounts are right aligned and shown in Money's display form.
QTableWidgetItem *amountItem(Money amount)
{
    auto *item = new QTableWidgetItem(amount.toDisplayString());
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

std::function<void(QWidget *, const QList<ConsistencyRow> &)> &TConsistentieDlg::printer()
{
    // Function-local static shared by every dialog instance. It stays empty until the program
    // assigns it, and Afdrukken then does nothing.
    static std::function<void(QWidget *, const QList<ConsistencyRow> &)> hook;
    return hook;
}

TConsistentieDlg::TConsistentieDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ConsistentieDlg"));
    setWindowTitle(QStringLiteral("Consistentiecontrole"));
    grid = new QTableWidget(0, int(headers.size()), this);
    grid->setObjectName(QStringLiteral("grdConsistentie"));
    grid->setHorizontalHeaderLabels(headers);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    btnStarten = MakeButton(QStringLiteral("btnStarten"), QStringLiteral("&Starten"), this);
    btnSluiten = MakeButton(QStringLiteral("btnSluiten"), QStringLiteral("S&luiten"), this);
    btnHerstellen = MakeButton(QStringLiteral("btnHerstellen"), QStringLiteral("&Herstellen"), this);
    btnAfdrukken = MakeButton(QStringLiteral("btnAfdrukken"), QStringLiteral("&Afdrukken"), this);
    // Repair and print stay disabled until Starten has found at least one error.
    btnHerstellen->setEnabled(false);
    btnAfdrukken->setEnabled(false);
    connect(btnStarten, &QPushButton::clicked, this, &TConsistentieDlg::Starten);
    connect(btnSluiten, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHerstellen, &QPushButton::clicked, this, &TConsistentieDlg::Herstellen);
    connect(btnAfdrukken, &QPushButton::clicked, this, &TConsistentieDlg::Afdrukken);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnStarten);
    buttons->addWidget(btnHerstellen);
    buttons->addWidget(btnAfdrukken);
    buttons->addStretch();
    buttons->addWidget(btnSluiten);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grid);
    layout->addLayout(buttons);
    ResizeWithinScreen(this, 900, 480);

    QString error;
    // The opening check fills only the ledger columns. A failed check shows the error and leaves
    // the grid empty.
    if (const auto rows = ConsistentieControle(*Connection::defaultConnection(), &error)) {
        current = *rows;
        showRows(false);
    } else {
        ShowError(error);
    }
}

void TConsistentieDlg::showRows(bool withLines)
{
    // Every cell is replaced on each call, so a rerun or a repair leaves no stale values in the
    // grid.
    grid->setRowCount(int(current.size()));
    for (int i = 0; i < current.size(); ++i) {
        const ConsistencyRow &row = current.at(i);
        // The tick appears only after Starten or Herstellen, and only on rows flagged as errors.
        auto *mark = new QTableWidgetItem(withLines && row.error ? QStringLiteral("\u2713") : QString());
        mark->setTextAlignment(Qt::AlignCenter);
        grid->setItem(i, 0, mark);
        grid->setItem(i, 1, new QTableWidgetItem(row.account));
        // Descriptions are cut to their first 25 characters.
        grid->setItem(i, 2, new QTableWidgetItem(row.description.left(25)));
        grid->setItem(i, 3, amountItem(row.ledgerDebit));
        grid->setItem(i, 4, amountItem(row.ledgerCredit));
        grid->setItem(i, 5, amountItem(row.ledgerBalance()));
        // An account without lines keeps empty line totals.
        const bool lines = withLines && row.lineCount > 0;
        grid->setItem(i, 6, lines ? amountItem(row.lineDebit) : new QTableWidgetItem);
        grid->setItem(i, 7, lines ? amountItem(row.lineCredit) : new QTableWidgetItem);
        grid->setItem(i, 8, lines ? amountItem(row.lineBalance()) : new QTableWidgetItem);
    }
    grid->resizeColumnsToContents();
    // Selects the account number cell of the first row; with no rows, nothing is selected.
    if (!current.isEmpty())
        grid->setCurrentCell(0, 1);
}

void TConsistentieDlg::Starten()
{
    // Starting and closing are disabled while the check runs and enabled again before any message
    // appears.
    btnStarten->setEnabled(false);
    btnSluiten->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString error;
    const auto rows = ConsistentieControle(*Connection::defaultConnection(), &error);
    QApplication::restoreOverrideCursor();
    btnStarten->setEnabled(true);
    btnSluiten->setEnabled(true);
    // On failure, current and the grid keep the previous results.
    if (!rows) {
        ShowError(error);
        return;
    }
    current = *rows;
    showRows(true);
    // Repair and print become available only when at least one account differs.
    const bool errors = ConsistencyErrorCount(current) > 0;
    btnHerstellen->setEnabled(errors);
    btnAfdrukken->setEnabled(errors);
    ShowInformation(QStringLiteral("Consistentiecontrole"),
                    errors ? QStringLiteral("Van een of meer rekeningnummers is het\rsaldo van de mutaties niet gelijk "
                                            "aan\rhet saldo in de grootboekrekening.\rInstalleer de laaste backup of "
                                            "pas de\rgrootboekrekeningen aan met de knop Herstel")
                           : QStringLiteral("Geen fouten gevonden in de boekhouding"));
}

void TConsistentieDlg::Herstellen()
{
    if (!AskConfirmation(QStringLiteral("Grootboek saldi aanpassen aan het saldo van de mutaties")))
        return;
    QString error;
    // The repair works from the rows of the last check, which are not read again here. showRows
    // then redraws current as it stands.
    if (!HerstelGrootboekSaldi(*Connection::defaultConnection(), current, &error)) {
        ShowError(error);
        return;
    }
    showRows(true);
    btnHerstellen->setEnabled(false);
    btnAfdrukken->setEnabled(false);
}

void TConsistentieDlg::Afdrukken()
{
    // Only rows flagged as errors are printed, in grid order.
    QList<ConsistencyRow> marked;
    for (const ConsistencyRow &row : std::as_const(current))
        if (row.error)
            marked.append(row);
    if (printer())
        printer()(this, marked);
}
