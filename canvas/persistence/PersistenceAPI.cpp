/*
 * Registers the canvas types with Qt's meta-type system once per process, so that queued signals
 * can carry them.
 */
#include "canvas/persistence/PersistenceAPI.h"

#include "canvas/models/CanvasModel.h"

PersistenceAPI::PersistenceAPI(QObject* parent)
    : QObject(parent)
{
    static const bool registered = [] {
        qRegisterMetaType<CanvasModel*>();
        qRegisterMetaType<CanvasItemsMap>("CanvasItemsMap");
        return true;
    }();
    Q_UNUSED(registered)
}
