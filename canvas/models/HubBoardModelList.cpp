/*
 * Presents a workspace's boards as a flat list model with a fixed tile for adding a board at row
 * 0. Boards live in m_boards by uuid, and m_rows gives their row order, shifted by one for the
 * tile; both must change together between the begin and end calls. Boards passed in are copied,
 * and replaced or removed ones go through deleteLater, since views may still refer to them. Rows
 * stay in the order of insertion: positions are only values here, and the sort proxy turns them
 * into the visible order, so methods that change positions announce the change and then sort.
 */
#include "canvas/models/HubBoardModelList.h"

#include "app/Logging.h"
#include "canvas/models/HubBoardSortProxyModel.h"

#include <QQmlEngine>

// These texts take the place of a uuid. The placeholder's one also serves as a key in m_boards
// during a drag, so neither may equal a real board's uuid.
const QString HubBoardModelList::addBoardUuid = QStringLiteral("ADD_BOARD_FAKE_MODEL");
const QString HubBoardModelList::placeholderUuid = QStringLiteral("PLACEHOLDER_FAKE_MODEL");

namespace {
const QVector<int> allRoles { HubBoardModelList::UuidRole,       HubBoardModelList::NameRole,
                              HubBoardModelList::DescriptionRole, HubBoardModelList::ThumbsnailRole,
                              HubBoardModelList::IsActiveRole,    HubBoardModelList::PositionRole,
                              HubBoardModelList::PresencesToQmlRole, HubBoardModelList::IsPlaceholderRole };

HubBoardModel* ownedCopy(const HubBoardModel& board)
{
    auto* copy = new HubBoardModel(board);
    // The copy has no parent, and the QML engine could otherwise claim such an object for its
    // collector; the list deletes it itself.
    QQmlEngine::setObjectOwnership(copy, QQmlEngine::CppOwnership);
    return copy;
}
} // namespace

HubBoardModelList::HubBoardModelList(QObject* parent)
    : QAbstractListModel(parent)
{
    // The tile is a member of this object and not a heap object, so the QML collector must not try
    // to delete it.
    QQmlEngine::setObjectOwnership(&m_addBoardModel, QQmlEngine::CppOwnership);
    m_addBoardModel.setUuid(addBoardUuid);
    m_addBoardModel.setPosition(-1);
    m_placeholderModel.setUuid(placeholderUuid);
    m_placeholderModel.setIsPlaceholder(true);
}

HubBoardModelList::~HubBoardModelList()
{
    qDeleteAll(m_boards);
}

void HubBoardModelList::setSortProxy(HubBoardSortProxyModel* proxy)
{
    m_sortProxy = proxy;
}

int HubBoardModelList::rowCount(const QModelIndex& parent) const
{
    // The extra row is the add-board tile, so three boards give four rows and an empty list still
    // gives one. A valid parent has no children, as the list is flat.
    return parent.isValid() ? 0 : m_rows.size() + 1;
}

const HubBoardModel* HubBoardModelList::_boardAtRow(int row) const
{
    if (row == 0)
        return &m_addBoardModel;
    // A row equal to the size is still valid because of the tile: with three boards, rows 1 to 3
    // map to entries 0 to 2 of m_rows.
    if (row < 0 || row > m_rows.size())
        return nullptr;
    return m_boards.value(m_rows.at(row - 1));
}

int HubBoardModelList::_rowOf(const QString& uuid) const
{
    // The result is -1 for an unknown uuid and otherwise at least 1; row 0 does not come back from
    // here, since the tile is not in m_rows.
    const int at = m_rows.indexOf(uuid);
    return at < 0 ? -1 : at + 1;
}

QVariant HubBoardModelList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid())
        return QVariant();
    const HubBoardModel* board = _boardAtRow(index.row());
    if (!board)
        return QVariant();
    switch (role) {
    case UuidRole: return board->uuid();
    case NameRole: return board->name();
    case DescriptionRole: return board->description();
    // The role carries the local file path, not the thumbnail's URL.
    case ThumbsnailRole: return board->thumbsnailLocalPath();
    case IsActiveRole: return board->isActive();
    case PositionRole: return board->position();
    case PresencesToQmlRole: return board->presencesToQml();
    case IsPlaceholderRole: return board->isPlaceholder();
    default: return QVariant();
    }
}

