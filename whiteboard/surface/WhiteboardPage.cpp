/*
 * Takes shapes over as child items and as entries of m_shapes, and paints the frame. The
 * destructor deletes what the list still holds, so call clearShapes first when the shapes must
 * outlive the page.
 */
#include "whiteboard/surface/WhiteboardPage.h"

#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/IShape.h"

#include <QPainter>
#include <QPen>

namespace {
// Counts pages across every canvas of the process; only their names use it.
int pageCounter = 1;
} // namespace

WhiteboardPage::WhiteboardPage(WhiteboardCanvas* canvas)
    : QQuickPaintedItem(canvas)
{
    setParent(canvas);
    setObjectName(QStringLiteral("%1%2").arg(QStringLiteral("WhiteboardPage")).arg(pageCounter++));
    setFlag(ItemHasContents, true);
    setRenderTarget(QQuickPaintedItem::Image);
}

WhiteboardPage::~WhiteboardPage()
{
    qDeleteAll(m_shapes);
}

void WhiteboardPage::addShapes(const QList<IShape*>& shapes)
{
    for (IShape* shape : shapes) {
        if (!shape)
            continue;
        shape->setParentItem(this);
        shape->markSaved();
        m_shapes.append(shape);
    }
}

QList<IShape*> WhiteboardPage::shapes() const
{
    return m_shapes;
}

void WhiteboardPage::paint(QPainter* painter)
{
    // The pen is centred on the edge, so 10 of its 20 units lie inside the page.
    painter->setPen(QPen(QBrush(Qt::blue), 20, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    painter->drawRect(boundingRect());
}
