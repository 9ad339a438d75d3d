#pragma once

// The entry points of libkolibri.so. Each takes nothing and returns nothing:
// it reads the INI file, opens its own connection to the club database,
// does its work (asking and telling through its own message boxes), commits
// it and closes the connection. No exception leaves an entry point.

#define KOLIBRI_EXPORT extern "C" __attribute__((visibility("default")))

// The schema import window.
KOLIBRI_EXPORT void ImporteerSchema();
// Imports the federation's new schemas from its schema web site.
KOLIBRI_EXPORT void ImporteerSchemasViaInternet();
// After asking and making a backup, removes all schema information.
KOLIBRI_EXPORT void VerwijderSchema();
// The send-and-receive run, in normal and in member-list mode.
KOLIBRI_EXPORT void VerzendenOntvangen();
KOLIBRI_EXPORT void AanvraagLedenlijst();
// The "Kolibri Info" dialog.
KOLIBRI_EXPORT void KolibriInfo();
