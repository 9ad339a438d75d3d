/*
 * Keeps one QAction per command table entry and sets each one's enabled, visible and hint state
 * from the user's rights, the feature switches, the suspended names and whether the command has a
 * handler. Actions start disabled and stay so until the first updateStates, which setSuspended,
 * the two visibility updates and every command run also call; each of these reads the switches
 * once before applying. A triggered action runs its handler through run(), which refreshes all
 * states and then emits commandFinished. The manager built last is the one commandManager()
 * returns.
 */
#include "CommandManager.h"

#include "QrxSysteemVar.h"
#include "shared/IniSettings.h"
#include "shared/Prompter.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <exception>

namespace {

// Set by the newest constructor and cleared only by that same object's destructor, so destroying
// an older manager leaves it alone.
CommandManager *instance = nullptr;

const QString basis = QStringLiteral("Basis");

} // namespace

CommandManager::CommandManager(RightCheck hasRight, QObject *parent)
    : QObject(parent)
    , hasRight(std::move(hasRight))
{
    setObjectName(QStringLiteral("amMain"));
    for (const CommandInfo &info : CommandTable())
        createAction(info);
    instance = this;
}

CommandManager::~CommandManager()
{
    if (instance == this)
        instance = nullptr;
}

CommandManager *commandManager()
{
    return instance;
}

void CommandManager::createAction(const CommandInfo &info)
{
    auto *action = new QAction(info.caption, this);
    action->setObjectName(info.name);
    if (!info.shortcut.isEmpty())
        action->setShortcut(QKeySequence(info.shortcut));
    if (info.radioGroup != 0) {
        // Reference into the hash: the first action of a group number creates the group and later
        // ones join it; a QActionGroup is exclusive by default, so one checked action unchecks the
        // others.
        QActionGroup *&group = radioGroups[info.radioGroup];
        if (!group)
            group = new QActionGroup(this);
        action->setCheckable(true);
        group->addAction(action);
    }
    // Disabled until the first update, which follows the login.
    action->setEnabled(false);
    action->setToolTip(ComesLaterHint);
    action->setStatusTip(ComesLaterHint);
    // The lambda keeps a reference to the table entry, which holds because CommandTable() returns
    // a static list that lives for the whole program.
    connect(action, &QAction::triggered, this, [this, &info] { run(info); });
    actions.insert(info.name, action);
}

QAction *CommandManager::action(const QString &name) const
{
    return actions.value(name, nullptr);
}

bool CommandManager::setHandler(const QString &name, Handler handler)
{
    QAction *target = action(name);
    if (!target || !handler)
        return false;
    // Replaces any earlier handler for the same name.
    handlers.insert(name, std::move(handler));
    // Before the first update the rights may not be known yet; it follows.
    if (switchesLoaded)
        applyState(*FindCommand(name), target);
    return true;
}

void CommandManager::execute(const QString &name)
{
    QAction *target = action(name);
    // A disabled or unknown command is ignored without a message.
    if (target && target->isEnabled())
        target->trigger();
}

void CommandManager::run(const CommandInfo &info)
{
    const auto handler = handlers.constFind(info.name);
    if (handler == handlers.constEnd())
        return;
    // A handler is free to replace itself, so run a copy.
    const Handler work = *handler;
    try {
        work(info);
    } catch (const std::exception &error) {
        // Nothing may escape into the event loop; the user sees what failed.
        Prompter::current().plain(QString::fromLocal8Bit(error.what()));
    }
    // Runs after the handler has returned or thrown a std::exception, so the states follow
    // whatever the command changed.
    updateStates();
    emit commandFinished(info.name);
}

void CommandManager::readBookkeepingSwitches()
{
    // The defaults passed here, true and false, are the same as those in Switches.
    switches.bookkeeping = SysVars().GetBool(basis, QStringLiteral("Boekhouding"), true);
    switches.vat = SysVars().GetBool(basis, QStringLiteral("BTW"), false);
}

void CommandManager::readFederationSwitch()
{
    switches.kolibri = Ini().bond.kolibri;
}

void CommandManager::loadSwitchesOnce()
{
    if (switchesLoaded)
        return;
    // Set before reading, so later calls return at once and the switches are read only on the
    // first call.
    switchesLoaded = true;
    readBookkeepingSwitches();
    readFederationSwitch();
}

bool CommandManager::isVisible(const CommandInfo &info) const
{
    return (!info.needsBookkeeping || switches.bookkeeping) && (!info.needsVat || switches.vat) &&
           (!info.needsKolibri || switches.kolibri);
}

void CommandManager::applyState(const CommandInfo &info, QAction *action)
{
    const bool runnable = info.kind == CommandKind::Submenu || handlers.contains(info.name);
    action->setToolTip(runnable ? info.hint : ComesLaterHint);
    action->setStatusTip(runnable ? info.hint : ComesLaterHint);
    // Example: a command with a handler whose category the user lacks keeps its own hint but stays
    // disabled, unless its entry is alwaysEnabled; a suspended command is disabled in every case.
    action->setEnabled(runnable && (info.alwaysEnabled || hasRight(info.category)) && !suspended.contains(info.name));
    // Visibility depends only on the switches, not on rights or handlers.
    action->setVisible(isVisible(info));
}

void CommandManager::updateStates()
{
    loadSwitchesOnce();
    for (const CommandInfo &info : CommandTable())
        applyState(info, actions.value(info.name));
}

void CommandManager::setSuspended(const QSet<QString> &names)
{
    suspended = names;
    updateStates();
}

void CommandManager::UpdateBookkeepingVisibility()
{
    loadSwitchesOnce();
    // loadSwitchesOnce comes first so that on a first call the federation switch is loaded as
    // well; the bookkeeping switches are then read again in any case.
    readBookkeepingSwitches();
    updateStates();
}

void CommandManager::UpdateFederationVisibility()
{
    loadSwitchesOnce();
    readFederationSwitch();
    updateStates();
}
