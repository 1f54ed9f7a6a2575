#pragma once

#include <QObject>
#include <QQuickWindow>
#include <QTest>

// Waits until a frame synchronised after the call is on screen in window; false after timeout ms.
// The threaded render loop announces its frames from the render thread, and it may go on doing
// so on its own (an animator turning) while the wait ends. So the announcements are taken queued
// on this thread, through a receiver that lives only as long as the wait: a spy the render thread
// wrote into directly could be written into as it goes, into freed memory.
inline bool waitForNextFrame(QQuickWindow* window, int timeout = 5000)
{
    if (!window)
        return false;
    QObject receiver;
    bool synchronised = false;
    bool shown = false;
    QObject::connect(window, &QQuickWindow::afterSynchronizing, &receiver, [&synchronised] { synchronised = true; },
                     Qt::QueuedConnection);
    // Queued in the order the render thread sent them: a frame shown after the synchronisation is
    // that frame or a later one.
    QObject::connect(window, &QQuickWindow::frameSwapped, &receiver,
                     [&synchronised, &shown] { shown = shown || synchronised; }, Qt::QueuedConnection);
    window->update();
    return QTest::qWaitFor([&shown] { return shown; }, timeout);
}
