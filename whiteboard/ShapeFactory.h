#pragma once

#include "whiteboard/shapes/MoxelTypes.h"

#include <QJsonObject>

class IShape;
class QQuickItem;
class ShapeModel;

// The one place where shape models are made from shape JSON and on-canvas items are made, empty
// for a tool that starts drawing or bound to an existing model. Process-wide; GUI thread.
class ShapeFactory
{
public:
    static ShapeFactory& getInstance();

    // A new model of the class the object's "type" names, filled from the object, or null (a type
    // without a model, or an item the reader refuses). No change signal is emitted. The caller
    // owns the model.
    //
    // A picture's "url" is an address in the service, often from another hub: it is kept in the
    // model and never opened as a local file; only the download fetches it.
    ShapeModel* create(const QJsonObject& json) const;

    // A new empty item of the type with its default model, child of parent; null for a type
    // without an item.
    IShape* createItem(const MoxelTypes::ShapeType& type, QQuickItem* parent) const;
    // A new item showing model, which it owns from then on; null for a type without an item. A
    // model of the wrong class for its type is neither used nor deleted: the item gets a default
    // model of the right class. The item takes position, size, rotation, stacking order, colours
    // and line width from the model at once.
    IShape* createItem(ShapeModel* model, QQuickItem* parent) const;

    int smoothAlgorithm() const { return m_smoothAlgorithm; }
    // Only NoiseReductionSmooth, the one algorithm there is, is stored.
    void setSmoothAlgorithm(int algorithm);

private:
    ShapeFactory() = default;

    int m_smoothAlgorithm = MoxelTypes::NoiseReductionSmooth;
};