bool HubBoardModelList::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The add-board tile and rows outside the list are never written.
    if (!index.isValid() || index.row() < 1 || index.row() >= rowCount())
        return true;
    HubBoardModel* board = m_boards.value(m_rows.at(index.row() - 1));
    if (!board)
        return true;
    switch (role) {
    case UuidRole: board->setUuid(value.toString()); break;
    case NameRole: board->setName(value.toString()); break;
    case DescriptionRole: board->setDescription(value.toString()); break;
    case ThumbsnailRole: board->setThumbsnailLocalPath(value.toString()); break;
    case IsActiveRole: board->setIsActive(value.toBool()); break;
    case PositionRole: board->setPosition(value.toInt()); break;
    case PresencesToQmlRole: {
        PresencesMap map;
        // Elements that are not HubPresence objects are skipped. The map only borrows the
        // pointers, as setPresences stores its own copies.
        for (const QVariant& element : value.toList())
            if (auto* presence = qobject_cast<HubPresence*>(element.value<QObject*>()))
                map.insert(presence->hubId(), presence);
        board->setPresences(map);
        break;
    }
    case IsPlaceholderRole: board->setIsPlaceholder(value.toBool()); break;
    default: break;
    }
    emit dataChanged(index, index, { role });
    return true;
}

QHash<int, QByteArray> HubBoardModelList::roleNames() const
{
    return { { UuidRole, "uuid" },         { NameRole, "name" },         { DescriptionRole, "description" },
             { ThumbsnailRole, "thumbsnail" }, { IsActiveRole, "isActive" }, { PositionRole, "position" },
             { PresencesToQmlRole, "presencesToQml" }, { IsPlaceholderRole, "isPlaceholder" } };
}

// The cancelMove flag tells listeners to end a drag in progress; movingBoard passes false because
// its own call belongs to that drag.
bool HubBoardModelList::addBoard(const HubBoardModel* board, bool sort, bool cancelMove)
{
    if (!board)
        return false;
    if (cancelMove)
        emit this->cancelMove();
    const QString uuid = board->uuid();
    HubBoardModel* copy = ownedCopy(*board);
    if (HubBoardModel* held = m_boards.value(uuid)) {
        // Same board again: its row stays and shows the new copy.
        m_boards.insert(uuid, copy);
        // The map already points to the new copy, so the dataChanged sent next reads the new
        // values, while the old object still exists for whoever holds it.
        held->deleteLater();
        _boardChanged(uuid, allRoles);
    } else {
        // The new row follows the last one: with two boards rowCount() is 3, and the board at row
        // 3 becomes entry 2 of m_rows.
        const int row = rowCount();
        beginInsertRows(QModelIndex(), row, row);
        m_boards.insert(uuid, copy);
        m_rows.append(uuid);
        endInsertRows();
        emit lengthChanged();
    }
    // Callers that add several boards pass false and sort once at the end, as setBoards does.
    if (sort)
        _sort();
    return true;
}

bool HubBoardModelList::removeBoardModel(const HubBoardModel* board, bool cancelMove)
{
    if (cancelMove)
        emit this->cancelMove();
    if (!board)
        return false;
    // The argument only names the board; what is removed is the list's own copy with the same
    // uuid.
    const QString uuid = board->uuid();
    HubBoardModel* held = m_boards.value(uuid);
    const int row = _rowOf(uuid);
    if (!held || row < 1)
        return false;
    // The position is noted before the removal, because the boards behind it have to close the
    // gap.
    const int removedPosition = held->position();
    beginRemoveRows(QModelIndex(), row, row);
    m_boards.remove(uuid);
    m_rows.removeAt(row - 1);
    endRemoveRows();
    emit lengthChanged();
    // The placeholder only stood in for a board: the others keep their positions.
    if (uuid != placeholderUuid) {
        // With positions 1, 2, 3, 4, removing the board at 2 moves 3 and 4 to 2 and 3, while 1
        // stays.
        for (HubBoardModel* other : qAsConst(m_boards))
            if (other->position() > removedPosition)
                other->setPosition(other->position() - 1);
        _allChanged({ PositionRole });
    }
    held->deleteLater();
    return true;
}

