/*
 * Keeps a workspace's values, hubs and boards in step. Where a hub is gets recorded twice, in
 * m_presences and on the boards of m_boardList, and syncPresencesFromBoards carries it from the
 * boards to the workspace's own objects. A sync updates known hubs and adds none, so presences
 * have to be taken before it runs. The active board is stored as a position, not as an id, so
 * moving, reordering and removing boards also has to adjust m_activeBoardNumber.
 */
#include "canvas/models/HubWorkspaceModel.h"

#include "app/Logging.h"

// The unique_ptr members own the list and the proxy, hence no QObject parent for either.
HubWorkspaceModel::HubWorkspaceModel(QObject* parent)
    : QObject(parent)
    , m_boardList(std::make_unique<HubBoardModelList>())
    , m_sortProxy(std::make_unique<HubBoardSortProxyModel>())
{
    presences::registerTypes();
    _attachProxy();
}

// Hubs go in first and boards second, because the final sync touches a hub only if m_presences
// knows it and a board only if m_boardList holds it.
HubWorkspaceModel::HubWorkspaceModel(const HubWorkspaceModel& other, QObject* parent)
    : QObject(parent)
    , m_uuid(other.m_uuid)
    , m_draft(other.m_draft)
    , m_tittle(other.m_tittle)
    , m_description(other.m_description)
    , m_creationTs(other.m_creationTs)
    , m_lastModificationTs(other.m_lastModificationTs)
    , m_width(other.m_width)
    , m_height(other.m_height)
    , m_ownerId(other.m_ownerId)
    , m_ownerName(other.m_ownerName)
    , m_ownerUserId(other.m_ownerUserId)
    , m_isOpen(other.m_isOpen)
    , m_activeBoardNumber(other.m_activeBoardNumber)
    , m_boardList(std::make_unique<HubBoardModelList>())
    , m_sortProxy(std::make_unique<HubBoardSortProxyModel>())
{
    presences::registerTypes();
    _takePresences(other);
    _attachProxy();
    m_boardList->setBoards(other.m_boardList->boards());
    emit boardsChanged();
    syncPresencesFromBoards(*other.m_boardList, false);
}

HubWorkspaceModel::~HubWorkspaceModel()
{
    // The presences have no QObject parent, so nothing else would free them.
    presences::release(m_presences);
}

void HubWorkspaceModel::_attachProxy()
{
    m_sortProxy->setSourceList(m_boardList.get());
}

// Stores a new value and announces it; an equal value changes nothing.
#define TESSARY_SETTER(member, signal)                                                                                 \
    if (member == value)                                                                                               \
        return;                                                                                                        \
    member = value;                                                                                                    \
    emit signal();

// The return in the macro leaves the whole setter, so a binding that writes back the same value
// causes no further signal. The macro relies on the parameter being called value.
void HubWorkspaceModel::setUuid(const QString& value) { TESSARY_SETTER(m_uuid, uuidChanged) }
void HubWorkspaceModel::setDraft(bool value) { TESSARY_SETTER(m_draft, draftChanged) }
void HubWorkspaceModel::setTittle(const QString& value) { TESSARY_SETTER(m_tittle, tittleChanged) }
void HubWorkspaceModel::setDescription(const QString& value) { TESSARY_SETTER(m_description, descriptionChanged) }
void HubWorkspaceModel::setCreationTs(qint64 value) { TESSARY_SETTER(m_creationTs, creationTsChanged) }
void HubWorkspaceModel::setLastModificationTs(qint64 value) { TESSARY_SETTER(m_lastModificationTs, lastModificationTsChanged) }
void HubWorkspaceModel::setWidth(int value) { TESSARY_SETTER(m_width, widthChanged) }
void HubWorkspaceModel::setHeight(int value) { TESSARY_SETTER(m_height, heightChanged) }
void HubWorkspaceModel::setOwnerId(const QString& value) { TESSARY_SETTER(m_ownerId, ownerIdChanged) }
void HubWorkspaceModel::setOwnerName(const QString& value) { TESSARY_SETTER(m_ownerName, ownerNameChanged) }
void HubWorkspaceModel::setOwnerUserId(const QString& value) { TESSARY_SETTER(m_ownerUserId, ownerUserIdChanged) }
void HubWorkspaceModel::setIsOpen(bool value) { TESSARY_SETTER(m_isOpen, isOpenChanged) }
// The signal also serves the activeBoard property. Whether a board exists at the number is not
// checked here.
void HubWorkspaceModel::setActiveBoardNumber(int value) { TESSARY_SETTER(m_activeBoardNumber, activeBoardNumberChanged) }

