#include "canvas/CanvasManager.h"

#include "app/AppConfiguration.h"
#include "app/HeapRelease.h"
#include "app/Logging.h"
#include "canvas/WhiteboardSettings.h"
#include "canvas/models/CanvasModel.h"
#include "canvas/models/DocumentModelPresences.h"
#include "canvas/models/HubBoardModel.h"
#include "canvas/models/HubWorkspaceModel.h"
#include "canvas/navigation/MoxelApiListenerImpl.h"
#include "canvas/navigation/NavigationPanel.h"
#include "canvas/persistence/PlovantPersintenceAPI.h"
#include "canvas/persistence/SharedModel.h"
#include "ui/native/VirtualKeyboardLauncher.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/realtime/MoxelAPIRealTimeListener.h"
#include "whiteboard/shapes/PictureDownloader.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaType>
#include <QTimer>

#include <utility>

namespace {

using CanvasItemIds = QList<QUuid>;

} // namespace

Q_DECLARE_METATYPE(CanvasItemIds)

CanvasManager::CanvasManager(QObject* parent)
    : MoxelAPIListener(parent)
    , m_keyboardLauncher(new VirtualKeyboardLauncher(this))
    , m_room(this, m_sessions)
    , m_screen(m_room)
    , m_writes(*this, *this)
    , m_uploads(*this)
    , m_retries(m_writes, *this, *this)
    , m_lock(m_sessions, *this, *this, m_writes)
    , m_localChanges(*this, *this, *this, *this, m_room, m_writes, m_retries, m_lock, m_uploads)
    , m_saved(m_writes, m_retries, *this)
    , m_loader(m_sessions, *this, *this, *this, m_localChanges)
    , m_remoteChanges(m_sessions, *this, m_loader, m_localChanges)
{
    connect(m_keyboardLauncher, &VirtualKeyboardLauncher::showRequested, this, &CanvasManager::virtualKeyboardRequested);
    static const bool registered = [] {
        qRegisterMetaType<CanvasItemsMap>("CanvasItemsMap");
        qRegisterMetaType<CanvasItemIds>("CanvasItemIds");
        return true;
    }();
    Q_UNUSED(registered)

    m_retries.setWriter(&m_localChanges);
    connect(&m_writes, &ServiceWrites::unsavedChanged, this, &CanvasManager::unsavedChanged);
    connect(&m_localChanges, &LocalChanges::writeFailed, this, &CanvasManager::writeFailed);
    connect(&m_saved, &SavedChanges::answered, this, [this](SavedChanges::Save save, bool saved) {
        if (!saved || !sharedModel())
            emit progressBarFail();
        else if (save == SavedChanges::Save::Canvas)
            onCanvasSaved(sharedModel()->model()->workspaceId());
        else
            onBoardSaved(currentCanvasId(), getActiveBoardId());
    });
    connect(&m_localChanges, &LocalChanges::notStored, &m_notice, &NotStoredNotice::add);
    connect(&m_notice, &NotStoredNotice::told, this, &CanvasManager::changesNotStored);
    connect(&m_localChanges, &LocalChanges::recordsToRead, this, [this](const BoardKey& board) { m_loader.request(board, false); });
    connect(&m_localChanges, &LocalChanges::overlappingWritesAnswered, this,
            [this](const QByteArray& externalId, qint64 newest) { m_remoteChanges.overlappingWritesAnswered(externalId, newest); });
    connect(&m_localChanges, &LocalChanges::changeStored, this, [this] { setHasChanges(true); });
    connect(&m_loader, &BoardLoader::otherRecordLoaded, this, [this](const QUuid& id, const QByteArray& externalId, qlonglong creationTs) {
        // The record the board's answer holds of a shape shown already (heard with the answer).
        if (whiteboard())
            m_localChanges.settling().showServiceRecord(whiteboard()->getShape(id), externalId, creationTs);
    });
    connect(&m_lock, &UndoRedoLock::undoRedoFailed, this, &CanvasManager::undoRedoFailed);
    connect(&m_lock, &UndoRedoLock::nothingLeftToDo, this, [this](bool isUndo) {
        _showUndoStatus(!isUndo && m_lock.undoShown(), isUndo && m_lock.redoShown());
    });
    connect(&m_loader, &BoardLoader::started, this, &CanvasManager::boardLoaded);
    connect(&m_loader, &BoardLoader::progress, this, &CanvasManager::progressBarItems);
    connect(&m_loader, &BoardLoader::ended, this, &CanvasManager::_onLoadEnded);
}

