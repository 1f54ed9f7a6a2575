#include "whiteboard/surface/LiveEdits.h"

#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/surface/CanvasLog.h"
#include "whiteboard/items/GroupedShape.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"

#include <optional>

LiveEdits::LiveEdits(WhiteboardCanvas& canvas)
    : m_canvas(canvas)
{
}

// ---- the local user's edits ---------------------------------------------------------------------

MoxelAPIRealTimeListener* LiveEdits::_codec() const
{
    return qobject_cast<MoxelAPIRealTimeListener*>(m_canvas.realTimeListener());
}

void LiveEdits::updatePosition(IShape* shape, int x, int y)
{
    MoxelAPIRealTimeListener* codec = _codec();
    if (!codec || !shape)
        return;
    if (shape->type() == MoxelTypes::GroupedShape) {
        if (auto* group = qobject_cast<GroupedShape*>(shape))
            codec->sendPositionMultiple(group->memberIds(), shape->type(), QPointF(x, y));
        return;
    }
    codec->sendPosition(shape->id(), shape->type(), QPointF(shape->x(), shape->y()));
}

QList<QUuid> LiveEdits::_covered(IShape* shape)
{
    if (auto* group = qobject_cast<GroupedShape*>(shape))
        return group->memberIds();
    return { QUuid(shape->id()) };
}

void LiveEdits::_gestureEnded(const QList<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        m_takenFrom.remove(id);
        m_textSent.remove(id);
    }
}

void LiveEdits::endUpdatePosition(IShape* shape)
{
    if (shape)
        _gestureEnded(_covered(shape));
    MoxelAPIRealTimeListener* codec = _codec();
    if (!codec || !shape)
        return;
    if (shape->type() == MoxelTypes::GroupedShape) {
        if (auto* group = qobject_cast<GroupedShape*>(shape))
            codec->sendEndPositionMultiple(group->memberIds(), shape->type());
        return;
    }
    codec->sendEndPosition(shape->id(), shape->type(), QPointF(shape->x(), shape->y()));
}

void LiveEdits::updateSize(IShape* shape)
{
    if (MoxelAPIRealTimeListener* codec = _codec(); codec && shape)
        codec->sendSize(shape->id(), shape->type(), QSizeF(shape->width(), shape->height()));
}

void LiveEdits::updateTransformation(IShape* shape)
{
    MoxelAPIRealTimeListener* codec = _codec();
    if (!codec || !shape)
        return;
    for (const QUuid& id : _covered(shape)) {
        const auto taken = m_takenFrom.find(id);
        if (taken != m_takenFrom.end())
            taken->turned = true;
    }
    if (auto* group = qobject_cast<GroupedShape*>(shape)) {
        for (IShape* member : group->members())
            codec->sendTransformation(member->id(), member->type(), 0, float(group->scale()));
        return;
    }
    codec->sendTransformation(shape->id(), shape->type(), float(shape->rotation()), float(shape->scale()));
}

void LiveEdits::endTransformation(IShape* shape)
{
    if (shape)
        _gestureEnded(_covered(shape));
    MoxelAPIRealTimeListener* codec = _codec();
    if (!codec || !shape)
        return;
    if (auto* group = qobject_cast<GroupedShape*>(shape)) {
        for (IShape* member : group->members())
            codec->sendEndTransformation(member->id(), member->type(), 0, float(group->scale()));
        return;
    }
    codec->sendEndTransformation(shape->id(), shape->type(), float(shape->rotation()), float(shape->scale()));
}

void LiveEdits::updateText(IShape* shape, const QString& text)
{
    if (MoxelAPIRealTimeListener* codec = _codec(); codec && shape) {
        codec->sendText(shape->id(), shape->type(), text);
        m_textSent.insert(QUuid(shape->id()));
    }
}

