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
#include <QHostAddress>
#include <QMetaType>
#include <QNetworkInterface>
#include <QUrl>

#include <utility>

namespace {

using CanvasItemIds = QList<QUuid>;

} // namespace

Q_DECLARE_METATYPE(CanvasItemIds)

CanvasManager::CanvasManager(QObject* parent)
    : MoxelAPIListener(parent)
    , m_keyboardLauncher(new VirtualKeyboardLauncher(this))
    , m_room(this)
    , m_inFlight(*this, *this)
    , m_retries(*this, *this, *this, m_inFlight)
    , m_lock(*this, *this, *this)
    , m_loader(*this, *this, *this, *this)
    , m_localChanges(*this, *this, *this, *this, m_room, m_retries, m_inFlight, m_lock)
    , m_remoteChanges(*this, *this, *this, m_loader, m_localChanges)
{
    connect(m_keyboardLauncher, &VirtualKeyboardLauncher::showRequested, this, &CanvasManager::virtualKeyboardRequested);
    static const bool registered = [] {
        qRegisterMetaType<CanvasItemsMap>("CanvasItemsMap");
        qRegisterMetaType<CanvasItemIds>("CanvasItemIds");
        return true;
    }();
    Q_UNUSED(registered)

    connect(&m_retries, &WriteRetryQueue::writeFailed, this, &CanvasManager::writeFailed);
    connect(&m_retries, &WriteRetryQueue::unsavedChanged, this, &CanvasManager::unsavedChanged);
    connect(&m_retries, &WriteRetryQueue::creationGivenUp, this, [this](const QUuid& id) { m_localChanges.creationGivenUp(id); });
    connect(&m_localChanges, &LocalChanges::writeFailed, this, &CanvasManager::writeFailed);
    connect(&m_localChanges, &LocalChanges::overlappingWritesAnswered, this,
            [this](const QByteArray& externalId, qint64 newest) { m_remoteChanges.overlappingWritesAnswered(externalId, newest); });
    connect(&m_localChanges, &LocalChanges::changeStored, this, [this] { setHasChanges(true); });
    connect(&m_loader, &BoardLoader::otherRecordLoaded, this, [this](const QUuid& id, const QByteArray& externalId, qlonglong creationTs) {
        // The record the board's answer holds of a shape shown already (heard with the answer).
        if (m_whiteboard)
            m_localChanges.showServiceRecord(m_whiteboard->getShape(id), externalId, creationTs);
    });
    connect(&m_lock, &UndoRedoLock::undoRedoFailed, this, &CanvasManager::undoRedoFailed);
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
    closeCanvas(currentCanvasId());
    m_inFlight.closeAllNow();
    _endLoad();
    m_retries.giveUpAll();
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
                   qlonglong creationTs) { m_localChanges.recordHeard(shape, { canvasId, boardId }, externalId, creationTs); });
    // Failed writes are kept and tried again rather than forgotten.
    connect(p, &PersistenceAPI::createItemError, this, &CanvasManager::onCreateItemError);
    connect(p, &PersistenceAPI::updateItemError, this, &CanvasManager::onUpdateItemError);
    connect(p, &PersistenceAPI::itemGone, this, [this](const QByteArray&, quint64 request) { m_localChanges.itemGone(request); });
    connect(p, &PersistenceAPI::itemBoardGone, this,
            [this](const QByteArray&, quint64 request) { m_localChanges.creationBoardGone(request); });
    connect(p, &PersistenceAPI::deleteItemError, this, &CanvasManager::onDeleteItemError);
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
    if (m_whiteboard)
        m_whiteboard->setPictureDownloader(downloader);
}

void CanvasManager::setRealTimeClient(SocketIOClient* client)
{
    m_room.setClient(client);
}

void CanvasManager::setRealTimeListener(MoxelAPIRealTimeListener* listener)
{
    m_room.setListener(listener, m_whiteboard);
}

// ---- properties -------------------------------------------------------------------------------

MoxelAPIRealTimeListener* CanvasManager::ipc() const
{
    return m_room.listener();
}

