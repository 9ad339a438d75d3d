/*
 * Runs the IBAN import from the command line: it parses the arguments, opens the database, calls
 * ImportIbanList and prints the counts and lists it returns. The connection is the default only
 * for the duration of the import. The exit code is 0 on success or help, 2 for wrong arguments,
 * and 1 when the database cannot be opened or the import fails.
 */
#include "SepaCommandLine.h"

#include "IbanImport.h"

#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

namespace {

// A list with no entries prints nothing, not even its heading; entries are indented by two spaces.
void printList(const QString &heading, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    PrintCommandLine(heading);
    for (const QString &line : lines)
        PrintCommandLine(QStringLiteral("  ") + line);
}

// The counts are printed even when zero; each list follows only when it has entries, and the last
// heading carries the number of members still without an IBAN.
void printReport(const IbanImportResult &result, bool dryRun)
{
    if (dryRun)
        PrintCommandLine(QStringLiteral("Proefrun: er is niets vastgelegd."));
    PrintCommandLine(QStringLiteral("Regels met een IBAN: %1").arg(result.lines));
    PrintCommandLine(QStringLiteral("Leden met een IBAN uit de lijst: %1").arg(result.members));
    PrintCommandLine(QStringLiteral("Tenaamstellingen met een IBAN: %1").arg(result.accountHolders));
    PrintCommandLine(QStringLiteral("Leden met een IBAN uit hun gironummer: %1").arg(result.giroConverted));
    printList(QStringLiteral("Niet gebruikte regels:"), result.refusedLines);
    printList(QStringLiteral("Regels zonder lid of tenaamstelling:"), result.unmatchedLines);
    printList(QStringLiteral("Niet overschreven:"), result.conflicts);
    printList(
        QStringLiteral("Leden met een rekeningnummer maar nog zonder IBAN: %1").arg(result.membersWithoutIban.size()),
        result.membersWithoutIban);
}

} // namespace

int RunIbanImportCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Leest de omzetlijst van de bank (regels rekeningnummer;IBAN of rekeningnummer;IBAN;BIC) en vult de IBAN "
        "van de leden en tenaamstellingen met dat rekeningnummer. Gironummers die niet in de lijst staan krijgen "
        "hun IBAN volgens de vaste regel. Een IBAN die al is ingevuld wordt niet overschreven."));
    parser.addPositionalArgument(QStringLiteral("bestand"), QStringLiteral("De omzetlijst (CSV)."));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"), QStringLiteral("Toon alleen wat er zou veranderen."));
    const QCommandLineOption noGiro(QStringLiteral("no-giro"),
                                    QStringLiteral("Zet gironummers die niet in de lijst staan niet om."));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                                      QStringLiteral("bestand"));
    parser.addHelpOption();
    parser.addOptions({dryRun, noGiro, database});
    // QCommandLineParser takes the first element as the program name, so one is put in front of
    // the arguments; parse rather than process keeps an error from ending the process.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli iban-import")) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return 0;
    }
    // Exactly one file is needed; none or several is a usage error.
    if (parser.positionalArguments().size() != 1) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli iban-import BESTAND [--dry-run] [--no-giro]"));
        return 2;
    }
    Connection connection(QStringLiteral("iban-import"));
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, iniPath, parser.value(database), &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    // Cleared again straight after the import, so the default does not point at this local
    // connection once the function returns.
    Connection::setDefault(&connection);
    IbanImportOptions options;
    // Made absolute here, so a relative path is taken from the current directory.
    options.fileName = QFileInfo(parser.positionalArguments().constFirst()).absoluteFilePath();
    options.dryRun = parser.isSet(dryRun);
    options.convertGiroNumbers = !parser.isSet(noGiro);
    const IbanImportResult result = ImportIbanList(connection, options);
    Connection::setDefault(nullptr);
    // On failure only the error is printed and none of the report, even on a dry run.
    if (!result.ok) {
        PrintCommandError(result.error);
        return 1;
    }
    printReport(result, options.dryRun);
    return 0;
}
