#pragma once

#include <QString>
#include <memory>

class TdmGebruikers;
class TdmSysteem;
class TdmToegang;

struct StartOptions
{
    QString iniPath; // from --ini; empty for the usual places
    // Messages go to standard error and questions are answered No, for
    // scripted runs and checks without a person at the screen.
    bool unattended = false;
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
};

// Creates the data modules, opens the database the INI file names and logs
// the user in. Returns nothing when that fails or the login is refused or
// cancelled (the failure message has then been shown).
std::unique_ptr<ProgramSession> StartProgram(const StartOptions &options);

// The whole start of the program: single-instance guard, start window, data
// modules, then the message loop. Returns the process exit status.
int RunProgram(const StartOptions &options);
