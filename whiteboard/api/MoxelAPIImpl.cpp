/*
 * Turns calls made in terms of models into operations on the canvas's items, and changes on the
 * canvas into signals. Lookups and edits go through m_canvas, which holds the items; this object
 * keeps no shape state of its own. The report functions look the model up by id at the moment they
 * are called, where the record needs one, so a report about a shape already gone carries a null
 * model. Of the editing calls only transformShape emits a signal directly; the others leave that
 * to the canvas operation they start.
 */
#include "whiteboard/api/MoxelAPIImpl.h"

#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/api/MoxelAPIListener.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/shapes/ShapeModel.h"

MoxelAPIImpl::MoxelAPIImpl(WhiteboardCanvas* canvas)
    : QObject(canvas)
    , m_canvas(canvas)
{
    ApiResults::registerMetaTypes();
}

void MoxelAPIImpl::addListener(MoxelAPIListener* listener)
{
    if (!listener)
        return;
    // Each call makes a new set of connections: a listener added twice gets each report twice, and
    // removeListener then drops both sets at once.
    connect(this, &MoxelAPIImpl::shapeCreated, listener, &MoxelAPIListener::onShapeCreated);
    connect(this, &MoxelAPIImpl::shapeUpdated, listener, &MoxelAPIListener::onShapeUpdated);
    connect(this, &MoxelAPIImpl::shapeRemoved, listener, &MoxelAPIListener::onShapeRemoved);
    connect(this, &MoxelAPIImpl::multipleShapesRemoved, listener, &MoxelAPIListener::onMultipleShapesRemoved);
    connect(this, &MoxelAPIImpl::shapeTransformed, listener, &MoxelAPIListener::onShapeTransformed);
    connect(this, &MoxelAPIImpl::multipleShapesTransformed, listener, &MoxelAPIListener::onMultipleShapesTransformed);
    connect(this, &MoxelAPIImpl::shapeResized, listener, &MoxelAPIListener::onShapeResized);
    connect(this, &MoxelAPIImpl::selectionUpdated, listener, &MoxelAPIListener::onSelectionUpdated);
    connect(this, &MoxelAPIImpl::cleared, listener, &MoxelAPIListener::onCleared);
    connect(this, &MoxelAPIImpl::backgroundChanged, listener, &MoxelAPIListener::onBackgroundChanged);
    connect(this, &MoxelAPIImpl::textShapeChanged, listener, &MoxelAPIListener::onTextShapeChanged);
    connect(this, &MoxelAPIImpl::lockUndoRedo, listener, &MoxelAPIListener::onLockUndoRedo);
    connect(this, &MoxelAPIImpl::unlockUndoRedo, listener, &MoxelAPIListener::onUnlockUndoRedo);
}

void MoxelAPIImpl::removeListener(QObject* listener)
{
    // The null signal and null slot stand for every connection between this engine and the
    // listener. Connections from other engines to the same listener stay.
    if (listener)
        disconnect(this, nullptr, listener, nullptr);
}

ShapeModel* MoxelAPIImpl::getShapeModel(const QUuid& id) const
{
    // The item found under the key counts only if its own id still matches, since its id may have
    // changed after it was stored.
    IShape* item = m_canvas->getShape(id);
    if (item && QUuid(item->id()) == id)
        return item->model();
    // An item whose id changed after it was stored is found by its id, not by its key.
    const QByteArray wanted = id.toByteArray();
    // The scan compares text, so it matches an id written as toByteArray writes it, in braces and
    // lower case; the comparison above parses the id first and also takes upper case.
    for (IShape* shape : m_canvas->shapes()) {
        if (shape && shape->id() == wanted)
            return shape->model();
    }
    return nullptr;
}

QList<ShapeModel*> MoxelAPIImpl::getShapeModelsInRect(const QRectF& rect) const
{
    QList<ShapeModel*> models;
    for (IShape* item : m_canvas->shapesInRect(rect, false)) {
        if (ShapeModel* model = item->model())
            models.append(model);
    }
    return models;
}

QList<ShapeModel*> MoxelAPIImpl::getShapeModelsAtPoint(const QPointF& point) const
{
    // The square starts at the point and is not centred on it: for (10, 20) it covers x 10 to 11
    // and y 20 to 21.
    return getShapeModelsInRect(QRectF(point, QSizeF(1.0, 1.0)));
}

QList<ShapeModel*> MoxelAPIImpl::getAllShapeModels() const
{
    QList<ShapeModel*> models;
    for (IShape* item : m_canvas->shapes()) {
        if (item && item->model())
            models.append(item->model());
    }
    return models;
}

void MoxelAPIImpl::addShape(ShapeModel* model, bool notifyPersistence)
{
    addShapeFromModel(model, notifyPersistence, true);
}

