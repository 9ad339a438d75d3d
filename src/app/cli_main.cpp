// quorix-cli: the command-line front end for what a club scripts or
// schedules. Every command prints its errors on standard error and exits
// with status 0 on success.
#include "bookkeeping/BookkeepingCommandLine.h"
#include "bookkeeping/ClubBookkeeping.h"
#include "bookkeeping/TrialBalance.h"
#include "conversion/ConversionCommandLine.h"
#include "creditors/SepaPaymentsCommandLine.h"
#include "exchange/ExchangeCommandLine.h"
#include "export/ExportCommandLine.h"
#include "federation/FederationCommandLine.h"
#include "invoicing/CollectionCommandLine.h"
#include "invoicing/InvoicingCommandLine.h"
#include "invoicing/PaymentsCommandLine.h"
#include "invoicing/SepaCollectionCommandLine.h"
#include "members/DemoClub.h"
#include "printing/PrintCommandLine.h"
#include "selections/SelectionCommandLine.h"
#include "sepa/SepaCommandLine.h"
#include "shared/Backup.h"
#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/DatabaseCreator.h"
#include "shared/IniFile.h"
#include "shared/IniSettings.h"
#include "shared/QtTranslation.h"
#include "shared/Version.h"
#include "zwaro/TennisCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// One subcommand: the word typed after the global options, the line shown in usage, and the
// handler that gets the remaining arguments and returns the exit status.
struct CliCommand
{
    const char *name;
    const char *summary;
    std::function<int(const QStringList &arguments)> run;
};

// Set by main from --ini or --ini= before any command runs; commands read it when they execute,
// and an unset value reaches LocateIniFile as an empty string.
QString iniPathOption;

// Parses the options of one command; exits on --help or on bad options.
bool parseCommandOptions(QCommandLineParser &parser, const QString &commandName, const QStringList &arguments)
{
    // Adds --help so that each command answers it with its own text.
    parser.addHelpOption();
    QStringList argv = arguments;
    // QCommandLineParser::parse treats the first element as the program name, so "quorix-cli" plus
    // the command name is put in front of the command's own arguments.
    argv.prepend(QStringLiteral("quorix-cli ") + commandName);
    if (!parser.parse(argv)) {
        PrintCommandError(parser.errorText());
        return false;
    }
    // Help ends the whole process with status 0 here, so callers never get a return for it.
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        std::exit(0);
    }
    return true;
}

// The standard accounts and switches of a new club database.
bool seedBookkeeping(const ConnectionParams &params, QString *error)
{
    // A connection of its own, opened after CreateClubDatabase has made the database, only to seed
    // the standard accounts.
    Connection connection(QStringLiteral("create-database"));
    return connection.open(params, error) && SeedClubBookkeeping(connection, error);
}

