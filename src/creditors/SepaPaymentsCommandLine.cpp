/*
 * Implements the sepa-payments command. parse turns the arguments into a SepaPaymentRequest plus
 * two command-line-only options. RunSepaPaymentsCommand then hands runWith to
 * RunOnCommandLineDatabase. runWith marks all open invoices when asked and calls
 * MaakSepaBetaalbestand inside one Transaction, which it commits only after a file was made. Exit
 * statuses are 2 for a usage error, 1 for any failure in the run and 0 for success or shown help.
 * The invoices left out are printed before success or failure is judged, so their reasons show
 * even when nothing could be paid.
 */
#include "SepaPaymentsCommandLine.h"

#include "SepaPayments.h"

#include "sepa/Iban.h"
#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Messages.h"
#include "shared/Progress.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

namespace {

// Printed after every usage error, always below the specific message.
const QString usage = QStringLiteral("gebruik: quorix-cli sepa-payments --directory MAP --date DD-MM-JJJJ "
                                     "[--description TEKST] [--all-open] [--production] [--repeat] "
                                     "[--database BESTAND]");

// What parse fills: the request for MaakSepaBetaalbestand, plus whether to mark every open invoice
// first and the --database value that is passed on to RunOnCommandLineDatabase.
struct Options
{
    // parse never sets messageId, so it keeps its default.
    SepaPaymentRequest request;
    bool allOpen = false;
    QString database;
};

// 0 to go on, otherwise the exit status (-1: help shown).
int parse(const QStringList &arguments, Options *options)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Maakt het SEPA-betalingenbestand (pain.001) van de gemerkte openstaande inkoopfacturen, zoals het venster "
        "Openstaande facturen ze merkt. Facturen van crediteuren zonder geldig IBAN worden niet opgenomen en met de "
        "reden genoemd. Met --production krijgen de betaalde facturen het nummer van het bestand, alles in een keer "
        "of niets. De facturen blijven open tot de betalingen zijn geboekt."));
    parser.addHelpOption();
    // Builds an option that takes a value. The description is read as UTF-8, so accented Dutch
    // text survives, and the value name appears in the help text.
    const auto valued = [](const char *name, const char *description, const char *value) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description),
                                  QString::fromLatin1(value));
    };
    const QCommandLineOption directory = valued("directory", "De map waarin het bestand voor de bank komt.", "map");
    const QCommandLineOption date = valued("date", "De gewenste uitvoeringsdatum (dd-mm-jjjj).", "datum");
    const QCommandLineOption description =
        valued("description", "De omschrijving na het factuurnummer op het afschrift van de crediteuren.", "tekst");
    const QCommandLineOption allOpen(QStringLiteral("all-open"),
                                     QStringLiteral("Merk eerst alle openstaande inkoopfacturen (de merktekens "
                                                    "blijven staan voor het boeken van de betalingen)."));
    const QCommandLineOption production(
        QStringLiteral("production"),
        QStringLiteral("Een productiebestand: de betaalde facturen krijgen het nummer van het bestand."));
    const QCommandLineOption database =
        valued("database", "Deze database in plaats van die uit het INI-bestand.", "bestand");
    const QCommandLineOption repeat(
        QStringLiteral("repeat"),
        QStringLiteral("Ook facturen die al in een eerder productiebestand staan (het bestand opnieuw maken); "
                       "zonder deze optie worden ze niet nog eens betaald."));
    parser.addOptions({directory, date, description, allOpen, production, repeat, database});
    // QCommandLineParser takes the first element as the program name, so one is put in front;
    // arguments holds only what follows the command. Unknown options and options without their
    // value end here with status 2.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli sepa-payments")) + arguments)) {
        PrintCommandError(parser.errorText());
        PrintCommandError(usage);
        return 2;
    }
    // "help" is the long name that addHelpOption registers. The -1 makes RunSepaPaymentsCommand
    // exit with 0 without opening the database.
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return -1;
    }
    const auto fail = [](const QString &text) {
        PrintCommandError(text);
        PrintCommandError(usage);
        return 2;
    };
    // Positional arguments are refused as well, so a stray word is not silently ignored.
    if (!parser.positionalArguments().isEmpty() || !parser.isSet(directory) || !parser.isSet(date))
        return fail(QStringLiteral("--directory en --date zijn verplicht"));
    SepaPaymentRequest &request = options->request;
    request.executionDate = DateFromText(parser.value(date));
    if (!request.executionDate.isValid())
        return fail(QStringLiteral("%1 is geen geldige datum").arg(parser.value(date)));
    // The length check runs after trimming, so surrounding spaces don't count: 121 characters
    // ending in a space become 120 and pass.
    request.description = parser.value(description).trimmed();
    if (request.description.size() > 120)
        return fail(QStringLiteral("de omschrijving is langer dan 120 tekens"));
    request.folder = parser.value(directory);
    request.production = parser.isSet(production);
    request.repeatEarlierFiles = parser.isSet(repeat);
    options->allOpen = parser.isSet(allOpen);
    options->database = parser.value(database);
    return 0;
}

