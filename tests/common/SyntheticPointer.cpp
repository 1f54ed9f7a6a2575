/*
 * Moves the X server's pointer and works its first button through XTest; click() and drag() are
 * sequences of moveTo() and press() with waits between them.
 */
#include "tests/common/SyntheticPointer.h"

#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

SyntheticPointer::SyntheticPointer(const QString& display)
    : m_display(XOpenDisplay(display.isEmpty() ? nullptr : display.toLocal8Bit().constData()))
{
}

SyntheticPointer::~SyntheticPointer()
{
    if (m_display)
        XCloseDisplay(m_display);
}

void SyntheticPointer::moveTo(int x, int y)
{
    if (!m_display)
        return;
    // Screen -1 stands for the screen the pointer is on now.
    XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
    XFlush(m_display);
}

void SyntheticPointer::press(bool down)
{
    if (!m_display)
        return;
    XTestFakeButtonEvent(m_display, 1, down ? True : False, CurrentTime);
    XFlush(m_display);
}

void SyntheticPointer::click(const QPoint& at)
{
    moveTo(at);
    QTest::qWait(50);
    press(true);
    QTest::qWait(50);
    press(false);
}

void SyntheticPointer::drag(const QPoint& from, const QPoint& to, int steps)
{
    moveTo(from);
    QTest::qWait(50);
    press(true);
    for (int i = 1; i <= steps; ++i) {
        // Each point is worked out from the start, so rounding does not add up: 0 to 100 in 4
        // steps gives 25, 50, 75, 100.
        moveTo(from + (to - from) * i / steps);
        QTest::qWait(16);
    }
    press(false);
}
