/*
 * Starts and ends the program. RunProgram claims a per-user single instance, starts a thread that
 * waits for SIGTERM and SIGINT, and shows the intro while StartProgram opens the database, logs in
 * and creates the data modules and commands. The main window is then built, wired and run, and the
 * session is torn down in the reverse of its creation order. A termination signal is queued to the
 * user-interface thread, where endOnSignal rolls back both connections and leaves the event loops.
 */
#include "Startup.h"

#include "IntroDlg.h"
#include "LoginPages.h"
#include "MainForm.h"
#include "core/CommandManager.h"
#include "core/DataFixups.h"
#include "core/DmGebruikers.h"
#include "core/DmSysteem.h"
#include "core/DmToegang.h"
#include "core/QrxSysteemVar.h"
#include "shared/IniSettings.h"
#include "shared/Prompter.h"
#include "shared/QtTranslation.h"
#include "shared/ui/MessageBoxPrompter.h"
#include "shared/ui/SingleInstance.h"

#include <QApplication>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

const QString connectionFailure = QStringLiteral("Fout bij aanmaken van de connectie met de database.");

QString instanceKey()
{
    // With USER unset the key is "quorix-user", so all users without that variable share one
    // instance.
    return QStringLiteral("quorix-") + qEnvironmentVariable("USER", QStringLiteral("user"));
}

// Without a person at the screen nobody can log in: refuse at once.
class UnattendedLogin : public LoginQuestions
{
public:
    bool askNameAndPassword(QString *, QString *) override
    {
        Prompter::current().warning(
            QStringLiteral("Gebruikersbeheer is in gebruik: aanmelden kan niet zonder gebruiker aan het scherm."));
        return false;
    }
    bool askPasswordAgain(QString *) override { return false; }
};

std::unique_ptr<LoginQuestions> loginQuestions(const StartOptions &options)
{
    // Unattended runs get the login that refuses at once instead of the dialog.
    if (options.unattended)
        return std::make_unique<UnattendedLogin>();
    return std::make_unique<TUserDlgLogin>();
}

void showIntroWhileLoading(TIntroDlg &intro)
{
    intro.show();
    // The event loop is not running yet, so the intro is painted here; otherwise it would stay
    // blank while loading blocks.
    intro.repaint();
    QApplication::processEvents();
}

// After the login: older data is repaired (a failure changes nothing and is
// not reported) before the commands are first brought up to date.
void prepareCommands(ProgramSession &session)
{
    ApplyDataFixups(session.dmSysteem->dbleden);
    TdmToegang *access = session.dmToegang.get();
    session.commands =
        std::make_unique<CommandManager>([access](const QString &category) { return access->HasRight(category); });
    session.commands->updateStates();
}

sigset_t terminationSignals()
{
    sigset_t signalSet;
    sigemptyset(&signalSet);
    sigaddset(&signalSet, SIGTERM);
    sigaddset(&signalSet, SIGINT);
    return signalSet;
}

// Takes SIGTERM and SIGINT in a thread of its own and hands them to the
// user-interface thread, which ends the program there.
class TerminationWatch
{
public:
    explicit TerminationWatch(std::function<void()> onSignal)
        : onSignal(std::move(onSignal))
    {
        // Blocked before the thread starts, so the new thread inherits the mask. sigwait takes
        // only blocked signals.
        BlockTerminationSignals();
        thread = std::thread([this] { run(); });
    }
    ~TerminationWatch()
    {
        // stopping is set before the wake-up signal is sent, so run returns on that signal instead
        // of passing it to onSignal.
        stopping = true;
        pthread_kill(thread.native_handle(), SIGTERM);
        thread.join();
    }
    TerminationWatch(const TerminationWatch &) = delete;
    TerminationWatch &operator=(const TerminationWatch &) = delete;

private:
    void run()
    {
        const sigset_t signalSet = terminationSignals();
        for (;;) {
            int received = 0;
            if (sigwait(&signalSet, &received) != 0 || stopping)
                return;
            // Queued to qApp, so onSignal runs in the user-interface thread once its event loop,
            // or a modal dialog's, gets to it.
            QMetaObject::invokeMethod(qApp, onSignal, Qt::QueuedConnection);
        }
    }

    std::function<void()> onSignal;
    std::atomic<bool> stopping = false;
    std::thread thread;
};

