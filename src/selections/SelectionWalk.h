#pragma once

#include "SelectionTypes.h"

#include <QList>
#include <QString>
#include <QVariantList>

class ClientDataset;
class TdmLeden;

// The members of a selection on the member dataset Leden, for one bulk
// operation: Leden is reopened on the full member query with the selection,
// its rows taken in RECORD_ID order, and given back as it was (query, index,
// filter, open state and current member) when the walk ends.
class SelectionWalk
{
public:
    explicit SelectionWalk(TdmLeden &data);
    ~SelectionWalk();
    SelectionWalk(const SelectionWalk &) = delete;
    SelectionWalk &operator=(const SelectionWalk &) = delete;

    // Opens the selection; false, with the reason, when it cannot be used.
    bool open(const SelectionResult &selection, QString *error);
    // The record ids of the selected members, in RECORD_ID order, as they
    // were when the walk opened: a member that leaves the selection by its
    // change is still walked once, and none is walked twice.
    const QList<qint64> &ids() const { return recordIds; }
    // Makes the member the current row of Leden; false when it is gone.
    bool go(qint64 recordId);
    ClientDataset &members() { return dataset; }
    TdmLeden &data() { return module; }

private:
    TdmLeden &module;
    ClientDataset &dataset;
    bool wasOpen = false;
    QString query;
    QVariantList queryValues;
    QString filter;
    bool filtered = false;
    QString index;
    QVariant current;
    QList<qint64> recordIds;
};

// The member's name as bulk operations report it: "Jansen, J. van".
QString WalkMemberName(ClientDataset &members);
