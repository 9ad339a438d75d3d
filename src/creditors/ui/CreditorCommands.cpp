#include "CreditorCommands.h"

#include "CreditDlg.h"
#include "OpenFactDlg.h"

#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"

void WireCreditorCommands(CommandManager &commands, TMainForm &mainForm)
{
    commands.setHandler(QStringLiteral("CreateCredit"), [&mainForm](const CommandInfo &command) {
        TCreditDlg dialog(&mainForm);
        ExecCommandDialog(dialog, command);
    });
    commands.setHandler(QStringLiteral("CreateOpenFact"), [&mainForm](const CommandInfo &command) {
        TOpenFactDlg dialog(&mainForm);
        ExecCommandDialog(dialog, command);
    });
}
