#pragma once

#include <QQuickPaintedItem>

// The frame of the navigation panel that marks the part of the board shown on screen: a blue
// outline of the item's rectangle, above the board's picture.
class VisibleAreaItem : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit VisibleAreaItem(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;
};
