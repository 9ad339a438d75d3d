#pragma once

#include <QString>

// The place of a postcode from the postcode table: the NAAM of the first
// range, in order of ITEM, whose ITEM is at least the number formed by the
// postcode's first four characters. Empty when those are no number, when no
// range covers it or when the table cannot be read.
QString CityForPostcode(const QString &postcode);
