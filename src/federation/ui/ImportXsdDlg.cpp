/*
 * Builds the schema import dialog and the messages shown after an import. The dialog offers a file
 * path with a browse button, an import of that file, an import of all schemas from the configured
 * server, and a close button. updateButtons keeps the two import buttons usable only when the file
 * exists or a server name is set. Both imports run synchronously between busy(true) and
 * busy(false), which lock the buttons and show a wait cursor.
 */
#include "ImportXsdDlg.h"

#include "shared/Prompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

// A failure warning and the stored-already warning exclude each other, but the note on added field
// settings can follow either one.
void ShowSchemaImportResult(const SchemaImportResult &result)
{
    if (!result.ok())
        Prompter::current().warning(result.error);
    else if (result.outcome == SchemaImportResult::Outcome::AlreadyStored)
        Prompter::current().warning(SchemaAlreadyStoredText);
    if (result.fieldSettingsAdded)
        Prompter::current().information(FieldSettingsAddedText);
}

TfrmImportXSD::TfrmImportXSD(Connection &connection, const SchemaServerOptions &server, QWidget *parent)
    : QDialog(parent)
    , connection(connection)
    , server(server)
{
    setWindowTitle(QStringLiteral("Import van Kolibri definities"));
    fileEdit = new QLineEdit;
    fileEdit->setObjectName(QStringLiteral("edtBestandsnaam"));
    auto *label = new QLabel(QStringLiteral("Bestandsnaam"));
    label->setBuddy(fileEdit);
    auto *browseButton = new QPushButton(QStringLiteral("..."));
    browseButton->setToolTip(QStringLiteral("Kies een schemabestand"));
    importButton = new QPushButton(QStringLiteral("&Importeren"));
    internetButton = new QPushButton(QStringLiteral("Via Inter&net"));
    closeButton = new QPushButton(QStringLiteral("&Afsluiten"));
    statusBar = new QStatusBar;
    statusBar->setSizeGripEnabled(false);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(label);
    fileRow->addWidget(fileEdit, 1);
    fileRow->addWidget(browseButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(importButton);
    buttons->addWidget(internetButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(statusBar);
    setMinimumSize(480, 150);

    connect(browseButton, &QPushButton::clicked, this, &TfrmImportXSD::browse);
    connect(importButton, &QPushButton::clicked, this, &TfrmImportXSD::importFile);
    connect(internetButton, &QPushButton::clicked, this, &TfrmImportXSD::importFromServer);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    // Checked on every keystroke, so import becomes available only once the typed path names an
    // existing file.
    connect(fileEdit, &QLineEdit::textChanged, this, &TfrmImportXSD::updateButtons);
    updateButtons();
}

void TfrmImportXSD::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Schemabestand kiezen"), fileEdit->text(),
                                                      QStringLiteral("XSD files (*.xsd);;All files (*)"));
    if (!file.isEmpty())
        fileEdit->setText(file);
}

void TfrmImportXSD::updateButtons()
{
    importButton->setEnabled(QFileInfo(fileEdit->text().trimmed()).isFile());
    internetButton->setEnabled(!server.server.trimmed().isEmpty());
}

// Each busy(true) sets an override cursor that the matching busy(false) restores. processEvents
// lets the status text, cursor and disabled buttons show before the import blocks the event loop.
void TfrmImportXSD::busy(bool on, const QString &status)
{
    statusBar->showMessage(status);
    closeButton->setEnabled(!on);
    importButton->setEnabled(!on && QFileInfo(fileEdit->text().trimmed()).isFile());
    internetButton->setEnabled(!on && !server.server.trimmed().isEmpty());
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
    QApplication::processEvents();
}

void TfrmImportXSD::importFile()
{
    busy(true, QStringLiteral("Bezig met importeren ..."));
    const SchemaImportResult result = ImportSchemaFile(connection, fileEdit->text().trimmed());
    // The status reports completion only for a fresh import. An error or an already stored schema
    // clears it and is shown in a message instead.
    busy(false, result.outcome == SchemaImportResult::Outcome::Imported ? QStringLiteral("Het importeren is afgerond.")
                                                                        : QString());
    ShowSchemaImportResult(result);
}

void TfrmImportXSD::importFromServer()
{
    busy(true, QStringLiteral("Bezig met importeren ..."));
    // Each progress step is shown at once, and events are processed so that the text appears while
    // the import still runs.
    const SchemaServerResult result = ImportSchemasFromServer(connection, server, [this](const QString &step) {
        statusBar->showMessage(step);
        QApplication::processEvents();
    });
    busy(false, QString());
    if (!result.ok) {
        Prompter::current().warning(result.error);
        return;
    }
    if (result.fieldSettingsAdded)
        Prompter::current().information(FieldSettingsAddedText);
    Prompter::current().information(QStringLiteral("Import schema's via Internet afgerond."));
    // Only a successful server import closes the dialog; a file import leaves it open for another
    // file.
    accept();
}