// Nobody is asked anything any more: what was not saved is rolled back,
// every loop (modal dialogs' too) ends, and the windows go without a word.
void endOnSignal(ProgramSession *session)
{
    Prompter::install(nullptr);
    std::fprintf(stderr, "Quorix: beeindigd door een signaal; niet opgeslagen wijzigingen zijn teruggedraaid.\n");
    // During StartProgram the session pointer is still empty, so a signal at the login rolls
    // nothing back.
    if (session) {
        session->dmSysteem->dbleden.rollback();
        session->dmToegang->dbLedenToegang.rollback();
    }
    QApplication::exit(0);
}

} // namespace

void BlockTerminationSignals()
{
    const sigset_t signalSet = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &signalSet, nullptr);
}

ProgramSession::ProgramSession() = default;
ProgramSession::~ProgramSession()
{
    commands.reset();
    // Popped one at a time so the data modules die in the reverse of their creation order, which
    // destroying the vector does not promise.
    while (!dataModules.empty())
        dataModules.pop_back();
    // dmToegang was built on dmSysteem, so it goes first.
    dmToegang.reset();
    dmGebruikers.reset();
    dmSysteem.reset();
}

std::unique_ptr<ProgramSession> StartProgram(const StartOptions &options)
{
    SysVars();
    auto session = std::make_unique<ProgramSession>();
    session->dmSysteem = std::make_unique<TdmSysteem>();
    session->dmGebruikers = std::make_unique<TdmGebruikers>();
    session->dmToegang = std::make_unique<TdmToegang>(*session->dmSysteem);
    QString error;
    // The detailed error goes to standard error; the user sees only the general text.
    if (!session->dmToegang->OpenDatabase(LocateIniFile(options.iniPath), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        Prompter::current().warning(connectionFailure);
        return nullptr;
    }
    // Refused shows nothing more, while Failed shows the connection message. Data modules are
    // created only after a successful login, in the order of options.dataModules.
    switch (session->dmToegang->Login(*loginQuestions(options))) {
    case LoginOutcome::LoggedIn:
        for (const auto &createModule : options.dataModules)
            session->dataModules.push_back(createModule());
        prepareCommands(*session);
        return session;
    case LoginOutcome::Refused:
        return nullptr;
    case LoginOutcome::Failed:
        Prompter::current().warning(connectionFailure);
        return nullptr;
    }
    return nullptr;
}

int RunProgram(const StartOptions &options, const QList<CommandWiring> &wirings)
{
    SingleInstance instance(instanceKey());
    // Another instance already holds the key, so this run ends quietly with status 0.
    if (!instance.claim())
        return 0;

    // messageBoxes lives on this stack, so the prompter is uninstalled before each later return.
    MessageBoxPrompter messageBoxes;
    if (!options.unattended)
        Prompter::install(&messageBoxes);

    QApplication::setApplicationName(QStringLiteral("Quorix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorix"));
    InstallDutchQtTranslation();

    std::unique_ptr<ProgramSession> session;
    // A signal during the start (at the login, say) ends the start: its
    // dialogs return and the main window is not shown.
    bool terminated = false;
    // Declared after session, so the watch thread is joined before session is destroyed.
    TerminationWatch watch([&session, &terminated] {
        terminated = true;
        endOnSignal(session.get());
    });
    auto intro = std::make_unique<TIntroDlg>(TIntroDlg::Mode::Loading);
    showIntroWhileLoading(*intro);
    session = StartProgram(options);
    intro.reset();
    // A signal during the start gives status 0; any other failure gives status 1.
    if (!session || terminated) {
        session.reset();
        Prompter::install(nullptr);
        return terminated ? 0 : 1;
    }
    int status = 0;
    {
        // The block ends mainForm, which uses the commands, before session.reset destroys them.
        TMainForm mainForm(*session->commands);
        for (const CommandWiring &wire : wirings)
            wire(*session->commands, mainForm);
        // Unattended, exec is never called and status stays 0.
        if (!options.unattended) {
            QObject::connect(&instance, &SingleInstance::raiseRequested, &mainForm, [&mainForm] {
                // Clears only the minimised bit, so a maximised window comes back maximised.
                mainForm.setWindowState(mainForm.windowState() & ~Qt::WindowMinimized);
                mainForm.raise();
                mainForm.activateWindow();
            });
            mainForm.showMaximized();
            status = QApplication::exec();
        }
    }
    session.reset();
    Prompter::install(nullptr);
    return status;
}
