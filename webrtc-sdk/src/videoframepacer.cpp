#include "webrtc-sdk/src/videoframepacer.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>

namespace kvrtc {

namespace {

// A gap longer than this is a pause of the stream, not its rate.
constexpr qint64 kLongestIntervalNs = 1000LL * 1000 * 1000;

} // namespace

VideoFramePacer::VideoFramePacer(QQuickWindow* window)
    : QObject(window)
{
    m_clock.start();
    m_hold.setSingleShot(true);
    m_hold.setTimerType(Qt::PreciseTimer);
    connect(&m_hold, &QTimer::timeout, this, &VideoFramePacer::_flush);
    // The window draws a frame anyway: every picture that has come goes into it.
    connect(window, &QQuickWindow::afterAnimating, this, [this] {
        if (m_deadlineNs >= 0)
            _flush();
    });
}

VideoFramePacer* VideoFramePacer::of(QQuickWindow* window)
{
    if (!window)
        return nullptr;
    if (auto* pacer = window->findChild<VideoFramePacer*>(QString(), Qt::FindDirectChildrenOnly))
        return pacer;
    return new VideoFramePacer(window);
}

void VideoFramePacer::pictureArrived(QQuickItem* item)
{
    const qint64 now = m_clock.nsecsElapsed();
    Stream& stream = m_streams[item];
    if (stream.lastNs >= 0) {
        const qint64 gap = now - stream.lastNs;
        if (gap > 0 && gap < kLongestIntervalNs)
            stream.intervalNs = stream.intervalNs ? (3 * stream.intervalNs + gap) / 4 : gap;
    }
    stream.lastNs = now;
    stream.pending = true;
    if (m_deadlineNs < 0) {
        // A little over half an interval: when two streams are half an interval apart, one of
        // them still waits for the other however their pictures jitter.
        const qint64 hold = std::min(kMaxHoldNs, stream.intervalNs * 3 / 5);
        m_deadlineNs = now + hold;
    }
    if (!_otherDue(item, now, m_deadlineNs)) {
        _flush();
        return;
    }
    if (!m_hold.isActive())
        m_hold.start(int(std::max<qint64>(1, (m_deadlineNs - now + 999999) / 1000000)));
}

bool VideoFramePacer::_otherDue(const QQuickItem* item, qint64 now, qint64 deadline) const
{
    for (auto it = m_streams.cbegin(); it != m_streams.cend(); ++it) {
        const Stream& other = it.value();
        if (it.key() == item || other.pending || other.intervalNs <= 0 || other.lastNs < 0)
            continue;
        // A stream that has missed two pictures is not waited for.
        const bool live = now - other.lastNs < 2 * other.intervalNs;
        if (live && other.lastNs + other.intervalNs <= deadline)
            return true;
    }
    return false;
}

void VideoFramePacer::_flush()
{
    m_hold.stop();
    m_deadlineNs = -1;
    bool any = false;
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it) {
        if (!it.value().pending)
            continue;
        it.value().pending = false;
        it.key()->update();
        any = true;
    }
    m_framesRequested += any;
}

void VideoFramePacer::forget(QQuickItem* item)
{
    m_streams.remove(item);
    bool waiting = false;
    for (const Stream& stream : qAsConst(m_streams))
        waiting = waiting || stream.pending;
    if (!waiting) {
        m_hold.stop();
        m_deadlineNs = -1;
    }
}

} // namespace kvrtc
