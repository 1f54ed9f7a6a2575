#pragma once

#include "canvas/CanvasItem.h"
#include "whiteboard/api/MoxelAPIListener.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>


class CanvasModel;
class HubBoardModel;
class HubWorkspaceModel;
class MoxelAPIRealTimeListener;
class NavigationPanel;
class PictureDownloader;
class PersistenceAPI;
class QTimer;
class SharedModel;
class VirtualKeyboardLauncher;
class SocketIOClient;
class WhiteboardCanvas;

// Owner of the board the hub has open: its whiteboard, its shared model over the persistence, its
// room on the real-time channel and its thumbnail panel. Loads the board's items into the
// whiteboard, stores every local change through the shared model, applies the changes other hubs
// announce, and keeps the board's undo/redo lock. GUI thread only.
//
// Nothing is lost silently: a write the service refuses stays in a bounded retry queue and the
// board reports "not saved" (unsaved) until it has gone through or the board is left. A load
// feeds its items from the event loop in batches, never from a nested loop, and ends when every
// expected item is on the board, or at its deadline.
//
// The board's live-command listener is made over the room client with the first board, unless one
// is handed in with setRealTimeListener.
class CanvasManager : public MoxelAPIListener
{
    Q_OBJECT
    Q_PROPERTY(QString currentCanvasId READ currentCanvasId NOTIFY currentCanvasIdChanged)
    Q_PROPERTY(QString currentCanvasOwnerId READ currentCanvasOwnerId)
    Q_PROPERTY(QString currentCanvasName READ currentCanvasName NOTIFY currentCanvasNameChanged)
    Q_PROPERTY(bool hasChanges READ hasChanges WRITE setHasChanges NOTIFY hasChangesChanged)
    Q_PROPERTY(bool isSaved READ isSaved NOTIFY isSavedChanged)
    Q_PROPERTY(QByteArray authenticationData READ authenticationData WRITE setAuthenticationData)
    Q_PROPERTY(QByteArray resourceClientData READ resourceClientData WRITE setResourceClientData)
    Q_PROPERTY(bool locked READ locked NOTIFY lockedChanged)
    Q_PROPERTY(QVariant connectedHubs READ connectedHubs NOTIFY connectedHubsChanged)
    Q_PROPERTY(bool unsaved READ unsaved NOTIFY unsavedChanged)

public:
    // Items handed to the whiteboard per turn of the event loop while a board loads.
    static constexpr int loadBatchSize = 400;
    static constexpr int defaultLoadTimeoutMs = 60000;
    // A refused write is tried again after retryDelayMs, doubling up to maxRetryDelayMs.
    static constexpr int defaultRetryDelayMs = 2000;
    static constexpr int maxRetryDelayMs = 60000;
    // Writes kept for a retry; beyond that the oldest is given up (reported by writeFailed).
    static constexpr int maxRetryEntries = 20000;
    // Attempts of one write before it is given up (reported by writeFailed).
    static constexpr int maxRetryAttempts = 10;
    // The longest a closed board's writes in flight may hold back the stop of its requests.
    static constexpr int defaultCloseGraceMs = 15000;

    explicit CanvasManager(QObject* parent = nullptr);
    ~CanvasManager() override;

    // The persistence stays the caller's.
    void setPersistence(PersistenceAPI* persistence);
    PersistenceAPI* persistence() const { return m_persistence; }
    // The real-time room client (by default the program's SocketIOClient::instance()).
    void setRealTimeClient(SocketIOClient* client);
    // The board's live-command codec (the caller's); it is pointed at each new whiteboard and told
    // the external ids the service gives.
    void setRealTimeListener(MoxelAPIRealTimeListener* listener);
    // Fetches the stored pictures of each board's whiteboard (not owned).
    void setPictureDownloader(PictureDownloader* downloader);
    void setLoadTimeout(int ms) { m_loadTimeoutMs = ms; }
    void setRetryDelay(int ms) { m_retryDelayMs = m_currentRetryDelayMs = ms; }
    void setCloseGrace(int ms) { m_closeGraceMs = ms; }

    QString currentCanvasId() const;
    QString currentCanvasOwnerId() const;
    QString currentCanvasName() const;
    bool hasChanges() const { return m_hasChanges; }
    void setHasChanges(bool hasChanges);
    bool isSaved() const { return m_isSaved; }
    QByteArray authenticationData() const { return m_authenticationData; }
    void setAuthenticationData(const QByteArray& data);
    QByteArray resourceClientData() const { return m_resourceClientData; }
    void setResourceClientData(const QByteArray& data);
    bool locked() const;
    QVariant connectedHubs() const;
    bool unsaved() const { return !m_retries.isEmpty(); }

