#pragma once

class CommandManager;
class TMainForm;

// "&Ontvangsten invoeren met betalingskenmerk" and "&Bestand met ontvangsten
// verwerken ..." (TBetaalDlg in its two modes).
void WirePaymentCommands(CommandManager &commands, TMainForm &mainForm);
