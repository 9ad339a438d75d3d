/*
 * Loads a plug-in library by its absolute path in the program folder, runs one parameterless entry
 * point and turns each way this can fail into a Dutch message in LibraryCallResult. The checks run
 * in order: name, file on disk, load, then symbol. `called` is set only once the entry point has
 * actually been entered. Before loading, the default connection's open transaction is committed
 * and the INI path is exported through the environment. After the call, deferred deletes are
 * flushed before the library reference is dropped.
 */
#include "LibraryCall.h"

#include "core/PluginFiles.h"
#include "shared/Connection.h"
#include "shared/IniSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <dlfcn.h>

QString LibraryNotLoadedText(const QString &reason)
{
    return reason + QStringLiteral(": De DLL kan niet geladen worden.");
}

QString FunctionMissingText(const QString &functionName)
{
    return QStringLiteral("Functie ") + functionName + QStringLiteral(" niet aanwezig in de DLL.");
}

QString FederationPluginName()
{
    return Ini().bond.bondsNaam.trimmed().toUpper();
}

LibraryCallResult CallLibraryFunction(const QString &libraryName, const QString &functionName,
                                      const QString &programFolder)
{
    LibraryCallResult result;
    // The name is checked before any path is built, so a refused name never reaches the file
    // system.
    if (!IsValidPluginName(libraryName)) {
        result.error = LibraryNotLoadedText(QStringLiteral("Ongeldige naam '%1'").arg(libraryName));
        return result;
    }
    const QString path = PluginLibraryPath(libraryName, programFolder);
    if (path.isEmpty() || !QFile::exists(path)) {
        // When no path could be built, the message names the library instead.
        result.error = LibraryNotLoadedText(QStringLiteral("%1 ontbreekt").arg(path.isEmpty() ? libraryName : path));
        return result;
    }
    // Only the default connection is committed. If there is none, or it has no open transaction,
    // nothing is done.
    if (Connection *connection = Connection::defaultConnection(); connection && connection->inTransaction())
        connection->commit();
    // The library reads the INI file this program read.
    qputenv("QUORIX_INI", QFile::encodeName(IniSettingsPath()));
    // Kept loaded once loaded: the library shares this program's Qt, and its
    // objects may outlive the call in Qt's own lists.
    void *library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        result.error = LibraryNotLoadedText(QString::fromLocal8Bit(dlerror()));
        return result;
    }
    using EntryPoint = void (*)();
    const auto function = reinterpret_cast<EntryPoint>(dlsym(library, functionName.toLatin1().constData()));
    if (!function) {
        dlclose(library);
        result.error = FunctionMissingText(functionName);
        return result;
    }
    // An exception from the entry point still counts as called, so `called` is true and `error` is
    // set. Callers that test `called` go on after a throw; callers that test `error` do not.
    try {
        function();
        result.called = true;
    } catch (const std::exception &exception) {
        result.called = true;
        result.error = QString::fromLocal8Bit(exception.what());
    } catch (...) {
        result.called = true;
        result.error = QStringLiteral("Onbekende fout in %1.").arg(functionName);
    }
    // What the library left for deletion goes before it is released.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Because the library was opened with RTLD_NODELETE, this only drops the reference taken by
    // dlopen and the library stays mapped.
    dlclose(library);
    return result;
}
