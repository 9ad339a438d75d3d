#pragma once

class CommandManager;
class TMainForm;

// The depreciation register, the year end, the reset and the consistency
// check on the bookkeeping menu.
void WireYearEndCommands(CommandManager &commands, TMainForm &mainForm);
