/*
 * Starts the desktop program. It reads an INI file path and an unattended switch from the command
 * line, then passes RunProgram the start options, two factories for the data modules and the
 * wiring functions of every command group. RunProgram's return value becomes the process exit
 * status.
 */
#include "bookkeeping/DmBoekhouding.h"
#include "bookkeeping/ui/BookkeepingCommands.h"
#include "bookkeeping/ui/YearEndCommands.h"
#include "core/ui/Startup.h"
#include "creditors/ui/CreditorCommands.h"
#include "export/ui/ExportCommands.h"
#include "invoicing/ui/InvoicingCommands.h"
#include "invoicing/ui/PaymentCommands.h"
#include "kolibrilink/ui/FederationLinkCommands.h"
#include "members/DmLeden.h"
#include "members/ui/CodeCommands.h"
#include "members/ui/MemberCommands.h"
#include "printing/ui/PrintCommands.h"
#include "reports/ui/ReportCommands.h"
#include "selections/ui/SelectionCommands.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char *argv[])
{
    BlockTerminationSignals();
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorix, ledenadministratie voor sportverenigingen"));
    parser.addHelpOption();
    const QCommandLineOption ini(QStringLiteral("ini"), QStringLiteral("Het INI-bestand met de instellingen."),
                                 QStringLiteral("bestand"));
    const QCommandLineOption unattended(QStringLiteral("unattended"),
                                        QStringLiteral("Meldingen naar standaardfout, vragen beantwoord met Nee."));
    parser.addOption(ini);
    parser.addOption(unattended);
    // QCommandLineParser::process prints the help and exits on --help, and prints an error and
    // exits on an unknown option, so the lines below run only with a valid command line.
    parser.process(app);

    StartOptions options;
    // Empty when --ini is not given.
    options.iniPath = parser.value(ini);
    options.unattended = parser.isSet(unattended);
    // Factories rather than ready objects, so RunProgram decides when the data modules are
    // created. Each lambda hands its module over as a QObject owned by a unique_ptr.
    options.dataModules = {[] { return std::unique_ptr<QObject>(std::make_unique<TdmLeden>()); },
                           [] { return std::unique_ptr<QObject>(std::make_unique<TdmBoekhouding>()); }};
    // Each Wire function is passed in the order listed here.
    return RunProgram(options,
                      {WireMemberCommands, WireCodeCommands, WireSelectionCommands, WireReportCommands,
                       WireBookkeepingCommands, WireExportCommands, WirePrintCommands, WireFederationLinkCommands,
                       WireInvoicingCommands, WirePaymentCommands, WireYearEndCommands, WireCreditorCommands});
}
