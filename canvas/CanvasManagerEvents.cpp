// CanvasManager, continued: what reaches it from the whiteboard's engine, from other hubs and from
// the workspace list, and the saves and small services QML asks of it; each is handed to the part
// that does it.
#include "canvas/CanvasManager.h"

#include "app/Logging.h"
#include "canvas/models/CanvasModel.h"
#include "canvas/models/DocumentModelPresences.h"
#include "canvas/persistence/SharedModel.h"
#include "ui/native/VirtualKeyboardLauncher.h"
#include "whiteboard/WhiteboardCanvas.h"
#include "whiteboard/shapes/ShapeModel.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QUrl>

// ---- local changes ----------------------------------------------------------------------------

bool CanvasManager::_hasSharedModel(const char* handler) const
{
    // The engine can report a change while no board is open. The handler's name then tells in the
    // log which change was dropped, and the false returned makes the caller pass nothing on.
    if (!sharedModel())
        LOG_WARN << handler << "Model is NULL";
    return sharedModel() != nullptr;
}

void CanvasManager::onShapeCreated(AddShapeResult result, bool notifyPersistence)
{
    if (_hasSharedModel("CanvasManager::onShapeCreated"))
        m_localChanges.created(result.model, notifyPersistence);
}

void CanvasManager::onShapeUpdated(UpdateShapeResult result, bool notifyPersistence)
{
    // The id goes along with the model, so that the part that stores the change is told which
    // shape it belongs to.
    if (_hasSharedModel("CanvasManager::onShapeUpdated"))
        m_localChanges.changed(result.id, result.model, notifyPersistence);
}

// A transformation is passed on exactly as an update is: from here on the two are no longer told
// apart, while a resize keeps a call of its own.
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
    // This event brings no id of its own, so it is rebuilt from the model's. The shared model is
    // tested first: a missing one is logged, a null text model is dropped without a word.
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
    // The ids go on as one batch, not as a row of single removals.
    if (_hasSharedModel("CanvasManager::onMultipleShapesRemoved"))
        m_localChanges.removedMany(result.ids, notifyPersistence);
}

void CanvasManager::onMultipleShapesTransformed(TransformShapesResult result, bool notifyPersistence)
{
    if (_hasSharedModel("CanvasManager::onMultipleShapesTransformed"))
        m_localChanges.transformedMany(result.ids, result.models, notifyPersistence);
}

// A selection neither reaches the shared model nor is stored from here.
void CanvasManager::onSelectionUpdated(UpdateSelectionResult)
{
}

void CanvasManager::onCleared()
{
    // Clearing acts on the shared model directly. It does not pass through m_localChanges as the
    // shape events do, and it has no notifyPersistence to hand on.
    if (_hasSharedModel("CanvasManager::onCleared"))
        sharedModel()->clear();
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
    // Undo and redo go through the same object that the engine locks and unlocks, not straight to
    // the whiteboard; a call around it would pass by the lock.
    m_lock.undo();
}

void CanvasManager::redo()
{
    m_lock.redo();
}

// ---- changes from other hubs ------------------------------------------------------------------

void CanvasManager::onPersistenceItemCreated(const QString& workspaceId, const QString& itemId, qlonglong creationTs,
                                             const QString& content, const QString& hubName)
{
    Q_UNUSED(hubName)
    m_remoteChanges.itemCreated(workspaceId, itemId, creationTs, content);
}

// Of the two times, only that of the last modification goes on, whereas a creation hands on its
// creation time.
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
    // Events can name a workspace other than the one on show. Those that are not Current end here,
    // so that they cannot rename the open board; the handlers below keep the same rule.
    if (m_sessions.fateOfEvent(workspaceId) != BoardSessions::Fate::Current)
        return;
    // The model takes the title before the signal goes out, so a listener that reads the model
    // finds the new one.
    sharedModel()->model()->setName(title);
    emit currentCanvasNameChanged(currentCanvasName());
}

void CanvasManager::onWorkspaceSaved(const QString& workspaceId)
{
    if (m_sessions.fateOfEvent(workspaceId) != BoardSessions::Fate::Current)
        return;
    // The flag is cleared first, so that a slot called by workspaceSaved and asking isDraft() is
    // no longer told of a draft.
    sharedModel()->model()->setDraft(false);
    emit workspaceSaved();
}

void CanvasManager::onWorkspaceDeleted(const QString& workspaceId)
{
    if (m_sessions.fateOfEvent(workspaceId) != BoardSessions::Fate::Current)
        return;
    // This only announces the deletion: the model and the canvas are left as they are here.
    emit workspaceDeleted();
}

void CanvasManager::onHubJoined(const QString& workspaceId, const QString& hubId, const QString& hubName)
{
    if (m_sessions.fateOfEvent(workspaceId) != BoardSessions::Fate::Current)
        return;
    // The hub is entered before the signal, so that a slot that asks for the connected hubs finds
    // it among them.
    sharedModel()->model()->addConnectedHub(DocumentModelPresences(hubId, hubName));
    emit hubJoined(hubName);
}

