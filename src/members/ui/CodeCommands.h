#pragma once

class CommandManager;
class TMainForm;

// Gives the commands of the code tables, the groups and the standard values
// their windows.
void WireCodeCommands(CommandManager &commands, TMainForm &mainForm);
