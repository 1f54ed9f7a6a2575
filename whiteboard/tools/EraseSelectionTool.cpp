#include "whiteboard/tools/EraseSelectionTool.h"

#include "whiteboard/surface/ToolHost.h"
#include "whiteboard/items/GroupedShape.h"

void EraseSelectionTool::moveEvent(const QPointF& position, quint8 touchId)
{
    if (touchId != m_trackedId || !m_group)
        return;
    m_group->addPoint(position);
    m_host->selectInRect(bandRect(), true);
}

void EraseSelectionTool::releaseEvent(const QPointF& position, quint8 touchId)
{
    if (touchId != m_trackedId)
        return;
    if (m_group) {
        m_group->addPoint(position);
        m_group->setCurrentState(MoxelTypes::Drawed);
        const QList<IShape*> hit = m_host->shapesInRect(bandRect(), true);
        if (!hit.isEmpty()) {
            const QRectF bounds = rotatedBoundingRect(hit);
            m_group->setPosition(bounds.topLeft());
            m_group->setSize(bounds.size());
            for (IShape* shape : hit)
                m_group->addMember(shape);
        }
        if (m_group->isEmpty()) {
            m_group->setVisible(false);
            m_group->deleteLater();
            m_group = nullptr;
        }
    }
    m_trackedId = noTouch;
    emit selectionChanged(m_group);
    onRemoveSelection();
    m_host->setSelecting(false);
    WhiteboardTool::releaseEvent(position, touchId);
}

void EraseSelectionTool::reset()
{
    WhiteboardTool::reset();
}
