/*
 * Turns a bar's menu description into Qt menus on a menu bar. Each command item becomes a new
 * action that mirrors its command's state and triggers it. Each item with children becomes a
 * submenu that refreshes command states before it shows. Items are hidden by their visible flag or
 * by rules tied to the Kolibri switch or a present federation plug-in. Every built object is
 * tagged, so the next build removes those and nothing else.
 */
#include "MenuBuilder.h"

#include "core/CommandManager.h"
#include "core/PluginFiles.h"
#include "shared/IniSettings.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {

// Marks what BuildMenu made, so that the next build removes exactly that.
const char *const builtByMenuBuilder = "quorixBuiltMenu";

// Filled once per build: the manager, plus the switch and federation facts that applyRule reads.
struct BuildContext
{
    CommandManager &commands;
    bool kolibri = false;
    QString federationName;
    bool federationPresent = false;
};

void copyState(QAction *proxy, const QAction *command)
{
    proxy->setEnabled(command->isEnabled());
    proxy->setVisible(command->isVisible());
    proxy->setCheckable(command->isCheckable());
    proxy->setChecked(command->isChecked());
    proxy->setShortcut(command->shortcut());
    proxy->setToolTip(command->toolTip());
    proxy->setStatusTip(command->statusTip());
}

// The entry follows the command's state from now on.
void follow(QAction *entry, QAction *command)
{
    copyState(entry, command);
    // The entry is the context object, so this connection ends when the entry is deleted at the
    // next build.
    QObject::connect(command, &QAction::changed, entry, [entry, command] { copyState(entry, command); });
}

QAction *commandEntry(const MenuItem &item, BuildContext &context, QObject *parent)
{
    auto *entry = new QAction(item.caption, parent);
    entry->setProperty(builtByMenuBuilder, true);
    QAction *command = context.commands.action(item.command);
    // An item that names no known command still appears, but disabled.
    if (!command) {
        entry->setEnabled(false);
        return entry;
    }
    follow(entry, command);
    QPointer<QAction> guardedEntry(entry);
    // The guard covers the case where the entry has been deleted while its command ran.
    QObject::connect(entry, &QAction::triggered, command, [guardedEntry, command] {
        command->trigger();
        // A checked radio entry clicked again must show its command's state.
        if (guardedEntry)
            copyState(guardedEntry, command);
    });
    return entry;
}

void applyRule(const MenuItem &item, QAction *entry, const BuildContext &context)
{
    switch (item.rule) {
    case MenuItem::Rule::None:
        break;
    case MenuItem::Rule::Kolibri:
        entry->setVisible(context.kolibri);
        break;
    case MenuItem::Rule::Federation:
        // Without the plug-in, the entry keeps its caption but is hidden and disabled; with it,
        // the entry takes the federation's name.
        if (context.federationPresent)
            entry->setText(context.federationName);
        entry->setVisible(context.federationPresent);
        entry->setEnabled(context.federationPresent);
        break;
    }
}

void addItems(QMenu *menu, const QList<MenuItem> &items, BuildContext &context);

QMenu *submenu(const MenuItem &item, BuildContext &context, QWidget *parent)
{
    auto *menu = new QMenu(item.caption, parent);
    menu->setProperty(builtByMenuBuilder, true);
    menu->setToolTipsVisible(true);
    // Each time the menu opens, command states are refreshed first, so the followed entries show
    // current states.
    QObject::connect(menu, &QMenu::aboutToShow, &context.commands, &CommandManager::updateStates);
    if (QAction *command = context.commands.action(item.command))
        follow(menu->menuAction(), command);
    applyRule(item, menu->menuAction(), context);
    addItems(menu, item.children, context);
    return menu;
}

void addItems(QMenu *menu, const QList<MenuItem> &items, BuildContext &context)
{
    for (const MenuItem &item : items) {
        // An invisible item is skipped together with all its children.
        if (!item.visible)
            continue;
        if (item.isSeparator())
            menu->addSeparator();
        else if (!item.children.isEmpty())
            menu->addMenu(submenu(item, context, menu));
        else
            menu->addAction(commandEntry(item, context, menu));
    }
}

// Entries are removed at once and deleted later: the command that rebuilds
// the menu may be running from one of them.
void clearBuiltMenu(QMenuBar *menuBar)
{
    menuBar->clear();
    const QList<QObject *> children = menuBar->children();
    for (QObject *child : children) {
        // Only objects tagged during a build are deleted, so the bar's other children survive.
        if (child->property(builtByMenuBuilder).toBool())
            child->deleteLater();
    }
}

} // namespace

void BuildMenu(QMenuBar *menuBar, CommandManager &commands, MenuBarKind bar, const QString &programFolder)
{
    clearBuiltMenu(menuBar);
    // States are updated before building, so each new entry copies a current state.
    commands.updateStates();

    const QString federationName = Ini().bond.bondsNaam.trimmed();
    // The federation name is trimmed once and used both to look for the plug-in and as the entry's
    // caption.
    BuildContext context{commands, commands.kolibriOn(), federationName, PluginPresent(federationName, programFolder)};

    for (const MenuItem &item : MenuBarItems(bar)) {
        if (!item.visible)
            continue;
        // A top-level item without children goes onto the bar as a plain command entry.
        if (item.children.isEmpty()) {
            menuBar->addAction(commandEntry(item, context, menuBar));
            continue;
        }
        QMenu *menu = submenu(item, context, menuBar);
        menuBar->addMenu(menu);
    }
}
