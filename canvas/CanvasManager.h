#pragma once

#include "canvas/BoardKey.h"
#include "canvas/BoardLoader.h"
#include "canvas/BoardPersistence.h"
#include "canvas/BoardScreen.h"
#include "canvas/BoardSessions.h"
#include "canvas/BoardSharedModel.h"
#include "canvas/LocalChanges.h"
#include "canvas/MediaUploads.h"
#include "canvas/NotStoredNotice.h"
#include "canvas/OpenBoard.h"
#include "canvas/RemoteChanges.h"
#include "canvas/SavedChanges.h"
#include "canvas/UndoRedoLock.h"
#include "canvas/WhiteboardTarget.h"
#include "canvas/ServiceWrites.h"
#include "canvas/WriteRetryQueue.h"
#include "canvas/models/CanvasItem.h"
#include "canvas/persistence/PersistenceAPI.h"
#include "canvas/realtime/BoardRoom.h"
#include "whiteboard/api/MoxelAPIListener.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class AppConfiguration;
class CanvasModel;
class HubBoardModel;
class HubWorkspaceModel;
class MoxelAPIRealTimeListener;
class NavigationPanel;
class PictureDownloader;
class SharedModel;
class SocketIOClient;
class VirtualKeyboardLauncher;
class WhiteboardCanvas;

