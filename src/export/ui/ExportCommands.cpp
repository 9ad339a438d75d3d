/*
 * Registers handlers for the export commands. Member export runs an export page and reports the
 * row count with warnings. Each bookkeeping export reuses one handler, parameterised by its kind,
 * and the journal export asks a date and account range first, in the same dialog. The
 * changed-records command opens the management dialog and hands it write and read callbacks bound
 * to the member data module.
 */
#include "ExportCommands.h"

#include "ChangedRecordsPages.h"
#include "ExportPage.h"

#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/DmSysteem.h"
#include "core/QrxSysteemVar.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "core/ui/ProgressDlg.h"
#include "export/BookkeepingExport.h"
#include "export/MemberExport.h"
#include "members/DmLeden.h"
#include "members/ui/BeheerGewijzigdeRecords.h"
#include "shared/Connection.h"
#include "shared/Messages.h"

#include <QApplication>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

void exportMembers(TMainForm &mainForm)
{
    // Does nothing when there is no member data module.
    TdmLeden *members = dmLeden();
    if (!members)
        return;
    TUserDlg dialog(&mainForm);
    auto *page = dialog.addPage<TExportPage>();
    if (!dialog.execPage(page, QStringLiteral("Exporteren leden")))
        return;
    // Only the file name and format are set; the definition stays empty and there is no selection,
    // so the defaults described for MemberExportOptions apply.
    MemberExportOptions options;
    options.fileName = page->fileName();
    options.format = page->format();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportResult result = ExportMembers(*members, options, mainForm.progressDialog());
    // The cursor is restored before any message is shown.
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

// The period and account range of the journal export.
class TJournalRangePage : public TUserDlgPage
{
public:
    explicit TJournalRangePage(QWidget *parent = nullptr)
        : TUserDlgPage(QStringLiteral("Exporteren van grootboekmutaties"), 637, parent)
    {
        // Defaults: the first of January of the current year up to today, and every account from 0
        // to 999999.
        const QDate today = QDate::currentDate();
        edtVan = new QDateEdit(QDate(today.year(), 1, 1), this);
        edtTm = new QDateEdit(today, this);
        for (QDateEdit *edit : {edtVan, edtTm}) {
            edit->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
            edit->setCalendarPopup(true);
        }
        spnVan = new QSpinBox(this);
        spnTm = new QSpinBox(this);
        for (QSpinBox *spin : {spnVan, spnTm})
            spin->setRange(0, 999999);
        spnTm->setValue(999999);
        auto *form = new QFormLayout(this);
        const auto range = [this](QWidget *from, QWidget *to) {
            auto *row = new QHBoxLayout;
            row->addWidget(from);
            row->addWidget(new QLabel(QStringLiteral("t/m"), this));
            row->addWidget(to);
            return row;
        };
        form->addRow(QStringLiteral("Datum van"), range(edtVan, edtTm));
        form->addRow(QStringLiteral("Reknr van"), range(spnVan, spnTm));
    }

    // Only the dates are checked; the account numbers are passed as entered.
    bool acceptPage() override
    {
        if (edtVan->date() > edtTm->date()) {
            ShowStoredMessage(QStringLiteral("De begindatum ligt na de einddatum."));
            return false;
        }
        return true;
    }

    QDateEdit *edtVan = nullptr;
    QDateEdit *edtTm = nullptr;
    QSpinBox *spnVan = nullptr;
    QSpinBox *spnTm = nullptr;
};

void exportBookkeeping(TMainForm &mainForm, BookkeepingExport which)
{
    Connection *connection = Connection::defaultConnection();
    if (!connection)
        return;
    TUserDlg dialog(&mainForm);
    BookkeepingExportOptions options;
    // Taken from the system variable Basis/BalansAfdruk for every kind of bookkeeping export.
    options.onlyUsedAccounts = SysVars().GetBool(QStringLiteral("Basis"), QStringLiteral("BalansAfdruk"), false);
    // Only the journal asks its range, on a page shown before the export page; a cancel there ends
    // the command.
    if (which == BookkeepingExport::Journal) {
        auto *range = dialog.addPage<TJournalRangePage>();
        if (!dialog.execPage(range))
            return;
        options.from = range->edtVan->date();
        options.to = range->edtTm->date();
        options.fromAccount = range->spnVan->value();
        options.toAccount = range->spnTm->value();
    }
    auto *page = dialog.addPage<TExportPage>();
    const QString caption = QStringLiteral("Exporteren van ") + BookkeepingExportTitle(which);
    if (!dialog.execPage(page, caption))
        return;
    options.fileName = page->fileName();
    options.format = page->format();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ExportResult result = ExportBookkeeping(*connection, which, options, mainForm.progressDialog());
    QApplication::restoreOverrideCursor();
    // A negative row count means failure. With a count of zero or more, any error text is shown as
    // a note under the success message.
    if (result.rows < 0) {
        // The writer says nothing itself of a failure: say it here.
        ShowError(QStringLiteral("Het exporteren is mislukt.\n") + result.error);
        return;
    }
    QString text = caption + QStringLiteral(" naar\n\r") + options.fileName +
                   QStringLiteral("\n\rAantal geëxporteerde records: ") + QString::number(result.rows);
    if (!result.error.isEmpty())
        text += u'\n' + result.error;
    ShowInformation(caption, text);
}

} // namespace

// mainForm is captured by reference in every handler, so it must outlive the command manager's use
// of them.
void WireExportCommands(CommandManager &commands, TMainForm &mainForm)
{
    commands.setHandler(QStringLiteral("ActExporteren"), [&mainForm](const CommandInfo &) { exportMembers(mainForm); });
    const QList<QPair<const char *, BookkeepingExport>> bookkeeping{
        {"actExportBalans", BookkeepingExport::Balance},
        {"actExportVerliesWinst", BookkeepingExport::ProfitAndLoss},
        {"actExportGrootboekmutaties", BookkeepingExport::Journal},
        {"actExportSaldilijst", BookkeepingExport::Saldi},
        {"actExportVastegegevens", BookkeepingExport::FixedLedgerData},
        {"actExportAfschrijvingen", BookkeepingExport::Depreciation},
        {"actExportCrediteuren", BookkeepingExport::Creditors}};
    // Each bookkeeping handler captures its own kind by value.
    for (const auto &[name, which] : bookkeeping)
        commands.setHandler(QString::fromLatin1(name),
                            [&mainForm, which](const CommandInfo &) { exportBookkeeping(mainForm, which); });
    // Both callbacks capture members, systeem and the dialog by reference. They are valid only
    // while ExecCommandDialog runs the local dialog. The write callback passes systeem->Selectie
    // as the selection dataset.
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
