#pragma once

#include "core/MenuBars.h"

#include <QMainWindow>
#include <functional>

class CommandManager;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class TProgressDlg;

// The main window: an MDI area behind a large display of the club's name and
// place, the menu built from the command bars, and an empty status bar.
// Closing it ends the program.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // Wires the main window's own commands (close, help, info, users, the
    // window commands) and builds the menu from the main bar.
    explicit TMainForm(CommandManager &commands, QWidget *parent = nullptr);
    ~TMainForm() override;

    // Rebuilds the menu from bar 0 (main window), 1 (member card) or 2 (member
    // card in history mode); any other number gives bar 0.
    void BuildMenu(int bar);
    MenuBarKind currentBar() const { return bar; }

    // Where the federation plug-in is looked for; the program's folder unless set.
    void setProgramFolder(const QString &folder) { programFolder = folder; }

    CommandManager &commands() const { return commandSet; }
    QMdiArea *mdiArea() const { return area; }
    QLabel *clubNameLabel() const { return JLVereniging; }
    QLabel *clubPlaceLabel() const { return JLPlaats; }
    TProgressDlg *progressDialog() const { return progress; }

    // While a window is locked to one member, the member card's menus are
    // disabled and its first menu offers only closing the window and ending
    // the program. Unlocking gives every command its usual state again.
    void LockMenusToOneMember(bool locked);

    // The window commands over the MDI windows that are shown and not minimised.
    void cascadeWindows();
    void tileSideBySide();
    void tileOneUnderOther();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *makeBannerLabel(const QString &name);
    void showClubData();
    void centreBanner();
    QList<QMdiSubWindow *> tiledWindows() const;
    using TileLayout = QList<QRect> (*)(const QRect &area, int count);
    void tile(TileLayout layout);
    // Closes every child window, last first; false when one stays open.
    bool closeChildWindows();

    CommandManager &commandSet;
    QMdiArea *area = nullptr;
    QLabel *JLVereniging = nullptr;
    QLabel *JLPlaats = nullptr;
    TProgressDlg *progress = nullptr;
    MenuBarKind bar = MenuBarKind::Main;
    QString programFolder;
    bool closingDown = false;
};

// The main window of the running program, while it exists.
TMainForm *MainForm();

// How a subsystem wires its commands into the running program: it gives the
// commands it owns their handlers, parenting its windows to the main window.
using CommandWiring = std::function<void(CommandManager &, TMainForm &)>;
