#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <memory>
#include <mutex>
#include <vector>

class IShape;
class ItemPainter;

// Carries word from a worker or from the render thread to the GUI thread: a painter that has
// something for its item (new geometry to show, its first frame drawn, a stroke finished, a
// picture decoded) posts itself here from any thread; the GUI thread then hands it to the item
// that registered it, if that item still exists. Only the painter (shared, with its own lock)
// crosses threads; items are touched on the GUI thread only.
//
// One process-wide instance, made on the GUI thread by the first item that needs it and kept
// until the process ends, so that a worker can always post to it.
class PainterMailbox : public QObject
{
    Q_OBJECT

public:
    // Call first on the GUI thread.
    static PainterMailbox& instance();

    // GUI thread: item receives what its painter posts, until it unregisters.
    void registerItem(const ItemPainter* painter, IShape* item);
    void unregisterItem(const ItemPainter* painter);

    // Any thread.
    void post(const std::weak_ptr<ItemPainter>& painter);
    // A notifier for a painter: a function that posts it, for the painter to call from any thread.
    static std::function<void()> notifierFor(const std::shared_ptr<std::weak_ptr<ItemPainter>>& painter);

    // GUI thread: delivers what was posted so far. Runs by itself from the event loop.
    Q_INVOKABLE void deliver();

private:
    PainterMailbox();

    std::mutex m_mutex;
    std::vector<std::weak_ptr<ItemPainter>> m_posted;
    bool m_scheduled = false;
    // GUI thread only.
    QHash<const ItemPainter*, QPointer<IShape>> m_items;
};