bool HubBoardModelList::removeBoard(const QString& boardId, int& removedPosition)
{
    HubBoardModel* held = m_boards.value(boardId);
    if (!held) {
        removedPosition = -1;
        return false;
    }
    // The caller gets the position the board had before the removal; -1 means that there was no
    // such board.
    removedPosition = held->position();
    return removeBoardModel(held, true);
}

void HubBoardModelList::setBoards(const QMap<QString, HubBoardModel*>& boards)
{
    emit cancelMove();
    // The given boards may be this list's own: copy them before anything goes.
    QList<HubBoardModel*> copies;
    for (const HubBoardModel* board : boards)
        if (board)
            copies.append(new HubBoardModel(*board));
    // Each removal renumbers the boards that remain. The copies were taken before this and keep
    // the positions they were given.
    while (!m_boards.isEmpty())
        removeBoardModel(m_boards.last(), true);
    for (HubBoardModel* copy : copies) {
        // addBoard makes its own copy, so this one is temporary. Until it is deleted it also holds
        // its thumbnail owner, so the file is not removed between the old board and the new one.
        addBoard(copy, false, true);
        delete copy;
    }
    _sort();
}

// Replaces a held board with a copy of the given one. Unlike addBoard it does not add an unknown
// board, but logs it and returns false.
bool HubBoardModelList::updateBoardData(const HubBoardModel* board)
{
    if (!board)
        return false;
    HubBoardModel* held = m_boards.value(board->uuid());
    if (!held) {
        LOG_WARN << QString(QStringLiteral("board uuid ") + board->uuid() + QStringLiteral(" not found"));
        return false;
    }
    HubBoardModel* copy = ownedCopy(*board);
    // Data without a local thumbnail keep the board's own, which the new object takes over.
    if (board->thumbsnailLocalPath().isEmpty())
        copy->shareThumbnailWith(*held);
    // The hubs on a board come and go with the hub server's open and close events; the service's
    // answer to a rename or a move names none, and takes none off.
    const PresencesMap onBoard = held->presences();
    // Only hubs absent from the new data are carried over; for a hub in both, the new data win.
    for (auto it = onBoard.cbegin(); it != onBoard.cend(); ++it)
        if (it.value() && !copy->presences().contains(it.key()))
            copy->updatePresence(it.key(), *it.value());
    // The old object is read for its thumbnail and presences above, so it is replaced only now.
    m_boards.insert(board->uuid(), copy);
    held->deleteLater();
    _boardChanged(board->uuid(), allRoles);
    return true;
}

// Moves one board and shifts those between its old and new place by one. On entry active is the
// position of the active board; on return it is where that board now stands.
void HubBoardModelList::changeBoardPosition(const QString& boardId, int position, int& active)
{
    HubBoardModel* moved = m_boards.value(boardId);
    if (!moved || moved->position() == position)
        return;
    const int old = moved->position();
    moved->setPosition(position);
    // If the moved board is the active one, active follows it. The result is kept apart from
    // active because the loop still compares against the old value.
    int result = old != active ? active : position;
    // Example with A, B, C, D at 1 to 4: moving A to 3 puts B at 1 and C at 2, and D stays; an
    // active position of 2 becomes 1. Moving D to 2 instead puts B at 3 and C at 4.
    for (HubBoardModel* other : qAsConst(m_boards)) {
        if (other == moved)
            continue;
        const int p = other->position();
        if (old < position && old <= p && p <= position)
            other->setPosition(p - 1);
        else if (old >= position && position <= p && p <= old)
            other->setPosition(p + 1);
        else
            continue;
        if (p == active)
            result = other->position();
    }
    active = result;
    _allChanged(allRoles);
    _sort();
}

