/*
 * Runs the invoice-run command from the command line, creating invoices for a member selection,
 * either the contribution per payment period or, with --fixed, a fixed amount per member.
 * RunInvoiceRunCommand parses the arguments, opens the database and makes it the default
 * connection, and makes a backup unless --no-backup or --dry-run is given. runWith then resolves
 * the selection, prepares a ContributionRun, fills the remaining defaults from the database
 * through completeOptions, runs it and prints the summary. The default connection is cleared on
 * every return once it has been set. Exit status is 0 on success or after help, 1 when the
 * database, backup or run fails, and 2 for bad options.
 */
#include "InvoicingCommandLine.h"

#include "ContributionRun.h"

#include "bookkeeping/BookkeepingSettings.h"
#include "core/QrxSysteemVar.h"
#include "export/MemberExport.h"
#include "members/DmLeden.h"
#include "members/MemberQueries.h"
#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Progress.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

// Printed after the specific message by every validation failure in parse, but not after a parser
// error.
const QString usage =
    QStringLiteral("gebruik: quorix-cli invoice-run --date DD-MM-JJJJ --short TEKST --long TEKST [--periods LETTERS] "
                   "[--selection NAAM-OF-NUMMER] [--households] [--reference VELD] [--fixed BEDRAG --account NUMMER] "
                   "[--no-backup] [--dry-run]");

// The run options plus the two flags that the command acts on outside ContributionRun.
struct Parsed
{
    ContributionRunOptions options;
    // Passed to Run, and also suppresses the backup and the already-ran-today notice.
    bool dryRun = false;
    // Cleared by --no-backup; a dry run makes no backup either way.
    bool backup = true;
};