#undef TESSARY_SETTER

void HubWorkspaceModel::setPresences(const PresencesMap& given)
{
    // Given its own map, the model keeps its objects and just signals. Otherwise the copies are
    // made before the old objects are released, since the given map may hold the same pointers.
    // Null entries are dropped.
    if (&given != &m_presences) {
        // Own copies: a presence object has one owner, which alone releases it.
        PresencesMap copies;
        for (auto it = given.cbegin(); it != given.cend(); ++it)
            if (it.value())
                copies.insert(it.key(), HubPresence::ownedCopy(*it.value()));
        presences::release(m_presences);
        m_presences = copies;
    }
    emit presencesChanged();
}

HubBoardModel* HubWorkspaceModel::activeBoard() const
{
    HubBoardModel* board = m_boardList->boardAtPosition(m_activeBoardNumber);
    if (!board)
        LOG_WARN << "Requesting a non existing board" << m_activeBoardNumber;
    return board;
}

int HubWorkspaceModel::numberOfBoards() const
{
    return m_boardList->numberOfBoards();
}

// The index is a board position, not a row of the list. For an absent board the invalid QVariant
// reaches QML as undefined.
QVariant HubWorkspaceModel::getBoardByIndex(int index) const
{
    if (HubBoardModel* board = m_boardList->boardAtPosition(index))
        return QVariant::fromValue(board);
    LOG_WARN << "Requesting a non existing board" << index;
    return QVariant();
}

QVariant HubWorkspaceModel::getBoardById(const QString& boardId) const
{
    if (HubBoardModel* board = m_boardList->boardById(boardId))
        return QVariant::fromValue(board);
    LOG_WARN << "Requesting a non existing board" << boardId;
    return QVariant();
}

QVariant HubWorkspaceModel::getBoardByName(const QString& name) const
{
    if (HubBoardModel* board = m_boardList->boardByName(name))
        return QVariant::fromValue(board);
    LOG_WARN << "Requesting a non existing board" << name;
    return QVariant();
}

namespace {
// The boards in board order (ascending position).
QList<HubBoardModel*> inBoardOrder(const HubBoardModelList& list)
{
    // The values come in uuid order, and the stable sort keeps that order among equal positions:
    // uuids a, b, c at positions 3, 1, 1 give b, c, a.
    QList<HubBoardModel*> boards = list.boards().values();
    std::stable_sort(boards.begin(), boards.end(),
                     [](const HubBoardModel* a, const HubBoardModel* b) { return a->position() < b->position(); });
    return boards;
}
} // namespace

QStringList HubWorkspaceModel::boardNames() const
{
    QStringList names;
    for (const HubBoardModel* board : inBoardOrder(*m_boardList))
        names.append(board->name());
    return names;
}

void HubWorkspaceModel::setBoardThumbsnailLocalPath(const QString& boardId, const QString& filePath)
{
    m_boardList->setBoardThumbsnailLocalPath(boardId, filePath);
}

// A board with an empty path still gets its entry, so entry i belongs to the same board as entry i
// of boardNames.
QStringList HubWorkspaceModel::thumbsnailsPaths() const
{
    QStringList paths;
    for (const HubBoardModel* board : inBoardOrder(*m_boardList))
        paths.append(board->thumbsnailLocalPath());
    return paths;
}

bool HubWorkspaceModel::existsBoardByName(const QString& boardName) const
{
    // Case is ignored on both sides: with a board named "Plan", asking for "PLAN" gives true.
    const QString wanted = boardName.toLower();
    for (const HubBoardModel* board : m_boardList->boards())
        if (board->name().toLower() == wanted)
            return true;
    return false;
}

