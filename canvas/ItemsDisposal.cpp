#include "canvas/ItemsDisposal.h"

#include "whiteboard/shapes/ShapeModel.h"
#include "whiteboard/surface/ShapeDisposal.h"

#include <QCoreApplication>
#include <QPointer>

ItemsDisposal& ItemsDisposal::instance()
{
    static ItemsDisposal disposal;
    return disposal;
}

ShapeDisposal& ItemsDisposal::_disposal()
{
    // Made again should the application it belonged to have gone (what it still held went then).
    static QPointer<ShapeDisposal> disposal;
    if (!disposal)
        disposal = new ShapeDisposal(QCoreApplication::instance());
    return *disposal;
}

void ItemsDisposal::dispose(const CanvasItemsMap& items)
{
    dispose(items.values());
}

void ItemsDisposal::dispose(const QList<CanvasItem*>& items)
{
    for (CanvasItem* item : items)
        if (item && item->model())
            _disposal().dispose(static_cast<QObject*>(item->model()));
}
