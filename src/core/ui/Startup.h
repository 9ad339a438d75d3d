#pragma once

#include "MainForm.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CommandManager;
class TdmGebruikers;
class TdmSysteem;
class TdmToegang;

struct StartOptions
{
    QString iniPath; // from --ini; empty for the usual places
    // Messages go to standard error and questions are answered No, for
    // scripted runs and checks without a person at the screen.
    bool unattended = false;
    // The data modules of the subsystems, created in this order once the
    // user has logged in (the member module first).
    QList<std::function<std::unique_ptr<QObject>()>> dataModules;
};

// The application-wide objects and data modules, created in their fixed order
// and destroyed in the reverse one.
struct ProgramSession
{
    ProgramSession();
    ~ProgramSession();

    std::unique_ptr<TdmSysteem> dmSysteem;
    std::unique_ptr<TdmGebruikers> dmGebruikers;
    std::unique_ptr<TdmToegang> dmToegang;
    std::vector<std::unique_ptr<QObject>> dataModules;
    std::unique_ptr<CommandManager> commands;
};

// Creates the data modules, opens the database the INI file names, logs the
// user in, repairs older data and makes the commands. Returns nothing when
// that fails or the login is refused or cancelled (the failure message has
// then been shown).
std::unique_ptr<ProgramSession> StartProgram(const StartOptions &options);

// Holds back SIGTERM and SIGINT in the calling thread and every thread it
// starts later (the database engine's among them), so that RunProgram can
// take them itself and end the program in order. Call first in main().
void BlockTerminationSignals();

// The whole start of the program: single-instance guard, start window, data
// modules, the main window with the commands of every subsystem wired (the
// core's own and then wirings, in order), then the message loop. Unattended,
// the main window is made but not shown. On SIGTERM or SIGINT the program
// closes its windows without asking, rolls back what was not saved and
// ends. Returns the process exit status.
int RunProgram(const StartOptions &options, const QList<CommandWiring> &wirings = {});
