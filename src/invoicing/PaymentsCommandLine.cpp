/*
 * Runs the payments-import command. parse turns the arguments into import options or an exit
 * status. RunPaymentsImportCommand opens the database, fills in the club's collection account and
 * IBAN and the default payments account, and runs PaymentFileImport with progress that shows
 * nothing. printResult then reports the outcome. The import's question about an unexpected file is
 * never put to a person: it is answered from --accept-sequence, and a flag records that it was
 * asked so a refusal can point to that option. The connection is made the default only for the run
 * and is reset before returning.
 */
#include "PaymentsCommandLine.h"

#include "PaymentFileImport.h"

#include "core/QrxSysteemVar.h"
#include "sepa/SepaSettings.h"
#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"
#include "shared/Progress.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

// Holds the import options as parsed, plus what the run needs later: the database override, the
// answer to the unexpected-file question, and whether --account was given at all.
struct Parsed
{
    PaymentFileImportOptions options;
    QString databaseName;
    bool acceptUnexpected = false;
    bool accountGiven = false;
};

std::optional<PaymentFileFormat> formatByName(const QString &name)
{
    // Compares the name case-insensitively with each format's own display name.
    for (PaymentFileFormat format : {PaymentFileFormat::VerwInfo, PaymentFileFormat::Giro,
                                     PaymentFileFormat::Telebanking, PaymentFileFormat::Camt053})
        if (PaymentFileFormatName(format).compare(name, Qt::CaseInsensitive) == 0)
            return format;
    // "camt053" is also taken as the statement format, whatever the display name of that format
    // is.
    if (name.compare(QLatin1String("camt053"), Qt::CaseInsensitive) == 0)
        return PaymentFileFormat::Camt053;
    return std::nullopt;
}

// 0 to go on, otherwise the exit status (-1: help shown).
int parse(const QStringList &arguments, Parsed *parsed)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Boekt een bestand met ontvangsten van de bank (VerwInfo, giro, telebankieren of een bankafschrift "
        "camt.053) op de nota's met het betalingskenmerk; onbekende kenmerken worden niet-toegewezen ontvangsten. "
        "Van een bankafschrift worden ook de eigen incasso's herkend (bevestigd of gestorneerd). Het hele bestand "
        "wordt in een keer geboekt, of niets; een bestand dat al geboekt is, wordt geweigerd."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("bestand"), QStringLiteral("Het bestand met ontvangsten."));
    // Builds an option that takes a value. The description is read as UTF-8, the name and value
    // name as Latin-1.
    const auto valued = [](const char *name, const char *description, const char *value) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description),
                                  QString::fromLatin1(value));
    };
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Controleer het bestand en toon wat er zou worden geboekt."));
    const QCommandLineOption format =
        valued("format", "verwinfo, giro, telebankieren of camt.053 (standaard: herkend uit het bestand).", "soort");
    const QCommandLineOption account =
        valued("account", "Boeken op deze rekening (standaard BetalingenRekNr).", "reknr");
    const QCommandLineOption document = valued("document", "Boekstuknummer (10 tekens).", "boekstuk");
    const QCommandLineOption accept(
        QStringLiteral("accept-sequence"),
        QStringLiteral("Ook verwerken als het bestandsvolgnummer niet aansluit of een girobestand van dezelfde "
                       "datum al verwerkt is."));
    const QCommandLineOption database =
        valued("database", "Deze database in plaats van die uit het INI-bestand.", "bestand");
    parser.addOptions({dryRun, format, account, document, accept, database});
    // QCommandLineParser treats the first item as the program name, so one is put in front; the
    // arguments themselves begin after the subcommand.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli payments-import")) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        // -1 tells the caller help was shown, which RunPaymentsImportCommand turns into exit
        // status 0.
        return -1;
    }
    // Exactly one file is required; none or several gives the usage line and status 2.
    if (parser.positionalArguments().size() != 1) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli payments-import BESTAND [--dry-run] [--format SOORT] "
                                         "[--account REKNR] [--document BOEKSTUK] [--accept-sequence]"));
        return 2;
    }
    PaymentFileImportOptions &options = parsed->options;
    options.fileName = parser.positionalArguments().constFirst();
    // --dry-run only checks the file; without it the file is processed.
    options.action = parser.isSet(dryRun) ? PaymentFileAction::Check : PaymentFileAction::Process;
    if (parser.isSet(format)) {
        // An unrecognised name is an error with status 2 rather than a fall-back. Without
        // --format, options.format is left as it was.
        options.format = formatByName(parser.value(format));
        if (!options.format) {
            PrintCommandError(QStringLiteral("%1 is geen soort bestand (verwinfo, giro, telebankieren, camt.053)")
                                  .arg(parser.value(format)));
            return 2;
        }
    }
    options.booking.paymentAccount = parser.value(account).trimmed();
    // Recorded separately because an --account given as an empty value must still stop the default
    // account from being filled in later.
    parsed->accountGiven = parser.isSet(account);
    // Trimmed, upper-cased and cut to 10 characters, so " ab12 " becomes "AB12".
    options.booking.documentNumber = parser.value(document).trimmed().toUpper().left(10);
    parsed->acceptUnexpected = parser.isSet(accept);
    parsed->databaseName = parser.value(database);
    return 0;
}

