/*
 * Keeps two separate records of the shapes: the ids being held down, and the shapes whose state is
 * Selected. A press or release updates the first, tells the move tool and signals through the
 * canvas. A registry or state change updates the second and, through one setter, the hasSelected
 * flag. Selection groups are stored in neither; they are only connected and reported to the
 * engine.
 */
#include "whiteboard/surface/CanvasSelection.h"

#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/api/MoxelAPIImpl.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/tools/MoveTool.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

CanvasSelection::CanvasSelection(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
}

void CanvasSelection::pressed(IShape* shape)
{
    if (!shape)
        return;
    if (MoveTool* move = m_canvas.m_tools->moveTool()) {
        // A press that comes while a selection is being made is dropped whole: it is not recorded,
        // and the canvas stays as flickable as it was.
        if (move->isSelectionInProgress())
            return;
        move->shapePressed(shape);
    }
    m_pressed.insert(QUuid(shape->id()), false);
    emit m_canvas.selectionChanged(m_pressed.size());
    m_canvas.m_flickable = false;
    emit m_canvas.flickableChanged(shape);
}

void CanvasSelection::released(IShape* shape)
{
    if (!shape)
        return;
    if (MoveTool* move = m_canvas.m_tools->moveTool())
        move->shapeReleased(shape);
    m_pressed.remove(QUuid(shape->id()));
    const bool overBin = std::any_of(m_pressed.cbegin(), m_pressed.cend(), [](bool over) { return over; });
    if (overBin)
        emit m_canvas.openRubbishBin();
    else
        emit m_canvas.closeRubbishBin();
    emit m_canvas.selectionChanged(m_pressed.size());
}

bool CanvasSelection::overRubbishBin(IShape* shape, const QPointF& point)
{
    if (!m_rubbishBin || !shape)
        return false;
    // A scale of 0 counts as 1, so that the divisions stay finite. A bin 120 wide at scale 2 is
    // tested as 60 wide.
    const double s = m_canvas.scale() != 0 ? m_canvas.scale() : 1.0;
    const QSizeF area(std::round(int(m_rubbishBin->width()) / s), std::round(int(m_rubbishBin->height()) / s));
    const QPointF inBin = m_rubbishBin->mapFromItem(shape, point);
    if (QRectF(QPointF(0, 0), area).contains(inBin)) {
        emit m_canvas.openRubbishBin();
        return true;
    }
    emit m_canvas.closeRubbishBin();
    return false;
}

void CanvasSelection::groupChanged(GroupedShape* selection)
{
    QStringList ids;
    if (selection) {
        QObject::connect(selection, &IShape::clicked, &m_canvas, &WhiteboardCanvas::onShapeClicked,
                         Qt::UniqueConnection);
        QObject::connect(selection, &IShape::multipleTrasformed, m_canvas.m_engine,
                         &MoxelAPIImpl::reportShapesTransformed, Qt::UniqueConnection);
        emit m_canvas.itemCompleted(selection);
        for (IShape* member : selection->members()) {
            if (member)
                ids.append(QString::fromLatin1(member->id()));
        }
    }
    // Without a group the list is empty, and the engine is still told.
    m_canvas.m_engine->reportSelectionUpdated(ids);
}

void CanvasSelection::added(IShape* shape)
{
    if (shape->currentState() == MoxelTypes::Selected)
        m_selected.insert(shape);
}

void CanvasSelection::stateChanged(IShape* shape)
{
    if (shape->currentState() == MoxelTypes::Selected)
        m_selected.insert(shape);
    else
        m_selected.remove(shape);
    _setHasSelected(!m_selected.isEmpty());
}

void CanvasSelection::forget(IShape* shape, bool announce)
{
    // With announce false the flag keeps its old value even when the last shape goes, until a
    // later state change brings it up to date.
    if (m_selected.remove(shape) && announce && m_selected.isEmpty())
        _setHasSelected(false);
}

void CanvasSelection::_setHasSelected(bool hasSelected)
{
    if (hasSelected == m_hasSelected)
        return;
    m_hasSelected = hasSelected;
    emit m_canvas.hasSelectedChanged();
}