void MoxelAPIImpl::addShapeFromModel(ShapeModel* model, bool notifyPersistence, bool visible)
{
    if (!model)
        return;
    IShape* item = ShapeFactory::getInstance().createItem(model, m_canvas);
    if (!item) {
        // No item takes the model over: it is not left behind.
        delete model;
        return;
    }
    // Both settings are made before the item joins the canvas, so a shape meant to be hidden is
    // not shown first. The persistence flag also marks the item as made by the user.
    item->setCreateByUser(notifyPersistence);
    item->setVisible(visible);
    m_canvas->addShape(item, notifyPersistence);
}

void MoxelAPIImpl::removeShape(const QUuid& id, bool notifyPersistence)
{
    m_canvas->deleteItemByUuid(id, notifyPersistence);
}

void MoxelAPIImpl::updateShapeProperties(const QUuid& id, const ShapeProperties& properties)
{
    IShape* item = m_canvas->getShape(id);
    if (!item)
        return;
    // Line colour, brush colour and line width are the values taken over, and no signal is emitted
    // here.
    item->setLineColor(properties.lineColor());
    item->setBrushColor(properties.brushColor());
    item->setLineWidth(properties.lineWidth());
}

void MoxelAPIImpl::transformShape(const QUuid& id, ShapeModel* model, bool notifyPersistence)
{
    if (!model || !m_canvas->getShape(id))
        return;
    IShape* item = ShapeFactory::getInstance().createItem(model, m_canvas);
    if (!item) {
        delete model;
        return;
    }
    m_canvas->replaceShape(id, item);
    // Emitted after the replacement, with the new model taken from the parameter instead of a
    // lookup. The scale is given as 1.0, while position and rotation are read from the new model.
    emit shapeTransformed({ id, ShapeTransform(model->position(), model->rotation(), 1.0), model },
                          notifyPersistence);
}

void MoxelAPIImpl::selectShapes(const QStringList& ids)
{
    // The group is made even when ids is empty or matches nothing, and is then handed over without
    // members.
    auto* group = new GroupedShape(m_canvas);
    group->createDefaultModel();
    const QRectF bounds = m_canvas->shapesBoundingRect(ids);
    group->setWidth(bounds.width());
    group->setHeight(bounds.height());
    for (const QString& text : ids) {
        const QUuid id(text);
        // Text that is not a valid id parses to a null QUuid and is skipped, as are ids the canvas
        // does not know, so the group can have fewer members than ids has entries.
        if (id.isNull())
            continue;
        if (IShape* item = m_canvas->getShape(id))
            group->addMember(item);
    }
    // Handed over last, once its size and members are complete.
    m_canvas->onSelectionChanged(group);
}

void MoxelAPIImpl::clean()
{
    m_canvas->clean(true);
}

void MoxelAPIImpl::reportShapeCreated(ShapeModel* model, bool notifyPersistence)
{
    if (!model)
        return;
    // The id is parsed from the model's own, so no lookup on the canvas is needed and the report
    // does not depend on the item being stored yet.
    emit shapeCreated({ QUuid(model->id()), model }, notifyPersistence);
}

void MoxelAPIImpl::reportShapeUpdated(const QUuid& id, const ShapeProperties& properties, bool notifyPersistence)
{
    emit shapeUpdated({ id, properties, getShapeModel(id) }, notifyPersistence);
}

void MoxelAPIImpl::reportShapePropertiesUpdated(const QUuid&, const ShapeProperties&, bool)
{
}

void MoxelAPIImpl::reportShapeRemoved(const QUuid& id, bool notifyPersistence)
{
    // No model is looked up, so this works both before and after the item has left the canvas.
    emit shapeRemoved({ id }, notifyPersistence);
}

void MoxelAPIImpl::reportShapesRemoved(const QList<QUuid>& ids, bool notifyPersistence)
{
    emit multipleShapesRemoved({ ids }, notifyPersistence);
}

void MoxelAPIImpl::reportShapeTransformed(const QUuid& id, const ShapeTransform& transform, bool notifyPersistence)
{
    emit shapeTransformed({ id, transform, getShapeModel(id) }, notifyPersistence);
}

// The transforms are not passed on: a listener reads the new placement from the models.
void MoxelAPIImpl::reportShapesTransformed(const QList<QUuid>& ids, const QList<ShapeTransform>&,
                                           bool notifyPersistence)
{
    TransformShapesResult result;
    result.ids = ids;
    // A null is appended too, to keep the two lists in step: for ids A, B, C with B gone, models
    // holds A's model, null, C's model.
    for (const QUuid& id : ids)
        result.models.append(getShapeModel(id));
    emit multipleShapesTransformed(result, notifyPersistence);
}

void MoxelAPIImpl::reportShapeResized(const QUuid& id, const ShapeResize& resize, bool notifyPersistence)
{
    emit shapeResized({ id, resize, getShapeModel(id) }, notifyPersistence);
}

void MoxelAPIImpl::reportTextShapeChanged(const QUuid& id, bool notifyPersistence)
{
    // This signal carries the bare model without its id, so a listener must expect null when the
    // shape is not found.
    emit textShapeChanged(getShapeModel(id), notifyPersistence);
}

void MoxelAPIImpl::reportSelectionUpdated(const QStringList& ids)
{
    emit selectionUpdated({ ids });
}
