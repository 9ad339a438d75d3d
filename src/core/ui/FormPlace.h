#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Keeps the position, size and state of its window in the placement file
// (FormPlacementPath()), in a section named after the window's object name.
// Created by the window with the window as parent; the window sets remember
// directly afterwards. Shortly after the window is first shown the saved
// placement is restored, and when the window is destroyed its placement is
// saved. A window in an MDI area is placed within that area.
class TFormPlace : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool remember READ remember WRITE setRemember)

public:
    explicit TFormPlace(QWidget *window);
    ~TFormPlace() override;

    bool remember() const { return rememberPlacement; }
    void setRemember(bool remember) { rememberPlacement = remember; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restore();
    void save() const;
    // The window itself, or the MDI subwindow that holds it.
    QWidget *placedWidget() const;
    void notePlacement();

    QWidget *window;
    QPointer<QWidget> placed;
    QString section;
    bool rememberPlacement = true;
    bool restoreStarted = false;
    // What is saved: the last normal geometry and the state, noted as they
    // change, so that saving never asks a window that is being destroyed.
    QRect normalGeometry;
    Qt::WindowStates state;
    bool noted = false;
};

// Gives a window its preferred size, made smaller where the screen it opens
// on is smaller, so that an 800x600 screen shows all of it.
void ResizeWithinScreen(QWidget *window, int width, int height);
