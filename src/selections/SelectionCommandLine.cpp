/*
 * Implements the mark, count, change and cancel commands of quorix-cli on a stored member
 * selection. Each command builds its own parser options and lets parse add help, --selection and
 * --database and check the usage. It then hands withSelection a lambda, which runs once the
 * database is open, the connection is the default and the selection is resolved, with a fresh
 * TdmLeden. The lambda calls the bulk operation with a SilentProgress, and report turns the
 * BulkResult into printed text and an exit status. The status is 0 on success or help, 1 when
 * opening or the work fails, and 2 for wrong usage.
 */
#include "SelectionCommandLine.h"

#include "SelectionByName.h"
#include "SelectionOptions.h"

#include "members/DmLeden.h"
#include "shared/CommandLineDatabase.h"
#include "shared/CommandLineOutput.h"
#include "shared/Connection.h"
#include "shared/DateRules.h"
#include "shared/Progress.h"

#include <QCommandLineParser>
#include <cstdio>
#include <functional>

namespace {

// The option takes a value, shown as "selectie" in the help text.
QCommandLineOption selectionOption()
{
    return QCommandLineOption(QStringLiteral("selection"),
                              QStringLiteral("De opgeslagen ledenselectie (naam of nummer)."),
                              QStringLiteral("selectie"));
}

QCommandLineOption databaseOption()
{
    return QCommandLineOption(QStringLiteral("database"),
                              QStringLiteral("Deze database in plaats van die uit het INI-bestand."),
                              QStringLiteral("bestand"));
}

// Parses the options (with --selection and --database); 0 to go on, -1
// after --help, otherwise the exit status.
int parse(QCommandLineParser &parser, const QString &command, const QStringList &arguments, const QString &usage,
          const QList<QCommandLineOption> &options)
{
    parser.addHelpOption();
    parser.addOptions(options);
    parser.addOption(selectionOption());
    parser.addOption(databaseOption());
    // The first list element is a program name plus the command, because QCommandLineParser treats
    // the first element as the program and does not parse it.
    if (!parser.parse(QStringList(QStringLiteral("quorix-cli ") + command) + arguments)) {
        PrintCommandError(parser.errorText());
        return 2;
    }
    // Help is returned as -1, so callers exit with 0 without opening the database.
    if (parser.isSet(QStringLiteral("help"))) {
        PrintCommandLine(parser.helpText());
        return -1;
    }
    // Every command needs --selection and none takes positional arguments; both cases print the
    // command's usage and give status 2.
    if (!parser.isSet(QStringLiteral("selection")) || !parser.positionalArguments().isEmpty()) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli ") + usage);
        return 2;
    }
    return 0;
}

// Opens the database and the member data module, finds the selection and
// runs the work on it; the exit status.
int withSelection(QCommandLineParser &parser, const QString &iniPath,
                  const std::function<int(TdmLeden &, const SelectionResult &)> &work)
{
    Connection connection(QStringLiteral("selections"));
    ConnectionParams params;
    QString error;
    if (!OpenCommandLineDatabase(connection, iniPath, parser.value(QStringLiteral("database")), &params, &error)) {
        PrintCommandError(error);
        return 1;
    }
    // Made the default because the selection operations reach the database through
    // Connection::defaultConnection().
    Connection::setDefault(&connection);
    int status = 1;
    {
        const std::optional<SelectionResult> selection =
            MemberSelectionByNameOrNumber(connection, parser.value(QStringLiteral("selection")), &error);
        if (!selection) {
            PrintCommandError(error);
        } else {
            TdmLeden members;
            status = work(members, *selection);
        }
    }
    // Cleared before connection goes out of scope, so the default never refers to a destroyed
    // Connection.
    Connection::setDefault(nullptr);
    return status;
}

// On failure, each refused member is printed with its reason before the overall error; the success
// text is printed only when the result is ok.
int report(const BulkResult &result, const QString &text)
{
    if (!result.ok) {
        for (const RefusedMember &member : result.refused)
            PrintCommandError(member.name + QStringLiteral(": ") + member.reason);
        PrintCommandError(result.error);
        return 1;
    }
    PrintCommandLine(text);
    return 0;
}

} // namespace

int RunMarkCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Merkt de leden van een selectie; met --clear worden hun merktekens verwijderd."));
    const QCommandLineOption clear(QStringLiteral("clear"), QStringLiteral("Verwijder de merktekens."));
    // parse gives 0 to go on; a nonzero status ends the command, and help (-1) becomes exit status
    // 0.
    if (const int status = parse(parser, QStringLiteral("mark"), arguments,
                                 QStringLiteral("mark --selection SELECTIE [--clear]"), {clear}))
        return status < 0 ? 0 : status;
    return withSelection(parser, iniPath, [&](TdmLeden &members, const SelectionResult &selection) {
        // Without --clear, marks are added; MarkAction::Replace, which toggles, is not reachable
        // from the command line.
        const MarkAction action = parser.isSet(clear) ? MarkAction::Remove : MarkAction::Add;
        SilentProgress progress;
        const BulkResult result = MarkSelection(members, selection, action, &progress);
        // The count printed is result.processed, which MarkSelection counts as the records left in
        // the requested state.
        return report(result, MarkResultText(selection.description, action, result.processed));
    });
}

int RunCountCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Telt de leden van een selectie."));
    if (const int status =
            parse(parser, QStringLiteral("count"), arguments, QStringLiteral("count --selection SELECTIE"), {}))
        return status < 0 ? 0 : status;
    return withSelection(parser, iniPath, [&](TdmLeden &members, const SelectionResult &selection) {
        // Counting takes no progress and writes nothing; its count is the number of members in the
        // selection.
        const BulkResult result = CountSelection(members, selection);
        return report(result, CountResultText(selection.description, result.processed));
    });
}

int RunChangeCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Wijzigt een veld van alle leden van een selectie in een waarde (collectief wijzigen). "
                       "Alles of niets: weigert één lid, dan wordt niets gewijzigd."));
    const QCommandLineOption field(QStringLiteral("field"),
                                   QStringLiteral("Het veld (naam of omschrijving, zoals Categorie of BETAALWIJZE)."),
                                   QStringLiteral("veld"));
    const QCommandLineOption value(
        QStringLiteral("value"), QStringLiteral("De nieuwe waarde (datums als dd-mm-jjjj; leeg maakt het veld leeg)."),
        QStringLiteral("waarde"));
    const QCommandLineOption dryRun(QStringLiteral("dry-run"),
                                    QStringLiteral("Alles controleren en tellen, maar niets vastleggen."));
    const QString usage = QStringLiteral("change --selection SELECTIE --field VELD --value WAARDE [--dry-run]");
    if (const int status = parse(parser, QStringLiteral("change"), arguments, usage, {field, value, dryRun}))
        return status < 0 ? 0 : status;
    // parse only checks --selection, so --field and --value are checked here; an empty --value is
    // still accepted because it clears the field.
    if (!parser.isSet(field) || !parser.isSet(value)) {
        PrintCommandError(QStringLiteral("gebruik: quorix-cli ") + usage);
        return 2;
    }
    return withSelection(parser, iniPath, [&](TdmLeden &members, const SelectionResult &selection) {
        const CollectiveChangeOptions options{parser.value(field), parser.value(value), parser.isSet(dryRun)};
        QString error;
        // The field and value are checked before any member is walked; a refusal returns 1 without
        // a transaction. On success the message is printed ahead of the result.
        const std::optional<QString> message = CollectiveChangeMessage(members, options, &error);
        if (!message) {
            PrintCommandError(error);
            return 1;
        }
        SilentProgress progress;
        const BulkResult result = ChangeSelection(members, selection, options, &progress);
        QString text = *message + QStringLiteral("\n") + ChangeResultText(selection.description, result);
        // A dry run rolls back inside ChangeSelection, so the output says that nothing was stored.
        if (options.dryRun)
            text += QStringLiteral("\nProefdraaien: er is niets vastgelegd.");
        return report(result, text);
    });
}

int RunCancelCommand(const QStringList &arguments, const QString &iniPath)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Zegt de leden van een selectie op per een datum; met --history gaan de leden zonder "
                       "openstaand bedrag naar de historie. Weigert een lid, dan wordt niets gewijzigd."));
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("De opzegdatum (dd-mm-jjjj)."),
                                  QStringLiteral("datum"));
    const QCommandLineOption history(QStringLiteral("history"),
                                     QStringLiteral("Zet de leden zonder openstaand bedrag over naar de historie."));
    const QString usage = QStringLiteral("cancel --selection SELECTIE --date DD-MM-JJJJ [--history]");
    if (const int status = parse(parser, QStringLiteral("cancel"), arguments, usage, {date, history}))
        return status < 0 ? 0 : status;
    // The error message quotes the raw option value, while the date itself is later read from
    // dateText, as passed to CheckDate.
    QString dateText = parser.value(date);
    // A missing --date is a usage error and an invalid one gets its own message; both exit with 2
    // before the database is opened.
    if (!parser.isSet(date) || !CheckDate(dateText, false, true)) {
        PrintCommandError(parser.isSet(date)
                              ? QStringLiteral("%1 is geen geldige datum (dd-mm-jjjj).").arg(parser.value(date))
                              : QStringLiteral("gebruik: quorix-cli ") + usage);
        return 2;
    }
    return withSelection(parser, iniPath, [&](TdmLeden &members, const SelectionResult &selection) {
        CancelOptions options;
        options.date = DateFromText(dateText);
        options.toHistory = parser.isSet(history);
        SilentProgress progress;
        // goOnWithout is left empty, so if the save would refuse any member, CancelSelection
        // changes nothing and lists every refused member.
        const BulkResult result = CancelSelection(members, selection, options, &progress);
        return report(result, CancelResultText(selection.description, options, result));
    });
}
