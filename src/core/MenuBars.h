#pragma once

#include <QList>
#include <QSet>
#include <QString>

// The menus are not designed as menus: each of the three bars is a tree of
// items, built into the main window's menu bar when the active window changes.
enum class MenuBarKind { Main = 0, MemberCard = 1, MemberHistory = 2 };

struct MenuItem
{
    // Some items only appear with a setting on, whatever their command says.
    enum class Rule {
        None,
        Kolibri,    // the federation exchange submenu: [Bond] Kolibri
        Federation, // the member card's federation menu: named after [Bond] BondsNaam, its plug-in present
    };

    QString caption; // "-" for a separator; may differ from the command's caption
    QString command; // the command it runs or, for a submenu, the command whose right governs it; may be empty
    QList<MenuItem> children;
    bool visible = true; // an item without it is never built
    Rule rule = Rule::None;

    bool isSeparator() const { return caption == QLatin1String("-"); }
};

// The top-level items of a bar, in order.
const QList<MenuItem> &MenuBarItems(MenuBarKind bar);

// While a window is locked to one member: whether a top-level menu of the
// member card's bars is switched off as a whole ("Lidkaart", "Opties",
// "Afdrukken", "Nota's", "Venster"; the caption may hold its "&"), and the
// commands of the bar switched off with them, which are also those of its
// first menu except closing the window and ending the program.
bool IsMenuLockedToOneMember(const QString &caption);
QSet<QString> CommandsLockedToOneMember(MenuBarKind bar);
