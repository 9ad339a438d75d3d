/*
 * Runs the "federation" command-line subcommand. It parses the arguments and checks the command
 * before any database is opened, then opens the database and hands over to the schema file import,
 * the server import or the overview. Each action prints its own lines. The exit code is 0 on
 * success, 1 when the database cannot be opened or the action fails, and 2 on wrong usage.
 */
#include "FederationCommandLine.h"

#include "SchemaImport.h"
#include "SchemaOverview.h"
#include "SchemaServer.h"

#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"
#include "shared/IniSettings.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

// On success, the opened connection is registered with Connection::setDefault so code that uses
// the default connection works on this database.
bool openDatabase(Connection &connection, const QString &iniPath, const QString &databaseOption)
{
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, iniPath, databaseOption, &params, &error)) {
        PrintCommandError(error);
        return false;
    }
    Connection::setDefault(&connection);
    return true;
}

// One line per schema: what happened to it.
bool report(const SchemaImportResult &result)
{
    // Returns false only for Failed. The line about added field settings follows either successful
    // outcome.
    switch (result.outcome) {
    case SchemaImportResult::Outcome::Imported:
        PrintCommandLine(QStringLiteral("%1: ingelezen").arg(result.schemaNaam));
        break;
    case SchemaImportResult::Outcome::AlreadyStored:
        PrintCommandLine(QStringLiteral("%1: %2").arg(result.schemaNaam, SchemaAlreadyStoredText));
        break;
    case SchemaImportResult::Outcome::Failed:
        PrintCommandError(QStringLiteral("%1: %2").arg(result.schemaNaam, result.error));
        return false;
    }
    if (result.fieldSettingsAdded)
        PrintCommandLine(FieldSettingsAddedText);
    return true;
}

// Every file is imported even after a failure, and the exit code becomes 1 if any file failed.
int importSchemas(Connection &connection, const QStringList &files)
{
    bool ok = true;
    for (const QString &file : files) {
        SchemaImportResult result = ImportSchemaFile(connection, file);
        // Falls back to the file path so the printed line still names something when no schema
        // name was found.
        if (result.schemaNaam.isEmpty())
            result.schemaNaam = file;
        // report is written before ok so it runs for every file; with ok first, && would skip
        // reporting after the first failure.
        ok = report(result) && ok;
    }
    return ok ? 0 : 1;
}

int importFromServer(Connection &connection, const QString &server)
{
    SchemaServerOptions options = SchemaServerOptionsFromIni();
    // A --server value overrides the server from the INI settings only when it is not empty.
    if (!server.isEmpty())
        options.server = server;
    const SchemaServerResult result = ImportSchemasFromServer(connection, options, PrintCommandLine);
    // Only successful schemas get a line here; a failure is printed once from result.error.
    for (const SchemaImportResult &schema : result.schemas)
        if (schema.ok())
            report(schema);
    if (!result.ok) {
        PrintCommandError(result.error);
        return 1;
    }
    return 0;
}

int info(Connection &connection)
{
    // The federation name comes from the INI settings, and the overview's own error ends the
    // command with code 1.
    const SchemaOverview overview = ReadSchemaOverview(connection, Ini().bond.bondsNaam);
    if (!overview.error.isEmpty()) {
        PrintCommandError(overview.error);
        return 1;
    }
    PrintCommandLine(QStringLiteral("Bond: %1")
                         .arg(overview.bondsNaam.isEmpty() ? QStringLiteral("(niet ingesteld)") : overview.bondsNaam));
    for (const SchemaOverviewLine &line : overview.lines)
        PrintCommandLine(QStringLiteral("%1: %2").arg(line.functieNaam, line.text));
    return 0;
}

} // namespace

int RunFederationCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("De schema's van de bond voor Kolibri:\n"
                       "  import-schema BESTAND...   lees schemabestanden (BOND_Functie_V1.2.3.4.5.xsd) in\n"
                       "  import-schemas [--server URL]   lees de nieuwe schema's van de schemaserver in\n"
                       "  info                       toon per functie de versie van het nieuwste schema"));
    parser.addHelpOption();
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                                            QStringLiteral("bestand"));
    const QCommandLineOption serverOption(QStringLiteral("server"),
                                          QStringLiteral("Deze schemaserver in plaats van [Kolibri] SchemaServer."),
                                          QStringLiteral("url"));
    parser.addOption(databaseOption);
    parser.addOption(serverOption);
    parser.addPositionalArgument(QStringLiteral("opdracht"), QStringLiteral("import-schema, import-schemas of info"));
    // QCommandLineParser treats the first element as the program name, so one is put in front of
    // the arguments.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli federation")) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return 0;
    }
    const QStringList positional = parser.positionalArguments();
    // value(0) is empty when no command is given, and the check below rejects it as wrong usage.
    const QString command = positional.value(0);
    const QStringList files = positional.mid(1);
    if (command != QLatin1String("import-schema") && command != QLatin1String("import-schemas") &&
        command != QLatin1String("info")) {
        PrintCommandError(QStringLiteral("geef import-schema BESTAND..., import-schemas of info op (zie --help)"));
        return 2;
    }
    if (command == QLatin1String("import-schema") && files.isEmpty()) {
        PrintCommandError(QStringLiteral("import-schema: geef een of meer schemabestanden op"));
        return 2;
    }
    // The connection lives until this function returns, which covers each action below.
    Connection connection(QStringLiteral("cli-federation"));
    if (!openDatabase(connection, iniPath, parser.value(databaseOption)))
        return 1;
    if (command == QLatin1String("import-schema"))
        return importSchemas(connection, files);
    if (command == QLatin1String("import-schemas"))
        return importFromServer(connection, parser.value(serverOption));
    return info(connection);
}
