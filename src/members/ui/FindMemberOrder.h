#pragma once

#include <functional>

class TfraFind;

// Where a choice of member order came from.
enum class MemberOrderRequest {
    Menu,    // one of the four sort-order commands
    FindBar, // the combo box of a member window's find bar, which applied it already
};

// The member card and the member list share the member dataset, so they show
// one order. Selects order n (0 name, 1 member number, 2 postcode, 3 the free
// order) in the card's and the list's find bar where it exists; a choice from
// the menu is then applied by the card's find bar, or by the list's when no
// card is open (an edited list row is saved first). Finally the command of
// order n is checked.
void SelectMemberOrder(int order, MemberOrderRequest request);

// The member card's find bar while the card is open (nullptr when it closes);
// afterSelect refreshes the card's caption and state once an order was selected.
void SetMemberCardFindBar(TfraFind *findBar, std::function<void()> afterSelect = {});

// The names of the four sort-order commands, in order.
const char *MemberOrderCommand(int order);
