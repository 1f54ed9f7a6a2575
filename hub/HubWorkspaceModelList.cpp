/*
 * Keeps workspace objects in a row-ordered list beside a hash from uuid to row, and presents them
 * to Qt views as a flat model. Lookups by uuid go through the hash, so a change of the rows has to
 * bring it up to date before the end of the insertion or removal is announced. Single-field
 * changes such as renaming, opening and saving pass through setData, which checks the value and
 * emits dataChanged for that one role. Whole-workspace updates and presence changes write to the
 * object directly and announce the row themselves.
 */
#include "hub/HubWorkspaceModelList.h"

#include <QSet>

#include <QQmlEngine>

HubWorkspaceModelList::HubWorkspaceModelList(QObject* parent)
    : QAbstractListModel(parent)
{
    presences::registerTypes();
}

// The workspaces are the list's children: they go with it.
HubWorkspaceModelList::~HubWorkspaceModelList() = default;

int HubWorkspaceModelList::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : m_workspaces.size();
}

HubWorkspaceModel* HubWorkspaceModelList::workspaceAt(int row) const
{
    // Takes any row number, including the -1 that rowOf gives for an unknown uuid, which is how
    // workspaceById comes to return null.
    return row >= 0 && row < m_workspaces.size() ? m_workspaces.at(row) : nullptr;
}

QVariant HubWorkspaceModelList::data(const QModelIndex& index, int role) const
{
    // An index of another model, such as a proxy on top of this one, is refused, since its row
    // number may stand for a different workspace here.
    const HubWorkspaceModel* workspace = index.isValid() && index.model() == this ? workspaceAt(index.row()) : nullptr;
    if (!workspace)
        return QVariant();
    switch (role) {
    case LastModificationTsRole:
        return qlonglong(workspace->lastModificationTs());
    case CreationTsRole:
        return qlonglong(workspace->creationTs());
    case UuidRole:
        return workspace->uuid();
    case TitleRole:
        return workspace->tittle();
    case DescriptionRole:
        return workspace->description();
    case WidthRole:
        return workspace->width();
    case HeightRole:
        return workspace->height();
    case DraftRole:
        return workspace->draft();
    case IsOpenRole:
        return workspace->isOpen();
    case OwnerIdRole:
        return workspace->ownerId();
    case OwnerNameRole:
        return workspace->ownerName();
    case OwnerUserIdRole:
        return workspace->ownerUserId();
    case ConnectedHubsRole:
        return workspace->presencesToQml();
    default:
        return QVariant();
    }
}

bool HubWorkspaceModelList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    HubWorkspaceModel* workspace = index.isValid() && index.model() == this ? workspaceAt(index.row()) : nullptr;
    if (!workspace)
        return false;
    // Starts as the plain validity of the value; the numeric roles overwrite it with the result of
    // their conversion, so text that is not a number is refused before any setter runs.
    bool ok = value.isValid();
    switch (role) {
    case LastModificationTsRole:
    case CreationTsRole: {
        const qlonglong number = value.toLongLong(&ok);
        if (!ok)
            return false;
        if (role == LastModificationTsRole)
            workspace->setLastModificationTs(number);
        else
            workspace->setCreationTs(number);
        break;
    }
    case WidthRole:
    case HeightRole: {
        const int number = value.toInt(&ok);
        if (!ok)
            return false;
        if (role == WidthRole)
            workspace->setWidth(number);
        else
            workspace->setHeight(number);
        break;
    }
    case DraftRole:
    case IsOpenRole:
        if (!ok || !value.canConvert<bool>())
            return false;
        if (role == DraftRole)
            workspace->setDraft(value.toBool());
        else
            workspace->setIsOpen(value.toBool());
        break;
    case UuidRole: {
        if (!ok || !value.canConvert<QString>())
            return false;
        const QString uuid = value.toString();
        // With "a" in row 0 and "b" in row 1, setting row 1 to "a" finds holder 0 and is refused,
        // while setting it to "b" again finds holder 1, its own row, and passes.
        const int holder = rowOf(uuid);
        if (holder >= 0 && holder != index.row())
            return false;
        // The hash is not touched here; the uuidChanged connection made when the row was added
        // rebuilds it.
        workspace->setUuid(uuid);
        break;
    }
    case TitleRole:
    case DescriptionRole:
    case OwnerIdRole:
    case OwnerNameRole:
    case OwnerUserIdRole: {
        if (!ok || !value.canConvert<QString>())
            return false;
        const QString text = value.toString();
        if (role == TitleRole)
            workspace->setTittle(text);
        else if (role == DescriptionRole)
            workspace->setDescription(text);
        else if (role == OwnerIdRole)
            workspace->setOwnerId(text);
        else if (role == OwnerNameRole)
            workspace->setOwnerName(text);
        else
            workspace->setOwnerUserId(text);
        break;
    }
    default:
        // The hubs present change through addHubPresence and removeHubPresence only.
        break;
    }
    emit dataChanged(index, index, { role });
    return true;
}

