#pragma once

#include <QQuickPaintedItem>

// The round eraser shown under the finger while the eraser is down. It lies above every shape
// made before it and repaints at most about 30 times a second however fast it moves.
class EraserPointer : public QQuickPaintedItem
{
    Q_OBJECT

public:
    EraserPointer(QQuickItem* parent, int radius);

    void paint(QPainter* painter) override;
    // Centres the pointer on centre.
    void moveTo(const QPointF& centre);

    // Milliseconds between two repaints: 1000 / min(primary screen refresh rate, 30), computed once.
    static int repaintInterval();

private:
    int m_radius;
    qint64 m_lastRepaint = 0;
};
