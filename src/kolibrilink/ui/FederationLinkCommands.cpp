/*
 * Connects the federation menu commands to their handlers. Most handlers run an entry point of the
 * exchange library or the federation plug-in through `call`, which shows any error. They then run
 * `rereadMembers`, because the library commits through its own connection. The exchange commands
 * also require the TEVERZENDEN queue table, add missing federation rows, refresh an open status
 * overview, and open the error list only when it has rows. Re-registration asks for confirmation
 * twice and stops at the first member that lacks federation data. Otherwise it backs up the
 * database, rewrites the queue in one transaction and then sends at once.
 */
#include "FederationLinkCommands.h"

#include "KolibriWindows.h"

#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/ui/MainForm.h"
#include "kolibrilink/FederationOverview.h"
#include "kolibrilink/LibraryCall.h"
#include "members/DmLeden.h"
#include "members/FederationSchemaElements.h"
#include "members/ui/LedenScherm.h"
#include "selections/FederationRows.h"
#include "shared/Backup.h"
#include "shared/FederationSchema.h"
#include "shared/Procedures.h"
#include "shared/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>

namespace {

QString missingQueueText()
{
    return QStringLiteral("De tabel TEVERZENDEN bestaat nog niet\n\rU dient eerst de Kolibri schema's te importeren.");
}

bool queueExists()
{
    Connection *connection = Connection::defaultConnection();
    // Having no default connection is treated like a missing table, so the warning is shown.
    if (connection && TableExists(*connection, QStringLiteral("TEVERZENDEN")))
        return true;
    Prompter::current().warning(missingQueueText());
    return false;
}

// Shows why a call did not happen or failed; true when the entry point ran.
bool call(const QString &library, const QString &function)
{
    const LibraryCallResult result = CallLibraryFunction(library, function);
    if (!result.error.isEmpty())
        Prompter::current().warning(result.error);
    // This returns whether the entry point ran, not whether it succeeded; an entry point that
    // threw still returns true.
    return result.called;
}

// The library committed its own work: read the federation tables and the
// members again.
void rereadMembers()
{
    TdmLeden *data = dmLeden();
    if (!data)
        return;
    data->FieldDefinitionsChanged();
    // A missing registration schema gives a warning, but the member datasets are still refreshed.
    if (!LoadFederationSchemaElements(*data))
        Prompter::current().warning(MissingRegistrationSchemaText());
    data->RefreshMemberDatasets();
    // The member card reloads only when it is not being edited, so unsaved edits in the card are
    // kept.
    if (TLedenScherm *card = TLedenScherm::instance(); card && !card->isEditing())
        card->reloadMembers();
}

void addMissingFederationRows()
{
    Connection *connection = Connection::defaultConnection();
    QString error;
    // A negative count is reported only when it comes with a message.
    if (connection && AddMissingFederationRows(*connection, &error) < 0 && !error.isEmpty())
        Prompter::current().warning(error);
}

void runExchange(TMainForm &mainForm, const QString &function)
{
    if (!queueExists())
        return;
    call(QStringLiteral("kolibri"), function);
    // Missing rows are added whatever the outcome of the call.
    addMissingFederationRows();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The menu bar stays disabled while everything is read again, so no other command can start
    // halfway.
    mainForm.menuBar()->setEnabled(false);
    rereadMembers();
    if (TfrmStatusOverzicht *status = TfrmStatusOverzicht::instance())
        status->reopen();
    // With automatic set, an empty error list opens nothing and shows no message.
    ShowFederationErrorList(mainForm, true);
    mainForm.menuBar()->setEnabled(true);
    QApplication::restoreOverrideCursor();
}

void reRegister(TMainForm &mainForm)
{
    if (!queueExists())
        return;
    Prompter &prompter = Prompter::current();
    // Both confirmations are needed; either "no" stops the run before anything is read.
    if (!prompter.confirm(QStringLiteral(
            "LET OP: Als u alle bondsleden opnieuw aanmeld worden alle lopende mutaties onherroepelijk verwijderd! "
            "Alle bondsleden worden aangemeld als nieuwe leden. Doet u dit alleen als u dit met de bond heeft "
            "afgestemd, omdat anders uitgevoerde mutaties verloren kunnen gaan en de aanmelding van reeds bij de bond "
            "bekende leden afgekeurd zal worden!\n\nWeet u zeker dat u alle bondsleden als nieuw wilt aanmelden?")) ||
        !prompter.confirm(QStringLiteral("Alle bondsleden worden als nieuw aangemeld, doorgaan?")))
        return;
    Connection &connection = *Connection::defaultConnection();
    TdmLeden *data = dmLeden();
    if (!data)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ReRegistrationCheck check;
    QString error;
    const bool checked = CheckReRegistration(connection, &check, &error);
    QApplication::restoreOverrideCursor();
    if (!checked) {
        prompter.warning(error);
        return;
    }
    // Any federation member without federation data stops the run. The member card opens at the
    // lowest such id so it can be completed, and nothing is deleted.
    if (check.missing > 0) {
        prompter.warning(MissingFederationDataText(check));
        if (QAction *open = mainForm.commands().action(QStringLiteral("actLedenScherm")))
            open->trigger();
        if (TLedenScherm *card = TLedenScherm::instance())
            card->ShowMember(check.firstMissing);
        return;
    }
    // What is deleted cannot be undone: a backup first.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString backupFile;
    // A failed backup stops the run before anything is deleted.
    if (!BackupDatabase(connection.params().database, backupFile, nullptr, &error)) {
        QApplication::restoreOverrideCursor();
        prompter.warning(QStringLiteral("Er kon geen backup worden gemaakt; er is niets veranderd.\n") + error);
        return;
    }
    int count = 0;
    // ReRegisterAllMembers works in one transaction, so on failure the message can say that
    // nothing changed.
    const bool done = ReRegisterAllMembers(connection, *data, &count, &error);
    QApplication::restoreOverrideCursor();
    if (!done) {
        prompter.warning(QStringLiteral("Het opnieuw aanmelden is mislukt; er is niets veranderd.\n") + error);
        return;
    }
    rereadMembers();
    // With zero members there is nothing to send, so no exchange is started.
    if (count == 0) {
        prompter.information(QStringLiteral("Geen bondsleden aanwezig."));
        return;
    }
    prompter.information(QStringLiteral("De verwerking is afgerond, er zijn %1 bondsleden als nieuw aangemeld. U kunt "
                                        "de mutaties nu verzenden.")
                             .arg(count));
    // The new registrations are sent at once, along the same path as the send-and-receive menu
    // command.
    runExchange(mainForm, QStringLiteral("VerzendenOntvangen"));
}

} // namespace

