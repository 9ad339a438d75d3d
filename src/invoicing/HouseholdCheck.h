#pragma once

#include "selections/SelectionTypes.h"

#include <optional>

class Progress;
class TdmLeden;

// Before a run that gathers invoices per household: every co-resident who
// pays through the main resident (no bank account of its own, or the same
// one) but has another payment period or method is shown, and on Yes gets
// the main resident's period and method (and, for direct debit, its
// account). False when the user chose Cancel: no invoices are to be made.
// The progress window's cancel ends the check only.
bool RunHouseholdCheck(TdmLeden &members, const std::optional<SelectionResult> &selection,
                       const QString &selectionDescription, Progress *progress, QString *error);
