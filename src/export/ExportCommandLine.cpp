/*
 * Runs the command-line forms of the member export and of the changes file. Each command declares
 * its options, parses them, opens the database as the default connection, and does the work
 * through ExportMembers or the ChangedRecords functions with a silent progress. It then prints
 * results and errors, and clears the default connection before returning. The exit status is 0 on
 * success or help, 1 when the database or the work fails, and 2 for wrong usage.
 */
#include "ExportCommandLine.h"

#include "ChangedRecords.h"
#include "MemberExport.h"

#include "members/DmLeden.h"
#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"
#include "shared/IniFile.h"
#include "shared/IniSettings.h"
#include "shared/Progress.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

// Parses the options; 0 to go on, otherwise the exit status.
int parse(QCommandLineParser &parser, const QString &command, const QStringList &arguments)
{
    parser.addHelpOption();
    // The program and command name go in front because QCommandLineParser takes the first argument
    // as the program name.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli ") + command) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    // -1 asks the caller to stop after printing the help. Callers map any negative status to exit
    // status 0.
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return -1;
    }
    return 0;
}

// Opens the database of the INI file (or --database) as the default connection.
bool openDatabase(Connection &connection, const QString &iniPath, const QString &databaseOption)
{
    ConnectionParams params;
    QString error;
    // On failure the reason is printed and no default connection is set.
    if (!OpenCommandLineDatabase(connection, iniPath, databaseOption, &params, &error)) {
        PrintCommandError(error);
        return false;
    }
    // Functions that use Connection::defaultConnection, such as the changes-file readers and
    // writers, work on this connection until the command resets it to null.
    Connection::setDefault(&connection);
    return true;
}

QCommandLineOption databaseOption()
{
    return QCommandLineOption(QStringLiteral("database"),
                              QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                              QStringLiteral("bestand"));
}

QCommandLineOption selectionOption()
{
    return QCommandLineOption(QStringLiteral("selection"),
                              QStringLiteral("Alleen de leden van deze opgeslagen ledenselectie (naam of nummer)."),
                              QStringLiteral("selectie"));
}

} // namespace

int RunExportCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Exporteert de leden met de velden van een lijstdefinitie naar een CSV-, XML-, tekst- of DBF-bestand. "
        "Het bestand verschijnt pas als alles geschreven is."));
    const QCommandLineOption definition(
        QStringLiteral("definition"),
        QStringLiteral("De lijstdefinitie waarvan de velden worden geexporteerd (zonder: alle "
                       "zichtbare ledenvelden)."),
        QStringLiteral("naam"));
    const QCommandLineOption format(QStringLiteral("format"), QStringLiteral("csv, xml, txt of dbf."),
                                    QStringLiteral("formaat"));
    const QCommandLineOption output(QStringLiteral("output"), QStringLiteral("Het bestand dat wordt gemaakt."),
                                    QStringLiteral("bestand"));
    const QCommandLineOption selection = selectionOption();
    const QCommandLineOption database = databaseOption();
    parser.addOptions({definition, format, output, selection, database});
    if (const int status = parse(parser, QStringLiteral("export"), arguments))
        return status < 0 ? 0 : status;
    // Needs a known format name, a non-blank output and no positional arguments; otherwise the
    // usage text is printed and the status is 2.
    const std::optional<ExportFormat> chosen = ExportFormatByName(parser.value(format));
    if (!chosen || parser.value(output).trimmed().isEmpty() || !parser.positionalArguments().isEmpty()) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli export [--definition NAAM] --format csv|xml|txt|dbf "
                                         "--output BESTAND [--selection NAAM-OF-NUMMER]"));
        return 2;
    }
    Connection connection(QStringLiteral("export"));
    if (!openDatabase(connection, iniPath, parser.value(database)))
        return 1;
    MemberExportOptions options;
    // The output is made absolute against the working directory, and that absolute path is also
    // the one printed.
    options.fileName = QFileInfo(parser.value(output)).absoluteFilePath();
    options.format = *chosen;
    options.definition = parser.value(definition);
    QString error;
    // A selection that cannot be found by name or number stops the command with status 1 before
    // anything is exported.
    if (parser.isSet(selection)) {
        options.selection = MemberSelectionByNameOrNumber(connection, parser.value(selection), &error);
        if (!options.selection) {
            PrintCommandError(error);
            return 1;
        }
    }
    int status = 0;
    {
        // The members object lives in this block, so it is destroyed before the default connection
        // is cleared.
        TdmLeden members;
        SilentProgress progress;
        const ExportResult result = ExportMembers(members, options, &progress);
        // Warnings go to the error output even when the export succeeds.
        for (const QString &warning : result.warnings)
            PrintCommandError(warning);
        if (!result.ok()) {
            PrintCommandError(result.error);
            status = 1;
        } else {
            PrintCommandLine(
                QStringLiteral("Aantal verwerkte records: %1 (%2)").arg(result.rows).arg(options.fileName));
        }
    }
    Connection::setDefault(nullptr);
    return status;
}

int RunChangesCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Het bestand met gewijzigde records.\n"
                       "  changes write MAP|BESTAND.xml  schrijft de gewijzigde leden (of met --all alle leden) naar "
                       "MAP/jjjjmmdduumm.xml\n"
                       "  changes read BESTAND  toont de leden in het bestand; met --apply worden ze verwerkt"));
    parser.addPositionalArgument(QStringLiteral("actie"), QStringLiteral("write of read"));
    parser.addPositionalArgument(QStringLiteral("pad"), QStringLiteral("De map (write) of het bestand (read)."));
    const QCommandLineOption all(QStringLiteral("all"), QStringLiteral("Alle leden in plaats van de gewijzigde."));
    const QCommandLineOption personal(QStringLiteral("personal"),
                                      QStringLiteral("Alleen de persoonsvelden (uitwisselingsexport)."));
    const QCommandLineOption apply(QStringLiteral("apply"), QStringLiteral("Verwerk het bestand in de database."));
    const QCommandLineOption selection = selectionOption();
    const QCommandLineOption database = databaseOption();
    // --all, --personal and --selection affect only write, and --apply only read; the other action
    // ignores them.
    parser.addOptions({all, personal, apply, selection, database});
    if (const int status = parse(parser, QStringLiteral("changes"), arguments))
        return status < 0 ? 0 : status;
    // Exactly two positionals are required: the action, write or read, and a path.
    const QStringList positional = parser.positionalArguments();
    const QString action = positional.value(0);
    if (positional.size() != 2 || (action != QLatin1String("write") && action != QLatin1String("read"))) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli changes write MAP [--all] [--personal] [--selection S] | "
                                         "changes read BESTAND [--apply]"));
        return 2;
    }
    Connection connection(QStringLiteral("changes"));
    if (!openDatabase(connection, iniPath, parser.value(database)))
        return 1;
    int status = 0;
    {
        TdmLeden members;
        SilentProgress progress;
        QString error;
        if (action == QLatin1String("write")) {
            ChangedRecordsWriteOptions options;
            // A folder gets the file named after the moment; a name ending in .xml is the file itself.
            if (positional[1].endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) && !QFileInfo(positional[1]).isDir())
                options.fileName = positional[1];
            else
                options.folder = positional[1];
            options.allRecords = parser.isSet(all);
            options.personalFieldsOnly = parser.isSet(personal);
            // A selection that cannot be found sets status 1 instead of returning, so the write is
            // skipped but the default connection is still cleared below.
            if (parser.isSet(selection)) {
                options.selection = MemberSelectionByNameOrNumber(connection, parser.value(selection), &error);
                if (!options.selection) {
                    PrintCommandError(error);
                    status = 1;
                }
            }
            if (status == 0) {
                const ChangedRecordsWriteResult result = WriteChangedRecordsFile(members, options, &progress);
                for (const QString &warning : result.warnings)
                    PrintCommandError(warning);
                if (!result.ok()) {
                    PrintCommandError(result.error);
                    status = 1;
                } else {
                    PrintCommandLine(
                        QStringLiteral("Aantal verwerkte records: %1 (%2)").arg(result.count).arg(result.fileName));
                }
            }
        } else if (!QFileInfo(positional[1]).isFile()) {
            PrintCommandError(QStringLiteral("het bestand %1 bestaat niet").arg(positional[1]));
            status = 1;
        } else if (parser.isSet(apply)) {
            const ChangedRecordsReadResult result = ApplyChangedRecordsFile(members, positional[1], &progress);
            if (!result.ok) {
                PrintCommandError(result.error);
                status = 1;
            } else {
                for (const ChangedRecordError &row : result.errors)
                    PrintCommandError(
                        QStringLiteral("record %1 (%2): %3 %4").arg(row.recnr, row.naam, row.veld, row.omschr));
                PrintCommandLine(QStringLiteral("Aantal verwerkte records: %1").arg(result.processed));
                if (!result.errors.isEmpty()) {
                    PrintCommandLine(
                        QStringLiteral("Records met fouten zijn niet verwerkt: %1").arg(result.errors.size()));
                    status = 1;
                }
            }
        } else {
            // Without --apply the file is only listed: one line per row, with each print element
            // that has text and newlines turned into spaces. GEWIJZIGD and the federation elements
            // are not shown.
            const std::optional<QList<ChangedRecordRow>> rows = LoadChangedRecordsFile(positional[1], &error);
            if (!rows) {
                PrintCommandError(error);
                status = 1;
            } else if (rows->isEmpty()) {
                PrintCommandLine(QStringLiteral("Geen (geldige) ledenrecords"));
            } else {
                const QStringList elements = ChangedRecordPrintElements();
                for (const ChangedRecordRow &row : *rows) {
                    QStringList parts;
                    for (const QString &element : elements)
                        if (row.contains(element) && row.value(element).isValid())
                            parts << element + u'=' + row.value(element).toString().replace(u'\n', u' ');
                    PrintCommandLine(parts.join(QStringLiteral("; ")));
                }
            }
        }
    }
    Connection::setDefault(nullptr);
    return status;
}
