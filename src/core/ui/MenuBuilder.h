#pragma once

#include "core/MenuBars.h"

#include <QString>

class CommandManager;
class QMenuBar;

// Rebuilds menuBar from one of the three bars: the commands' states are
// brought up to date first; every item becomes a menu entry that follows its
// command (enabled, visible, checked, shortcut) and runs it, under the item's
// own caption; items whose flag is off are left out. The federation exchange
// submenu shows only with [Bond] Kolibri on; the member card's federation
// menu is captioned with [Bond] BondsNaam and shows only when that plug-in is
// in programFolder (the running program's when empty). Every menu brings the
// commands' states up to date again when it opens.
void BuildMenu(QMenuBar *menuBar, CommandManager &commands, MenuBarKind bar, const QString &programFolder = QString());
