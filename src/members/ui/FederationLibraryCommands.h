#pragma once

class CommandManager;
class TMainForm;

// The federation commands served by the exchange library libkolibri.so:
// loaded from the program folder for the one call, then freed. The member
// data is read again afterwards, as the library commits its own work.
void WireFederationLibraryCommands(CommandManager &commands, TMainForm &mainForm);