    WhiteboardCanvas* whiteboard() const;
    SharedModel* sharedModel() const { return m_sharedModel; }
    NavigationPanel* navigationPanel() const;
    bool isLoadingBoard() const { return m_loading; }
    // Holds of the undo/redo lock this manager keeps on a board.
    int lockHolds(const QByteArray& workspaceId, const QByteArray& boardId) const;
    int pendingUpdateCount() const { return m_pendingUpdates.size(); }
    int pendingDeletionCount() const { return m_pendingDeletions.size(); }
    int retryCount() const { return m_retries.size(); }

    Q_INVOKABLE QVariant hubConnectedExcludeHubId(const QString& hubId);
    Q_INVOKABLE void changeHubName(const QString& hubId, const QString& hubName);
    Q_INVOKABLE bool isDraft();
    Q_INVOKABLE void showVirtualKeyboard();
    Q_INVOKABLE void startPersistence();
    Q_INVOKABLE bool isThereCanvas() { return !currentCanvasId().isEmpty(); }
    Q_INVOKABLE int createWhiteboard(const QString& name);
    Q_INVOKABLE void join(const QString& workspaceId, const QString& boardId = QString());
    Q_INVOKABLE void join(HubWorkspaceModel* workspace);
    Q_INVOKABLE void rejoin();
    Q_INVOKABLE void closeCanvas(const QString& canvasId = QString());
    Q_INVOKABLE void saveCurrentCanvas(HubWorkspaceModel* workspaceModel, const QString& filePath = QString());
    Q_INVOKABLE void saveCurrentBoard(HubBoardModel* board);
    Q_INVOKABLE void removeCanvas();
    Q_INVOKABLE MoxelAPIRealTimeListener* ipc() const;
    Q_INVOKABLE void enableWhiteboard();
    Q_INVOKABLE void disableWhiteboard();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void cancelUpload(const QByteArray& id);
    Q_INVOKABLE QStringList allIpAddresses();
    Q_INVOKABLE void changeToActiveBoard(HubWorkspaceModel* workspace);
    Q_INVOKABLE QString getActiveBoardId();

signals:
    void currentCanvasNameChanged(QString name);
    void currentCanvasIdChanged();
    void hasChangesChanged(bool hasChanges);
    void isSavedChanged(bool isSaved);
    void canvasSaved(QString id);
    void whiteboardCreated(WhiteboardCanvas* whiteboard, NavigationPanel* navigationPanel, int errorCode);
    void whiteboardCreateError(int errorCode);
    void whiteboardDestroyed(WhiteboardCanvas* whiteboard, NavigationPanel* navigationPanel);
    void canvasClosed(QString id);
    void canvasCreated(QString id);
    void destroying();
    void boardLoaded();
    void connectedHubsChanged();
    void uploadImageFailed();
    void progressBarStart(bool type);
    void progressBarUpdate(float value);
    void progressBarCanceled();
    void progressBarFail();
    void progressBarFinished();
    void progressBarItems(int loaded, int total);
    void workspaceSaved();
    void workspaceDeleted();
    void hubJoined(QString hubName);
    void hubLeft(QString hubName);
    void lockedChanged();
    // Whether some change of the open board has not reached the service yet.
    void unsavedChanged(bool unsaved);
    // A change that could not be stored and is given up (item id, or the external id of a
    // deletion); also every queued change of a board left before it went through.
    void writeFailed(QString id);
    // The service could not perform an undo or redo (not "nothing to undo").
    void undoRedoFailed();
    // The on-screen keyboard was asked for: the main window slides its keyboard panel in.
    void virtualKeyboardRequested();

public slots:
    void onShapeCreated(AddShapeResult result, bool notifyPersistence) override;
    void onShapeUpdated(UpdateShapeResult result, bool notifyPersistence) override;
    void onShapeRemoved(RemoveShapeResult result, bool notifyPersistence) override;
    void onMultipleShapesRemoved(RemoveShapesResult result, bool notifyPersistence) override;
    void onShapeTransformed(TransformShapeResult result, bool notifyPersistence) override;
    void onMultipleShapesTransformed(TransformShapesResult result, bool notifyPersistence) override;
    void onShapeResized(ResizeShapeResult result, bool notifyPersistence) override;
    void onSelectionUpdated(UpdateSelectionResult result) override;
    void onCleared() override;
    void onBackgroundChanged(BackgroundChangedResult result) override;
    void onTextShapeChanged(ShapeModel* model, bool notifyPersistence) override;
    void onLockUndoRedo() override;
    void onUnlockUndoRedo() override;

