/*
 * Draws the eraser's dot and follows the finger; the item moves on every call, while its repaints
 * are limited.
 */
#include "whiteboard/tools/EraserPointer.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

EraserPointer::EraserPointer(QQuickItem* parent, int radius)
    : QQuickPaintedItem(parent)
    , m_radius(radius)
{
    setSize(QSizeF(2 * radius, 2 * radius));
    // Shape depths are creation dates, so the current time puts the pointer above older shapes.
    setZ(double(QDateTime::currentMSecsSinceEpoch()));
}

int EraserPointer::repaintInterval()
{
    static const int interval = [] {
        double rate = 30;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            rate = std::min(screen->refreshRate(), 30.0);
        // A 60 Hz screen is capped at 30 and gives 33 ms; a 24 Hz one gives 41.
        return rate > 0 ? int(1000 / rate) : 33;
    }();
    return interval;
}

void EraserPointer::paint(QPainter* painter)
{
    QPen pen(QBrush(QColor(80, 200, 160, 255)), m_radius, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    // A round cap turns the point into a disc as wide as the pen.
    painter->drawPoint(QPointF(m_radius, m_radius));
}

void EraserPointer::moveTo(const QPointF& centre)
{
    setPosition(centre - QPointF(m_radius, m_radius));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_lastRepaint != 0 && now - m_lastRepaint <= repaintInterval())
        return;
    m_lastRepaint = now;
    update();
}
