#include "canvas/RemoteChanges.h"

#include "app/Logging.h"
#include "canvas/BoardLoader.h"
#include "canvas/BoardSessions.h"
#include "canvas/LocalChanges.h"
#include "canvas/WhiteboardTarget.h"
#include "network/rest/records/JsonReading.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/realtime/ServiceItemShape.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QJsonDocument>
#include <QUuid>

#include <utility>

RemoteChanges::RemoteChanges(BoardSessions& sessions, const WhiteboardTarget& target, const BoardLoader& loader,
                             LocalChanges& localChanges)
    : m_sessions(sessions)
    , m_target(target)
    , m_loader(loader)
    , m_localChanges(localChanges)
{
}

bool RemoteChanges::_read(const QString& content, QJsonObject* object)
{
    if (!Plovant::json::objectDocument(content.toUtf8(), Q_FUNC_INFO, object)) {
        LOG_WARN << Q_FUNC_INFO << "Content received is not a Json";
        return false;
    }
    return true;
}

BoardSessions::Fate RemoteChanges::_fateOf(const QString& workspaceId, const QJsonObject& content, const char* change,
                                           const QString& itemId) const
{
    const QString board = content.value(QStringLiteral("boardid")).toString();
    const BoardSessions::Fate fate = m_sessions.fateOfEvent(workspaceId, board);
    // The hub server announces the items of every board of the workspace.
    if (fate == BoardSessions::Fate::BoardLeft)
        LOG_INFO << "Item" << itemId << change << "on board" << board << "dropped: board" << m_sessions.openBoard().second
                 << "is open";
    return fate;
}

void RemoteChanges::itemCreated(const QString& workspaceId, const QString& itemId, qlonglong creationTs,
                                const QString& content)
{
    // Made by a picture's or document's addition that was cancelled here, and deleted for that.
    if (m_localChanges.withdrawn(itemId.toUtf8())) {
        LOG_INFO << "Item" << itemId << "of a cancelled picture or document is deleted: not shown";
        return;
    }
    QJsonObject object;
    if (!_read(content, &object))
        return;
    // A record of a shape, on whatever board, also while no board is shown (between two boards,
    // after a lost connection): a second one of it is settled by whoever hears of both.
    const QUuid shapeId(object.value(QStringLiteral("uuid")).toString());
    const BoardKey board { workspaceId.toUtf8(), object.value(QStringLiteral("boardid")).toString().toUtf8() };
    m_localChanges.settling().announced(shapeId, board, itemId.toUtf8(), creationTs);
    // A shape erased here before the service answered its creation, which it stored late: the
    // record goes, and is shown nowhere.
    if (m_localChanges.deleteErased(shapeId, board, itemId.toUtf8()))
        return;
    // The later of two records of the shape, which settling them deletes: the shape is shown
    // under the one kept (announced, or read with the board), never under this one.
    if (m_localChanges.settling().records().settledAway(shapeId, board, itemId.toUtf8())) {
        LOG_INFO << "Item" << itemId << "of shape" << shapeId << "is a second record being deleted: not shown";
        return;
    }
    _dropHeldDeletionOf(itemId);
    m_localChanges.recordAnnounced(itemId.toUtf8());
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (_fateOf(workspaceId, object, "created", itemId) != BoardSessions::Fate::Current || !whiteboard) {
        // A change made here before the service stored the shape, on its board since left, goes now.
        m_localChanges.sendWaitingOn(shapeId, board, itemId.toUtf8());
        return;
    }
    std::unique_ptr<ShapeModel> model = shapeFromServiceItem(object, itemId, creationTs, creationTs);
    if (!model)
        return;
    IShape* shape = whiteboard->getShape(QUuid(model->id()));
    // Removed for the service while another hub held it (kept until that hub lets it go), and
    // created again since (an undo): the record stands, and so does the shape.
    if (shape && shape->isRemoved() && shape->externalId() == itemId.toUtf8()) {
        LOG_INFO << "Item" << itemId << "created again while its removal waited for another hub: it stands";
        shape->clearRemoved();
        shape->setVisible(true);
    }
    // One of this hub's own, changed or removed here before its answer came.
    if (m_localChanges.sendWaitingFor(QUuid(model->id()), itemId.toUtf8(), shape))
        return;
    // Shown under another record: the one kept of two the service named is settled above; one that
    // only live commands named gives way to this one, whose time the service gave.
    if (shape && !shape->externalId().isEmpty() && shape->externalId() != itemId.toUtf8()) {
        m_localChanges.settling().showServiceRecord(shape, itemId.toUtf8(), creationTs);
        return;
    }
    if (shape) {
        // Shown from another hub's live commands only (their external id command may have come
        // first): they need not have shown all that hub stored (a text box's width fitted to its
        // text travels in no command), so a record that differs is shown as it stands. A shape
        // that showed a record shows a version no older than the creation, this one or a later.
        const bool shownLive = !shape->createByUser() && shape->model()
            && (shape->externalId().isEmpty()
                || (shape->externalId() == itemId.toUtf8() && shape->model()->modificationDate() < double(creationTs)));
        if (shape->externalId().isEmpty())
            shape->setExternalId(itemId.toUtf8());
        if (shownLive && model->type() != MoxelTypes::Image && _stateOf(*shape->model()) != _stateOf(*model)) {
            _showRecord(shape, itemId, object, creationTs);
            return;
        }
        shape->setCreationDate(double(creationTs));
        shape->setModificationDate(double(creationTs));
        return;
    }
    _add(model.release());
}