CanvasManager::CanvasManager(AppConfiguration& configuration, SocketIOClient* realTimeClient, QObject* parent)
    : CanvasManager(parent)
{
    m_configuration = &configuration;
    m_room.setClient(realTimeClient);
    // Other hubs tell this hub's live drawings by its id, also when it leaves with one unfinished.
    m_room.setOrigin(configuration.hubId());
}

CanvasManager::~CanvasManager()
{
    emit destroying();
    m_saved.storeBeforeTheEnd(defaultEndWaitMs);
    closeCanvas(currentCanvasId());
    m_writes.closeAllNow();
    _endLoad();
    // What is still not stored is named in the log, with its board and its shapes.
    while (ServiceWrite* write = m_writes.any())
        m_localChanges.giveUp(write, ServiceWrite::Cause::Ending);
    if (m_persistence) {
        disconnect(m_persistence, nullptr, this, nullptr);
        // One handed in lives on the caller's stack or elsewhere: only our own goes.
        if (m_ownsPersistence)
            m_persistence->deleteLater();
        m_persistence = nullptr;
    }
}

// ---- persistence and collaborators ------------------------------------------------------------

void CanvasManager::setPersistence(PersistenceAPI* persistence)
{
    if (m_persistence) {
        disconnect(m_persistence, nullptr, this, nullptr);
        if (m_ownsPersistence)
            m_persistence->deleteLater();
    }
    m_ownsPersistence = false;
    m_persistence = persistence;
    connectPersistence();
}

void CanvasManager::startPersistence()
{
    if (m_persistence)
        return;
    if (!m_configuration) {
        LOG_WARN << "No configuration to make a persistence from";
        return;
    }
    m_persistence = new PlovantPersintenceAPI(Plovant::ClientSettings::fromConfiguration(*m_configuration));
    m_ownsPersistence = true;
    connectPersistence();
}

