#include "whiteboard/surface/ActionCounter.h"

#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/api/MoxelAPIImpl.h"

#include <QMutexLocker>

ActionCounter::ActionCounter(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
}

bool ActionCounter::inProgress() const
{
    QMutexLocker locker(&m_mutex);
    return m_count > 0;
}

bool ActionCounter::_count(bool up)
{
    QMutexLocker locker(&m_mutex);
    if (up)
        return ++m_count == 1;
    return m_count > 0 && --m_count == 0;
}

void ActionCounter::started()
{
    emit m_canvas.engine()->lockUndoRedo();
    if (_count(true))
        emit m_canvas.actionInProgressChanged();
}

void ActionCounter::ended()
{
    emit m_canvas.engine()->unlockUndoRedo();
    if (_count(false))
        emit m_canvas.actionInProgressChanged();
}

void ActionCounter::set(bool inProgress)
{
    if (_count(inProgress))
        emit m_canvas.actionInProgressChanged();
}
