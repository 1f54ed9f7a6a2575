#include "whiteboard/items/GroupedShapeItem.h"

#include "whiteboard/shapes/RectangleModel.h"

#include <cmath>

GroupedShapeItem::GroupedShapeItem(QQuickItem* parent)
    : FixedShapeItem(parent, nullptr)
    , m_lastGroupDrag(ShapeJson::unset, ShapeJson::unset)
{
    setFlag(ItemHasContents, true);
}

void GroupedShapeItem::addMember(IShape* item)
{
    if (!item)
        return;
    m_members.append(item);
    m_memberIds.append(QUuid(item->id()));
    item->joinGroup(this);
}

bool GroupedShapeItem::removeMember(IShape* item, bool restore)
{
    const int index = m_members.indexOf(item);
    if (index >= 0) {
        m_members.removeAt(index);
        m_memberIds.removeAt(index);
    }
    if (restore && item)
        item->leaveGroup(parentItem());
    return index >= 0;
}

bool GroupedShapeItem::isDrawn() const
{
    return m_model && m_model->currentState() == MoxelTypes::Drawed;
}

void GroupedShapeItem::setLineColor(const QColor& color)
{
    for (IShape* member : qAsConst(m_members))
        member->setLineColor(color);
}

void GroupedShapeItem::setBrushColor(const QColor& color)
{
    for (IShape* member : qAsConst(m_members))
        member->setBrushColor(color);
}

void GroupedShapeItem::setLineWidth(int width)
{
    for (IShape* member : qAsConst(m_members))
        member->setLineWidth(width);
}

void GroupedShapeItem::dragFinished(const QPointF& position, bool notifyPersistence)
{
    if (std::abs(position.x() - m_lastGroupDrag.x()) <= 1e-12 && std::abs(position.y() - m_lastGroupDrag.y()) <= 1e-12)
        return;
    m_lastGroupDrag = position;
    FixedShapeItem::dragFinished(position, true);
    QList<ShapeTransform> transforms;
    for (IShape* member : qAsConst(m_members)) {
        member->dragFinished(position, notifyPersistence);
        transforms.append(ShapeTransform(position, member->rotation(), member->scale()));
    }
    emit multipleTrasformed(m_memberIds, transforms, notifyPersistence);
}

void GroupedShapeItem::pinchFinished(double scale, double, bool notifyPersistence)
{
    FixedShapeItem::pinchFinished(scale, 0.0, true);
    QList<ShapeTransform> transforms;
    for (IShape* member : qAsConst(m_members)) {
        member->pinchFinished(scale, rotation(), notifyPersistence);
        transforms.append(ShapeTransform(member->position(), member->rotation(), member->scale()));
    }
    emit multipleTrasformed(m_memberIds, transforms, notifyPersistence);
}

bool GroupedShapeItem::isInHitArea(const QPointF& point, int)
{
    return boundingRect().contains(point);
}

void GroupedShapeItem::createDefaultModel()
{
    if (m_model)
        return;
    m_model = new RectangleModel;
    m_model->setType(MoxelTypes::GroupedShape);
    connectModel();
}

void GroupedShapeItem::geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    FixedShapeItem::geometryChanged(newGeometry, oldGeometry);
    // The outline spans the whole item.
    if (newGeometry.size() != oldGeometry.size())
        requestSynchronize();
}
