#include "whiteboard/api/ApiResults.h"

void ApiResults::registerMetaTypes()
{
    qRegisterMetaType<AddShapeResult>("AddShapeResult");
    qRegisterMetaType<UpdateShapeResult>("UpdateShapeResult");
    qRegisterMetaType<RemoveShapeResult>("RemoveShapeResult");
    qRegisterMetaType<RemoveShapesResult>("RemoveShapesResult");
    qRegisterMetaType<TransformShapeResult>("TransformShapeResult");
    qRegisterMetaType<TransformShapesResult>("TransformShapesResult");
    qRegisterMetaType<ResizeShapeResult>("ResizeShapeResult");
    qRegisterMetaType<UpdateSelectionResult>("UpdateSelectionResult");
    qRegisterMetaType<BackgroundChangedResult>("BackgroundChangedResult");
    qRegisterMetaType<ShapeTransform>("ShapeTransform");
    qRegisterMetaType<ShapeResize>("ShapeResize");
    qRegisterMetaType<ShapeProperties>("ShapeProperties");
    qRegisterMetaType<QList<QUuid>>("QList<QUuid>");
    qRegisterMetaType<QList<ShapeTransform>>("QList<ShapeTransform>");
}
