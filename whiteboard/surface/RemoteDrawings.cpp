/*
 * Replays the shapes other hubs draw live, each through a tool of its own working on a local item.
 * start() checks the request and opens an entry in m_tools, update() feeds it positions, and end()
 * or endAllOf() moves the tool to m_ending while its shape finishes. drop() searches both, so a
 * drawing can be cancelled in either stage. Tools can go at their own time, so both tables hold
 * them through guarded pointers that are tested before use.
 */
#include "whiteboard/surface/RemoteDrawings.h"

#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/surface/CanvasLog.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/tools/WhiteboardTool.h"

#include <QUuid>

#include <algorithm>
#include <utility>

RemoteDrawings::RemoteDrawings(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
}

// Takes the entry out but leaves the tool alive for the caller. The destroyed handler is cut
// first, as the tool no longer has an entry to clean up.
void RemoteDrawings::_forget(const QString& id)
{
    auto found = m_tools.find(id);
    if (found == m_tools.end())
        return;
    if (found->tool)
        QObject::disconnect(found->tool, &QObject::destroyed, &m_canvas, nullptr);
    m_tools.erase(found);
}

bool RemoteDrawings::start(const QString& id, MoxelTypes::ShapeType type, const QPointF& position,
                           const QColor& lineColor, int lineWidth, const QColor& brushColor, const QString& origin)
{
    if (m_tools.contains(id)) {
        CANVAS_LOG_WARN("startDrawing") << id << " already exist on RT";
        return false;
    }
    const QUuid key(id);
    if (key.isNull()) {
        CANVAS_LOG_WARN("startDrawing") << "A live drawing without a valid id is ignored:" << id.left(64);
        return false;
    }
    // The id already has a shape on the board, so a repeated or late start must not draw a second
    // one.
    if (m_canvas.shapes().contains(key))
        return false;
    if (!isDrawable(type)) {
        CANVAS_LOG_WARN("startDrawing") << "Live drawing" << id << "refused: shapes of type" << int(type)
                                        << "are not drawn live";
        return false;
    }
    // Counted before the new drawing is added, so a hub with one fewer than the limit may still
    // open one. Drawings that have ended are in m_ending and count towards neither limit.
    const auto open = std::count_if(m_tools.cbegin(), m_tools.cend(),
                                    [&origin](const Drawing& drawing) { return drawing.origin == origin; });
    if (open >= WhiteboardCanvas::maxRemoteDrawingsPerPeer) {
        CANVAS_LOG_WARN("startDrawing") << "Live drawing" << id << "refused:" << open << "drawings of" << origin
                                        << "are open already";
        return false;
    }
    if (m_tools.size() >= WhiteboardCanvas::maxRemoteDrawings) {
        CANVAS_LOG_WARN("startDrawing") << "Live drawing" << id << "refused:" << m_tools.size()
                                        << "drawings of other hubs are open already";
        return false;
    }
    IShape* item = ShapeFactory::getInstance().createItem(type, &m_canvas);
    if (!item)
        return false;
    // Text boxes and post-it notes follow their own tools; the drawing tool replays every other
    // shape.
    WhiteboardTool* tool = CanvasTools::shapeTool(type, &m_canvas);
    // The item carries the id in QUuid's own written form, while m_tools is keyed by the text as
    // received, which update() and end() look up.
    item->setId(key.toByteArray());
    item->setCreateByUser(false);
    item->smoothing(m_canvas.smoothFactor(), m_canvas.smoothStretchSize(), m_canvas.smoothBackwardMatch());
    item->setLineColor(lineColor);
    item->setLineWidth(lineWidth);
    item->setBrushColor(brushColor);
    if (type == MoxelTypes::Highlight)
        item->setAlphaLevel(100);
    tool->newShape(item, position);
    m_tools.insert(id, { tool, origin });
    // A tool that goes by itself takes its entry with it. QPointer is already null when destroyed
    // is emitted, hence the test for an empty tool; the comparison spares an entry that a
    // different live tool holds under the same id.
    QObject::connect(tool, &QObject::destroyed, &m_canvas, [this, id, tool] {
        auto found = m_tools.find(id);
        if (found != m_tools.end() && (!found->tool || found->tool == tool))
            m_tools.erase(found);
    });
    return true;
}

// Positions for an id without an open drawing are ignored, such as those after a refused start()
// or after end().
void RemoteDrawings::update(const QString& id, const QPointF& position)
{
    const auto found = m_tools.constFind(id);
    if (found != m_tools.constEnd() && found->tool)
        found->tool->update(position);
}

