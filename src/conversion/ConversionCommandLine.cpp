/*
 * Two command-line entry points that run without windows. One fills the member table from a dBase
 * file through a field mapping, and the other runs the whole conversion from a folder of old
 * files. Both follow the same order: parse the arguments with QCommandLineParser, answer --help,
 * check the required options, open the database through OpenCommandLineDatabase, then hand the
 * work to TdmImport or Tdmconversie. Messages and errors go to PrintCommandLine and
 * PrintCommandError, and the outcome becomes the exit status. BatchPrompter stands in for the
 * dialogs that would otherwise ask questions during the conversion.
 */
#include "ConversionCommandLine.h"

#include "DatabaseState.h"
#include "DmConversie.h"
#include "DmImport.h"

#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"
#include "shared/IniSettings.h"
#include "shared/Progress.h"
#include "shared/Prompter.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

namespace {

// Shows every message as a log line and answers the questions about
// relation errors as the command line asked.
class BatchPrompter : public Prompter
{
public:
    // goOn is whether --doorgaan was given. It is the fixed answer to every yes/no question.
    explicit BatchPrompter(bool goOn)
        : goOn(goOn)
    {}
    void warning(const QString &text) override { PrintCommandLine(text); }
    void information(const QString &text) override { PrintCommandLine(text); }
    void plain(const QString &text) override { PrintCommandLine(text); }
    // The question and the answer taken are both printed, so the log shows which way each relation
    // question went. The same answer applies to every question.
    bool confirm(const QString &text) override
    {
        PrintCommandLine(text);
        PrintCommandLine(goOn ? QStringLiteral("Ja (--doorgaan)") : QStringLiteral("Nee (zonder --doorgaan)"));
        return goOn;
    }
    // A three-way question cannot be answered from the command line, so it is printed and always
    // cancelled.
    PromptAnswer yesNoCancel(const QString &text) override
    {
        PrintCommandLine(text);
        return PromptAnswer::Cancel;
    }

private:
    bool goOn;
};

} // namespace

// Exit status 0 after an import or after --help. A parse error or wrong usage gives 2. A failure
// reading the mapping, opening the database, passing the start check or importing gives 1.
int RunDbfImportCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Vult de lege ledentabel met de records van een dBase-bestand. Het koppelbestand noemt per regel een "
        "veld van het dBase-bestand en het ledenveld dat het vult: dbfveld=LEDENVELD. NAAM, STRAAT, NUMMER of "
        "HUISNUMMER, POSTCODE en PLAATS moeten gekoppeld zijn. Alles of niets wordt overgenomen."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("bestand"), QStringLiteral("Het dBase-bestand (.dbf)."));
    const QCommandLineOption map(QStringLiteral("map"), QStringLiteral("Het koppelbestand."),
                                 QStringLiteral("koppelbestand"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                                      QStringLiteral("bestand"));
    parser.addOptions({map, database});
    // QCommandLineParser treats the first element as the program name and skips it, so a fixed
    // name is put in front of the real arguments.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli dbf-import")) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return 0;
    }
    // Exactly one file and a non-empty --map are required. Two files, or no --map, gives the usage
    // line and status 2.
    if (parser.positionalArguments().size() != 1 || parser.value(map).isEmpty()) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli dbf-import BESTAND --map KOPPELBESTAND"));
        return 2;
    }
    // The file is made absolute against the current working directory before the import gets it.
    const QString fileName = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
    ImportMapping mapping;
    QString error;
    if (!ReadImportMappingFile(parser.value(map), &mapping, &error)) {
        PrintCommandError(error);
        return 1;
    }
    Connection connection(QStringLiteral("dbf-import"));
    ConnectionParams params;
    if (!OpenCommandLineDatabase(connection, iniPath, parser.value(database), &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    // The import only starts when CheckConversionStart allows it. Otherwise its status text is the
    // error and nothing is read.
    const ConversionStartState state = CheckConversionStart(connection);
    if (!state.mayStart()) {
        PrintCommandError(state.statusText());
        return 1;
    }
    TdmImport import(connection);
    // Progress is reported to a SilentProgress object, not to a window.
    SilentProgress progress;
    const ImportResult result = import.run(fileName, mapping, &progress);
    if (!result.ok) {
        PrintCommandError(result.error);
        return 1;
    }
    // The success line is built by TdmImport from the number of imported records.
    PrintCommandLine(TdmImport::DoneText(result.imported));
    return 0;
}

// Unlike dbf-import, parse and usage errors here give 1. Status 2 means a conversion that
// succeeded but rolled back its financial part. --batch is accepted but never checked.
int RunConversionBatch(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Converteert de gegevens van Quorix 5 (de dBase-bestanden in een map) naar de lege database van het "
        "INI-bestand, zonder vensters; het logboek komt op standaarduitvoer. Eerst wordt een backup gemaakt. "
        "Exitstatus 0: geconverteerd; 2: geconverteerd, maar de financiele administratie is teruggedraaid; "
        "1: fout, de database is ongewijzigd."));
    parser.addHelpOption();
    const QCommandLineOption batch(QStringLiteral("batch"), QStringLiteral("Zonder vensters."));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("De map met de bestanden van Quorix 5."),
                                  QStringLiteral("map"));
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Het INI-bestand met de instellingen."),
                                 QStringLiteral("bestand"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                                      QStringLiteral("bestand"));
    const QCommandLineOption goOn(QStringLiteral("doorgaan"),
                                  QStringLiteral("Ga door met de financiele gegevens ondanks relatiefouten (anders "
                                                 "wordt de financiele administratie dan teruggedraaid)."));
    parser.addOptions({batch, from, ini, database, goOn});
    if (!parser.parse(QStringList(QStringLiteral("conversie")) + arguments)) {
        PrintCommandError(parser.errorText());
        return 1;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return 0;
    }
    // --from is the only required option. --ini and --database may stay empty and are passed on as
    // they are.
    if (parser.value(from).isEmpty()) {
        PrintCommandError(QStringLiteral("gebruik: conversie --batch --from MAP [--ini BESTAND] [--doorgaan]"));
        return 1;
    }
    Connection connection(QStringLiteral("conversie"));
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, parser.value(ini), parser.value(database), &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    // The prompter takes --doorgaan, so relation questions raised during the conversion are
    // answered by it.
    BatchPrompter prompter(parser.isSet(goOn));
    // Each log line of the conversion goes straight to standard output.
    Tdmconversie conversion(
        connection, [](const QString &line) { PrintCommandLine(line); }, prompter);
    ConversionOptions options;
    // The folder becomes an absolute path, the database file is the one OpenCommandLineDatabase
    // resolved into params, and the backup folder comes from the INI settings.
    options.folder = QFileInfo(parser.value(from)).absoluteFilePath();
    options.databaseFile = params.database;
    options.backupFolder = Ini().database.backupMap;
    const ConversionOutcome outcome = conversion.run(options);
    if (!outcome.ok) {
        PrintCommandError(outcome.error);
        return 1;
    }
    // Even a successful outcome returns 2 when the financial part was rolled back.
    return outcome.financialRolledBack ? 2 : 0;
}
