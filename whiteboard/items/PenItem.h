#pragma once

#include "whiteboard/items/PenShapeItem.h"

#include <QPointer>
#include <QVector>

#include <memory>

class PenPainter;

// A pen or highlighter stroke (and the canvas's drawing surfaces, which are pen items too).
//
// Points arrive on the GUI thread. Each one goes to the model at once (its frame follows the
// stroke) and to the painter, which tessellates only the new segments there and then (a few
// vertices), so that the next frame shows it; the render thread appends them to what it already
// draws. The stroke keeps its points relative to a fixed origin and moves them all at once when
// the frame moves under them (shift), so nothing is re-tessellated while the frame grows. The
// stroke borrows a worker with its first point; when the stroke ends, the worker simplifies and
// rebuilds it, goes back to the pool once that last task has run, and the GUI thread fits the
// frame and reports shapeEnded. A task shares the painter, never the item: an item destroyed in
// the middle of a stroke leaves its task nothing to touch but the painter it holds.
//
// With a drawing surface attached the points go to the surface instead, which shows the stroke
// while it is drawn; at the end the item takes the points over and, once it has drawn them for the
// first time, empties the surface and reports shapeEnded.
class PenItem : public PenShapeItem
{
    Q_OBJECT

public:
    explicit PenItem(QQuickItem* parent = nullptr, PenModel* model = nullptr);
    ~PenItem() override;

    using PenShapeItem::isInHitArea;

    void addPoint(const QPointF& point) override;
    void endShape() override;
    void attachPenSurface(IShape* surface) override;
    IShape* takePenSurface() override;
    void connectModel() override;
    // Selected: the bounding rectangle. Otherwise the probe square must touch the stroke's
    // centre line (its points and the segments between them).
    bool isInHitArea(const QPointF& point, int width) override;
    bool penDrawingEnabled() const override { return m_readyToDraw; }
    void setPenDrawingEnabled(bool enabled) override;
    // Forgets the stroke: points, model points, geometry; tasks still queued for it are ignored.
    void reset() override;
    // After a pinch: the points are multiplied by the model's scale.
    void afterTransform() override;
    ShapeDrawData drawData() const override;

    // The stroke's points relative to the item.
    QVector<QPointF> points() const;

    void painterNotified() override;

protected:
    std::shared_ptr<ItemPainter> createItemPainter() override;
    std::function<void()> synchronizeTask() override;

private:
    std::shared_ptr<PenPainter> _penPainter();
    void _takePointsFromModel();
    // Tells the painter the stroke's style, where it is and whether it may draw, when any of it
    // changed since it was last told.
    void _applyStyle(PenPainter& pen);
    void _onTranslated(double dx, double dy);
    void _finishStroke();
    // The stroke is on screen: the surface's copy goes and the stroke has ended.
    void _handOver();

    // Relative to the stroke's origin; the item sees them moved by m_shift.
    QVector<QPointF> m_points;
    QPointF m_shift;
    // Canvas points drawn on an attached surface, taken over when the stroke ends.
    QVector<QPointF> m_surfacePoints;
    QPointer<IShape> m_penSurface;
    quint64 m_generation = 0;
    bool m_readyToDraw = true;
    // What the painter was last told (see _applyStyle).
    QColor m_appliedColor;
    int m_appliedWidth = -1;
    bool m_appliedHalo = false;
    bool m_appliedReady = false;
    QPointF m_appliedShift { -1, -1 };
    // From the first point until the stroke's end has been delivered: the worker's last task
    // rebuilds the painter's stroke, which a whole synchronisation meanwhile would overtake.
    bool m_live = false;
    bool m_endedWithSurface = false;
    bool m_handOverPending = false;
    bool m_finished = false;
    // Bookkeeping of frame moves (see connectModel).
    QPointF m_itemPositionBefore;
    QPointF m_pendingMove;
    QPointF m_lastModelPosition;
    bool m_modelWasPlaced = false;
};
