/*
 * Registers handlers on the command manager for the commands the main window handles itself. Each
 * wire function binds one or more command names to lambdas. The lambdas keep references to
 * mainForm and, for restore, to commands, so both must outlive every call of a handler. Dialog
 * commands build their window on the stack and run it through ExecCommandDialog, so the command's
 * help context reaches the window. Backup and restore get the current connections of the system
 * and access modules when the command runs, not when it is wired.
 */
#include "CoreCommands.h"

#include "AppInstellingen.h"
#include "BackupDlg.h"
#include "CommandDialog.h"
#include "GebruikersDlg.h"
#include "Help.h"
#include "IntroDlg.h"
#include "MainForm.h"
#include "core/CommandManager.h"
#include "core/DmGebruikers.h"
#include "core/DmSysteem.h"
#include "core/DmToegang.h"

namespace {

void wireClose(CommandManager &commands, TMainForm &mainForm)
{
    // One lambda serves both command names, so both close the main window the same way.
    const auto close = [&mainForm](const CommandInfo &) { mainForm.close(); };
    commands.setHandler(QStringLiteral("CloseApplication"), close);
    commands.setHandler(QStringLiteral("ActLidKaartEindeApp"), close);
}

void wireHelp(CommandManager &commands)
{
    // The two contents commands call OpenHelp without an argument; ActHelp passes the command's
    // own opens value.
    const auto contents = [](const CommandInfo &) { OpenHelp(); };
    commands.setHandler(QStringLiteral("actHelpInhoud"), contents);
    commands.setHandler(QStringLiteral("actHelpGebruikteTermen"), contents);
    commands.setHandler(QStringLiteral("ActHelp"), [](const CommandInfo &command) { OpenHelp(command.opens); });
}

void wireInfo(CommandManager &commands, TMainForm &mainForm)
{
    commands.setHandler(QStringLiteral("CreateInfo"), [&mainForm](const CommandInfo &command) {
        TIntroDlg dialog(TIntroDlg::Mode::Info, &mainForm);
        ExecCommandDialog(dialog, command);
    });
}

void wireUserManagement(CommandManager &commands, TMainForm &mainForm)
{
    commands.setHandler(QStringLiteral("CreateGebruikersBeheer"), [&mainForm](const CommandInfo &command) {
        // When the users module is absent the command does nothing and no window opens.
        TdmGebruikers *users = dmGebruikers();
        if (!users)
            return;
        // Closing it reads the rights again; the states follow after the command.
        TGebruikersDlg dialog(*users, &mainForm);
        ExecCommandDialog(dialog, command);
    });
}

void wireSettings(CommandManager &commands, TMainForm &mainForm)
{
    commands.setHandler(QStringLiteral("ActOverigeInstellingen"), [&mainForm](const CommandInfo &command) {
        TfrmAppInstellingen dialog(&mainForm);
        ExecCommandDialog(dialog, command);
    });
}

// Backup and restore close and reopen the program's connections around their work.
QList<Connection *> programConnections()
{
    // Only modules that exist are listed, so the list holds zero, one or two connections, the
    // system one first.
    QList<Connection *> connections;
    if (TdmSysteem *systeem = dmSysteem())
        connections << &systeem->dbleden;
    if (TdmToegang *access = dmToegang())
        connections << &access->dbLedenToegang;
    return connections;
}

void wireBackup(CommandManager &commands, TMainForm &mainForm)
{
    commands.setHandler(QStringLiteral("actBackup"), [&mainForm](const CommandInfo &command) {
        TfrmBackup dialog(programConnections(), &mainForm);
        ExecCommandDialog(dialog, command);
    });
    // commands is captured as well, because the bookkeeping visibility is updated through it after
    // the window closes.
    commands.setHandler(QStringLiteral("actRestore"), [&commands, &mainForm](const CommandInfo &command) {
        TfrmRestore dialog(programConnections(), &mainForm);
        ExecCommandDialog(dialog, command);
        // The restored database may hold other rights and switches.
        if (TdmToegang *access = dmToegang())
            access->RefreshRights();
        // This runs after every close of the restore window, whether or not a backup was restored.
        commands.UpdateBookkeepingVisibility();
    });
}

void wireWindowCommands(CommandManager &commands, TMainForm &mainForm)
{
    commands.setHandler(QStringLiteral("VensterTrapsgewijs"),
                        [&mainForm](const CommandInfo &) { mainForm.cascadeWindows(); });
    commands.setHandler(QStringLiteral("VensterNaastElkaar"),
                        [&mainForm](const CommandInfo &) { mainForm.tileSideBySide(); });
    commands.setHandler(QStringLiteral("VensterOnderElkaar"),
                        [&mainForm](const CommandInfo &) { mainForm.tileOneUnderOther(); });
}

} // namespace

// No command name is set twice by these calls, so their order does not matter.
void WireCoreCommands(CommandManager &commands, TMainForm &mainForm)
{
    wireClose(commands, mainForm);
    wireHelp(commands);
    wireInfo(commands, mainForm);
    wireUserManagement(commands, mainForm);
    wireSettings(commands, mainForm);
    wireBackup(commands, mainForm);
    wireWindowCommands(commands, mainForm);
}
