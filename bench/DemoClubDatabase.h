#pragma once

#include "members/DmLeden.h"
#include "shared/Connection.h"

#include <memory>

// A demo club in a database of its own in a temporary folder, with the member
// data module on it, made once per size and kept for the program's run.
struct DemoClubDatabase
{
    explicit DemoClubDatabase(int members);

    // Makes this club's connection the default one.
    void use() { Connection::setDefault(connection.get()); }

    std::unique_ptr<Connection> connection;
    std::unique_ptr<TdmLeden> data;
    QString memberQuery; // the full member query of current members
};

// The club of that size, made on first use; the default connection is set to it.
DemoClubDatabase &DemoClubOfSize(int members);
// Closes every club (before the program ends).
void ForgetDemoClubs();