// Returns 2 on wrong usage, 1 when creating, seeding or saving the INI file fails, and 0
// otherwise.
int createDatabase(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Maakt een nieuwe, lege clubdatabase (UTF8). Een nieuw INI-bestand krijgt hem als "
                       "[Database] Database; een bestaand INI-bestand alleen met --record. Een bestaand "
                       "databasebestand wordt nooit overschreven."));
    parser.addPositionalArgument(QStringLiteral("bestand"), QStringLiteral("De nieuwe database."));
    const QCommandLineOption recordOption(
        QStringLiteral("record"),
        QStringLiteral("Leg de nieuwe database ook vast in een bestaand INI-bestand (in plaats van de database die "
                       "het nu noemt)."));
    parser.addOption(recordOption);
    if (!parseCommandOptions(parser, QStringLiteral("create-database"), arguments))
        return 2;
    if (parser.positionalArguments().size() != 1) {
        PrintCommandError(QStringLiteral("geef precies een databasebestand op"));
        return 2;
    }

    const QString iniPath = LocateIniFile(iniPathOption);
    // Checked before LoadIniSettings, so newIni tells whether the file existed when the command
    // started.
    const bool newIni = !QFileInfo::exists(iniPath);
    QString error;
    if (!LoadIniSettings(iniPath, &error)) {
        PrintCommandError(error);
        return 1;
    }
    ConnectionParams params;
    params.database = parser.positionalArguments().constFirst();
    params.user = Ini().database.user;
    params.password = Ini().database.password;
    // For a file database the path is made absolute, so the INI file records a path that does not
    // depend on the current directory; a server database is left as given.
    if (!params.isServer())
        params.database = QFileInfo(params.database).absoluteFilePath();
    // Creating and seeding count as one step: if either fails, the status is 1 and the INI file is
    // not touched.
    if (!CreateClubDatabase(params, &error) || !seedBookkeeping(params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    // An INI file that already existed keeps naming its old database unless --record is given; the
    // new database is still created and the status is 0.
    if (!newIni && !parser.isSet(recordOption)) {
        PrintCommandLine(QStringLiteral("Database %1 gemaakt; het INI-bestand %2 is niet gewijzigd (het noemt %3; "
                                        "gebruik --record om de nieuwe database daarin vast te leggen)")
                             .arg(params.database, iniPath, Ini().database.database));
        return 0;
    }
    Ini().database.database = params.database;
    // Reached for a new INI file or with --record; the database already exists here, so a failed
    // save is reported as exactly that.
    if (!SaveIniSettings(&error)) {
        PrintCommandError(
            QStringLiteral("de database is gemaakt, maar het INI-bestand %1 kon niet worden bijgewerkt: %2")
                .arg(iniPath, error));
        return 1;
    }
    PrintCommandLine(QStringLiteral("Database %1 gemaakt; vastgelegd in %2").arg(params.database, iniPath));
    return 0;
}

// Asks a yes/no question when a person is at the terminal; No otherwise.
bool askOnTerminal(const QString &question)
{
    // Without a terminal on standard input, as under cron, the answer is No, so restore then
    // replaces a database only with --yes.
    if (!isatty(STDIN_FILENO))
        return false;
    std::printf("%s [j/N] ", question.toLocal8Bit().constData());
    std::fflush(stdout);
    // fgets reads at most 15 characters; end of input gives No.
    char answer[16] = {};
    if (!std::fgets(answer, sizeof answer, stdin))
        return false;
    // Only the first character counts: j, J, y or Y mean yes, so "ja" and "yes" both agree and an
    // empty line means No.
    return answer[0] == 'j' || answer[0] == 'J' || answer[0] == 'y' || answer[0] == 'Y';
}

// Loads the INI file; false (after saying why) when it cannot be read.
bool loadIni()
{
    // Used by backup and restore; the INI path comes from iniPathOption through LocateIniFile.
    QString error;
    if (LoadIniSettings(LocateIniFile(iniPathOption), &error))
        return true;
    PrintCommandError(error);
    return false;
}

// Where a backup without --to goes: the next name in [Database] BackupMap.
QString nextBackupInBackupFolder()
{
    // A blank or whitespace-only setting counts as none, and the user is told to pass --to
    // instead.
    const QString folder = Ini().database.backupMap.trimmed();
    if (folder.isEmpty()) {
        PrintCommandError(
            QStringLiteral("er is geen backupmap ingesteld ([Database] BackupMap); geef --to BESTAND op"));
        return QString();
    }
    const NextBackup next = NextBackupFileName(folder);
    // The error is printed here; callers only test the returned path for empty.
    if (next.path.isEmpty())
        PrintCommandError(next.error);
    return next.path;
}

int backup(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Maakt een backup van de database uit het INI-bestand. Zonder --to komt de backup als "
                       "volgende bestand van de reeks in [Database] BackupMap (Quorix<jjjjmmdd><nnn>.fbk)."));
    const QCommandLineOption toOption(QStringLiteral("to"), QStringLiteral("Schrijf de backup naar dit bestand."),
                                      QStringLiteral("bestand"));
    const QCommandLineOption pruneOption(
        QStringLiteral("prune"),
        QStringLiteral("Houd na een geslaagde backup alleen de %1 nieuwste backups van de reeks in de backupmap.")
            .arg(BackupsKept));
    parser.addOptions({toOption, pruneOption});
    if (!parseCommandOptions(parser, QStringLiteral("backup"), arguments))
        return 2;
    // --to and --prune exclude each other, and the command takes no positional arguments.
    if (!parser.positionalArguments().isEmpty() || (parser.isSet(toOption) && parser.isSet(pruneOption))) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli backup [--to BESTAND | --prune]"));
        return 2;
    }
    if (parser.isSet(toOption) && parser.value(toOption).trimmed().isEmpty()) {
        PrintCommandError(QStringLiteral("--to noemt geen bestand"));
        return 2;
    }
    if (!loadIni())
        return 1;
    // Given no name, BackupDatabase picks the next one and prunes the series.
    QString backupFile = parser.value(toOption);
    // Three cases: --to uses the given file; neither option takes the next name in the backup
    // folder; --prune alone leaves the name empty for BackupDatabase.
    if (!parser.isSet(toOption) && !parser.isSet(pruneOption)) {
        backupFile = nextBackupInBackupFolder();
        if (backupFile.isEmpty())
            return 1;
    }
    QStringList removed;
    QString error;
    // An interrupted restore is dealt with before the backup is taken; either failure ends with
    // status 1.
    if (!RecoverInterruptedRestore(QString(), &error) || !BackupDatabase(QString(), backupFile, &removed, &error)) {
        PrintCommandError(error);
        return 1;
    }
    PrintCommandLine(QStringLiteral("Backup gemaakt: %1").arg(backupFile));
    // Backups that BackupDatabase removed from the series are listed one per line.
    for (const QString &file : removed)
        PrintCommandLine(QStringLiteral("Oude backup verwijderd: %1").arg(file));
    return 0;
}

