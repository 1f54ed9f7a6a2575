#pragma once

#include <QEvent>
#include <QPointF>

// A pen contact handed to the canvas by the pointer-input layer: what kind of contact, where on
// the screen and in which phase. The layer posts one for every press, move and release of the
// pen's eraser end (kind Eraser); the canvas erases with it.
class WhiteboardPenEvent : public QEvent
{
public:
    enum Kind { Pen = 1, Eraser = 2 };
    enum Phase { Press = 0, Move = 1, Release = 2 };

    WhiteboardPenEvent(int kind, const QPointF& globalPosition, int phase);

    // The event type, registered with Qt once per process.
    static QEvent::Type eventType();

    int kind() const { return m_kind; }
    QPointF globalPosition() const { return m_globalPosition; }
    int phase() const { return m_phase; }

private:
    int m_kind;
    QPointF m_globalPosition;
    int m_phase;
};