HeldUpdates* RemoteChanges::_held() const
{
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    return whiteboard ? &whiteboard->heldUpdates() : nullptr;
}

void RemoteChanges::_dropHeldDeletionOf(const QString& itemId)
{
    HeldUpdates* held = _held();
    const HeldUpdates::Entry* load = held ? held->find(itemId, HeldUpdates::Reason::Load) : nullptr;
    if (load && load->deletion) {
        held->take(itemId, HeldUpdates::Reason::Load);
        LOG_INFO << "Held deletion of item" << itemId << "dropped: the item was created again since";
    }
}

QJsonObject RemoteChanges::_stateOf(const ShapeModel& model)
{
    QJsonObject state;
    model.toJson(state);
    state.remove(QStringLiteral("modificationDate"));
    state.remove(QStringLiteral("creationDate"));
    return state;
}

void RemoteChanges::_showRecord(IShape* shape, const QString& itemId, const QJsonObject& content, qint64 creationTs)
{
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    const QByteArray externalId = itemId.toUtf8();
    const bool locked = shape->currentState() == MoxelTypes::Locked;
    // The whiteboard's rules for another version: a shape the local user holds takes it when the
    // hold ends.
    QJsonObject versioned = content;
    versioned.insert(QStringLiteral("creationDate"), double(creationTs));
    versioned.insert(QStringLiteral("modificationDate"), double(creationTs));
    whiteboard->updateItemWithInfo(itemId, QJsonDocument(versioned), creationTs);
    IShape* shown = whiteboard->findShapeByExternalId(externalId);
    if (shown == shape) {
        // Kept, its record waiting for the local hold to end: only its place among the shapes.
        shape->setCreationDate(double(creationTs));
        return;
    }
    // The other hub still holds it: the shape keeps following that hub until it lets go.
    if (locked && shown)
        shown->setCurrentState(MoxelTypes::Locked);
}

void RemoteChanges::_add(ShapeModel* model)
{
    // Shown at once, also during a load; the whiteboard reports it to the manager unnotified.
    // A stored picture is fetched first, undo and redo locked by the whiteboard meanwhile.
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    auto* picture = qobject_cast<ImageModel*>(model);
    if (picture && model->type() == MoxelTypes::Image && !picture->url().isEmpty()) {
        whiteboard->addImageByModelWithUrl(picture, false, true);
        return;
    }
    whiteboard->addShapeFromModel(model, false, true);
}

void RemoteChanges::itemUpdated(const QString& workspaceId, const QString& itemId, qlonglong lastModificationTs,
                                const QString& content)
{
    QJsonObject object;
    if (!_read(content, &object) || _fateOf(workspaceId, object, "updated", itemId) != BoardSessions::Fate::Current)
        return;
    m_localChanges.recordAnnounced(itemId.toUtf8());
    if (m_loader.holdsChanges()) {
        HeldUpdates* held = _held();
        // A deletion held for the record stands: only the record's creation again takes it.
        const HeldUpdates::Entry* earlier = held ? held->find(itemId, HeldUpdates::Reason::Load) : nullptr;
        if (held && !(earlier && earlier->deletion)) {
            held->hold(itemId, HeldUpdates::Entry::update(HeldUpdates::Reason::Load, object, lastModificationTs));
        }
        return;
    }
    _applyUpdate(itemId, object, lastModificationTs);
}

