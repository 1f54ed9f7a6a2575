/*
 * Makes, wires, replaces and deletes the tools that draw, erase and select. A change of tool goes
 * through replaceCurrent and then wireCurrent: the old tool is reset, cut off and retired before
 * the new one exists, and the new one reaches neither the action counter nor the codec until it is
 * wired. A drawing tool with strokes still finishing waits in m_retired until the last one lands,
 * the board is left or everything is deleted. The constructor makes no connections, so wireFirst
 * has to follow it.
 */
#include "whiteboard/surface/CanvasTools.h"

#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/surface/CanvasLog.h"
#include "whiteboard/tools/DrawingTool.h"
#include "whiteboard/tools/EraseSelectionTool.h"
#include "whiteboard/tools/EraseTool.h"
#include "whiteboard/tools/MoveTool.h"
#include "whiteboard/tools/PostitTool.h"
#include "whiteboard/tools/TextTool.h"

#include <utility>

CanvasTools::CanvasTools(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
    m_eraser = new EraseTool(&m_canvas);
    m_current = new DrawingTool(&m_canvas);
}

bool CanvasTools::drawsShape(MoxelTypes::ShapeType type)
{
    switch (type) {
    case MoxelTypes::Text:
    case MoxelTypes::PostIt:
    case MoxelTypes::Pen:
    case MoxelTypes::Rectangle:
    case MoxelTypes::Polygon:
    case MoxelTypes::Ellipse:
    case MoxelTypes::Line:
    case MoxelTypes::Arrow:
    case MoxelTypes::Highlight:
        return true;
    default:
        return false;
    }
}

WhiteboardTool* CanvasTools::shapeTool(MoxelTypes::ShapeType type, ToolHost* host)
{
    // With the types that draw nothing sorted out here, a type added to drawsShape without a tool
    // of its own below gets a DrawingTool.
    if (!drawsShape(type))
        return nullptr;
    if (type == MoxelTypes::Text)
        return new TextTool(host);
    if (type == MoxelTypes::PostIt)
        return new PostitTool(host);
    return new DrawingTool(host);
}

WhiteboardTool* CanvasTools::_create(MoxelTypes::ShapeType type)
{
    // Shapes are tried first; what is left falls to the eraser, a selection tool or NoneTool, so
    // the current tool is not null after a replacement.
    if (WhiteboardTool* tool = shapeTool(type, &m_canvas))
        return tool;
    switch (type) {
    case MoxelTypes::Eraser:
        return new EraseTool(&m_canvas);
    case MoxelTypes::EraseSelection:
        return _wireSelectionTool(new EraseSelectionTool(&m_canvas));
    case MoxelTypes::Move:
    case MoxelTypes::Selection:
        return _wireSelectionTool(new MoveTool(&m_canvas));
    default:
        // Every type that draws nothing.
        return new NoneTool(&m_canvas);
    }
}

MoveTool* CanvasTools::_wireSelectionTool(MoveTool* tool)
{
    // These connections are not unique, so a tool must pass here just once, as it does when
    // _create makes it.
    QObject::connect(&m_canvas, &WhiteboardCanvas::lineColorChanged, tool, &MoveTool::onLineColorChanged);
    QObject::connect(&m_canvas, &WhiteboardCanvas::brushColorChanged, tool, &MoveTool::onBrushColorChanged);
    QObject::connect(&m_canvas, &WhiteboardCanvas::lineWidthChanged, tool, &MoveTool::onLineWidthChanged);
    QObject::connect(&m_canvas, &WhiteboardCanvas::removeSelection, tool, &MoveTool::onRemoveSelection);
    QObject::connect(tool, &MoveTool::selectionChanged, &m_canvas, &WhiteboardCanvas::onSelectionChanged);
    return tool;
}

void CanvasTools::_wireCounter(WhiteboardTool* tool)
{
    // One tool may be wired twice, by wireFirst and then by wireCurrent; as the connections are
    // unique, each gesture still counts once.
    QObject::connect(tool, &WhiteboardTool::actionStart, &m_canvas, &WhiteboardCanvas::onActionStarted,
                     Qt::UniqueConnection);
    QObject::connect(tool, &WhiteboardTool::actionEnd, &m_canvas, &WhiteboardCanvas::onActionEnded,
                     Qt::UniqueConnection);
}