// Owner of the board the hub has open: its whiteboard and its thumbnail panel (the screen's, from
// the board's opening to its closing, across switches between the workspace's boards), and each
// visit of a board (BoardSession: the board's shared model over the persistence, the request of its
// items, what waits for their load, its room on the real-time channel). Loads the board's items
// into the whiteboard, stores every local change, applies the changes other hubs announce, and
// keeps the board's undo/redo lock. GUI thread only.
//
// Nothing is lost silently: every write ends stored or given up (ServiceWrite). The board reports
// "not saved" (unsaved) while any write of this hub is not stored: waiting for its record, on its
// way, behind another or waiting for a retry; a write given up puts its shape back as the service
// holds it and tells the person (changesNotStored). At the program's end the waiting retries go at
// once and the writes on their way are waited for, within the exit's deadline. A load feeds its
// items from the event loop in batches, never from a nested loop, and ends when every expected item
// is on the board, or at its deadline.
//
// The board's live-command listener is made over the room client with the first board.
//
// It is the face that QML and the program see; its work is done by parts of its own: the visits
// and the one place that decides what becomes of what arrives for one (BoardSessions), the load
// (BoardLoader), the changes made here with their writes (LocalChanges), every write from its making
// to its end (ServiceWrites, which a closed board's requests also wait for), the retry queue
// (WriteRetryQueue), what the person is told of changes given up (NotStoredNotice), when the changes
// count as saved and the end that stores what it can (SavedChanges), the changes of other hubs (RemoteChanges), the undo/redo lock (UndoRedoLock)
// and the board's room (BoardRoom, also the live commands' gate). Each part is given, when it is
// made, only what it uses of the board: the sessions, which board is open (OpenBoard), its
// whiteboard (WhiteboardTarget), its shared model (BoardSharedModel), the persistence
// (BoardPersistence) and the parts before it; the manager implements those interfaces, makes the
// parts and connects their signals.
//
// What arrives is not always for the board on show: every load request and undo or redo request is
// filed with the sessions under its number for the visit it was asked in, and its answer is taken
// for the board on show only when BoardSessions::fateOf says it belongs to the visit on show; other
// hubs' events count when BoardSessions::fateOfEvent says so, and their changes that wait for a
// load wait in the board's one queue of held updates and go with the visit; a live command counts
// when BoardSessions::admitsCommand says so. Writes belong to their board: their answers and
// retries go to that board whichever visit, if any, shows it. Before the hub leaves a visit (a
// switch, a close, the board taken down) it lets go of what it holds there, in the board's room:
// the visit's end (its destructor) calls visitEnds, the one teardown of a visit.
class CanvasManager : public MoxelAPIListener,
                      public OpenBoard,
                      public WhiteboardTarget,
                      public BoardSharedModel,
                      public BoardPersistence,
                      public VisitHost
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
    static constexpr int loadBatchSize = BoardLoader::batchSize;
    static constexpr int defaultLoadTimeoutMs = BoardLoader::defaultTimeoutMs;
    // A refused write is tried again after retryDelayMs, doubling up to maxRetryDelayMs.
    static constexpr int defaultRetryDelayMs = WriteRetryQueue::defaultDelayMs;
    static constexpr int maxRetryDelayMs = WriteRetryQueue::maxDelayMs;
    // Writes kept for a retry; beyond that the oldest is given up (reported by writeFailed).
    static constexpr int maxRetryEntries = WriteRetryQueue::maxEntries;
    // Attempts of one write before it is given up (reported by writeFailed).
    static constexpr int maxRetryAttempts = WriteRetryQueue::maxAttempts;
    // The longest a closed board's writes in flight may hold back the stop of its requests.
    static constexpr int defaultCloseGraceMs = ServiceWrites::defaultCloseGraceMs;
    // The longest the end waits for the writes on their way when no exit deadline is set.
    static constexpr int defaultEndWaitMs = 2500;

    // Without a configuration, each whiteboard gets the settings file's defaults and
    // startPersistence makes nothing.
    explicit CanvasManager(QObject* parent = nullptr);
    // Over the program's configuration, read as each board opens, and its real-time room client;
    // both stay the caller's and outlive the manager.
    CanvasManager(AppConfiguration& configuration, SocketIOClient* realTimeClient, QObject* parent = nullptr);
    ~CanvasManager() override;

    // The persistence stays the caller's.
    void setPersistence(PersistenceAPI* persistence);
    PersistenceAPI* persistence() const override { return m_persistence; }
    // The real-time room client (the caller's); without one the boards have no room.
    void setRealTimeClient(SocketIOClient* client);
    // Fetches the stored pictures of each board's whiteboard (not owned).
    void setPictureDownloader(PictureDownloader* downloader);
    void setLoadTimeout(int ms) { m_loader.setTimeout(ms); }
    void setRetryDelay(int ms) { m_retries.setDelay(ms); }
    void setCloseGrace(int ms) { m_writes.setCloseGrace(ms); }
    // How long after a creation was sent again its first attempt may still be stored.
    void setLateStoreWindow(int ms) { m_localChanges.setLateStoreWindow(ms); }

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
    bool unsaved() const { return m_writes.unsaved(); }
    // The board on show (its workspace's id and its own); none without one.
    BoardKey openBoard() const override { return m_sessions.openBoard(); }

    WhiteboardCanvas* whiteboard() const override;
    SharedModel* sharedModel() const override;
    NavigationPanel* navigationPanel() const;
    bool isLoadingBoard() const { return m_loader.isLoading(); }
    // Holds of the undo/redo lock this manager keeps on a board.
    int lockHolds(const QByteArray& workspaceId, const QByteArray& boardId) const;
    int pendingUpdateCount() const { return m_localChanges.pendingUpdateCount(); }
    int pendingDeletionCount() const { return m_localChanges.pendingDeletionCount(); }
    QList<QUuid> waitingShapes() const { return m_localChanges.waitingShapes(); }
    int retryCount() const { return m_retries.size(); }
    // Every write of this hub not ended yet, and the boards still to be read for them (a twin of a
    // creation sent again, shapes given up to put back).
    int writeCount() const { return m_writes.count(); }
    int readsPending() const { return m_localChanges.readsPending(); }
    // An undo or redo waits for this hub's writes of the board.
    bool undoWaiting() const { return m_lock.waiting(); }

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
    Q_INVOKABLE void enableWhiteboard() { m_screen.setEnabled(true); }
    Q_INVOKABLE void disableWhiteboard() { m_screen.setEnabled(false); }
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void cancelUpload(const QByteArray& id) { m_localChanges.cancelUpload(id); }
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
    // A change that could not be stored and is given up (the shape's id).
    void writeFailed(QString id);
    // The same for the person, once for the changes given up together: what could not be stored, in a
    // short sentence for the board.
    void changesNotStored(QString message);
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
    // While the board's load is on its way it waits for the load (whose answer has a status of
    // its own, perhaps older): the newest is applied once the load has ended.
    void onUndoRedoStatus(const QString& workspaceId, bool undoEnabled, bool redoEnabled);
    void onServiceConnectionError();
    void onLoadingCanvasItemsRetrieved(const QByteArray& canvasId, const QByteArray& boardId, CanvasItemsMap items,
                                       quint64 request);
    void onUndoRedoEnabled(const QByteArray& canvasId, const QByteArray& boardId, bool undoEnabled, bool redoEnabled,
                           quint64 request);
    void onLoadingCanvasItemRetrieved(int remaining, int total);
    void onRetrieveCanvasError(const QByteArray& id, int error, quint64 request);
    // The persistence's answers to the board's writes, each naming its request: they end their
    // writes (LocalChanges).
    void onItemCreated(const QByteArray&, const QByteArray& externalId, qlonglong creationTs, quint64 request)
    {
        m_localChanges.itemCreated(request, externalId, creationTs);
    }
    void onCreateItemError(const QByteArray&, quint64 request) { m_localChanges.createFailed(request); }
    void onItemUpdated(const QByteArray&, qlonglong lastModificationTs, quint64 request)
    {
        m_localChanges.itemUpdated(request, lastModificationTs);
    }
    void onItemDeleted(const QByteArray&, quint64 request) { m_localChanges.itemDeleted(request); }
    void onImageUploaded(const QByteArray& id, const QString& url) { m_uploads.pictureUploaded(id, url); }
    void onImageUploadProgress(const QByteArray& id, double percent) { m_uploads.progress(id, percent); }
    void onImageUploadFailed(const QByteArray& id, quint64 request)
    {
        m_localChanges.uploadFailed(request, id);
        emit uploadImageFailed();
    }
    void onOfficeDocumentUploaded(const QByteArray& id, const QString& url) { m_uploads.documentUploaded(id, url); }
    void onCanvasCreated(CanvasModel* canvas);
    void onCreateCanvasError(int error);
    void onCanvasSaved(const QByteArray& id);
    void onSavingCanvasItemStored(int remaining, int total);
    void onSaveCanvasError(const QByteArray& id);
    void onBoardSaved(const QString& workspaceId, const QString& boardId);
    // Driven by the program's native event filter (by name); nothing without a whiteboard.
    void setEraserMode(bool eraserMode) { m_screen.setEraserMode(eraserMode); }
    void setTouchActions(bool touchActions) { m_screen.setTouchActions(touchActions); }
    void setTouchMode(bool touchMode) { m_screen.setTouchMode(touchMode); }

