/*
 * Binds four command names on the bookkeeping menu to handlers. Two handlers build a dialog on the
 * stack for each call and pass it, with the command, to ExecCommandDialog. The other two ignore
 * the command and call RunYearEnd or RunBookkeepingReset with the main form as parent.
 */
#include "YearEndCommands.h"

#include "AfschrijfDlg.h"
#include "BoekjaarDlg.h"
#include "ConsistentieDlg.h"

#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"

void WireYearEndCommands(CommandManager &commands, TMainForm &mainForm)
{
    // Each lambda holds mainForm by reference, so the form must outlive every call the command
    // manager makes to these handlers.
    commands.setHandler(QStringLiteral("CreateAfschrijvingen"), [&mainForm](const CommandInfo &command) {
        TAfschrijfDlg dialog(&mainForm);
        ExecCommandDialog(dialog, command);
    });
    commands.setHandler(QStringLiteral("actConsistentiecontrole"), [&mainForm](const CommandInfo &command) {
        TConsistentieDlg dialog(&mainForm);
        ExecCommandDialog(dialog, command);
    });
    commands.setHandler(QStringLiteral("CreateBoekjaarAfsluiten"),
                        [&mainForm](const CommandInfo &) { RunYearEnd(&mainForm); });
    commands.setHandler(QStringLiteral("CreateBoekhoudingOpNul"),
                        [&mainForm](const CommandInfo &) { RunBookkeepingReset(&mainForm); });
}
