/*
 * Registers the handlers that open the invoicing dialogs from named commands. Each handler builds
 * its dialog on the stack with the main form as parent and runs it through ExecCommandDialog.
 */
#include "InvoicingCommands.h"

#include "DivInstDlg.h"
#include "MaakNotaDlg.h"
#include "NotaBrowse.h"
#include "VerwNotaDlg.h"

#include "bookkeeping/DmBoekhouding.h"
#include "core/CommandManager.h"
#include "core/DmSysteem.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "core/ui/ProgressDlg.h"
#include "members/DmLeden.h"

void WireInvoicingCommands(CommandManager &commands, TMainForm &mainForm)
{
    // Returns silently when the members or system data module is unavailable, so the command opens
    // nothing.
    commands.setHandler(QStringLiteral("actNotaAanmaken"), [&mainForm](const CommandInfo &command) {
        TdmLeden *members = dmLeden();
        TdmSysteem *systeem = dmSysteem();
        if (!members || !systeem)
            return;
        TMaakNotaDlg dialog(systeem->Selectie, *members, mainForm.progressDialog(), &mainForm);
        ExecCommandDialog(dialog, command);
    });
    commands.setHandler(QStringLiteral("actNotaAcceptGiroEtc"), [&mainForm](const CommandInfo &command) {
        TdmLeden *members = dmLeden();
        TdmSysteem *systeem = dmSysteem();
        TdmBoekhouding *bookkeeping = dmBoekhouding();
        if (!members || !systeem || !bookkeeping)
            return;
        TVerwNotaDlg dialog(systeem->Selectie, *members, *bookkeeping, mainForm.progressDialog(), &mainForm);
        ExecCommandDialog(dialog, command);
    });
    commands.setHandler(QStringLiteral("CreateVensterNotas"),
                        [&mainForm](const CommandInfo &) { ToggleInvoiceList(&mainForm); });
    // The three settings commands share one handler. The dialog's mode comes from command.mode,
    // cast to TDivInstDlg::Mode, not from the command name.
    for (const char *name : {"CreateWijzevanberekening", "CreateBetaalperioden", "CreateDiverseInstellingen"})
        commands.setHandler(QString::fromLatin1(name), [&mainForm](const CommandInfo &command) {
            TDivInstDlg dialog(TDivInstDlg::Mode(command.mode), &mainForm);
            ExecCommandDialog(dialog, command);
        });
}
