#include "whiteboard/items/PenShapeItem.h"

#include "app/WorkerExecutor.h"
#include "app/WorkerExecutorPool.h"

PenShapeItem::PenShapeItem(QQuickItem* parent, PenModel* model)
    : Shape<PenModel>(parent, model)
{
}

PenShapeItem::~PenShapeItem()
{
    if (m_worker) {
        m_worker->clear();
        WorkerExecutorPool::instance().release(m_worker);
        m_worker = nullptr;
    }
}

void PenShapeItem::createDefaultModel()
{
    if (m_model)
        return;
    m_model = new PenModel;
    m_model->setGrowFrame(m_growFrame);
}

bool PenShapeItem::isValid() const
{
    if (!m_growFrame)
        return true;
    return m_model && !m_model->points().isEmpty();
}

void PenShapeItem::emitShapeEnded()
{
    emit shapeEnded();
    update();
}

WorkerExecutor* PenShapeItem::worker()
{
    if (!m_worker)
        m_worker = WorkerExecutorPool::instance().acquire();
    return m_worker;
}

WorkerExecutor* PenShapeItem::takeWorker()
{
    WorkerExecutor* taken = worker();
    m_worker = nullptr;
    return taken;
}
