#include "whiteboard/shapes/ShapeServices.h"

#include "app/WorkerExecutorPool.h"
#include "whiteboard/shapes/ImageCache.h"

ShapeServices ShapeServices::processWide()
{
    return ShapeServices { &WorkerExecutorPool::instance(), &ImageCache::instance() };
}
