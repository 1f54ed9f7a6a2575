#pragma once

#include <QPoint>
#include <QString>

typedef struct _XDisplay Display;

// Pointer input as the X server gives it to whatever window lies under it, on the test's own
// display or on another one (a VirtualDisplay's name). It holds a connection to that display:
// destroy it before the display ends, or Xlib ends the test process when it finds the connection
// gone.
class SyntheticPointer
{
public:
    // display: an X display name; empty for $DISPLAY.
    explicit SyntheticPointer(const QString& display = QString());
    ~SyntheticPointer();
    SyntheticPointer(const SyntheticPointer&) = delete;
    SyntheticPointer& operator=(const SyntheticPointer&) = delete;

    bool isOpen() const { return m_display != nullptr; }

    void moveTo(int x, int y);
    void moveTo(const QPoint& point) { moveTo(point.x(), point.y()); }
    void press(bool down);
    // Moves there, then presses and releases, with the pauses a hand leaves between them.
    void click(const QPoint& at);
    // A stroke from one point to another in steps, one every frame or so.
    void drag(const QPoint& from, const QPoint& to, int steps);

private:
    Display* m_display;
};
