#pragma once

#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/surface/CanvasTools.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QPointer>
#include <QString>

class WhiteboardCanvas;
class WhiteboardTool;

// The shapes other hubs draw live on the canvas: one remote tool each, keyed by the shape's id,
// that replays the drawing's points and adds the finished shape to the board. A hub (its origin)
// may keep WhiteboardCanvas::maxRemoteDrawingsPerPeer drawings open, all hubs together
// WhiteboardCanvas::maxRemoteDrawings. A remote tool is the canvas's child; it releases itself
// once its shape has finished, and leaves the table when it goes.
class RemoteDrawings
{
public:
    explicit RemoteDrawings(WhiteboardCanvas& canvas);

    // Shape types another hub may draw live: those the drawing, text and note tools draw here.
    static bool isDrawable(MoxelTypes::ShapeType type) { return CanvasTools::drawsShape(type); }

    bool start(const QString& id, MoxelTypes::ShapeType type, const QPointF& position, const QColor& lineColor,
               int lineWidth, const QColor& brushColor, const QString& origin);
    void update(const QString& id, const QPointF& position);
    void end(const QString& id, const QPointF& position, bool notify);
    void reset(const QString& id);
    // The drawing id erased by its hub, or its record deleted by the service, before its shape was
    // on the board here (still drawn, or ended and still finishing): it is dropped, never added;
    // false when there is none. Its hub erases it at once after its end, and the erasure can come
    // before the shape finishes.
    bool drop(const QString& id);
    // Ends every open drawing of the hub named origin (none when empty), each shape kept and
    // reported with notify true: a hub that left never ends them, and they are stored from here.
    // Drawings of other hubs, and of hubs that do not name themselves, go on.
    void endAllOf(const QString& origin);
    bool isOpen(const QString& id) const { return m_tools.contains(id); }
    int count() const { return m_tools.size(); }

    // The board's shapes went: every drawing is dropped, its tool reset and released later; a
    // drawing ended and still finishing is dropped too, never added to the next board.
    void dropAll();
    // The canvas goes: every remote tool is deleted at once.
    void deleteAll();
    // Cuts the remote tools' connections to the live-command codec being replaced.
    void disconnectFrom(QObject* listener);

private:
    struct Drawing
    {
        QPointer<WhiteboardTool> tool;
        QString origin;
    };

    void _forget(const QString& id);
    // The tool of the drawing id just ended, until its shape has finished.
    void _keepEnding(const QString& id, WhiteboardTool* tool);

    WhiteboardCanvas& m_canvas;
    QHash<QString, Drawing> m_tools;
    QList<QPair<QString, QPointer<WhiteboardTool>>> m_ending;
};