void HubBoardModelList::updateBoardsOrder(const QList<Plovant::HubBoardInfo>& boards)
{
    emit cancelMove();
    // Boards not held here are skipped, and held boards that the answer does not name keep their
    // position.
    for (const Plovant::HubBoardInfo& info : boards)
        if (HubBoardModel* board = m_boards.value(info.uuid()))
            board->setPosition(info.pageOrder());
    _allChanged({ PositionRole });
    _sort();
}

void HubBoardModelList::movingBoard(const QString& boardId, bool moving)
{
    const HubBoardModel* dragged = m_boards.value(boardId);
    if (!dragged)
        return;
    if (moving) {
        // The position must be set before addBoard, which copies the placeholder: later changes to
        // the member would not reach the row. The placeholder thus starts at the dragged board's
        // position.
        m_placeholderModel.setPosition(dragged->position());
        addBoard(&m_placeholderModel, true, false);
    } else {
        // The member serves as a key here; its uuid finds the copy that addBoard put in the list.
        // The other boards are not renumbered for it.
        removeBoardModel(&m_placeholderModel, false);
    }
}

void HubBoardModelList::changeBoardName(const QString& boardId, const QString& name)
{
    HubBoardModel* board = m_boards.value(boardId);
    if (!board || board->name() == name)
        return;
    board->setName(name);
    _boardChanged(boardId, { NameRole });
}

void HubBoardModelList::setBoardThumbsnailLocalPath(const QString& boardId, const QString& filePath)
{
    HubBoardModel* board = m_boards.value(boardId);
    if (!board)
        return;
    board->setThumbsnailLocalPath(filePath);
    _boardChanged(boardId, { ThumbsnailRole });
}

// Adds or renames the given hubs and takes none off; a hub leaves through removePresence.
void HubBoardModelList::updateBoardPresences(const QString& boardId, const QList<Plovant::HubInfo>& hubs)
{
    HubBoardModel* board = m_boards.value(boardId);
    if (!board)
        return;
    for (const Plovant::HubInfo& hub : hubs) {
        HubPresence presence;
        presence.setHubId(hub.hubId());
        presence.setHubName(hub.hubName());
        board->updatePresence(hub.hubId(), presence);
    }
    _boardChanged(boardId, { PresencesToQmlRole });
}

void HubBoardModelList::removePresence(const QString& boardId, const QString& hubId)
{
    HubBoardModel* board = m_boards.value(boardId);
    if (!board)
        return;
    board->removePresence(hubId);
    _boardChanged(boardId, { PresencesToQmlRole });
}

// The list keeps ownership. addBoard and updateBoardData put a new object in place of the held
// one, so callers should look the board up again rather than keep the pointer.
HubBoardModel* HubBoardModelList::boardById(const QString& id) const
{
    return m_boards.value(id);
}

HubBoardModel* HubBoardModelList::boardByName(const QString& name) const
{
    // The search runs in the key order of m_boards and the first match wins; the add-board tile is
    // not in the map and so is not found.
    for (HubBoardModel* board : m_boards)
        if (board->name() == name)
            return board;
    return nullptr;
}

HubBoardModel* HubBoardModelList::boardAtPosition(int position) const
{
    for (HubBoardModel* board : m_boards)
        if (board->position() == position)
            return board;
    return nullptr;
}

void HubBoardModelList::_allChanged(const QVector<int>& roles)
{
    // The tile guarantees at least one row, so both indexes are valid even without boards.
    emit dataChanged(index(0), index(rowCount() - 1), roles);
}

void HubBoardModelList::_boardChanged(const QString& uuid, const QVector<int>& roles)
{
    const int row = _rowOf(uuid);
    // An unknown uuid gives -1 and sends nothing.
    if (row > 0)
        emit dataChanged(index(row), index(row), roles);
}

void HubBoardModelList::_sort()
{
    // Only the proxy's order changes; the rows here stay put, so row numbers computed from m_rows
    // remain valid. Without a proxy this does nothing.
    if (m_sortProxy)
        m_sortProxy->sort(0, Qt::AscendingOrder);
}
