/*
 * Sets handlers for the print commands. UseChosenPrinterPages is called first. Each table command
 * that opens TPrintDlg with mode 0 or 1 runs that dialog in its mode. Each bookkeeping report
 * command runs the report dialog with a fixed list of reports, and actInstPrinter runs the printer
 * choice dialog.
 */
#include "PrintCommands.h"

#include "PrintDlg.h"
#include "ReportPrintDlg.h"

#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "members/DmLeden.h"

namespace {

void wireReport(CommandManager &commands, TMainForm &mainForm, const QString &name,
                const QList<BookkeepingReport> &reports)
{
    // reports is captured by value, so the handler keeps its own copy after wireReport returns;
    // mainForm is captured by reference and must outlive the commands.
    commands.setHandler(name, [&mainForm, reports](const CommandInfo &command) {
        TReportPrintDlg dialog(reports, &mainForm);
        ExecCommandDialog(dialog, command);
    });
}

} // namespace

void WirePrintCommands(CommandManager &commands, TMainForm &mainForm)
{
    UseChosenPrinterPages();
    for (const CommandInfo &command : CommandTable()) {
        // Modes outside 0 and 1 are skipped, since TPrintDlg::Mode has only MemberList (0) and
        // Labels (1).
        if (command.opens != QLatin1String("TPrintDlg") || command.mode < 0 || command.mode > 1)
            continue;
        commands.setHandler(command.name, [&mainForm](const CommandInfo &chosen) {
            // The label of the member on the card.
            qint64 memberId = 0;
            // Only for the current-card label: the member comes from the open MutatieLeden record.
            // With no data module or a closed dataset, memberId stays 0, which the dialog treats
            // as no single member.
            if (chosen.name == QLatin1String("actEtiketHuidigeLidkaart"))
                if (TdmLeden *members = dmLeden(); members && members->MutatieLeden.isOpen())
                    memberId = members->MutatieLeden.value(QStringLiteral("RECORD_ID")).toLongLong();
            TPrintDlg dialog(TPrintDlg::Mode(chosen.mode), &mainForm, memberId);
            ExecCommandDialog(dialog, chosen);
        });
    }
    wireReport(commands, mainForm, QStringLiteral("CreateAfdrukkenBalansVerliesWinst"),
               {BookkeepingReport::Balance, BookkeepingReport::ProfitAndLoss});
    wireReport(commands, mainForm, QStringLiteral("CreateAfdrukkenGrootboekmutaties"), {BookkeepingReport::Journal});
    wireReport(commands, mainForm, QStringLiteral("CreateAfdrukkenSaldilijst"), {BookkeepingReport::SaldiList});
    wireReport(commands, mainForm, QStringLiteral("CreateAfdrukkenBTWOverzicht"), {BookkeepingReport::VatOverview});
    wireReport(commands, mainForm, QStringLiteral("CreateAfdrukkenVastegegevens"),
               {BookkeepingReport::FixedLedgerData});
    wireReport(commands, mainForm, QStringLiteral("CreateAfdrukkenAfschrijvingen"), {BookkeepingReport::Depreciation});
    wireReport(commands, mainForm, QStringLiteral("CreateAfdrukkenCrediteurenlijst"), {BookkeepingReport::Creditors});
    wireReport(commands, mainForm, QStringLiteral("actContributiebedragen"), {BookkeepingReport::ContributionAmounts});
    commands.setHandler(QStringLiteral("actInstPrinter"), [&mainForm](const CommandInfo &command) {
        TPrinterChoiceDlg dialog(&mainForm);
        ExecCommandDialog(dialog, command);
    });
}