NavigationPanel* CanvasManager::navigationPanel() const
{
    return m_navigationPanel;
}

WhiteboardCanvas* CanvasManager::whiteboard() const
{
    return m_whiteboard;
}

QString CanvasManager::currentCanvasId() const
{
    return m_sharedModel ? m_sharedModel->workspaceId() : QString();
}

QString CanvasManager::currentCanvasOwnerId() const
{
    return m_sharedModel && m_sharedModel->model() ? m_sharedModel->model()->ownerId() : QString();
}

QString CanvasManager::currentCanvasName() const
{
    return m_sharedModel ? m_sharedModel->name() : QString();
}

QString CanvasManager::getActiveBoardId()
{
    return m_sharedModel ? m_sharedModel->boardId() : QString();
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
    return m_whiteboard && m_whiteboard->actionInProgress();
}

QVariant CanvasManager::connectedHubs() const
{
    return m_sharedModel && m_sharedModel->model() ? m_sharedModel->model()->connectedHubs() : QVariant();
}

int CanvasManager::lockHolds(const QByteArray& workspaceId, const QByteArray& boardId) const
{
    return m_lock.holds({ workspaceId, boardId });
}

BoardKey CanvasManager::openBoard() const
{
    if (!m_sharedModel || !m_sharedModel->model())
        return {};
    return { m_sharedModel->model()->workspaceId(), m_sharedModel->model()->boardId() };
}

void CanvasManager::setEraserMode(bool eraserMode)
{
    if (m_whiteboard)
        m_whiteboard->setEraserMode(eraserMode);
}

void CanvasManager::setTouchActions(bool touchActions)
{
    if (m_whiteboard)
        m_whiteboard->setTouchActions(touchActions);
}

void CanvasManager::setTouchMode(bool touchMode)
{
    if (m_whiteboard)
        m_whiteboard->setTouchMode(touchMode);
}

void CanvasManager::enableWhiteboard()
{
    if (m_whiteboard)
        m_whiteboard->setEnabled(true);
}

void CanvasManager::disableWhiteboard()
{
    if (m_whiteboard)
        m_whiteboard->setEnabled(false);
}

bool CanvasManager::event(QEvent* event)
{
    if (event->type() == QEvent::User + 1 && m_whiteboard)
        return QCoreApplication::sendEvent(m_whiteboard, event);
    return MoxelAPIListener::event(event);
}

// ---- opening, switching, closing --------------------------------------------------------------

void CanvasManager::join(HubWorkspaceModel* workspace)
{
    HubBoardModel* board = workspace ? workspace->activeBoard() : nullptr;
    if (!board) {
        LOG_WARN << "CanvasManager::join" << "Impossible to get the first board";
        return;
    }
    board->setIsActive(true);
    if (!currentCanvasId().isEmpty())
        closeCanvas(currentCanvasId());
    emit progressBarStart(true);

    CanvasModel* canvas = CanvasModel::forBoard(*workspace, *board);
    onCanvasRetrieved(canvas);
    _retrieve({ canvas->workspaceId(), canvas->boardId() });
}

void CanvasManager::join(const QString& workspaceId, const QString& boardId)
{
    if (!currentCanvasId().isEmpty())
        closeCanvas(currentCanvasId());
    emit progressBarStart(true);
    _retrieve({ workspaceId.toUtf8(), boardId.toUtf8() });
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
                m_loader.request({ other, 0 });
    }
    const BoardVisit& visit = m_visits.current();
    m_loader.request(visit.board == board ? visit : BoardVisit { board, 0 });
}

void CanvasManager::_endVisit(bool leaveRoom)
{
    // Shapes this hub holds there are let go while the other hubs of the board can still hear it.
    if (m_whiteboard)
        m_whiteboard->letGo();
    if (leaveRoom)
        m_room.leave();
    m_visits.end();
    _endLoad();
}