protected:
    bool event(QEvent* event) override;

private:
    void connectPersistence();
    void startListening();
    // A visit of board begins, over a shared model of canvas (which it takes): the board on show
    // from now on.
    void _beginSession(const BoardKey& board, CanvasModel* canvas);
    // The visit's room is joined.
    void visitBegins(const BoardSession& session) override;
    // The one teardown of a visit, from its end: what the hub holds there is let go in the board's
    // room, the room is left (unless leaveRoom is false: a lost connection, a rejoin), the board's
    // holds of the undo/redo lock go, the changes waiting for a write keep their state, the load
    // stops with what it held, and the whiteboard's shapes go with all it keeps for them.
    void visitEnds(const BoardSession& session, bool leaveRoom) override;
    // The screen's board goes: its panel and its whiteboard.
    void _takeDown();
    // Asks for board's items: shown when it is the board on show, else read for its records.
    void _retrieve(const BoardKey& board);
    // The load stopped before its end (the board left, closed or lost): with what it held.
    void _endLoad();
    // The load ended: other hubs' changes held meanwhile go, then the board is shown.
    void _onLoadEnded();
    // The undo/redo availability shown, from its one writer: the load's answer, the hub server's
    // status (or the one held during the load), an undo or redo that found nothing left; or, not
    // the service's word (serviceSaid false), a new board's until its load says.
    void _showUndoStatus(bool undoEnabled, bool redoEnabled, bool serviceSaid = true);
    // False, with a warning naming handler, while there is no shared model.
    bool _hasSharedModel(const char* handler) const;

    QPointer<PersistenceAPI> m_persistence;
    // Only a persistence made by startPersistence is this manager's to delete.
    bool m_ownsPersistence = false;
    AppConfiguration* m_configuration = nullptr;
    QPointer<PictureDownloader> m_pictureDownloader;
    bool m_hasChanges = false;
    bool m_isSaved = false;
    // The service connection was lost since the last load: announcements may have been missed.
    bool m_connectionLost = false;
    // A join by ids waits for its workspace's record: the board it shows (empty: the first).
    std::optional<BoardKey> m_joining;

    QByteArray m_authenticationData;
    QByteArray m_resourceClientData;
    // Brings up the on-screen keyboard for the text editor and its toolbar.
    VirtualKeyboardLauncher* m_keyboardLauncher = nullptr;
    // The visits of boards, one on show at a time, and the one place that decides.
    BoardSessions m_sessions;
    // The board's room on the real-time channel and its live-command listener.
    BoardRoom m_room;
    // The whiteboard and its thumbnail panel, across the visits of one opening.
    BoardScreen m_screen;

    // The parts, in the order they are made (each needs the ones before it).
    ServiceWrites m_writes;
    MediaUploads m_uploads;
    WriteRetryQueue m_retries;
    UndoRedoLock m_lock;
    LocalChanges m_localChanges;
    NotStoredNotice m_notice;
    SavedChanges m_saved;
    BoardLoader m_loader;
    RemoteChanges m_remoteChanges;
};
