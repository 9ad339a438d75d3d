/*
 * Builds the export window: a folder edit with a browse button, Export and Close. Every edit,
 * browse choice and the start-up check run edtExportMapChange. It enables Export only for an
 * existing folder, and where the club's export file already exists there, only after the user
 * agrees to overwrite. Export runs RunZwaroExport with the typed folder and shows the summary.
 * When the dialog finishes, however it closes, the typed text is stored as the exchange folder.
 */
#include "ZwaroExportDlg.h"

#include "zwaro/ZwaroExport.h"
#include "zwaro/ZwaroSettings.h"

#include "shared/Prompter.h"
#include "shared/TextRules.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TfrmZwaroExport::TfrmZwaroExport(Connection &connection, QWidget *parent)
    : QDialog(parent)
    , connection(connection)
{
    setWindowTitle(QStringLiteral("Quorix 6 - ZWARO Export"));
    auto *label = new QLabel(QStringLiteral("ZWARO Export map"), this);
    edtExportMap = new QLineEdit(this);
    edtExportMap->setObjectName(QStringLiteral("edtExportMap"));
    edtExportMap->setMinimumWidth(360);
    label->setBuddy(edtExportMap);
    auto *browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Map kiezen"));
    btnExporteren = new QPushButton(QStringLiteral("&Exporteren"), this);
    btnExporteren->setObjectName(QStringLiteral("btnExporteren"));
    btnExporteren->setEnabled(false);
    btnSluiten = new QPushButton(QStringLiteral("&Sluiten"), this);
    btnSluiten->setObjectName(QStringLiteral("btnSluiten"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, 1, 2);
    layout->addWidget(edtExportMap, 1, 0);
    layout->addWidget(browse, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnExporteren);
    buttons->addWidget(btnSluiten);
    layout->addLayout(buttons, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);

    // Typing rechecks without asking, so no question comes up at each keystroke; only leaving the
    // edit may ask about overwriting.
    connect(edtExportMap, &QLineEdit::textEdited, this, [this] { edtExportMapChange(false); });
    connect(edtExportMap, &QLineEdit::editingFinished, this, [this] { edtExportMapChange(true); });
    connect(browse, &QToolButton::clicked, this, &TfrmZwaroExport::chooseFolder);
    connect(btnExporteren, &QPushButton::clicked, this, &TfrmZwaroExport::btnExporterenClick);
    connect(btnSluiten, &QPushButton::clicked, this, &QDialog::close);
    // However the window closes, the folder is kept for the next time.
    connect(this, &QDialog::finished, this, &TfrmZwaroExport::saveFolder);

    // The club number must be known before the first check, since the check uses it to name the
    // export file.
    clubNumber = ZwaroExportClubNumber();
    edtExportMap->setText(ZwaroExchangeFolder());
    // Checks with asking, so a stored folder that already holds the export file brings the
    // overwrite question as the window opens, and it becomes the settled folder.
    edtExportMapChange(true);
}

// Exporting is possible into an existing folder; an export file already
// there is overwritten only when the user says so.
void TfrmZwaroExport::edtExportMapChange(bool askToOverwrite)
{
    const QString folder = StripQuotes(edtExportMap->text().trimmed());
    // Leaving the edit (a message box takes the focus too) asks only about a
    // folder that was not settled yet.
    if (askToOverwrite && folder == settledFolder)
        return;
    if (askToOverwrite)
        settledFolder = folder;
    // For example, an empty text or a missing folder leaves Export disabled; an existing folder
    // without the export file enables it; a folder with the file disables it until the user
    // confirms.
    const bool folderExists = !folder.isEmpty() && QFileInfo(folder).isDir();
    if (!folderExists || !QFileInfo::exists(ZwaroExportFile(folder, clubNumber))) {
        btnExporteren->setEnabled(folderExists);
        return;
    }
    btnExporteren->setEnabled(false);
    if (askToOverwrite &&
        Prompter::current().confirm(QStringLiteral("Het exportbestand bestaat reeds in deze map. Overschrijven?")))
        btnExporteren->setEnabled(true);
}

// Cancelling the dialog gives an empty name and leaves the edit and the button as they were.
void TfrmZwaroExport::chooseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("ZWARO Export map"),
                                                             StripQuotes(edtExportMap->text().trimmed()));
    if (folder.isEmpty())
        return;
    edtExportMap->setText(QDir::toNativeSeparators(folder));
    // setText does not emit textEdited and the edit may keep its focus, so the check with asking
    // runs here directly.
    edtExportMapChange(true);
}

void TfrmZwaroExport::btnExporterenClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor covers only the export and is restored before any message box appears.
    const ZwaroExportResult result = RunZwaroExport(connection, {edtExportMap->text(), clubNumber});
    QApplication::restoreOverrideCursor();
    if (result.ok && result.nothingChanged)
        Prompter::current().information(NoChangedRecordsText);
    if (result.ok)
        Prompter::current().information(ZwaroExportSummary(result));
    else
        Prompter::current().warning(ZwaroExportSummary(result));
}

void TfrmZwaroExport::saveFolder()
{
    // The flag limits the save to the first finish of this window.
    if (folderSaved)
        return;
    folderSaved = true;
    SaveZwaroExchangeFolder(edtExportMap->text());
}
