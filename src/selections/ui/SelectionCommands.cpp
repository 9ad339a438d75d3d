/*
 * Connects the command table to the three selection dialogs. Each command whose opens entry names
 * TSelOptDlg, TNotaOptDlg or TSelectieDlg gets a handler. The handler builds that dialog over the
 * system data module's Selectie dataset, with the main form as parent, and runs it through
 * ExecCommandDialog. Other commands are left untouched, and the main form is captured by
 * reference, so it must outlive the handlers.
 */
#include "SelectionCommands.h"

#include "NotaOptDlg.h"
#include "SelOptDlg.h"
#include "SelectieDlg.h"

#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/DmSysteem.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "members/DmLeden.h"
#include "shared/Messages.h"

#include <QSqlQuery>

namespace {

bool anyGroup()
{
    // At most one row is asked for; a failed query counts the same as no groups.
    QSqlQuery query = Connection::defaultConnection()->query();
    return query.exec(QStringLiteral("SELECT FIRST 1 GROEPSCODE FROM V_GROEPEN")) && query.next();
}

} // namespace

void WireSelectionCommands(CommandManager &commands, TMainForm &mainForm)
{
    for (const CommandInfo &command : CommandTable()) {
        if (command.opens == QLatin1String("TSelOptDlg")) {
            commands.setHandler(command.name, [&mainForm](const CommandInfo &chosen) {
                TdmSysteem *systeem = dmSysteem();
                // Data modules are looked up each time the command runs, and a missing one makes
                // the command do nothing.
                if (!systeem || !dmLeden())
                    return;
                if (SelOptMode(chosen.mode) == SelOptMode::Groups && !anyGroup()) {
                    ShowInformation(QString(), QStringLiteral("Er zijn geen groepen aanwezig."));
                    return;
                }
                TSelOptDlg dialog(SelOptMode(chosen.mode), *dmLeden(), systeem->Selectie, &mainForm);
                ExecCommandDialog(dialog, chosen);
            });
            continue;
        }
        if (command.opens == QLatin1String("TNotaOptDlg")) {
            commands.setHandler(command.name, [&mainForm](const CommandInfo &chosen) {
                TdmSysteem *systeem = dmSysteem();
                if (!systeem || !dmLeden())
                    return;
                TNotaOptDlg dialog(*dmLeden(), systeem->Selectie, &mainForm);
                ExecCommandDialog(dialog, chosen);
            });
            continue;
        }
        if (command.opens != QLatin1String("TSelectieDlg"))
            continue;
        commands.setHandler(command.name, [&mainForm](const CommandInfo &chosen) {
            TdmSysteem *systeem = dmSysteem();
            if (!systeem)
                return;
            // Mode 1 opens the invoice selections; every other mode opens the member selections.
            TSelectieDlg dialog(chosen.mode == 1 ? SelectionKind::Invoices : SelectionKind::Members, systeem->Selectie,
                                &mainForm);
            ExecCommandDialog(dialog, chosen);
        });
    }
}
