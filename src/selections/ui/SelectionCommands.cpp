#include "SelectionCommands.h"

#include "SelectieDlg.h"

#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/DmSysteem.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"

void WireSelectionCommands(CommandManager &commands, TMainForm &mainForm)
{
    for (const CommandInfo &command : CommandTable()) {
        if (command.opens != QLatin1String("TSelectieDlg"))
            continue;
        commands.setHandler(command.name, [&mainForm](const CommandInfo &chosen) {
            TdmSysteem *systeem = dmSysteem();
            if (!systeem)
                return;
            TSelectieDlg dialog(chosen.mode == 1 ? SelectionKind::Invoices : SelectionKind::Members, systeem->Selectie,
                                &mainForm);
            ExecCommandDialog(dialog, chosen);
        });
    }
}
