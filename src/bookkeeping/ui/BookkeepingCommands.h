#pragma once

class CommandManager;
class TMainForm;

// Gives the bookkeeping commands of the main menu their windows.
void WireBookkeepingCommands(CommandManager &commands, TMainForm &mainForm);
