#pragma once

class CommandManager;
class TMainForm;

// "&Exporteren leden" and the file buttons of "Beheer gewijzigde records".
void WireExportCommands(CommandManager &commands, TMainForm &mainForm);
