#pragma once

#include <QString>

// Calls one parameterless entry point of a library in the program folder:
// the exchange library ("kolibri") or the federation's plug-in (named after
// [Bond] BondsNaam). The name must be letters, digits and "_", so that it
// can name no other folder or file; the library is loaded by its absolute
// path, so nothing from the library search path is run. The connection's
// open transaction is committed first, so that the library's own connection
// does not wait on this program's row locks; the caller reads again after.
struct LibraryCallResult
{
    bool called = false; // the entry point ran
    QString error;       // why not
};

LibraryCallResult CallLibraryFunction(const QString &libraryName, const QString &functionName,
                                      const QString &programFolder = QString());

// "De DLL kan niet geladen worden." and "Functie ... niet aanwezig in de DLL."
QString LibraryNotLoadedText(const QString &reason);
QString FunctionMissingText(const QString &functionName);

// The plug-in of the club's federation: [Bond] BondsNaam in upper case, and
// its entry points NAME + "Export" / NAME + "Import".
QString FederationPluginName();
