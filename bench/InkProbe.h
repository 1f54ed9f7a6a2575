#pragma once

// Inside the program under the ink benchmark (ProgramUnderBench): which presented frame first
// holds the ink of each point of a stroke, and what the GUI thread spent meanwhile.
//
// Armed with a stroke (InkPath) and the pen's colour, it reads back, on the render thread after
// each frame has been rendered and before it is presented, the pixel where each point's ink ends
// (InkPath::inkAt), in order from the first point not yet seen; a pixel of the pen's colour that
// was not of that colour in the first frame after arming marks the point as shown, and the frame's
// frameSwapped gives the time it was presented. A pixel that already had the pen's colour (a
// shape of the board beneath) says nothing and its point is left out. Every presented frame is
// recorded with the GUI thread's processor time at that moment and the number of pointer moves the
// window had been given by then. Times are CLOCK_MONOTONIC nanoseconds, which the driver's clock
// shares.
//
// It also drives frames back to back for a while (idle), as the stroke benchmark of bench_render
// does, to measure the GUI thread's work per frame without ink.

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QVector>

#include <atomic>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <vector>

class QQuickWindow;

class InkProbe : public QObject
{
public:
    struct Frame
    {
        qint64 presentedNs = 0;
        qint64 guiCpuNs = 0;
        int moves = 0;
    };

    // GUI thread; the window the program shows.
    explicit InkProbe(QQuickWindow* window);
    ~InkProbe() override;

    static qint64 monotonicNs();
    // The GUI thread's processor time; callable from any thread.
    qint64 guiCpuNs() const;

    // Looks for the stroke's ink from the next frame on; ready() once that frame has read what lies
    // under the stroke.
    void arm(const QVector<QPointF>& path, const QColor& ink);
    bool ready() const;
    // The presentation time of each point's ink, -1 where it was not seen or was left out.
    std::vector<qint64> shown() const;
    int leftOut() const;
    // The frames presented since arm() or since idle() began.
    std::vector<Frame> frames() const;
    // When each pointer move with a button held reached the window since arm(), in order.
    std::vector<qint64> moveArrivals() const;
    void disarm();

    // Frames back to back for the given time; then done() on the GUI thread.
    void idle(int milliseconds, std::function<void()> done);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _afterRendering();
    void _frameSwapped();
    bool _isInk(const uchar* rgba) const;

    QPointer<QQuickWindow> m_window;
    pthread_t m_guiThread;
    std::atomic<int> m_moves { 0 };
    std::atomic<bool> m_idling { false };

    mutable std::mutex m_mutex;
    bool m_armed = false;
    bool m_recording = false;
    QVector<QPoint> m_inkPixels;
    QColor m_ink;
    // Per point: 0 not read yet, 1 clear before the stroke, 2 of the ink's colour before it.
    std::vector<int> m_before;
    bool m_beforeRead = false;
    int m_next = 1;
    std::vector<int> m_seenThisFrame;
    std::vector<qint64> m_shown;
    std::vector<Frame> m_frames;
    std::vector<qint64> m_arrivals;
};
