/*
 * Registers the report types whenever a listener is made, even before any engine exists.
 */
#include "whiteboard/api/MoxelAPIListener.h"

MoxelAPIListener::MoxelAPIListener(QObject* parent)
    : QObject(parent)
{
    ApiResults::registerMetaTypes();
}
