#include "canvas/CanvasManager.h"

#include "app/AppConfiguration.h"
#include "app/Logging.h"
#include "canvas/CanvasModel.h"
#include "canvas/DocumentModelPresences.h"
#include "canvas/HubBoardModel.h"
#include "canvas/HubPresence.h"
#include "canvas/HubWorkspaceModel.h"
#include "canvas/MoxelApiListenerImpl.h"
#include "canvas/NavigationPanel.h"
#include "canvas/PersistenceAPI.h"
#include "canvas/PlovantPersintenceAPI.h"
#include "canvas/SharedModel.h"
#include "canvas/SocketIOClient.h"
#include "canvas/SocketIORealTimeListener.h"
#include "canvas/VirtualKeyboardLauncher.h"
#include "network/rest/records/JsonReading.h"
#include "whiteboard/ShapeFactory.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/api/MoxelAPIImpl.h"
#include "whiteboard/items/IShape.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"
#include "whiteboard/shapes/PictureDownloader.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHostAddress>
#include <QMetaType>
#include <QNetworkInterface>
#include <QTimer>
#include <QUrl>

namespace {

using CanvasItemIds = QList<QUuid>;

QByteArray idText(const QUuid& id)
{
    return id.toString().toUtf8();
}

bool isMedia(int type)
{
    return type == MoxelTypes::Image || type == MoxelTypes::OfficeDocument;
}

const QByteArray kDeletionKey = "delete:";

} // namespace

Q_DECLARE_METATYPE(CanvasItemIds)

CanvasManager::CanvasManager(QObject* parent)
    : MoxelAPIListener(parent)
    , m_feedTimer(new QTimer(this))
    , m_loadTimer(new QTimer(this))
    , m_retryTimer(new QTimer(this))
    , m_closeTimer(new QTimer(this))
    , m_keyboardLauncher(new VirtualKeyboardLauncher(this))
{
    connect(m_keyboardLauncher, &VirtualKeyboardLauncher::showRequested, this, &CanvasManager::virtualKeyboardRequested);
    static const bool registered = [] {
        qRegisterMetaType<CanvasItemsMap>("CanvasItemsMap");
        qRegisterMetaType<CanvasItemIds>("CanvasItemIds");
        return true;
    }();
    Q_UNUSED(registered)

    // Items are handed over from the event loop, a batch per turn, so input and painting go on.
    m_feedTimer->setInterval(0);
    connect(m_feedTimer, &QTimer::timeout, this, &CanvasManager::_feedBatch);
    m_loadTimer->setSingleShot(true);
    connect(m_loadTimer, &QTimer::timeout, this, &CanvasManager::_loadDeadline);
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &CanvasManager::_runRetries);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, [this] {
        if (m_writesInFlight > 0)
            LOG_WARN << "Writes still in flight when the board's requests are stopped:" << m_writesInFlight;
        m_closeDeadlinePassed = true;
        _flushCloses();
        m_closeDeadlinePassed = false;
    });
}

CanvasManager::~CanvasManager()
{
    m_destroying = true;
    emit destroying();
    closeCanvas(currentCanvasId());
    m_closeTimer->stop();
    _flushCloses();
    _resetLoad(true);
    if (!m_retries.isEmpty()) {
        LOG_CRITICAL << m_retries.size() << "changes were not stored before the end";
        for (const QByteArray& key : qAsConst(m_retryOrder))
            emit writeFailed(QString::fromUtf8(key));
    }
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
    m_persistence = new PlovantPersintenceAPI();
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
    connect(p, &PersistenceAPI::itemCreated, this, &CanvasManager::onItemCreated);
    connect(p, &PersistenceAPI::itemUpdated, this, &CanvasManager::onItemUpdated);
    connect(p, &PersistenceAPI::itemDeleted, this, &CanvasManager::onItemDeleted);
    connect(p, &PersistenceAPI::imageUploaded, this, &CanvasManager::onImageUploaded);
    connect(p, &PersistenceAPI::imageUploadProgress, this, &CanvasManager::onImageUploadProgress);
    connect(p, &PersistenceAPI::imageUploadFailed, this, &CanvasManager::onImageUploadFailed);
    connect(p, &PersistenceAPI::officeDocumentUploaded, this, &CanvasManager::onOfficeDocumentUploaded);
    connect(p, &PersistenceAPI::canvasSaved, this, &CanvasManager::onCanvasSaved);
    connect(p, &PersistenceAPI::savingCanvasItemStored, this, &CanvasManager::onSavingCanvasItemStored);
    connect(p, &PersistenceAPI::saveCanvasError, this, &CanvasManager::onSaveCanvasError);
    connect(p, &PersistenceAPI::undoRedoEnabled, this, &CanvasManager::onUndoRedoEnabled);
    // Failed writes are kept and tried again rather than forgotten.
    connect(p, &PersistenceAPI::createItemError, this, &CanvasManager::onCreateItemError);
    connect(p, &PersistenceAPI::updateItemError, this, &CanvasManager::onUpdateItemError);
    connect(p, &PersistenceAPI::deleteItemError, this, &CanvasManager::onDeleteItemError);
    // Undo and redo answer for the board they were asked for.
    auto undoAnswered = [this](bool failed, bool nothingLeft, bool isUndo) {
        const BoardKey board = m_undoRequests.isEmpty() ? BoardKey() : m_undoRequests.takeFirst();
        if (board != _openBoard() || !m_whiteboard)
            return;
        if (nothingLeft) {
            if (isUndo)
                m_whiteboard->setUndoEnabled(false);
            else
                m_whiteboard->setRedoEnabled(false);
        }
        if (failed) {
            LOG_WARN << (isUndo ? "Undo" : "Redo") << "failed on board" << board.second;
            emit undoRedoFailed();
        }
    };
    connect(p, &PersistenceAPI::undoActionPerformed, this, [undoAnswered] { undoAnswered(false, false, true); });
    connect(p, &PersistenceAPI::noUndoCommands, this, [undoAnswered] { undoAnswered(false, true, true); });
    connect(p, &PersistenceAPI::undoError, this, [undoAnswered] { undoAnswered(true, false, true); });
    connect(p, &PersistenceAPI::redoActionPerformed, this, [undoAnswered] { undoAnswered(false, false, false); });
    connect(p, &PersistenceAPI::noRedoCommands, this, [undoAnswered] { undoAnswered(false, true, false); });
    connect(p, &PersistenceAPI::redoError, this, [undoAnswered] { undoAnswered(true, false, false); });
}

void CanvasManager::setPictureDownloader(PictureDownloader* downloader)
{
    m_pictureDownloader = downloader;
    if (m_whiteboard)
        m_whiteboard->setPictureDownloader(downloader);
}

void CanvasManager::setRealTimeClient(SocketIOClient* client)
{
    m_realTimeClient = client;
}

