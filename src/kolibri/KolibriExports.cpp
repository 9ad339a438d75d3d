/*
 * Implements the exported entry points. Each one hands its work to guarded, which installs a
 * message-box prompter when the host runs a QApplication. It then builds a KolibriCall that reads
 * the INI file and opens the library's own connection, runs the work only if that connection
 * opened, and turns anything thrown into a plain message before uninstalling the prompter. The
 * send-and-receive and member-list entry points share sendAndReceive, which checks the database
 * before showing the exchange window. A completed exchange run may be followed by the same server
 * import that ImporteerSchemasViaInternet does.
 */
#include "Kolibri.h"

#include "exchange/ui/VerzOntvDlg.h"
#include "federation/SchemaOverview.h"
#include "federation/SchemaRemoval.h"
#include "federation/SchemaServer.h"
#include "federation/ui/ImportXsdDlg.h"
#include "federation/ui/KolibriInfoDlg.h"
#include "members/DmLeden.h"
#include "members/FederationSchemaElements.h"
#include "shared/Backup.h"
#include "shared/Connection.h"
#include "shared/FederationSchema.h"
#include "shared/IniSettings.h"
#include "shared/Procedures.h"
#include "shared/Prompter.h"
#include "shared/ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlQuery>
#include <exception>
#include <memory>

namespace {

// True only when the core application is a QApplication; a console QCoreApplication or no
// application at all gives false, and every dialog, cursor and window step below is then skipped.
bool hasWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// One call of an entry point: the INI file read, the club database opened on
// a connection of the library's own, message boxes when the host has windows.
class KolibriCall
{
public:
    KolibriCall()
    {
        // A missing or unreadable INI file leaves the connection closed, so connected() is false
        // and guarded runs no work.
        if (!LoadIniSettings(LocateIniFile()))
            return;
        ConnectionParams params;
        params.database = IniDatabasePath().trimmed();
        params.user = Ini().database.user;
        params.password = Ini().database.password;
        // No database, or one that is not there: the call does nothing.
        if (params.database.isEmpty() || (!params.isServer() && !QFileInfo::exists(params.database)))
            return;
        QString error;
        // A failed open is reported through the current prompter, and connected() then stays
        // false.
        if (!connection.open(params, &error))
            Prompter::current().warning(error);
    }
    // The call object lives inside guarded's try block, so the connection is closed before any
    // catch handler runs, also when the work threw.
    ~KolibriCall() { connection.close(); }

