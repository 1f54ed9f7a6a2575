#include "canvas/navigation/VisibleAreaItem.h"

#include <QPainter>
#include <QPen>

#include <limits>

VisibleAreaItem::VisibleAreaItem(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setSmooth(false);
    // Above the picture, whatever comes later.
    setZ(std::numeric_limits<double>::max());
}

void VisibleAreaItem::paint(QPainter* painter)
{
    QPen pen(QColor(QStringLiteral("#2970db")), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // The pen's middle one pixel inside, so that the whole line lies within the item.
    painter->drawRect(boundingRect().adjusted(1, 1, -1, -1));
}