void CanvasManager::setRealTimeListener(MoxelAPIRealTimeListener* listener)
{
    m_realTimeListener = listener;
    if (m_realTimeListener && m_whiteboard) {
        m_realTimeListener->setWhiteboardCanvas(m_whiteboard);
        m_whiteboard->setRealTimeListener(m_realTimeListener);
    }
}

// ---- properties -------------------------------------------------------------------------------

MoxelAPIRealTimeListener* CanvasManager::ipc() const
{
    return m_realTimeListener;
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
    return m_holds.value({ workspaceId, boardId });
}

CanvasManager::BoardKey CanvasManager::_openBoard() const
{
    if (!m_sharedModel || !m_sharedModel->model())
        return {};
    return { m_sharedModel->model()->workspaceId(), m_sharedModel->model()->boardId() };
}

QByteArray CanvasManager::_workspaceId() const
{
    return _openBoard().first;
}

QByteArray CanvasManager::_boardId() const
{
    return _openBoard().second;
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

    auto* canvas = new CanvasModel();
    canvas->setWorkspaceId(workspace->uuid().toUtf8());
    canvas->setBoardId(board->uuid().toUtf8());
    canvas->setName(workspace->tittle());
    canvas->setWidth(workspace->width());
    canvas->setHeight(workspace->height());
    canvas->setLastModificationTs(workspace->lastModificationTs());
    canvas->setCreationTs(workspace->creationTs());
    canvas->setDraft(workspace->draft());
    canvas->setOwnerId(workspace->ownerId());
    canvas->setOwnerName(workspace->ownerName());
    canvas->setOwnerUserId(workspace->ownerUserId());
    const PresencesMap presences = workspace->presences();
    for (HubPresence* presence : presences) {
        if (presence)
            canvas->addConnectedHub(DocumentModelPresences(presence->hubId(), presence->hubName()));
    }
    onCanvasRetrieved(canvas);
    _retrieve(canvas->workspaceId(), canvas->boardId());
}

void CanvasManager::join(const QString& workspaceId, const QString& boardId)
{
    if (!currentCanvasId().isEmpty())
        closeCanvas(currentCanvasId());
    emit progressBarStart(true);
    _retrieve(workspaceId.toUtf8(), boardId.toUtf8());
}

void CanvasManager::_retrieve(const QByteArray& workspaceId, const QByteArray& boardId)
{
    if (!m_persistence) {
        LOG_WARN << "CanvasManager" << "No persistence to load board" << boardId << "from";
        return;
    }
    m_requestedLoads.append({ workspaceId, boardId });
    m_persistence->retrieveCanvas(workspaceId, boardId);
}

void CanvasManager::onCanvasRetrieved(CanvasModel* canvas)
{
    if (!canvas) {
        LOG_WARN << "CanvasManager::onCanvasRetrieved" << "Unable to join to canvas: Not found in DB";
        emit whiteboardCreated(nullptr, nullptr, 3);
        return;
    }
    _resetLoad(true);
    if (m_whiteboard) {
        m_whiteboard->removeApiListener(this);
        delete m_whiteboard.data();
    }
    auto* whiteboard = new WhiteboardCanvas();
    m_whiteboard = whiteboard;
    connect(whiteboard, &WhiteboardCanvas::actionInProgressChanged, this, &CanvasManager::lockedChanged);
    whiteboard->setWidth(canvas->width());
    whiteboard->setHeight(canvas->height());
    AppConfiguration& configuration = AppConfiguration::instance();
    whiteboard->setShowResourceMonitor(configuration.resourceMonitor());
    whiteboard->setSmoothFactor(configuration.smoothFactor());
    whiteboard->setSmoothStretchSize(configuration.smoothStretchSize());
    whiteboard->setSmoothBackwardMatch(configuration.smoothBackwardMatch());
    whiteboard->setFingers(quint16(configuration.fingers()));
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

    if (!m_realTimeClient)
        m_realTimeClient = SocketIOClient::instance();
    // The board's live commands go through the room of the same client; the listener outlives
    // the boards.
    if (!m_realTimeListener && m_realTimeClient)
        m_realTimeListener = new SocketIORealTimeListener(m_realTimeClient, this);
    if (m_realTimeListener)
        m_realTimeListener->setWhiteboardCanvas(whiteboard);
    if (m_realTimeClient) {
        m_realTimeClient->setWorkspaceUuid(QString::fromUtf8(canvas->workspaceId()));
        m_realTimeClient->setBoardUuid(QString::fromUtf8(canvas->boardId()));
        m_realTimeClient->connectToRoom();
    }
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
    m_whiteboard->setRealTimeListener(m_realTimeListener);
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
    const BoardKey old = _openBoard();
    // Every hold of the board being left goes, whoever took it: nothing waits for it any more.
    _releaseAllHolds(old);
    m_uploadHolds.clear();
    m_whiteboard->setActionInProgress(false);
    while (m_whiteboard->actionInProgress())
        m_whiteboard->setActionInProgress(false);
    if (m_realTimeClient)
        m_realTimeClient->leaveRoom();
    _resetLoad(true);
    _keepWaitingShapes();
    m_whiteboard->setLoading(true);
    m_whiteboard->removeAllShapes();

    const QByteArray workspaceId = workspace->uuid().toUtf8();
    const QByteArray boardId = board->uuid().toUtf8();
    m_sharedModel->model()->setWorkspaceId(workspaceId);
    m_sharedModel->model()->setBoardId(boardId);
    _retrieve(workspaceId, boardId);
    if (m_realTimeClient) {
        m_realTimeClient->setWorkspaceUuid(QString::fromUtf8(workspaceId));
        m_realTimeClient->setBoardUuid(QString::fromUtf8(boardId));
        m_realTimeClient->connectToRoom();
    }
}

void CanvasManager::closeCanvas(const QString& canvasId)
{
    if (canvasId.isEmpty())
        return;
    if (m_realTimeClient)
        m_realTimeClient->leaveRoom();
    // The board's own requests are stopped once its writes have answered (or wait for a retry).
    _closeWhenWritesDone(canvasId.toUtf8());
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
        _closeWhenWritesDone(id.toUtf8());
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
    _resetLoad(true);
    _releaseAllHolds(_openBoard());
    m_uploadHolds.clear();
    _keepWaitingShapes();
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
        if (m_realTimeListener)
            m_realTimeListener->setWhiteboardCanvas(nullptr);
        whiteboard->removeApiListener(this);
        disconnect(whiteboard, nullptr, this, nullptr);
        emit whiteboardDestroyed(whiteboard, nullptr);
        m_whiteboard = nullptr;
        delete whiteboard;
    }
}