// Everything past the argument checks is done by RestoreDatabase; this function supplies the
// confirmation and reports the outcome.
int restore(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Zet een backup terug als de database uit het INI-bestand (of --database). De backup wordt "
                       "eerst naast de database teruggezet en gecontroleerd; dan wordt getoond wat de backup en de "
                       "database bevatten en gevraagd of de database vervangen mag worden (--yes: zonder vragen). "
                       "Dat gebeurt alleen als niemand met de database verbonden is; de vervangen database blijft "
                       "als gedateerde kopie ernaast staan tot de volgende restore."));
    parser.addPositionalArgument(QStringLiteral("backup"), QStringLiteral("Het backupbestand (.fbk)."));
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("Zet de backup terug als deze database."),
                                            QStringLiteral("bestand"));
    const QCommandLineOption yesOption(QStringLiteral("yes"), QStringLiteral("Vervang de database zonder te vragen."));
    parser.addOptions({databaseOption, yesOption});
    if (!parseCommandOptions(parser, QStringLiteral("restore"), arguments))
        return 2;
    if (parser.positionalArguments().size() != 1) {
        PrintCommandError(QStringLiteral("geef precies een backupbestand op"));
        return 2;
    }
    if (!loadIni())
        return 1;
    const QString backupFile = parser.positionalArguments().constFirst();
    const QString databaseFile = parser.value(databaseOption);
    RestoreOptions options;
    // The lambda holds parser and yesOption by reference; both outlive options, which is local to
    // this function.
    options.confirm = [&parser, &yesOption](const DatabaseSummary &backup, const DatabaseSummary *current) {
        PrintCommandLine(QStringLiteral("De backup bevat:\n%1").arg(backup.describe()));
        // current may be null; then a fixed line is printed instead of its description.
        PrintCommandLine(current ? QStringLiteral("De database bevat nu:\n%1").arg(current->describe())
                                 : QStringLiteral("De database bestaat nog niet of is niet leesbaar."));
        // --yes answers yes without asking; otherwise the terminal decides, and without a terminal
        // the answer is No.
        return parser.isSet(yesOption) || askOnTerminal(QStringLiteral("De database vervangen door de backup?"));
    };
    const RestoreOutcome outcome = RestoreDatabase(backupFile, databaseFile, options);
    // A declined replacement is checked first and reported on its own, with status 1.
    if (outcome.declined) {
        PrintCommandError(QStringLiteral("niets teruggezet: de database is niet vervangen (--yes vervangt zonder te "
                                         "vragen)"));
        return 1;
    }
    if (!outcome.ok) {
        PrintCommandError(outcome.error);
        return 1;
    }
    // Without --database the target is reported as the INI file's database path.
    PrintCommandLine(QStringLiteral("Backup %1 teruggezet als %2")
                         .arg(backupFile, databaseFile.isEmpty() ? IniDatabasePath() : databaseFile));
    if (!outcome.keptCopy.isEmpty())
        PrintCommandLine(QStringLiteral("De vervangen database is bewaard als %1").arg(outcome.keptCopy));
    return 0;
}