    void onCanvasRetrieved(CanvasModel* canvas);
    void onWorkspaceNameChanged(const QString& workspaceId, const QString& title);
    void onWorkspaceSaved(const QString& workspaceId);
    void onWorkspaceDeleted(const QString& workspaceId);
    void onHubJoined(const QString& workspaceId, const QString& hubId, const QString& hubName);
    void onHubLeft(const QString& workspaceId, const QString& hubId, const QString& hubName);
    void onPersistenceItemCreated(const QString& workspaceId, const QString& itemId, qlonglong creationTs,
                                  const QString& content, const QString& hubName);
    void onPersistenceItemUpdated(const QString& workspaceId, const QString& itemId, qlonglong creationTs,
                                  qlonglong lastModificationTs, const QString& content, const QString& hubName);
    void onPersistenceItemDeleted(const QString& workspaceId, const QStringList& items, const QString& hubName);
    // The hub server's undo/redo availability of a workspace.
    void onUndoRedoStatus(const QString& workspaceId, bool undoEnabled, bool redoEnabled);
    void onServiceConnectionError();
    void onLoadingCanvasItemsRetrieved(CanvasItemsMap items);
    void onUndoRedoEnabled(bool undoEnabled, bool redoEnabled);
    void onLoadingCanvasItemRetrieved(int remaining, int total);
    void onRetrieveCanvasError(const QByteArray& id, int error);
    void onItemCreated(const QByteArray& id, const QByteArray& externalId, qlonglong creationTs);
    void onCreateItemError(const QByteArray& id);
    void onItemUpdated(const QByteArray& id, qlonglong lastModificationTs);
    void onUpdateItemError(const QByteArray& id);
    void onItemDeleted(const QByteArray& id);
    void onDeleteItemError(const QByteArray& id);
    void onImageUploaded(const QByteArray& id, const QString& url);
    void onImageUploadProgress(const QByteArray& id, double percent);
    void onImageUploadFailed(const QByteArray& id);
    void onOfficeDocumentUploaded(const QByteArray& id, const QString& url);
    void onCanvasCreated(CanvasModel* canvas);
    void onCreateCanvasError(int error);
    void onCanvasSaved(const QByteArray& id);
    void onSavingCanvasItemStored(int remaining, int total);
    void onSaveCanvasError(const QByteArray& id);
    void onBoardSaved(const QString& workspaceId, const QString& boardId);
    // Driven by the program's native event filter (by name); nothing without a whiteboard.
    void setEraserMode(bool eraserMode);
    void setTouchActions(bool touchActions);
    void setTouchMode(bool touchMode);

protected:
    bool event(QEvent* event) override;

private:
    using BoardKey = QPair<QByteArray, QByteArray>;

    // A write waiting for another attempt.
    struct Retry
    {
        enum Kind { Create, Update, Delete };
        Kind kind = Update;
        QUuid id;               // the shape (none for a deletion)
        QByteArray externalId;  // once the service has given one
        BoardKey board;
        QJsonObject shape;      // the shape as it was last seen, when the board no longer holds it
        int attempts = 0;
        bool inFlight = false;
    };

    // A shape as it was written: enough to write it again once its board has gone.
    struct Written
    {
        BoardKey board;
        QUuid id;
        QJsonObject shape;
    };

    // A batch write in flight: which shapes it carried (its answer names none).
    struct BulkWrite
    {
        BoardKey board;
        QList<QUuid> ids;
        QList<QJsonObject> shapes;
        QStringList externalIds;
    };

