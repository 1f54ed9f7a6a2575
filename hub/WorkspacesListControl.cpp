/*
 * Keeps the list of workspaces that the screens show and passes their requests on to the
 * controller. Requests go out without waiting; the controller and the persistence object answer
 * with signals, and the slots here change m_list and then, for many workspace events, emit a
 * signal of their own. Records from the service are first turned into models by two converters,
 * one for workspaces and one for boards. The screens see the list through m_proxy, which filters
 * and sorts it, so slots change the list and leave the visible order to the proxy.
 */
#include "hub/WorkspacesListControl.h"

#include "app/Logging.h"
#include "canvas/models/HubBoardModel.h"
#include "canvas/persistence/PlovantPersintenceAPI.h"
#include "hub/HubConnectionManager.h"
#include "network/rest/records/HubDataObject.h"

#include <QQmlContext>

#include <memory>

// The sort role and order are set before the proxy is given to the context, so a screen that binds
// to it finds the list sorted from the start, latest change first.
WorkspacesListControl::WorkspacesListControl(QQmlContext* context, HubConnectionManager* controller,
                                             PlovantPersintenceAPI* persistence, QObject* parent)
    : QObject(parent)
    , m_controller(controller)
    , m_persistence(persistence)
    , m_context(context)
{
    _connect();
    m_proxy.setSourceModel(&m_list);
    m_proxy.setFilterRole(HubWorkspaceModelList::TitleRole);
    m_proxy.setSortRole(HubWorkspaceModelList::LastModificationTsRole);
    m_proxy.setSortOrder(true);
    // The context gets the address of a member and does not take ownership, so this object has to
    // live as long as screens use the list. Without a context the list still works but is not
    // published.
    if (m_context)
        m_context->setContextProperty(QStringLiteral("WORKSPACES_LIST_MODEL"), &m_proxy);
}

WorkspacesListControl::~WorkspacesListControl()
{
    // The proxy goes before the list it reads.
    m_proxy.setSourceModel(nullptr);
}

// Either source may be null and is then skipped, which leaves its slots unused. Joining and
// opening a workspace share one slot, and so do a board created by this hub's request and one
// announced by the hub server.
void WorkspacesListControl::_connect()
{
    using H = HubConnectionManager;
    using W = WorkspacesListControl;
    if (HubConnectionManager* c = m_controller) {
        connect(c, &H::workspacesRetrieved, this, &W::onRetrievedWorkspaces);
        connect(c, &H::workspaceUpdated, this, &W::onUpdatedWorkspace);
        connect(c, &H::workspaceUpdateError, this, &W::onUpdateWorkspaceError);
        connect(c, &H::workspaceDeleted, this, &W::onWorkspaceDeleted);
        connect(c, &H::workspaceNameChanged, this, &W::onWorkspaceNameChanged);
        connect(c, &H::workspaceSaved, this, &W::onWorkspaceSaved);
        connect(c, &H::workspaceLeft, this, &W::onWorkspaceLeft);
        connect(c, &H::workspaceDuplicated, this, &W::onWorkspaceDuplicated);
        connect(c, &H::newHubWorkspaceJoined, this, &W::onNewHubWorkspaceJoined);
        connect(c, &H::newHubWorkspaceLeft, this, &W::onNewHubWorkspaceLeft);
        connect(c, &H::workspaceJoined, this, &W::onWorkspaceOpen);
        connect(c, &H::workspaceOpen, this, &W::onWorkspaceOpen);
        connect(c, &H::workspaceClosed, this, &W::onWorkspaceClosed);
    }
    if (PlovantPersintenceAPI* p = m_persistence) {
        connect(p, &PlovantPersintenceAPI::workspaceCreated, this, &W::onWorkspaceCreated);
        connect(p, &PlovantPersintenceAPI::workspaceRetrieved, this, &W::onWorkspaceRetrieved);
    }
    if (HubConnectionManager* c = m_controller) {
        connect(c, &H::boardUpdated, this, &W::onBoardUpdated);
        connect(c, &H::boardNameChanged, this, &W::onBoardNameChanged);
        connect(c, &H::boardThumnailChanged, this, &W::onBoardThumnailChanged);
        connect(c, &H::boardCreated, this, &W::onBoardCreated);
        connect(c, &H::boardCreatedReceived, this, &W::onBoardCreated);
        connect(c, &H::boardsOrderUpdated, this, &W::onBoardsOrderUpdated);
        connect(c, &H::boardDeleted, this, &W::onBoardDeleted);
        connect(c, &H::boardOpened, this, &W::onBoardOpened);
        connect(c, &H::boardClosed, this, &W::onBoardClosed);
        connect(c, &H::boardOpenReceived, this, &W::onBoardOpenReceived);
        connect(c, &H::boardCloseReceived, this, &W::onBoardCloseReceived);
    }
}

