/*
 * Parses the arguments of the sepa-collection command, gathers the open invoice rows of the
 * optional member selection, hands them to RunSepaCollection and prints the outcome. parse fills
 * an Options value and settles usage errors and help before any database is opened. runWith then
 * works on the connection that RunOnCommandLineDatabase provides, returning 1 when gathering rows
 * or the run fails and 0 on success.
 */
#include "SepaCollectionCommandLine.h"

#include "CollectionRows.h"
#include "SepaCollection.h"

#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Progress.h"

#include <QCommandLineParser>
#include <QDir>
#include <cstdio>

namespace {

// Printed after every usage error, following the specific message.
const QString usage =
    QStringLiteral("gebruik: quorix-cli sepa-collection --directory MAP --date DD-MM-JJJJ --description TEKST "
                   "[--selection NAAM-OF-NUMMER] [--production] [--database BESTAND]");

// request gathers the values RunSepaCollection takes; selection is used only to gather the rows
// and database only to open the connection.
struct Options
{
    SepaCollectionRequest request;
    QString selection;
    QString database;
};

// 0 to go on, otherwise the exit status (-1: help shown).
int parse(const QStringList &arguments, Options *options)
{
    // Returns 2 for a usage error, -1 after printing help and 0 when the options are complete.
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Maakt het SEPA-incassobestand (pain.008) van de openstaande nota's van de leden die per incasso betalen. "
        "Leden zonder IBAN of machtiging worden niet opgenomen en met de reden genoemd. Met --production worden de "
        "incasso's geboekt en de machtigingen op RCUR gezet, alles in een keer of niets."));
    parser.addHelpOption();
    const auto valued = [](const char *name, const char *description, const char *value) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description),
                                  QString::fromLatin1(value));
    };
    const QCommandLineOption directory = valued("directory", "De map waarin het bestand voor de bank komt.", "map");
    const QCommandLineOption date = valued("date", "De gewenste incassodatum (dd-mm-jjjj).", "datum");
    const QCommandLineOption description =
        valued("description", "De omschrijving op het afschrift van de leden (ten hoogste 140 tekens).", "tekst");
    const QCommandLineOption selection =
        valued("selection", "Alleen de leden van deze opgeslagen ledenselectie (naam of nummer).", "selectie");
    const QCommandLineOption production(
        QStringLiteral("production"),
        QStringLiteral("Een productiebestand: de incasso's worden geboekt en de machtigingen op RCUR gezet."));
    const QCommandLineOption database =
        valued("database", "Deze database in plaats van die uit het INI-bestand.", "bestand");
    parser.addOptions({directory, date, description, selection, production, database});
    // QCommandLineParser takes the first element as the program name, so a name is put in front of
    // the command's own arguments.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli sepa-collection")) + arguments)) {
        PrintCommandError(parser.errorText());
        PrintCommandError(usage);
        return 2;
    }
    // Help returns -1 rather than 0 so that the caller stops without running;
    // RunSepaCollectionCommand turns it into exit status 0.
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return -1;
    }
    const auto fail = [](const QString &text) {
        PrintCommandError(text);
        PrintCommandError(usage);
        return 2;
    };
    // Stray positional arguments count as a usage error, as does a missing directory, date or
    // description.
    if (!parser.positionalArguments().isEmpty() || !parser.isSet(directory) || !parser.isSet(date) ||
        !parser.isSet(description))
        return fail(QStringLiteral("--directory, --date en --description zijn verplicht"));
    SepaCollectionRequest &request = options->request;
    // An unreadable date gives an invalid QDate, which is reported with the text as it was typed.
    request.collectionDate = DateFromText(parser.value(date));
    if (!request.collectionDate.isValid())
        return fail(QStringLiteral("%1 is geen geldige datum").arg(parser.value(date)));
    // The description is trimmed before both checks, so spaces alone count as empty and
    // surrounding spaces do not count toward the limit of 140, which QString::size measures in
    // UTF-16 code units.
    request.description = parser.value(description).trimmed();
    if (request.description.isEmpty())
        return fail(QStringLiteral("de omschrijving is leeg"));
    if (request.description.size() > 140)
        return fail(QStringLiteral("de omschrijving is langer dan 140 tekens"));
    // The directory is passed on as typed; RunSepaCollection trims it and checks that it exists.
    request.directory = parser.value(directory);
    request.production = parser.isSet(production);
    options->selection = parser.value(selection);
    options->database = parser.value(database);
    return 0;
}

// Prints nothing when no row was left out; otherwise the count, then one line per row with its
// label, invoice reference and reason.
void printLeftOut(const QList<SepaSkippedItem> &leftOut)
{
    if (leftOut.isEmpty())
        return;
    PrintCommandLine(QStringLiteral("Niet opgenomen: %1").arg(leftOut.size()));
    for (const SepaSkippedItem &item : leftOut)
        PrintCommandLine(QStringLiteral("  %1, nota %2: %3").arg(item.label, item.reference, item.reason));
}

int runWith(Connection &connection, Options &options)
{
    SilentProgress progress;
    QString error;
    const std::optional<QList<ClieOpRow>> rows =
        GatherRowsOfSelection(connection, options.selection, false, &progress, &error);
    if (!rows) {
        PrintCommandError(error);
        return 1;
    }
    options.request.rows = *rows;
    const SepaCollectionRunResult result = RunSepaCollection(connection, options.request, &progress);
    // The left-out rows are printed before the result is checked, since RunSepaCollection fills
    // them also when it fails.
    printLeftOut(result.leftOut);
    if (!result.ok) {
        PrintCommandError(result.error);
        return 1;
    }
    PrintCommandLine(QStringLiteral("Bestand: %1").arg(QDir::toNativeSeparators(result.filePath)));
    PrintCommandLine(QStringLiteral("Aantal posten: %1").arg(result.file.count));
    PrintCommandLine(QStringLiteral("Totaalbedrag: %1").arg(result.file.total.toDisplayString()));
    // One line per block of the file, with its sequence, its number of items and its total.
    for (const SepaBlock &block : result.file.blocks)
        PrintCommandLine(QStringLiteral("  %1: %2 posten, %3")
                             .arg(block.sequence)
                             .arg(block.count)
                             .arg(block.total.toDisplayString()));
    if (options.request.production)
        PrintCommandLine(QStringLiteral("Geboekt: %1 nota's van %2 leden; %3 machtigingen op RCUR")
                             .arg(result.booking.booked)
                             .arg(result.booking.members)
                             .arg(result.mandatesMarked));
    else
        PrintCommandLine(QStringLiteral("Testbestand: er is niets geboekt."));
    return 0;
}

} // namespace

int RunSepaCollectionCommand(const QStringList &arguments, const QString &iniPath)
{
    Options options;
    // A nonzero status ends the command before any database is opened; -1, from help, becomes 0.
    if (const int status = parse(arguments, &options))
        return status < 0 ? 0 : status;
    return RunOnCommandLineDatabase(QStringLiteral("sepa-collection"), iniPath, options.database,
                                    [&](Connection &connection) { return runWith(connection, options); });
}