void LiveEdits::lock(IShape* shape)
{
    MoxelAPIRealTimeListener* codec = _codec();
    if (!codec || !shape)
        return;
    const QUuid key(shape->id());
    // A second lock of what this hub holds already neither counts again nor goes out again.
    if (key.isNull() || m_heldLocks.contains(key))
        return;
    auto* group = qobject_cast<GroupedShape*>(shape);
    m_heldLocks.insert(key, group ? group->memberIds() : QList<QUuid> { key });
    const QList<IShape*> taken = group ? group->members() : QList<IShape*> { shape };
    for (IShape* member : taken) {
        // The model keeps a selection member's place on the board while the selection moves.
        if (member && member->model())
            m_takenFrom.insert(QUuid(member->id()), { member->model()->position(), member->model()->rotation(),
                                                      member->QQuickItem::scale() });
    }
    m_canvas.onActionStarted();
    if (group)
        codec->sendLockMultiple(group->memberIds());
    else
        codec->sendLock(shape->id());
}

void LiveEdits::unlock(IShape* shape)
{
    if (MoxelAPIRealTimeListener* codec = _codec(); codec && shape) {
        if (auto* group = qobject_cast<GroupedShape*>(shape))
            codec->sendUnlockMultiple(group->memberIds());
        else
            codec->sendUnlock(shape->id());
    }
    // Only a lock this hub counted ends an action: an unlock without its lock, or a second one,
    // must not end another gesture's action. A lock counted before the codec was detached is
    // still released here.
    if (shape)
        _gestureEnded(_covered(shape));
    if (shape && m_heldLocks.remove(QUuid(shape->id())) > 0)
        m_canvas.onActionEnded();
}

void LiveEdits::_releaseHeldLock(const QUuid& id)
{
    for (auto held = m_heldLocks.begin(); held != m_heldLocks.end(); ++held) {
        if (held.key() == id || held.value().contains(id)) {
            _gestureEnded(held.value());
            m_heldLocks.erase(held);
            m_canvas.onActionEnded();
            return;
        }
    }
}

void LiveEdits::letGo()
{
    if (MoxelAPIRealTimeListener* codec = _codec()) {
        // A drag or pinch under way is never written: the other hubs, which followed it, put the
        // shapes back where they were taken, before the unlock ends their following.
        for (auto taken = m_takenFrom.cbegin(); taken != m_takenFrom.cend(); ++taken) {
            IShape* shape = m_canvas.getShape(taken.key());
            if (!shape)
                continue;
            const Geometry& from = taken.value();
            codec->sendPosition(shape->id(), shape->type(), from.position);
            if (from.turned)
                codec->sendTransformation(shape->id(), shape->type(), float(from.rotation), float(from.scale));
        }
        // Text typed and not written goes the same way: the other hubs show the text it holds.
        for (const QUuid& id : qAsConst(m_textSent)) {
            IShape* shape = m_canvas.getShape(id);
            if (shape && shape->model() && !shape->externalId().isEmpty())
                codec->sendText(shape->id(), shape->type(), shape->model()->text());
        }
        for (auto held = m_heldLocks.cbegin(); held != m_heldLocks.cend(); ++held) {
            // A single shape is held under its own id; a selection group under the group's.
            if (held.value().size() == 1 && held.value().first() == held.key())
                codec->sendUnlock(held.key().toString().toUtf8());
            else
                codec->sendUnlockMultiple(held.value());
        }
    }
    releaseHeldLocks();
}

void LiveEdits::shapeLeft(const QUuid& id, bool letOthersGo)
{
    m_takenFrom.remove(id);
    m_textSent.remove(id);
    for (auto held = m_heldLocks.begin(); held != m_heldLocks.end(); ++held) {
        if (held.key() != id && !held.value().contains(id))
            continue;
        if (MoxelAPIRealTimeListener* codec = _codec(); codec && letOthersGo)
            codec->sendUnlock(id.toString().toUtf8());
        if (held.key() == id) {
            m_heldLocks.erase(held);
            m_canvas.onActionEnded();
        } else {
            held.value().removeAll(id);
        }
        return;
    }
}

