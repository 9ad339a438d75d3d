/*
 * Binds the bookkeeping menu commands to their dialogs. Every command table entry that opens
 * TBoekenDlg gets a handler that picks purchase invoices or bookings from the command's mode.
 * Three named commands open TBoekhoudDlg, TBTWCodesDlg and TBoekStdDlg through openWith. The basic
 * settings command runs its dialog, then refreshes bookkeeping visibility and rebuilds the main
 * menu.
 */
#include "BookkeepingCommands.h"

#include "BTWCodesDlg.h"
#include "BasisInstDlg.h"
#include "BoekStdDlg.h"
#include "BoekenDlg.h"
#include "BoekhoudDlg.h"

#include "bookkeeping/DmBoekhouding.h"
#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"

namespace {

// Opens the window made by make on the bookkeeping data module.
template <class Make> void openWith(const CommandInfo &command, Make make)
{
    // Nothing opens when no bookkeeping data module is available or when make returns an empty
    // pointer. The dialog is destroyed when ExecCommandDialog returns.
    if (TdmBoekhouding *data = dmBoekhouding()) {
        auto dialog = make(*data);
        if (dialog)
            ExecCommandDialog(*dialog, command);
    }
}

} // namespace

void WireBookkeepingCommands(CommandManager &commands, TMainForm &mainForm)
{
    for (const CommandInfo &command : CommandTable()) {
        if (command.opens != QLatin1String("TBoekenDlg"))
            continue;
        // The handlers capture mainForm by reference, so the main form must outlive the command
        // manager's handlers.
        commands.setHandler(command.name, [&mainForm](const CommandInfo &chosen) {
            // Mode 1 selects purchase invoices; every other value opens the bookings mode.
            const EntryMode mode = chosen.mode == 1 ? EntryMode::Inkoopfacturen : EntryMode::Boekingen;
            openWith(chosen, [&](TdmBoekhouding &data) {
                // When CanOpen refuses, the empty pointer makes openWith skip the dialog.
                return TBoekenDlg::CanOpen(data, mode) ? std::make_unique<TBoekenDlg>(data, mode, &mainForm)
                                                       : std::unique_ptr<TBoekenDlg>();
            });
        });
    }
    commands.setHandler(QStringLiteral("CreateGrootboekrekeningen"), [&mainForm](const CommandInfo &command) {
        openWith(command, [&](TdmBoekhouding &data) { return std::make_unique<TBoekhoudDlg>(data, &mainForm); });
    });
    commands.setHandler(QStringLiteral("CreateBTWCodes"), [&mainForm](const CommandInfo &command) {
        openWith(command, [&](TdmBoekhouding &data) { return std::make_unique<TBTWCodesDlg>(data, &mainForm); });
    });
    commands.setHandler(QStringLiteral("CreateBoekStd"), [&mainForm](const CommandInfo &command) {
        openWith(command, [&](TdmBoekhouding &data) { return std::make_unique<TBoekStdDlg>(data, &mainForm); });
    });
    commands.setHandler(QStringLiteral("CreateBasisinstellingen"), [&commands, &mainForm](const CommandInfo &command) {
        {
            TBasisInstDlg dialog(&mainForm);
            ExecCommandDialog(dialog, command);
        }
        // The bookkeeping menu and the VAT commands follow the switches at once.
        commands.UpdateBookkeepingVisibility();
        mainForm.BuildMenu(MenuBarKind::Main);
    });
}
