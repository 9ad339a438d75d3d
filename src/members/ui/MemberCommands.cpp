/*
 * Registers the handlers behind the member administration's commands, keyed by command name in the
 * CommandManager. Four commands open a dialog on the member data module through one template.
 * "ActRepareerLeden" runs the member data check with the main form's progress window. The member
 * list and member card commands are registered afterwards by their own wiring functions. Each
 * handler captures mainForm by reference, so the main form has to outlive the registered handlers.
 */
#include "MemberCommands.h"

#include "BeheerGewijzigdeRecords.h"
#include "DelOpzegDlg.h"
#include "LedenBrowseCommands.h"
#include "LedenScherm.h"
#include "VeldenDlg.h"
#include "core/CommandManager.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "core/ui/ProgressDlg.h"
#include "members/DmLeden.h"
#include "members/MemberDataCheck.h"
#include "shared/Prompter.h"

namespace {

// The command opens Dialog on the member data module.
template <typename Dialog> void wireMemberDialog(CommandManager &commands, TMainForm &mainForm, const QString &name)
{
    // The lambda keeps a reference to mainForm, which is also used as the dialog's parent.
    commands.setHandler(name, [&mainForm](const CommandInfo &command) {
        TdmLeden *members = dmLeden();
        // When no member data module exists, the command does nothing and shows no message.
        if (!members)
            return;
        Dialog dialog(*members, &mainForm);
        // The command's CommandInfo goes to ExecCommandDialog together with the dialog.
        ExecCommandDialog(dialog, command);
    });
}

// "Controle Leden": repairs the member data with the progress window and
// reports a failure, after which nothing has been changed.
void checkMemberData(TMainForm &mainForm)
{
    Connection *connection = Connection::defaultConnection();
    // Without a default connection, the user gets a plain message and no check runs.
    if (!connection) {
        Prompter::current().plain(QStringLiteral("Er is geen verbinding met de database."));
        return;
    }
    QString error;
    int changedRows = 0;
    // RunMemberDataCheck reports failure through its return value and error. changedRows tells
    // whether anything was repaired.
    if (!RunMemberDataCheck(*connection, mainForm.progressDialog(), &error, &changedRows))
        Prompter::current().warning(QStringLiteral("De ledengegevens konden niet worden gecontroleerd.\n") + error);
    else if (changedRows > 0 && TLedenScherm::instance())
        TLedenScherm::instance()->reloadMembers();
}

} // namespace

void WireMemberCommands(CommandManager &commands, TMainForm &mainForm)
{
    wireMemberDialog<TExtraVelden>(commands, mainForm, QStringLiteral("actBeheerExtraVelden"));
    wireMemberDialog<TBondsVelden>(commands, mainForm, QStringLiteral("actBeheerBondsvelden"));
    wireMemberDialog<TfrmBeheerGewijzigdeRecords>(commands, mainForm, QStringLiteral("ActGewijzigdeRecords"));
    wireMemberDialog<TDelOpzegDlg>(commands, mainForm, QStringLiteral("actVerwijderOpzeggingen"));
    commands.setHandler(QStringLiteral("ActRepareerLeden"),
                        [&mainForm](const CommandInfo &) { checkMemberData(mainForm); });
    // List and card commands go to the same CommandManager after the dialog commands.
    WireMemberListCommands(commands, mainForm);
    WireMemberCardCommands(commands, mainForm);
}
