#pragma once

class CommandManager;
class TMainForm;

// The print commands of the menu: the member list and labels ("TPrintDlg"),
// the bookkeeping reports and the printer choice.
void WirePrintCommands(CommandManager &commands, TMainForm &mainForm);