    void connectPersistence();
    void startListening();
    BoardKey _openBoard() const;
    QByteArray _workspaceId() const;
    QByteArray _boardId() const;
    // The whole board taken down: model, panel, whiteboard; the load and the holds ended.
    void _takeDown();
    void _retrieve(const QByteArray& workspaceId, const QByteArray& boardId);
    void _resetLoad(bool releaseQueued);
    void _feedBatch();
    void _countLoaded(const QUuid& id);
    void _loadDeadline();
    void _finishLoad(bool timedOut);
    void _applyRemoteUpdate(const QString& itemId, const QJsonObject& content, qint64 lastModificationTs);
    void _addRemoteItem(ShapeModel* model);
    // Whether content names the open board (its "boardid"); when not, the drop of the item's
    // change ("created", "updated") is logged with the board it names.
    bool _isForOpenBoard(const QJsonObject& content, const char* change, const QString& itemId) const;
    // Deletes other hubs' items by external id; those the open board does not show are logged.
    void _deleteRemoteItems(const QStringList& items);
    void _releaseAllHolds(const BoardKey& board);
    void _startUploadHold(ShapeModel* model);
    bool _endUploadHold(const QByteArray& id);
    // False, with a warning naming handler, while there is no shared model.
    bool _hasSharedModel(const char* handler) const;
    void _applyShapeChange(ShapeModel* model, bool notifyPersistence);
    // The notified writes of the shared model, each remembered until its answer.
    void _update(CanvasItem* item);
    void _updateMany(const QList<CanvasItem*>& items);
    void _removeMany(const QList<QUuid>& ids);
    void _queueRetry(Retry::Kind kind, const QUuid& id, const QByteArray& externalId, const BoardKey& board,
                     const QJsonObject& shape = QJsonObject());
    Written _written(CanvasItem* item) const;
    // Keeps the state of the open board's shapes that still wait for a write, before they go.
    void _keepWaitingShapes();
    // Sends an update of a shape no longer on the whiteboard, from its kept state.
    void _updateFromKept(const Written& kept, const QByteArray& externalId);
    // A write answered: its retry (if any) is done, one write fewer in flight.
    void _writeAnswered(const QByteArray& retryKey, bool succeeded);
    QByteArray _retryKeyForExternalId(const QByteArray& externalId) const;
    void _runRetries();
    void _setUnsavedFrom(bool before);
    void _closeWhenWritesDone(const QByteArray& workspaceId);
    void _flushCloses();
    void _sendExternalId(ShapeModel* model);

    QPointer<WhiteboardCanvas> m_whiteboard;
    SharedModel* m_sharedModel = nullptr;
    QPointer<PersistenceAPI> m_persistence;
    // Only a persistence made by startPersistence is this manager's to delete.
    bool m_ownsPersistence = false;
    QPointer<MoxelAPIRealTimeListener> m_realTimeListener;
    QPointer<SocketIOClient> m_realTimeClient;
    QPointer<NavigationPanel> m_navigationPanel;
    QPointer<PictureDownloader> m_pictureDownloader;
    bool m_hasChanges = false;
    bool m_isSaved = false;
    QByteArray m_authenticationData;
    QByteArray m_resourceClientData;
    // Shapes changed or removed before the service confirmed them, by id text, with their board
    // (and, for a change, its state once the board has gone from the whiteboard).
    QHash<QString, BoardKey> m_pendingDeletions;
    QHash<QString, Written> m_pendingUpdates;

    // The load: boards asked for, in order; the items still to hand to the whiteboard; the ids
    // still expected on it.
    QList<BoardKey> m_requestedLoads;
    bool m_loading = false;
    QList<CanvasItem*> m_loadQueue;
    QSet<QUuid> m_expected;
    int m_loadTotal = 0;
    int m_loaded = 0;
    QTimer* m_feedTimer = nullptr;
    QTimer* m_loadTimer = nullptr;
    int m_loadTimeoutMs = defaultLoadTimeoutMs;
    // Other hubs' updates and deletions that came during the load, applied at its end.
    QList<QPair<QString, QPair<QJsonObject, qint64>>> m_remoteUpdates;
    QStringList m_remoteDeletions;

    // Undo/redo lock holds per board, and the item ids whose upload holds one.
    QHash<BoardKey, int> m_holds;
    QSet<QByteArray> m_uploadHolds;
    QList<BoardKey> m_undoRequests;

    // Writes: the shapes with a write in flight (their answer names the external id), batches in
    // flight, and the writes to try again.
    QHash<QByteArray, Written> m_creates; // by item id
    QHash<QByteArray, Written> m_updates; // by external id
    QHash<QByteArray, BoardKey> m_deletions; // by external id
    QList<BulkWrite> m_bulkUpdates;
    QList<BulkWrite> m_bulkDeletions;
    int m_writesInFlight = 0;
    // Keyed by the shape's id text, or "delete:" and the external id.
    QHash<QByteArray, Retry> m_retries;
    QList<QByteArray> m_retryOrder;
    QTimer* m_retryTimer = nullptr;
    int m_retryDelayMs = defaultRetryDelayMs;
    int m_currentRetryDelayMs = defaultRetryDelayMs;
    // Workspaces whose requests are stopped once their writes are through.
    QSet<QByteArray> m_closing;
    QTimer* m_closeTimer = nullptr;
    // Brings up the on-screen keyboard for the text editor and its toolbar.
    VirtualKeyboardLauncher* m_keyboardLauncher = nullptr;
    bool m_closeDeadlinePassed = false;
    bool m_destroying = false;
    int m_closeGraceMs = defaultCloseGraceMs;
};
