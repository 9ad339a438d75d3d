#include "CreditorCommands.h"

#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"

void WireCreditorCommands(CommandManager &, TMainForm &) {}
