#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

class QQuickItem;
class QQuickWindow;

namespace kvrtc {

// Decides when a window's video items are redrawn, so that the window draws as many frames as its
// fastest stream has pictures rather than as many as all of them together.
//
// A picture that arrives asks for no frame of its own. It goes to the screen at once, unless
// another stream of the window is due within about half a picture interval (at most kMaxHoldNs): then it
// waits for that stream's picture, or for that long, and both are shown in one frame. Two cameras
// at one rate thus share their frames whatever their phase, and the picture kept waiting is the
// one with the shorter wait. A stream whose rate is not known yet (its first pictures) never waits.
// A frame the window draws for any other reason takes every picture that has arrived.
//
// One per window, owned by it, on the GUI thread.
class VideoFramePacer : public QObject
{
    Q_OBJECT

public:
    // The longest a picture waits for the other streams' pictures.
    static constexpr qint64 kMaxHoldNs = 50 * 1000 * 1000;

    // The window's pacer, made with the first item that asks for it.
    static VideoFramePacer* of(QQuickWindow* window);

    // The item has a picture to show: it is updated now or with the other streams' pictures.
    void pictureArrived(QQuickItem* item);
    // The item leaves the window or goes away: nothing of it is kept.
    void forget(QQuickItem* item);

    // The frames the pacer asked the window for, each for one or more items.
    int framesRequested() const { return m_framesRequested; }

private:
    struct Stream
    {
        qint64 lastNs = -1;
        // The time between two pictures, smoothed; 0 until two have come.
        qint64 intervalNs = 0;
        bool pending = false;
    };

    explicit VideoFramePacer(QQuickWindow* window);

    // Whether another stream, not waiting yet, has its next picture due by the deadline.
    bool _otherDue(const QQuickItem* item, qint64 now, qint64 deadline) const;
    void _flush();

    QHash<QQuickItem*, Stream> m_streams;
    QTimer m_hold;
    QElapsedTimer m_clock;
    qint64 m_deadlineNs = -1;
    int m_framesRequested = 0;
};

} // namespace kvrtc