void CanvasManager::onCanvasRetrieved(CanvasModel* canvas)
{
    if (!canvas) {
        LOG_WARN << "CanvasManager::onCanvasRetrieved" << "Unable to join to canvas: Not found in DB";
        emit whiteboardCreated(nullptr, nullptr, 3);
        return;
    }
    _endVisit(false);
    if (m_whiteboard) {
        m_whiteboard->removeApiListener(this);
        delete m_whiteboard.data();
    }
    auto* whiteboard = new WhiteboardCanvas();
    m_whiteboard = whiteboard;
    connect(whiteboard, &WhiteboardCanvas::actionInProgressChanged, this, &CanvasManager::lockedChanged);
    connect(whiteboard, &WhiteboardCanvas::shapeDeletedElsewhere, this, [this](const QUuid& id) { m_localChanges.deletedElsewhere(id); });
    // Once nothing is left to redo, no undo is under way: settling may delete records again.
    connect(whiteboard, &WhiteboardCanvas::redoEnabledChanged, this, [this] {
        if (m_whiteboard && !m_loader.isLoading())
            m_localChanges.undoStatusShown(openBoard(), m_whiteboard->redoEnabled());
    });
    whiteboard->setWidth(canvas->width());
    whiteboard->setHeight(canvas->height());
    WhiteboardSettings::fromConfiguration(m_configuration).applyTo(*whiteboard);
    whiteboard->setPictureDownloader(m_pictureDownloader);
    whiteboard->setUndoEnabled(canvas->undoEnabled());
    whiteboard->setRedoEnabled(canvas->redoEnabled());

    if (m_sharedModel) {
        disconnect(m_sharedModel, nullptr, this, nullptr);
        delete m_sharedModel;
    }
    m_sharedModel = new SharedModel(m_persistence, canvas);
    connect(canvas, &CanvasModel::connectedHubsChanged, this, &CanvasManager::connectedHubsChanged);

    if (m_navigationPanel) {
        disconnect(m_navigationPanel, nullptr, this, nullptr);
        delete m_navigationPanel.data();
    }
    m_navigationPanel = new NavigationPanel(whiteboard);

    m_room.enter(m_visits.begin({ canvas->workspaceId(), canvas->boardId() }).board, whiteboard);
    startListening();

    emit whiteboardCreated(whiteboard, m_navigationPanel, 200);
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
    if (!m_whiteboard) {
        LOG_WARN << "CanvasManager::startListening" << "Whiteboard object is null";
        return;
    }
    if (!m_sharedModel) {
        LOG_WARN << "CanvasManager::startListening" << "Model object is null";
        return;
    }
    m_whiteboard->setApiListener(this);
    if (m_navigationPanel)
        m_whiteboard->setApiListener(m_navigationPanel->listener());
    m_whiteboard->setRealTimeListener(m_room.listener());
}

void CanvasManager::changeToActiveBoard(HubWorkspaceModel* workspace)
{
    emit progressBarStart(true);
    if (!m_whiteboard || !m_sharedModel) {
        join(workspace);
        return;
    }
    HubBoardModel* board = workspace ? workspace->activeBoard() : nullptr;
    if (!board) {
        // The open board stays as it is: there is nothing to switch to.
        LOG_WARN << "CanvasManager::changeToActiveBoard" << "Impossible to get the first board";
        emit progressBarCanceled();
        return;
    }
    // What the hub holds on the board being left is let go in its room, then the room is left.
    _endVisit(true);
    // Every hold of the board's undo/redo lock goes, whoever took it: nothing waits for it any more.
    m_lock.releaseAll(openBoard());
    m_lock.forgetUploadHolds();
    m_whiteboard->setActionInProgress(false);
    while (m_whiteboard->actionInProgress())
        m_whiteboard->setActionInProgress(false);
    m_localChanges.keepWaitingShapes();
    m_whiteboard->setLoading(true);
    m_whiteboard->removeAllShapes();

    const BoardKey next { workspace->uuid().toUtf8(), board->uuid().toUtf8() };
    m_sharedModel->model()->setWorkspaceId(next.first);
    m_sharedModel->model()->setBoardId(next.second);
    m_visits.begin(next);
    _retrieve(next);
    m_room.join(next);
}

