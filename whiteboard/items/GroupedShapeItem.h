#pragma once

#include "whiteboard/items/FixedShapeItem.h"

#include <QList>
#include <QUuid>

// The selection group: a temporary item around the selected shapes, so that they are dragged,
// scaled and recoloured together. Members become its child items while they belong to it; the
// group does not own them, and its owner takes them back (removeMember with restore) before it
// destroys the group.
class GroupedShapeItem : public FixedShapeItem
{
    Q_OBJECT

public:
    explicit GroupedShapeItem(QQuickItem* parent = nullptr);

    using FixedShapeItem::dragFinished;
    using FixedShapeItem::isInHitArea;
    using FixedShapeItem::pinchFinished;

    void addMember(IShape* item);
    // Whether item was a member. With restore, a non-null item goes back to the canvas (the
    // group's parent item) whether or not it was one.
    bool removeMember(IShape* item, bool restore);
    QList<IShape*> members() const { return m_members; }
    QList<QUuid> memberIds() const { return m_memberIds; }
    bool isEmpty() const { return m_members.isEmpty(); }
    bool isDrawn() const;

    // Recolouring the group recolours its members; the group's own model keeps its colours.
    void setLineColor(const QColor& color) override;
    void setBrushColor(const QColor& color) override;
    void setLineWidth(int width) override;
    double minRotation() const override { return 0; }
    double maxRotation() const override { return 0; }
    bool pinchEnabled() const override { return false; }
    void pinchFinished(double scale, double rotation, bool notifyPersistence) override;
    void dragFinished(const QPointF& position, bool notifyPersistence) override;
    bool isInHitArea(const QPointF& point, int width) override;
    // A rectangle model of type GroupedShape.
    void createDefaultModel() override;

protected:
    void geometryChanged(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QList<IShape*> m_members;
    QList<QUuid> m_memberIds;
    QPointF m_lastGroupDrag;
};
