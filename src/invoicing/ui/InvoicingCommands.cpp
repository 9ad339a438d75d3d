#include "InvoicingCommands.h"

#include "core/CommandManager.h"
#include "core/ui/MainForm.h"

void WireInvoicingCommands(CommandManager &commands, TMainForm &mainForm)
{
    Q_UNUSED(commands);
    Q_UNUSED(mainForm);
}
