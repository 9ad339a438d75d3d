/*
 * Implements the quorix-cli collection-file command. parse checks the arguments and fills an
 * Options that holds a ClieOpFileRequest, the member selection and the database file.
 * RunCollectionFileCommand opens the database through RunOnCommandLineDatabase and calls runWith,
 * which gathers the rows, adds the club's collection account, hands the request to RunCollection
 * and prints the files, the totals and whether anything was booked. The exit status is 0 for
 * success or help, 2 for bad arguments and 1 for a failure while gathering or running.
 */
#include "CollectionCommandLine.h"

#include "CollectionBooking.h"
#include "CollectionRows.h"

#include "core/QrxSysteemVar.h"
#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Progress.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

namespace {

// Printed after every argument error, below the specific message.
const QString usage =
    QStringLiteral("gebruik: quorix-cli collection-file --directory MAP --date DD-MM-JJJJ --description TEKST "
                   "[--selection NAAM-OF-NUMMER] [--production] [--duplicate] [--database BESTAND]");

struct Options
{
    ClieOpFileRequest request;
    QString selection;
    QString database;
};

// 0 to go on, otherwise the exit status (-1: help shown).
int parse(const QStringList &arguments, Options *options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Maakt het incassobestand (ClieOp03) van de openstaande nota's van de leden die per incasso betalen, met de "
        "begeleidende brief. Met --production wordt het een productiebestand: de incasso's worden geboekt en de "
        "tellers verhoogd, alles in een keer of niets."));
    parser.addHelpOption();
    // Builds an option that takes a value: the name and value label are read as Latin-1 and the
    // description as UTF-8.
    const auto valued = [](const char *name, const char *description, const char *value) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description),
                                  QString::fromLatin1(value));
    };
    const QCommandLineOption directory = valued("directory", "De map waarin het bestand voor de bank komt.", "map");
    const QCommandLineOption date = valued("date", "De gewenste verwerkingsdatum (dd-mm-jjjj).", "datum");
    const QCommandLineOption description =
        valued("description", "De vaste omschrijving van het bestand (ten hoogste 32 tekens).", "tekst");
    const QCommandLineOption selection =
        valued("selection", "Alleen de leden van deze opgeslagen ledenselectie (naam of nummer).", "selectie");
    const QCommandLineOption production(QStringLiteral("production"),
                                        QStringLiteral("Een productiebestand: de incasso's worden geboekt."));
    const QCommandLineOption duplicate(QStringLiteral("duplicate"),
                                       QStringLiteral("Het bestand is een duplicaat van een eerder bestand."));
    const QCommandLineOption database =
        valued("database", "Deze database in plaats van die uit het INI-bestand.", "bestand");
    parser.addOptions({directory, date, description, selection, production, duplicate, database});
    // The command name is put first because QCommandLineParser treats the first element as the
    // program name, while arguments hold only what follows the command.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli collection-file")) + arguments)) {
        PrintCommandError(parser.errorText());
        PrintCommandError(usage);
        return 2;
    }
    // Help is checked only after a successful parse. The -1 returned here becomes exit status 0 in
    // RunCollectionFileCommand.
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return -1;
    }
    const auto fail = [](const QString &text) {
        PrintCommandError(text);
        PrintCommandError(usage);
        return 2;
    };
    // Stray positional arguments are refused just like a missing directory, date or description.
    if (!parser.positionalArguments().isEmpty() || !parser.isSet(directory) || !parser.isSet(date) ||
        !parser.isSet(description))
        return fail(QStringLiteral("--directory, --date en --description zijn verplicht"));
    ClieOpFileRequest &request = options->request;
    request.kind = ClieOpKind::Collection;
    // A date DateFromText cannot read gives an invalid QDate, and the run stops before the
    // database is opened.
    request.processingDate = DateFromText(parser.value(date));
    if (!request.processingDate.isValid())
        return fail(QStringLiteral("%1 is geen geldige datum").arg(parser.value(date)));
    // The description is trimmed before the 32-character check, so surrounding blanks do not count
    // toward the limit.
    request.description = parser.value(description).trimmed();
    if (request.description.size() > 32)
        return fail(QStringLiteral("de omschrijving is langer dan 32 tekens"));
    // The directory is taken as given; nothing here checks that it exists.
    request.directory = parser.value(directory);
    request.production = parser.isSet(production);
    request.duplicate = parser.isSet(duplicate);
    options->selection = parser.value(selection);
    options->database = parser.value(database);
    return 0;
}

// Progress is silent on the command line. Requiring an account skips members without one, and
// GatherRowsOfSelection treats an empty result as an error, so RunCollection always gets at least
// one row.
int runWith(Connection &connection, Options &options)
{
    SilentProgress progress;
    QString error;
    const std::optional<QList<ClieOpRow>> rows =
        GatherRowsOfSelection(connection, options.selection, true, &progress, &error);
    if (!rows) {
        PrintCommandError(error);
        return 1;
    }
    ClieOpFileRequest &request = options.request;
    request.rows = *rows;
    // The principal account is the club's collection account from the system variables, trimmed.
    request.principalAccount = SysVars().GetClubData(TQrxSysteemVar::ClubItem::CollectionAccount).trimmed();
    const CollectionRunResult result = RunCollection(connection, request, &progress);
    if (!result.ok) {
        PrintCommandError(result.error);
        return 1;
    }
    for (const QString &path : result.file.filePaths)
        PrintCommandLine(QStringLiteral("Bestand: %1").arg(QDir::toNativeSeparators(path)));
    PrintCommandLine(QStringLiteral("Aantal posten: %1").arg(result.file.transactions));
    PrintCommandLine(QStringLiteral("Totaalbedrag: %1").arg(result.file.total.toDisplayString()));
    PrintCommandLine(QStringLiteral("Begeleidende brief: %1").arg(QDir::toNativeSeparators(result.file.letterPath)));
    // Only a production run has booking counts; a test run states that nothing was booked.
    if (request.production)
        PrintCommandLine(
            QStringLiteral("Geboekt: %1 nota's van %2 leden").arg(result.booking.booked).arg(result.booking.members));
    else
        PrintCommandLine(QStringLiteral("Testbestand: er is niets geboekt."));
    return 0;
}

} // namespace

int RunCollectionFileCommand(const QStringList &arguments, const QString &iniPath)
{
    Options options;
    // A status of 0 goes on to the run, -1 (help shown) ends with 0, and 2 (bad arguments) is
    // passed through.
    if (const int status = parse(arguments, &options))
        return status < 0 ? 0 : status;
    // The lambda captures options by reference and returns runWith's status for the opened
    // connection.
    return RunOnCommandLineDatabase(QStringLiteral("collection-file"), iniPath, options.database,
                                    [&](Connection &connection) { return runWith(connection, options); });
}