QHash<int, QByteArray> HubWorkspaceModelList::roleNames() const
{
    return {
        { LastModificationTsRole, "lastModificationTs" },
        { CreationTsRole, "creationTs" },
        { UuidRole, "uuid" },
        { TitleRole, "title" },
        { DescriptionRole, "description" },
        { WidthRole, "width" },
        { HeightRole, "height" },
        { DraftRole, "draft" },
        { IsOpenRole, "isOpen" },
        { OwnerIdRole, "ownerId" },
        { OwnerNameRole, "ownerName" },
        { OwnerUserIdRole, "ownerUserId" },
        { ConnectedHubsRole, "connectedHubs" },
    };
}

bool HubWorkspaceModelList::insertRows(int, int, const QModelIndex&)
{
    return false;
}

bool HubWorkspaceModelList::removeRows(int, int, const QModelIndex&)
{
    return false;
}

HubWorkspaceModel* HubWorkspaceModelList::workspaceById(const QString& id) const
{
    return workspaceAt(rowOf(id));
}

HubWorkspaceModel* HubWorkspaceModelList::activeWorkspace() const
{
    for (HubWorkspaceModel* workspace : m_workspaces)
        if (workspace->isOpen())
            return workspace;
    return nullptr;
}

void HubWorkspaceModelList::addWorkspace(const HubWorkspaceModel& model)
{
    // Doubles as the test for a listed uuid: true means the row has been dealt with, also when
    // model is the row's own object, and no copy is made.
    if (updateWorkspace(model))
        return;
    auto* copy = new HubWorkspaceModel(model, this);
    QQmlEngine::setObjectOwnership(copy, QQmlEngine::CppOwnership);
    const int row = m_workspaces.size();
    beginInsertRows(QModelIndex(), row, row);
    m_workspaces.append(copy);
    // Entered before endInsertRows, so that a slot reacting to the new row can already find it by
    // uuid.
    m_rows.insert(copy->uuid(), row);
    endInsertRows();
    // Whoever renames the workspace object itself, the index follows.
    connect(copy, &HubWorkspaceModel::uuidChanged, this, &HubWorkspaceModelList::_rebuildIndex);
    emit lengthChanged();
}

void HubWorkspaceModelList::addWorkspaces(QList<HubWorkspaceModel*> models)
{
    // The first pass only sorts: a model is applied to its listed row, merged into an earlier new
    // one, or kept for insertion. With A listed and B, A, B given, A updates row 0, the second B
    // updates the first, and a single row is inserted at 1. Models that were merged are deleted on
    // the spot, so the caller must not use its pointers afterwards.
    QList<HubWorkspaceModel*> appended;
    QSet<QString> appendedIds;
    for (HubWorkspaceModel* model : models) {
        if (!model)
            continue;
        if (updateWorkspace(*model)) {
            delete model;
            continue;
        }
        // A uuid listed twice: the second updates the first.
        if (appendedIds.contains(model->uuid())) {
            for (HubWorkspaceModel* earlier : qAsConst(appended))
                if (earlier->uuid() == model->uuid())
                    earlier->updateFrom(*model);
            delete model;
            continue;
        }
        appendedIds.insert(model->uuid());
        appended.append(model);
    }
    // With nothing new the range below would end before it starts, which beginInsertRows does not
    // allow; the length has not changed either.
    if (appended.isEmpty())
        return;
    const int first = m_workspaces.size();
    // Both ends are inclusive: three rows present and two new ones give 3 to 4.
    beginInsertRows(QModelIndex(), first, first + appended.size() - 1);
    for (HubWorkspaceModel* model : qAsConst(appended)) {
        model->setParent(this);
        QQmlEngine::setObjectOwnership(model, QQmlEngine::CppOwnership);
        // The size before the append is the row this model is about to take, so this line has to
        // come first.
        m_rows.insert(model->uuid(), m_workspaces.size());
        m_workspaces.append(model);
        connect(model, &HubWorkspaceModel::uuidChanged, this, &HubWorkspaceModelList::_rebuildIndex);
    }
    endInsertRows();
    emit lengthChanged();
}

