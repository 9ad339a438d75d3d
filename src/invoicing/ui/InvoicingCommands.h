#pragma once

class CommandManager;
class TMainForm;

// "&Nota's aanmaken" and the three settings commands of TDivInstDlg.
void WireInvoicingCommands(CommandManager &commands, TMainForm &mainForm);