// ---------------------------------------------------------------- the screens' operations

void WorkspacesListControl::removeWorkspace(QString uuid)
{
    // The row is not removed here. It goes in onWorkspaceDeleted once the deletion is confirmed,
    // so a failed request leaves the list as it was.
    if (m_controller)
        m_controller->removeWorkspace(uuid);
}

void WorkspacesListControl::saveWorkspace(QString uuid)
{
    if (m_controller)
        m_controller->saveWorkspace(uuid);
}

void WorkspacesListControl::leaveWorkspace(QString uuid)
{
    // As with removal, the row stays until onWorkspaceLeft confirms that the hub has left.
    if (m_controller)
        m_controller->leaveWorkspace(uuid);
}

void WorkspacesListControl::retrieveWorkspaces()
{
    if (m_controller)
        m_controller->retrieveWorkspaces();
}

void WorkspacesListControl::updateWorkspace(QString uuid, QString title, QString description)
{
    // The new title is not written to the list yet; it arrives with the answer in
    // onUpdatedWorkspace, so a refused title never shows.
    if (m_controller)
        m_controller->updateWorkspace(uuid, title, description);
}

void WorkspacesListControl::duplicateWorkspace(QString uuid, QString title, QString description)
{
    if (m_controller)
        m_controller->duplicateWorkspace(uuid, title, description);
}

void WorkspacesListControl::setFilterString(QString string)
{
    // Only the proxy changes: hidden workspaces stay in m_list and go on receiving board and
    // presence events.
    m_proxy.setFilterString(string);
}

// The Boolean means descending, as in setSortOrder: true puts the newest time stamp first, false
// starts names at A.
void WorkspacesListControl::_sortBy(int role, bool descending)
{
    m_proxy.setSortRole(role);
    m_proxy.setSortOrder(descending);
}

void WorkspacesListControl::sortByLastModifiedTs()
{
    _sortBy(HubWorkspaceModelList::LastModificationTsRole, true);
}

void WorkspacesListControl::sortByCreatedTs()
{
    _sortBy(HubWorkspaceModelList::CreationTsRole, true);
}

void WorkspacesListControl::sortByWorkspaceName()
{
    // Stays for later sorts by other roles; only text roles feel it.
    m_proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
    _sortBy(HubWorkspaceModelList::TitleRole, false);
}

void WorkspacesListControl::sortByCreatedUser()
{
    _sortBy(HubWorkspaceModelList::UuidRole, false);
}

int WorkspacesListControl::numHubConnectedToAWorkspace(QString uuid)
{
    return m_list.numHubConnected(uuid);
}

// Reads the list at each call and keeps no pointer here. Callers should ask again after
// activeWorkspaceChanged, since the model they hold may no longer be the active one.
HubWorkspaceModel* WorkspacesListControl::activeWorkspace() const
{
    return m_list.activeWorkspace();
}

// ---------------------------------------------------------------- records into models

