/*
 * Connects the creditor menu commands to their dialogs and installs the print hooks those dialogs
 * call. Both print helpers follow one path. A TListPrintDlg asks for destination, cells and
 * orientation, and the caller's make callback builds a ListPrint from those options. The job then
 * goes to ExecutePrintJob, or the returned error is shown. WireCreditorCommands has to run before
 * the open-invoices dialog prints, because until then its printer() hook is empty and its print
 * requests do nothing.
 */
#include "CreditorCommands.h"

#include "CreditDlg.h"
#include "ListPrintDlg.h"
#include "OpenFactDlg.h"

#include "bookkeeping/ui/ConsistentieDlg.h"
#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/ui/CommandDialog.h"
#include "core/ui/MainForm.h"
#include "creditors/CreditorLists.h"
#include "printing/ui/PrintOutput.h"
#include "shared/IniSettings.h"
#include "shared/Messages.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

// Asks the options and prints what make builds with them.
template <class Make> void printList(QWidget *parent, const QString &caption, bool landscape, Make make)
{
    TListPrintDlg dialog(caption, landscape, parent);
    // Cancelling the options dialog ends here, before any list is built.
    if (dialog.exec() != QDialog::Accepted)
        return;
    ListJobOptions options;
    options.clubName = Ini().vereniging.verenigingsNaam;
    options.withCells = dialog.chkVakjes->isChecked();
    options.landscape = dialog.chkLandscape->isChecked();
    QString error;
    // A null result means make could not build the list, and error then holds the message to show.
    const std::unique_ptr<ListPrint> print = make(options, &error);
    if (!print) {
        ShowError(error);
        return;
    }
    // The combo's index is cast straight to PrintDestination, so the order of
    // PrintDestinationTexts decides which destination each choice means.
    ExecutePrintJob(*print->job, PrintDestination(dialog.cmbUitvoer->currentIndex()), parent);
}

void printPurchaseInvoices(QWidget *parent, int mode, const QList<PurchaseInvoice> &invoices,
                           const QStringList &headerLines)
{
    // Mode 0 gets its own caption for the marked open invoices. Any other mode, such as 2, is
    // captioned from PurchaseInvoiceListName(mode) in lower case.
    const QString caption = mode == 0 ? QStringLiteral("Afdrukken van de gemerkte openstaande facturen")
                                      : QStringLiteral("Afdrukken van ") + PurchaseInvoiceListName(mode).toLower();
    // The lambda takes options by value, so the header lines are added to its own copy before the
    // list is built.
    printList(parent, caption, false, [&](ListJobOptions options, QString *error) {
        for (const QString &line : headerLines)
            options.headerLines << line;
        return PurchaseInvoiceList(*Connection::defaultConnection(), mode, invoices, options, error);
    });
}

void printConsistency(QWidget *parent, const QList<ConsistencyRow> &rows)
{
    printList(parent, QStringLiteral("Afdrukken van consistentiefouten"), true,
              [&](ListJobOptions options, QString *error) {
                  options.selectionText = QStringLiteral("Rekeningen waarin fouten zijn gevonden");
                  return ConsistencyList(*Connection::defaultConnection(), rows, options, error);
              });
}

} // namespace

void WireCreditorCommands(CommandManager &commands, TMainForm &mainForm)
{
    // Assigns the static hooks shared by every dialog of these classes, so a later call replaces
    // them.
    TOpenFactDlg::printer() = printPurchaseInvoices;
    TConsistentieDlg::printer() = printConsistency;
    // The handler keeps a reference to mainForm, so the main form must outlive the command
    // manager's handlers. Each invocation builds a fresh dialog on the stack.
    commands.setHandler(QStringLiteral("CreateCredit"), [&mainForm](const CommandInfo &command) {
        TCreditDlg dialog(&mainForm);
        ExecCommandDialog(dialog, command);
    });
    commands.setHandler(QStringLiteral("CreateOpenFact"), [&mainForm](const CommandInfo &command) {
        TOpenFactDlg dialog(&mainForm);
        ExecCommandDialog(dialog, command);
    });
}
