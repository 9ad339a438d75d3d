#include "ExportCommands.h"

#include "ChangedRecordsPages.h"
#include "ExportPage.h"

#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/DmSysteem.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "core/ui/ProgressDlg.h"
#include "export/MemberExport.h"
#include "members/DmLeden.h"
#include "members/ui/BeheerGewijzigdeRecords.h"
#include "shared/Messages.h"

#include <QApplication>

namespace {

void exportMembers(TMainForm &mainForm)
{
    TdmLeden *members = dmLeden();
    if (!members)
        return;
    TUserDlg dialog(&mainForm);
    auto *page = dialog.addPage<TExportPage>();
    if (!dialog.execPage(page, QStringLiteral("Exporteren leden")))
        return;
    MemberExportOptions options;
    options.fileName = page->fileName();
    options.format = page->format();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportResult result = ExportMembers(*members, options, mainForm.progressDialog());
    QApplication::restoreOverrideCursor();
    if (!result.ok()) {
        ShowInformation(QStringLiteral("Fout"), result.error);
        return;
    }
    QString text = QStringLiteral("Aantal verwerkte records: %1").arg(result.rows);
    for (const QString &warning : result.warnings)
        text += u'\n' + warning;
    ShowInformation(QStringLiteral("Info"), text);
}

} // namespace

void WireExportCommands(CommandManager &commands, TMainForm &mainForm)
{
    commands.setHandler(QStringLiteral("ActExporteren"), [&mainForm](const CommandInfo &) { exportMembers(mainForm); });
    commands.setHandler(QStringLiteral("ActGewijzigdeRecords"), [&mainForm](const CommandInfo &command) {
        TdmLeden *members = dmLeden();
        TdmSysteem *systeem = dmSysteem();
        if (!members || !systeem)
            return;
        TfrmBeheerGewijzigdeRecords dialog(*members, &mainForm);
        dialog.setFileCommands(
            [&] { WriteChangedRecordsCommand(*members, systeem->Selectie, &dialog, mainForm.progressDialog()); },
            [&] { ReadChangedRecordsCommand(*members, &dialog, mainForm.progressDialog()); });
        ExecCommandDialog(dialog, command);
    });
}