void WorkspacesListControl::_workspaceModelFromInfo(const Plovant::HubWorkspaceInfo& info, HubWorkspaceModel& model)
{
    // The model is expected to be new: fields are overwritten, but hubs and boards are added to
    // what it already holds. Every caller passes an empty one.
    model.setUuid(info.uuid());
    model.setDraft(info.draft());
    model.setTittle(info.title());
    model.setDescription(info.description());
    model.setCreationTs(info.creationTs());
    model.setLastModificationTs(info.lastModificationTs());
    model.setWidth(info.width());
    model.setHeight(info.height());
    model.setOwnerId(info.ownerHubId());
    model.setOwnerName(info.ownerHubName());
    model.setOwnerUserId(info.ownerUserId());
    // This record lists its hubs as pointers, so a null entry is skipped, while the boards' hubs
    // are values and need no such test. The hub id is the key of a presence.
    for (const Plovant::HubDataObject* hub : info.connectedHubs()) {
        if (!hub)
            continue;
        HubPresence presence;
        presence.setHubId(hub->id());
        presence.setHubName(hub->name());
        model.updatePresence(hub->id(), presence);
    }
    for (const Plovant::HubBoardInfo& boardInfo : info.boards()) {
        // The board is destroyed at the end of each pass, so addBoard must not keep the pointer it
        // is given.
        std::unique_ptr<HubBoardModel> board(_boardModelFromInfo(boardInfo));
        model.addBoard(board.get());
    }
}

// Returns a board the caller owns. Each caller puts it in a unique_ptr at once, which frees it
// after the workspace has taken what it needs.
HubBoardModel* WorkspacesListControl::_boardModelFromInfo(const Plovant::HubBoardInfo& info)
{
    auto* board = new HubBoardModel();
    board->setUuid(info.uuid());
    board->setName(info.title());
    board->setDescription(info.description());
    // This is the thumbnail entry of the record, not a file on this machine. The path of the
    // downloaded picture is set separately, in onBoardThumnailChanged.
    board->setThumbsnailUrl(info.thumbnailInfo());
    board->setPosition(info.pageOrder());
    for (const Plovant::HubInfo& hub : info.connectedHubs()) {
        HubPresence presence;
        presence.setHubId(hub.hubId());
        presence.setHubName(hub.hubName());
        board->updatePresence(hub.hubId(), presence);
    }
    return board;
}

void WorkspacesListControl::_addFromInfo(const Plovant::HubWorkspaceInfo& info)
{
    // The model lives on the stack and ends with this method, so addWorkspace must not hold on to
    // its address. onRetrievedWorkspaces differs in that it hands over models made with new.
    HubWorkspaceModel model;
    _workspaceModelFromInfo(info, model);
    m_list.addWorkspace(model);
}

// ---------------------------------------------------------------- workspace events

void WorkspacesListControl::onRetrievedWorkspaces(QList<Plovant::HubWorkspaceInfo> workspaces)
{
    // A hub works with tens of workspaces, perhaps hundreds: a listing beyond the limit is cut,
    // so that it can neither hold the interface for long nor fill the memory.
    if (workspaces.size() > kListedWorkspacesLimit) {
        LOG_WARN << "The service listed" << workspaces.size() << "workspaces; the first" << kListedWorkspacesLimit << "are shown";
        // The records arrive by value, so the cut touches only this copy. With a limit of 3, five
        // records lose the last two in the order the service sent, before the proxy sorts; a count
        // equal to the limit is not cut.
        workspaces.erase(workspaces.begin() + kListedWorkspacesLimit, workspaces.end());
    }
    QList<HubWorkspaceModel*> models;
    models.reserve(workspaces.size());
    for (const Plovant::HubWorkspaceInfo& info : qAsConst(workspaces)) {
        // These models are not deleted here: the call to addWorkspaces below hands them to the
        // list, which has to release them.
        auto* model = new HubWorkspaceModel;
        _workspaceModelFromInfo(info, *model);
        models.append(model);
    }
    m_list.addWorkspaces(models);
    // Emitted after each listing without comparing old and new, and only once the list is filled,
    // so a receiver that calls activeWorkspace() reads the new state.
    emit activeWorkspaceChanged();
}

