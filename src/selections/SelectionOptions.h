#pragma once

#include "SelectionTypes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class Progress;
class TdmLeden;

// The bulk operations on the members of a selection. Each walks the members
// in RECORD_ID order and runs in one transaction: it is written whole or not
// at all. A changed member is written by the member save of the member data
// module, with its checks, change code, household consequences and
// federation request.

// A member an operation refused, with the reason the member save gave.
struct RefusedMember
{
    qint64 recordId = 0;
    QString name;
    QString reason;
};

struct BulkResult
{
    // Written (or, for a trial run, it would have been).
    bool ok = false;
    // Stopped by the user; nothing written.
    bool cancelled = false;
    // Why nothing was written.
    QString error;
    // The members processed: marked, counted, changed, cancelled, put in or
    // out of the group.
    int processed = 0;
    // Cancelling: the members moved to history.
    int moved = 0;
    // Collective change: the changes the federation is told of.
    int federationChanges = 0;
    // The member that stopped the operation, or those passed over.
    QList<RefusedMember> refused;
};

// "Aantal ... records" as the windows and quorix-cli report them.
enum class MarkAction { Replace, Add, Remove };
BulkResult MarkSelection(TdmLeden &data, const SelectionResult &selection, MarkAction action,
                         Progress *progress = nullptr);
QString MarkResultText(const QString &description, MarkAction action, int count);

BulkResult CountSelection(TdmLeden &data, const SelectionResult &selection);
QString CountResultText(const QString &description, int count);

struct CancelOptions
{
    // The cancellation date; empty clears the date (not with toHistory).
    QDate date;
    // Also move the members who owe nothing to history, as main resident.
    bool toHistory = false;
    // Asked when members would be refused by the member save: true goes on
    // without them. Without it nothing is written then.
    std::function<bool(const QList<RefusedMember> &)> goOnWithout;
};
BulkResult CancelSelection(TdmLeden &data, const SelectionResult &selection, const CancelOptions &options,
                           Progress *progress = nullptr);
QString CancelResultText(const QString &description, const CancelOptions &options, const BulkResult &result);

struct CollectiveChangeOptions
{
    QString field; // name or label, as the field list offers it
    QString value; // as typed or chosen
    // Everything is done and checked, then rolled back.
    bool dryRun = false;
};
// The question put before a collective change ("Collectief wijzigen van ...").
// Nothing, with the reason, when the field or value is refused.
std::optional<QString> CollectiveChangeMessage(TdmLeden &data, const CollectiveChangeOptions &options, QString *error);
BulkResult ChangeSelection(TdmLeden &data, const SelectionResult &selection, const CollectiveChangeOptions &options,
                           Progress *progress = nullptr);
QString ChangeResultText(const QString &description, const BulkResult &result);
// 0 without the federation exchange; 1 BONDSLID switched on, 3 switched off,
// 2 any other field.
int CollectiveFederationState(const QString &field, const QString &value);

enum class GroupAction { AddTo, RemoveFrom, RemoveFromAll };
BulkResult ChangeGroupMembership(TdmLeden &data, const SelectionResult &selection, GroupAction action,
                                 const QString &groupCode, Progress *progress = nullptr);
QString ProcessedResultText(const QString &description, int count);

// The error of a refused member as the user is shown it.
QString RefusedMemberText(const RefusedMember &member);