// Exit status 2 for bad options, 1 for a database error or an unbalanced journal, 0 for a balanced
// one.
int trialBalance(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Drukt de proef- en saldibalans af uit de grootboekmutaties: per rekening debet, credit en "
                       "saldo, dan de totalen en of het journaal in evenwicht is. Eindigt met status 0 als het "
                       "journaal in evenwicht is, anders 1."));
    const QCommandLineOption yearOption(QStringLiteral("year"),
                                        QStringLiteral("Alleen de mutaties met een datum in dit jaar."),
                                        QStringLiteral("jjjj"));
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                                            QStringLiteral("bestand"));
    parser.addOptions({yearOption, databaseOption});
    if (!parseCommandOptions(parser, QStringLiteral("trial-balance"), arguments))
        return 2;
    std::optional<int> year;
    if (parser.isSet(yearOption)) {
        bool ok = false;
        year = parser.value(yearOption).toInt(&ok);
        // toInt fails on anything but a number; the range check then keeps the year between 1900
        // and 9999, so 95 is refused.
        if (!ok || *year < 1900 || *year > 9999) {
            PrintCommandError(QStringLiteral("--year verwacht een jaartal van vier cijfers"));
            return 2;
        }
    }
    if (!parser.positionalArguments().isEmpty()) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli trial-balance [--year JJJJ] [--database BESTAND]"));
        return 2;
    }
    Connection connection(QStringLiteral("trial-balance"));
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, iniPathOption, parser.value(databaseOption), &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    const std::optional<TrialBalance> balance = ComputeTrialBalance(connection, year, &error);
    // AccountsOutOfStep runs only for a computed balance without --year; otherwise outOfStep holds
    // an empty list, so when the balance failed it is !balance that sends its error to the check
    // below.
    const std::optional<QList<TotalsMismatch>> outOfStep =
        balance && !year ? AccountsOutOfStep(connection, &error)
                         : std::optional<QList<TotalsMismatch>>(QList<TotalsMismatch>());
    if (!balance || !outOfStep) {
        PrintCommandError(error);
        return 1;
    }
    for (const QString &line : TrialBalanceText(*balance, *outOfStep))
        PrintCommandLine(line);
    // Status follows the journal: 0 when it balances, 1 when not, even though every query
    // succeeded.
    return balance->balances() ? 0 : 1;
}

const QList<CliCommand> &commands()
{
    // Built once on first use; this order is the order shown in usage. The lambdas capture nothing
    // and read iniPathOption only when the command runs.
    static const QList<CliCommand> list = {
        {"create-database", "maak een nieuwe clubdatabase en leg die vast in het INI-bestand", createDatabase},
        {"backup", "maak een backup van de database (voor cron: --prune)", backup},
        {"restore", "zet een backup terug als de database", restore},
        {"demo", "vul een lege database met een voorbeeldvereniging (--members N, --seed S)",
         [](const QStringList &arguments) { return RunDemoCommand(arguments, iniPathOption, FillDemoBookkeeping); }},
        {"trial-balance", "proefbalans uit het journaal; status 1 als het niet in evenwicht is (--year JJJJ)",
         trialBalance},
        {"export", "exporteer leden met de velden van een lijstdefinitie (csv, xml, txt, dbf)",
         [](const QStringList &arguments) { return RunExportCommand(arguments, iniPathOption); }},
        {"changes", "schrijf of lees het bestand met gewijzigde records (write MAP | read BESTAND [--apply])",
         [](const QStringList &arguments) { return RunChangesCommand(arguments, iniPathOption); }},
        {"dbf-import", "vul de lege ledentabel uit een dBase-bestand (BESTAND --map KOPPELBESTAND)",
         [](const QStringList &arguments) { return RunDbfImportCommand(arguments, iniPathOption); }},
        {"print", "druk een lijst, etiketten of een boekhoudoverzicht af naar PDF (--list|--labels|--report, --pdf)",
         [](const QStringList &arguments) { return RunPrintCommand(arguments, iniPathOption); }},
        {"federation",
         "schema's van de bond inlezen en tonen (import-schema BESTAND... | import-schemas | info), verzenden en "
         "ontvangen (exchange [--member-list])",
         [](const QStringList &arguments) { return RunExchangeCommand(arguments, iniPathOption); }},
        {"invoice-run", "maak nota's voor een ledenselectie in een transactie (--dry-run toont alleen)",
         [](const QStringList &arguments) { return RunInvoiceRunCommand(arguments, iniPathOption); }},
        {"collection-file", "incassobestand van de openstaande nota's (--production boekt de incasso's)",
         [](const QStringList &arguments) { return RunCollectionFileCommand(arguments, iniPathOption); }},
        {"payments-import", "boek een bestand met ontvangsten van de bank in een transactie (BESTAND [--dry-run])",
         [](const QStringList &arguments) { return RunPaymentsImportCommand(arguments, iniPathOption); }},
        {"sepa-collection",
         "SEPA-incassobestand (pain.008) van de openstaande nota's (--production boekt de incasso's)",
         [](const QStringList &arguments) { return RunSepaCollectionCommand(arguments, iniPathOption); }},
        {"sepa-payments", "SEPA-betalingenbestand (pain.001) van de gemerkte openstaande inkoopfacturen",
         [](const QStringList &arguments) { return RunSepaPaymentsCommand(arguments, iniPathOption); }},
        {"mark", "merk de leden van een selectie (--selection S [--clear])",
         [](const QStringList &arguments) { return RunMarkCommand(arguments, iniPathOption); }},
        {"count", "tel de leden van een selectie (--selection S)",
         [](const QStringList &arguments) { return RunCountCommand(arguments, iniPathOption); }},
        {"change", "wijzig een veld van alle leden van een selectie (--selection S --field VELD --value W [--dry-run])",
         [](const QStringList &arguments) { return RunChangeCommand(arguments, iniPathOption); }},
        {"iban-import", "vul IBAN's uit de omzetlijst van de bank (BESTAND met rekeningnummer;IBAN[;BIC])",
         [](const QStringList &arguments) { return RunIbanImportCommand(arguments, iniPathOption); }},
        {"cancel", "zeg de leden van een selectie op (--selection S --date DD-MM-JJJJ [--history])",
         [](const QStringList &arguments) { return RunCancelCommand(arguments, iniPathOption); }},
        {"tennis-export", "schrijf de gewijzigde leden naar het bestand van de tennisbond ([--directory MAP])",
         [](const QStringList &arguments) { return RunTennisExportCommand(arguments, iniPathOption); }},
        {"tennis-import", "lees het retourbestand van de tennisbond in (BESTAND)",
         [](const QStringList &arguments) { return RunTennisImportCommand(arguments, iniPathOption); }},
        {"ledger-check", "consistentiecontrole van de grootboeksaldi; status 1 bij afwijkingen (--repair herstelt)",
         [](const QStringList &arguments) { return RunLedgerCheckCommand(arguments, iniPathOption); }},
        {"year-end", "sluit het boekjaar af na een backup (--year JJJJ)",
         [](const QStringList &arguments) { return RunYearEndCommand(arguments, iniPathOption); }},
    };
    return list;
}

