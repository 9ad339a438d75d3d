#pragma once

class CommandManager;
class TMainForm;

// The federation commands of the main menu: the exchange library's
// functions, the federation plug-in's export and import, the status
// overview, the error list and the re-registration of all federation
// members.
void WireFederationLinkCommands(CommandManager &commands, TMainForm &mainForm);