void CanvasManager::connectPersistence()
{
    PersistenceAPI* p = m_persistence;
    if (!p)
        return;
    connect(p, &PersistenceAPI::canvasCreated, this, &CanvasManager::onCanvasCreated);
    // The workspace's record that a join by ids waits for.
    connect(p, &PersistenceAPI::canvasRetrieved, this, [this](CanvasModel* canvas) {
        const std::optional<BoardKey> joining = std::exchange(m_joining, std::nullopt);
        if (!joining || !canvas || canvas->workspaceId() != joining->first) {
            delete canvas;
            return;
        }
        if (!joining->second.isEmpty())
            canvas->setBoardId(joining->second);
        if (canvas->boardId().isEmpty()) {
            LOG_WARN << "Workspace" << canvas->workspaceId() << "has no board to show";
            delete canvas;
            emit progressBarFail();
            emit whiteboardCreated(nullptr, nullptr, 404);
            return;
        }
        const BoardKey board { canvas->workspaceId(), canvas->boardId() };
        onCanvasRetrieved(canvas);
        _retrieve(board);
    });
    connect(p, &PersistenceAPI::createCanvasError, this, &CanvasManager::onCreateCanvasError);
    connect(p, &PersistenceAPI::loadingCanvasItemsRetrieved, this, &CanvasManager::onLoadingCanvasItemsRetrieved);
    connect(p, &PersistenceAPI::loadingCanvasItemRetrieved, this, &CanvasManager::onLoadingCanvasItemRetrieved);
    connect(p, &PersistenceAPI::retrieveCanvasError, this, &CanvasManager::onRetrieveCanvasError);
    // Every write's answer names its request, which finds the write it ends.
    connect(p, &PersistenceAPI::itemCreated, this, &CanvasManager::onItemCreated);
    connect(p, &PersistenceAPI::itemUpdated, this, &CanvasManager::onItemUpdated);
    connect(p, &PersistenceAPI::itemDeleted, this, &CanvasManager::onItemDeleted);
    connect(p, &PersistenceAPI::imageUploaded, this,
            [this](const QByteArray& id, const QString& url, quint64) { onImageUploaded(id, url); });
    connect(p, &PersistenceAPI::imageUploadProgress, this,
            [this](const QByteArray& id, double percent, quint64) { onImageUploadProgress(id, percent); });
    connect(p, &PersistenceAPI::imageUploadFailed, this, &CanvasManager::onImageUploadFailed);
    connect(p, &PersistenceAPI::officeDocumentUploaded, this,
            [this](const QByteArray& id, const QString& url, quint64) { onOfficeDocumentUploaded(id, url); });
    connect(p, &PersistenceAPI::canvasSaved, this, &CanvasManager::onCanvasSaved);
    connect(p, &PersistenceAPI::savingCanvasItemStored, this, &CanvasManager::onSavingCanvasItemStored);
    connect(p, &PersistenceAPI::saveCanvasError, this, &CanvasManager::onSaveCanvasError);
    connect(p, &PersistenceAPI::undoRedoEnabled, this, &CanvasManager::onUndoRedoEnabled);
    // A shape stored twice (a creation sent again): whoever reads both keeps the first record.
    connect(p, &PersistenceAPI::itemStoredTwice, this,
            [this](const QByteArray& canvasId, const QByteArray& boardId, const QUuid& shape, const QByteArray& externalId,
                   qlonglong creationTs) { m_localChanges.settling().heard(shape, { canvasId, boardId }, externalId, creationTs); });
    // Failed writes are kept and tried again rather than forgotten.
    connect(p, &PersistenceAPI::createItemError, this, &CanvasManager::onCreateItemError);
    connect(p, &PersistenceAPI::updateItemError, this, [this](const QByteArray&, quint64 request) { m_localChanges.updateFailed(request); });
    connect(p, &PersistenceAPI::itemGone, this, [this](const QByteArray&, quint64 request) { m_localChanges.itemGone(request); });
    connect(p, &PersistenceAPI::itemBoardGone, this,
            [this](const QByteArray&, quint64 request) { m_localChanges.creationBoardGone(request); });
    connect(p, &PersistenceAPI::deleteItemError, this, [this](const QByteArray&, quint64 request) { m_localChanges.deleteFailed(request); });
    // Undo and redo answer for the visit they were asked in.
    connect(p, &PersistenceAPI::undoActionPerformed, this, [this](quint64 request) { m_lock.answered(request, false, false, true); });
    connect(p, &PersistenceAPI::noUndoCommands, this, [this](quint64 request) { m_lock.answered(request, false, true, true); });
    connect(p, &PersistenceAPI::undoError, this, [this](quint64 request) { m_lock.answered(request, true, false, true); });
    connect(p, &PersistenceAPI::redoActionPerformed, this, [this](quint64 request) { m_lock.answered(request, false, false, false); });
    connect(p, &PersistenceAPI::noRedoCommands, this, [this](quint64 request) { m_lock.answered(request, false, true, false); });
    connect(p, &PersistenceAPI::redoError, this, [this](quint64 request) { m_lock.answered(request, true, false, false); });
}

void CanvasManager::setPictureDownloader(PictureDownloader* downloader)
{
    m_pictureDownloader = downloader;
    if (whiteboard())
        whiteboard()->setPictureDownloader(downloader);
}

void CanvasManager::setRealTimeClient(SocketIOClient* client)
{
    m_room.setClient(client);
}

// ---- properties -------------------------------------------------------------------------------

MoxelAPIRealTimeListener* CanvasManager::ipc() const
{
    return m_room.listener();
}

NavigationPanel* CanvasManager::navigationPanel() const
{
    return m_screen.navigationPanel();
}

WhiteboardCanvas* CanvasManager::whiteboard() const
{
    return m_screen.whiteboard();
}

SharedModel* CanvasManager::sharedModel() const
{
    return m_sessions.current() ? m_sessions.current()->sharedModel() : nullptr;
}

QString CanvasManager::currentCanvasId() const
{
    return QString::fromUtf8(openBoard().first);
}

QString CanvasManager::currentCanvasOwnerId() const
{
    return sharedModel() ? sharedModel()->model()->ownerId() : QString();
}

QString CanvasManager::currentCanvasName() const
{
    return sharedModel() ? sharedModel()->name() : QString();
}

QString CanvasManager::getActiveBoardId()
{
    return QString::fromUtf8(openBoard().second);
}

void CanvasManager::setHasChanges(bool hasChanges)
{
    m_hasChanges = hasChanges;
    emit hasChangesChanged(hasChanges);
}

void CanvasManager::setAuthenticationData(const QByteArray& data)
{
    if (m_persistence)
        m_persistence->setAuthenticationData(data);
    m_authenticationData = data;
}

void CanvasManager::setResourceClientData(const QByteArray& data)
{
    if (m_persistence)
        m_persistence->setResourceClientData(data);
    m_resourceClientData = data;
}

