#pragma once

#include <QString>

class Connection;

// Gives every current federation member without a row in BNDLEDEN one,
// with each required column at its empty value (0, 01-01-1899, 00:00 or
// empty text), inside the connection's open transaction or one of its own.
// Only with the federation exchange on. The number of rows added, or -1
// with the reason.
int AddMissingFederationRows(Connection &connection, QString *error);
