#include "whiteboard/items/PainterMailbox.h"

#include "whiteboard/items/IShape.h"
#include "whiteboard/painters/ItemPainter.h"

#include <QCoreApplication>
#include <QMetaMethod>

namespace {

// Looked up once and checked: a queued call that carries no data of ours, so that the only thing
// crossing threads is the lock-guarded list.
QMetaMethod deliverMethod()
{
    static const QMetaMethod method =
        PainterMailbox::staticMetaObject.method(PainterMailbox::staticMetaObject.indexOfMethod("deliver()"));
    Q_ASSERT(method.isValid());
    return method;
}

} // namespace

PainterMailbox& PainterMailbox::instance()
{
    static PainterMailbox* mailbox = [] {
        deliverMethod();
        return new PainterMailbox;
    }();
    return *mailbox;
}

PainterMailbox::PainterMailbox()
{
    if (QCoreApplication::instance())
        moveToThread(QCoreApplication::instance()->thread());
}

void PainterMailbox::registerItem(const ItemPainter* painter, IShape* item)
{
    m_items.insert(painter, item);
}

void PainterMailbox::unregisterItem(const ItemPainter* painter)
{
    m_items.remove(painter);
}

std::function<void()> PainterMailbox::notifierFor(const std::shared_ptr<std::weak_ptr<ItemPainter>>& painter)
{
    return [painter] { PainterMailbox::instance().post(*painter); };
}

void PainterMailbox::post(const std::weak_ptr<ItemPainter>& painter)
{
    bool schedule = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_posted.push_back(painter);
        if (!m_scheduled) {
            m_scheduled = true;
            schedule = true;
        }
    }
    if (schedule)
        deliverMethod().invoke(this, Qt::QueuedConnection);
}

void PainterMailbox::deliver()
{
    std::vector<std::weak_ptr<ItemPainter>> posted;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        posted.swap(m_posted);
        m_scheduled = false;
    }
    for (const std::weak_ptr<ItemPainter>& weak : posted) {
        const std::shared_ptr<ItemPainter> painter = weak.lock();
        if (!painter)
            continue;
        const QPointer<IShape> item = m_items.value(painter.get());
        if (item)
            item->painterNotified();
    }
}
