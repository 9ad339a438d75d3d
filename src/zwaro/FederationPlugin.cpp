/*
 * Loads a federation plug-in library with dlopen and looks up entry points with dlsym. The handle
 * lives as long as the object.
 */
#include "FederationPlugin.h"

#include "core/PluginFiles.h"

#include <QFile>
#include <dlfcn.h>

FederationPlugin::~FederationPlugin()
{
    if (handle)
        dlclose(handle);
}

bool FederationPlugin::load(const QString &name, QString *error, const QString &programFolder)
{
    // An empty path means PluginLibraryPath refused the name.
    const QString path = PluginLibraryPath(name, programFolder);
    if (path.isEmpty()) {
        *error = QStringLiteral("De bondsnaam \"%1\" is geen geldige naam van een bibliotheek: De DLL kan niet "
                                "geladen worden.")
                     .arg(name);
        return false;
    }
    // RTLD_NOW resolves all symbols at load time, so a missing dependency fails here rather than
    // at the first call.
    handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        *error = QString::fromLocal8Bit(dlerror()) + QStringLiteral(": De DLL kan niet geladen worden.");
        return false;
    }
    return true;
}

void *FederationPlugin::function(const QString &name, QString *error) const
{
    void *entry = handle ? dlsym(handle, name.toLatin1().constData()) : nullptr;
    if (!entry)
        *error = QStringLiteral("Functie ") + name + QStringLiteral(" niet aanwezig in de DLL.");
    return entry;
}