void CanvasManager::closeCanvas(const QString& canvasId)
{
    if (canvasId.isEmpty())
        return;
    _endVisit(true);
    // The board's own requests are stopped once its writes have answered (or wait for a retry).
    m_inFlight.closeWhenDone(canvasId.toUtf8());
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
        m_inFlight.closeWhenDone(id.toUtf8());
    _takeDown();
}

void CanvasManager::rejoin()
{
    const QString id = currentCanvasId();
    if (id.isEmpty())
        return;
    _takeDown();
    join(id, QString());
}

void CanvasManager::_takeDown()
{
    // Closed, the room was left already; taken down otherwise (a lost service connection, a
    // rejoin), the hub stays in the room, and still lets go of what it held.
    _endVisit(false);
    m_lock.releaseAll(openBoard());
    m_lock.forgetUploadHolds();
    m_localChanges.keepWaitingShapes();
    if (m_sharedModel) {
        disconnect(m_sharedModel, nullptr, this, nullptr);
        delete m_sharedModel;
        m_sharedModel = nullptr;
    }
    if (m_navigationPanel) {
        if (m_whiteboard)
            m_whiteboard->removeApiListener(m_navigationPanel->listener());
        disconnect(m_navigationPanel, nullptr, this, nullptr);
        delete m_navigationPanel.data();
        m_navigationPanel = nullptr;
    }
    if (m_whiteboard) {
        WhiteboardCanvas* whiteboard = m_whiteboard;
        whiteboard->setRealTimeListener(nullptr);
        m_room.forgetWhiteboard();
        whiteboard->removeApiListener(this);
        disconnect(whiteboard, nullptr, this, nullptr);
        emit whiteboardDestroyed(whiteboard, nullptr);
        m_whiteboard = nullptr;
        delete whiteboard;
    }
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
    const BoardKey board { canvasId, boardId };
    // A look-up of a creation that may have been stored after its deadline.
    if (m_localChanges.lookUpAnswered(request, board, items))
        return;
    // The answer is the service's word on the board's records, whatever becomes of it.
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        if (it.value() && it.value()->model())
            m_localChanges.recordHeard(it.key(), board, it.value()->externalId(), qlonglong(it.value()->model()->creationDate()));
    m_localChanges.dropErased(board, items);
    m_loader.itemsRetrieved(request, board, items);
}

void CanvasManager::_endLoad()
{
    m_loader.stop();
    m_heldStatus.reset();
    // What other hubs changed during it was for the board as it loaded: a later load reads the
    // board as it then stands.
    m_remoteChanges.dropHeld();
}

void CanvasManager::_onLoadEnded()
{
    if (!m_whiteboard)
        return;
    // Changes other hubs made during the load, in the order they came, and the newest undo/redo
    // status the hub server gave meanwhile.
    m_remoteChanges.applyHeld();
    if (!m_whiteboard)
        return;
    if (const std::optional<HeldStatus> status = std::exchange(m_heldStatus, std::nullopt); status && m_visits.isCurrent(status->visit)) {
        m_whiteboard->setUndoEnabled(status->undoEnabled);
        m_whiteboard->setRedoEnabled(status->redoEnabled);
    }
    m_localChanges.undoStatusShown(openBoard(), m_whiteboard->redoEnabled());
    if (!m_whiteboard)
        return;
    emit progressBarFinished();
    m_whiteboard->showAllShapes();
    m_whiteboard->setLoading(false);
    if (m_navigationPanel)
        m_navigationPanel->refreshImage();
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
    if (m_localChanges.lookUpFailed(request))
        return;
    // Only the last request of the visit on show fails its load: an earlier one's error, or one
    // of a visit that ended, changes nothing.
    if (!m_loader.failed(request) || !m_whiteboard) {
        LOG_INFO << "Load error of board" << id << "dropped: its request no longer counts:" << error;
        return;
    }
    LOG_WARN << "Board" << id << "could not be loaded:" << error;
    // What other hubs changed meanwhile waited for a load that will not come; the hub server's
    // newest undo/redo status is all there is to go by.
    m_remoteChanges.dropHeld();
    if (const std::optional<HeldStatus> status = std::exchange(m_heldStatus, std::nullopt); status && m_visits.isCurrent(status->visit)) {
        m_whiteboard->setUndoEnabled(status->undoEnabled);
        m_whiteboard->setRedoEnabled(status->redoEnabled);
    }
    emit progressBarFail();
    emit whiteboardCreated(nullptr, nullptr, error);
}

