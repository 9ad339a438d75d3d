#pragma once

class CommandManager;
class TMainForm;

// Gives the member administration's commands their windows.
void WireMemberCommands(CommandManager &commands, TMainForm &mainForm);