// The options as typed; 0 to go on, otherwise the exit status (-1: help shown).
int parse(const QStringList &arguments, Parsed *parsed, QString *databaseName, QString *selectionName)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Maakt nota's voor de leden van een ledenselectie: de contributie per betaalperiode, of met --fixed een vast "
        "bedrag per lid. Alle nota's, hun regels en boekingen worden in een keer vastgelegd, of niets."));
    parser.addHelpOption();
    // Builds an option that takes a value; the description is read as UTF-8 and the name and value
    // name as Latin-1.
    const auto valued = [](const char *name, const char *description, const char *value) {
        return QCommandLineOption(QString::fromLatin1(name), QString::fromUtf8(description),
                                  QString::fromLatin1(value));
    };
    const QCommandLineOption date = valued("date", "De notadatum (dd-mm-jjjj).", "datum");
    const QCommandLineOption shortText = valued("short", "Omschrijving (kort), 13 tekens.", "tekst");
    const QCommandLineOption longText = valued("long", "Omschrijving (lang), 32 tekens.", "tekst");
    const QCommandLineOption periods =
        valued("periods", "De letters van de betaalperioden (standaard de eerste periode).", "letters");
    const QCommandLineOption selection =
        valued("selection", "Alleen de leden van deze opgeslagen ledenselectie (naam of nummer).", "selectie");
    const QCommandLineOption households(
        QStringLiteral("households"),
        QStringLiteral("Nota's onderbrengen bij hoofdbewoners, tenzij de medebewoners een eigen bank/gironr hebben."));
    const QCommandLineOption reference =
        valued("reference", "Referentieveld van medebewoners (standaard VOLLENAAM, de volledige naam).", "veld");
    const QCommandLineOption fixed = valued("fixed", "Een vast bedrag per lid in plaats van de contributie.", "bedrag");
    const QCommandLineOption line = valued("line", "Detail-omschrijving bij een vast bedrag (40 tekens).", "tekst");
    const QCommandLineOption account = valued(
        "account", "Het grootboekrekeningnummer (standaard ContributieRekNr of OverigeInkomstenRekNr).", "nummer");
    const QCommandLineOption ageDate =
        valued("age-date", "Datum ter bepaling van de leeftijd (standaard die van de vorige run).", "datum");
    const QCommandLineOption feeDate =
        valued("fee-date", "Inschrijfgeld voor leden ingeschreven na deze datum (standaard de vorige run).", "datum");
    const QCommandLineOption surcharge = valued("surcharge", "Toeslag op het berekende bedrag.", "bedrag");
    const QCommandLineOption noBackup(QStringLiteral("no-backup"), QStringLiteral("Geen backup vooraf."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("Toon wat er zou worden gemaakt."));
    const QCommandLineOption database =
        valued("database", "Deze database in plaats van die uit het INI-bestand.", "bestand");
    parser.addOptions({date, shortText, longText, periods, selection, households, reference, fixed, line, account,
                       ageDate, feeDate, surcharge, noBackup, dryRun, database});
    // QCommandLineParser takes the first element as the program name, so one is prepended;
    // otherwise the first real argument would be lost.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli invoice-run")) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    // -1 tells the caller that help was printed and the exit status should be 0.
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return -1;
    }
    ContributionRunOptions &options = parsed->options;
    const auto fail = [](const QString &text) {
        PrintCommandError(text);
        PrintCommandError(usage);
        return 2;
    };
    // Positional arguments are not accepted, and the date and both descriptions must be given.
    if (!parser.positionalArguments().isEmpty() || !parser.isSet(date) || !parser.isSet(shortText) ||
        !parser.isSet(longText))
        return fail(QStringLiteral("--date, --short en --long zijn verplicht"));
    options.invoiceDate = DateFromText(parser.value(date));
    if (!options.invoiceDate.isValid())
        return fail(QStringLiteral("%1 is geen geldige datum").arg(parser.value(date)));
    // Over-long texts are cut without a warning; a 20-character --short keeps its first 13
    // characters.
    options.shortDescription = parser.value(shortText).left(13);
    options.longDescription = parser.value(longText).left(32);
    // An option that is not given leaves the target untouched, so completeOptions can later fill
    // it from the stored run date.
    const auto dateOf = [&](const QCommandLineOption &option, QDate *target) {
        if (!parser.isSet(option))
            return true;
        *target = DateFromText(parser.value(option));
        return target->isValid();
    };
    if (!dateOf(ageDate, &options.ageReference) || !dateOf(feeDate, &options.registrationDate))
        return fail(QStringLiteral("--age-date en --fee-date vragen een datum dd-mm-jjjj"));
    if (parser.isSet(surcharge)) {
        const std::optional<Money> amount = Money::parse(parser.value(surcharge));
        if (!amount)
            return fail(QStringLiteral("%1 is geen bedrag").arg(parser.value(surcharge)));
        options.surcharge = *amount;
    }
    // --fixed switches the run kind; the detail line falls back to the already shortened short
    // description.
    if (parser.isSet(fixed)) {
        const std::optional<Money> amount = Money::parse(parser.value(fixed));
        if (!amount)
            return fail(QStringLiteral("%1 is geen bedrag").arg(parser.value(fixed)));
        options.kind = InvoiceRunKind::FixedAmount;
        options.fixedAmount = *amount;
        options.lineDescription = parser.isSet(line) ? parser.value(line) : options.shortDescription;
        if (parser.isSet(periods))
            return fail(QStringLiteral("--periods hoort niet bij --fixed"));
    }
    // An unset option yields an empty value, which completeOptions replaces with the first period;
    // upper-casing lets "ab" match periods A and B.
    options.periodLetters = parser.value(periods).toUpper();
    options.households = parser.isSet(households);
    // The field name is trimmed and upper-cased because completeOptions compares it with the
    // member columns.
    if (parser.isSet(reference)) {
        if (!options.households)
            return fail(QStringLiteral("--reference hoort bij --households"));
        options.referenceField = parser.value(reference).trimmed().toUpper();
    }
    options.account = parser.value(account).trimmed();
    parsed->dryRun = parser.isSet(dryRun);
    parsed->backup = !parser.isSet(noBackup);
    *databaseName = parser.value(database);
    *selectionName = parser.value(selection);
    return 0;
}

