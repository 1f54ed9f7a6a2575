#pragma once

#include <QHash>
#include <QList>
#include <QPointF>
#include <QTouchEvent>

#include <memory>

class QEvent;
class QMouseEvent;
class DirectMoves;
class QTimer;
class WhiteboardCanvas;

// Pointer input on the canvas, handed to its tools: the mouse and a pen's eraser end as touch
// point 0, fingers with small numbers of their own (255 is none); the long press (a press held
// still for WhiteboardCanvas::longPressInterval); and the touch-rate figure while the resource
// monitor shows. Eraser-end points and pen events go to the canvas's eraser tool, everything else
// to its current tool. The long-press timer is a child of the canvas. The moves of a mouse stroke
// come from the window straight to the canvas (DirectMoves).
class CanvasInput
{
public:
    explicit CanvasInput(WhiteboardCanvas& canvas);
    ~CanvasInput();

    void mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);
    void touch(QTouchEvent* event);
    // The pen events of our own type (WhiteboardPenEvent); any other event is left alone.
    void penEvent(QEvent* event);
    void longPressed();

    QTimer* longPressTimer() const { return m_longPressTimer; }

private:
    void _mouseMoveTo(const QPointF& position);
    void _measureTouchRate(QEvent::Type type, const QList<QTouchEvent::TouchPoint>& points);
    void _followLongPress(const QList<QTouchEvent::TouchPoint>& points);
    void _dispatchTouchPoints(const QList<QTouchEvent::TouchPoint>& points);
    // A point of a pen's eraser end that the eraser tool takes; its dispatch ends the event's.
    bool _eraserPoint(const QTouchEvent::TouchPoint& point);
    // A small number for a Qt touch point id, kept from its press to its release, so that ids
    // beyond 8 bits neither wrap onto another finger nor onto "no touch point".
    quint8 _touchSlot(int touchPointId, Qt::TouchPointState state);

    WhiteboardCanvas& m_canvas;
    QTimer* m_longPressTimer = nullptr;
    QPointF m_longPressOrigin;
    QHash<int, quint8> m_touchSlots;
    std::unique_ptr<DirectMoves> m_directMoves;
};
