/*
 * Registers the handlers that open the code-table, group and standard-values dialogs. Each
 * CommandTable entry whose opens names TMultInstDlg gets a handler that passes the chosen
 * command's mode as the table set. The other two are bound by command name. Every handler does
 * nothing while dmLeden() returns null.
 */
#include "CodeCommands.h"

#include "GroepenDlg.h"
#include "MultInstDlg.h"
#include "StandardDlg.h"
#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "members/DmLeden.h"

void WireCodeCommands(CommandManager &commands, TMainForm &mainForm)
{
    for (const CommandInfo &command : CommandTable()) {
        if (command.opens != QLatin1String("TMultInstDlg"))
            continue;
        // The lambda keeps a reference to mainForm, so the main form must outlive the handlers
        // stored in commands.
        commands.setHandler(command.name, [&mainForm](const CommandInfo &chosen) {
            if (TdmLeden *members = dmLeden()) {
                TMultInstDlg dialog(static_cast<TMultInstDlg::Tables>(chosen.mode), *members, &mainForm);
                ExecCommandDialog(dialog, chosen);
            }
        });
    }
    commands.setHandler(QStringLiteral("CreateContributieGroepsbeheer"), [&mainForm](const CommandInfo &command) {
        if (TdmLeden *members = dmLeden()) {
            TGroepenDlg dialog(*members, &mainForm);
            ExecCommandDialog(dialog, command);
        }
    });
    commands.setHandler(QStringLiteral("CreateStandaardWaarden"), [&mainForm](const CommandInfo &command) {
        if (TdmLeden *members = dmLeden()) {
            TStandardDlg dialog(*members, &mainForm);
            ExecCommandDialog(dialog, command);
        }
    });
}