void CanvasManager::onUndoRedoEnabled(const QByteArray& canvasId, const QByteArray& boardId, bool undoEnabled,
                                      bool redoEnabled, quint64 request)
{
    // Sent just before the items of the answer it belongs to: only the answer that the visit on
    // show loads counts.
    if (!m_whiteboard || !m_loader.isCurrent(request) || BoardKey { canvasId, boardId } != openBoard())
        return;
    m_whiteboard->setUndoEnabled(undoEnabled);
    m_whiteboard->setRedoEnabled(redoEnabled);
}

void CanvasManager::onUndoRedoStatus(const QString& workspaceId, bool undoEnabled, bool redoEnabled)
{
    if (!m_whiteboard || workspaceId.isEmpty() || workspaceId != currentCanvasId())
        return;
    if (m_loader.holdsChanges()) {
        m_heldStatus = HeldStatus { m_visits.current(), undoEnabled, redoEnabled };
        return;
    }
    m_whiteboard->setUndoEnabled(undoEnabled);
    m_whiteboard->setRedoEnabled(redoEnabled);
}

// ---- local changes ----------------------------------------------------------------------------

bool CanvasManager::_hasSharedModel(const char* handler) const
{
    if (!m_sharedModel)
        LOG_WARN << handler << "Model is NULL";
    return m_sharedModel != nullptr;
}

void CanvasManager::onShapeCreated(AddShapeResult result, bool notifyPersistence)
{
    if (_hasSharedModel("CanvasManager::onShapeCreated"))
        m_localChanges.created(result.model, notifyPersistence);
}

void CanvasManager::onShapeUpdated(UpdateShapeResult result, bool notifyPersistence)
{
    if (_hasSharedModel("CanvasManager::onShapeUpdated"))
        m_localChanges.changed(result.id, result.model, notifyPersistence);
}

void CanvasManager::onShapeTransformed(TransformShapeResult result, bool notifyPersistence)
{
    if (_hasSharedModel("CanvasManager::onShapeTransformed"))
        m_localChanges.changed(result.id, result.model, notifyPersistence);
}

void CanvasManager::onShapeResized(ResizeShapeResult result, bool notifyPersistence)
{
    if (_hasSharedModel("CanvasManager::onShapeResized"))
        m_localChanges.resized(result.id, result.model, notifyPersistence);
}

void CanvasManager::onTextShapeChanged(ShapeModel* model, bool notifyPersistence)
{
    if (_hasSharedModel("CanvasManager::onTextShapeChanged") && model)
        m_localChanges.changed(QUuid(model->id()), model, notifyPersistence);
}

void CanvasManager::onShapeRemoved(RemoveShapeResult result, bool notifyPersistence)
{
    if (_hasSharedModel("CanvasManager::onShapeRemoved"))
        m_localChanges.removed(result.id, notifyPersistence);
}

void CanvasManager::onMultipleShapesRemoved(RemoveShapesResult result, bool notifyPersistence)
{
    if (_hasSharedModel("CanvasManager::onMultipleShapesRemoved"))
        m_localChanges.removedMany(result.ids, notifyPersistence);
}

void CanvasManager::onMultipleShapesTransformed(TransformShapesResult result, bool notifyPersistence)
{
    if (_hasSharedModel("CanvasManager::onMultipleShapesTransformed"))
        m_localChanges.transformedMany(result.ids, result.models, notifyPersistence);
}

void CanvasManager::onSelectionUpdated(UpdateSelectionResult)
{
}

void CanvasManager::onCleared()
{
    if (_hasSharedModel("CanvasManager::onCleared"))
        m_sharedModel->clear();
}

void CanvasManager::onBackgroundChanged(BackgroundChangedResult)
{
}

// ---- the undo/redo lock -----------------------------------------------------------------------

void CanvasManager::onLockUndoRedo()
{
    m_lock.lock();
}

