/*
 * Mirrors one member sort order into every open member find bar. A function-local static record
 * holds the card's find bar as a QPointer, so a destroyed bar reads as null, together with the
 * card's refresh callback. SelectMemberOrder reads that record on each call, selects the order
 * only in bars that have that item, and for a menu choice applies it through one bar. Finally it
 * checks the matching command action.
 */
#include "FindMemberOrder.h"

#include "FraFind.h"
#include "LedenBrowse.h"

#include "core/CommandManager.h"

#include <QAction>
#include <QPointer>

namespace {

struct MemberCard
{
    // Set and cleared through SetMemberCardFindBar; SelectMemberOrder treats null as "no card
    // open".
    QPointer<TfraFind> findBar;
    std::function<void()> afterSelect;
};

MemberCard &memberCard()
{
    static MemberCard card;
    return card;
}

bool hasItem(const TfraFind *findBar, int order)
{
    return findBar && order >= 0 && order < findBar->itemCount();
}

} // namespace

const char *MemberOrderCommand(int order)
{
    static const char *const names[] = {"actOptieVolgordeNaam", "actOptieVolgordeLidnr", "actOptieVolgordePostcode",
                                        "actOptieVolgordeEigen"};
    // Any order outside 0..3 gives nullptr, which SelectMemberOrder checks before looking up an
    // action.
    return order >= 0 && order < 4 ? names[order] : nullptr;
}

void SetMemberCardFindBar(TfraFind *findBar, std::function<void()> afterSelect)
{
    memberCard().findBar = findBar;
    // The callback is dropped together with the bar, so a closed card is never refreshed.
    memberCard().afterSelect = findBar ? std::move(afterSelect) : std::function<void()>();
}

void SelectMemberOrder(int order, MemberOrderRequest request)
{
    TfraFind *card = memberCard().findBar;
    TLedenBrowse *list = TLedenBrowse::instance();
    TfraFind *listFindBar = list ? list->findBar() : nullptr;
    // Sorting would post the list's edited row without its checks.
    if (request == MemberOrderRequest::Menu && list && !list->saveRow())
        return;
    if (card) {
        if (hasItem(card, order))
            card->SelectItem(order);
        if (memberCard().afterSelect)
            memberCard().afterSelect();
    }
    if (hasItem(listFindBar, order))
        listFindBar->SelectItem(order);
    if (request == MemberOrderRequest::Menu) {
        // Only one bar applies the order, because the card and the list share one dataset. The
        // card wins when both are open.
        if (TfraFind *leading = card ? card : listFindBar)
            leading->cmbFieldNameChange();
    }
    if (CommandManager *commands = commandManager())
        if (QAction *action = MemberOrderCommand(order) ? commands->action(MemberOrderCommand(order)) : nullptr)
            action->setChecked(true);
}
