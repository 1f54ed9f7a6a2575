/*
 * Puts the versions of board items that the service announces onto the canvas. updateItem looks a
 * shape up by external id, then swaps it for a new item, moves a picture in place, or parks the
 * update in m_held. Two kinds of entry are parked here, told apart by their reason: whole models
 * until holdEnded finds the local hold over, and bare geometry until applyPendingImageGeometry
 * gets the picture's model. A model passed to updateItem or applyShapeModel changes hands: it ends
 * in a new item, in the queue or in deleteLater.
 */
#include "whiteboard/surface/ServiceUpdates.h"

#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/surface/CanvasLog.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/ShapeModel.h"

ServiceUpdates::ServiceUpdates(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
}

bool ServiceUpdates::_replaceWithModel(IShape* shape, ShapeModel* model, const QByteArray& externalId)
{
    // The old item goes before its replacement exists, so a failure below leaves the board without
    // either; callers must not touch shape after this call.
    m_canvas.deleteItem(shape, false);
    IShape* item = ShapeFactory::getInstance().createItem(model, &m_canvas);
    if (!item) {
        model->deleteLater();
        return false;
    }
    if (!externalId.isEmpty())
        item->setExternalId(externalId);
    item->setCreateByUser(false);
    m_canvas.addShape(item, false);
    return true;
}

// Only a strictly newer version of the same type gets through: with the shape at date 500, a model
// dated 500 is dropped and one dated 501 replaces it. Pictures are refused here because replacing
// the item would lose the loaded one; updateItem moves them in place.
void ServiceUpdates::applyShapeModel(ShapeModel* model)
{
    if (!model)
        return;
    IShape* shape = m_canvas._remoteTarget(QString::fromLatin1(model->id()));
    ShapeModel* current = shape ? shape->model() : nullptr;
    const MoxelTypes::ShapeState state = shape ? shape->currentState() : MoxelTypes::Drawed;
    if (!current || model->type() != current->type() || model->modificationDate() <= current->modificationDate()
        || state == MoxelTypes::Selected || state == MoxelTypes::Grouped || state == MoxelTypes::Locked
        || state == MoxelTypes::Persisting || model->type() == MoxelTypes::Image) {
        model->deleteLater();
        return;
    }
    // Read before the call, which hands the model to an item or schedules its deletion.
    const QByteArray id = model->id();
    if (!_replaceWithModel(shape, model, shape->externalId()))
        CANVAS_LOG_WARN("applyShapeModel") << "No item for the updated shape" << id;
}

// model must not be null. The order of the checks matters: a version already shown is dropped
// before the hold is looked at, so a repeated announcement never enters the queue.
void ServiceUpdates::updateItem(const QString& externalId, ShapeModel* model)
{
    const QByteArray external = externalId.toUtf8();
    IShape* shape = m_canvas.findShapeByExternalId(external);
    if (!shape) {
        if (model->type() == MoxelTypes::Image)
            _holdGeometry(externalId, *model);
        model->deleteLater();
        return;
    }
    ShapeModel* current = shape->model();
    const MoxelTypes::ShapeState state = shape->currentState();
    // The version the shape shows already changes nothing. Any other one is the stored item's
    // state now, an older one included: undo puts an item's earlier version back.
    const bool same = current && model->modificationDate() == current->modificationDate();
    if (same) {
        model->deleteLater();
        return;
    }
    if (isHeldHere(shape)) {
        _hold(externalId, shape, model);
        return;
    }
    if (shape->type() != MoxelTypes::Image) {
        // A stored picture never turns into another shape, nor another shape into a picture
        // whose file nobody fetches.
        if (model->type() == MoxelTypes::Image) {
            CANVAS_LOG_WARN("updateItemWithInfo") << "Update of" << externalId
                                                  << "ignored: a picture cannot replace a shape";
            model->deleteLater();
            return;
        }
        const QByteArray id = model->id();
        if (!_replaceWithModel(shape, model, external))
            CANVAS_LOG_WARN("updateItemWithInfo") << "No item for the updated shape" << id;
        return;
    }
    // Also while another hub holds it: the lock of its next gesture may come before the update
    // of its last one, which would otherwise be lost here.
    if (state == MoxelTypes::Drawed || state == MoxelTypes::Locked) {
        // The qualified calls run QQuickItem's own setters, whatever IShape defines under these
        // names. Scale goes back to 1 because the model's size is already the full size; a
        // leftover scale would enlarge or shrink it again.
        shape->QQuickItem::setRotation(model->rotation());
        shape->QQuickItem::setScale(1);
        shape->setSize(model->size());
        shape->setPosition(model->position());
        // The picture shows this version now: the same one again changes nothing.
        if (current)
            current->setModificationDate(model->modificationDate());
        shape->pinchFinished(shape->scale(), shape->rotation(), false);
    }
    // A picture still loading gets the geometry a second way: it is also kept for
    // applyPendingImageGeometry, which writes it into the model handed over then.
    auto* picture = qobject_cast<ImageModel*>(shape->model());
    if (picture && !picture->isLoaded())
        _holdGeometry(externalId, *model);
    model->deleteLater();
}