    bool connected() const { return connection.isOpen(); }
    Connection &db() { return connection; }

private:
    Connection connection{QStringLiteral("kolibri")};
};

// Runs the work of an entry point; nothing it throws reaches the host.
template <typename Work> void guarded(Work work)
{
    // The prompter is owned here so it outlives the try block and is still installed when the
    // catch handlers report; without windows none is installed.
    std::unique_ptr<Prompter> prompter;
    if (hasWindows()) {
        prompter = std::make_unique<MessageBoxPrompter>();
        Prompter::install(prompter.get());
    }
    try {
        KolibriCall call;
        if (call.connected())
            work(call);
    } catch (const std::exception &exception) {
        // what() gives bytes, which are decoded with the local 8-bit codec.
        Prompter::current().plain(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        Prompter::current().plain(QStringLiteral("Onbekende fout in de Kolibri-bibliotheek."));
    }
    // Uninstalled before the unique_ptr destroys the prompter, so the installed pointer never
    // refers to a freed object.
    Prompter::install(nullptr);
}

void importFromServer(KolibriCall &call)
{
    if (hasWindows())
        QApplication::setOverrideCursor(Qt::WaitCursor);
    const SchemaServerResult result = ImportSchemasFromServer(call.db(), SchemaServerOptionsFromIni());
    if (hasWindows())
        QApplication::restoreOverrideCursor();
    // A failure is shown as a warning; on success the user is told only when the import added
    // field settings.
    if (!result.ok)
        Prompter::current().warning(result.error);
    else if (result.fieldSettingsAdded)
        Prompter::current().information(FieldSettingsAddedText);
}

void sendAndReceive(KolibriCall &call, bool memberList)
{
    // Both modes need TEVERZENDEN, and the warning tells the user that this table comes from
    // importing the schemas.
    if (!TableExists(call.db(), QStringLiteral("TEVERZENDEN"))) {
        Prompter::current().warning(QStringLiteral("De tabel TEVERZENDEN bestaat nog niet\n\r"
                                                   "U dient eerst de Kolibri schema's te importeren."));
        return;
    }
    if (memberList) {
        QSqlQuery members = call.db().query();
        // SELECT FIRST 1 1 yields a row as soon as LEDEN holds any record, so a member list is
        // only read into an empty table; a failing query is treated as empty.
        if (members.exec(QStringLiteral("SELECT FIRST 1 1 FROM LEDEN")) && members.next()) {
            Prompter::current().warning(
                QStringLiteral("Het inlezen van een ledenlijst kan alleen op een lege database."));
            return;
        }
    }
    // The table checks above run without windows too, so their warnings are still given; only the
    // exchange window needs windows.
    if (!hasWindows())
        return;
    // The member save of this library works on the library's own connection.
    Connection::setDefault(&call.db());
    bool completed = false;
    {
        // The inner block destroys the window and member module before the default connection is
        // cleared, so neither outlives the default it was built on.
        TdmLeden members;
        if (!LoadFederationSchemaElements(members))
            Prompter::current().warning(MissingRegistrationSchemaText());
        TfrmVerzOntv window(call.db(), members, ExchangeRunOptionsFromIni(memberList), QApplication::activeWindow());
        completed = window.exec() == QDialog::Accepted;
    }
    Connection::setDefault(nullptr);
    // Automatic schema import runs only after an accepted exchange run and only when the INI
    // setting asks for it.
    if (completed && Ini().kolibri.autoImportSchemas)
        importFromServer(call);
}

} // namespace

void ImporteerSchema()
{
    guarded([](KolibriCall &call) {
        if (!hasWindows())
            return;
        TfrmImportXSD dialog(call.db(), SchemaServerOptionsFromIni(), QApplication::activeWindow());
        dialog.exec();
    });
}

void ImporteerSchemasViaInternet()
{
    guarded(importFromServer);
}

void VerwijderSchema()
{
    guarded([](KolibriCall &call) {
        // Nothing is removed unless the user confirms and the database backup succeeds; after a
        // backup, every message names the backup file's path.
        if (!Prompter::current().confirm(RemoveSchemasQuestion))
            return;
        QString backupFile;
        QString error;
        const QString database = call.db().params().database;
        if (!BackupDatabase(database, backupFile, nullptr, &error)) {
            Prompter::current().warning(QStringLiteral("Er kon geen backup worden gemaakt; de schema's zijn niet "
                                                       "verwijderd.\n") +
                                        error);
            return;
        }
        if (!RemoveAllSchemas(call.db(), &error)) {
            Prompter::current().warning(error + QStringLiteral("\nDe backup staat in ") + backupFile);
            return;
        }
        Prompter::current().information(SchemasRemovedText + QStringLiteral("\nDe backup staat in ") + backupFile);
    });
}

void VerzendenOntvangen()
{
    guarded([](KolibriCall &call) { sendAndReceive(call, false); });
}

void AanvraagLedenlijst()
{
    guarded([](KolibriCall &call) { sendAndReceive(call, true); });
}

void KolibriInfo()
{
    guarded([](KolibriCall &call) {
        const SchemaOverview overview = ReadSchemaOverview(call.db(), Ini().bond.bondsNaam);
        if (!hasWindows())
            return;
        TKolibriInfoDlg dialog(overview, QApplication::activeWindow());
        dialog.exec();
    });
}
