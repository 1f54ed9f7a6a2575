/*
 * Times the arrival of a stroke's ink by reading single pixels of the window's rendered frames.
 * arm() turns the path into window positions and clears the results; the next rendered frame
 * serves only as a baseline, and later ones are searched onward from m_next. Points found after
 * rendering wait in m_seenThisFrame until the swap stamps them with one time. The window's
 * handlers may run on another thread than the callers, so m_mutex guards the stroke's state.
 * idle() records into the same frame list and switches the same recording flag, so it is not to be
 * mixed with an armed stroke.
 */
#include "bench/InkProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace {

// A pixel is of the ink's colour when no channel is further from it than this: the middle of a
// stroke three pixels wide or more is covered whole, whatever lies beneath.
constexpr int inkTolerance = 24;

} // namespace

InkProbe::InkProbe(QQuickWindow* window)
    : m_window(window)
    , m_guiThread(pthread_self())
{
    // Direct, because a queued call would run later on the GUI thread, without the window's
    // context current; the time of a swap would likewise include the wait for that thread.
    connect(window, &QQuickWindow::afterRendering, this, [this] { _afterRendering(); }, Qt::DirectConnection);
    connect(window, &QQuickWindow::frameSwapped, this, [this] { _frameSwapped(); }, Qt::DirectConnection);
    // Before any filter of the program's own on the window: the moves as they arrive.
    qApp->installEventFilter(this);
}

InkProbe::~InkProbe()
{
    qApp->removeEventFilter(this);
}

qint64 InkProbe::monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

qint64 InkProbe::guiCpuNs() const
{
    clockid_t clock;
    // A failed lookup gives -1, which then stands in the frame's record in place of a time.
    if (pthread_getcpuclockid(m_guiThread, &clock) != 0)
        return -1;
    timespec now {};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool InkProbe::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove && watched == m_window
        && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton) {
        // Counted whether armed or not and never reset, so a frame holds a running total: frames
        // with 40 and 43 had three moves between them.
        m_moves.fetch_add(1, std::memory_order_relaxed);
        // Taken before the lock, which the render thread may hold while it reads pixels back.
        const qint64 now = monotonicNs();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_armed)
            m_arrivals.push_back(now);
    }
    return false;
}

void InkProbe::arm(const QVector<QPointF>& path, const QColor& ink)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const QPoint origin = m_window ? m_window->position() : QPoint();
        m_inkPixels.clear();
        // Point 0 has no midpoint; the filler keeps indices equal to point numbers.
        m_inkPixels.append(QPoint());
        for (int n = 1; n < path.size(); ++n) {
            // Points (1000, 540) and (1000, 546) give (1000, 543); in a window at (100, 50) that
            // is (900, 493).
            const QPointF at = (path.at(n - 1) + path.at(n)) / 2;
            m_inkPixels.append(QPoint(int(at.x()), int(at.y())) - origin);
        }
        m_ink = ink;
        m_before.assign(std::size_t(path.size()), 0);
        m_beforeRead = false;
        m_next = 1;
        // Numbers found in a frame not yet swapped belong to the former path; kept, they would be
        // stamped into the new results, or past the end of shorter ones.
        m_seenThisFrame.clear();
        m_shown.assign(std::size_t(path.size()), -1);
        m_frames.clear();
        m_arrivals.clear();
        m_armed = true;
        m_recording = true;
    }
    // Nothing may change on screen before the stroke: a frame is asked for.
    if (m_window)
        m_window->update();
}

bool InkProbe::ready() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_armed && m_beforeRead;
}

std::vector<qint64> InkProbe::shown() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_shown;
}

int InkProbe::leftOut() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(std::count(m_before.begin(), m_before.end(), 2));
}

std::vector<InkProbe::Frame> InkProbe::frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::vector<qint64> InkProbe::moveArrivals() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrivals;
}

void InkProbe::disarm()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_armed = false;
    m_recording = false;
}

void InkProbe::idle(int milliseconds, std::function<void()> done)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.clear();
        m_recording = true;
    }
    m_idling = true;
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_window, &QQuickWindow::frameSwapped, this, [this] {
        if (m_idling && m_window)
            m_window->update();
    }, Qt::QueuedConnection);
    QTimer::singleShot(milliseconds, this, [this, connection, done] {
        m_idling = false;
        disconnect(*connection);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_recording = false;
        }
        // Called with the lock released, since done() may fetch frames(), which takes the same
        // non-recursive mutex.
        done();
    });
    // The first frame has to be asked for; from then on each swap asks for the next.
    m_window->update();
}

bool InkProbe::_isInk(const uchar* rgba) const
{
    return std::abs(rgba[0] - m_ink.red()) <= inkTolerance && std::abs(rgba[1] - m_ink.green()) <= inkTolerance
        && std::abs(rgba[2] - m_ink.blue()) <= inkTolerance;
}

// Render thread, the window's context current and its frame rendered but not yet presented.
void InkProbe::_afterRendering()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_armed || !m_window)
        return;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return;
    QOpenGLFunctions* gl = context->functions();
    const int height = int(m_window->height() * m_window->effectiveDevicePixelRatio());
    const double ratio = m_window->effectiveDevicePixelRatio();
    const auto read = [&](const QPoint& at, uchar* rgba) {
        // OpenGL counts rows from the bottom and in device pixels: at ratio 2 in a window 1080
        // high, (900, 493) is read at (1800, 2160 - 1 - 986 = 1173).
        gl->glReadPixels(int(at.x() * ratio), height - 1 - int(at.y() * ratio), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    };
    uchar rgba[4] = {};
    if (!m_beforeRead) {
        for (int n = 1; n < m_inkPixels.size(); ++n) {
            read(m_inkPixels.at(n), rgba);
            m_before[std::size_t(n)] = _isInk(rgba) ? 2 : 1;
        }
        m_beforeRead = true;
        return;
    }
    // In order: the path never crosses itself, so a point's ink comes no earlier than an
    // earlier point's. A point left out is passed over once a later one shows.
    int candidate = m_next;
    // Stops at the first point without ink, so a frame costs one read per new point and one more.
    // With m_next 5, point 6 left out and ink up to 7, it notes 5 and 7 and leaves m_next at 8.
    while (candidate < m_inkPixels.size()) {
        if (m_before[std::size_t(candidate)] == 2) {
            ++candidate;
            continue;
        }
        read(m_inkPixels.at(candidate), rgba);
        if (!_isInk(rgba))
            break;
        m_seenThisFrame.push_back(candidate);
        m_next = ++candidate;
    }
}

void InkProbe::_frameSwapped()
{
    const qint64 now = monotonicNs();
    const qint64 cpu = guiCpuNs();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (int n : m_seenThisFrame)
        m_shown[std::size_t(n)] = now;
    m_seenThisFrame.clear();
    if (m_recording)
        m_frames.push_back({ now, cpu, m_moves.load(std::memory_order_relaxed) });
}
