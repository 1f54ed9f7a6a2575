#include "whiteboard/monitor/FPSText.h"

#include <QDateTime>
#include <QSGSimpleRectNode>

bool FrameRateCounter::addPaint(qint64 now)
{
    m_times.push_back(now);
    while (!m_times.empty() && m_times.front() < now - 1000)
        m_times.pop_front();
    const int count = int(m_times.size());
    m_fps = (count + m_previousCount) / 2;
    const bool changed = count != m_previousCount;
    m_previousCount = count;
    return changed;
}

FPSText::FPSText(QQuickItem* parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

QSGNode* FPSText::updatePaintNode(QSGNode* node, UpdatePaintNodeData*)
{
    auto* rect = static_cast<QSGSimpleRectNode*>(node);
    if (!rect) {
        rect = new QSGSimpleRectNode;
        rect->setColor(Qt::yellow);
    }
    rect->setRect(boundingRect());
    const bool changed = m_counter.addPaint(QDateTime::currentMSecsSinceEpoch());
    const int fps = m_counter.fps();
    m_fps.store(fps);
    // Back on the GUI thread: the signal, and the repaint that keeps the count going.
    QMetaObject::invokeMethod(
        this,
        [this, changed, fps] {
            if (changed)
                emit fpsChanged(fps);
            update();
        },
        Qt::QueuedConnection);
    return rect;
}
