/*
 * Implements the main window and the process-wide pointer to it. The constructor builds the MDI
 * area, two banner labels on its viewport, the placement helper, the progress dialog and an
 * application-wide F1 shortcut. It then registers the window as the instance, wires the core
 * commands and builds the first menu bar. An event filter on the viewport recentres the banner on
 * each resize. Closing asks each child window to close, newest first, and only when all agree
 * shows the close-down notice and accepts.
 */
#include "MainForm.h"

#include "CoreCommands.h"
#include "FormPlace.h"
#include "Help.h"
#include "MenuBuilder.h"
#include "ProgressDlg.h"
#include "core/CommandManager.h"
#include "core/Formats.h"
#include "core/MenuBars.h"
#include "core/QrxSysteemVar.h"
#include "core/WindowLayout.h"
#include "shared/Prompter.h"
#include "shared/Version.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <algorithm>

namespace {

// Set at the end of construction, and cleared by the destructor only while it still points to that
// window.
TMainForm *instance = nullptr;

const QString closeDownMessage = QStringLiteral("Quorix wordt nu afgesloten.\n"
                                                "Maak regelmatig een backup van uw gegevens\n"
                                                "(en sla deze extern op).");

constexpr int bannerTop = 48;
constexpr int bannerGap = 16;

} // namespace

TMainForm *MainForm()
{
    return instance;
}

TMainForm::TMainForm(CommandManager &commands, QWidget *parent)
    : QMainWindow(parent)
    , commandSet(commands)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Quorix ") + ProgramVersion());
    ProgramFormats::Apply();

    area = new QMdiArea(this);
    area->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(area);
    // The filter receives the viewport's resize events, which keep the banner centred.
    area->viewport()->installEventFilter(this);
    // Activating another MDI window asks the command manager to update its states.
    connect(area, &QMdiArea::subWindowActivated, &commandSet, &CommandManager::updateStates);

    JLVereniging = makeBannerLabel(QStringLiteral("JLVereniging"));
    JLPlaats = makeBannerLabel(QStringLiteral("JLPlaats"));
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));

    auto *placement = new TFormPlace(this);
    placement->setRemember(SysVars().GetBool(QStringLiteral("Diversen"), QStringLiteral("Ledenscherm"), false));

    commandSet.UpdateBookkeepingVisibility();
    progress = new TProgressDlg(this);
    progress->hide();

    // F1 anywhere in the program: the guide at the chapter of what has the focus.
    auto *help = new QShortcut(QKeySequence::HelpContents, this);
    help->setContext(Qt::ApplicationShortcut);
    connect(help, &QShortcut::activated, this, [this] { OpenContextHelp(QApplication::focusWidget(), programFolder); });

    showClubData();
    // The instance is set before wiring and menu building, so MainForm() already returns this
    // window while those run.
    instance = this;
    WireCoreCommands(commandSet, *this);
    BuildMenu(0);
}

TMainForm::~TMainForm()
{
    if (instance == this)
        instance = nullptr;
}

QLabel *TMainForm::makeBannerLabel(const QString &name)
{
    auto *label = new QLabel(area->viewport());
    label->setObjectName(name);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(61);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::darkGray); // #808080, darker than the workspace
    label->setPalette(palette);
    auto *shadow = new QGraphicsDropShadowEffect(label);
    shadow->setColor(Qt::white);
    shadow->setOffset(2, 2);
    shadow->setBlurRadius(0);
    label->setGraphicsEffect(shadow);
    // The labels ignore the mouse and are lowered beneath the viewport's other children, including
    // the MDI windows, so they neither take clicks nor cover a window.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->lower();
    return label;
}

