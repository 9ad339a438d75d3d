#pragma once

#include "SelectionTypes.h"

#include <QString>
#include <optional>

class Connection;

// A stored member selection by its number or its description (without regard
// to case), ready for use; nothing, with the reason, when there is none or
// when it asks for a value.
std::optional<SelectionResult> MemberSelectionByNameOrNumber(Connection &connection, const QString &nameOrNumber,
                                                             QString *error);