bool CanvasManager::locked() const
{
    return whiteboard() && whiteboard()->actionInProgress();
}

QVariant CanvasManager::connectedHubs() const
{
    return sharedModel() ? sharedModel()->model()->connectedHubs() : QVariant();
}

int CanvasManager::lockHolds(const QByteArray& workspaceId, const QByteArray& boardId) const
{
    return m_lock.holds({ workspaceId, boardId });
}

bool CanvasManager::event(QEvent* event)
{
    if (event->type() == QEvent::User + 1 && whiteboard())
        return QCoreApplication::sendEvent(whiteboard(), event);
    return MoxelAPIListener::event(event);
}

// ---- opening, switching, closing --------------------------------------------------------------

void CanvasManager::join(HubWorkspaceModel* workspace)
{
    HubBoardModel* board = workspace ? workspace->activeBoard() : nullptr;
    if (!board) {
        LOG_WARN << "Impossible to get the first board";
        return;
    }
    board->setIsActive(true);
    if (!currentCanvasId().isEmpty())
        closeCanvas(currentCanvasId());
    emit progressBarStart(true);

    CanvasModel* canvas = CanvasModel::forBoard(*workspace, *board);
    const BoardKey shown { canvas->workspaceId(), canvas->boardId() };
    onCanvasRetrieved(canvas);
    _retrieve(shown);
}

void CanvasManager::join(const QString& workspaceId, const QString& boardId)
{
    if (!currentCanvasId().isEmpty())
        closeCanvas(currentCanvasId());
    emit progressBarStart(true);
    if (!m_persistence || workspaceId.isEmpty()) {
        emit progressBarFail();
        return;
    }
    // The workspace's record first (its name, size, hubs and boards), then the board it names.
    m_joining = BoardKey { workspaceId.toUtf8(), boardId.toUtf8() };
    m_persistence->retrieveCanvas(workspaceId.toUtf8());
}

void CanvasManager::_retrieve(const BoardKey& board)
{
    // A second record of a shape made here, deleted and brought back by an undo while the
    // connection was lost, was announced to no one who settles it: the answers of its boards tell
    // of it (they are not shown; only the answer of the visit on show loads).
    if (std::exchange(m_connectionLost, false)) {
        m_localChanges.deletionsMayBeUndone();
        for (const BoardKey& other : m_localChanges.boardsOfDeletedRecords())
            if (other != board)
                m_loader.request(other, false);
    }
    m_loader.request(board, m_sessions.shows(board));
}

void CanvasManager::_beginSession(const BoardKey& board, CanvasModel* canvas)
{
    connect(canvas, &CanvasModel::connectedHubsChanged, this, &CanvasManager::connectedHubsChanged);
    m_sessions.begin(board, std::make_unique<SharedModel>(m_persistence, canvas), this);
}

void CanvasManager::visitBegins(const BoardSession& session)
{
    m_room.join(session.board());
}

void CanvasManager::visitEnds(const BoardSession& session, bool leaveRoom)
{
    const BoardKey board = session.board();
    // An undo or redo pressed on the board that waited for its writes is not sent once it is left.
    m_lock.dropWaiting();
    // Shapes this hub holds there are let go while the other hubs of the board can still hear it.
    if (whiteboard())
        whiteboard()->letGo();
    if (leaveRoom)
        m_room.leave();
    // Every hold of the board's undo/redo lock goes, whoever took it: nothing waits for it any more.
    m_lock.releaseAll(board);
    m_lock.forgetUploadHolds();
    if (whiteboard())
        while (whiteboard()->actionInProgress())
            whiteboard()->setActionInProgress(false);
    m_localChanges.keepWaitingShapes();
    _endLoad();
    if (whiteboard())
        whiteboard()->removeAllShapes();
}