void WireFederationLinkCommands(CommandManager &commands, TMainForm &mainForm)
{
    // Each handler ignores the CommandInfo it receives; `commands` is captured by reference only
    // while the handlers are being registered.
    const auto handle = [&commands](const char *name, std::function<void()> work) {
        commands.setHandler(QString::fromLatin1(name), [work](const CommandInfo &) { work(); });
    };
    // The handlers keep this pointer, so the main form must outlive the command manager's
    // handlers.
    TMainForm *main = &mainForm;
    handle("actVerzendenEnOntvangen", [main] { runExchange(*main, QStringLiteral("VerzendenOntvangen")); });
    handle("actLedenLijstBondOpvragen", [main] { runExchange(*main, QStringLiteral("AanvraagLedenlijst")); });
    handle("actFoutenLijstVerwerken", [main] {
        if (queueExists())
            ShowFederationErrorList(*main, false);
    });
    handle("actStatusOverzicht", [main] {
        if (queueExists())
            ShowFederationStatus(*main);
    });
    handle("actImporterenSchemas", [] {
        // Members are read before and after the call. Missing federation rows are added only when
        // the import entry point ran.
        rereadMembers();
        if (call(QStringLiteral("kolibri"), QStringLiteral("ImporteerSchema")))
            addMissingFederationRows();
        rereadMembers();
    });
    handle("actSchemasVerwijderen", [] {
        // The library asks, makes a backup and then removes.
        rereadMembers();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        call(QStringLiteral("kolibri"), QStringLiteral("VerwijderSchema"));
        QApplication::restoreOverrideCursor();
        rereadMembers();
    });
    handle("actAlleBondsledenAlsNieuwAanmelden", [main] { reRegister(*main); });
    handle("actKolibriInfo", [] { call(QStringLiteral("kolibri"), QStringLiteral("KolibriInfo")); });
    handle("actBondExport", [] {
        // The library and its entry point are both named after the upper-cased federation name;
        // for example, "XYZ" calls XYZExport in library XYZ.
        const QString name = FederationPluginName();
        call(name, name + QStringLiteral("Export"));
    });
    handle("actBondImport", [] {
        const QString name = FederationPluginName();
        // Only after the import has run are the members read again; the export reads nothing back.
        if (call(name, name + QStringLiteral("Import")))
            rereadMembers();
    });
}