void WorkspacesListControl::onUpdatedWorkspace(Plovant::HubWorkspaceInfo board, bool opening)
{
    HubWorkspaceModel model;
    _workspaceModelFromInfo(board, model);
    // An unknown workspace is added and marked open only when it was fetched for opening. With
    // opening false, an unknown uuid is not added here; with opening true and the uuid already
    // listed, only the merge below runs and the open state is not touched.
    if (opening && !m_list.workspaceById(board.uuid())) {
        m_list.addWorkspace(model);
        m_list.setWorkspaceOpen(board.uuid());
        emit activeWorkspaceChanged();
    }
    // Runs in every case, also right after an add, so new and listed workspaces end on the same
    // path.
    m_list.mergeWorkspace(model);
    // Sent for each update, even if the title is the same as before, so receivers should treat it
    // as the current name and not as proof of a change.
    emit workspaceNameChanged(board.uuid(), board.title());
}

void WorkspacesListControl::onUpdateWorkspaceError(int)
{
    // A failed rename leaves the list as it is.
}

void WorkspacesListControl::onWorkspaceCreated(Plovant::HubWorkspaceInfo board)
{
    // Adds without looking the uuid up first, unlike onUpdatedWorkspace, since this event stands
    // for a workspace new to the list.
    _addFromInfo(board);
}

void WorkspacesListControl::onWorkspaceRetrieved(Plovant::HubWorkspaceInfo board)
{
    _addFromInfo(board);
}

void WorkspacesListControl::onWorkspaceDuplicated(Plovant::HubWorkspaceInfo board)
{
    // The copy has to be listed before its thumbnails arrive, because onBoardThumnailChanged drops
    // a path whose workspace it cannot find.
    _addFromInfo(board);
}

void WorkspacesListControl::onWorkspaceDeleted(QString workspaceId)
{
    // The row goes first, so a receiver of the signal that reads the list no longer finds the
    // workspace. The uuid is passed on as a value and stays usable after the removal.
    m_list.removeWorkspace(workspaceId);
    emit workspaceDeleted(workspaceId);
}

void WorkspacesListControl::onWorkspaceLeft(QString workspaceId)
{
    m_list.removeWorkspace(workspaceId);
    emit workspaceLeft(workspaceId);
}

void WorkspacesListControl::onWorkspaceNameChanged(QString workspaceId, QString newName)
{
    // This renames the one row directly, as the event brings only an id and a name and there is no
    // full record to merge.
    m_list.renameWorkspace(workspaceId, newName);
    emit workspaceNameChanged(workspaceId, newName);
}

void WorkspacesListControl::onWorkspaceSaved(QString workspaceId)
{
    m_list.setWorkspaceSaved(workspaceId);
    // The filter depends on the draft state, so it is run again after the list has been told of
    // the save. A search for "restored" shows the draft "Plan" through its prefix; once it is no
    // longer a draft, only the title counts and the row disappears from that search.
    m_proxy.invalidateFilter();
    emit workspaceSaved(workspaceId);
}

void WorkspacesListControl::onWorkspaceOpen(QString workspaceId)
{
    // The list is changed before the signal, so a receiver calling activeWorkspace() from it gets
    // the workspace just opened.
    m_list.setWorkspaceOpen(workspaceId);
    emit activeWorkspaceChanged();
}

void WorkspacesListControl::onWorkspaceClosed(QString workspaceId)
{
    m_list.setWorkspaceClosed(workspaceId);
    emit activeWorkspaceChanged();
}

void WorkspacesListControl::onNewHubWorkspaceJoined(QString workspaceId, QString hubId, QString hubName)
{
    HubPresence presence;
    presence.setHubId(hubId);
    presence.setHubName(hubName);
    // The presence is recorded before hubJoined goes out, so a receiver that asks
    // numHubConnectedToAWorkspace counts with the list already updated.
    m_list.addHubPresence(workspaceId, presence);
    emit hubJoined(workspaceId, hubId, hubName);
}

void WorkspacesListControl::onNewHubWorkspaceLeft(QString workspaceId, QString hubId, QString hubName)
{
    // Removal needs only the hub's id; the name is passed on just for the signal.
    m_list.removeHubPresence(workspaceId, hubId);
    emit hubLeft(workspaceId, hubId, hubName);
}

