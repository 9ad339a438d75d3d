#pragma once

#include "SelectionTypes.h"
#include "SelectionValues.h"

#include "data/FieldInfo.h"

#include <functional>
#include <optional>
#include <utility>

class ClientDataset;
class Connection;

// --- The stored selections ----------------------------------------------------------

// Gives the selections dataset (TdmSysteem::Selectie) its labels: only the
// description is shown.
void PrepareSelectieDataset(ClientDataset &selectie);

// The current row of the selections dataset.
StoredSelection SelectionFromRow(const ClientDataset &selectie);
// The selection with this number and kind, read from the database.
std::optional<StoredSelection> ReadSelection(Connection &connection, int id, SelectionKind kind);

// Stores a new selection through SP_SELECTIE_ADD (24 values: description,
// the seven conditions, texts and prompts, the kind and 0 for SYSTEM).
// Errors are shown (an existing description as "BestaatAl").
bool AddSelection(const StoredSelection &selection);
bool RenameSelection(int id, const QString &description);
bool DeleteSelection(int id);

// The editor's filter on the selections dataset: the selections of the kind
// and, for members while groups are not in use, none whose first condition
// mentions the group code (the picker's rule: a group condition means
// nothing without groups).
QString EditorFilter(SelectionKind kind, bool groupsInUse);
// Whether the picker offers the selection: while groups are not in use no
// selection whose first condition mentions the group code is offered.
bool OfferedInPicker(const StoredSelection &selection, bool groupsInUse);

// --- Fields ------------------------------------------------------------------------------

// The fields a condition on the kind can use: the visible fields of the member
// query except blobs and the memo, or the fields the invoice subsystem gives.
FieldList SelectionFields(SelectionKind kind);
// Where the fields of the kind come from; the members have theirs already.
void SetSelectionFieldSource(SelectionKind kind, std::function<FieldList()> source);

// --- Using a selection ---------------------------------------------------------------------

// The condition text of a selection may not exceed this.
inline constexpr int MaxConditionLength = 255;

// The result of using the selection with answers[n] for the value that
// condition n asks (ignored for a condition that asks none). The description
// gets the values in parentheses; a GROEPSCODE answer becomes the group code.
// Shows the value's message for a refused value, and "SelFout" when the
// conditions together would exceed 255 characters; gives nothing then.
std::optional<SelectionResult> ResolveSelection(const StoredSelection &selection,
                                                const std::array<QString, MaxConditions> &answers,
                                                const FieldList &fields, const ValueRules &rules);

// The standard selection with this number: the invoice selection when there
// is one with that number, otherwise the member selection. Its conditions ask
// for nothing. Nothing when neither exists.
std::optional<std::pair<SelectionKind, SelectionResult>> StandardSelection(Connection &connection, int number);