void CanvasManager::onCanvasRetrieved(CanvasModel* canvas)
{
    if (!canvas) {
        LOG_WARN << "Unable to join to canvas: Not found in DB";
        emit whiteboardCreated(nullptr, nullptr, 3);
        return;
    }
    m_sessions.end(BoardSession::Ending::Left);
    _takeDown();
    WhiteboardCanvas* whiteboard = m_screen.make(QSize(canvas->width(), canvas->height()), m_configuration, m_pictureDownloader);
    connect(whiteboard, &WhiteboardCanvas::actionInProgressChanged, this, &CanvasManager::lockedChanged);
    connect(whiteboard, &WhiteboardCanvas::shapeDeletedElsewhere, this, [this](const QUuid& id) { m_localChanges.deletedElsewhere(id); });
    const bool undoEnabled = canvas->undoEnabled(), redoEnabled = canvas->redoEnabled();
    _beginSession({ canvas->workspaceId(), canvas->boardId() }, canvas);
    _showUndoStatus(undoEnabled, redoEnabled, false);
    startListening();

    emit whiteboardCreated(whiteboard, m_screen.navigationPanel(), 200);
    emit currentCanvasNameChanged(canvas->name());
    emit currentCanvasIdChanged();
    emit connectedHubsChanged();
    setHasChanges(false);
    if (!m_isSaved) {
        m_isSaved = true;
        emit isSavedChanged(true);
    }
}

void CanvasManager::startListening()
{
    if (!whiteboard()) {
        LOG_WARN << "Whiteboard object is null";
        return;
    }
    if (!sharedModel()) {
        LOG_WARN << "Model object is null";
        return;
    }
    m_screen.listen(this);
}

void CanvasManager::changeToActiveBoard(HubWorkspaceModel* workspace)
{
    emit progressBarStart(true);
    if (!whiteboard() || !sharedModel()) {
        join(workspace);
        return;
    }
    HubBoardModel* board = workspace ? workspace->activeBoard() : nullptr;
    if (!board) {
        // The open board stays as it is: there is nothing to switch to.
        LOG_WARN << "Impossible to get the first board";
        emit progressBarCanceled();
        return;
    }
    const BoardKey next { workspace->uuid().toUtf8(), board->uuid().toUtf8() };
    // The workspace's own data (its name, owner, hubs) go on with the next board.
    CanvasModel* canvas = sharedModel()->model()->forAnotherBoard(next.second);
    canvas->setWorkspaceId(next.first);
    m_sessions.end(BoardSession::Ending::Left);
    _beginSession(next, canvas);
    _retrieve(next);
}

void CanvasManager::closeCanvas(const QString& canvasId)
{
    if (canvasId.isEmpty())
        return;
    m_sessions.end(BoardSession::Ending::Left);
    // The board's own requests are stopped once its writes have answered (or wait for a retry).
    m_writes.closeWhenDone(canvasId.toUtf8());
    _takeDown();
    emit currentCanvasIdChanged();
    emit canvasClosed(canvasId);
    setHasChanges(false);
    if (m_isSaved) {
        m_isSaved = false;
        emit isSavedChanged(false);
    }
}

void CanvasManager::removeCanvas()
{
    const QString id = currentCanvasId();
    if (!id.isEmpty())
        m_writes.closeWhenDone(id.toUtf8());
    // Taken down for a lost service connection: the hub stays in the room, and still lets go of
    // what it held.
    m_sessions.end(BoardSession::Ending::TakenDown);
    _takeDown();
}

void CanvasManager::rejoin()
{
    const BoardKey shown = openBoard();
    if (shown.first.isEmpty())
        return;
    m_sessions.end(BoardSession::Ending::TakenDown);
    _takeDown();
    join(QString::fromUtf8(shown.first), QString::fromUtf8(shown.second));
}

void CanvasManager::_takeDown()
{
    m_screen.takeDown(this, [this](WhiteboardCanvas* whiteboard) {
        disconnect(whiteboard, nullptr, this, nullptr);
        emit whiteboardDestroyed(whiteboard, nullptr);
    });
}

int CanvasManager::createWhiteboard(const QString& name)
{
    closeCanvas(currentCanvasId());
    CanvasModel canvas;
    canvas.setWorkspaceId(name.toUtf8());
    canvas.setBoardId(QUuid::createUuid().toString().toUtf8());
    canvas.setName(name);
    canvas.setWidth(3840);
    canvas.setHeight(2160);
    if (m_persistence)
        m_persistence->createCanvas(&canvas);
    return 0;
}

void CanvasManager::onCanvasCreated(CanvasModel* canvas)
{
    if (!canvas)
        return;
    emit canvasCreated(QString::fromUtf8(canvas->workspaceId()));
    canvas->deleteLater();
}

void CanvasManager::onCreateCanvasError(int error)
{
    emit whiteboardCreateError(error);
}

// ---- loading ----------------------------------------------------------------------------------

