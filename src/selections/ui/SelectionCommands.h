#pragma once

class CommandManager;
class TMainForm;

// Gives the commands that manage the member and invoice selections their window.
void WireSelectionCommands(CommandManager &commands, TMainForm &mainForm);
