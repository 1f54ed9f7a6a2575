#pragma once

#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QSet>
#include <QUuid>

class GroupedShape;
class IShape;
class QQuickItem;
class WhiteboardCanvas;

// What the canvas knows of the user's hold on its shapes: the shapes held down (with the move
// tool told of each press and release), the rubbish bin they may be dropped on, the shapes marked
// selected with the hasSelected flag, and the selection group reported to the engine.
class CanvasSelection
{
public:
    explicit CanvasSelection(WhiteboardCanvas& canvas);

    void pressed(IShape* shape);
    void released(IShape* shape);
    bool isPressed(const QUuid& id) const { return m_pressed.contains(id); }
    QQuickItem* rubbishBin() const { return m_rubbishBin; }
    void setRubbishBin(QQuickItem* rubbishBin) { m_rubbishBin = rubbishBin; }
    // Whether point (in shape's coordinates) lies on the rubbish bin; the bin is told to open or
    // close.
    bool overRubbishBin(IShape* shape, const QPointF& point);
    // The move tool's selection group changed (null: none).
    void groupChanged(GroupedShape* selection);

    bool hasSelected() const { return m_hasSelected; }
    const QSet<IShape*>& selected() const { return m_selected; }
    // A shape entered the registry: counted when it comes Selected (hasSelected follows with the
    // next change of state).
    void added(IShape* shape);
    // A shape of the registry changed its state: counted while it is Selected.
    void stateChanged(IShape* shape);
    // The shape left the registry; with announce, hasSelected follows.
    void forget(IShape* shape, bool announce);

private:
    void _setHasSelected(bool hasSelected);

    WhiteboardCanvas& m_canvas;
    // The shapes held down, by id (the value is always false: no bin is marked per shape).
    QMap<QUuid, bool> m_pressed;
    QPointer<QQuickItem> m_rubbishBin;
    QSet<IShape*> m_selected;
    bool m_hasSelected = false;
};
