/*
 * Carries a pen contact under one Qt event type, registered on first use and shared by every
 * instance.
 */
#include "whiteboard/surface/WhiteboardPenEvent.h"

WhiteboardPenEvent::WhiteboardPenEvent(int kind, const QPointF& globalPosition, int phase)
    : QEvent(eventType())
    , m_kind(kind)
    , m_globalPosition(globalPosition)
    , m_phase(phase)
{
}

QEvent::Type WhiteboardPenEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}