// Copies plain values only, so the caller stays free to release the model straight afterwards.
void ServiceUpdates::_holdGeometry(const QString& externalId, const ShapeModel& model)
{
    HeldUpdates::Entry entry;
    entry.reason = HeldUpdates::Reason::Download;
    entry.geometry = { model.position(), model.size(), model.rotation() };
    m_held.hold(externalId, entry);
}

// A shape without a model gives an empty object. The two dates are left out so that only content
// counts: a moved shape compares as different, one with merely a new modification date as equal.
QJsonObject ServiceUpdates::_stateOf(IShape* shape)
{
    QJsonObject state;
    if (ShapeModel* model = shape ? shape->model() : nullptr)
        model->toJson(state);
    state.remove(QStringLiteral("modificationDate"));
    state.remove(QStringLiteral("creationDate"));
    return state;
}

void ServiceUpdates::_hold(const QString& externalId, IShape* shape, ShapeModel* model)
{
    // The newest one announced is the item as it now stands; the shape is compared with what it
    // was when the first came.
    HeldUpdates::Entry entry;
    entry.reason = HeldUpdates::Reason::Hold;
    entry.model = model;
    // The earlier entry is read before hold() changes the queue. Example: update A comes while the
    // shape is in state S0, the user moves it to S1, then B comes. B is kept with S0, so holdEnded
    // sees the move and drops B; comparing with S1 would let B undo it.
    const HeldUpdates::Entry* earlier = m_held.find(externalId, HeldUpdates::Reason::Hold);
    entry.shapeThen = earlier ? earlier->shapeThen : _stateOf(shape);
    m_held.hold(externalId, entry);
}

bool ServiceUpdates::waitsForHoldOf(const IShape* shape) const
{
    return shape && !shape->externalId().isEmpty()
        && m_held.holds(QString::fromUtf8(shape->externalId()), HeldUpdates::Reason::Hold);
}

// Locked does not count, since that is another hub's hold. shape must not be null.
bool ServiceUpdates::isHeldHere(const IShape* shape)
{
    const MoxelTypes::ShapeState state = shape->currentState();
    return state == MoxelTypes::Selected || state == MoxelTypes::Grouped || shape->isEditing();
}

// Ending one kind of hold may leave another, such as an open editor on a shape just deselected;
// the entry then stays queued for a later call.
void ServiceUpdates::holdEnded(IShape* shape)
{
    if (!shape || isHeldHere(shape))
        return;
    const QString externalId = QString::fromUtf8(shape->externalId());
    const std::optional<HeldUpdates::Entry> held = m_held.take(externalId, HeldUpdates::Reason::Hold);
    if (!held)
        return;
    if (_stateOf(shape) != held->shapeThen) {
        CANVAS_LOG_INFO("updateItemWithInfo") << "Update of" << externalId
                                              << "dropped: the shape was changed here since, and that change is stored after it";
        held->model->deleteLater();
        return;
    }
    // Runs through every check again, since the shape may have reached this version or gone
    // meanwhile. It cannot be queued again for this hold, which was found over above.
    updateItem(externalId, held->model);
}

void ServiceUpdates::applyPendingImageGeometry(ShapeModel* pictureModel, bool* applied, bool* deleted)
{
    // Both flags are optional and are cleared before the first return that could skip them, so the
    // caller reads defined values on every path.
    if (applied)
        *applied = false;
    if (deleted)
        *deleted = false;
    if (!pictureModel)
        return;
    // take() removes the entry, so a held geometry is applied to one model only.
    const std::optional<HeldUpdates::Entry> held =
        m_held.take(QString::fromUtf8(pictureModel->externalId()), HeldUpdates::Reason::Download);
    if (!held)
        return;
    pictureModel->setSize(held->geometry.size);
    pictureModel->setPosition(held->geometry.position);
    pictureModel->setRotation(held->geometry.rotation);
    if (applied)
        *applied = true;
}