void LiveEdits::releaseHeldLocks()
{
    m_takenFrom.clear();
    m_textSent.clear();
    while (!m_heldLocks.isEmpty())
        _releaseHeldLock(m_heldLocks.constBegin().key());
}

// ---- other hubs' edits ----------------------------------------------------------------------------

IShape* LiveEdits::_lockedTarget(const QString& id) const
{
    IShape* shape = m_canvas._remoteTarget(id);
    return shape && shape->currentState() == MoxelTypes::Locked ? shape : nullptr;
}

void LiveEdits::applyPosition(const QString& id, const QPointF& position)
{
    if (IShape* shape = _lockedTarget(id))
        shape->setPosition(position);
}

void LiveEdits::applyPositionMultiple(const QStringList& ids, const QPointF& delta)
{
    for (const QString& id : ids) {
        if (IShape* shape = _lockedTarget(id))
            shape->setPosition(shape->position() + delta);
    }
}

void LiveEdits::applyEndPosition(const QString& id, const QPointF& position)
{
    IShape* shape = _lockedTarget(id);
    if (!shape)
        return;
    // The shape keeps the version it showed: only the service gives versions. A time taken here
    // could be the very one the service gives the drag's record, whose announcement would then
    // change nothing and leave the live position, not the stored one, on show.
    shape->setPosition(position);
    shape->dragFinished(position, false);
    if (auto held = m_heldElsewhere.find(QUuid(id)); held != m_heldElsewhere.end())
        held->position = position;
}

void LiveEdits::applyEndPositionMultiple(const QStringList& ids)
{
    // The members keep the version they showed (see applyEndPosition): their positions are the
    // sum of the drag's steps in whole units, which the group's stored record may differ from.
    for (const QString& id : ids) {
        IShape* shape = _lockedTarget(id);
        if (!shape)
            continue;
        shape->dragFinished(shape->position(), false);
        if (auto held = m_heldElsewhere.find(QUuid(id)); held != m_heldElsewhere.end())
            held->position = shape->position();
    }
}

void LiveEdits::applySize(const QString& id, const QSizeF& size)
{
    if (IShape* shape = m_canvas._remoteTarget(id)) {
        shape->setWidth(size.width());
        shape->setHeight(size.height());
    }
}

void LiveEdits::applyTransformation(const QString& id, float rotation, float scale)
{
    IShape* shape = _lockedTarget(id);
    if (!shape)
        return;
    shape->QQuickItem::setRotation(qreal(rotation));
    shape->QQuickItem::setScale(qreal(scale));
}

void LiveEdits::applyEndTransformation(const QString& id, float rotation, float scale)
{
    IShape* shape = _lockedTarget(id);
    if (!shape)
        return;
    applyTransformation(id, rotation, scale);
    shape->pinchFinished(double(scale), double(rotation), false);
    if (auto held = m_heldElsewhere.find(QUuid(id)); held != m_heldElsewhere.end()) {
        held->rotation = qreal(rotation);
        held->scale = qreal(scale);
    }
}

void LiveEdits::applyText(const QString& id, const QString& text)
{
    if (IShape* shape = m_canvas._remoteTarget(id))
        shape->setText(text, false);
}

void LiveEdits::applyLock(const QString& id)
{
    IShape* shape = m_canvas._remoteTarget(id);
    if (!shape)
        return;
    const MoxelTypes::ShapeState state = shape->currentState();
    if (state == MoxelTypes::Drawed) {
        if (shape->model())
            m_heldElsewhere.insert(QUuid(id), { shape->model()->position(), shape->model()->rotation(), shape->QQuickItem::scale() });
        shape->setCurrentState(MoxelTypes::Locked);
        return;
    }
    if (state == MoxelTypes::Locked || state == MoxelTypes::Persisting)
        return;
    // The other hub took the shape first: the local manipulation is abandoned.
    CANVAS_LOG_INFO("applyLock") << "Shape" << id << "taken by another hub while held here: let go here";
    if (state == MoxelTypes::Selected)
        _releaseHeldLock(QUuid(id));
    shape->setCurrentState(MoxelTypes::Drawed);
}

