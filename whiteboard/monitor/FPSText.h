#pragma once

#include <QQuickItem>

#include <atomic>
#include <deque>

// Counts the paints of the last second. The reported rate is the mean of this count and the one
// at the previous paint; it is reported when the count changes.
class FrameRateCounter
{
public:
    // A paint at now (ms since the epoch). True when the rate is to be reported.
    bool addPaint(qint64 now);
    int fps() const { return m_fps; }

private:
    std::deque<qint64> m_times;
    int m_previousCount = 0;
    int m_fps = 0;
};

// A yellow item that measures how often the scene repaints it: it asks for a repaint on every
// frame and counts the frames of the last second. The count is taken on the render thread while
// the GUI thread waits; fpsChanged reaches receivers on the GUI thread.
class FPSText : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(int fps READ fps NOTIFY fpsChanged)

public:
    explicit FPSText(QQuickItem* parent = nullptr);

    Q_INVOKABLE int fps() const { return m_fps.load(); }

signals:
    void fpsChanged(int fps);

protected:
    QSGNode* updatePaintNode(QSGNode* node, UpdatePaintNodeData* data) override;

private:
    // Render thread only.
    FrameRateCounter m_counter;
    std::atomic<int> m_fps { 0 };
};
