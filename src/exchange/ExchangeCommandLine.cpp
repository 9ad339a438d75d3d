/*
 * Runs the "exchange" command of the command-line tool; any other first argument is passed on to
 * the federation command handler. For "exchange", it parses the options and opens the database,
 * either the one named by --database or the one from the INI file. It makes that database the
 * default connection only for the duration of one run, which is either a full send-and-receive or
 * the reading of a member-list file. The report goes line by line to standard output, and errors
 * that end a phase also go to standard error as they happen. The exit status is 0 on success, 1
 * for a database or run failure, and 2 for options that do not parse.
 */
#include "ExchangeCommandLine.h"

#include "SendReceive.h"

#include "federation/FederationCommandLine.h"
#include "members/DmLeden.h"
#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

// Errors that end a phase also go to standard error as they happen.
class CommandLineObserver : public ExchangeObserver
{
public:
    // Only error is overridden, so a phase-ending error shows on standard error at once, while the
    // full report is printed only after the run returns.
    void error(const QString &text) override { PrintCommandError(text); }
};

} // namespace

int RunExchangeCommand(const QStringList &arguments, const QString &iniPath)
{
    if (arguments.value(0) != QLatin1String("exchange"))
        return RunFederationCommand(arguments, iniPath);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Verzendt de klaarstaande verzoeken aan de bond, haalt de postbus leeg en verwerkt de ontvangen "
                       "berichten; de rapportage komt op standaarduitvoer."));
    parser.addHelpOption();
    const QCommandLineOption memberList(QStringLiteral("member-list"),
                                        QStringLiteral("Vraag ook de ledenlijst van de bond op (alleen op een lege "
                                                       "database)."));
    const QCommandLineOption listFile(
        QStringLiteral("member-list-file"),
        QStringLiteral("Lees de ledenlijst uit dit XML-bestand in plaats van bij de bond."), QStringLiteral("bestand"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                                      QStringLiteral("bestand"));
    parser.addOptions({memberList, listFile, database});
    // QCommandLineParser treats the first list element as the program name, so one fixed name is
    // placed in front of the arguments that follow "exchange".
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli federation exchange")) + arguments.mid(1))) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s\n", parser.helpText().toLocal8Bit().constData());
        return 0;
    }
    Connection connection(QStringLiteral("cli-exchange"));
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, iniPath, parser.value(database), &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    // The connection stays the default only while the run block below executes, and it is cleared
    // again before it is destroyed at the end of the function.
    Connection::setDefault(&connection);
    int status = 0;
    {
        // The inner scope makes members and observer go out of scope before the default connection
        // is reset.
        TdmLeden members;
        CommandLineObserver observer;
        // If --member-list-file is given, it takes precedence over --member-list, and then the INI
        // broker and sender settings are not read at all.
        const ExchangeRunResult result =
            parser.isSet(listFile) ? ReadMemberListFile(connection, members, parser.value(listFile), &observer)
                                   : RunSendAndReceive(connection, members,
                                                       ExchangeRunOptionsFromIni(parser.isSet(memberList)), &observer);
        for (const QString &line : result.report)
            std::printf("%s\n", line.toLocal8Bit().constData());
        std::fflush(stdout);
        if (!result.completedWithoutErrors()) {
            // A run can fail without a reason, and then only the exit status shows the failure.
            if (!result.reason.isEmpty())
                PrintCommandError(result.reason);
            status = 1;
        }
    }
    Connection::setDefault(nullptr);
    return status;
}
