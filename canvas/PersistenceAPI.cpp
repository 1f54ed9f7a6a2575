/*
 * Registers two Qt metatypes once per process, when the first PersistenceAPI is constructed.
 */
#include "canvas/PersistenceAPI.h"

#include "canvas/CanvasModel.h"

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
