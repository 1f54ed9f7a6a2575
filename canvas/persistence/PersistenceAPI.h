#pragma once

#include "canvas/models/CanvasItem.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

class CanvasModel;
class HubBoardModel;
class HubWorkspaceModel;

// Where boards are stored and loaded. Every operation returns at once (lock and unlock with
// whether they sent anything); results come later as signals, on the GUI thread. Ids cross as
// bytes: workspace (canvas) and board ids are the UTF-8 of their uuids, item ids the shape's
// braced uuid, external ids the service's item ids.
//
// Every operation that sends something is answered: a failure never goes unreported and is
// never reported as a success. Each write returns the number of its request (1 and up; 0 when
// nothing was asked), and every answer of it names that number: answers of writes sent one after
// another come in any order, a batch's answer names none of its items, and two writes of one item
// answer alike but for their number.
// - createItem: itemCreated, or createItemError (also when its document upload fails or times
//   out), or itemBoardGone; a picture upload that fails or times out reports imageUploadFailed
//   instead. Its upload's progress and address name the creation's number too.
// - updateItem: itemUpdated(the service's id), or updateItemError(the external id sent), or
//   itemGone(the external id sent) when the service holds no such item.
// - updateItems: itemUpdated or updateItemError, each once with an empty id; or itemGone, with an
//   empty id, when the service does not hold all of the items (its answer names none).
// - deleteItem: itemDeleted or deleteItemError, with the external id sent.
// - deleteItems: itemDeleted or deleteItemError, each once with an empty id.
// - retrieveCanvas(canvas, board): undoRedoEnabled then loadingCanvasItemsRetrieved, each naming
//   the canvas and board they answer for, or retrieveCanvasError(the board id, the code). Answers
//   of boards asked one after another may come in any order, also those of one board asked twice:
//   each names the request it answers, by the number retrieveCanvas returned.
// - retrieveShapes(canvas, board, shapes): as retrieveCanvas, but the items it gives are only those
//   of the shapes named (by their shape ids); the board's other items are never built.
// - undo, redo: one of their three answers, naming the request by the number the call returned.
// Codes: the HTTP status, 0 without one (no connection, aborted, timed out), 600 for an answer
// that is not the expected JSON.
class PersistenceAPI : public QObject
{
    Q_OBJECT

public:
    explicit PersistenceAPI(QObject* parent = nullptr);

public slots:
    // {"key": ..., "value": ...}; checked, never logged.
    virtual void setAuthenticationData(const QByteArray& data) = 0;
    virtual void setResourceClientData(const QByteArray& data) = 0;
    virtual void createCanvas(CanvasModel* canvas) = 0;
    virtual void retrieveCanvas(const QByteArray& canvasId) = 0;
    // The request's number (1 and up), which its answers name; 0 when nothing was asked.
    virtual quint64 retrieveCanvas(const QByteArray& canvasId, const QByteArray& boardId) = 0;
    // None named: nothing is asked (0). A persistence that cannot leave items out gives the whole
    // board.
    virtual quint64 retrieveShapes(const QByteArray& canvasId, const QByteArray& boardId, const QSet<QUuid>& shapes)
    {
        return shapes.isEmpty() ? 0 : retrieveCanvas(canvasId, boardId);
    }
    // Stops the work in progress of that canvas: its loads, uploads and item writes end with
    // their failure signals before the call returns.
    virtual void closeCanvas(const QByteArray& canvasId) = 0;
    virtual void deleteCanvas(const QByteArray& canvasId) = 0;
    // The request's number, which its answers name; 0 when nothing was asked.
    virtual quint64 createItem(CanvasItem* item) = 0;
    virtual quint64 updateItem(CanvasItem* item) = 0;
    virtual quint64 updateItems(const QList<CanvasItem*>& items) = 0;
    virtual quint64 deleteItem(const QByteArray& canvasId, const QByteArray& boardId, const QByteArray& externalId) = 0;
    virtual quint64 deleteItems(const QByteArray& canvasId, const QString& boardId, const QStringList& externalIds) = 0;
    virtual void saveCanvas(CanvasModel* canvas, HubWorkspaceModel* workspace) = 0;
    virtual void saveBoard(CanvasModel* canvas, HubBoardModel* board) = 0;
    // The request's number (1 and up), which its answer names; 0 when nothing was asked.
    virtual quint64 undo(const QByteArray& canvasId, const QByteArray& boardId) = 0;
    virtual quint64 redo(const QByteArray& canvasId, const QByteArray& boardId) = 0;
    // The board's undo/redo lock is counted; true when this call sent the lock (the release).
    virtual bool lock(const QByteArray& canvasId, const QByteArray& boardId) = 0;
    virtual bool unlock(const QByteArray& canvasId, const QByteArray& boardId) = 0;
    // Aborts the picture upload of that item and forgets it; nothing more is reported for it. False
    // when no upload of it was under way (it is through, and its item's addition goes on).
    virtual bool cancelUpload(const QByteArray& id) = 0;

signals:
    void canvasCreated(CanvasModel* canvas);
    void createCanvasError(int error);
    void canvasRetrieved(CanvasModel* canvas);
    void loadingCanvasItemsRetrieved(QByteArray canvasId, QByteArray boardId, CanvasItemsMap items, quint64 request);
    void loadingCanvasItemRetrieved(int remaining, int total);
    // request: that of a board's retrieval, 0 for a workspace's.
    void retrieveCanvasError(QByteArray id, int error, quint64 request);
    void canvasDeleted(QByteArray id);
    void deleteCanvasError(QByteArray id);
    void itemCreated(QByteArray id, QByteArray externalid, qlonglong creationTs, quint64 request);
    void imageUploaded(QByteArray id, QString url, quint64 request);
    void imageUploadProgress(QByteArray id, double percent, quint64 request);
    void imageUploadFailed(QByteArray id, quint64 request);
    void officeDocumentUploaded(QByteArray id, QString url, quint64 request);
    void createItemError(QByteArray id, quint64 request);
    // A creation found no board to store the item on (404): the board was deleted meanwhile, and
    // the item has nowhere to go.
    void itemBoardGone(QByteArray id, quint64 request);
    void itemUpdated(QByteArray id, qlonglong lastModificationTs, quint64 request);
    void updateItemError(QByteArray id, quint64 request);
    // An update found no record of the item at the service (404): it was deleted meanwhile, and
    // the update has nothing to change.
    void itemGone(QByteArray id, quint64 request);
    void itemDeleted(QByteArray id, quint64 request);
    void deleteItemError(QByteArray id, quint64 request);
    void canvasSaved(QByteArray id);
    void savingCanvasItemStored(int remaining, int total);
    void saveCanvasError(QByteArray id);
    void undoActionPerformed(quint64 request);
    void noUndoCommands(quint64 request);
    void undoError(quint64 request);
    void redoActionPerformed(quint64 request);
    void noRedoCommands(quint64 request);
    void redoError(quint64 request);
    void undoRedoEnabled(QByteArray canvasId, QByteArray boardId, bool undoEnabled, bool redoEnabled, quint64 request);
    // A board's answer holds a shape more than once: one signal per record of it, before the
    // items (which hold the one stored first).
    void itemStoredTwice(QByteArray canvasId, QByteArray boardId, QUuid shape, QByteArray externalId, qlonglong creationTs);
};