bool HubWorkspaceModel::hasBoard(const QString& boardId) const
{
    // An empty id is turned away before the lookup, and the placeholder shown during a drag does
    // not count as a board.
    const HubBoardModel* board = boardId.isEmpty() ? nullptr : m_boardList->boardById(boardId);
    return board && !board->isPlaceholder();
}

void HubWorkspaceModel::movingBoard(const QString& boardId, bool moving)
{
    m_boardList->movingBoard(boardId, moving);
}

void HubWorkspaceModel::changeBoardPosition(const QString& boardId, int position)
{
    // The list adjusts this copy by reference. It is stored last, so that slots on
    // activeBoardNumberChanged find the presences at their new positions.
    int active = m_activeBoardNumber;
    m_boardList->changeBoardPosition(boardId, position, active);
    syncPresencesFromBoards(*m_boardList, false);
    setActiveBoardNumber(active);
}

void HubWorkspaceModel::_takeValues(const HubWorkspaceModel& other, bool withIsOpen)
{
    setUuid(other.m_uuid);
    setDraft(other.m_draft);
    // updateFromInfo passes false, which leaves this model's own open state alone.
    if (withIsOpen)
        setIsOpen(other.m_isOpen);
    setTittle(other.m_tittle);
    setDescription(other.m_description);
    setCreationTs(other.m_creationTs);
    setLastModificationTs(other.m_lastModificationTs);
    setWidth(other.m_width);
    setHeight(other.m_height);
    setOwnerId(other.m_ownerId);
    setOwnerName(other.m_ownerName);
    setOwnerUserId(other.m_ownerUserId);
    setActiveBoardNumber(other.m_activeBoardNumber);
}

// Merges instead of replacing: hubs that other lacks stay. Entries are stored under the presence's
// own hub id, not under the key in other's map.
void HubWorkspaceModel::_takePresences(const HubWorkspaceModel& other)
{
    for (auto it = other.m_presences.cbegin(); it != other.m_presences.cend(); ++it)
        if (it.value())
            updatePresence(it.value()->hubId(), *it.value());
}

void HubWorkspaceModel::updateFrom(const HubWorkspaceModel& other)
{
    // The guard keeps the list from being handed its own board map below.
    if (&other == this)
        return;
    _takeValues(other, true);
    _takePresences(other);
    m_boardList->setBoards(other.m_boardList->boards());
    // boards() still returns the same proxy; the signal only has it read again.
    emit boardsChanged();
    syncPresencesFromBoards(*other.m_boardList, false);
}

// Leaves the boards of this model as they are. The boards of other only tell which hub is where,
// and those this list does not hold are passed over.
void HubWorkspaceModel::updateFromInfo(const HubWorkspaceModel& other)
{
    if (&other == this)
        return;
    _takeValues(other, false);
    _takePresences(other);
    syncPresencesFromBoards(*other.m_boardList, true);
}

void HubWorkspaceModel::addBoard(const HubBoardModel* board)
{
    if (m_boardList->addBoard(board, true, true))
        emit numberOfBoardsChanged();
}

void HubWorkspaceModel::removeBoard(const QString& boardId)
{
    int removedPosition = -1;
    if (!m_boardList->removeBoard(boardId, removedPosition))
        return;
    emit numberOfBoardsChanged();
    // Removing board 2 while 4 is active gives 3, and removing the active board 3 gives 2.
    // Removing board 1 while it is active goes through 0 back to 1; that detour makes the signal
    // fire, so activeBoard is read again although the number ends up the same. An active board
    // ahead of the removed one keeps its number.
    if (m_activeBoardNumber >= removedPosition) {
        setActiveBoardNumber(m_activeBoardNumber - 1);
        if (m_activeBoardNumber == 0)
            setActiveBoardNumber(1);
    }
}

void HubWorkspaceModel::updateBoard(const HubBoardModel* board)
{
    if (!m_boardList->updateBoardData(board))
        return;
    // The new data may bring another position or other presences, so the workspace's hubs are set
    // again from the list.
    syncPresencesFromBoards(*m_boardList, false);
    // activeBoard may be another object now: have it read again.
    emit activeBoardNumberChanged();
}

