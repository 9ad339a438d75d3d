#include "ReportCommands.h"

#include "CombiDlg.h"
#include "InstColumns.h"
#include "InstRepDlg.h"
#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"

namespace {

// Every command that opens dialog class Dialog gets a handler that opens it
// in the command's mode, as the dialog's Mode.
template <typename Dialog, typename Mode = int>
void wireDialogClass(CommandManager &commands, TMainForm &mainForm, const QString &className)
{
    for (const CommandInfo &command : CommandTable()) {
        if (command.opens != className)
            continue;
        commands.setHandler(command.name, [&mainForm](const CommandInfo &chosen) {
            Dialog dialog(static_cast<Mode>(chosen.mode), &mainForm);
            ExecCommandDialog(dialog, chosen);
        });
    }
}

} // namespace

void WireReportCommands(CommandManager &commands, TMainForm &mainForm)
{
    wireDialogClass<TInstRepDlg, DefinitionKind>(commands, mainForm, QStringLiteral("TInstRepDlg"));
    wireDialogClass<TCombiDlg>(commands, mainForm, QStringLiteral("TCombiDlg"));
    wireDialogClass<TInstColumns>(commands, mainForm, QStringLiteral("TInstColumns"));
}
