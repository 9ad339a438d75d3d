#pragma once

// What the member card needs decided about the member it shows or edits,
// free of widgets: the card maps its controls to the row of MutatieLeden,
// calls one of these and shows the result. The save itself is
// TdmLeden::SaveMemberChange.

#include "DmLeden.h"
#include "FederationRequests.h"

#include "shared/Money.h"

#include <QString>
#include <QVariant>

class ClientDataset;
class Connection;

// "Veld NAAM is verplicht.": a required field left empty.
QString RequiredFieldMessage(const QString &column);

// A new member on the card: not marked, changed, current, no household
// flags, a federation member when the club is one, status processed.
void StartNewCardMember(ClientDataset &members);

// Cancels the membership of the member being edited as of today; the member
// also leaves the federation.
void CancelCardMembership(ClientDataset &members);

// Whether the federation has not yet processed the member's last change, so
// that a new change had better wait (asked before editing).
bool FederationChangePending(const ClientDataset &members);

// The checks when the cursor leaves a field of the card, on the value the
// card has just written into the row. The value may be put in its stored
// form first (a capital for names and street, the account number's form,
// the sex in capitals, the member number). federationTicked: the card's
// federation box as it stands; postcodeCheck: the Dutch postcode check is
// on (an invalid postcode asks, and is emptied when the user declines).
// Not ok: the cursor stays, and the caller shows the message when there is
// one.
FieldCheck CheckCardField(TdmLeden &data, ClientDataset &members, const QString &field, bool federationTicked,
                          bool postcodeCheck);

// A postcode typed in full ("1234AB") while the postcode check is on is put
// in its form ("1234 AB"), fills the place and clears the country; false
// when the check is off or the text is no such postcode (the row is left
// alone).
bool CardPostcodeTyped(TdmLeden &data, ClientDataset &members, const QString &text, bool postcodeCheck);

// Whether the country may be typed: while editing, for a postcode that is
// no Dutch one; while browsing, never with the postcode check on, otherwise
// when the member has one.
bool CountryEditable(bool editing, bool postcodeCheck, const QString &postcode, const QVariant &land);

// A main resident as the card shows it: HOOFDBEW -1 (chosen by the rules)
// or -2.
bool IsMainResidentFlag(const QVariant &hoofdbew);
// HOOFDBEW as the card's box writes it.
inline int MainResidentFlag(bool ticked)
{
    return ticked ? -1 : 0;
}

// How the card's federation panel stands for the member shown.
struct FederationPanelState
{
    bool visible = false;     // the exchange is on and the member is, or was, a federation member
    bool enabled = false;     // ticked, and no history being edited
    bool fieldsShown = false; // the federation's own fields (ticked, exchange on)
    bool cleaning = false;    // refused by the address check: offer the three cleaning choices
    bool showDetails = false; // a refusal whose details can be shown
    QString statusText;
};
FederationPanelState FederationPanelFor(const ClientDataset &members, bool ticked, bool history, bool editing);

// The cleaning choices of a member the address check refused, as the
// request passes them on: a choice ticked is 0 ("do it"), else 1.
FederationPassThrough PassThroughFor(bool cleanName, bool cleanAddress, bool match);

// The contribution the card shows for the current member: per payment
// period, with the period's name; nothing (not shown) in history, without a
// member or for a zero amount.
struct CardContribution
{
    bool shown = false;
    Money amount;
    QString periodName;
};
CardContribution CardContributionFor(Connection &connection, TdmLeden &data, const ClientDataset &members,
                                     bool history);
