#include "whiteboard/tools/DrawingTool.h"

#include "app/Logging.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/surface/ToolHost.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace {

constexpr int highlightAlpha = 100;

bool isStroke(MoxelTypes::ShapeType type)
{
    return type == MoxelTypes::Pen || type == MoxelTypes::Highlight;
}

void applyStyle(IShape* item, const ToolHost::DrawingStyle& style, MoxelTypes::ShapeType type)
{
    item->smoothing(style.smoothFactor, style.smoothStretchSize, style.smoothBackwardMatch);
    item->setBlurContour(style.blurContour);
    item->setLineColor(style.lineColor);
    item->setLineWidth(style.lineWidth);
    item->setBrushColor(style.brushColor);
    if (type == MoxelTypes::Highlight)
        item->setAlphaLevel(highlightAlpha);
}

// Runs handler once, when item has finished (inside its shapeEnded emission). The connection
// lives on the canvas, so a shape still finishing when its tool has gone is still handled; cut,
// the handler never runs.
template <typename Handler>
std::shared_ptr<QMetaObject::Connection> whenFinished(IShape* item, ToolHost* host, Handler handler)
{
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(item, &IShape::shapeEnded, host->boardItem(), [connection, handler]() mutable {
        QObject::disconnect(*connection);
        handler();
    }, Qt::DirectConnection);
    return connection;
}

} // namespace

void DrawingTool::pressEvent(const QPointF& position, quint8 touchId)
{
    if (m_shapesInProgress.contains(touchId)) {
        LOG_WARN << touchId << "already in use";
        return;
    }
    if (m_shapesInProgress.size() >= int(m_host->fingers()))
        return;
    const MoxelTypes::ShapeType type = m_host->currentShape();
    IShape* item = ShapeFactory::getInstance().createItem(type, m_host->boardItem());
    if (!item)
        return;
    countGesture();
    const QRectF view = m_host->visibleArea();
    const ToolHost::DrawingStyle style = m_host->drawingStyle();
    item->setPosition(view.topLeft());
    if (isStroke(type)) {
        if (IShape* surface = m_host->takeCanvasSurface()) {
            surface->setPosition(view.topLeft());
            surface->setDepth(item->model() ? item->model()->creationDate() : item->z());
            applyStyle(surface, style, type);
            item->attachPenSurface(surface);
            item->setVisible(false);
        } else {
            item->setPosition(position);
            item->setSize(QSizeF(1, 1));
        }
    } else {
        item->setSize(view.size());
    }
    applyStyle(item, style, type);
    // The start point and the current point.
    item->addPoint(position);
    item->addPoint(position);
    m_shapesInProgress.insert(touchId, item);
    emit shapeStart(item, position);
}

void DrawingTool::moveEvent(const QPointF& position, quint8 touchId)
{
    IShape* item = m_shapesInProgress.value(touchId);
    if (!item)
        return;
    item->addPoint(position);
    emit shapeUpdate(item->id(), item->type(), position);
}

void DrawingTool::releaseEvent(const QPointF& position, quint8 touchId)
{
    // A finger with no shape (never one, or one deleted meanwhile) only ends its gesture.
    IShape* item = m_shapesInProgress.take(touchId);
    if (!item) {
        WhiteboardTool::releaseEvent(position, touchId);
        return;
    }
    QPointer<DrawingTool> tool(this);
    QPointer<IShape> finished(item);
    const auto connection = whenFinished(item, m_host, [tool, finished, position] {
        // The tool is kept while its strokes finish (also once replaced) and lets go of them when
        // their board is left: one gone now went with the canvas, and its stroke goes too.
        if (!tool) {
            if (finished)
                finished->deleteLater();
            return;
        }
        tool->_forgetFinishing(finished);
        if (finished)
            tool->_finishLocal(finished, position);
        if (tool && tool->m_finishing.isEmpty())
            emit tool->strokesFinished();
    });
    m_finishing.append({ item, connection });
    item->endShape();
}

