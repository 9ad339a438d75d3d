#pragma once

class CommandManager;
class TMainForm;

// Gives the commands that define lists, labels, column choices and combined
// forms their windows.
void WireReportCommands(CommandManager &commands, TMainForm &mainForm);
