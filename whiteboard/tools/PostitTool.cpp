/*
 * Creates fixed-size notes from taps. Locally, presses only record which touch ids are down, and
 * the release that empties the record creates, sizes, adds and announces the note in one go. A
 * remote note is only placed by newShape; endShape sizes it and leaves the rest to
 * finishRemoteShape.
 */
#include "whiteboard/tools/PostitTool.h"

#include "app/Logging.h"
#include "whiteboard/surface/ToolHost.h"
#include "whiteboard/items/IShape.h"

void PostitTool::pressEvent(const QPointF&, quint8 touchId)
{
    // Only which fingers are down is recorded; the note comes with the last release.
    m_shapesInProgress.insert(touchId, nullptr);
}

void PostitTool::moveEvent(const QPointF&, quint8)
{
}

void PostitTool::releaseEvent(const QPointF& position, quint8 touchId)
{
    m_shapesInProgress.remove(touchId);
    // With two fingers down, the first lift leaves one entry and stops here; the second makes the
    // single note, at its own position.
    if (!m_shapesInProgress.isEmpty())
        return;
    IShape* item = newItemAt(position);
    if (!item)
        return;
    if (!item->isValid()) {
        LOG_WARN << "Shape with id" << item->id() << " is not valid";
        item->setVisible(false);
        item->deleteLater();
        return;
    }
    item->setSize(QSizeF(noteSide, noteSide));
    m_host->addShape(item, true);
    item->setCurrentState(MoxelTypes::Drawed);
    emit shapeStart(item, position);
    emit shapeEnd(item->id(), item->type(), position);
}

void PostitTool::newShape(IShape* item, const QPointF& position)
{
    if (!item)
        return;
    m_remoteShape = item;
    item->setPosition(position);
}

void PostitTool::update(const QPointF&)
{
}

void PostitTool::endShape(const QPointF&, bool notify)
{
    finishRemoteShape(notify, [](IShape* item) {
        item->setSize(QSizeF(noteSide, noteSide));
        item->setCurrentState(MoxelTypes::Drawed);
    });
}
