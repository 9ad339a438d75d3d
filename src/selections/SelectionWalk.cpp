/*
 * Runs a bulk operation over the members of a selection on the member dataset. The constructor
 * records the dataset's query, its values, filter, index, open state and current RECORD_ID, and
 * then suspends its controls. open reloads the dataset with the member query plus the selection
 * and copies the selected ids. go moves to one of those ids. The destructor puts the dataset back
 * as it was, so a walk must live for the whole operation.
 */
#include "SelectionWalk.h"

#include "ApplySelection.h"

#include "data/ClientDataset.h"
#include "members/DmLeden.h"

namespace {
const QString recordIdField = QStringLiteral("RECORD_ID");
}

SelectionWalk::SelectionWalk(TdmLeden &data)
    : module(data)
    , dataset(data.Leden)
{
    module.PinMemberNumberSetting();
    wasOpen = dataset.isOpen();
    query = dataset.queryText();
    queryValues = dataset.queryValues();
    filter = dataset.filter();
    filtered = dataset.isFiltered();
    index = dataset.indexFieldNames();
    // The current member is kept by RECORD_ID, not by position, so it can be found again after
    // reopening. A closed or empty dataset keeps none.
    if (wasOpen && !dataset.isEmpty())
        current = dataset.value(recordIdField);
    dataset.disableControls();
}

SelectionWalk::~SelectionWalk()
{
    module.UnpinMemberNumberSetting();
    dataset.close();
    dataset.setFiltered(false);
    dataset.setFilter(QString());
    dataset.setIndexFieldNames(QString());
    dataset.setQuery(query, queryValues);
    // A dataset that was closed before the walk, or had no query, stays closed after its query is
    // set back.
    if (wasOpen && !query.isEmpty()) {
        dataset.setIndexFieldNames(index);
        dataset.setFilter(filter);
        dataset.setFiltered(filtered);
        if (dataset.open() && current.isValid())
            dataset.locate(recordIdField, {current}); // a member that is gone is no error
    }
    dataset.enableControls();
}

bool SelectionWalk::open(const SelectionResult &selection, QString *error)
{
    dataset.close();
    dataset.setFiltered(false);
    dataset.setFilter(QString());
    dataset.setIndexFieldNames(QString());
    if (!module.OpenMemberDataset(dataset, module.BuildMemberQuery(true))) {
        *error = dataset.lastError();
        return false;
    }
    // ApplySelection runs only when there is a condition or a group selection. An empty selection
    // walks every member.
    if ((!selection.condition.trimmed().isEmpty() || selection.isGroupSelection()) &&
        !ApplySelection(dataset, selection)) {
        *error = QStringLiteral("De selectie %1 kan niet worden gebruikt.").arg(selection.description);
        return false;
    }
    // Rows are sorted on RECORD_ID and their ids copied once. Changes made during the walk
    // therefore do not alter which members are visited.
    if (!dataset.setIndexFieldNames(recordIdField)) {
        *error = dataset.lastError();
        return false;
    }
    recordIds.clear();
    recordIds.reserve(dataset.recordCount());
    const int field = dataset.fieldIndex(recordIdField);
    for (int position = 0; position < dataset.recordCount(); ++position)
        recordIds << dataset.valueAt(position, field).toLongLong();
    return true;
}

bool SelectionWalk::go(qint64 recordId)
{
    return dataset.locate(recordIdField, {recordId});
}

QString WalkMemberName(ClientDataset &members)
{
    return dmLeden() ? dmLeden()->MemberDisplayName(MemberNameStyle::SurnameFirst, &members)
                     : members.value(QStringLiteral("NAAM")).toString();
}