void LiveEdits::applyUnlock(const QString& id)
{
    const std::optional<Geometry> stood = m_heldElsewhere.contains(QUuid(id))
        ? std::optional<Geometry>(m_heldElsewhere.take(QUuid(id)))
        : std::nullopt;
    // A shape removed for the service while another hub held it goes once that hub lets it go.
    IShape* held = m_canvas.getShape(QUuid(id));
    if (held && held->isRemoved() && held->currentState() == MoxelTypes::Locked) {
        held->setCurrentState(MoxelTypes::Drawed);
        m_canvas.deleteItem(held, false);
        return;
    }
    IShape* shape = m_canvas._remoteTarget(id);
    if (!shape)
        return;
    emit shape->unlocked();
    // The shape may have gone with the signal's receivers.
    shape = m_canvas._remoteTarget(id);
    if (!shape || shape->currentState() == MoxelTypes::Persisting)
        return;
    // A gesture of the other hub left unfinished: the shape goes back where it stood here (a
    // finished one left it there already). It keeps its version, as every live change does.
    if (stood && shape->currentState() == MoxelTypes::Locked && shape->model()) {
        if (shape->model()->position() != stood->position) {
            shape->setPosition(stood->position);
            shape->dragFinished(stood->position, false);
        }
        if (!qFuzzyCompare(shape->model()->rotation(), stood->rotation) || !qFuzzyCompare(shape->QQuickItem::scale(), stood->scale)) {
            shape->QQuickItem::setRotation(stood->rotation);
            shape->QQuickItem::setScale(stood->scale);
            shape->pinchFinished(double(stood->scale), double(stood->rotation), false);
        }
    }
    if (shape->currentState() == MoxelTypes::Selected)
        _releaseHeldLock(QUuid(id));
    shape->setCurrentState(MoxelTypes::Drawed);
}

void LiveEdits::applyDelete(const QUuid& id, bool notify)
{
    if (m_deletedByService.remove(id)) {
        // The room's channel can bring the drawing itself after the service's deletion of its
        // record: a drawing of it, still under way or finished here since, is older than the
        // record and goes. A shape the service's creation brought back holds its record, and stays.
        m_canvas.m_remoteDrawings->drop(id.toString());
        IShape* drawn = m_canvas._remoteTarget(id.toString());
        if (drawn && drawn->externalId().isEmpty()) {
            CANVAS_LOG_INFO("applyDelete") << "Live drawing" << id << "whose record the service deleted first: erased";
            m_canvas.deleteItem(drawn, notify);
            return;
        }
        CANVAS_LOG_INFO("applyDelete") << "Live deletion of" << id << "dropped: the service's deletion of it came first";
        return;
    }
    if (IShape* shape = m_canvas._remoteTarget(id.toString())) {
        m_canvas.deleteItem(shape, notify);
        return;
    }
    // Erased by its hub before its live drawing was a shape here (it was still finishing).
    if (m_canvas.m_remoteDrawings->drop(id.toString()))
        CANVAS_LOG_INFO("applyDelete") << "Live drawing" << id << "erased by its hub before it finished here: dropped";
}

void LiveEdits::applyExternalId(const QString& id, const QString& externalId)
{
    IShape* shape = m_canvas._remoteTarget(id);
    if (!shape || externalId.isEmpty())
        return;
    const QByteArray external = externalId.toUtf8();
    // A shape this hub stored got its id from the service here; a shape that has one keeps it; and
    // no two shapes may answer to one external id.
    if (shape->createByUser() || !shape->externalId().isEmpty()) {
        CANVAS_LOG_WARN("applyExternalId") << "External id" << externalId << "for" << id
                                           << "ignored: the shape has its own";
        return;
    }
    if (m_canvas.findShapeByExternalId(external)) {
        CANVAS_LOG_WARN("applyExternalId") << "External id" << externalId << "for" << id
                                           << "ignored: another shape has it";
        return;
    }
    shape->setExternalId(external);
}