void RemoteDrawings::end(const QString& id, const QPointF& position, bool notify)
{
    const auto found = m_tools.constFind(id);
    if (found == m_tools.constEnd())
        return;
    // Copied out because _forget() erases the entry that found points to.
    QPointer<WhiteboardTool> tool = found->tool;
    _forget(id);
    // The tool releases itself once its shape has finished.
    if (tool) {
        // Listed before endShape(), so that a deletion arriving while the shape finishes can still
        // reach the tool through drop().
        _keepEnding(id, tool);
        tool->endShape(position, notify);
    }
}

void RemoteDrawings::_keepEnding(const QString& id, WhiteboardTool* tool)
{
    // Tools that have finished leave null pointers behind; they are swept out here, each time
    // another drawing ends, so the list does not grow without end.
    m_ending.erase(std::remove_if(m_ending.begin(), m_ending.end(),
                                  [](const QPair<QString, QPointer<WhiteboardTool>>& ending) { return ending.second.isNull(); }),
                   m_ending.end());
    m_ending.append({ id, tool });
}

// Keys are compared as QUuid, which needs a walk instead of a hash lookup. An unreadable id
// becomes a null key and matches nothing, since start() refuses those.
bool RemoteDrawings::drop(const QString& id)
{
    // The commands name a shape's id in any of its written forms.
    const QUuid key(id);
    for (auto it = m_tools.cbegin(); it != m_tools.cend(); ++it) {
        if (QUuid(it.key()) == key) {
            // Copied because reset() erases the entry that owns this key.
            const QString drawing = it.key();
            reset(drawing);
            return true;
        }
    }
    for (int i = 0; i < m_ending.size(); ++i) {
        if (QUuid(m_ending.at(i).first) != key)
            continue;
        const QPointer<WhiteboardTool> tool = m_ending.takeAt(i).second;
        // The tool has already gone, so nothing was dropped and the caller is told so.
        if (!tool)
            return false;
        tool->leaveBoard();
        return true;
    }
    return false;
}

void RemoteDrawings::reset(const QString& id)
{
    const auto found = m_tools.constFind(id);
    if (found == m_tools.constEnd())
        return;
    QPointer<WhiteboardTool> tool = found->tool;
    _forget(id);
    if (tool) {
        tool->reset();
        tool->deleteLater();
    }
}

void RemoteDrawings::endAllOf(const QString& origin)
{
    // Without this, an empty origin would end every drawing whose hub was not named.
    if (origin.isEmpty())
        return;
    // Works on a copy of the keys, as ending a drawing changes m_tools; each id is looked up again
    // in case its entry went meanwhile.
    const QList<QString> ids = m_tools.keys();
    for (const QString& id : ids) {
        auto found = m_tools.constFind(id);
        if (found == m_tools.constEnd() || found->origin != origin)
            continue;
        CANVAS_LOG_INFO("endRemoteDrawingsOf") << "Drawing" << id << "of hub" << origin
                                               << "ended here: that hub left with it unfinished";
        QPointer<WhiteboardTool> tool = found->tool;
        _forget(id);
        if (tool) {
            _keepEnding(id, tool);
            tool->endShape(QPointF(), true);
        }
    }
}

void RemoteDrawings::dropAll()
{
    for (const Drawing& drawing : qAsConst(m_tools)) {
        if (drawing.tool) {
            // Cut before reset(), so that no handler on the canvas changes m_tools during this
            // loop.
            QObject::disconnect(drawing.tool, nullptr, &m_canvas, nullptr);
            drawing.tool->reset();
            drawing.tool->deleteLater();
        }
    }
    m_tools.clear();
    // Taken out whole first, so the loop does not depend on m_ending while tools leave the board.
    const QList<QPair<QString, QPointer<WhiteboardTool>>> ending = std::exchange(m_ending, {});
    for (const auto& [id, tool] : ending) {
        if (tool)
            tool->leaveBoard();
    }
}

// Destroys the tools of open drawings at once, where dropAll() resets them and leaves deletion to
// the event loop. Tools in m_ending are not touched.
void RemoteDrawings::deleteAll()
{
    // The table is taken whole before any tool goes, as a tool's going takes its own entry out of
    // it.
    const QHash<QString, Drawing> drawings = std::exchange(m_tools, {});
    for (const Drawing& drawing : drawings) {
        if (drawing.tool) {
            QObject::disconnect(drawing.tool, nullptr, &m_canvas, nullptr);
            delete drawing.tool.data();
        }
    }
}

// Open drawings go on; only their tools' signals to listener are cut.
void RemoteDrawings::disconnectFrom(QObject* listener)
{
    for (const Drawing& drawing : qAsConst(m_tools)) {
        if (drawing.tool)
            QObject::disconnect(drawing.tool, nullptr, listener, nullptr);
    }
}
