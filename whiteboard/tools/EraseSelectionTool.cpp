/*
 * Ends the band like the move tool, then hands the group straight to onRemoveSelection, which
 * deletes its members through the canvas.
 */
#include "whiteboard/tools/EraseSelectionTool.h"

#include "whiteboard/surface/ToolHost.h"
#include "whiteboard/items/GroupedShape.h"

void EraseSelectionTool::releaseEvent(const QPointF& position, quint8 touchId)
{
    if (touchId != m_trackedId)
        return;
    if (m_group) {
        const QList<IShape*> hit = closeBand(position);
        // A single hit is grouped too, not kept in m_single, so one path deletes one shape or
        // many.
        if (!hit.isEmpty())
            gatherInGroup(hit);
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