int DrawingTool::finishingCount() const
{
    return int(std::count_if(m_finishing.cbegin(), m_finishing.cend(),
                             [](const Finishing& entry) { return !entry.item.isNull(); }));
}

void DrawingTool::_forgetFinishing(const IShape* item)
{
    // Entries whose shape went meanwhile go too.
    for (int i = m_finishing.size() - 1; i >= 0; --i) {
        if (!m_finishing.at(i).item || m_finishing.at(i).item == item)
            m_finishing.removeAt(i);
    }
}

void DrawingTool::_finishLocal(IShape* item, const QPointF& position)
{
    if (IShape* surface = item->takePenSurface()) {
        surface->update();
        item->setVisible(true);
        m_host->returnCanvasSurface(surface);
    }
    item->setCurrentState(MoxelTypes::Drawed);
    if (item->isValid()) {
        m_host->addShape(item, true);
        emit shapeEnd(item->id(), item->type(), position);
    } else {
        LOG_WARN << "Shape with id" << item->id() << " is not valid";
        // Inside the item's own signal: it goes once the emission is over.
        item->setVisible(false);
        item->deleteLater();
    }
    WhiteboardTool::releaseEvent(position, 0);
}

void DrawingTool::newShape(IShape* item, const QPointF& position)
{
    if (!item)
        return;
    m_remoteShape = item;
    item->setPosition(position - QPointF(500, 500));
    item->setSize(QSizeF(1000, 1000));
    item->addPoint(position);
    item->addPoint(position);
}

void DrawingTool::update(const QPointF& position)
{
    if (m_remoteShape)
        m_remoteShape->addPoint(position);
}

void DrawingTool::endShape(const QPointF&, bool notify)
{
    if (!m_remoteShape) {
        deleteLater();
        return;
    }
    IShape* item = m_remoteShape;
    // Forgotten first: a two-point item finishes inside its endShape below.
    m_remoteShape = nullptr;
    m_remoteEnded = true;
    QPointer<DrawingTool> tool(this);
    QPointer<IShape> finished(item);
    const auto connection = whenFinished(item, m_host, [tool, finished, host = m_host, notify] {
        if (tool)
            tool->_forgetFinishing(finished);
        if (finished) {
            finished->setCurrentState(MoxelTypes::Drawed);
            if (finished->isValid()) {
                host->addShape(finished, notify);
            } else {
                LOG_WARN << "Shape with id" << finished->id() << " is not valid";
                finished->setVisible(false);
                finished->deleteLater();
            }
        }
        if (tool)
            tool->deleteLater();
    });
    m_finishing.append({ item, connection });
    item->endShape();
}

void DrawingTool::reset()
{
    for (auto it = m_shapesInProgress.begin(); it != m_shapesInProgress.end(); ++it) {
        IShape* item = it.value();
        if (!item)
            continue;
        if (IShape* surface = item->takePenSurface()) {
            surface->reset();
            m_host->returnCanvasSurface(surface);
        }
        emit shapeReset(item->id(), item->type());
        item->setVisible(false);
        item->deleteLater();
        WhiteboardTool::releaseEvent(QPointF(), it.key());
    }
    m_shapesInProgress.clear();
    if (m_remoteShape) {
        m_remoteShape->setVisible(false);
        m_remoteShape->deleteLater();
        m_remoteShape = nullptr;
    }
    WhiteboardTool::reset();
}

void DrawingTool::leaveBoard()
{
    reset();
    const QList<Finishing> finishing = std::exchange(m_finishing, {});
    for (const Finishing& entry : finishing) {
        QObject::disconnect(*entry.connection);
        IShape* item = entry.item;
        if (!item)
            continue;
        if (IShape* surface = item->takePenSurface()) {
            surface->reset();
            m_host->returnCanvasSurface(surface);
        }
        // The other hubs drop it too (a remote tool's shape was never this hub's to report).
        if (!m_remoteEnded)
            emit shapeReset(item->id(), item->type());
        item->setVisible(false);
        item->deleteLater();
    }
    // A remote tool ends with its shape (the local one's gestures ended with reset above).
    if (m_remoteEnded)
        deleteLater();
}
