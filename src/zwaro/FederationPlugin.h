#pragma once

#include <QString>

// A federation plug-in loaded for one call, as the main program loads it:
// "lib<name in lower case>.so" by its absolute path in the program folder,
// the name only when it is letters, digits and "_". Unloaded when destroyed.
class FederationPlugin
{
public:
    FederationPlugin() = default;
    ~FederationPlugin();
    FederationPlugin(const FederationPlugin &) = delete;
    FederationPlugin &operator=(const FederationPlugin &) = delete;

    // False with the reason (": De DLL kan niet geladen worden.").
    bool load(const QString &name, QString *error, const QString &programFolder = QString());
    // The entry point of exactly that name; null with "Functie ... niet
    // aanwezig in de DLL." when the plug-in lacks it.
    void *function(const QString &name, QString *error) const;

private:
    void *handle = nullptr;
};
