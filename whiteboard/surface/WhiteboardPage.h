#pragma once

#include <QList>
#include <QQuickPaintedItem>

class IShape;
class WhiteboardCanvas;

// A saved page of the canvas: takes the shape items over, is shown scaled down in the canvas's
// corner and frames them in blue. Deleting the page deletes the items it still holds.
class WhiteboardPage : public QQuickPaintedItem
{
    Q_OBJECT

public:
    explicit WhiteboardPage(WhiteboardCanvas* canvas);
    ~WhiteboardPage() override;

    void addShapes(const QList<IShape*>& shapes);
    QList<IShape*> shapes() const;
    // Empties the list without deleting the items.
    void clearShapes() { m_shapes.clear(); }
    void paint(QPainter* painter) override;

private:
    QList<IShape*> m_shapes;
};
