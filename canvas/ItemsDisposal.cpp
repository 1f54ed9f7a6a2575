#include "canvas/ItemsDisposal.h"

#include "whiteboard/shapes/ShapeModel.h"
#include "whiteboard/surface/ShapeDisposal.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// The process's (made on first use with the application as its parent; made again should the
// application it belonged to have gone, what it still held going then).
ShapeDisposal& processDisposal()
{
    static QPointer<ShapeDisposal> disposal;
    if (!disposal)
        disposal = new ShapeDisposal(QCoreApplication::instance());
    return *disposal;
}

} // namespace

void ItemsDisposal::dispose(const CanvasItemsMap& items)
{
    dispose(items.values());
}

void ItemsDisposal::dispose(const QList<CanvasItem*>& items)
{
    for (CanvasItem* item : items)
        if (item && item->model())
            processDisposal().dispose(static_cast<QObject*>(item->model()));
}
