#include "whiteboard/realtime/ServiceItemShape.h"

#include "app/Logging.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/shapes/ShapeModel.h"

std::unique_ptr<ShapeModel> shapeFromServiceItem(const QJsonObject& content, const QString& itemId,
                                                 std::optional<qint64> creationTs, qint64 modificationTs)
{
    std::unique_ptr<ShapeModel> model(ShapeFactory::getInstance().create(content));
    if (!model) {
        LOG_WARN << "Impossible to retrieve a CanvasModel";
        return nullptr;
    }
    model->setExternalId(itemId.toUtf8());
    if (creationTs)
        model->setCreationDate(double(*creationTs));
    model->setModificationDate(modificationTs);
    return model;
}
