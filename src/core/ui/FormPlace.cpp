/*
 * Remembers where a window stood and restores it. TFormPlace watches its window's events; on the
 * first Show, or at once when the window is already visible, it schedules restore after a short
 * delay. Restore picks the MDI subwindow when the window sits in one, reads the saved numbers,
 * centres the window when they are missing or out of the area, and applies the geometry and then
 * the state. From then on moves, resizes and state changes of the placed widget update the noted
 * normal geometry and state, and the destructor writes those back to the placement file.
 * ResizeWithinScreen separately clamps a wanted size to the screen's available area.
 */
#include "FormPlace.h"

#include "shared/IniFile.h"
#include "shared/IniSettings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

// Long enough for the window to have settled after it was first shown.
constexpr int restoreDelayMs = 20;

// Key names within the window's section of the placement file.
const QString leftKey = QStringLiteral("left");
const QString topKey = QStringLiteral("top");
const QString widthKey = QStringLiteral("width");
const QString heightKey = QStringLiteral("height");
const QString stateKey = QStringLiteral("state");

// States that override the normal geometry: while any is set the geometry is not noted, and on
// restore these bits are cleared before the saved state is added.
constexpr Qt::WindowStates sizeStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

// The area a placement must lie in: the MDI area of a child window, else the screen.
QSize referenceSize(const QWidget *placed)
{
    // A subwindow not yet placed in an area falls back to the screen size.
    if (const auto *subWindow = qobject_cast<const QMdiSubWindow *>(placed)) {
        if (const QMdiArea *area = subWindow->mdiArea())
            return area->viewport()->size();
    }
    return placed->screen()->size();
}

Qt::WindowState stateFromText(const QString &text)
{
    // Matching ignores case; any other text, including "Normal" or a missing value, gives no
    // special state.
    const QString upper = text.toUpper();
    if (upper == QLatin1String("MINIMIZED"))
        return Qt::WindowMinimized;
    if (upper == QLatin1String("MAXIMIZED"))
        return Qt::WindowMaximized;
    return Qt::WindowNoState;
}

QString stateText(Qt::WindowStates state)
{
    // Minimized wins when both flags are set; full screen alone is saved as "Normal" and so comes
    // back as a normal window.
    if (state & Qt::WindowMinimized)
        return QStringLiteral("Minimized");
    if (state & Qt::WindowMaximized)
        return QStringLiteral("Maximized");
    return QStringLiteral("Normal");
}

// A saved number; the current value when the text is no whole number, the
// value for a missing key when there is none.
int savedNumber(const IniFile &file, const QString &section, const QString &key, int current, int missing)
{
    // For example, with a 1024 wide area a missing "left" gives 1025, which lies outside the area
    // and makes restore centre the window.
    return file.hasKey(section, key) ? file.intValue(section, key, current) : missing;
}

} // namespace

TFormPlace::TFormPlace(QWidget *window)
    : QObject(window)
    , window(window)
{
    // The filter is installed before the visibility check so that any later Show is seen.
    window->installEventFilter(this);
    if (window->isVisible()) {
        // A window that is already visible gets no further first Show, so restore is scheduled
        // here, and restoreStarted stops the filter from scheduling it again.
        restoreStarted = true;
        QTimer::singleShot(restoreDelayMs, this, &TFormPlace::restore);
    }
}

TFormPlace::~TFormPlace()
{
    // Saving uses only the values noted earlier, so it does not depend on the state of a window
    // being destroyed.
    save();
}

bool TFormPlace::eventFilter(QObject *watched, QEvent *event)
{
    // Only the first Show starts a restore.
    if (watched == window && event->type() == QEvent::Show && !restoreStarted) {
        restoreStarted = true;
        QTimer::singleShot(restoreDelayMs, this, &TFormPlace::restore);
    }
    // placed stays null until restore has run, so tracking starts only then; being a QPointer, it
    // becomes null again when the subwindow is destroyed.
    if (placed && watched == placed) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowStateChange)
            notePlacement();
    }
    // The base result is returned, so every event still reaches the window.
    return QObject::eventFilter(watched, event);
}