void CanvasManager::onHubLeft(const QString& workspaceId, const QString& hubId, const QString& hubName)
{
    // Whatever the workspace: a hub that leaves with a drawing unfinished never ends it, and it is
    // this hub's to store, once. Other hubs' drawings go on (they store their own).
    if (whiteboard())
        whiteboard()->endRemoteDrawingsOf(hubId);
    if (m_sessions.fateOfEvent(workspaceId) != BoardSessions::Fate::Current)
        return;
    // The hub to remove is described by a value built afresh from its id and name, as it was when
    // it joined.
    sharedModel()->model()->removeConnectedHub(DocumentModelPresences(hubId, hubName));
    emit hubLeft(hubName);
}

void CanvasManager::onServiceConnectionError()
{
    // The flag is set before the canvas is removed, so that what runs during the removal can
    // already see that the connection is lost.
    m_connectionLost = true;
    removeCanvas();
}

// ---- saving and small services ----------------------------------------------------------------

void CanvasManager::saveCurrentCanvas(HubWorkspaceModel* workspaceModel, const QString& filePath)
{
    // The start is announced before the model is tested, so a save with no board open gives QML a
    // start followed by a cancel.
    emit progressBarStart(false);
    if (!sharedModel()) {
        emit progressBarCanceled();
        return;
    }
    // An empty path is a save in place: the model keeps the file path and name it has.
    if (!filePath.isEmpty()) {
        QString path = filePath;
        if (!path.endsWith(QLatin1String(".mws")))
            path += QLatin1String(".mws");
        const QUrl url(path);
        sharedModel()->model()->setFilePath(url.toLocalFile());
        sharedModel()->model()->setName(url.fileName(QUrl::FullyDecoded));
    }
    // The model is handed over after its path and name are set, so that the save works with the
    // new ones.
    if (m_persistence)
        m_persistence->saveCanvas(sharedModel()->model(), workspaceModel);
    // Every change is stored as it is made: the save is answered once nothing is unsaved, as saved
    // unless a change was given up meanwhile.
    m_saved.answerOnceStored(SavedChanges::Save::Canvas);
}

void CanvasManager::saveCurrentBoard(HubBoardModel* board)
{
    emit progressBarStart(false);
    if (!sharedModel()) {
        emit progressBarCanceled();
        return;
    }
    if (m_persistence)
        m_persistence->saveBoard(sharedModel()->model(), board);
    // The kind tells m_saved which of the two saves is waiting for its answer. As for a canvas,
    // this is asked after the save has been handed over.
    m_saved.answerOnceStored(SavedChanges::Save::Board);
}

void CanvasManager::onCanvasSaved(const QByteArray& id)
{
    // Only the name signal depends on the saved board being the one on show; the steps after it
    // run whatever the id.
    if (QString::fromUtf8(id) == currentCanvasId())
        emit currentCanvasNameChanged(currentCanvasName());
    setHasChanges(false);
    // The signal marks a change of state, so a second save of a board already saved does not
    // repeat it.
    if (!m_isSaved) {
        m_isSaved = true;
        emit isSavedChanged(true);
    }
    emit progressBarFinished();
    emit canvasSaved(QString::fromUtf8(id));
}

void CanvasManager::onSavingCanvasItemStored(int remaining, int total)
{
    // A total of zero would be divided by below, and there is no progress to show for it.
    if (total <= 0)
        return;
    // With 8 items in total and 2 remaining, this gives 100 / 8 * 6 = 75 percent, and the next
    // signal reports 6 of 8.
    emit progressBarUpdate(float(100.0 / double(float(total)) * double(total - remaining)));
    emit progressBarItems(total - remaining, total);
}

void CanvasManager::onSaveCanvasError(const QByteArray&)
{
    // The marks for unsaved changes and for a saved board stay as they were: only onCanvasSaved()
    // touches them in these handlers.
    emit progressBarFail();
}

void CanvasManager::onBoardSaved(const QString&, const QString&)
{
    // Saving as a board ends the progress bar alone; it does not mark the canvas as saved.
    emit progressBarFinished();
}

bool CanvasManager::isDraft()
{
    // With no board open the answer is false, so QML need not ask first whether there is one.
    return sharedModel() && sharedModel()->model()->isDraft();
}

QVariant CanvasManager::hubConnectedExcludeHubId(const QString& hubId)
{
    // With no board open QML gets an invalid QVariant, which it sees as undefined, so callers must
    // allow for that.
    return sharedModel() ? sharedModel()->model()->hubConnectedExcludeHubId(hubId) : QVariant();
}

void CanvasManager::changeHubName(const QString& hubId, const QString& hubName)
{
    if (sharedModel())
        sharedModel()->model()->changeHubName(hubId, hubName);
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
        // Only IPv4 is listed, without 127.0.0.1. Other addresses of the machine stay in, one for
        // each that an interface carries, so the list can hold several or be empty.
        if (address.protocol() == QAbstractSocket::IPv4Protocol && address != QHostAddress(QHostAddress::LocalHost))
            addresses.append(address.toString());
    }
    return addresses;
}
