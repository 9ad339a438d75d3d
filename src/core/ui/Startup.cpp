#include "Startup.h"

#include "IntroDlg.h"
#include "core/DmSysteem.h"
#include "core/DmToegang.h"
#include "core/SysVars.h"
#include "shared/IniSettings.h"
#include "shared/Prompter.h"
#include "shared/ui/MessageBoxPrompter.h"
#include "shared/ui/SingleInstance.h"

#include <QApplication>
#include <cstdio>

namespace {

const QString connectionFailure = QStringLiteral("Fout bij aanmaken van de connectie met de database.");

QString instanceKey()
{
    return QStringLiteral("quorix-") + qEnvironmentVariable("USER", QStringLiteral("user"));
}

void showIntroWhileLoading(TIntroDlg &intro)
{
    intro.show();
    intro.repaint();
    QApplication::processEvents();
}

} // namespace

ProgramSession::ProgramSession() = default;
ProgramSession::~ProgramSession()
{
    dmToegang.reset();
    dmSysteem.reset();
}

std::unique_ptr<ProgramSession> StartProgram(const StartOptions &options)
{
    SysVars();
    auto session = std::make_unique<ProgramSession>();
    session->dmSysteem = std::make_unique<TdmSysteem>();
    session->dmToegang = std::make_unique<TdmToegang>(*session->dmSysteem);
    QString error;
    if (!session->dmToegang->OpenDatabase(LocateIniFile(options.iniPath), &error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        Prompter::current().warning(connectionFailure);
        return nullptr;
    }
    return session;
}

int RunProgram(const StartOptions &options)
{
    SingleInstance instance(instanceKey());
    if (!instance.claim())
        return 0;

    MessageBoxPrompter messageBoxes;
    if (!options.unattended)
        Prompter::install(&messageBoxes);

    QApplication::setApplicationName(QStringLiteral("Quorix"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorix"));

    auto intro = std::make_unique<TIntroDlg>(TIntroDlg::Mode::Loading);
    showIntroWhileLoading(*intro);
    std::unique_ptr<ProgramSession> session = StartProgram(options);
    intro.reset();
    if (!session) {
        Prompter::install(nullptr);
        return 1;
    }
    if (options.unattended)
        return 0;

    // Until the main window is there, the info window stands in for it.
    TIntroDlg window(TIntroDlg::Mode::Info);
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] {
        window.raise();
        window.activateWindow();
    });
    window.exec();
    Prompter::install(nullptr);
    return 0;
}