// Prints one line per left-out invoice as name, invoice number, amount and reason. It looks up
// each invoice through the item's index.
void printLeftOut(const SepaPaymentRunResult &result)
{
    if (result.leftOut.isEmpty())
        return;
    PrintCommandLine(QStringLiteral("Niet opgenomen: %1").arg(result.leftOut.size()));
    for (const SepaSkippedItem &item : result.leftOut) {
        const PurchaseInvoice &invoice = result.invoices.at(item.index);
        PrintCommandLine(QStringLiteral("  %1, factuur %2, %3: %4")
                             .arg(invoice.name, invoice.reference, invoice.amount.toDisplayString(), item.reason));
    }
}

// Marks every open invoice inside the caller's transaction.
bool markAllOpen(Connection &connection, QString *error)
{
    // Reads only open invoices and marks all of their ids in one SetMarks call. A read error stops
    // before any mark is set.
    PurchaseInvoiceQuery query;
    query.openOnly = true;
    const std::optional<QList<PurchaseInvoice>> open = ReadPurchaseInvoices(connection, query, error);
    if (!open)
        return false;
    QStringList ids;
    for (const PurchaseInvoice &invoice : *open)
        ids << invoice.id;
    return SetMarks(connection, ids, true, error);
}

int runWith(Connection &connection, const Options &options)
{
    // The marks of --all-open and the file are one transaction: a refused
    // file leaves the marks as they were.
    Transaction transaction(connection);
    QString error;
    // Returns before MaakSepaBetaalbestand runs and before any commit, so no file is made.
    if (options.allOpen && !markAllOpen(connection, &error)) {
        PrintCommandError(error);
        return 1;
    }
    SilentProgress progress;
    const SepaPaymentRunResult result = MaakSepaBetaalbestand(connection, options.request, &progress);
    printLeftOut(result);
    // Marks the case with no marked open invoices by comparing the error with the stored
    // "NotFound" text. It then replaces the message with a hint that names the window and
    // --all-open. This relies on MaakSepaBetaalbestand returning exactly that text.
    if (!result.ok && result.error == StoredMessageText(QStringLiteral("NotFound"))) {
        PrintCommandError(QStringLiteral("Er is niets te betalen: er zijn geen gemerkte openstaande inkoopfacturen. "
                                         "Merk ze in het venster Openstaande facturen, of gebruik --all-open."));
        return 1;
    }
    if (!result.ok) {
        // Errors that already say there is nothing to pay are shown unchanged; any other error
        // gets the "no file made" prefix.
        PrintCommandError(result.error.startsWith(QStringLiteral("Er is niets te betalen"))
                              ? result.error
                              : QStringLiteral("Er is geen betalingenbestand gemaakt: %1").arg(result.error));
        return 1;
    }
    // The file already exists at this point. If the commit fails, the file is removed, so disk and
    // database still agree that nothing happened.
    if (!transaction.commit()) {
        QFile::remove(result.filePath);
        PrintCommandError(QStringLiteral("Het betalingenbestand kon niet worden vastgelegd; het bestand is weer "
                                         "verwijderd en er is niets gewijzigd."));
        return 1;
    }
    PrintCommandLine(QStringLiteral("Bestand: %1").arg(QDir::toNativeSeparators(result.filePath)));
    PrintCommandLine(QStringLiteral("Aantal betalingen: %1").arg(result.file.count));
    PrintCommandLine(QStringLiteral("Totaalbedrag: %1").arg(result.file.total.toDisplayString()));
    // Only a production run reports the number that was stamped on the paid invoices; a test run
    // reports that nothing changed.
    if (options.request.production)
        PrintCommandLine(QStringLiteral("Productiebestand nummer %1: de betaalde facturen zijn ermee gemerkt; boek de "
                                        "betalingen als de bank ze heeft uitgevoerd.")
                             .arg(result.fileNumber));
    else
        PrintCommandLine(QStringLiteral("Testbestand: er is niets gewijzigd."));
    return 0;
}

} // namespace

int RunSepaPaymentsCommand(const QStringList &arguments, const QString &iniPath)
{
    Options options;
    // A status of 0 from parse means go on. The -1 after help becomes exit status 0, and a usage
    // error keeps its 2.
    if (const int status = parse(arguments, &options))
        return status < 0 ? 0 : status;
    return RunOnCommandLineDatabase(QStringLiteral("sepa-payments"), iniPath, options.database,
                                    [&](Connection &connection) { return runWith(connection, options); });
}