// Lists every command with its summary, then a hint on per-command help.
QString usage()
{
    QString text = QStringLiteral("Gebruik: quorix-cli [--ini BESTAND] OPDRACHT [opties]\n\nOpdrachten:\n");
    // Names are left-aligned in 18 characters (a negative field width pads on the right):
    // create-database, 15 characters, gets 3 spaces before its summary.
    for (const CliCommand &command : commands())
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(command.name), -18)
                    .arg(QString::fromUtf8(command.summary));
    text += QStringLiteral("\n'quorix-cli OPDRACHT --help' beschrijft een opdracht.");
    return text;
}

} // namespace

// Printing lays out text with fonts, which needs the GUI application; it
// runs without a display.
bool needsFonts(int argc, char *argv[])
{
    // Any argument equal to print counts, even one after the command or an --ini value, and then
    // the GUI application is made.
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "print") == 0)
            return true;
    return false;
}

int main(int argc, char *argv[])
{
    // Either application type is held through the base class, so the rest of main treats both
    // alike.
    std::unique_ptr<QCoreApplication> application;
    if (needsFonts(argc, argv)) {
        // An existing QT_QPA_PLATFORM is kept; otherwise the offscreen platform lets fonts work
        // without a display.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication &app = *application;
    // Name and version are set before any command runs; --version prints the same ProgramVersion.
    QCoreApplication::setApplicationName(QStringLiteral("quorix-cli"));
    QCoreApplication::setApplicationVersion(ProgramVersion());
    InstallDutchQtTranslation();

    QStringList arguments = app.arguments().mid(1);
    // Only options before the command name are handled here; everything after the name, options
    // included, goes to the command.
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--help")) {
            PrintCommandLine(usage());
            return 0;
        }
        if (option == QLatin1String("--version")) {
            PrintCommandLine(ProgramVersion());
            return 0;
        }
        // --ini takes the next argument as its value; --ini as the last argument falls through to
        // the unknown-option error.
        if (option == QLatin1String("--ini") && !arguments.isEmpty()) {
            iniPathOption = arguments.takeFirst();
            continue;
        }
        if (option.startsWith(QLatin1String("--ini="))) {
            // mid(6) drops the six characters of --ini=, so --ini=club.ini gives club.ini.
            iniPathOption = option.mid(6);
            continue;
        }
        PrintCommandError(QStringLiteral("onbekende optie %1").arg(option));
        return 2;
    }
    // No command: usage goes to standard error with status 2.
    if (arguments.isEmpty()) {
        PrintCommandError(usage());
        return 2;
    }
    const QString name = arguments.takeFirst();
    // Names must match exactly; the first match gets the remaining arguments, and its status
    // becomes the program's.
    for (const CliCommand &command : commands())
        if (name == QLatin1String(command.name))
            return command.run(arguments);
    PrintCommandError(QStringLiteral("onbekende opdracht %1\n%2").arg(name, usage()));
    return 2;
}
