/*
 * Runs the tennis export and import commands of quorix-cli. Each command parses its options, then
 * runPlugin points QUORIX_INI at the settings file and loads the federation plug-in. It then calls
 * the plug-in's headless entry point with one path and printMessage as the output callback. The
 * exit status is 0 on success or after help, 1 when loading or the plug-in fails, and 2 for wrong
 * usage.
 */
#include "TennisCommandLine.h"

#include "FederationPlugin.h"
#include "ZwaroHeadless.h"

#include "shared/CommandLineOutput.h"
#include "shared/IniSettings.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// The callback handed to the plug-in. Errors go through PrintCommandError and other messages to
// standard output in the local encoding; the context pointer is ignored.
void printMessage(int isError, const char *text, void *)
{
    const QString message = QString::fromUtf8(text);
    if (isError)
        PrintCommandError(message);
    else
        std::printf("%s\n", message.toLocal8Bit().constData());
}

// Parses the options; 0 to go on, -1 after --help, else the exit status.
int parse(QCommandLineParser &parser, const QString &command, const QStringList &arguments)
{
    parser.addHelpOption();
    // The first element stands for the program name, which the parser does not treat as an
    // argument.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli ") + command) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        std::printf("%s\n", parser.helpText().toLocal8Bit().constData());
        // -1 lets callers tell help apart from a parse error; both callers turn it into exit
        // status 0.
        return -1;
    }
    return 0;
}

// Loads the plug-in and runs its headless entry point with argument.
template <typename Function> int runPlugin(const char *suffix, const QString &argument, const QString &iniPath)
{
    // The plug-in reads the INI file itself; it finds the same one.
    qputenv("QUORIX_INI", QFile::encodeName(QFileInfo(LocateIniFile(iniPath)).absoluteFilePath()));
    FederationPlugin plugin;
    QString error;
    if (!plugin.load(QString::fromLatin1(ZwaroPluginName), &error)) {
        PrintCommandError(error);
        return 1;
    }
    // The entry point's name is the plug-in name with the suffix appended, cast to the function
    // type the caller chose.
    const auto entry = reinterpret_cast<Function>(
        plugin.function(QString::fromLatin1(ZwaroPluginName) + QString::fromLatin1(suffix), &error));
    if (!entry) {
        PrintCommandError(error);
        return 1;
    }
    // The UTF-8 bytes stay alive in text for the whole call. An empty argument is passed as null,
    // and any non-zero return becomes exit status 1.
    const QByteArray text = argument.toUtf8();
    return entry(argument.isEmpty() ? nullptr : text.constData(), printMessage, nullptr) == 0 ? 0 : 1;
}

} // namespace

int RunTennisExportCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Schrijft de gewijzigde leden naar het exportbestand van de tennisbond (Exp<vereniging>.txt); "
                       "afgekeurde leden met hun reden naar ExpLog<vereniging>.txt. Bestaande bestanden worden "
                       "overschreven."));
    const QCommandLineOption directory(QStringLiteral("directory"),
                                       QStringLiteral("De map van de bestanden (zonder: de ZWARO-map uit de "
                                                      "instellingen)."),
                                       QStringLiteral("map"));
    parser.addOption(directory);
    // A non-zero status ends the command: help (-1) as 0, a parse error as 2.
    if (const int status = parse(parser, QStringLiteral("tennis-export"), arguments))
        return status < 0 ? 0 : status;
    if (!parser.positionalArguments().isEmpty()) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli tennis-export [--directory MAP]"));
        return 2;
    }
    // The folder is made absolute against the current directory, because the plug-in receives only
    // the string.
    const QString folder = parser.isSet(directory) ? QFileInfo(parser.value(directory)).absoluteFilePath() : QString();
    return runPlugin<ZwaroExportHeadlessFunction>("ExportHeadless", folder, iniPath);
}

int RunTennisImportCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Leest het retourbestand van de tennisbond en werkt de gevonden leden bij, in een keer; "
                       "regels zonder (eenduidig) lid komen in RetLog<vereniging>.txt naast het bestand."));
    parser.addPositionalArgument(QStringLiteral("bestand"), QStringLiteral("Het retourbestand (Ret<vereniging>.txt)."));
    if (const int status = parse(parser, QStringLiteral("tennis-import"), arguments))
        return status < 0 ? 0 : status;
    if (parser.positionalArguments().size() != 1) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli tennis-import BESTAND"));
        return 2;
    }
    // The return file's path is made absolute before it is passed to the plug-in.
    return runPlugin<ZwaroImportHeadlessFunction>(
        "ImportHeadless", QFileInfo(parser.positionalArguments().first()).absoluteFilePath(), iniPath);
}
