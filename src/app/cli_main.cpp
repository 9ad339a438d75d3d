// quorix-cli: the command-line front end for what a club scripts or
// schedules. Every command prints its errors on standard error and exits
// with status 0 on success.
#include "export/ExportCommandLine.h"
#include "members/DemoClub.h"
#include "shared/Backup.h"
#include "shared/DatabaseCreator.h"
#include "shared/IniFile.h"
#include "shared/IniSettings.h"
#include "shared/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <functional>

namespace {

struct CliCommand
{
    const char *name;
    const char *summary;
    std::function<int(const QStringList &arguments)> run;
};

QString iniPathOption;

void printError(const QString &text)
{
    std::fprintf(stderr, "quorix-cli: %s\n", text.toLocal8Bit().constData());
}

void printLine(const QString &text)
{
    std::printf("%s\n", text.toLocal8Bit().constData());
}

// Parses the options of one command; exits on --help or on bad options.
bool parseCommandOptions(QCommandLineParser &parser, const QString &commandName, const QStringList &arguments)
{
    parser.addHelpOption();
    QStringList argv = arguments;
    argv.prepend(QStringLiteral("quorix-cli ") + commandName);
    if (!parser.parse(argv)) {
        printError(parser.errorText());
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        printLine(parser.helpText());
        std::exit(0);
    }
    return true;
}

int createDatabase(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Maakt een nieuwe, lege clubdatabase (UTF8) en legt die vast als [Database] Database "
                       "in het INI-bestand. Een bestaand bestand wordt nooit overschreven."));
    parser.addPositionalArgument(QStringLiteral("bestand"), QStringLiteral("De nieuwe database."));
    if (!parseCommandOptions(parser, QStringLiteral("create-database"), arguments))
        return 2;
    if (parser.positionalArguments().size() != 1) {
        printError(QStringLiteral("geef precies een databasebestand op"));
        return 2;
    }

    const QString iniPath = LocateIniFile(iniPathOption);
    QString error;
    if (!LoadIniSettings(iniPath, &error)) {
        printError(error);
        return 1;
    }
    ConnectionParams params;
    params.database = parser.positionalArguments().constFirst();
    params.user = Ini().database.user;
    params.password = Ini().database.password;
    if (!params.isServer())
        params.database = QFileInfo(params.database).absoluteFilePath();
    if (!CreateClubDatabase(params, &error)) {
        printError(error);
        return 1;
    }
    Ini().database.database = params.database;
    if (!SaveIniSettings(&error)) {
        printError(QStringLiteral("de database is gemaakt, maar het INI-bestand %1 kon niet worden bijgewerkt: %2")
                       .arg(iniPath, error));
        return 1;
    }
    printLine(QStringLiteral("Database %1 gemaakt; vastgelegd in %2").arg(params.database, iniPath));
    return 0;
}

// Loads the INI file; false (after saying why) when it cannot be read.
bool loadIni()
{
    QString error;
    if (LoadIniSettings(LocateIniFile(iniPathOption), &error))
        return true;
    printError(error);
    return false;
}

// Where a backup without --to goes: the next name in [Database] BackupMap.
QString nextBackupInBackupFolder()
{
    const QString folder = Ini().database.backupMap.trimmed();
    if (folder.isEmpty()) {
        printError(QStringLiteral("er is geen backupmap ingesteld ([Database] BackupMap); geef --to BESTAND op"));
        return QString();
    }
    const NextBackup next = NextBackupFileName(folder);
    if (next.path.isEmpty())
        printError(next.error);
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
    if (!parser.positionalArguments().isEmpty() || (parser.isSet(toOption) && parser.isSet(pruneOption))) {
        printError(QStringLiteral("gebruik: quorix-cli backup [--to BESTAND | --prune]"));
        return 2;
    }
    if (!loadIni())
        return 1;
    // Given no name, BackupDatabase picks the next one and prunes the series.
    QString backupFile = parser.value(toOption);
    if (!parser.isSet(toOption) && !parser.isSet(pruneOption)) {
        backupFile = nextBackupInBackupFolder();
        if (backupFile.isEmpty())
            return 1;
    }
    QStringList removed;
    QString error;
    if (!BackupDatabase(QString(), backupFile, &removed, &error)) {
        printError(error);
        return 1;
    }
    printLine(QStringLiteral("Backup gemaakt: %1").arg(backupFile));
    for (const QString &file : removed)
        printLine(QStringLiteral("Oude backup verwijderd: %1").arg(file));
    return 0;
}