void TFormPlace::restore()
{
    // The placed widget is chosen only now, after showing, when the window has its final parent.
    placed = placedWidget();
    // Windows without an object name share a section per class name.
    section =
        window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : window->objectName();
    if (placed != window)
        placed->installEventFilter(this);
    // Noting here gives save a placement even when the window is never moved or resized
    // afterwards.
    notePlacement();
    if (!rememberPlacement)
        return;

    IniFile file;
    file.load(FormPlacementPath());
    const QSize reference = referenceSize(placed);
    // Left and width are checked against the area's width, top and height against its height.
    int left = savedNumber(file, section, leftKey, placed->x(), reference.width() + 1);
    int top = savedNumber(file, section, topKey, placed->y(), reference.height() + 1);
    int width = savedNumber(file, section, widthKey, placed->width(), reference.width() + 1);
    int height = savedNumber(file, section, heightKey, placed->height(), reference.height() + 1);
    // A section without a size is damaged: it would make the window one
    // pixel larger than the area, so it is centred like a missing one.
    const bool sizeMissing = !file.hasKey(section, widthKey) || !file.hasKey(section, heightKey);
    // Only the origin is tested against the area. Example: a 400x300 window in a 1024x768 area is
    // centred at left (1024-400)/2 = 312 and top (768-300)/2 = 234.
    if (reference.width() < left || reference.height() < top || left < 0 || top < 0 || sizeMissing) {
        width = placed->width();
        height = placed->height();
        left = (reference.width() - width) / 2;
        top = (reference.height() - height) / 2;
    }
    // The state is read even when the geometry was replaced by centring.
    const Qt::WindowState savedState = stateFromText(file.value(section, stateKey));

    // The geometry goes in before the state, so that it is what a maximised
    // or minimised window returns to.
    normalGeometry = QRect(left, top, width, height);
    placed->move(left, top);
    placed->resize(width, height);
    // Only the size states are replaced; other state bits, such as being active, are kept.
    placed->setWindowState((placed->windowState() & ~sizeStates) | savedState);
    // The state is taken from the widget afterwards, so it holds what the window actually
    // accepted.
    state = placed->windowState();
}

void TFormPlace::notePlacement()
{
    state = placed->windowState();
    // While minimised, maximised or full screen, the last normal rectangle is kept so that it is
    // what gets saved.
    if (!(state & sizeStates))
        normalGeometry = QRect(placed->pos(), placed->size());
    noted = true;
}

void TFormPlace::save() const
{
    // Nothing is written when remembering is off or restore never ran.
    if (!rememberPlacement || !noted)
        return;
    IniFile file;
    const QString path = FormPlacementPath();
    // When the placement file cannot be read nothing is written, so its other sections are not
    // overwritten.
    if (!file.load(path))
        return;
    file.setInt(section, leftKey, normalGeometry.x());
    file.setInt(section, topKey, normalGeometry.y());
    file.setInt(section, widthKey, normalGeometry.width());
    file.setInt(section, heightKey, normalGeometry.height());
    file.setValue(section, stateKey, stateText(state));
    QString error;
    // A failed write only logs a warning.
    if (!file.save(path, &error))
        qWarning("%s", qPrintable(error));
}

QWidget *TFormPlace::placedWidget() const
{
    // Only the direct parent is checked.
    if (auto *subWindow = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return subWindow;
    return window;
}

void ResizeWithinScreen(QWidget *window, int width, int height)
{
    // The window's screen is used, else the primary one; with neither, the requested size passes
    // through unchanged.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(width, height);
    // Example: a request of 1000x700 on an available area of 800x560 gives 800x560; a request of
    // 600x400 stays 600x400.
    window->resize(qMin(width, available.width()), qMin(height, available.height()));
}
