#pragma once

class Connection;

// Repairs of data written by older versions, run once after every login
// before the commands are first updated:
// - the stored selections 8 and 9 test the main resident as "<>0";
// - the invoice list definition gets its column "Kenmerk";
// - the stored message "TESTFILE" exists;
// - "AutoControle"/"Leden" is set (1) when it is empty.
// Each is guarded so that running them again changes nothing, and one whose
// table this database does not have is passed over. All run in one
// transaction: on any error nothing is changed. False on an error, which the
// start ignores.
bool ApplyDataFixups(Connection &connection);