int restore(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Zet een backup terug als de database uit het INI-bestand (of --database). De backup wordt "
                       "eerst naast de database teruggezet en gecontroleerd; pas dan vervangt hij de database, en "
                       "alleen als niemand met de database verbonden is."));
    parser.addPositionalArgument(QStringLiteral("backup"), QStringLiteral("Het backupbestand (.fbk)."));
    const QCommandLineOption databaseOption(QStringLiteral("database"),
                                            QStringLiteral("Zet de backup terug als deze database."),
                                            QStringLiteral("bestand"));
    parser.addOption(databaseOption);
    if (!parseCommandOptions(parser, QStringLiteral("restore"), arguments))
        return 2;
    if (parser.positionalArguments().size() != 1) {
        printError(QStringLiteral("geef precies een backupbestand op"));
        return 2;
    }
    if (!loadIni())
        return 1;
    const QString backupFile = parser.positionalArguments().constFirst();
    const QString databaseFile = parser.value(databaseOption);
    QString error;
    if (!RestoreDatabase(backupFile, databaseFile, &error)) {
        printError(error);
        return 1;
    }
    printLine(QStringLiteral("Backup %1 teruggezet als %2")
                  .arg(backupFile, databaseFile.isEmpty() ? Ini().database.database : databaseFile));
    return 0;
}

const QList<CliCommand> &commands()
{
    static const QList<CliCommand> list = {
        {"create-database", "maak een nieuwe clubdatabase en leg die vast in het INI-bestand", createDatabase},
        {"backup", "maak een backup van de database (voor cron: --prune)", backup},
        {"restore", "zet een backup terug als de database", restore},
        {"demo", "vul een lege database met een voorbeeldvereniging (--members N, --seed S)",
         [](const QStringList &arguments) { return RunDemoCommand(arguments, iniPathOption); }},
        {"export", "exporteer leden met de velden van een lijstdefinitie (csv, xml, txt, dbf)",
         [](const QStringList &arguments) { return RunExportCommand(arguments, iniPathOption); }},
        {"changes", "schrijf of lees het bestand met gewijzigde records (write MAP | read BESTAND [--apply])",
         [](const QStringList &arguments) { return RunChangesCommand(arguments, iniPathOption); }},
    };
    return list;
}

QString usage()
{
    QString text = QStringLiteral("Gebruik: quorix-cli [--ini BESTAND] OPDRACHT [opties]\n\nOpdrachten:\n");
    for (const CliCommand &command : commands())
        text += QStringLiteral("  %1  %2\n")
                    .arg(QString::fromLatin1(command.name), -18)
                    .arg(QString::fromUtf8(command.summary));
    text += QStringLiteral("\n'quorix-cli OPDRACHT --help' beschrijft een opdracht.");
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorix-cli"));
    QCoreApplication::setApplicationVersion(ProgramVersion());

    QStringList arguments = app.arguments().mid(1);
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--help")) {
            printLine(usage());
            return 0;
        }
        if (option == QLatin1String("--version")) {
            printLine(ProgramVersion());
            return 0;
        }
        if (option == QLatin1String("--ini") && !arguments.isEmpty()) {
            iniPathOption = arguments.takeFirst();
            continue;
        }
        if (option.startsWith(QLatin1String("--ini="))) {
            iniPathOption = option.mid(6);
            continue;
        }
        printError(QStringLiteral("onbekende optie %1").arg(option));
        return 2;
    }
    if (arguments.isEmpty()) {
        printError(usage());
        return 2;
    }
    const QString name = arguments.takeFirst();
    for (const CliCommand &command : commands())
        if (name == QLatin1String(command.name))
            return command.run(arguments);
    printError(QStringLiteral("onbekende opdracht %1\n%2").arg(name, usage()));
    return 2;
}
