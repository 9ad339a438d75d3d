/*
 * Opens and closes the member list window and registers the commands for the list, the sort orders
 * and the free sort order dialog. ToggleMemberList closes a list that is already open through its
 * MDI sub-window. Otherwise it creates a list, but only while the member card's dataset is not in
 * Edit or Insert state. CloseMemberList reports whether the close actually happened.
 */
#include "LedenBrowseCommands.h"

#include "FindMemberOrder.h"
#include "KiesVolgordeDlg.h"
#include "LedenBrowse.h"
#include "core/ui/FormPlace.h"

#include "core/CommandManager.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "members/DmLeden.h"
#include "shared/Prompter.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

bool memberBeingEdited(const TdmLeden &data)
{
    const DatasetState state = data.MutatieLeden.state();
    return state == DatasetState::Edit || state == DatasetState::Insert;
}

void closeMemberList(TLedenBrowse &list)
{
    // A list shown inside the MDI area is closed through its sub-window, so the frame goes with
    // it; a list without one is closed directly.
    if (auto *window = qobject_cast<QMdiSubWindow *>(list.parentWidget()))
        window->close();
    else
        list.close();
}

} // namespace

void ToggleMemberList(TMainForm &mainForm)
{
    if (TLedenBrowse *list = TLedenBrowse::instance()) {
        closeMemberList(*list);
        return;
    }
    TdmLeden *data = dmLeden();
    if (!data)
        return;
    if (memberBeingEdited(*data)) {
        Prompter::current().information(QStringLiteral("Sla de huidige wijzigingen op voor u de ledenlijst opent."));
        return;
    }
    auto *list = new TLedenBrowse(*data);
    QMdiSubWindow *window = mainForm.mdiArea()->addSubWindow(list);
    window->setAttribute(Qt::WA_DeleteOnClose);
    ResizeWithinScreen(window, 900, 520);
    window->show();
}

bool CloseMemberList()
{
    // QPointer becomes null if the list is deleted while closing, so the check afterwards is safe
    // either way; the list counts as closed when it is gone or hidden, and a close it refused
    // gives false.
    QPointer<TLedenBrowse> list = TLedenBrowse::instance();
    if (!list)
        return true;
    closeMemberList(*list);
    return !list || !list->isVisible();
}

void WireMemberListCommands(CommandManager &commands, TMainForm &mainForm)
{
    commands.setHandler(QStringLiteral("CreateVensterLijst"),
                        [&mainForm](const CommandInfo &) { ToggleMemberList(mainForm); });
    // Orders 0 to 3 each get the command named by MemberOrderCommand; choosing one goes through
    // SelectMemberOrder, marked as a menu request.
    for (int order = 0; order < 4; ++order)
        commands.setHandler(QString::fromLatin1(MemberOrderCommand(order)),
                            [order](const CommandInfo &) { SelectMemberOrder(order, MemberOrderRequest::Menu); });
    commands.setHandler(QStringLiteral("actVrijeVolgordeWijzigen"), [&mainForm](const CommandInfo &command) {
        TdmLeden *data = dmLeden();
        if (!data)
            return;
        TKiesVolgordeDlg dialog(*data, &mainForm);
        ExecCommandDialog(dialog, command);
    });
}
