#pragma once

#include "CardRules.h"

#include <QStringList>

class ClientDataset;
class Connection;
class TdmLeden;

// What the member card reads besides the member itself.

// The trimmed values of one column of a code table, in the order of that
// column; empty when the table does not exist (yet).
QStringList ReadCodeValues(Connection &connection, const QString &table, const QString &column);

// The four payment periods: letter, name and periods a year.
QList<QStringList> ReadPaymentPeriods();

// The inputs of the contribution display for the current member of members.
ContributionInputs ReadContributionInputs(Connection &connection, TdmLeden &data, const ClientDataset &members);

// Whether at least one group exists.
bool GroupsExist(Connection &connection);

// The newest error the federation sent for the member, as the lines the card
// shows; empty when there is none.
QString FederationErrorText(Connection &connection, qint64 recordId);

// Whether a current member with the same name and address exists (the
// duplicate check for a new member).
bool SameMemberExists(Connection &connection, const ClientDataset &members);
