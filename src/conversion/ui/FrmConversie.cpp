/*
 * Shows the conversion window: a folder field, whether that folder holds a member file, and a
 * button that runs Tdmconversie on it. A status bar of four panels shows the state, the path, and
 * the table and record count reported by onTable while the run goes. convert opens a log window
 * below the dialog, disables the dialog for the run, and on success locks the folder controls.
 */
#include "FrmConversie.h"

#include "FrmLogboek.h"

#include "shared/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {

// The indexes of panels, in the order the constructor creates them.
enum Panel { StatusPanel, PathPanel, TablePanel, RecordsPanel };

} // namespace

TfrmConversie::TfrmConversie(Connection &connection, const Settings &settings, QWidget *parent)
    : QDialog(parent)
    , connection(connection)
    , settings(settings)
{
    setWindowTitle(QStringLiteral("Quorix Database Conversie"));
    locatieEdit = new QLineEdit(this);
    browseButton = new QPushButton(QStringLiteral("..."), this);
    browseButton->setFixedWidth(32);
    gevondenLabel = new QLabel(this);
    inlezenButton = new QPushButton(QStringLiteral("Oude bestanden inlezen..."), this);
    sluitenButton = new QPushButton(QStringLiteral("Sluiten"), this);
    status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    for (const QString &name :
         {QStringLiteral("Status"), QStringLiteral("Path"), QStringLiteral("Tabel"), QStringLiteral("Records")}) {
        auto *panel = new QLabel(name, status);
        panel->setFrameShape(QFrame::StyledPanel);
        // The path panel takes three shares of the width, the others one each.
        status->addWidget(panel, name == QLatin1String("Path") ? 3 : 1);
        panels << panel;
    }

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("Locatie :"), this));
    folderRow->addWidget(locatieEdit, 1);
    folderRow->addWidget(browseButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(inlezenButton);
    buttons->addWidget(sluitenButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(folderRow);
    layout->addWidget(gevondenLabel);
    layout->addStretch(1);
    layout->addLayout(buttons);
    layout->addWidget(status);
    setMinimumSize(520, 170);

    connect(locatieEdit, &QLineEdit::textChanged, this, &TfrmConversie::folderChanged);
    connect(browseButton, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Locatie"), locatieEdit->text());
        if (!chosen.isEmpty())
            setFolder(chosen);
    });
    connect(inlezenButton, &QPushButton::clicked, this, &TfrmConversie::convert);
    connect(sluitenButton, &QPushButton::clicked, this, &QDialog::accept);
    // The home folder is the start when no start folder is set.
    setFolder(settings.startFolder.isEmpty() ? QDir::homePath() : settings.startFolder);
}

TfrmConversie::~TfrmConversie()
{
    // logboek is a QPointer, so it is null here if the log window is already gone.
    if (logboek)
        logboek->close();
}

void TfrmConversie::setPanel(int panel, const QString &text)
{
    panels[panel]->setText(text);
}

void TfrmConversie::setFolder(const QString &folder)
{
    locatieEdit->setText(QDir::toNativeSeparators(folder));
    // Called directly as well, because setText emits textChanged only when the text changes.
    folderChanged();
}

void TfrmConversie::folderChanged()
{
    const QString folder = locatieEdit->text();
    setPanel(PathPanel, folder);
    const bool found = Tdmconversie::FolderHoldsMembers(folder);
    gevondenLabel->setText(Tdmconversie::FolderText(found));
    // After a successful run the folder field is disabled, so the button stays off whatever the
    // folder.
    inlezenButton->setEnabled(found && locatieEdit->isEnabled());
}

void TfrmConversie::convert()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    setPanel(RecordsPanel, QStringLiteral("0"));
    setPanel(StatusPanel, QStringLiteral("Bezig"));
    // The log window is made once and reused by later runs.
    if (!logboek)
        logboek = new TfrmLogboek(settings.logFolder, this);
    // The log goes below this window where the screen has room for it.
    if (const QScreen *screen = this->screen())
        move(x(), screen->availableGeometry().top());
    // Placed one pixel under the dialog's frame, after the dialog has moved to the top of the
    // screen.
    logboek->move(x(), y() + frameGeometry().height() + 1);
    logboek->show();
    // run is synchronous; the dialog stays disabled until it returns.
    setEnabled(false);

    Tdmconversie conversion(
        connection, [this](const QString &line) { logboek->addLine(line); }, Prompter::current(), logboek);
    conversion.onTable = [this](const QString &table, int records) {
        setPanel(TablePanel, table);
        setPanel(RecordsPanel, QString::number(records));
    };
    ConversionOptions options;
    options.folder = locatieEdit->text();
    options.databaseFile = settings.databaseFile;
    options.backupFolder = settings.backupFolder;
    lastOutcome = conversion.run(options);
    setEnabled(true);
    QApplication::restoreOverrideCursor();
    // On failure the controls stay enabled, so the same folder can be converted again.
    if (!lastOutcome.ok) {
        setPanel(StatusPanel, QStringLiteral("Fout"));
        Prompter::current().warning(lastOutcome.error);
        return;
    }
    setPanel(StatusPanel, QStringLiteral("Gereed"));
    locatieEdit->setEnabled(false);
    browseButton->setEnabled(false);
    inlezenButton->setEnabled(false);
}