bool HubWorkspaceModelList::updateWorkspace(const HubWorkspaceModel& model)
{
    const int row = rowOf(model.uuid());
    // A row's own object needs no copying onto itself and reports success without a signal; an
    // unknown uuid reports false.
    if (row < 0 || m_workspaces.at(row) == &model)
        return row >= 0;
    m_workspaces.at(row)->updateFrom(model);
    // An empty role list tells views that any role may have changed.
    _emitRowChanged(row, {});
    return true;
}

bool HubWorkspaceModelList::mergeWorkspace(const HubWorkspaceModel& model)
{
    const int row = rowOf(model.uuid());
    if (row < 0 || m_workspaces.at(row) == &model)
        return row >= 0;
    m_workspaces.at(row)->updateFromInfo(model);
    _emitRowChanged(row, {});
    return true;
}

bool HubWorkspaceModelList::removeWorkspace(const QString& id)
{
    const int row = rowOf(id);
    return row >= 0 && removeWorkspaceAt(row);
}

bool HubWorkspaceModelList::removeWorkspaceAt(int row)
{
    if (row < 0 || row >= m_workspaces.size())
        return false;
    beginRemoveRows(QModelIndex(), row, row);
    HubWorkspaceModel* workspace = m_workspaces.takeAt(row);
    // Cut off before the deferred deletion: the object lives on for a while, and a uuid change in
    // that time must no longer reach this list.
    workspace->disconnect(this);
    // Rows below the removed one move up, so dropping one entry would not do: taking row 1 out of
    // A, B, C moves C from 2 to 1. Done before endRemoveRows, so that slots see matching lookups.
    _rebuildIndex();
    endRemoveRows();
    emit lengthChanged();
    // Later: QML may be inside a handler of the workspace that led to its removal.
    workspace->deleteLater();
    return true;
}

bool HubWorkspaceModelList::renameWorkspace(const QString& id, const QString& title)
{
    const int row = rowOf(id);
    return row >= 0 && setData(index(row), title, TitleRole);
}

bool HubWorkspaceModelList::setWorkspaceSaved(const QString& id)
{
    const int row = rowOf(id);
    return row >= 0 && setData(index(row), false, DraftRole);
}

// Leaves the other workspaces as they are; if several are open, activeWorkspace returns the one in
// the lowest row.
void HubWorkspaceModelList::setWorkspaceOpen(const QString& id)
{
    const int row = rowOf(id);
    if (row >= 0)
        setData(index(row), true, IsOpenRole);
}

void HubWorkspaceModelList::setWorkspaceClosed(const QString& id)
{
    const int row = rowOf(id);
    if (row < 0)
        return;
    // Set before the role, so that whoever hears the dataChanged of the closing already finds no
    // active board.
    m_workspaces.at(row)->setActiveBoardNumber(-1);
    setData(index(row), false, IsOpenRole);
}

bool HubWorkspaceModelList::addHubPresence(const QString& id, const HubPresence& presence)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    // Filed under the presence's own hub id, the key that removeHubPresence later needs.
    m_workspaces.at(row)->updatePresence(presence.hubId(), presence);
    _emitRowChanged(row, { ConnectedHubsRole });
    return true;
}

bool HubWorkspaceModelList::removeHubPresence(const QString& id, const QString& hubId)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    m_workspaces.at(row)->removePresence(hubId);
    _emitRowChanged(row, { ConnectedHubsRole });
    return true;
}

int HubWorkspaceModelList::numHubConnected(const QString& id) const
{
    const HubWorkspaceModel* workspace = workspaceById(id);
    // Zero means a listed workspace with no hub in it, which callers can tell from the -1 of an
    // unlisted one.
    return workspace ? workspace->presences().size() : -1;
}

void HubWorkspaceModelList::_emitRowChanged(int row, const QVector<int>& roles)
{
    // The row must exist, as the callers have checked; index() gives an invalid index for any
    // other.
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, roles);
}

void HubWorkspaceModelList::_rebuildIndex()
{
    m_rows.clear();
    m_rows.reserve(m_workspaces.size());
    for (int row = 0; row < m_workspaces.size(); ++row) {
        const QString uuid = m_workspaces.at(row)->uuid();
        // A plain insert would let the last row win. Uuids A, B, A give A the row 0 and B the row
        // 1. Such a pair can arise when a workspace object is renamed directly, past the check in
        // setData.
        if (!m_rows.contains(uuid))
            m_rows.insert(uuid, row);
    }
}