void HubWorkspaceModel::changeBoardName(const QString& boardId, const QString& name)
{
    m_boardList->changeBoardName(boardId, name);
}

void HubWorkspaceModel::updateBoardPresences(const QString& boardId, const QList<Plovant::HubInfo>& hubs)
{
    // For an unknown board no presence changes, and hubs the workspace does not know are skipped.
    // The list gets all the hubs in either case.
    const HubBoardModel* board = m_boardList->boardById(boardId);
    for (const Plovant::HubInfo& hub : hubs)
        if (HubPresence* presence = m_presences.value(hub.hubId()); presence && board)
            presence->setActiveBoard(board->position());
    m_boardList->updateBoardPresences(boardId, hubs);
}

void HubWorkspaceModel::updatePresence(const QString& hubId, const HubPresence& presence)
{
    // A known hub is updated in place, so pointers QML got from presencesToQml stay valid and
    // receive the value signals.
    if (HubPresence* held = m_presences.value(hubId))
        held->updateFrom(presence);
    else
        m_presences.insert(hubId, HubPresence::ownedCopy(presence));
    emit presencesChanged();
}

bool HubWorkspaceModel::removePresence(const QString& hubId)
{
    HubPresence* removed = m_presences.take(hubId);
    if (!removed)
        return false;
    // The object is already out of the map when the signal goes out, and its deletion waits for
    // the event loop, so QML can let go of the pointer first.
    removed->deleteLater();
    emit presencesChanged();
    return true;
}

void HubWorkspaceModel::setHubActiveBoard(const QString& boardId, const QString& hubId)
{
    // An unknown hub or board leaves the presences alone; the list is told either way.
    HubPresence* presence = m_presences.value(hubId);
    if (presence && m_boardList->boardById(boardId))
        presence->setActiveBoard(-1);
    m_boardList->removePresence(boardId, hubId);
}

void HubWorkspaceModel::updateBoardsOrder(const QList<Plovant::HubBoardInfo>& boards)
{
    // Positions are about to change, so the active board is remembered by its uuid. If board 2 is
    // active and ends up at position 4, the number becomes 4. With no active board before, or none
    // with that uuid afterwards, the number stays.
    const HubBoardModel* active = m_boardList->boardAtPosition(m_activeBoardNumber);
    const QString activeId = active ? active->uuid() : QString();
    m_boardList->updateBoardsOrder(boards);
    syncPresencesFromBoards(*m_boardList, false);
    if (const HubBoardModel* board = m_boardList->boardById(activeId); board && !activeId.isEmpty())
        setActiveBoardNumber(board->position());
}

void HubWorkspaceModel::syncPresencesFromBoards(const HubBoardModelList& list, bool pickActive)
{
    int candidate = m_activeBoardNumber;
    // Boards come in uuid order, so a hub seen on several boards ends up with the position of the
    // last one: on board a at position 3 and board b at position 1, it gets 1.
    for (const HubBoardModel* board : list.boards()) {
        const PresencesMap onBoard = board->presences();
        for (auto it = onBoard.cbegin(); it != onBoard.cend(); ++it) {
            // The board's presence object only supplies the hub id; the one changed is the
            // workspace's own.
            HubPresence* presence = it.value() ? m_presences.value(it.value()->hubId()) : nullptr;
            if (!presence || !m_boardList->boardById(board->uuid()))
                continue;
            // The setter ignores equal values, so the step over -1 makes activeBoardChanged fire
            // even if the hub stays put: with 2 held, listeners get -1 and then 2.
            presence->setActiveBoard(-1);
            presence->setActiveBoard(board->position());
            if (pickActive)
                candidate = board->position();
        }
    }
    emit presencesChanged();
    if (pickActive && candidate == m_activeBoardNumber)
        candidate = 1;
    // Without pickActive the candidate is still the current number, and this call changes nothing.
    setActiveBoardNumber(candidate);
}