void CanvasManager::onLoadingCanvasItemsRetrieved(const QByteArray& canvasId, const QByteArray& boardId,
                                                  CanvasItemsMap items, quint64 request)
{
    m_loader.itemsRetrieved(request, { canvasId, boardId }, items);
}

void CanvasManager::_endLoad()
{
    m_loader.stop();
    // What other hubs changed during it was for the board as it loaded: a later load reads the
    // board as it then stands.
    m_remoteChanges.dropHeld();
}

void CanvasManager::_onLoadEnded()
{
    if (!whiteboard())
        return;
    // Changes other hubs made during the load, in the order they came, and the newest undo/redo
    // status the hub server gave meanwhile.
    m_remoteChanges.applyHeld();
    BoardSession* session = m_sessions.current();
    if (!whiteboard() || !session)
        return;
    const std::optional<BoardSession::UndoStatus> status = session->takeHeldStatus();
    _showUndoStatus(status ? status->undoEnabled : whiteboard()->undoEnabled(),
                    status ? status->redoEnabled : whiteboard()->redoEnabled());
    if (!whiteboard())
        return;
    emit progressBarFinished();
    whiteboard()->showAllShapes();
    if (NavigationPanel* panel = m_screen.navigationPanel())
        panel->refreshImage();
    // Reading the answer and making the shapes freed more than the board keeps.
    HeapRelease::releaseFreeMemory();
}

void CanvasManager::onLoadingCanvasItemRetrieved(int remaining, int total)
{
    if (total <= 0)
        return;
    const float value = float(float(total - remaining) * (100.0 / double(float(total)))) * 0.5f;
    emit progressBarUpdate(value);
}

void CanvasManager::onRetrieveCanvasError(const QByteArray& id, int error, quint64 request)
{
    if (m_localChanges.lookUpFailed(request, error))
        return;
    // A board the service no longer holds: what of it waits for a record will find none.
    if (error == 404)
        m_localChanges.boardDeleted(id);
    // A workspace's record that a join by ids waited for.
    if (request == 0 && m_joining && m_joining->first == id) {
        m_joining.reset();
        LOG_WARN << "Workspace" << id << "could not be loaded:" << error;
        emit progressBarFail();
        emit whiteboardCreated(nullptr, nullptr, error);
        return;
    }
    // Only the last request of the visit on show fails its load: an earlier one's error, or one
    // of a visit that ended, changes nothing.
    if (m_sessions.answered(request) != BoardSessions::Fate::Current || !whiteboard()) {
        LOG_INFO << "Load error of board" << id << "dropped: its request no longer counts:" << error;
        return;
    }
    LOG_WARN << "Board" << id << "could not be loaded:" << error;
    // What other hubs changed meanwhile waited for a load that will not come; the hub server's
    // newest undo/redo status is all there is to go by.
    const std::optional<BoardSession::UndoStatus> status = m_sessions.current()->takeHeldStatus();
    _endLoad();
    if (status)
        _showUndoStatus(status->undoEnabled, status->redoEnabled);
    emit progressBarFail();
    emit whiteboardCreated(nullptr, nullptr, error);
}

void CanvasManager::onUndoRedoEnabled(const QByteArray& canvasId, const QByteArray& boardId, bool undoEnabled,
                                      bool redoEnabled, quint64 request)
{
    // Sent just before the items of the answer it belongs to: only the answer that the visit on
    // show loads counts.
    Q_UNUSED(canvasId)
    Q_UNUSED(boardId)
    if (!whiteboard() || m_sessions.fateOf(request) != BoardSessions::Fate::Current)
        return;
    _showUndoStatus(undoEnabled, redoEnabled);
}

void CanvasManager::onUndoRedoStatus(const QString& workspaceId, bool undoEnabled, bool redoEnabled)
{
    if (!whiteboard() || m_sessions.fateOfEvent(workspaceId) != BoardSessions::Fate::Current)
        return;
    if (m_loader.holdsChanges()) {
        m_sessions.current()->holdStatus(undoEnabled, redoEnabled);
        return;
    }
    _showUndoStatus(undoEnabled, redoEnabled);
}

void CanvasManager::_showUndoStatus(bool undoEnabled, bool redoEnabled, bool serviceSaid)
{
    if (!whiteboard())
        return;
    m_lock.showAvailability(undoEnabled, redoEnabled);
    // The service says nothing is left to redo: no undo is under way, and a later record may go.
    if (serviceSaid && !m_loader.isLoading())
        m_localChanges.settling().undoStatusShown(openBoard(), redoEnabled);
}
