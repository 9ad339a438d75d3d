#pragma once

class CommandManager;
class TMainForm;

// "Crediteuren ..." and "Openstaande facturen ..." on the bookkeeping menu,
// and the printing of the consistency check's findings.
void WireCreditorCommands(CommandManager &commands, TMainForm &mainForm);