void CanvasTools::_wireCodec(WhiteboardTool* tool)
{
    QObject* codec = m_canvas.realTimeListener();
    if (!codec || !tool)
        return;
    // The codec is reached through its slots by name, so that the canvas does not depend on it.
    const bool connected = QObject::connect(tool, SIGNAL(shapeStart(IShape*, QPointF)), codec,
                                            SLOT(onShapeStart(IShape*, QPointF)), Qt::UniqueConnection)
        && QObject::connect(tool, SIGNAL(shapeUpdate(QByteArray, MoxelTypes::ShapeType, QPointF)), codec,
                            SLOT(onShapeUpdated(QByteArray, MoxelTypes::ShapeType, QPointF)), Qt::UniqueConnection)
        && QObject::connect(tool, SIGNAL(shapeEnd(QByteArray, MoxelTypes::ShapeType, QPointF)), codec,
                            SLOT(onShapeEnded(QByteArray, MoxelTypes::ShapeType, QPointF)), Qt::UniqueConnection)
        && QObject::connect(tool, SIGNAL(shapeReset(QByteArray, MoxelTypes::ShapeType)), codec,
                            SLOT(onShapeReset(QByteArray, MoxelTypes::ShapeType)), Qt::UniqueConnection);
    // The connects run in order and stop at the first that fails, so one missing slot also leaves
    // the later signals unconnected, while the earlier ones stay.
    if (!connected)
        CANVAS_LOG_WARN("setRealTimeListener") << "The real-time listener" << codec->metaObject()->className()
                                                << "lacks a live-drawing slot";
}

void CanvasTools::wireFirst()
{
    _wireCounter(m_eraser);
    // The first tool locks undo and redo while it draws, as every later one does.
    _wireCounter(m_current);
}

void CanvasTools::wireCurrent()
{
    if (!m_current)
        return;
    _wireCounter(m_current);
    _wireCodec(m_current);
}

void CanvasTools::replaceCurrent(MoxelTypes::ShapeType type)
{
    if (WhiteboardTool* old = m_current) {
        // Cleared first, so that code reached from reset finds no current tool. The reset runs
        // while the tool is still connected, so signals it sends then reach the canvas and the
        // codec. The disconnect has to come before _retire, or it would cut the strokesFinished
        // connection made there.
        m_current = nullptr;
        old->reset();
        QObject::disconnect(old, nullptr, nullptr, nullptr);
        _retire(old);
    }
    m_current = _create(type);
}

void CanvasTools::_retire(WhiteboardTool* tool)
{
    auto* drawing = qobject_cast<DrawingTool*>(tool);
    if (!drawing || drawing->finishingCount() == 0) {
        delete tool;
        return;
    }
    // Its strokes still finishing are the tool's: each lands on the board once finished, and the
    // tool goes after the last (from the event loop: the stroke's signal is still under way).
    m_retired.append(drawing);
    // The canvas is the context object, so leaveBoard and deleteAll can cut this handler by
    // disconnecting the tool from the canvas.
    QObject::connect(drawing, &DrawingTool::strokesFinished, &m_canvas, [this, drawing] {
        m_retired.removeAll(drawing);
        drawing->deleteLater();
    });
}

MoveTool* CanvasTools::moveTool() const
{
    const MoxelTypes::ShapeType type = m_canvas.currentShape();
    // The erase-selection tool is a MoveTool too and would pass the cast below, so the current
    // shape type decides.
    if (type != MoxelTypes::Move && type != MoxelTypes::Selection)
        return nullptr;
    return qobject_cast<MoveTool*>(m_current);
}

MoveTool* CanvasTools::selectionTool() const
{
    return qobject_cast<MoveTool*>(m_current);
}

void CanvasTools::resetCurrent()
{
    if (m_current)
        m_current->reset();
}

void CanvasTools::leaveBoard()
{
    if (m_current)
        m_current->leaveBoard();
    if (m_eraser)
        m_eraser->reset();
    // Strokes of a tool replaced on the board being left go with that board, never onto the next.
    const QList<QPointer<DrawingTool>> retired = std::exchange(m_retired, {});
    for (const QPointer<DrawingTool>& tool : retired) {
        if (!tool)
            continue;
        // Cut off first, or a strokesFinished sent while the strokes are dropped would run its
        // handler for a tool that is deleted right here.
        QObject::disconnect(tool, nullptr, &m_canvas, nullptr);
        tool->leaveBoard();
        delete tool.data();
    }
}

void CanvasTools::disconnectFrom(QObject* listener)
{
    if (m_current)
        QObject::disconnect(m_current, nullptr, listener, nullptr);
}

void CanvasTools::deleteAll()
{
    // Cut off first, so that nothing a tool emits while it is destroyed reaches the canvas, which
    // is going too.
    QObject::disconnect(m_eraser, nullptr, &m_canvas, nullptr);
    delete m_eraser;
    m_eraser = nullptr;
    if (m_current) {
        QObject::disconnect(m_current, nullptr, &m_canvas, nullptr);
        delete m_current;
        m_current = nullptr;
    }
    const QList<QPointer<DrawingTool>> retired = std::exchange(m_retired, {});
    for (const QPointer<DrawingTool>& tool : retired) {
        if (!tool)
            continue;
        QObject::disconnect(tool, nullptr, &m_canvas, nullptr);
        delete tool.data();
    }
}