void CanvasManager::onUnlockUndoRedo()
{
    m_lock.unlock();
}

void CanvasManager::undo()
{
    m_lock.undo();
}

void CanvasManager::redo()
{
    m_lock.redo();
}

// ---- persistence replies ----------------------------------------------------------------------

void CanvasManager::onItemCreated(const QByteArray& id, const QByteArray& externalId, qlonglong creationTs, quint64 request)
{
    Q_UNUSED(id)
    m_localChanges.itemCreated(request, externalId, creationTs);
}

void CanvasManager::onCreateItemError(const QByteArray& id, quint64 request)
{
    Q_UNUSED(id)
    m_localChanges.createFailed(request);
}

void CanvasManager::onItemUpdated(const QByteArray& id, qlonglong lastModificationTs, quint64 request)
{
    Q_UNUSED(id)
    m_localChanges.itemUpdated(request, lastModificationTs);
}

void CanvasManager::onUpdateItemError(const QByteArray& id, quint64 request)
{
    Q_UNUSED(id)
    m_localChanges.updateFailed(request);
}

void CanvasManager::onItemDeleted(const QByteArray& id, quint64 request)
{
    Q_UNUSED(id)
    m_localChanges.itemDeleted(request);
}

void CanvasManager::onDeleteItemError(const QByteArray& id, quint64 request)
{
    Q_UNUSED(id)
    m_localChanges.deleteFailed(request);
}

void CanvasManager::onImageUploadProgress(const QByteArray& id, double percent)
{
    m_localChanges.uploadProgress(id, percent);
}

void CanvasManager::onImageUploaded(const QByteArray& id, const QString& url)
{
    m_localChanges.pictureUploaded(id, url);
}

void CanvasManager::onOfficeDocumentUploaded(const QByteArray& id, const QString& url)
{
    m_localChanges.documentUploaded(id, url);
}

void CanvasManager::cancelUpload(const QByteArray& id)
{
    m_localChanges.cancelUpload(id);
}

void CanvasManager::onImageUploadFailed(const QByteArray& id, quint64 request)
{
    m_localChanges.uploadFailed(request, id);
    emit uploadImageFailed();
}

// ---- changes from other hubs ------------------------------------------------------------------

void CanvasManager::onPersistenceItemCreated(const QString& workspaceId, const QString& itemId, qlonglong creationTs,
                                             const QString& content, const QString& hubName)
{
    Q_UNUSED(hubName)
    m_remoteChanges.itemCreated(workspaceId, itemId, creationTs, content);
}

void CanvasManager::onPersistenceItemUpdated(const QString& workspaceId, const QString& itemId, qlonglong creationTs,
                                             qlonglong lastModificationTs, const QString& content, const QString& hubName)
{
    Q_UNUSED(creationTs)
    Q_UNUSED(hubName)
    m_remoteChanges.itemUpdated(workspaceId, itemId, lastModificationTs, content);
}

void CanvasManager::onPersistenceItemDeleted(const QString& workspaceId, const QStringList& items, const QString& hubName)
{
    Q_UNUSED(hubName)
    m_remoteChanges.itemsDeleted(workspaceId, items);
}

// ---- workspace and hub events -----------------------------------------------------------------

void CanvasManager::onWorkspaceNameChanged(const QString& workspaceId, const QString& title)
{
    if (!m_sharedModel || workspaceId != currentCanvasId())
        return;
    m_sharedModel->model()->setName(title);
    emit currentCanvasNameChanged(currentCanvasName());
}

void CanvasManager::onWorkspaceSaved(const QString& workspaceId)
{
    if (!m_sharedModel || workspaceId != currentCanvasId())
        return;
    m_sharedModel->model()->setDraft(false);
    emit workspaceSaved();
}

void CanvasManager::onWorkspaceDeleted(const QString& workspaceId)
{
    if (!m_sharedModel || workspaceId != currentCanvasId())
        return;
    emit workspaceDeleted();
}

