/*
 * A dialog that edits the rows of a dataset owned by the dmSysteem module in a table. The
 * constructor opens that dataset and clears the module's settingsChanged flag; the dataset's state
 * changes then decide which buttons are enabled. Closing, by Sluiten or by reject, first saves or
 * cancels the pending edit and, when settingsChanged has been set meanwhile, tells the user to
 * restart and calls terminateApplication. The destructor closes the dataset again.
 */
#include "AppInstellingen.h"

#include "core/DmSysteem.h"
#include "data/DatasetTableModel.h"
#include "data/ui/DatasetGridLink.h"
#include "data/ui/DatasetNavigator.h"
#include "shared/Messages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString restartText = QStringLiteral("U heeft de systeeminstellingen van de applicatie gewijzigd.\n"
                                           "U dient de applicatie opnieuw te starten om de wijzigingen\n"
                                           "van kracht te laten worden.\n"
                                           "Klik op OK om de applicatie af te sluiten.");

} // namespace

TfrmAppInstellingen::TfrmAppInstellingen(QWidget *parent)
    : QDialog(parent)
    , dataset(dmSysteem()->ibcdsAppInstellingen)
    , terminateApplication([] { QCoreApplication::exit(0); })
{
    setObjectName(QStringLiteral("frmAppInstellingen"));
    setWindowTitle(QStringLiteral("Applicatie-instellingen"));
    setFixedSize(688, 459);
    setProperty("helpContext", 516);

    dataset.open();
    // Cleared on opening, so the restart notice at closing reflects only what became set while
    // this window was open.
    dmSysteem()->settingsChanged = false;

    auto *toolBar = new QHBoxLayout;
    AddDatasetNavigator(toolBar, this, [this] { return &dataset; });
    btnToevoegen = new QPushButton(QStringLiteral("Toevoegen"), this);
    btnVerwijderen = new QPushButton(QStringLiteral("Verwijderen"), this);
    connect(btnToevoegen, &QPushButton::clicked, this, &TfrmAppInstellingen::addRow);
    connect(btnVerwijderen, &QPushButton::clicked, this, &TfrmAppInstellingen::deleteRow);
    toolBar->addWidget(btnToevoegen);
    toolBar->addWidget(btnVerwijderen);
    btnOpslaan = navigatorButton(QStringLiteral("Opslaan"), QStyle::SP_DialogApplyButton, [this] { dataset.post(); });
    btnAnnuleren =
        navigatorButton(QStringLiteral("Annuleren"), QStyle::SP_DialogCancelButton, [this] { dataset.cancel(); });
    toolBar->addWidget(btnOpslaan);
    toolBar->addWidget(btnAnnuleren);
    toolBar->addStretch();

    gridView = new QTableView(this);
    model = new DatasetTableModel(&dataset, this);
    model->setPostMode(DatasetTableModel::PostMode::RowChange);
    new DatasetGridLink(gridView, model);
    gridView->horizontalHeader()->setStretchLastSection(true);
    gridView->setColumnWidth(0, 150);
    gridView->setColumnWidth(1, 150);

    btnSluiten = new QPushButton(QStringLiteral("&Sluiten"), this);
    connect(btnSluiten, &QPushButton::clicked, this, &TfrmAppInstellingen::closeWindow);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(btnSluiten);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(toolBar);
    layout->addWidget(gridView);
    layout->addLayout(buttonRow);

    // Add is enabled only while browsing, Save and Cancel only while an edit is open.
    connect(&dataset, &ClientDataset::stateChanged, this, &TfrmAppInstellingen::updateButtons);
    updateButtons();
    // Centres on the primary screen; without one the window stays where it is.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TfrmAppInstellingen::~TfrmAppInstellingen()
{
    dataset.close();
}

QToolButton *TfrmAppInstellingen::navigatorButton(const QString &hint, QStyle::StandardPixmap icon,
                                                  const std::function<void()> &action)
{
    auto *button = new QToolButton(this);
    button->setIcon(style()->standardIcon(icon));
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    // The action is connected with this as context, so it is dropped when the dialog goes.
    connect(button, &QToolButton::clicked, this, action);
    return button;
}

void TfrmAppInstellingen::updateButtons()
{
    const bool browsing = dataset.state() == DatasetState::Browse;
    btnToevoegen->setEnabled(browsing);
    // Delete also needs a row to remove.
    btnVerwijderen->setEnabled(browsing && !dataset.isEmpty());
    btnOpslaan->setEnabled(!browsing);
    btnAnnuleren->setEnabled(!browsing);
}

void TfrmAppInstellingen::addRow()
{
    // When the dataset refuses to start an insert, the grid gets no new row.
    if (!dataset.insert())
        return;
    const int row = model->insertRow();
    // A negative row means none was added, so the current cell is left as it is.
    if (row >= 0)
        gridView->setCurrentIndex(model->index(row, 0));
    gridView->setFocus();
}

void TfrmAppInstellingen::deleteRow()
{
    // An empty dataset gets no question and no removal.
    if (dataset.isEmpty() || !AskConfirmation(QStringLiteral("Weet u zeker dat u dit record wilt verwijderen")))
        return;
    dataset.remove();
}

void TfrmAppInstellingen::closeWindow()
{
    // An edit still open is saved first; a refused one keeps the window open.
    if (dataset.state() != DatasetState::Browse && dataset.isModified() && !dataset.post())
        return;
    // Whatever is still pending, such as an unmodified insert, is cancelled rather than posted.
    dataset.cancel();
    if (!dmSysteem()->settingsChanged) {
        accept();
        return;
    }
    ShowInformation(QStringLiteral("Mededeling"), restartText);
    // Cleared before terminateApplication, whose default only asks the event loop to exit, so code
    // that still runs afterwards does not see the flag set.
    dmSysteem()->settingsChanged = false;
    accept();
    // accept first ends the dialog; the program is stopped after that.
    terminateApplication();
}

void TfrmAppInstellingen::reject()
{
    // Escape and the title-bar close take the same path as Sluiten, so a pending edit always gets
    // its save attempt.
    closeWindow();
}
