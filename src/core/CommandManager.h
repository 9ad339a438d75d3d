#pragma once

#include "CommandTable.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <functional>

class QAction;
class QActionGroup;

// The program's commands as actions: one QAction per entry of CommandTable(),
// its state kept current from the user's rights and the program's switches.
// A subsystem makes its command work by giving it a handler:
//
//     commands.setHandler("CreateGrootboekrekeningen", [&](const CommandInfo &command) {
//         TBoekhoudDlg dialog(mainWindow);
//         ExecCommandDialog(dialog, command);
//     });
//
// A command without a handler stays in the menus, disabled, with a hint that it
// comes later. Menus show the actions through proxies (MenuBuilder), so that
// an item may carry a caption of its own.
class CommandManager : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const CommandInfo &)>;
    using RightCheck = std::function<bool(const QString &category)>;

    static inline const QString ComesLaterHint = QStringLiteral("Deze functie komt in een volgende versie van Quorix.");

    // hasRight answers for a command category whether the user may use it;
    // it is asked on every update, so it must answer from memory.
    explicit CommandManager(RightCheck hasRight, QObject *parent = nullptr);
    ~CommandManager() override;

    QAction *action(const QString &name) const;
    // False for a name that is not in the command table.
    bool setHandler(const QString &name, Handler handler);
    bool hasHandler(const QString &name) const { return handlers.contains(name); }

    // Runs the command as its menu item would, when it is enabled.
    void execute(const QString &name);

    // Enabled and visible state of every command from the rights and the
    // switches; the switches are read the first time only.
    void updateStates();
    // Commands switched off whatever their rights say, until set again
    // (an empty set switches none off); the states are applied at once.
    void setSuspended(const QSet<QString> &names);
    // Reads "Basis"/"Boekhouding" and "Basis"/"BTW" again and applies them.
    void UpdateBookkeepingVisibility();
    // Reads [Bond] Kolibri again and applies it.
    void UpdateFederationVisibility();

    bool bookkeepingOn() const { return switches.bookkeeping; }
    bool vatOn() const { return switches.vat; }
    bool kolibriOn() const { return switches.kolibri; }

signals:
    // After a command's handler has returned.
    void commandFinished(const QString &name);

private:
    struct Switches
    {
        bool bookkeeping = true;
        bool vat = false;
        bool kolibri = false;
    };

    void createAction(const CommandInfo &info);
    void run(const CommandInfo &info);
    void applyState(const CommandInfo &info, QAction *action);
    bool isVisible(const CommandInfo &info) const;
    void loadSwitchesOnce();
    void readBookkeepingSwitches();
    void readFederationSwitch();

    RightCheck hasRight;
    QHash<QString, QAction *> actions;
    QHash<QString, Handler> handlers;
    QHash<int, QActionGroup *> radioGroups;
    Switches switches;
    bool switchesLoaded = false;
    QSet<QString> suspended;
};

// The command manager of the running program, while it exists.
CommandManager *commandManager();
