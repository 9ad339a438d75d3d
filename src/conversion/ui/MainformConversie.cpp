/*
 * Builds the conversion program's main window and runs the program. RunConversionProgram installs
 * a message-box prompter, reads the INI file, opens the database, fills the settings for the
 * window and runs the event loop. The window opens the conversion and the dBase import as modal
 * dialogs and checks the database again when shown and after each dialog, enabling both buttons
 * only when the start state allows it.
 */
#include "MainformConversie.h"

#include "FrmImport.h"

#include "conversion/DatabaseState.h"
#include "shared/CommandLineDatabase.h"
#include "shared/Connection.h"
#include "shared/IniSettings.h"
#include "shared/Prompter.h"
#include "shared/ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TMainform::TMainform(Connection &connection, const TfrmConversie::Settings &settings, QWidget *parent)
    : QWidget(parent)
    , connection(connection)
    , settings(settings)
{
    setWindowTitle(QStringLiteral("Quorix Conversie & Import"));
    conversieButton = new QPushButton(QStringLiteral("Conversie Quorix 5.0"), this);
    importerenButton = new QPushButton(QStringLiteral("Importeren andere bestanden"), this);
    afsluitenButton = new QPushButton(QStringLiteral("Afsluiten"), this);
    status = new QLabel(this);
    status->setFrameShape(QFrame::StyledPanel);
    status->setWordWrap(true);
    status->setMinimumHeight(40);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {conversieButton, importerenButton, afsluitenButton}) {
        button->setMinimumHeight(32);
        buttons->addWidget(button);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addStretch(1);
    layout->addWidget(status);
    setMinimumSize(420, 220);
    connect(conversieButton, &QPushButton::clicked, this, &TMainform::openConversion);
    connect(importerenButton, &QPushButton::clicked, this, &TMainform::openImport);
    connect(afsluitenButton, &QPushButton::clicked, this, &QWidget::close);
}

void TMainform::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Checked on each show, so the status panel is current whenever the window appears.
    checkDatabase();
}

void TMainform::checkDatabase()
{
    const ConversionStartState state = CheckConversionStart(connection);
    status->setText(state.statusText());
    conversieButton->setEnabled(state.mayStart());
    importerenButton->setEnabled(state.mayStart());
}

void TMainform::openConversion()
{
    {
        // The inner block destroys the dialog before checkDatabase runs, so the state is read only
        // once the dialog is gone.
        TfrmConversie window(connection, settings, this);
        window.exec();
    }
    checkDatabase();
}

void TMainform::openImport()
{
    {
        // TfrmImport holds this TdmImport by reference; both live only for this block.
        TdmImport import(connection);
        TfrmImport window(import, connection, this);
        window.exec();
    }
    checkDatabase();
}

int RunConversionProgram(const QString &iniPath)
{
    MessageBoxPrompter prompter;
    // Installed first so that the startup warnings below already go through message boxes.
    Prompter::install(&prompter);
    QString error;
    const QString ini = LocateIniFile(iniPath);
    // The outcome of loading is not checked here; an empty database path afterwards is what ends
    // the program with status 1.
    LoadIniSettings(ini, &error);
    const QString database = IniDatabasePath();
    if (database.isEmpty()) {
        prompter.warning(QStringLiteral("Quorix 6 is niet geinstalleerd."));
        return 1;
    }
    Connection connection(QStringLiteral("conversie"));
    ConnectionParams params;
    // On failure the warning appends the open attempt's error text to the fixed message, and the
    // program ends with status 1.
    if (!OpenCommandLineDatabase(connection, ini, QString(), &params, &error)) {
        prompter.warning(QStringLiteral("De Quorix 6 database kan niet geopend worden; sluit eerst Quorix af.") +
                         QStringLiteral("\n") + error);
        return 1;
    }
    TfrmConversie::Settings settings;
    settings.databaseFile = params.database;
    settings.backupFolder = Ini().database.backupMap;
    // The log is written in the folder of the INI file.
    settings.logFolder = QFileInfo(ini).absolutePath();
    settings.startFolder = QDir::homePath();
    TMainform window(connection, settings);
    window.show();
    const int status = QApplication::exec();
    // Uninstalled before the local prompter is destroyed at the end of the function.
    Prompter::install(nullptr);
    return status;
}
