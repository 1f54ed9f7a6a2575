/*
 * Builds text boxes from touches and from another hub's drawing. Locally an item lives in
 * m_shapesInProgress from press to release, keyed by touch id, and the release either adds it to
 * the board or deletes it. Remotely it lives in m_remoteShape from newShape to endShape, taking
 * points through update, and finishRemoteShape then ends the tool as well. Both paths apply the
 * same tap-size rule.
 */
#include "whiteboard/tools/TextTool.h"

#include "app/Logging.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/surface/ToolHost.h"
#include "whiteboard/items/IShape.h"

namespace {

void keepTapSize(IShape* item)
{
    // Both sides must be small: 150 x 100 becomes 450 x 60, while 150 x 250 stays as drawn.
    if (item->width() < TextTool::smallFrame && item->height() < TextTool::smallFrame)
        item->setSize(QSizeF(TextTool::defaultWidth, TextTool::defaultHeight));
}

} // namespace

void TextTool::pressEvent(const QPointF& position, quint8 touchId)
{
    // A press while the editor is open only closes it.
    if (m_host->closeTextEditor())
        return;
    // A second finger gets no entry, so its moves and its release find null and do nothing.
    if (!m_shapesInProgress.isEmpty())
        return;
    IShape* item = newItemAt(position);
    if (!item)
        return;
    item->setSize(QSizeF(defaultWidth, defaultHeight));
    m_shapesInProgress.insert(touchId, item);
    emit shapeStart(item, position);
}

void TextTool::moveEvent(const QPointF& position, quint8 touchId)
{
    IShape* item = m_shapesInProgress.value(touchId);
    if (!item)
        return;
    // The first move, not the press, is the frame's first corner.
    item->addPoint(position);
    emit shapeUpdate(item->id(), item->type(), position);
}

void TextTool::releaseEvent(const QPointF& position, quint8 touchId)
{
    // The entry goes before the validity check, so the next press can start a box whatever becomes
    // of this one.
    IShape* item = m_shapesInProgress.take(touchId);
    if (!item)
        return;
    if (item->isValid()) {
        keepTapSize(item);
        m_host->addShape(item, true);
        item->setCurrentState(MoxelTypes::Drawed);
        emit shapeEnd(item->id(), item->type(), position);
    } else {
        LOG_WARN << "Shape with id" << item->id() << " is not valid";
        item->setVisible(false);
        item->deleteLater();
    }
    // The press counted no action, so the release ends none: lowering the canvas's counter here
    // would end an action that something else (a picture being read) still runs.
}

void TextTool::newShape(IShape* item, const QPointF& position)
{
    if (!item)
        return;
    m_remoteShape = item;
    item->setPosition(position);
    item->setSize(QSizeF(defaultWidth, defaultHeight));
}

void TextTool::update(const QPointF& position)
{
    if (m_remoteShape)
        m_remoteShape->addPoint(position);
}

void TextTool::endShape(const QPointF&, bool notify)
{
    finishRemoteShape(notify, [](IShape* item) {
        keepTapSize(item);
        // Until the drawing hub unlocks it.
        item->setCurrentState(MoxelTypes::Locked);
    });
}

IShape* TextTool::newItemAt(const QPointF& position) const
{
    IShape* item = ShapeFactory::getInstance().createItem(m_host->currentShape(), m_host->boardItem());
    if (item)
        item->setPosition(position);
    return item;
}

void TextTool::finishRemoteShape(bool notify, const std::function<void(IShape*)>& prepare)
{
    if (!m_remoteShape)
        return;
    // Cleared before the item is handed over: the tool lives on until its deferred deletion, and a
    // reset in between would otherwise delete a shape already on the board.
    IShape* item = m_remoteShape;
    m_remoteShape = nullptr;
    prepare(item);
    if (item->isValid()) {
        m_host->addShape(item, notify);
    } else {
        LOG_WARN << "Shape with id" << item->id() << " is not valid";
        item->setVisible(false);
        item->deleteLater();
    }
    deleteLater();
}

void TextTool::dropShapesInProgress()
{
    for (const QPointer<IShape>& item : qAsConst(m_shapesInProgress)) {
        // Null entries are normal: PostitTool records its fingers that way, and a QPointer turns
        // null when its item is destroyed.
        if (!item)
            continue;
        item->setVisible(false);
        item->deleteLater();
    }
}

void TextTool::reset()
{
    // Must precede the base reset, which clears the map without deleting the items in it.
    dropShapesInProgress();
    if (m_remoteShape) {
        m_remoteShape->setVisible(false);
        m_remoteShape->deleteLater();
        m_remoteShape = nullptr;
    }
    WhiteboardTool::reset();
}
