#pragma once

#include "MemberColumns.h"
#include "MemberQueries.h"

#include <QVariantHash>

// Requests to the federation, queued in TEVERZENDEN for the exchange
// library to send.

enum class FederationRequestKind { None, Registration, Change, Deregistration };

// "VerzoekAanmeldenLid", "VerzoekWijzigenLid", "VerzoekAfmeldenLid".
QString FederationFunctionCode(FederationRequestKind kind);

// Numbers the caller passes through into the request unchanged.
struct FederationPassThrough
{
    int matchen = 0;
    int adresSchonen = 0;
    int naamSchonen = 0;
};

// A new federation member registers. A changed federation member registers
// when it just became one (unless the member card marked the save as a
// re-activation), and otherwise reports a change; a member who stopped
// being one deregisters. Non-zero BONDSLID values all mean "member".
FederationRequestKind DecideFederationRequest(bool isNew, const QVariant &bondslid, const QVariant &oldBondslid,
                                              bool reactivation);

// The federation's country code: "NL" for an empty country or NEDERLAND,
// "DE" for DUITSLAND, "BE" for BELGIË or BELGIE (the codes themselves in any
// case too); any other country is sent as it stands, trimmed.
QString FederationCountryCode(const QVariant &land);

// The queue row's values by column name, without MESSAGE_ID: the request,
// the passed-through numbers and the member's values in the federation's
// names. Empty texts are left out, as the member card leaves them empty.
QVariantHash FederationQueueValues(const MemberRow &member, FederationRequestKind kind,
                                   const FederationPassThrough &passThrough,
                                   const QList<MemberFieldDefinition> &federationFields);

// Whether the club exchanges data with its federation: the INI switches
// [Vereniging] BondsLid and [Bond] Kolibri.
bool FederationExchangeEnabled();

// Queues the request in the connection's open transaction. Nothing is
// queued (and true returned) for kind None, with the exchange switched off
// or while TEVERZENDEN does not exist; only the table's own columns are
// written. queued tells whether a row was written.
bool QueueFederationRequest(Connection &connection, const MemberRow &member, FederationRequestKind kind,
                            const FederationPassThrough &passThrough,
                            const QList<MemberFieldDefinition> &federationFields, QString *error,
                            bool *queued = nullptr);
