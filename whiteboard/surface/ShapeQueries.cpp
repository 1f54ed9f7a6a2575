/*
 * Finds shapes by place and acts on them: lists, selects or erases those a rectangle in canvas
 * coordinates meets, and moves a shape to either end of the stacking order. The rectangle queries
 * take rough candidates from the canvas's ShapeIndex, pass over locked and persisting shapes, and
 * test the rest exactly. Matches are collected first and changed afterwards. The stacking calls
 * use the models' creation dates as the depth scale and report the shape's properties through the
 * engine.
 */
#include "whiteboard/surface/ShapeQueries.h"

#include "whiteboard/Geometry.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/api/MoxelAPIImpl.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QSet>

#include <algorithm>
#include <limits>

namespace {

bool isMedia(const IShape* shape)
{
    const MoxelTypes::ShapeType type = shape->type();
    return type == MoxelTypes::OfficeDocument || type == MoxelTypes::Image;
}

// Sharing a cell is not enough: a shape from x 10 to 20 and a band from 200 to 210 are both in
// column 0 yet do not meet.
bool meets(const QRectF& rect, const IShape* shape)
{
    return rotatedRectsIntersect(rect, 0, ShapeIndex::shapeRect(shape), shape->rotation());
}

} // namespace

ShapeQueries::ShapeQueries(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
}

bool ShapeQueries::isLockedOrPersisting(const IShape* shape)
{
    const MoxelTypes::ShapeState state = shape->currentState();
    return state == MoxelTypes::Locked || state == MoxelTypes::Persisting;
}

QList<IShape*> ShapeQueries::shapesInRect(const QRectF& rect, bool excludeMedia) const
{
    QList<IShape*> found;
    for (IShape* shape : m_canvas.m_index.candidates(rect)) {
        if (isLockedOrPersisting(shape) || (excludeMedia && isMedia(shape)))
            continue;
        if (meets(rect, shape))
            found.append(shape);
    }
    return found;
}

void ShapeQueries::selectInRect(const QRectF& rect, bool excludeMedia)
{
    // Called for every move of a band: the shapes are marked in whatever order the index gives.
    QList<IShape*> hit;
    for (IShape* shape : m_canvas.m_index.candidates(rect, false)) {
        if (!isLockedOrPersisting(shape) && !(excludeMedia && isMedia(shape)) && meets(rect, shape))
            hit.append(shape);
    }
    const QSet<IShape*> inside(hit.begin(), hit.end());
    // Only shapes selected before can need to go back: every other shape is left as it is.
    const QList<IShape*> selectedBefore = m_canvas.selectedShapes().values();
    for (IShape* shape : selectedBefore) {
        // Example: A and B were selected and the band now meets only B, so A goes back to Drawed.
        // Locked or persisting shapes, and media when excluded, keep their state, since the band
        // has no say over them.
        if (!inside.contains(shape) && !isLockedOrPersisting(shape) && !(excludeMedia && isMedia(shape)))
            shape->setCurrentState(MoxelTypes::Drawed);
    }
    for (IShape* shape : hit)
        shape->setCurrentState(MoxelTypes::Selected);
}

void ShapeQueries::eraseInRect(const QRectF& rect)
{
    const QPointF centre = rect.center();
    const int width = int(rect.width());
    QList<IShape*> erased;
    for (IShape* shape : m_canvas.m_index.candidates(rect)) {
        if (isLockedOrPersisting(shape) || isMedia(shape) || !meets(rect, shape))
            continue;
        // Meeting the shape's rectangle only preselects; the shape itself decides, from the
        // eraser's centre in its own coordinates and the width cut to whole units.
        if (shape->isInHitArea(shape->mapFromItem(&m_canvas, centre), width))
            erased.append(shape);
    }
    for (IShape* shape : qAsConst(erased)) {
        // Asked again for each shape, in case an earlier deletion in this loop took it along.
        if (m_canvas.holds(shape))
            m_canvas.deleteItem(shape, true);
    }
}

QRectF ShapeQueries::shapesBoundingRect(const QStringList& ids) const
{
    // Starts as a null rectangle, which united() ignores, so the origin is not drawn into the
    // result. Unknown ids are skipped; with no shape found the result stays null.
    QRectF bounds;
    for (const QString& id : ids) {
        if (IShape* shape = m_canvas.getShape(QUuid(id)))
            bounds = bounds.united(shape->sceneRect());
    }
    return bounds;
}

// relativePos is in the pressed shape's own coordinates. With candidates at z 9, 7 and 4 and the
// pressed one at 7, the result is the one at 4; the strict comparison passes over the pressed
// shape and others level with it.
IShape* ShapeQueries::nextShapeInDepth(IShape* pressedShape, const QPointF& relativePos) const
{
    if (!pressedShape)
        return nullptr;
    const QPointF p = m_canvas.mapFromItem(pressedShape, relativePos);
    QList<IShape*> candidates = shapesInRect(QRectF(p - QPointF(5, 5), QSizeF(5, 5)), false);
    std::stable_sort(candidates.begin(), candidates.end(), [](IShape* a, IShape* b) { return a->z() > b->z(); });
    for (IShape* candidate : qAsConst(candidates)) {
        if (candidate->z() < pressedShape->z())
            return candidate;
    }
    return nullptr;
}

void ShapeQueries::bringToFront(IShape* shape)
{
    if (!m_canvas.holds(shape) || !shape->model())
        return;
    double top = -std::numeric_limits<double>::max();
    for (IShape* other : m_canvas.shapes()) {
        if (other != shape && other->model())
            top = std::max(top, other->model()->creationDate());
    }
    // Nothing is reported when no other shape has a model or this one is already the newest.
    // Otherwise, with others at 100 and 250, a shape at 180 goes to 251; one level with the top at
    // 250 also moves.
    if (top == -std::numeric_limits<double>::max() || shape->model()->creationDate() > top)
        return;
    shape->setDepth(top + 1);
    m_canvas.engine()->reportShapeUpdated(QUuid(shape->id()), shape->properties(), true);
}

void ShapeQueries::sendToBack(IShape* shape)
{
    if (!m_canvas.holds(shape) || !shape->model())
        return;
    double bottom = std::numeric_limits<double>::max();
    for (IShape* other : m_canvas.shapes()) {
        if (other != shape && other->model())
            bottom = std::min(bottom, other->model()->creationDate());
    }
    // Creation dates stay dates: never below the epoch.
    if (bottom == std::numeric_limits<double>::max() || shape->model()->creationDate() < bottom || bottom < 1)
        return;
    shape->setDepth(bottom - 1);
    m_canvas.engine()->reportShapeUpdated(QUuid(shape->id()), shape->properties(), true);
}