void printResult(const PaymentFileImportResult &result, bool dryRun)
{
    PrintCommandLine(QStringLiteral("Soort bestand: %1").arg(PaymentFileFormatName(result.format)));
    // The summary separates its parts with '|'; they are printed comma-separated on one line.
    PrintCommandLine(QString(result.summary).replace(u'|', QStringLiteral(", ")));
    if (!result.accountLine.isEmpty())
        PrintCommandLine(result.accountLine);
    for (const QString &warning : result.warnings)
        PrintCommandLine(QStringLiteral("Let op: ") + warning);
    // A bank statement's rows also hold confirmations, returns and debits, so only allocated plus
    // unallocated rows count as receipts to book. For the other formats every row is a booking.
    if (result.format == PaymentFileFormat::Camt053) {
        PrintCommandLine(QStringLiteral("Aantal posten op het afschrift: %1").arg(result.found));
        PrintCommandLine(QStringLiteral("Aantal te boeken ontvangsten: %1, totaal %2")
                             .arg(result.plan.allocated + result.plan.unallocated)
                             .arg(result.plan.total.toDisplayString()));
    } else {
        PrintCommandLine(QStringLiteral("Aantal betalingen gevonden: %1").arg(result.found));
        PrintCommandLine(QStringLiteral("Aantal te boeken betalingen: %1, totaal %2")
                             .arg(result.plan.rows.size())
                             .arg(result.plan.total.toDisplayString()));
    }
    // The amount on invoices is the total minus the unallocated total: a total of 150.00 with
    // 25.00 unallocated shows 125.00.
    PrintCommandLine(QStringLiteral("Op nota's: %1, totaal %2")
                         .arg(result.plan.allocated)
                         .arg((result.plan.total - result.plan.unallocatedTotal).toDisplayString()));
    PrintCommandLine(QStringLiteral("Niet toegewezen: %1, totaal %2")
                         .arg(result.plan.unallocated)
                         .arg(result.plan.unallocatedTotal.toDisplayString()));
    if (result.format == PaymentFileFormat::Camt053) {
        PrintCommandLine(QStringLiteral("Bevestigde incasso's (al geboekt): %1, totaal %2")
                             .arg(result.plan.confirmed)
                             .arg(result.plan.confirmedTotal.toDisplayString()));
        PrintCommandLine(QStringLiteral("Storno's (nota weer open): %1, totaal %2")
                             .arg(result.plan.reopened)
                             .arg(result.plan.reopenedTotal.toDisplayString()));
        PrintCommandLine(QStringLiteral("Afschrijvingen niet geboekt: %1, totaal %2")
                             .arg(result.plan.notBooked)
                             .arg(result.plan.notBookedTotal.toDisplayString()));
        // Every item of the statement, with what became of it.
        for (const ReceiptRow &row : result.plan.rows)
            PrintCommandLine(QStringLiteral("  post %1: %2, %3, %4: %5")
                                 .arg(row.line)
                                 .arg(row.notaRecId.isEmpty()
                                          ? (row.volKenmerk.isEmpty() ? QStringLiteral("-") : row.volKenmerk)
                                          : QStringLiteral("nota ") + row.notaRecId,
                                      row.naam.trimmed(), row.bedrag.toDisplayString(), ReceiptOutcomeText(row)));
    } else {
        // For the other formats only the unallocated lines are listed, each with its reason.
        for (const ReceiptRow &row : result.plan.rows)
            if (row.outcome == ReceiptOutcome::Unallocated)
                PrintCommandLine(QStringLiteral("  regel %1: kenmerk %2, %3: %4")
                                     .arg(row.line)
                                     .arg(row.kenmerk.trimmed().isEmpty() ? QStringLiteral("-") : row.kenmerk.trimmed(),
                                          row.bedrag.toDisplayString(), row.reason));
    }
    // A dry run ends by saying nothing was booked; a real run shows the booking date as
    // day-month-year.
    PrintCommandLine(
        dryRun ? QStringLiteral("Proefrun: er is niets geboekt.")
               : QStringLiteral("Geboekt op %1.").arg(result.bookingDate.toString(QStringLiteral("dd-MM-yyyy"))));
}

} // namespace

int RunPaymentsImportCommand(const QStringList &arguments, const QString &iniPath)
{
    Parsed parsed;
    // A non-zero status ends the command before any database work; -1 (help shown) becomes 0.
    if (const int status = parse(arguments, &parsed))
        return status < 0 ? 0 : status;
    Connection connection(QStringLiteral("payments-import"));
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, iniPath, parsed.databaseName, &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    // Set only after the database opened, so a failed open leaves no default behind. It is reset
    // to nullptr before returning.
    Connection::setDefault(&connection);
    PaymentFileImportOptions &options = parsed.options;
    options.clubAccount = SysVars().GetClubData(TQrxSysteemVar::ClubItem::CollectionAccount);
    options.clubIban = ReadSepaClubSettings().collectionIban;
    PaymentFileImport import(connection);
    // The default payments account is used only when --account was absent; an empty --account
    // stays empty.
    if (!parsed.accountGiven)
        options.booking.paymentAccount = ReadBookkeepingSettings().account(StandardAccount::Betalingen);
    const bool accept = parsed.acceptUnexpected;
    bool asked = false;
    // Answers the import's question without asking anyone: it returns the --accept-sequence choice
    // and notes that the question came up. asked is captured by reference and outlives import.Run.
    options.confirmUnexpectedFile = [accept, &asked](const QString &) {
        asked = true;
        return accept;
    };
    SilentProgress progress;
    const PaymentFileImportResult result = import.Run(options, &progress);
    int status = 0;
    if (!result.ok) {
        if (!result.error.isEmpty())
            PrintCommandError(result.error);
        // Shown only when the question came up and was answered no, pointing to the option that
        // would let the file through.
        if (asked && !accept)
            PrintCommandError(QStringLiteral("--accept-sequence verwerkt het bestand toch"));
        status = 1;
    } else {
        // Every action other than Process is reported as a dry run.
        printResult(result, options.action != PaymentFileAction::Process);
    }
    Connection::setDefault(nullptr);
    return status;
}
