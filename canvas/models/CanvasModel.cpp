/*
 * Keeps the items and connected hubs of one board in memory and reports changes to them through
 * signals. The two factories fill a new model with workspace values and hubs; items come later
 * through addItem, which stamps each one with the ids the model holds at that moment, so the ids
 * must be set first. Where the model itself drops an item, it cuts the item's connections to it
 * and then calls deleteLater. The destroyed handler therefore serves the other case, an item that
 * goes by itself with its shape model.
 */
#include "canvas/models/CanvasModel.h"

#include "app/Logging.h"
#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubPresence.h"
#include "canvas/models/HubWorkspaceModel.h"

#include <QQmlEngine>
#include <QVariantList>

namespace {
// A copy for QML to own and collect.
QVariant qmlCopy(const DocumentModelPresences& presence)
{
    auto* copy = new DocumentModelPresences(presence);
    // The copy constructor leaves the copy without a parent, so nothing on the C++ side deletes
    // it; JavaScript ownership hands that to the collector.
    QQmlEngine::setObjectOwnership(copy, QQmlEngine::JavaScriptOwnership);
    return QVariant::fromValue(copy);
}
} // namespace

CanvasModel::CanvasModel(QObject* parent)
    : QObject(parent)
{
}

CanvasModel::~CanvasModel()
{
    for (CanvasItem* item : qAsConst(m_items)) {
        // deleteLater leaves the deletion to the event loop, so items can outlive this destructor;
        // once cut off, their destroyed signal cannot reach m_items.
        disconnect(item, nullptr, this, nullptr);
        item->deleteLater();
    }
}

// The board gives only its uuid; name, size, owner and times come from the workspace. The result
// has no parent, so the caller must see to its deletion.
CanvasModel* CanvasModel::forBoard(const HubWorkspaceModel& workspace, const HubBoardModel& board)
{
    auto* canvas = new CanvasModel();
    canvas->setWorkspaceId(workspace.uuid().toUtf8());
    canvas->setBoardId(board.uuid().toUtf8());
    canvas->setName(workspace.tittle());
    canvas->setWidth(workspace.width());
    canvas->setHeight(workspace.height());
    canvas->setLastModificationTs(workspace.lastModificationTs());
    canvas->setCreationTs(workspace.creationTs());
    canvas->setDraft(workspace.draft());
    canvas->setOwnerId(workspace.ownerId());
    canvas->setOwnerName(workspace.ownerName());
    canvas->setOwnerUserId(workspace.ownerUserId());
    const PresencesMap presences = workspace.presences();
    for (HubPresence* presence : presences) {
        if (presence)
            canvas->addConnectedHub(DocumentModelPresences(presence->hubId(), presence->hubName()));
    }
    return canvas;
}

CanvasModel* CanvasModel::forAnotherBoard(const QByteArray& boardId) const
{
    // Fields are written directly, so no signals go out. The undo and redo flags are not taken
    // over and start as false.
    auto* canvas = new CanvasModel();
    canvas->m_name = m_name;
    canvas->m_filePath = m_filePath;
    canvas->m_size = m_size;
    canvas->m_author = m_author;
    canvas->m_workspaceId = m_workspaceId;
    canvas->m_boardId = boardId;
    canvas->m_width = m_width;
    canvas->m_height = m_height;
    canvas->m_creationTs = m_creationTs;
    canvas->m_lastModificationTs = m_lastModificationTs;
    canvas->m_draft = m_draft;
    canvas->m_ownerId = m_ownerId;
    canvas->m_ownerName = m_ownerName;
    canvas->m_ownerUserId = m_ownerUserId;
    canvas->m_connectedHubs = m_connectedHubs;
    return canvas;
}

void CanvasModel::addItem(CanvasItem* item)
{
    if (!item)
        return;
    const QUuid id = item->uuid();
    CanvasItem* held = m_items.value(id);
    // Adding the item already held neither releases it nor connects it a second time, but it is
    // stamped again and itemAdded goes out again.
    if (held && held != item) {
        disconnect(held, nullptr, this, nullptr);
        held->deleteLater();
    }
    if (held != item) {
        // An item goes with its shape model: a model that leaves the whiteboard takes its entry
        // along rather than leaving a dangling pointer behind.
        connect(item, &QObject::destroyed, this, [this, id, item]() {
            // destroyed comes from the QObject destructor, so the item is compared as a pointer
            // and not called; that is why the id was captured beforehand. The comparison spares an
            // entry that now holds another item.
            auto entry = m_items.find(id);
            if (entry != m_items.end() && entry.value() == item)
                m_items.erase(entry);
        });
    }
    item->setCanvasId(QString::fromUtf8(m_workspaceId));
    item->setBoardId(QString::fromUtf8(m_boardId));
    m_items.insert(id, item);
    emit itemAdded(item);
}

void CanvasModel::removeItem(const QUuid& id)
{
    auto found = m_items.find(id);
    if (found == m_items.end()) {
        LOG_CRITICAL << "Error removing item " << id << ": No such element";
        return;
    }
    CanvasItem* item = found.value();
    // The entry goes before the signal, so listeners find the map without it, while the item
    // itself still exists until control returns to the event loop.
    m_items.erase(found);
    disconnect(item, nullptr, this, nullptr);
    emit itemRemoved(id);
    item->deleteLater();
}

void CanvasModel::addConnectedHub(const DocumentModelPresences& presence)
{
    auto known = std::find_if(m_connectedHubs.begin(), m_connectedHubs.end(),
                              [&](const DocumentModelPresences& hub) { return hub.hubId() == presence.hubId(); });
    if (known != m_connectedHubs.end())
        known->setHubName(presence.hubName());
    else
        m_connectedHubs.append(presence);
    emit connectedHubsChanged();
}

void CanvasModel::removeConnectedHub(const DocumentModelPresences& presence)
{
    for (int i = 0; i < m_connectedHubs.size(); ++i) {
        if (m_connectedHubs.at(i).hubId() == presence.hubId()) {
            m_connectedHubs.removeAt(i);
            // addConnectedHub keeps hub ids unique, so the first match is the only one.
            break;
        }
    }
    emit connectedHubsChanged();
}

void CanvasModel::changeHubName(const QString& hubId, const QString& hubName)
{
    m_ownerName = hubName;
    addConnectedHub(DocumentModelPresences(hubId, hubName));
}

QVariant CanvasModel::connectedHubs() const
{
    QVariantList list;
    for (const DocumentModelPresences& hub : m_connectedHubs)
        list.append(qmlCopy(hub));
    return list;
}

QVariant CanvasModel::hubConnectedExcludeHubId(const QString& hubId) const
{
    // The first other hub in list order wins: with hubs A, B, C and hubId A the result is B.
    // Without another hub the QVariant is invalid.
    for (const DocumentModelPresences& hub : m_connectedHubs)
        if (hub.hubId() != hubId)
            return qmlCopy(hub);
    return QVariant();
}

void CanvasModel::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void CanvasModel::setSize(const QSizeF& size)
{
    if (m_size == size)
        return;
    m_size = size;
    emit sizeChanged();
}

void CanvasModel::setAuthor(const QString& author)
{
    if (m_author == author)
        return;
    m_author = author;
    emit authorChanged();
}