// Defaults that come from the database: the account, the periods, the
// reference field's column, the registration date.
bool completeOptions(Connection &connection, const ContributionSettings &settings, ContributionRunOptions &options)
{
    const BookkeepingSettings bookkeeping = ReadBookkeepingSettings();
    // An explicit --account wins; otherwise the contribution account for contribution runs and the
    // other-income account for fixed amounts.
    if (options.account.isEmpty())
        options.account =
            bookkeeping.account(options.kind == InvoiceRunKind::Contribution ? StandardAccount::Contributie
                                                                             : StandardAccount::OverigeInkomsten);
    if (options.kind == InvoiceRunKind::Contribution) {
        if (options.periodLetters.isEmpty())
            options.periodLetters = settings.periodLetters[0];
        // Each letter must be a known period; with periods A, B and C, "--periods AX" fails on X
        // and the message lists "ABC".
        for (const QChar letter : options.periodLetters)
            if (settings.periodIndex(letter) < 0) {
                PrintCommandError(
                    QStringLiteral("%1 is geen betaalperiode; de perioden zijn %2")
                        .arg(letter)
                        .arg(
                            QStringList(settings.periodLetters.begin(), settings.periodLetters.end()).join(QString())));
                return false;
            }
        // Both dates are filled only for contribution runs and only when not given on the command
        // line.
        if (!options.registrationDate.isValid())
            options.registrationDate = StoredRunDate(QStringLiteral("InschrijfDatum"));
        if (!options.ageReference.isValid())
            options.ageReference = StoredRunDate(QStringLiteral("StartDatum"));
    }
    // A reference field other than the full name must be a V_LEDEN column, matched
    // case-insensitively, and at most 10 characters long.
    if (options.households && options.referenceField != FullNameReference) {
        bool known = false;
        for (const QString &column : TableColumns(connection, QStringLiteral("V_LEDEN")))
            known = known || column.compare(options.referenceField, Qt::CaseInsensitive) == 0;
        if (!known || options.referenceField.size() > 10) {
            PrintCommandError(QStringLiteral("%1 is geen ledenveld").arg(options.referenceField));
            return false;
        }
    }
    return true;
}

// Returns 1 when the selection, preparation or run fails and 2 when completeOptions rejects the
// options.
int runWith(Connection &connection, Parsed &parsed, const QString &selectionName)
{
    ContributionRunOptions &options = parsed.options;
    QString error;
    // A selection may be given by name or number; without one the options keep no selection.
    if (!selectionName.isEmpty()) {
        options.selection = MemberSelectionByNameOrNumber(connection, selectionName, &error);
        if (!options.selection) {
            PrintCommandError(error);
            return 1;
        }
        options.selectionDescription = options.selection->description;
    }
    TdmLeden members;
    ContributionRun run(connection, members);
    if (!run.Prepare(&error)) {
        PrintCommandError(error);
        return 1;
    }
    // completeOptions reads run.Settings(), so it has to follow Prepare.
    if (!completeOptions(connection, run.Settings(), options))
        return 2;
    // Only a notice; a second run on the same day still goes ahead.
    if (LastInvoiceRunDate() == Today() && !parsed.dryRun)
        PrintCommandLine(QStringLiteral("Er zijn vandaag al nota's aangemaakt."));
    // Progress is not shown on the command line.
    SilentProgress progress;
    const ContributionRunResult result = run.Run(options, parsed.dryRun, &progress);
    if (!result.ok) {
        PrintCommandError(result.error);
        return 1;
    }
    if (parsed.dryRun)
        PrintCommandLine(QStringLiteral("Proefrun: er is niets vastgelegd."));
    // The summary separates its lines with carriage returns, which are turned into newlines for
    // terminal output.
    PrintCommandLine(InvoiceRunSummary(result).replace(u'\r', u'\n'));
    return 0;
}

} // namespace

// Returns the process exit status; iniPath locates the database unless --database names one.
int RunInvoiceRunCommand(const QStringList &arguments, const QString &iniPath)
{
    Parsed parsed;
    QString databaseName;
    QString selectionName;
    if (const int status = parse(arguments, &parsed, &databaseName, &selectionName))
        return status < 0 ? 0 : status;
    Connection connection(QStringLiteral("invoice-run"));
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, iniPath, databaseName, &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    // Code that relies on the default connection gets this one for the duration of the run.
    Connection::setDefault(&connection);
    // A dry run writes nothing, so it needs no backup.
    if (parsed.backup && !parsed.dryRun) {
        const std::optional<QString> file = BackupBeforeRun(connection, &error);
        if (!file) {
            PrintCommandError(
                QStringLiteral("er kon geen backup worden gemaakt (--no-backup slaat die over): %1").arg(error));
            Connection::setDefault(nullptr);
            return 1;
        }
        PrintCommandLine(QStringLiteral("Backup gemaakt: %1").arg(*file));
    }
    const int status = runWith(connection, parsed, selectionName);
    Connection::setDefault(nullptr);
    return status;
}