void RemoteChanges::_applyUpdate(const QString& itemId, const QJsonObject& content, qint64 lastModificationTs)
{
    WhiteboardCanvas* whiteboard = m_target.whiteboard();
    if (!whiteboard)
        return;
    // This hub's updates of the item are not all answered (one waits behind another, or to be tried
    // again): which state the service ends with is known once they are.
    if (m_localChanges.overlapping(itemId.toUtf8())) {
        HeldUpdates& held = whiteboard->heldUpdates();
        const HeldUpdates::Entry* earlier = held.find(itemId, HeldUpdates::Reason::Writes);
        if (!earlier || lastModificationTs >= earlier->version) {
            held.hold(itemId, HeldUpdates::Entry::update(HeldUpdates::Reason::Writes, content, lastModificationTs));
        }
        return;
    }
    std::unique_ptr<ShapeModel> model = shapeFromServiceItem(content, itemId, std::nullopt, lastModificationTs);
    if (!model)
        return;
    const QByteArray externalId = itemId.toUtf8();
    IShape* shape = whiteboard->findShapeByExternalId(externalId);
    if (!shape) {
        // One of this hub's own shapes whose creation answer has not come yet: it is that item.
        shape = whiteboard->getShape(QUuid(model->id()));
        // It shows another record of it (the shape was stored twice; that one is kept).
        if (shape && !shape->externalId().isEmpty()) {
            LOG_INFO << "Update of" << itemId << "dropped: shape" << model->id() << "shows record" << shape->externalId();
            return;
        }
        if (shape)
            shape->setExternalId(externalId);
    }
    // The item's version is the service's modification time, which every shape of the board
    // carries (loaded, announced, or stored from here): the whiteboard compares it with the shape's.
    QJsonObject versioned = content;
    versioned.insert(QStringLiteral("modificationDate"), double(lastModificationTs));
    if (shape || (model->type() == MoxelTypes::Image && whiteboard->isPictureOnItsWay(QUuid(model->id()), externalId))) {
        // The whiteboard's rules: the version shown changes nothing, a shape the local user holds is
        // kept, a picture is moved in place (or, still downloading, takes the change on arrival).
        whiteboard->updateItemWithInfo(itemId, QJsonDocument(versioned), lastModificationTs);
        return;
    }
    // Its creation never reached this hub: the item is shown as it now stands.
    _add(model.release());
}

void RemoteChanges::itemsDeleted(const QString& workspaceId, const QStringList& items)
{
    m_localChanges.recordsGone(items);
    m_localChanges.deletionAnnounced(items);
    HeldUpdates* held = _held();
    // An announcement held for this hub's writes of a deleted item has nothing left to show.
    if (held)
        for (const QString& item : items)
            held->take(item, HeldUpdates::Reason::Writes);
    if (m_sessions.fateOfEvent(workspaceId) != BoardSessions::Fate::Current)
        return;
    if (!m_loader.holdsChanges()) {
        _delete(items);
        return;
    }
    if (held)
        for (const QString& item : items)
            held->hold(item, HeldUpdates::Entry::loadDeletion());
}

void RemoteChanges::_delete(const QStringList& items)
{
    // Deletions name no board: those of other boards are the ids that this one does not show.
    QStringList absent;
    for (const QString& id : items) {
        WhiteboardCanvas* whiteboard = m_target.whiteboard();
        if (!whiteboard)
            return;
        const QByteArray externalId = id.toUtf8();
        if (!whiteboard->findShapeByExternalId(externalId))
            absent.append(id);
        whiteboard->deleteItemById(externalId);
    }
    if (!absent.isEmpty())
        LOG_INFO << "Deletion of items" << absent << "dropped: board" << m_sessions.openBoard().second
                 << "shows none of them";
}

void RemoteChanges::applyHeld()
{
    HeldUpdates* held = _held();
    if (!held)
        return;
    QStringList deletions;
    for (const auto& [itemId, entry] : held->takeAll(HeldUpdates::Reason::Load)) {
        if (entry.deletion)
            deletions.append(itemId);
        else
            _applyUpdate(itemId, entry.content, entry.version);
    }
    _delete(deletions);
}

void RemoteChanges::dropHeld()
{
    HeldUpdates* held = _held();
    if (!held)
        return;
    if (const int count = held->count(HeldUpdates::Reason::Load); count > 0)
        LOG_INFO << "Dropping" << count << "updates and deletions of other hubs held by a load that stopped";
    held->drop(HeldUpdates::Reason::Load);
    held->drop(HeldUpdates::Reason::Writes);
}

void RemoteChanges::overlappingWritesAnswered(const QByteArray& externalId, qint64 newestVersion)
{
    HeldUpdates* held = _held();
    const QString itemId = QString::fromUtf8(externalId);
    const std::optional<HeldUpdates::Entry> entry = held ? held->take(itemId, HeldUpdates::Reason::Writes) : std::nullopt;
    if (!entry || entry->version < newestVersion)
        return;
    _applyUpdate(itemId, entry->content, entry->version);
}
