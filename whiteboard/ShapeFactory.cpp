#include "whiteboard/ShapeFactory.h"

#include "app/Logging.h"
#include "whiteboard/items/ArrowItem.h"
#include "whiteboard/items/EllipseItem.h"
#include "whiteboard/items/EraserItem.h"
#include "whiteboard/items/ImageItem.h"
#include "whiteboard/items/LineItem.h"
#include "whiteboard/items/OfficeDocumentItem.h"
#include "whiteboard/items/PenItem.h"
#include "whiteboard/items/PostItItem.h"
#include "whiteboard/items/RectangleItem.h"
#include "whiteboard/items/TextItem.h"
#include "whiteboard/shapes/ArrowModel.h"
#include "whiteboard/shapes/EllipseModel.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/LineModel.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/PenModel.h"
#include "whiteboard/shapes/PostItModel.h"
#include "whiteboard/shapes/RectangleModel.h"
#include "whiteboard/shapes/TextModel.h"

#include <memory>

ShapeFactory& ShapeFactory::getInstance()
{
    static ShapeFactory factory;
    return factory;
}

void ShapeFactory::setSmoothAlgorithm(int algorithm)
{
    if (algorithm == MoxelTypes::NoiseReductionSmooth)
        m_smoothAlgorithm = algorithm;
}

ShapeModel* ShapeFactory::create(const QJsonObject& json) const
{
    const int type = json.value(QLatin1String("type")).toInt(0);
    std::unique_ptr<ShapeModel> model;
    switch (type) {
    case MoxelTypes::Pen:
    case MoxelTypes::Highlight:
        model = std::make_unique<PenModel>();
        break;
    case MoxelTypes::Rectangle:
        model = std::make_unique<RectangleModel>();
        break;
    case MoxelTypes::Ellipse:
        model = std::make_unique<EllipseModel>();
        break;
    case MoxelTypes::Line:
        model = std::make_unique<LineModel>();
        break;
    case MoxelTypes::Arrow:
        model = std::make_unique<ArrowModel>();
        break;
    case MoxelTypes::Image:
        // Without a path: the JSON's "url" and "path" are read into the model, not opened.
        model = std::make_unique<ImageModel>();
        break;
    case MoxelTypes::Text:
        model = std::make_unique<TextModel>();
        break;
    case MoxelTypes::PostIt:
        model = std::make_unique<PostItModel>();
        break;
    case MoxelTypes::OfficeDocument:
        model = std::make_unique<OfficeDocumentModel>();
        break;
    default:
        LOG_WARN << "Error parsing model:" << type;
        return nullptr;
    }
    // A refused item has been logged by the model; the caller drops it.
    if (!model->fromJson(json))
        return nullptr;
    return model.release();
}

namespace {

template <typename Item, typename Model>
IShape* itemFor(ShapeModel* model, QQuickItem* parent)
{
    return new Item(parent, qobject_cast<Model*>(model));
}

IShape* makeItem(int type, ShapeModel* model, QQuickItem* parent)
{
    switch (type) {
    case MoxelTypes::Pen:
    case MoxelTypes::Highlight:
        return itemFor<PenItem, PenModel>(model, parent);
    case MoxelTypes::Rectangle:
        return itemFor<RectangleItem, FixedShapeModel>(model, parent);
    case MoxelTypes::Ellipse:
        return itemFor<EllipseItem, FixedShapeModel>(model, parent);
    case MoxelTypes::Line:
        return itemFor<LineItem, FixedShapeModel>(model, parent);
    case MoxelTypes::Arrow:
        return itemFor<ArrowItem, FixedShapeModel>(model, parent);
    case MoxelTypes::Image:
        return itemFor<ImageItem, ImageModel>(model, parent);
    case MoxelTypes::Eraser:
        return itemFor<EraserItem, PenModel>(model, parent);
    case MoxelTypes::Text:
        return itemFor<TextItem, TextModel>(model, parent);
    case MoxelTypes::PostIt:
        return new PostItItem(parent, qobject_cast<PostItModel*>(model));
    case MoxelTypes::OfficeDocument:
        return itemFor<OfficeDocumentItem, OfficeDocumentModel>(model, parent);
    default:
        return nullptr;
    }
}

} // namespace

IShape* ShapeFactory::createItem(const MoxelTypes::ShapeType& type, QQuickItem* parent) const
{
    IShape* item = makeItem(type, nullptr, parent);
    if (!item)
        return nullptr;
    item->createDefaultModel();
    item->connectModel();
    return item;
}

IShape* ShapeFactory::createItem(ShapeModel* model, QQuickItem* parent) const
{
    if (!model)
        return nullptr;
    IShape* item = makeItem(model->type(), model, parent);
    if (!item)
        return nullptr;
    item->createDefaultModel();
    item->connectModel();
    if (item->model())
        item->model()->emitAllChanged();
    return item;
}
