#pragma once

#include "shared/Money.h"

#include <QVariant>

// An amount as the driver delivers a NUMERIC column: exact text ("12.50"),
// or a value it passed through a double, whose shortest rendering
// ("1.5e+07", "12.5") is read back exactly as RoundTo2 does. NULL is 0.
Money DbAmount(const QVariant &value);
