/*
 * Implements the print subcommand. It parses the options, opens the database and makes it the
 * default connection while printing, then sends a member list or labels through MemberPrint, or a
 * bookkeeping report through BookkeepingReportPrint, into one PDF. Exit status 2 means wrong use:
 * bad options, an unknown report or an invalid period. Status 1 means a runtime failure: the
 * database, the selection, preparing or printing. Status 0 means success or help.
 */
#include "PrintCommandLine.h"

#include "BookkeepingReports.h"
#include "MemberPrinting.h"
#include "PdfOutput.h"

#include "core/QrxSysteemVar.h"
#include "export/MemberExport.h"
#include "members/DmLeden.h"
#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"
#include "shared/Progress.h"

#include <QCommandLineParser>
#include <QDate>
#include <QFileInfo>
#include <cstdio>

namespace {

const QString usage =
    QStringLiteral("gebruik: quorix-cli print --list NAAM | --labels NAAM | --report NAAM [--selection NAAM-OF-NUMMER] "
                   "[--from DATUM --to DATUM] --pdf BESTAND");

// "31-12-2027" or "2027-12-31".
std::optional<QDate> parseDate(const QString &text)
{
    // The first format that yields a valid date wins. "31-12-2027" matches the first format;
    // "2027-12-31" fails it and matches the second.
    for (const QString &format : {QStringLiteral("dd-MM-yyyy"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate date = QDate::fromString(text.trimmed(), format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

struct Period
{
    QDate from;
    QDate to;
};

// The period of --from/--to; the current year for what is not given.
std::optional<Period> readPeriod(const QCommandLineParser &parser, QString *error)
{
    const QDate today = QDate::currentDate();
    // Each bound is replaced separately, so passing only --from keeps 31 December of the current
    // year as the end.
    Period period{QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    for (const auto &[option, target] :
         {std::pair{QStringLiteral("from"), &period.from}, std::pair{QStringLiteral("to"), &period.to}}) {
        if (!parser.isSet(option))
            continue;
        const std::optional<QDate> date = parseDate(parser.value(option));
        if (!date) {
            *error = QStringLiteral("%1 is geen geldige datum (dd-mm-jjjj)").arg(parser.value(option));
            return std::nullopt;
        }
        *target = *date;
    }
    // Checked after both bounds are read. A --to before 1 January of the current year, without
    // --from, fails here.
    if (period.from > period.to) {
        *error = QStringLiteral("de begindatum ligt na de einddatum");
        return std::nullopt;
    }
    return period;
}

// Success prints the page and record counts with the absolute file name; failure prints the job's
// error and gives 1.
int report(PrintResult result, const QString &fileName)
{
    if (!result.ok()) {
        PrintCommandError(result.error);
        return 1;
    }
    PrintCommandLine(
        QStringLiteral("Afgedrukt: %1 pagina's, %2 regels (%3)").arg(result.pages).arg(result.records).arg(fileName));
    return 0;
}

int printMembers(MemberPrint::Kind kind, const QCommandLineParser &parser, const QString &name, Connection &connection,
                 const QString &fileName)
{
    MemberPrintOptions options;
    options.definition = name;
    QString error;
    // The selection is resolved by name or number before anything is prepared, so an unknown
    // selection stops early with status 1.
    if (parser.isSet(QStringLiteral("selection"))) {
        options.selection =
            MemberSelectionByNameOrNumber(connection, parser.value(QStringLiteral("selection")), &error);
        if (!options.selection) {
            PrintCommandError(error);
            return 1;
        }
    }
    options.landscape = parser.isSet(QStringLiteral("landscape"));
    options.withCells = parser.isSet(QStringLiteral("cells"));
    // A non-numeric --start gives 0 from toInt and is passed on as is. The order, trial page and
    // single-member options keep their defaults here.
    if (parser.isSet(QStringLiteral("start")))
        options.startPosition = parser.value(QStringLiteral("start")).toInt();
    TdmLeden members;
    // The job refers to rows owned by print, so the PDF is written before print and members go out
    // of scope.
    MemberPrint print;
    if (!print.prepare(members, kind, options, &error)) {
        PrintCommandError(error);
        return 1;
    }
    SilentProgress progress;
    return report(PrintToPdf(print.job(), fileName, &progress), fileName);
}

int printReport(const QCommandLineParser &parser, const QString &name, Connection &connection, const QString &fileName)
{
    const std::optional<BookkeepingReport> chosen = BookkeepingReportByName(name);
    // An unknown name is a usage error, and the message lists every valid report name.
    if (!chosen) {
        PrintCommandError(QStringLiteral("onbekend overzicht %1; kies uit: %2")
                              .arg(name, BookkeepingReportNames().join(QStringLiteral(", "))));
        return 2;
    }
    QString error;
    const std::optional<Period> period = readPeriod(parser, &error);
    if (!period) {
        PrintCommandError(error);
        return 2;
    }
    BookkeepingReportOptions options;
    options.clubName = SysVars().GetClubData(TQrxSysteemVar::ClubItem::Name);
    options.from = period->from;
    options.to = period->to;
    // Whether only moved accounts are printed comes from the Basis/BalansAfdruk setting, not from
    // a command-line option.
    options.onlyMoved = SysVars().GetBool(QStringLiteral("Basis"), QStringLiteral("BalansAfdruk"), false);
    options.landscape = parser.isSet(QStringLiteral("landscape"));
    const std::unique_ptr<BookkeepingReportPrint> print =
        BookkeepingReportPrint::fromDatabase(connection, *chosen, options, &error);
    if (!print) {
        PrintCommandError(error);
        return 1;
    }
    SilentProgress progress;
    return report(PrintToPdf(print->job(), fileName, &progress), fileName);
}

} // namespace

int RunPrintCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral(
            "Drukt een ledenlijst, etiketten of een boekhoudoverzicht af naar een PDF-bestand. Het bestand verschijnt "
            "pas als alles is afgedrukt.\nOverzichten: %1")
            .arg(BookkeepingReportNames().join(QStringLiteral(", "))));
    const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("De lijstdefinitie."), QStringLiteral("naam"));
    const QCommandLineOption labels(QStringLiteral("labels"), QStringLiteral("De etiketdefinitie."),
                                    QStringLiteral("naam"));
    const QCommandLineOption reportOption(QStringLiteral("report"), QStringLiteral("Het boekhoudoverzicht."),
                                          QStringLiteral("naam"));
    const QCommandLineOption selection(QStringLiteral("selection"),
                                       QStringLiteral("Alleen de leden van deze opgeslagen ledenselectie."),
                                       QStringLiteral("selectie"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("Begin van de periode (dd-mm-jjjj)."),
                                  QStringLiteral("datum"));
    const QCommandLineOption to(QStringLiteral("to"), QStringLiteral("Einde van de periode (dd-mm-jjjj)."),
                                QStringLiteral("datum"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("Het PDF-bestand dat wordt gemaakt."),
                                 QStringLiteral("bestand"));
    const QCommandLineOption landscape(QStringLiteral("landscape"), QStringLiteral("Liggend afdrukken."));
    const QCommandLineOption cells(QStringLiteral("cells"),
                                   QStringLiteral("Met vakjes (lijsten) of kaders (etiketten)."));
    const QCommandLineOption start(QStringLiteral("start"),
                                   QStringLiteral("Etiketten: het eerste etiket op het eerste vel (vanaf 1)."),
                                   QStringLiteral("positie"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                                      QStringLiteral("bestand"));
    parser.addOptions({list, labels, reportOption, selection, from, to, pdf, landscape, cells, start, database});
    parser.addHelpOption();
    // QCommandLineParser treats the first entry as the program name, so one is prepended;
    // arguments then holds only what follows "print".
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli print")) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return 0;
    }
    // Exactly one of --list, --labels and --report must be given, together with a non-blank --pdf
    // and no positional arguments.
    const int kinds = int(parser.isSet(list)) + int(parser.isSet(labels)) + int(parser.isSet(reportOption));
    if (kinds != 1 || parser.value(pdf).trimmed().isEmpty() || !parser.positionalArguments().isEmpty()) {
        PrintCommandError(usage);
        return 2;
    }
    // The path is made absolute now, so messages show the full path and a relative name resolves
    // against the current directory.
    const QString fileName = QFileInfo(parser.value(pdf)).absoluteFilePath();
    Connection connection(QStringLiteral("print"));
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, iniPath, parser.value(database), &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    // MemberPrint::prepare finds its database through the default connection. The default is
    // cleared again before the local connection is destroyed, so it never points at a dead object.
    Connection::setDefault(&connection);
    int status = 0;
    if (parser.isSet(list))
        status = printMembers(MemberPrint::Kind::List, parser, parser.value(list), connection, fileName);
    else if (parser.isSet(labels))
        status = printMembers(MemberPrint::Kind::Labels, parser, parser.value(labels), connection, fileName);
    else
        status = printReport(parser, parser.value(reportOption), connection, fileName);
    Connection::setDefault(nullptr);
    return status;
}