// ---------------------------------------------------------------- board events

void WorkspacesListControl::onBoardCreated(QString workspaceId, Plovant::HubBoardInfo boardInfo)
{
    // The lookup gives null for a workspace that is not listed, and the event is then dropped. All
    // the board slots below follow this rule, so a workspace must be in the list before its board
    // events can take effect.
    if (HubWorkspaceModel* workspace = m_list.workspaceById(workspaceId)) {
        std::unique_ptr<HubBoardModel> board(_boardModelFromInfo(boardInfo));
        workspace->addBoard(board.get());
    }
}

void WorkspacesListControl::onBoardUpdated(QString workspaceId, Plovant::HubBoardInfo boardInfo)
{
    if (HubWorkspaceModel* workspace = m_list.workspaceById(workspaceId)) {
        // The temporary board carries the new values to updateBoard and is freed at the end of
        // this block, so the workspace must not keep the pointer.
        std::unique_ptr<HubBoardModel> board(_boardModelFromInfo(boardInfo));
        workspace->updateBoard(board.get());
    }
}

void WorkspacesListControl::onBoardDeleted(QString workspaceId, QString boardId)
{
    // Both a REST answer and a hub server event can lead here for one deletion, so removeBoard may
    // be called for a board that is already gone.
    if (HubWorkspaceModel* workspace = m_list.workspaceById(workspaceId))
        workspace->removeBoard(boardId);
}

void WorkspacesListControl::onBoardNameChanged(QString workspaceId, QString boardId, QString boardName)
{
    if (HubWorkspaceModel* workspace = m_list.workspaceById(workspaceId))
        workspace->changeBoardName(boardId, boardName);
}

void WorkspacesListControl::onBoardThumnailChanged(QString workspaceId, QString boardId, QString thumbnailPath)
{
    if (HubWorkspaceModel* workspace = m_list.workspaceById(workspaceId))
        workspace->setBoardThumbsnailLocalPath(boardId, thumbnailPath);
}

void WorkspacesListControl::onBoardsOrderUpdated(QString workspaceId, QList<Plovant::HubBoardInfo> boards)
{
    // WorkspaceOperations fills only the uuid and page order of these records, so
    // updateBoardsOrder should read nothing else from them; an empty title there does not mean the
    // board lost its name.
    if (HubWorkspaceModel* workspace = m_list.workspaceById(workspaceId))
        workspace->updateBoardsOrder(boards);
}

void WorkspacesListControl::onBoardOpened(QString workspaceId, QString boardId, Plovant::HubBoardInfo boardInfo)
{
    // Only the hubs are taken from the record, because the rest of it is unset when a board opens.
    // The list includes this hub itself.
    if (HubWorkspaceModel* workspace = m_list.workspaceById(workspaceId))
        workspace->updateBoardPresences(boardId, boardInfo.connectedHubs());
}

void WorkspacesListControl::onBoardOpenReceived(QString workspaceId, QString boardId, Plovant::HubInfo hubInfo)
{
    // The event names one hub, passed as a list of one. updateBoardPresences thus gets every known
    // hub from onBoardOpened but a single one from here, which a change to it has to respect.
    if (HubWorkspaceModel* workspace = m_list.workspaceById(workspaceId))
        workspace->updateBoardPresences(boardId, { hubInfo });
}

void WorkspacesListControl::onBoardClosed(QString workspaceId, QString boardId, QString hubId)
{
    // The id is this hub's own, filled in by WorkspaceOperations::onBoardClosed;
    // onBoardCloseReceived makes the same call with the hub named in the event.
    if (HubWorkspaceModel* workspace = m_list.workspaceById(workspaceId))
        workspace->setHubActiveBoard(boardId, hubId);
}

void WorkspacesListControl::onBoardCloseReceived(QString workspaceId, QString boardId, Plovant::HubInfo hubInfo)
{
    if (HubWorkspaceModel* workspace = m_list.workspaceById(workspaceId))
        workspace->setHubActiveBoard(boardId, hubInfo.hubId());
}
