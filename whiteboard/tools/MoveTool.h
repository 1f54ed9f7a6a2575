#pragma once

#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/tools/WhiteboardTool.h"

#include <QPointer>

#include <functional>

// Selects shapes with a rubber band: one shape caught becomes the single selection, several are
// gathered in a selection group that the user then drags, pinches, recolours or deletes. The
// gesture counted at the band's first press stays counted while a selection exists, so undo and
// redo stay locked until the selection goes. The canvas wires the slots below to its style and
// selection signals, and selectionChanged to itself.
class MoveTool : public WhiteboardTool
{
    Q_OBJECT

public:
    explicit MoveTool(ToolHost* host);
    ~MoveTool() override;

    void pressEvent(const QPointF& position, quint8 touchId) override;
    void releaseEvent(const QPointF& position, quint8 touchId) override;
    void moveEvent(const QPointF& position, quint8 touchId) override;
    void reset() override;
    // Unlike reset, also while the selection is held in a gesture: the group gives its members
    // back before the board's shapes go, so that it never holds a shape that is gone.
    void leaveBoard() override;

    void clearSelection();
    bool isSelectionInProgress() const;
    void shapePressed(IShape* shape);
    void shapeReleased(IShape* shape);
    void adoptReplacedShape(IShape* newItem);
    void removeFromSelection(IShape* shape);

    GroupedShape* group() const { return m_group; }
    IShape* single() const { return m_single; }

public slots:
    void onLineColorChanged();
    void onBrushColorChanged();
    void onLineWidthChanged();
    void onRemoveSelection();

signals:
    void selectionChanged(GroupedShape* selection);

protected:
    // The band's rectangle: its position, its width and height cut to whole units.
    QRectF bandRect() const;
    // Whether the band leaves pictures and documents alone (it selects them here).
    virtual bool bandExcludesMedia() const { return false; }
    // The band (there is one) ends at position: the shapes it caught that a tool may take.
    QList<IShape*> closeBand(const QPointF& position);
    // Gathers shapes in the band's group, the group laid over their turned outlines.
    void gatherInGroup(const QList<IShape*>& shapes);
    // Places the group over the rectangle; when its corner moved, puts every member back at its
    // place on the board.
    void fitGroup(const QRectF& bounds);
    // Deletes the group's members through the canvas (with notification) and the group; members
    // the canvas keeps (locked meanwhile by another hub) go back to the canvas first.
    void deleteGroupWithMembers();
    // Gives the selection (each member of the group, or the single shape) the canvas's style
    // through apply; each shape whose style changed is reported to be stored.
    void restyle(const std::function<void(IShape*)>& apply);

    quint8 m_trackedId = noTouch;
    QPointer<GroupedShape> m_group;
    QPointer<IShape> m_single;
};
