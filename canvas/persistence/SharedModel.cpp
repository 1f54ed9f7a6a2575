/*
 * Keeps the canvas model and the persistence in step as items are added, changed and removed. The
 * uuid decides whether the model knows an item, the external id whether an update or deletion of
 * it can be sent. Deletions read the external id before the item leaves the model, as there is
 * nothing to look it up on afterwards. Either pointer may be null: without a model the calls
 * return early, without a persistence changes stay local.
 */
#include "canvas/persistence/SharedModel.h"

#include "app/Logging.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QDateTime>

SharedModel::SharedModel(PersistenceAPI* persistence, CanvasModel* model, QObject* parent)
    : QObject(parent)
    , m_persistence(persistence)
    , m_model(model)
{
    if (m_model) {
        // Signal to signal, so changes made directly on the model are announced here too, whatever
        // notify says.
        connect(m_model, &CanvasModel::itemAdded, this, &SharedModel::itemAdded);
        connect(m_model, &CanvasModel::itemRemoved, this, &SharedModel::itemDeleted);
    }
}

SharedModel::~SharedModel()
{
    // Deleted by hand, as the constructor does not make the model a child; the persistence is not
    // owned and stays.
    delete m_model;
}

void SharedModel::addItem(CanvasItem* item, bool notify)
{
    // An item already stored is ignored, so adding it twice asks the service to create it once.
    if (!item || !m_model || m_model->contains(item->uuid()))
        return;
    m_model->addItem(item);
    if (notify && m_persistence)
        m_persistence->createItem(item);
}

bool SharedModel::updateItem(CanvasItem* item, bool notify)
{
    // True for an unknown item means that nothing was held back, not that an update took place.
    if (!item || !m_model || !m_model->contains(item->uuid()))
        return true;
    m_model->addItem(item);
    if (!notify)
        return true;
    // Stamped before the external id check, so a held-back item already carries the time of its
    // change. Without notify the date stays as it came.
    if (ShapeModel* shape = item->model())
        shape->setModificationDate(QDateTime::currentMSecsSinceEpoch());
    if (item->externalId().isEmpty()) {
        LOG_WARN << "Update shape with no externalId, no persitence action" << item->uuid();
        return false;
    }
    if (m_persistence)
        m_persistence->updateItem(item);
    return true;
}

QList<QUuid> SharedModel::updateItems(const QList<CanvasItem*>& items, bool notify)
{
    QList<QUuid> heldBack;
    QList<CanvasItem*> toSend;
    if (!m_model)
        return heldBack;
    // Read once, so the whole batch shares one modification date.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (CanvasItem* item : items) {
        if (!item || !m_model->contains(item->uuid()))
            continue;
        m_model->addItem(item);
        if (!notify)
            continue;
        if (ShapeModel* shape = item->model())
            shape->setModificationDate(now);
        if (item->externalId().isEmpty())
            heldBack.append(item->uuid());
        else
            toSend.append(item);
    }
    if (!heldBack.isEmpty())
        LOG_WARN << "Update of" << heldBack.size() << "shapes with no externalId held back";
    if (notify && m_persistence && !toSend.isEmpty())
        m_persistence->updateItems(toSend);
    return heldBack;
}

bool SharedModel::removeItem(const QUuid& id, bool notify)
{
    if (!m_model || !m_model->contains(id))
        return true;
    const QByteArray externalId = m_model->item(id)->externalId();
    if (notify && !externalId.isEmpty() && m_persistence)
        m_persistence->deleteItem(m_model->workspaceId(), m_model->boardId(), externalId);
    m_model->removeItem(id);
    if (externalId.isEmpty()) {
        LOG_WARN << "Erasing shape with no externalId, no persitence action" << id;
        return false;
    }
    return true;
}

QList<QUuid> SharedModel::removeItems(const QList<QUuid>& ids, bool notify)
{
    QList<QUuid> heldBack;
    if (!m_model)
        return heldBack;
    QStringList externalIds;
    QList<QUuid> stored;
    for (const QUuid& id : ids) {
        // Removal waits until the loop is over, so the model still contains a repeated id; stored
        // filters it out. For ids A, A, B with only A having an external id, stored is A, B, one
        // external id is sent and B is held back.
        if (!m_model->contains(id) || stored.contains(id))
            continue;
        stored.append(id);
        const QByteArray externalId = m_model->item(id)->externalId();
        if (externalId.isEmpty())
            heldBack.append(id);
        else
            externalIds.append(QString::fromUtf8(externalId));
    }
    if (notify && m_persistence && !externalIds.isEmpty())
        m_persistence->deleteItems(m_model->workspaceId(), QString::fromUtf8(m_model->boardId()), externalIds);
    for (const QUuid& id : stored)
        m_model->removeItem(id);
    return notify ? heldBack : QList<QUuid>();
}

void SharedModel::clear()
{
    if (!m_model)
        return;
    // There is no notify flag here and no report of items lacking an external id: they just leave
    // the model.
    for (const QUuid& id : m_model->itemIds()) {
        const QByteArray externalId = m_model->item(id)->externalId();
        m_model->removeItem(id);
        if (!externalId.isEmpty() && m_persistence)
            m_persistence->deleteItem(m_model->workspaceId(), m_model->boardId(), externalId);
    }
}

bool SharedModel::contains(const QUuid& id) const
{
    return m_model && m_model->contains(id);
}

QString SharedModel::workspaceId() const
{
    return m_model ? QString::fromUtf8(m_model->workspaceId()) : QString();
}

QString SharedModel::boardId() const
{
    return m_model ? QString::fromUtf8(m_model->boardId()) : QString();
}

QString SharedModel::name() const
{
    return m_model ? m_model->name() : QString();
}
