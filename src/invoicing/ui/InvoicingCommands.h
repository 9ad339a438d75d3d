#pragma once

class CommandManager;
class TMainForm;

// "&Nota's aanmaken", "&Acceptgiro's, incasso en kwitanties ...", the invoice list
// ("&Nota's") and the three settings commands of TDivInstDlg.
void WireInvoicingCommands(CommandManager &commands, TMainForm &mainForm);
