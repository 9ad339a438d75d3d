/*
 * Implements two quorix-cli subcommands for the bookkeeping. ledger-check compares each ledger
 * account's balances with its journal lines and can repair them. year-end closes a year and then
 * checks the trial balance of the following year. Both commands use parse, which adds help and
 * --database and rejects stray arguments, and then open, which opens the database and makes it the
 * default connection. open reads the parsed --database value, so parse must run first. Exit status
 * is 0 on success, 1 on failures or findings, and 2 on usage errors.
 */
#include "BookkeepingCommandLine.h"

#include "Consistency.h"
#include "TrialBalance.h"
#include "YearEnd.h"

#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

// The option is kept at namespace scope so that parse can register it and open can read its value
// through the same object.
const QCommandLineOption databaseOption(QStringLiteral("database"),
                                        QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                                        QStringLiteral("bestand"));

// Parses the options; 0 to go on, otherwise the exit status.
int parse(QCommandLineParser &parser, const QString &command, const QStringList &arguments)
{
    parser.addHelpOption();
    parser.addOption(databaseOption);
    // QCommandLineParser::parse treats the first element as the program name, so a single
    // "quorix-cli <command>" string fills that slot. Example: arguments {"--repair"} become
    // {"quorix-cli ledger-check", "--repair"}.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli ") + command) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        // -1 means the help was shown. Callers turn it into exit status 0 with status < 0 ? 0 :
        // status.
        return -1;
    }
    // Neither command takes positional arguments, so the first one is reported and the run ends
    // with status 2.
    if (!parser.positionalArguments().isEmpty()) {
        PrintCommandError(QStringLiteral("onbekend argument: %1").arg(parser.positionalArguments().constFirst()));
        return 2;
    }
    return 0;
}

bool open(Connection &connection, const QString &iniPath, const QCommandLineParser &parser)
{
    ConnectionParams params;
    QString error;
    // Passes the INI path together with the --database value, which is empty when the option is
    // not given.
    if (!OpenCommandLineDatabase(connection, iniPath, parser.value(databaseOption), &params, &error)) {
        PrintCommandError(error);
        return false;
    }
    // Becomes the default connection, so code that reads through the default connection sees this
    // database. One example is the settings store used by ReadBookkeepingSettings in year-end.
    Connection::setDefault(&connection);
    return true;
}

} // namespace

int RunLedgerCheckCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Consistentiecontrole: vergelijkt de debet- en creditsaldi van elke grootboekrekening met de "
                       "som van haar mutaties. Status 0 als alles klopt, 1 met een regel per afwijkende rekening."));
    const QCommandLineOption repair(QStringLiteral("repair"),
                                    QStringLiteral("Pas de saldi van afwijkende rekeningen aan aan hun mutaties."));
    parser.addOption(repair);
    // A zero status goes on. Help gives 0 and a parse error gives 2.
    if (const int status = parse(parser, QStringLiteral("ledger-check"), arguments))
        return status < 0 ? 0 : status;
    Connection connection(QStringLiteral("ledger-check"));
    if (!open(connection, iniPath, parser))
        return 1;
    QString error;
    // Nothing means the check itself could not be read. The run exits with 1 and prints no
    // findings.
    std::optional<QList<ConsistencyRow>> rows = ConsistentieControle(connection, &error);
    if (!rows) {
        PrintCommandError(error);
        return 1;
    }
    const QStringList findings = ConsistencyFindings(*rows);
    if (findings.isEmpty()) {
        PrintCommandLine(QStringLiteral("Geen fouten gevonden in de boekhouding (%1 rekeningen).").arg(rows->size()));
        return 0;
    }
    for (const QString &line : findings)
        PrintCommandLine(line);
    // Without --repair, the findings alone give status 1.
    if (!parser.isSet(repair))
        return 1;
    if (!HerstelGrootboekSaldi(connection, *rows, &error)) {
        PrintCommandError(error);
        return 1;
    }
    PrintCommandLine(
        QStringLiteral("Saldi van %1 rekening(en) aangepast aan het saldo van de mutaties.").arg(findings.size()));
    // Exit status is 0 only when ConsistencyErrorCount finds no errors in the rows.
    return ConsistencyErrorCount(*rows) == 0 ? 0 : 1;
}

int RunYearEndCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Sluit het boekjaar af: maakt eerst een backup, verwijdert de mutaties tot en met 31-12 van het jaar, boekt "
        "de beginbalans en het resultaat op Eigen vermogen en verwijdert de betaalde nota's en kostenfacturen. "
        "Mutaties na het jaar blijven staan."));
    const QCommandLineOption year(QStringLiteral("year"), QStringLiteral("Het boekjaar dat wordt afgesloten."),
                                  QStringLiteral("JJJJ"));
    const QCommandLineOption keepInvoices(QStringLiteral("keep-invoices"),
                                          QStringLiteral("Betaalde nota's niet verwijderen."));
    const QCommandLineOption donations(QStringLiteral("include-donations"),
                                       QStringLiteral("Ook de niet-gebruikte donatie-nota's (bedrag 0) verwijderen."));
    const QCommandLineOption keepPurchases(QStringLiteral("keep-purchase-invoices"),
                                           QStringLiteral("Betaalde kostenfacturen niet verwijderen."));
    const QCommandLineOption backup(QStringLiteral("backup"),
                                    QStringLiteral("Het backupbestand (anders het volgende in de backupmap)."),
                                    QStringLiteral("bestand"));
    parser.addOptions({year, keepInvoices, donations, keepPurchases, backup});
    if (const int status = parse(parser, QStringLiteral("year-end"), arguments))
        return status < 0 ? 0 : status;
    bool numeric = false;
    // toInt gives 0 and sets numeric to false for non-numeric text, so "abc" fails the check
    // below.
    const int closedYear = parser.value(year).toInt(&numeric);
    // The upper bound of 9998 keeps closedYear + 1, the year whose trial balance is computed, a
    // four-digit year. Example: --year 2023 closes on 31-12-2023 and checks 2024.
    if (!parser.isSet(year) || !numeric || closedYear < 1900 || closedYear > 9998) {
        PrintCommandError(
            QStringLiteral("gebruik: quorix-cli year-end --year JJJJ [--keep-invoices] [--include-donations] "
                           "[--keep-purchase-invoices] [--backup BESTAND] [--database BESTAND]"));
        return 2;
    }
    Connection connection(QStringLiteral("year-end"));
    if (!open(connection, iniPath, parser))
        return 1;
    YearEndOptions options;
    options.closingDate = QDate(closedYear, 12, 31);
    // Deleting paid invoices and purchase invoices is the default, and the keep options turn it
    // off. Unused donation invoices are deleted only when --include-donations is given.
    options.deletePaidInvoices = !parser.isSet(keepInvoices);
    options.includeUnusedDonationInvoices = parser.isSet(donations);
    options.deletePaidPurchaseInvoices = !parser.isSet(keepPurchases);
    // Empty when --backup is not given.
    options.backupFile = parser.value(backup);
    // The settings are read only after open has made this connection the default.
    const YearEndResult result = SluitBoekjaar(connection, ReadBookkeepingSettings(), options);
    if (!result.ok) {
        PrintCommandError(result.error);
        return 1;
    }
    PrintCommandLine(QStringLiteral("Backup: %1").arg(result.backupFile));
    PrintCommandLine(QStringLiteral("Boekjaar %1 is afgesloten; resultaat %2 geboekt op Eigen vermogen.")
                         .arg(closedYear)
                         .arg(result.result.toDisplayString()));
    PrintCommandLine(QStringLiteral("Verwijderd: %1 nota('s), %2 kostenfactu(u)r(en).")
                         .arg(result.invoicesDeleted)
                         .arg(result.purchaseInvoicesDeleted));
    QString error;
    // After the close the opening balance lies in the next year, so that year's trial balance is
    // checked. An imbalance gives status 1 even though the year is already closed.
    const std::optional<TrialBalance> balance = ComputeTrialBalance(connection, closedYear + 1, &error);
    if (!balance) {
        PrintCommandError(error);
        return 1;
    }
    PrintCommandLine(balance->balances()
                         ? QStringLiteral("De proefbalans van %1 is in evenwicht.").arg(closedYear + 1)
                         : QStringLiteral("Let op: de proefbalans van %1 is niet in evenwicht.").arg(closedYear + 1));
    return balance->balances() ? 0 : 1;
}
