#pragma once

#include <QList>
#include <QString>

// What a command does when it runs.
enum class CommandKind {
    Dialog,     // opens the dialog named in `opens` with `mode`
    Submenu,    // heads a submenu and does nothing itself; its right governs the submenu
    Task,       // work without a dialog of its own; `opens` names the work
    Window,     // opens, toggles or arranges MDI windows
    MemberCard, // acts on the open member card
    Federation, // the federation exchange and its plug-in
    Help,       // opens the user guide
    Program,    // closes the program
    Unused,     // in no menu and does nothing
};

// One command of the program: the single description from which its action,
// its state and its menu entries are made. Subsystems wire their command by
// giving a handler for `name` to the CommandManager; a command without one
// stays in the menus, disabled.
struct CommandInfo
{
    QString name;
    QString caption;
    QString category;    // also the name of the right that enables it
    int helpContext = 0; // 0: none
    CommandKind kind = CommandKind::Dialog;
    QString opens; // the dialog class, or the work done
    int mode = -1; // the dialog's opening variant; the sort order of the sort commands; -1: none
    QString shortcut;
    QString hint;
    bool alwaysEnabled = false;    // whatever the user's rights
    bool needsBookkeeping = false; // shown only with "Basis"/"Boekhouding"
    bool needsVat = false;         // shown only with "Basis"/"BTW"
    bool needsKolibri = false;     // shown only with [Bond] Kolibri
    int radioGroup = 0;            // checkable, one checked per group; 0: not checkable
};

// Every command, in the order of the menus.
const QList<CommandInfo> &CommandTable();

// The command of that name, or nullptr.
const CommandInfo *FindCommand(const QString &name);
