#include "MemberCommands.h"

#include "BeheerGewijzigdeRecords.h"
#include "DelOpzegDlg.h"
#include "LedenBrowseCommands.h"
#include "LedenScherm.h"
#include "VeldenDlg.h"
#include "core/CommandManager.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "members/DmLeden.h"

namespace {

// The command opens Dialog on the member data module.
template <typename Dialog> void wireMemberDialog(CommandManager &commands, TMainForm &mainForm, const QString &name)
{
    commands.setHandler(name, [&mainForm](const CommandInfo &command) {
        TdmLeden *members = dmLeden();
        if (!members)
            return;
        Dialog dialog(*members, &mainForm);
        ExecCommandDialog(dialog, command);
    });
}

} // namespace

void WireMemberCommands(CommandManager &commands, TMainForm &mainForm)
{
    wireMemberDialog<TExtraVelden>(commands, mainForm, QStringLiteral("actBeheerExtraVelden"));
    wireMemberDialog<TBondsVelden>(commands, mainForm, QStringLiteral("actBeheerBondsvelden"));
    wireMemberDialog<TfrmBeheerGewijzigdeRecords>(commands, mainForm, QStringLiteral("ActGewijzigdeRecords"));
    wireMemberDialog<TDelOpzegDlg>(commands, mainForm, QStringLiteral("actVerwijderOpzeggingen"));
    WireMemberListCommands(commands, mainForm);
    WireMemberCardCommands(commands, mainForm);
}
