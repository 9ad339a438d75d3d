#include "FederationLibraryCommands.h"

#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/PluginFiles.h"
#include "members/DmLeden.h"
#include "members/FederationSchemaElements.h"
#include "shared/FederationSchema.h"
#include "shared/IniSettings.h"
#include "shared/Prompter.h"

#include <QFile>
#include <QLibrary>

namespace {

// Calls one parameterless entry point of libkolibri.so; false, with the
// reason shown, when the library or the entry point is missing.
bool callKolibri(const char *entryPoint)
{
    QLibrary library(PluginLibraryPath(QStringLiteral("kolibri")));
    if (!library.load()) {
        Prompter::current().warning(
            QStringLiteral("De Kolibri-bibliotheek kon niet worden geladen:\n%1").arg(library.errorString()));
        return false;
    }
    // The library reads the program's INI file itself: the one this program read.
    qputenv("QUORIX_INI", QFile::encodeName(IniSettingsPath()));
    using EntryPoint = void (*)();
    const auto function = reinterpret_cast<EntryPoint>(library.resolve(entryPoint));
    if (!function) {
        Prompter::current().warning(
            QStringLiteral("De Kolibri-bibliotheek kent de functie %1 niet.").arg(QString::fromLatin1(entryPoint)));
        return false;
    }
    function();
    library.unload();
    return true;
}

// The library changed the federation tables and settings: read them again.
void rereadMembers()
{
    TdmLeden *data = dmLeden();
    if (!data)
        return;
    data->FieldDefinitionsChanged();
    if (!LoadFederationSchemaElements(*data))
        Prompter::current().warning(MissingRegistrationSchemaText());
    data->RefreshMemberDatasets();
}

} // namespace

void WireFederationLibraryCommands(CommandManager &commands, TMainForm &)
{
    const std::pair<const char *, const char *> calls[] = {
        {"actKolibriInfo", "KolibriInfo"},
        {"actImporterenSchemas", "ImporteerSchema"},
        {"actSchemasVerwijderen", "VerwijderSchema"},
        {"actVerzendenEnOntvangen", "VerzendenOntvangen"},
    };
    for (const auto &[command, entryPoint] : calls)
        commands.setHandler(QString::fromLatin1(command), [entryPoint](const CommandInfo &) {
            if (callKolibri(entryPoint) && qstrcmp(entryPoint, "KolibriInfo") != 0)
                rereadMembers();
        });
}