void CanvasManager::onHubJoined(const QString& workspaceId, const QString& hubId, const QString& hubName)
{
    if (!m_sharedModel || workspaceId != currentCanvasId())
        return;
    m_sharedModel->model()->addConnectedHub(DocumentModelPresences(hubId, hubName));
    emit hubJoined(hubName);
}

void CanvasManager::onHubLeft(const QString& workspaceId, const QString& hubId, const QString& hubName)
{
    // Whatever the workspace: a hub that leaves with a drawing unfinished never ends it, and it is
    // this hub's to store, once. Other hubs' drawings go on (they store their own).
    if (m_whiteboard)
        m_whiteboard->endRemoteDrawingsOf(hubId);
    if (!m_sharedModel || workspaceId != currentCanvasId())
        return;
    m_sharedModel->model()->removeConnectedHub(DocumentModelPresences(hubId, hubName));
    emit hubLeft(hubName);
}

void CanvasManager::onServiceConnectionError()
{
    m_connectionLost = true;
    removeCanvas();
}

// ---- saving and small services ----------------------------------------------------------------

void CanvasManager::saveCurrentCanvas(HubWorkspaceModel* workspaceModel, const QString& filePath)
{
    emit progressBarStart(false);
    if (!m_sharedModel) {
        emit progressBarCanceled();
        return;
    }
    if (!filePath.isEmpty()) {
        QString path = filePath;
        if (!path.endsWith(QLatin1String(".mws")))
            path += QLatin1String(".mws");
        const QUrl url(path);
        m_sharedModel->model()->setFilePath(url.toLocalFile());
        m_sharedModel->model()->setName(url.fileName(QUrl::FullyDecoded));
    }
    if (m_persistence)
        m_persistence->saveCanvas(m_sharedModel->model(), workspaceModel);
    // Every change is stored as it is made: the save is answered now, as saved unless a change
    // is still waiting to be stored.
    if (unsaved())
        emit progressBarFail();
    else if (m_sharedModel)
        onCanvasSaved(m_sharedModel->model()->workspaceId());
}

void CanvasManager::saveCurrentBoard(HubBoardModel* board)
{
    emit progressBarStart(false);
    if (!m_sharedModel) {
        emit progressBarCanceled();
        return;
    }
    if (m_persistence)
        m_persistence->saveBoard(m_sharedModel->model(), board);
    if (unsaved())
        emit progressBarFail();
    else if (m_sharedModel)
        onBoardSaved(currentCanvasId(), getActiveBoardId());
}

void CanvasManager::onCanvasSaved(const QByteArray& id)
{
    if (QString::fromUtf8(id) == currentCanvasId())
        emit currentCanvasNameChanged(currentCanvasName());
    setHasChanges(false);
    if (!m_isSaved) {
        m_isSaved = true;
        emit isSavedChanged(true);
    }
    emit progressBarFinished();
    emit canvasSaved(QString::fromUtf8(id));
}

void CanvasManager::onSavingCanvasItemStored(int remaining, int total)
{
    if (total <= 0)
        return;
    emit progressBarUpdate(float(100.0 / double(float(total)) * double(total - remaining)));
    emit progressBarItems(total - remaining, total);
}

void CanvasManager::onSaveCanvasError(const QByteArray&)
{
    emit progressBarFail();
}

void CanvasManager::onBoardSaved(const QString&, const QString&)
{
    emit progressBarFinished();
}

bool CanvasManager::isDraft()
{
    return m_sharedModel && m_sharedModel->model()->isDraft();
}

QVariant CanvasManager::hubConnectedExcludeHubId(const QString& hubId)
{
    return m_sharedModel ? m_sharedModel->model()->hubConnectedExcludeHubId(hubId) : QVariant();
}

void CanvasManager::changeHubName(const QString& hubId, const QString& hubName)
{
    if (m_sharedModel)
        m_sharedModel->model()->changeHubName(hubId, hubName);
}

void CanvasManager::showVirtualKeyboard()
{
    m_keyboardLauncher->show();
}

QStringList CanvasManager::allIpAddresses()
{
    QStringList addresses;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress& address : all) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress(QHostAddress::LocalHost))
            addresses.append(address.toString());
    }
    return addresses;
}