void TMainForm::showClubData()
{
    const QString name = SysVars().GetClubData(TQrxSysteemVar::ClubItem::Name);
    const QString place = SysVars().GetClubData(TQrxSysteemVar::ClubItem::Place);
    JLVereniging->setText(name);
    JLPlaats->setText(place);
    for (QLabel *label : {JLVereniging, JLPlaats})
        label->adjustSize();
    // Heights are known after adjustSize, so the place sits one name-label height plus the gap
    // lower: a 70-pixel name label puts it at 48 + 70 + 16 = 134.
    JLVereniging->move(JLVereniging->x(), bannerTop);
    JLPlaats->move(JLPlaats->x(), bannerTop + JLVereniging->height() + bannerGap);
    centreBanner();
    // Lists and forms read them from the settings store.
    SysVars().SetClubData(TQrxSysteemVar::ClubItem::Name, name);
    SysVars().SetClubData(TQrxSysteemVar::ClubItem::Place, place);
}

void TMainForm::centreBanner()
{
    const int clientWidth = area->viewport()->width();
    for (QLabel *label : {JLVereniging, JLPlaats})
        label->move(CentredBannerLeft(clientWidth, label->width()), label->y());
    area->viewport()->update();
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == area->viewport() && event->type() == QEvent::Resize)
        centreBanner();
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::BuildMenu(int barIndex)
{
    // The bar is stored before building, so LockMenusToOneMember later works on the bar now shown.
    bar = barIndex == 1 ? MenuBarKind::MemberCard : barIndex == 2 ? MenuBarKind::MemberHistory : MenuBarKind::Main;
    ::BuildMenu(menuBar(), commandSet, bar, programFolder);
}

void TMainForm::LockMenusToOneMember(bool locked)
{
    // An empty set lifts any suspension when unlocking.
    commandSet.setSuspended(locked ? CommandsLockedToOneMember(bar) : QSet<QString>());
    for (QAction *menu : menuBar()->actions())
        if (IsMenuLockedToOneMember(menu->text()))
            menu->setEnabled(!locked);
}

QList<QMdiSubWindow *> TMainForm::tiledWindows() const
{
    QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    // Hidden and minimised windows are dropped, so the tile layouts divide the viewport among the
    // windows in view.
    windows.removeIf([](const QMdiSubWindow *window) { return !window->isVisible() || window->isMinimized(); });
    return windows;
}

void TMainForm::cascadeWindows()
{
    area->cascadeSubWindows();
}

void TMainForm::tileSideBySide()
{
    tile(SideBySide);
}

void TMainForm::tileOneUnderOther()
{
    tile(OneUnderOther);
}

void TMainForm::tile(TileLayout layout)
{
    const QList<QMdiSubWindow *> windows = tiledWindows();
    // The layout is asked for windows.size() places, and the loop indexes places[i] on the
    // assumption that it returns that many.
    const QList<QRect> places = layout(area->viewport()->rect(), int(windows.size()));
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // showNormal comes first so that a maximised window takes the given geometry instead of
        // staying full size.
        windows[i]->showNormal();
        windows[i]->setGeometry(places[i]);
    }
}

bool TMainForm::closeChildWindows()
{
    QList<QMdiSubWindow *> windows = area->subWindowList(QMdiArea::CreationOrder);
    // Reversing the creation order closes the newest window first.
    std::reverse(windows.begin(), windows.end());
    // Each window is asked, so that one with unsaved work can save it or
    // keep the program open.
    for (QMdiSubWindow *window : windows) {
        // The QPointer becomes null if closing deleted the window. A deleted window therefore
        // counts as closed, and only a live window that refused stops the loop.
        QPointer<QMdiSubWindow> guarded(window);
        if (!window->close() && guarded)
            return false;
        // A window that closed without deleting itself is deleted here; if it is already gone, the
        // pointer is null and deleting it does nothing.
        delete guarded.data();
    }
    return true;
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Once closingDown is set, a later close event is accepted at once, without asking the windows
    // again or repeating the notice.
    if (!closingDown) {
        if (!closeChildWindows()) {
            event->ignore();
            return;
        }
        closingDown = true;
        Prompter::current().information(closeDownMessage);
    }
    event->accept();
}
