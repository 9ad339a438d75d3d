/*
 * Implements the plug-in's entry points around one ZwaroCall each. ZwaroCall reads the INI file,
 * opens a connection named "zwaro" and makes it the default for as long as it lives; its
 * destructor clears the default and closes the connection. Window entry points run through
 * withWindow, which installs a message-box prompter and shows every failure. Headless ones run
 * through headless, which sends every text to the caller's sink and returns 0 for success and 1
 * otherwise. Both catch all exceptions, so none reaches the host.
 */
#include "Zwaro.h"

#include "zwaro/ZwaroExport.h"
#include "zwaro/ZwaroImport.h"
#include "zwaro/ZwaroSettings.h"
#include "zwaro/ui/ZwaroExportDlg.h"
#include "zwaro/ui/ZwaroImportDlg.h"

#include "shared/Connection.h"
#include "shared/IniSettings.h"
#include "shared/Prompter.h"
#include "shared/ui/MessageBoxPrompter.h"

#include <QApplication>
#include <QFileInfo>
#include <exception>
#include <memory>

namespace {

// True only when the running application is a QApplication; under a plain QCoreApplication or with
// no application the window entry points return at once without touching the INI file or the
// database.
bool hasWindows()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// One call of an entry point: the INI file read and the club database opened
// on a connection of the plug-in's own, the default one for its settings.
class ZwaroCall
{
public:
    ZwaroCall()
    {
        QString reason;
        // Each check stops at the first failure with error set and the connection not open, so
        // connected() is false and failure() holds the reason to show.
        if (!LoadIniSettings(LocateIniFile(), &reason)) {
            error = QStringLiteral("Het INI-bestand kan niet worden gelezen: ") + reason;
            return;
        }
        ConnectionParams params;
        params.database = IniDatabasePath().trimmed();
        params.user = Ini().database.user;
        params.password = Ini().database.password;
        if (params.database.isEmpty()) {
            error = QStringLiteral("Er is geen database ingesteld ([Database] Database in %1).").arg(IniSettingsPath());
            return;
        }
        // Only a file database is checked for existence here; for a server database any problem
        // comes back through open's reason.
        if (!params.isServer() && !QFileInfo::exists(params.database)) {
            error = QStringLiteral("De database %1 bestaat niet.").arg(params.database);
            return;
        }
        if (!connection.open(params, &reason)) {
            error = QStringLiteral("De verbinding met de database kan niet worden gemaakt.\n") + reason;
            return;
        }
        // The default is set only after a successful open, and the destructor resets it to null
        // before closing.
        Connection::setDefault(&connection);
    }
    ~ZwaroCall()
    {
        Connection::setDefault(nullptr);
        connection.close();
    }

    bool connected() const { return connection.isOpen(); }
    QString failure() const { return error; }
    Connection &db() { return connection; }

private:
    Connection connection{QStringLiteral("zwaro")};
    QString error;
};

// Runs a window entry point; the failure to connect and anything thrown is
// shown, nothing reaches the host.
template <typename Work> void withWindow(Work work)
{
    // The prompter is installed before the call so the connect failure and any exception go
    // through Prompter::current(). The try block ends first, which destroys the call and closes
    // the connection before the prompter is uninstalled.
    MessageBoxPrompter prompter;
    Prompter::install(&prompter);
    try {
        ZwaroCall call;
        if (call.connected())
            work(call);
        else
            Prompter::current().warning(call.failure());
    } catch (const std::exception &exception) {
        Prompter::current().plain(QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        Prompter::current().plain(QStringLiteral("Onbekende fout in de ZWARO-bibliotheek."));
    }
    Prompter::install(nullptr);
}

// Runs a headless entry point: every text goes to sink.
template <typename Work> int headless(ZwaroMessageSink sink, void *context, Work work)
{
    // The text is handed over as UTF-8 for the length of the sink call only; 1 marks an error, 0
    // information, and a null sink silences everything.
    const auto tell = [sink, context](bool isError, const QString &text) {
        if (sink)
            sink(isError ? 1 : 0, text.toUtf8().constData(), context);
    };
    try {
        ZwaroCall call;
        if (!call.connected()) {
            tell(true, call.failure());
            return 1;
        }
        return work(call, tell) ? 0 : 1;
    } catch (const std::exception &exception) {
        tell(true, QString::fromLocal8Bit(exception.what()));
    } catch (...) {
        tell(true, QStringLiteral("Onbekende fout in de ZWARO-bibliotheek."));
    }
    // Reached only after an exception, which always counts as failure.
    return 1;
}

// A null pointer or a blank text gives an empty string, which the headless entry points replace
// with the configured folder or return file.
QString textOf(const char *text)
{
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

} // namespace

void ZWAROExport()
{
    if (!hasWindows())
        return;
    withWindow([](ZwaroCall &call) {
        TfrmZwaroExport window(call.db(), QApplication::activeWindow());
        window.exec();
    });
}

void ZWAROImport()
{
    if (!hasWindows())
        return;
    withWindow([](ZwaroCall &call) {
        TfrmZwaroImport window(call.db(), QApplication::activeWindow());
        window.exec();
    });
}

int ZWAROExportHeadless(const char *folder, ZwaroMessageSink sink, void *context)
{
    return headless(sink, context, [folder](ZwaroCall &call, const auto &tell) {
        QString chosen = textOf(folder);
        if (chosen.isEmpty())
            chosen = ZwaroExchangeFolder();
        const ZwaroExportResult result = RunZwaroExport(call.db(), {chosen, ZwaroExportClubNumber()});
        // With nothing changed, the no-changes text comes first, then the summary; the file names
        // follow only on success.
        if (result.ok && result.nothingChanged)
            tell(false, NoChangedRecordsText);
        tell(!result.ok, ZwaroExportSummary(result));
        if (result.ok)
            tell(false, QStringLiteral("Bestanden: %1, %2").arg(result.exportFile, result.logFile));
        return result.ok;
    });
}

int ZWAROImportHeadless(const char *file, ZwaroMessageSink sink, void *context)
{
    return headless(sink, context, [file](ZwaroCall &call, const auto &tell) {
        QString chosen = textOf(file);
        if (chosen.isEmpty())
            chosen = ZwaroReturnFile(ZwaroExchangeFolder(), ZwaroImportClubNumber());
        const ZwaroImportResult result = RunZwaroImport(call.db(), {chosen, ZwaroImportClubNumber()});
        tell(!result.ok, ZwaroImportSummary(result));
        if (result.ok)
            tell(false, QStringLiteral("Logbestand: %1").arg(result.logFile));
        return result.ok;
    });
}