void CanvasManager::_closeWhenWritesDone(const QByteArray& workspaceId)
{
    if (!m_persistence || workspaceId.isEmpty())
        return;
    m_closing.insert(workspaceId);
    if (m_writesInFlight == 0)
        QTimer::singleShot(0, this, &CanvasManager::_flushCloses);
    else if (!m_closeTimer->isActive())
        m_closeTimer->start(m_closeGraceMs);
}

void CanvasManager::_flushCloses()
{
    if (m_closing.isEmpty())
        return;
    // A write sent since (a change that waited for its id) is waited for too, up to the deadline.
    if (m_writesInFlight > 0 && m_closeTimer->isActive())
        return;
    if (m_writesInFlight > 0 && !m_closeDeadlinePassed && !m_destroying) {
        m_closeTimer->start(m_closeGraceMs);
        return;
    }
    m_closeTimer->stop();
    const QSet<QByteArray> closing = m_closing;
    m_closing.clear();
    for (const QByteArray& workspaceId : closing) {
        // A board of that workspace open again meanwhile keeps its requests.
        if (m_persistence && _workspaceId() != workspaceId)
            m_persistence->closeCanvas(workspaceId);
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

void CanvasManager::onLoadingCanvasItemsRetrieved(CanvasItemsMap items)
{
    // Answers come in the order asked; one for a board no longer open is dropped.
    const BoardKey answered = m_requestedLoads.isEmpty() ? BoardKey() : m_requestedLoads.takeFirst();
    if (!m_whiteboard || !m_sharedModel || answered != _openBoard()) {
        if (!m_whiteboard)
            LOG_WARN << "CanvasManager::feedWhiteboardWithRetrivedItems" << "No whiteboard created";
        else
            LOG_INFO << "Items of board" << answered.second << "arrived after it was left";
        for (CanvasItem* item : qAsConst(items))
            delete (item ? item->model() : nullptr);
        return;
    }
    _resetLoad(true);
    const int total = items.size();
    // The load is set up before anyone hears of it: what they do in reply finds it running.
    m_whiteboard->setLoading(true);
    m_loading = true;
    m_loadTotal = total;
    m_loaded = 0;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        if (!it.value() || !it.value()->model())
            continue;
        m_loadQueue.append(it.value());
        m_expected.insert(it.key());
    }
    if (!m_expected.isEmpty()) {
        connect(m_sharedModel, &SharedModel::itemAdded, this, [this](CanvasItem* item) {
            if (item)
                _countLoaded(item->uuid());
        });
        connect(m_sharedModel, &SharedModel::itemDeleted, this, [this](const QUuid& id) { _countLoaded(id); });
        // A picture whose download failed never arrives: its end counts it.
        connect(m_whiteboard, &WhiteboardCanvas::loadImageFinished, this,
                [this](const QByteArray& id) { _countLoaded(QUuid(id)); });
        if (m_loadTimeoutMs > 0)
            m_loadTimer->start(m_loadTimeoutMs);
        m_feedTimer->start();
    }
    QPointer<CanvasManager> alive(this);
    emit boardLoaded();
    if (!alive || !m_loading)
        return;
    emit progressBarItems(1, total);
    if (m_loading && m_expected.isEmpty())
        _finishLoad(false);
}

void CanvasManager::_feedBatch()
{
    if (!m_whiteboard || !m_sharedModel || !m_loading) {
        m_feedTimer->stop();
        return;
    }
    QPointer<WhiteboardCanvas> whiteboard = m_whiteboard;
    int fed = 0;
    while (!m_loadQueue.isEmpty() && fed < loadBatchSize) {
        CanvasItem* item = m_loadQueue.takeFirst();
        ShapeModel* model = item->model();
        const QUuid id = item->uuid();
        ++fed;
        // Already on the board (another hub's announcement came first): that one stands.
        if (m_sharedModel->contains(id) || whiteboard->getShape(id)) {
            delete model;
            _countLoaded(id);
            if (!m_loading)
                return;
            continue;
        }
        // The whiteboard owns the model from here (it reports it to onShapeCreated, which stores
        // a new item over it in the shared model); this item goes with its model. A stored
        // picture is fetched first: it arrives, or its loadImageFinished counts it as done.
        auto* picture = qobject_cast<ImageModel*>(model);
        if (picture && model->type() == MoxelTypes::Image && !picture->url().isEmpty()) {
            whiteboard->addImageByModelWithUrl(picture, false, false);
            if (!whiteboard || !m_loading)
                return;
            continue;
        }
        whiteboard->addShapeFromModel(model, false, false);
        if (!whiteboard || !m_loading)
            return;
        // A shape the whiteboard could not make counts as done: it will never arrive.
        if (m_expected.contains(id) && !m_sharedModel->contains(id)) {
            LOG_WARN << "Item" << id << "could not be shown";
            _countLoaded(id);
            if (!m_loading)
                return;
        }
    }
    if (m_loadQueue.isEmpty())
        m_feedTimer->stop();
}

void CanvasManager::_countLoaded(const QUuid& id)
{
    if (!m_loading || !m_expected.remove(id))
        return;
    ++m_loaded;
    emit progressBarItems(m_loaded, m_loadTotal);
    if (m_expected.isEmpty())
        _finishLoad(false);
}

void CanvasManager::_loadDeadline()
{
    if (!m_loading)
        return;
    // Items already handed to the whiteboard that never arrived are waited for no longer; those
    // still queued are fed all the same.
    QSet<QUuid> queued;
    for (CanvasItem* item : qAsConst(m_loadQueue))
        queued.insert(item->uuid());
    const int missing = (m_expected - queued).size();
    m_expected.intersect(queued);
    if (missing > 0)
        LOG_WARN << "Board" << _boardId() << "load deadline passed with" << missing << "items missing";
    if (m_expected.isEmpty())
        _finishLoad(true);
}

void CanvasManager::_finishLoad(bool timedOut)
{
    if (!m_loading)
        return;
    if (timedOut)
        LOG_WARN << "Board" << _boardId() << "load ended by its deadline";
    _resetLoad(true);
    if (!m_whiteboard)
        return;
    // Changes other hubs made during the load, in the order they came.
    const auto updates = m_remoteUpdates;
    const QStringList deletions = m_remoteDeletions;
    m_remoteUpdates.clear();
    m_remoteDeletions.clear();
    for (const auto& update : updates)
        _applyRemoteUpdate(update.first, update.second.first, update.second.second);
    _deleteRemoteItems(deletions);
    if (!m_whiteboard)
        return;
    emit progressBarFinished();
    m_whiteboard->showAllShapes();
    m_whiteboard->setLoading(false);
    if (m_navigationPanel)
        m_navigationPanel->refreshImage();
}

void CanvasManager::_resetLoad(bool releaseQueued)
{
    m_feedTimer->stop();
    m_loadTimer->stop();
    if (m_sharedModel) {
        disconnect(m_sharedModel, &SharedModel::itemAdded, this, nullptr);
        disconnect(m_sharedModel, &SharedModel::itemDeleted, this, nullptr);
    }
    if (m_whiteboard)
        disconnect(m_whiteboard, &WhiteboardCanvas::loadImageFinished, this, nullptr);
    if (releaseQueued) {
        for (CanvasItem* item : qAsConst(m_loadQueue))
            delete (item ? item->model() : nullptr);
    }
    m_loadQueue.clear();
    m_expected.clear();
    m_loading = false;
}

void CanvasManager::onLoadingCanvasItemRetrieved(int remaining, int total)
{
    if (total <= 0)
        return;
    const float value = float(float(total - remaining) * (100.0 / double(float(total)))) * 0.5f;
    emit progressBarUpdate(value);
}

void CanvasManager::onRetrieveCanvasError(const QByteArray& id, int error)
{
    // Drop the request it answers (the first one of that board).
    BoardKey answered;
    for (int i = 0; i < m_requestedLoads.size(); ++i) {
        if (m_requestedLoads.at(i).second == id) {
            answered = m_requestedLoads.takeAt(i);
            break;
        }
    }
    if (!m_whiteboard || answered != _openBoard()) {
        LOG_INFO << "Load error of board" << id << "no longer open:" << error;
        return;
    }
    LOG_WARN << "Board" << id << "could not be loaded:" << error;
    emit progressBarFail();
    emit whiteboardCreated(nullptr, nullptr, error);
}

void CanvasManager::onUndoRedoEnabled(bool undoEnabled, bool redoEnabled)
{
    // Sent just before the items of the load it belongs to: only the open board's counts.
    if (!m_whiteboard || (!m_requestedLoads.isEmpty() && m_requestedLoads.first() != _openBoard()))
        return;
    m_whiteboard->setUndoEnabled(undoEnabled);
    m_whiteboard->setRedoEnabled(redoEnabled);
}

void CanvasManager::onUndoRedoStatus(const QString& workspaceId, bool undoEnabled, bool redoEnabled)
{
    if (!m_whiteboard || workspaceId.isEmpty() || workspaceId != currentCanvasId())
        return;
    m_whiteboard->setUndoEnabled(undoEnabled);
    m_whiteboard->setRedoEnabled(redoEnabled);
}

// ---- local changes ----------------------------------------------------------------------------

void CanvasManager::onShapeCreated(AddShapeResult result, bool notifyPersistence)
{
    if (!_hasSharedModel("CanvasManager::onShapeCreated"))
        return;
    ShapeModel* model = result.model;
    if (!model)
        return;
    auto* item = new CanvasItem(model);
    if (m_sharedModel->contains(item->uuid())) {
        delete item;
        return;
    }
    if (notifyPersistence && isMedia(model->type()))
        _startUploadHold(model);
    m_sharedModel->addItem(item, notifyPersistence);
    if (notifyPersistence) {
        m_creates.insert(item->id(), _written(item));
        ++m_writesInFlight;
    }
}

CanvasManager::Written CanvasManager::_written(CanvasItem* item) const
{
    Written written;
    written.board = _openBoard();
    written.id = item->uuid();
    if (item->model())
        item->model()->toJson(written.shape);
    return written;
}

void CanvasManager::_keepWaitingShapes()
{
    const BoardKey board = _openBoard();
    if (!m_sharedModel || board.first.isEmpty())
        return;
    CanvasModel* model = m_sharedModel->model();
    for (auto it = m_pendingUpdates.begin(); it != m_pendingUpdates.end(); ++it) {
        if (it.value().board == board && model->item(it.value().id) && model->item(it.value().id)->model())
            model->item(it.value().id)->model()->toJson(it.value().shape);
    }
    for (auto it = m_retries.begin(); it != m_retries.end(); ++it) {
        if (it.value().kind != Retry::Delete && it.value().board == board && model->item(it.value().id)
            && model->item(it.value().id)->model()) {
            QJsonObject shape;
            model->item(it.value().id)->model()->toJson(shape);
            it.value().shape = shape;
        }
    }
}

void CanvasManager::_updateFromKept(const Written& kept, const QByteArray& externalId)
{
    ShapeModel* model = kept.shape.isEmpty() ? nullptr : ShapeFactory::getInstance().create(kept.shape);
    if (!model || !m_persistence) {
        delete model;
        LOG_CRITICAL << "The change of" << kept.id << "is lost: its shape is no longer known";
        emit writeFailed(kept.id.toString());
        return;
    }
    model->setExternalId(externalId);
    {
        CanvasItem item(model);
        item.setParent(nullptr);
        item.setCanvasId(QString::fromUtf8(kept.board.first));
        item.setBoardId(QString::fromUtf8(kept.board.second));
        m_persistence->updateItem(&item);
    }
    delete model;
    m_updates.insert(externalId, kept);
    ++m_writesInFlight;
}

void CanvasManager::_update(CanvasItem* item)
{
    const bool known = m_sharedModel->contains(item->uuid());
    const bool hasExternalId = !item->externalId().isEmpty();
    if (!m_sharedModel->updateItem(item, true)) {
        m_pendingUpdates.insert(QString::fromUtf8(item->id()), { _openBoard(), item->uuid(), QJsonObject() });
        return;
    }
    if (known && hasExternalId) {
        m_updates.insert(item->externalId(), _written(item));
        ++m_writesInFlight;
    }
}

bool CanvasManager::_hasSharedModel(const char* handler) const
{
    if (!m_sharedModel)
        LOG_WARN << handler << "Model is NULL";
    return m_sharedModel != nullptr;
}

// A shape the board holds already: the user's change is written to the service, one applied for
// the service or another hub only replaces the board's copy.
void CanvasManager::_applyShapeChange(ShapeModel* model, bool notifyPersistence)
{
    auto* item = new CanvasItem(model);
    if (notifyPersistence)
        _update(item);
    else
        m_sharedModel->updateItem(item, false);
}

void CanvasManager::onShapeUpdated(UpdateShapeResult result, bool notifyPersistence)
{
    if (!_hasSharedModel("CanvasManager::onShapeUpdated"))
        return;
    if (result.model && m_sharedModel->contains(result.id))
        _applyShapeChange(result.model, notifyPersistence);
}

void CanvasManager::onShapeTransformed(TransformShapeResult result, bool notifyPersistence)
{
    if (!_hasSharedModel("CanvasManager::onShapeTransformed"))
        return;
    if (result.model && m_sharedModel->contains(result.id))
        _applyShapeChange(result.model, notifyPersistence);
}

void CanvasManager::onShapeResized(ResizeShapeResult result, bool notifyPersistence)
{
    if (!_hasSharedModel("CanvasManager::onShapeResized"))
        return;
    if (!result.model)
        return;
    if (!m_sharedModel->contains(result.id)) {
        onShapeCreated({ result.id, result.model }, notifyPersistence);
        return;
    }
    _applyShapeChange(result.model, notifyPersistence);
}

void CanvasManager::onTextShapeChanged(ShapeModel* model, bool notifyPersistence)
{
    if (!_hasSharedModel("CanvasManager::onTextShapeChanged"))
        return;
    if (model && m_sharedModel->contains(QUuid(model->id())))
        _applyShapeChange(model, notifyPersistence);
}

void CanvasManager::onShapeRemoved(RemoveShapeResult result, bool notifyPersistence)
{
    if (!_hasSharedModel("CanvasManager::onShapeRemoved"))
        return;
    if (!m_sharedModel->contains(result.id))
        return;
    const QByteArray externalId = m_sharedModel->model()->item(result.id)->externalId();
    const bool sent = m_sharedModel->removeItem(result.id, notifyPersistence);
    // Only a removal the user made waits for the id: one applied for the service or another hub
    // has nothing to send.
    if (!sent && notifyPersistence)
        m_pendingDeletions.insert(result.id.toString(), _openBoard());
    if (sent && notifyPersistence && !externalId.isEmpty()) {
        m_deletions.insert(externalId, _openBoard());
        ++m_writesInFlight;
    }
}

void CanvasManager::onMultipleShapesRemoved(RemoveShapesResult result, bool notifyPersistence)
{
    if (!_hasSharedModel("CanvasManager::onMultipleShapesRemoved"))
        return;
    if (!notifyPersistence) {
        m_sharedModel->removeItems(result.ids, false);
        return;
    }
    _removeMany(result.ids);
}

void CanvasManager::_removeMany(const QList<QUuid>& ids)
{
    BulkWrite bulk;
    bulk.board = _openBoard();
    for (const QUuid& id : ids) {
        if (!m_sharedModel->contains(id) || bulk.ids.contains(id))
            continue;
        const QByteArray externalId = m_sharedModel->model()->item(id)->externalId();
        if (!externalId.isEmpty()) {
            bulk.ids.append(id);
            bulk.externalIds.append(QString::fromUtf8(externalId));
        }
    }
    const QList<QUuid> heldBack = m_sharedModel->removeItems(ids, true);
    for (const QUuid& id : heldBack)
        m_pendingDeletions.insert(id.toString(), bulk.board);
    if (!bulk.externalIds.isEmpty()) {
        m_bulkDeletions.append(bulk);
        ++m_writesInFlight;
    }
}

void CanvasManager::onMultipleShapesTransformed(TransformShapesResult result, bool notifyPersistence)
{
    if (!_hasSharedModel("CanvasManager::onMultipleShapesTransformed"))
        return;
    QList<CanvasItem*> items;
    for (int i = 0; i < result.ids.size() && i < result.models.size(); ++i) {
        if (result.models.at(i) && m_sharedModel->contains(result.ids.at(i)))
            items.append(new CanvasItem(result.models.at(i)));
    }
    if (!notifyPersistence) {
        m_sharedModel->updateItems(items, false);
        return;
    }
    _updateMany(items);
}

void CanvasManager::_updateMany(const QList<CanvasItem*>& items)
{
    BulkWrite bulk;
    bulk.board = _openBoard();
    for (CanvasItem* item : items) {
        if (!item->externalId().isEmpty() && !bulk.ids.contains(item->uuid())) {
            bulk.ids.append(item->uuid());
            bulk.shapes.append(_written(item).shape);
            bulk.externalIds.append(QString::fromUtf8(item->externalId()));
        }
    }
    const QList<QUuid> heldBack = m_sharedModel->updateItems(items, true);
    for (const QUuid& id : heldBack)
        m_pendingUpdates.insert(id.toString(), { bulk.board, id, QJsonObject() });
    if (!bulk.ids.isEmpty()) {
        m_bulkUpdates.append(bulk);
        ++m_writesInFlight;
    }
}

void CanvasManager::onSelectionUpdated(UpdateSelectionResult)
{
}

void CanvasManager::onCleared()
{
    if (!_hasSharedModel("CanvasManager::onCleared"))
        return;
    m_sharedModel->clear();
}

void CanvasManager::onBackgroundChanged(BackgroundChangedResult)
{
}

// ---- upload holds and the undo/redo lock ------------------------------------------------------

void CanvasManager::_startUploadHold(ShapeModel* model)
{
    const QByteArray id = model->id();
    if (m_uploadHolds.contains(id))
        return;
    m_uploadHolds.insert(id);
    onLockUndoRedo();
    if (m_whiteboard)
        m_whiteboard->setActionInProgress(true);
    model->setCurrentState(MoxelTypes::Persisting);
}

bool CanvasManager::_endUploadHold(const QByteArray& id)
{
    // A hold ends once, by its own item's answer.
    if (!m_uploadHolds.remove(id))
        return false;
    onUnlockUndoRedo();
    if (m_whiteboard)
        m_whiteboard->setActionInProgress(false);
    return true;
}

void CanvasManager::onLockUndoRedo()
{
    const BoardKey board = _openBoard();
    if (board.first.isEmpty()) {
        LOG_WARN << "CanvasManager::onLockUndoRedo" << "No board open";
        return;
    }
    ++m_holds[board];
    if (m_persistence)
        m_persistence->lock(board.first, board.second);
}

void CanvasManager::onUnlockUndoRedo()
{
    const BoardKey board = _openBoard();
    auto found = m_holds.find(board);
    if (found == m_holds.end() || found.value() <= 0) {
        LOG_INFO << "CanvasManager::onUnlockUndoRedo" << "No hold of board" << board.second << "to release";
        return;
    }
    if (--found.value() == 0)
        m_holds.erase(found);
    if (m_persistence)
        m_persistence->unlock(board.first, board.second);
}

void CanvasManager::_releaseAllHolds(const BoardKey& board)
{
    const int holds = m_holds.take(board);
    for (int i = 0; i < holds && m_persistence; ++i)
        m_persistence->unlock(board.first, board.second);
}

void CanvasManager::undo()
{
    if (!m_persistence)
        return;
    m_undoRequests.append(_openBoard());
    m_persistence->undo(_workspaceId(), _boardId());
}

void CanvasManager::redo()
{
    if (!m_persistence)
        return;
    m_undoRequests.append(_openBoard());
    m_persistence->redo(_workspaceId(), _boardId());
}

// ---- persistence replies ----------------------------------------------------------------------

void CanvasManager::_sendExternalId(ShapeModel* model)
{
    if (m_realTimeListener)
        m_realTimeListener->sendExternalId(model->id(), model->externalId());
}

void CanvasManager::onItemCreated(const QByteArray& id, const QByteArray& externalId, qlonglong creationTs)
{
    _writeAnswered(id, true);
    m_creates.remove(id);
    const QString idString = QString::fromUtf8(id);
    // Removed here before the service had stored it: the deletion goes now, to its own board.
    if (m_pendingDeletions.contains(idString)) {
        const BoardKey board = m_pendingDeletions.take(idString);
        m_pendingUpdates.remove(idString);
        if (m_persistence && !externalId.isEmpty()) {
            LOG_INFO << "Deleting" << id << "now that the service has stored it";
            m_persistence->deleteItem(board.first, board.second, externalId);
            m_deletions.insert(externalId, board);
            ++m_writesInFlight;
        }
        return;
    }
    // Changed here before the service had stored it, on a board since left (or emptied for a
    // switch): the kept state goes.
    if (m_pendingUpdates.contains(idString)
        && (m_pendingUpdates.value(idString).board != _openBoard() || !m_whiteboard || !m_whiteboard->getShapeModel(QUuid(id)))) {
        _updateFromKept(m_pendingUpdates.take(idString), externalId);
        return;
    }
    ShapeModel* model = m_whiteboard ? m_whiteboard->getShapeModel(QUuid(id)) : nullptr;
    if (!model)
        return;
    model->setExternalId(externalId);
    model->setCreationDate(double(creationTs));
    model->setModificationDate(creationTs);
    model->setCurrentState(MoxelTypes::Drawed);
    if (IShape* shape = m_whiteboard->getShape(QUuid(id)))
        shape->setExternalId(externalId);
    if (isMedia(model->type())) {
        if (m_realTimeListener) {
            QString url;
            if (auto* picture = qobject_cast<ImageModel*>(model))
                url = picture->url();
            else if (auto* document = qobject_cast<OfficeDocumentModel*>(model))
                url = document->url();
            m_realTimeListener->sendContentAdded(QUuid(id).toString().toUtf8(), QUrl(url), model->position(),
                                                 model->size(), externalId, creationTs);
        }
        _endUploadHold(id);
    }
    _sendExternalId(model);
    // Changed here before the service had stored it: the present state goes now, once.
    if (m_pendingUpdates.remove(idString) && m_sharedModel && m_sharedModel->contains(QUuid(id))) {
        LOG_INFO << "Sending the change of" << id << "now that the service has stored it";
        _update(new CanvasItem(model));
    }
    setHasChanges(true);
}

void CanvasManager::onCreateItemError(const QByteArray& id)
{
    _writeAnswered(QByteArray(), false);
    const Written written = m_creates.take(id);
    ShapeModel* model = m_whiteboard ? m_whiteboard->getShapeModel(QUuid(id)) : nullptr;
    if (model) {
        model->setCurrentState(MoxelTypes::Drawed);
        if (isMedia(model->type())) {
            _endUploadHold(id);
            LOG_WARN << "Document" << id << "could not be stored";
            emit writeFailed(QString::fromUtf8(id));
            return;
        }
    } else {
        _endUploadHold(id);
    }
    if (m_pendingDeletions.remove(QString::fromUtf8(id))) {
        m_pendingUpdates.remove(QString::fromUtf8(id));
        return; // nothing left to store
    }
    if (m_sharedModel && m_sharedModel->contains(QUuid(id)))
        _queueRetry(Retry::Create, QUuid(id), QByteArray(), _openBoard());
    else if (m_retries.contains(id))
        _queueRetry(Retry::Create, QUuid(id), QByteArray(), m_retries.value(id).board);
    else if (!written.shape.isEmpty())
        _queueRetry(Retry::Create, written.id, QByteArray(), written.board, written.shape);
}

void CanvasManager::onItemUpdated(const QByteArray& id, qlonglong lastModificationTs)
{
    if (id.isEmpty()) {
        if (!m_bulkUpdates.isEmpty())
            m_bulkUpdates.removeFirst();
        _writeAnswered(QByteArray(), true);
    } else {
        _writeAnswered(_retryKeyForExternalId(id), true);
        m_updates.remove(id);
    }
    setHasChanges(true);
    if (!m_whiteboard || id.isEmpty())
        return;
    if (IShape* shape = m_whiteboard->findShapeByExternalId(id)) {
        if (ShapeModel* model = shape->model())
            model->setModificationDate(lastModificationTs);
    }
}

void CanvasManager::onUpdateItemError(const QByteArray& id)
{
    _writeAnswered(QByteArray(), false);
    if (id.isEmpty()) {
        if (m_bulkUpdates.isEmpty())
            return;
        const BulkWrite bulk = m_bulkUpdates.takeFirst();
        for (int i = 0; i < bulk.ids.size(); ++i) {
            QJsonObject shape = bulk.shapes.value(i);
            const QByteArray externalId = bulk.externalIds.value(i).toUtf8();
            _queueRetry(Retry::Update, bulk.ids.at(i), externalId, bulk.board, shape);
        }
        return;
    }
    const Written written = m_updates.take(id);
    const QByteArray key = _retryKeyForExternalId(id);
    if (!key.isEmpty()) {
        _queueRetry(Retry::Update, m_retries.value(key).id, id, m_retries.value(key).board, written.shape);
        return;
    }
    if (!written.id.isNull()) {
        _queueRetry(Retry::Update, written.id, id, written.board, written.shape);
        return;
    }
    IShape* shape = m_whiteboard ? m_whiteboard->findShapeByExternalId(id) : nullptr;
    if (!shape) {
        LOG_WARN << "Update of item" << id << "failed; the item is no longer on the board";
        return;
    }
    _queueRetry(Retry::Update, QUuid(shape->id()), id, _openBoard());
}

void CanvasManager::onItemDeleted(const QByteArray& id)
{
    if (id.isEmpty()) {
        if (!m_bulkDeletions.isEmpty())
            m_bulkDeletions.removeFirst();
        _writeAnswered(QByteArray(), true);
    } else {
        _writeAnswered(kDeletionKey + id, true);
        m_deletions.remove(id);
    }
    setHasChanges(true);
}

void CanvasManager::onDeleteItemError(const QByteArray& id)
{
    _writeAnswered(QByteArray(), false);
    if (id.isEmpty()) {
        if (m_bulkDeletions.isEmpty())
            return;
        const BulkWrite bulk = m_bulkDeletions.takeFirst();
        for (const QString& externalId : bulk.externalIds)
            _queueRetry(Retry::Delete, QUuid(), externalId.toUtf8(), bulk.board);
        return;
    }
    const QByteArray key = kDeletionKey + id;
    const BoardKey board = m_retries.contains(key) ? m_retries.value(key).board : m_deletions.value(id, _openBoard());
    m_deletions.remove(id);
    _queueRetry(Retry::Delete, QUuid(), id, board);
}

void CanvasManager::onImageUploadProgress(const QByteArray& id, double percent)
{
    if (ShapeModel* model = m_whiteboard ? m_whiteboard->getShapeModel(QUuid(id)) : nullptr)
        model->setUploadingPercent(percent);
}

void CanvasManager::onImageUploaded(const QByteArray& id, const QString& url)
{
    if (auto* model = qobject_cast<ImageModel*>(m_whiteboard ? m_whiteboard->getShapeModel(QUuid(id)) : nullptr))
        model->setUrl(url);
}

void CanvasManager::onOfficeDocumentUploaded(const QByteArray& id, const QString& url)
{
    if (auto* model = qobject_cast<OfficeDocumentModel*>(m_whiteboard ? m_whiteboard->getShapeModel(QUuid(id)) : nullptr))
        model->setUrl(url);
}

void CanvasManager::cancelUpload(const QByteArray& id)
{
    if (m_persistence)
        m_persistence->cancelUpload(id);
    if (m_whiteboard) {
        if (IShape* shape = m_whiteboard->getShape(QUuid(id))) {
            shape->setCurrentState(MoxelTypes::Drawing);
            m_whiteboard->deleteItem(shape, false);
        }
    }
    m_pendingDeletions.remove(QString::fromUtf8(id));
    m_pendingUpdates.remove(QString::fromUtf8(id));
    m_creates.remove(id);
    _endUploadHold(id);
}

void CanvasManager::onImageUploadFailed(const QByteArray& id)
{
    _writeAnswered(QByteArray(), false);
    LOG_WARN << "Picture" << id << "could not be uploaded";
    cancelUpload(id);
    emit uploadImageFailed();
}

// ---- the retry queue --------------------------------------------------------------------------

QByteArray CanvasManager::_retryKeyForExternalId(const QByteArray& externalId) const
{
    for (auto it = m_retries.cbegin(); it != m_retries.cend(); ++it) {
        if (it.value().kind == Retry::Update && it.value().externalId == externalId)
            return it.key();
    }
    return QByteArray();
}

void CanvasManager::_writeAnswered(const QByteArray& retryKey, bool succeeded)
{
    if (m_writesInFlight > 0)
        --m_writesInFlight;
    if (succeeded) {
        m_currentRetryDelayMs = m_retryDelayMs;
        auto found = m_retries.find(retryKey);
        if (!retryKey.isEmpty() && found != m_retries.end() && found.value().inFlight) {
            const bool before = unsaved();
            m_retries.erase(found);
            m_retryOrder.removeAll(retryKey);
            _setUnsavedFrom(before);
        }
    }
    if (m_writesInFlight == 0 && !m_closing.isEmpty())
        QTimer::singleShot(0, this, &CanvasManager::_flushCloses);
}

void CanvasManager::_queueRetry(Retry::Kind kind, const QUuid& id, const QByteArray& externalId, const BoardKey& board,
                                const QJsonObject& shape)
{
    const QByteArray key = kind == Retry::Delete ? kDeletionKey + externalId : idText(id);
    const bool before = unsaved();
    auto found = m_retries.find(key);
    if (found == m_retries.end()) {
        if (m_retries.size() >= maxRetryEntries) {
            const QByteArray oldest = m_retryOrder.takeFirst();
            m_retries.remove(oldest);
            LOG_CRITICAL << "Too many changes waiting to be stored; giving up" << oldest;
            emit writeFailed(QString::fromUtf8(oldest));
        }
        Retry retry;
        retry.kind = kind;
        found = m_retries.insert(key, retry);
        m_retryOrder.append(key);
    } else if (found.value().kind == Retry::Create && kind == Retry::Update) {
        kind = Retry::Create; // still to be created: the creation carries the change
    }
    Retry& retry = found.value();
    retry.kind = kind;
    retry.id = id;
    if (!externalId.isEmpty())
        retry.externalId = externalId;
    retry.board = board;
    retry.inFlight = false;
    if (!shape.isEmpty())
        retry.shape = shape;
    // The shape as it stands, for a retry after its board has gone from the whiteboard.
    if (kind != Retry::Delete && m_sharedModel && m_sharedModel->contains(id) && board == _openBoard()) {
        if (CanvasItem* item = m_sharedModel->model()->item(id)) {
            if (item->model()) {
                QJsonObject shape;
                item->model()->toJson(shape);
                retry.shape = shape;
            }
        }
    }
    LOG_WARN << "Change" << key << "not stored; trying again in" << m_currentRetryDelayMs << "ms";
    if (!m_retryTimer->isActive()) {
        m_retryTimer->start(m_currentRetryDelayMs);
        m_currentRetryDelayMs = qMin(m_currentRetryDelayMs * 2, maxRetryDelayMs);
    }
    _setUnsavedFrom(before);
}

void CanvasManager::_runRetries()
{
    if (!m_persistence)
        return;
    const bool before = unsaved();
    const QList<QByteArray> order = m_retryOrder;
    for (const QByteArray& key : order) {
        auto found = m_retries.find(key);
        if (found == m_retries.end() || found.value().inFlight)
            continue;
        Retry& retry = found.value();
        if (++retry.attempts > maxRetryAttempts) {
            LOG_CRITICAL << "Change" << key << "could not be stored after" << maxRetryAttempts << "attempts";
            m_retries.erase(found);
            m_retryOrder.removeAll(key);
            emit writeFailed(QString::fromUtf8(key));
            continue;
        }
        retry.inFlight = true;
        ++m_writesInFlight;
        if (retry.kind == Retry::Delete) {
            m_persistence->deleteItem(retry.board.first, retry.board.second, retry.externalId);
            continue;
        }
        // The open board's own item when it still holds the shape, else the kept state.
        CanvasItem* current = retry.board == _openBoard() && m_sharedModel ? m_sharedModel->model()->item(retry.id) : nullptr;
        if (current && current->model()) {
            retry.externalId = current->externalId().isEmpty() ? retry.externalId : current->externalId();
            if (retry.kind == Retry::Create)
                m_persistence->createItem(current);
            else
                m_persistence->updateItem(current);
            continue;
        }
        ShapeModel* model = retry.shape.isEmpty() ? nullptr : ShapeFactory::getInstance().create(retry.shape);
        if (!model) {
            --m_writesInFlight;
            LOG_CRITICAL << "Change" << key << "lost: its shape is no longer known";
            m_retries.erase(found);
            m_retryOrder.removeAll(key);
            emit writeFailed(QString::fromUtf8(key));
            continue;
        }
        model->setExternalId(retry.externalId);
        CanvasItem item(model);
        item.setParent(nullptr);
        item.setCanvasId(QString::fromUtf8(retry.board.first));
        item.setBoardId(QString::fromUtf8(retry.board.second));
        if (retry.kind == Retry::Create)
            m_persistence->createItem(&item);
        else
            m_persistence->updateItem(&item);
        delete model;
    }
    _setUnsavedFrom(before);
}

void CanvasManager::_setUnsavedFrom(bool before)
{
    if (before != unsaved())
        emit unsavedChanged(unsaved());
}

// ---- changes from other hubs ------------------------------------------------------------------

bool CanvasManager::_isForOpenBoard(const QJsonObject& content, const char* change, const QString& itemId) const
{
    const QString board = content.value(QStringLiteral("boardid")).toString();
    if (!board.isEmpty() && board == QString::fromUtf8(_boardId()))
        return true;
    // The hub server announces the items of every board of the workspace.
    LOG_INFO << "Item" << itemId << change << "on board" << board << "dropped: board" << _boardId() << "is open";
    return false;
}

void CanvasManager::_deleteRemoteItems(const QStringList& items)
{
    // Deletions name no board: those of other boards are the ids that this one does not show.
    QStringList absent;
    for (const QString& id : items) {
        if (!m_whiteboard)
            return;
        const QByteArray externalId = id.toUtf8();
        if (!m_whiteboard->findShapeByExternalId(externalId))
            absent.append(id);
        m_whiteboard->deleteItemById(externalId);
    }
    if (!absent.isEmpty())
        LOG_INFO << "Deletion of items" << absent << "dropped: board" << _boardId() << "shows none of them";
}

void CanvasManager::onPersistenceItemCreated(const QString& workspaceId, const QString& itemId, qlonglong creationTs,
                                             const QString& content, const QString& hubName)
{
    Q_UNUSED(hubName)
    if (!m_sharedModel || !m_whiteboard || workspaceId != currentCanvasId())
        return;
    QJsonObject object;
    if (!Plovant::json::objectDocument(content.toUtf8(), Q_FUNC_INFO, &object)) {
        LOG_WARN << Q_FUNC_INFO << "Content received is not a Json";
        return;
    }
    if (!_isForOpenBoard(object, "created", itemId))
        return;
    ShapeModel* model = ShapeFactory::getInstance().create(object);
    if (!model) {
        LOG_WARN << Q_FUNC_INFO << "Impossible to retrieve a CanvasModel";
        return;
    }
    const QString id = QString::fromUtf8(model->id());
    IShape* shape = m_whiteboard->getShape(QUuid(model->id()));
    if (m_pendingDeletions.contains(id)) {
        LOG_WARN << "CanvasManager::onPersistenceItemCreated" << "delete on persistence by previous deletions" << id;
        const BoardKey board = m_pendingDeletions.take(id);
        m_pendingUpdates.remove(id);
        if (m_persistence) {
            m_persistence->deleteItem(board.first, board.second, itemId.toUtf8());
            m_deletions.insert(itemId.toUtf8(), board);
            ++m_writesInFlight;
        }
        delete model;
        return;
    }
    if (m_pendingUpdates.remove(id)) {
        if (shape && shape->model()) {
            LOG_WARN << "CanvasManager::onPersistenceItemCreated" << "Update on persistence by previous updates" << id;
            shape->setExternalId(itemId.toUtf8());
            shape->model()->setExternalId(itemId.toUtf8());
            _update(new CanvasItem(shape->model()));
        }
        delete model;
        return;
    }
    if (shape) {
        shape->setCreationDate(double(creationTs));
        shape->setModificationDate(double(creationTs));
        if (shape->externalId().isEmpty())
            shape->setExternalId(itemId.toUtf8());
        delete model;
        return;
    }
    model->setExternalId(itemId.toUtf8());
    model->setCreationDate(double(creationTs));
    model->setModificationDate(creationTs);
    _addRemoteItem(model);
}

void CanvasManager::_addRemoteItem(ShapeModel* model)
{
    // Shown at once, also during a load; the whiteboard reports it to onShapeCreated unnotified.
    // A stored picture is fetched first, undo and redo locked by the whiteboard meanwhile.
    auto* picture = qobject_cast<ImageModel*>(model);
    if (picture && model->type() == MoxelTypes::Image && !picture->url().isEmpty()) {
        m_whiteboard->addImageByModelWithUrl(picture, false, true);
        return;
    }
    m_whiteboard->addShapeFromModel(model, false, true);
}

void CanvasManager::onPersistenceItemUpdated(const QString& workspaceId, const QString& itemId, qlonglong creationTs,
                                             qlonglong lastModificationTs, const QString& content, const QString& hubName)
{
    Q_UNUSED(creationTs)
    Q_UNUSED(hubName)
    if (!m_sharedModel || !m_whiteboard || workspaceId != currentCanvasId())
        return;
    QJsonObject object;
    if (!Plovant::json::objectDocument(content.toUtf8(), Q_FUNC_INFO, &object)) {
        LOG_WARN << Q_FUNC_INFO << "Content received is not a Json";
        return;
    }
    if (!_isForOpenBoard(object, "updated", itemId))
        return;
    if (m_loading) {
        m_remoteUpdates.append({ itemId, { object, lastModificationTs } });
        return;
    }
    _applyRemoteUpdate(itemId, object, lastModificationTs);
}

void CanvasManager::_applyRemoteUpdate(const QString& itemId, const QJsonObject& content, qint64 lastModificationTs)
{
    if (!m_whiteboard)
        return;
    ShapeModel* model = ShapeFactory::getInstance().create(content);
    if (!model) {
        LOG_WARN << "CanvasManager::onPersistenceItemUpdated" << "Impossible to retrieve a CanvasModel";
        return;
    }
    model->setExternalId(itemId.toUtf8());
    model->setModificationDate(lastModificationTs);
    IShape* shape = m_whiteboard->findShapeByExternalId(itemId.toUtf8());
    if (!shape)
        shape = m_whiteboard->getShape(QUuid(model->id()));
    if (!shape) {
        // Its creation never reached this hub: the item is shown as it now stands.
        _addRemoteItem(model);
        return;
    }
    model->setCreationDate(shape->model() ? shape->model()->creationDate() : 0.0);
    m_whiteboard->engine()->transformShape(QUuid(shape->id()), model, false);
}

void CanvasManager::onPersistenceItemDeleted(const QString& workspaceId, const QStringList& items, const QString& hubName)
{
    Q_UNUSED(hubName)
    if (!m_sharedModel || !m_whiteboard || workspaceId != currentCanvasId())
        return;
    if (m_loading)
        m_remoteDeletions.append(items);
    else
        _deleteRemoteItems(items);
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
    if (m_whiteboard)
        m_whiteboard->endRemoteDrawings();
    if (!m_sharedModel || workspaceId != currentCanvasId())
        return;
    m_sharedModel->model()->removeConnectedHub(DocumentModelPresences(hubId, hubName));
    emit hubLeft(hubName);
}

void CanvasManager::onServiceConnectionError()
{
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
