#include "canvas/ItemsDisposal.h"

#include "whiteboard/shapes/ShapeModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

ItemsDisposal& ItemsDisposal::instance()
{
    // Made again should the application it belonged to have gone.
    static QPointer<ItemsDisposal> disposal;
    if (!disposal)
        disposal = new ItemsDisposal(QCoreApplication::instance());
    return *disposal;
}

ItemsDisposal::ItemsDisposal(QObject* parent)
    : QObject(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &ItemsDisposal::_deleteSlice);
}

ItemsDisposal::~ItemsDisposal()
{
    for (const QPointer<ShapeModel>& model : qAsConst(m_queue))
        delete model.data();
}

void ItemsDisposal::dispose(const CanvasItemsMap& items)
{
    dispose(items.values());
}

void ItemsDisposal::dispose(const QList<CanvasItem*>& items)
{
    for (CanvasItem* item : items)
        if (item && item->model())
            m_queue.append(item->model());
    if (!m_queue.isEmpty() && !m_timer.isActive())
        m_timer.start();
}

void ItemsDisposal::_deleteSlice()
{
    QElapsedTimer slice;
    slice.start();
    while (!m_queue.isEmpty() && !slice.hasExpired(sliceBudgetMs))
        delete m_queue.takeFirst().data();
    if (m_queue.isEmpty())
        m_timer.stop();
}
