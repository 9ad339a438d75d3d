/*
 * Registers one handler for both receipt commands; each run opens TBetaalDlg on the default
 * connection in the mode the command carries.
 */
#include "PaymentCommands.h"

#include "BetaalDlg.h"

#include "core/CommandManager.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "core/ui/ProgressDlg.h"
#include "shared/Connection.h"

void WirePaymentCommands(CommandManager &commands, TMainForm &mainForm)
{
    for (const char *name : {"actNotaInvoerenOntvangsten", "actNotaBestandVerwerken"})
        commands.setHandler(QString::fromLatin1(name), [&mainForm](const CommandInfo &command) {
            Connection *connection = Connection::defaultConnection();
            // Without a default connection the command does nothing.
            if (!connection)
                return;
            TBetaalDlg dialog(TBetaalDlg::Mode(command.mode), *connection, mainForm.progressDialog(), &mainForm);
            // The dialog runs through ExecCommandDialog only when canOpen allows it.
            if (dialog.canOpen())
                ExecCommandDialog(dialog, command);
        });
}
