#pragma once

class CommandManager;
class TMainForm;

// Gives the main window's own commands their handlers: closing the program,
// the user guide, the info window, user management, the window commands and
// the settings and backup windows of the application core.
void WireCoreCommands(CommandManager &commands, TMainForm &mainForm);
