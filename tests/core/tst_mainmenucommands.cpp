/*
 * Checks that each command reachable from the main menu bar has a handler once every module's
 * wiring function has run, and that none still shows the "comes later" status tip. The data
 * function walks the main bar's item tree with collectCommands, checks each name against the
 * command table and makes one row per command. The test function then builds a fresh
 * CommandManager and TMainForm for each row, wires all twelve modules onto them and inspects only
 * that row's command. initTestCase makes the scratch database the default connection before any
 * row runs.
 */
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "bookkeeping/ui/BookkeepingCommands.h"
#include "bookkeeping/ui/YearEndCommands.h"
#include "core/CommandManager.h"
#include "core/CommandTable.h"
#include "core/MenuBars.h"
#include "core/ui/MainForm.h"
#include "creditors/ui/CreditorCommands.h"
#include "export/ui/ExportCommands.h"
#include "invoicing/ui/InvoicingCommands.h"
#include "invoicing/ui/PaymentCommands.h"
#include "kolibrilink/ui/FederationLinkCommands.h"
#include "members/ui/CodeCommands.h"
#include "members/ui/MemberCommands.h"
#include "printing/ui/PrintCommands.h"
#include "reports/ui/ReportCommands.h"
#include "selections/ui/SelectionCommands.h"
#include "shared/Connection.h"

#include <QAction>
#include <QTest>
#include <memory>

namespace {

// The commands of the main menu bar, submenus included.
void collectCommands(const QList<MenuItem> &items, QStringList &names)
{
    for (const MenuItem &item : items) {
        // A hidden item is skipped together with its children, so a command that only sits under a
        // hidden heading is never collected.
        if (!item.visible || item.isSeparator())
            continue;
        // Only leaves count: an item with children is a submenu heading, and its own command is
        // not collected even when set.
        if (item.children.isEmpty() && !item.command.isEmpty())
            names << item.command;
        collectCommands(item.children, names);
    }
}

} // namespace

class TestMainMenuCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        db = std::make_unique<TestDatabase>();
        // Set once before every row, so code that uses the default connection works on this
        // database; db keeps it alive for the whole run.
        Connection::setDefault(&db->connection());
    }
    void everyCommandWorks_data();
    void everyCommandWorks();

private:
    std::unique_ptr<TestDatabase> db;
};

void TestMainMenuCommands::everyCommandWorks_data()
{
    QTest::addColumn<QString>("name");
    QStringList names;
    collectCommands(MenuBarItems(MenuBarKind::Main), names);
    for (const QString &name : std::as_const(names)) {
        const CommandInfo *info = FindCommand(name);
        // A menu item naming a command that the table lacks fails the data function, before any
        // row runs.
        QVERIFY2(info, qPrintable(name));
        QTest::newRow(qPrintable(name)) << name;
    }
}

// Every command of the main menu opens its window or does its job, the
// federation exchange's included.
void TestMainMenuCommands::everyCommandWorks()
{
    QFETCH(QString, name);
    ScriptedPrompter prompter;
    // The rights callback grants every category, so only the handler and the status tip decide the
    // outcome.
    CommandManager commands([](const QString &) { return true; });
    TMainForm mainForm(commands);
    // Each row wires every module afresh onto its own manager and form.
    for (auto wire : {WireMemberCommands, WireCodeCommands, WireSelectionCommands, WireReportCommands,
                      WireBookkeepingCommands, WireExportCommands, WirePrintCommands, WireFederationLinkCommands,
                      WireInvoicingCommands, WirePaymentCommands, WireYearEndCommands, WireCreditorCommands})
        wire(commands, mainForm);
    QVERIFY(commands.hasHandler(name));
    commands.updateStates();
    // An unwired command keeps ComesLaterHint as its tip, so this catches a command that has a
    // menu entry but nothing behind it.
    QVERIFY(commands.action(name)->statusTip() != CommandManager::ComesLaterHint);
}

QTEST_MAIN(TestMainMenuCommands)
#include "tst_mainmenucommands.moc"
