#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QSet>

class IShape;
class QMouseEvent;
class QTouchEvent;
class WhiteboardCanvas;

// Sits in the touch-and-pinch frame of a shape and decides, for each mouse and touch event of the
// frame's touch area, whether the touch area handles it (the pointer is on the drawn part of the
// shape) or whether it goes to the shape beneath or to the canvas. A frame covers the shape's whole
// box while a line or a stroke covers a thin part of it: presses that miss the drawn part fall
// through. While the canvas draws a selection band, touches that begin on a frame are swallowed.
class HitTouchAreaFilter : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem* targetTouchArea READ targetTouchArea WRITE setTargetTouchArea NOTIFY targetTouchAreaChanged)
    Q_PROPERTY(IShape* targetShape READ targetShape WRITE setTargetShape NOTIFY targetShapeChanged)
    Q_PROPERTY(WhiteboardCanvas* whiteboardCanvas READ whiteboardCanvas WRITE setWhiteboardCanvas NOTIFY whiteboardCanvasChanged)

public:
    explicit HitTouchAreaFilter(QQuickItem* parent = nullptr);
    ~HitTouchAreaFilter() override;

    QQuickItem* targetTouchArea() const { return m_targetTouchArea; }
    void setTargetTouchArea(QQuickItem* area);
    IShape* targetShape() const;
    void setTargetShape(IShape* shape);
    WhiteboardCanvas* whiteboardCanvas() const;
    void setWhiteboardCanvas(WhiteboardCanvas* canvas);

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void targetTouchAreaChanged();
    void targetShapeChanged();
    void whiteboardCanvasChanged();

private:
    bool _filterMouse(QQuickItem* source, QMouseEvent* event);
    bool _filterTouch(QQuickItem* source, QTouchEvent* event);
    bool _selectionInProgress() const;
    // Sends a copy of the event, its positions mapped from source into target, synchronously.
    void _forwardMouse(QQuickItem* source, QMouseEvent* event, QQuickItem* target);
    void _forwardTouch(QQuickItem* source, QTouchEvent* event, QQuickItem* target);

    QPointer<QQuickItem> m_targetTouchArea;
    QPointer<QQuickItem> m_targetShape;
    QPointer<QQuickItem> m_canvas;
    bool m_passThrough = false;
    QSet<quint64> m_consumedTouches;
};
