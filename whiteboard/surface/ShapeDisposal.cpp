#include "whiteboard/surface/ShapeDisposal.h"

#include "app/HeapRelease.h"
#include "app/TurnBudget.h"

#include <QQuickItem>

ShapeDisposal::ShapeDisposal(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ShapeDisposal::_deleteSlice);
}

ShapeDisposal::~ShapeDisposal()
{
    for (const QPointer<QObject>& object : qAsConst(m_queue))
        delete object.data();
}

void ShapeDisposal::dispose(QQuickItem* item)
{
    if (!item)
        return;
    // Out of the scene at once, in the frame that shows the board without it: deleted later off
    // the scene, an item changes nothing on screen, so the slices ask for no frames of their own.
    item->setVisible(false);
    item->setParentItem(nullptr);
    dispose(static_cast<QObject*>(item));
}

void ShapeDisposal::dispose(QObject* object)
{
    if (!object)
        return;
    m_queue.append(object);
    if (!m_timer.isActive())
        m_timer.start();
}

void ShapeDisposal::_deleteSlice()
{
    const QDeadlineTimer slice = TurnBudget::slice(sliceBudgetMs);
    for (int done = 0; !m_queue.isEmpty() && (done == 0 || !slice.hasExpired()); ++done)
        delete m_queue.takeFirst().data();
    if (m_queue.isEmpty()) {
        m_timer.stop();
        // What was left behind is gone: what it held goes back to the system.
        HeapRelease::releaseFreeMemory();
    }
}
