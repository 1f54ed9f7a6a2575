#pragma once

#include "canvas/persistence/PersistenceAPI.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/records/HubBoardInfo.h"
#include "network/rest/records/HubWorkspaceInfo.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>

class BoardItemsReader;
class NetworkAPIResponse;

namespace Plovant {
class TimedUploadSecResponse;
} // namespace Plovant

// Board persistence over the cloud service's REST client: one request per operation (a picture
// or office document is uploaded first, then its item is added). The client is usually the one
// the whole program shares; the persistence keeps track of the requests it sent itself, so that
// closing a canvas stops those and never another part's. An item addition and an upload each
// have a deadline, so that a stalled one ends in its failure signal rather than holding the
// board. A board's items are read on the worker pool (BoardItemsReader) and reported, each answer
// naming its canvas and board, in the order the answers arrived; the GUI thread never reads the
// board's answer itself.
class PlovantPersintenceAPI : public PersistenceAPI
{
    Q_OBJECT

public:
    static constexpr int defaultUploadTimeoutMs = 300000;
    static constexpr int defaultAddItemTimeoutMs = 30000;

    // With a client of its own, made from settings.
    explicit PlovantPersintenceAPI(const Plovant::ClientSettings& settings, QObject* parent = nullptr);
    // Over a client that stays the caller's.
    explicit PlovantPersintenceAPI(Plovant::PlovantAPI* api, QObject* parent = nullptr);
    ~PlovantPersintenceAPI() override;

    // Uses api from now on (the caller's); a client of its own is let go.
    void setPlovantAPI(Plovant::PlovantAPI* api);
    // The longest an upload and an item addition may take (0: no deadline of its own).
    void setTimeouts(int uploadMs, int addItemMs);
    // Requests sent by this object that have not answered yet.
    int requestsInProgress() const;

public slots:
    void setAuthenticationData(const QByteArray& data) override;
    void setResourceClientData(const QByteArray& data) override;
    void createCanvas(CanvasModel* canvas) override;
    void retrieveCanvas(const QByteArray& canvasId) override;
    quint64 retrieveCanvas(const QByteArray& canvasId, const QByteArray& boardId) override;
    quint64 retrieveShapes(const QByteArray& canvasId, const QByteArray& boardId, const QSet<QUuid>& shapes) override;
    void closeCanvas(const QByteArray& canvasId) override;
    void deleteCanvas(const QByteArray& canvasId) override;
    quint64 createItem(CanvasItem* item) override;
    quint64 updateItem(CanvasItem* item) override;
    quint64 updateItems(const QList<CanvasItem*>& items) override;
    quint64 deleteItem(const QByteArray& canvasId, const QByteArray& boardId, const QByteArray& externalId) override;
    quint64 deleteItems(const QByteArray& canvasId, const QString& boardId, const QStringList& externalIds) override;
    void saveCanvas(CanvasModel* canvas, HubWorkspaceModel* workspace) override;
    void saveBoard(CanvasModel* canvas, HubBoardModel* board) override;
    quint64 undo(const QByteArray& canvasId, const QByteArray& boardId) override;
    quint64 redo(const QByteArray& canvasId, const QByteArray& boardId) override;
    bool lock(const QByteArray& canvasId, const QByteArray& boardId) override;
    bool unlock(const QByteArray& canvasId, const QByteArray& boardId) override;
    bool cancelUpload(const QByteArray& id) override;

signals:
    void workspaceCreated(Plovant::HubWorkspaceInfo canvasBoard);
    void workspaceRetrieved(Plovant::HubWorkspaceInfo canvasBoard);
    void boardCreated(Plovant::HubBoardInfo canvasBoard);
    void createBoardError(int error);
    void boardCopied(Plovant::HubBoardInfo canvasBoard);
    void copyBoardError(int error);
    void boardDeleted();
    void deleteBoardError(int error);
    void boardUpdated(Plovant::HubBoardInfo canvasBoard);
    void updateBoardError(int error);
    void allItemsDeleted();
    void deleteAllItemsError(int error);

private:
    // What an item addition needs once its upload is through.
    struct NewItem
    {
        QByteArray id;
        QString canvasId;
        QString boardId;
        QJsonObject shape;
        quint64 request = 0;
    };

    // Remembers a request of this object's own, for closeCanvas; with a deadline, aborts it when
    // it has not answered in time (what the failure answer then reports).
    void _track(NetworkAPIResponse* response, const QByteArray& canvasId, int deadlineMs = 0, const char* what = nullptr);
    // Disconnects the response from this object and lets it go.
    void _release(NetworkAPIResponse* response);
    void _uploadPicture(const NewItem& item, const QString& path);
    void _uploadDocument(const NewItem& item, const QString& path);
    // The item of a picture or document whose upload gave url, added without uploading again.
    void _addUploaded(NewItem item, const QString& url);
    void _addItem(const NewItem& item);
    // Reads the board; with shapes, only their items are built.
    quint64 _retrieve(const QByteArray& canvasId, const QByteArray& boardId, const QSet<QUuid>& shapes);
    // Reports a failure from the event loop: the caller is still in the middle of its own call.
    void _failLater(const QByteArray& id, bool picture, quint64 request);
    // Reports the boards whose items have been read, in the order they were asked for.
    void _reportReadBoards();
    // An answer that is not a board: reported as that board's load error.
    void _dropUnreadBoard(BoardItemsReader* reader);
    // Empty when the data have the {key, value} form; otherwise what is wrong, without the data.
    static QString _keyValueProblem(const QByteArray& data);

    QPointer<Plovant::PlovantAPI> m_api;
    bool m_ownsApi = false;
    // Picture uploads in progress by item id.
    QMap<QByteArray, QPointer<Plovant::TimedUploadSecResponse>> m_uploads;
    struct Sent
    {
        QPointer<NetworkAPIResponse> response;
        QByteArray canvasId;
    };
    QList<Sent> m_sent;
    // Boards whose items are being read, in the order they were asked for.
    QList<BoardItemsReader*> m_reading;
    // The number of the last request asked for (a board's retrieval, a write, an undo or redo):
    // its answers name it.
    quint64 m_lastRequest = 0;
    int m_uploadTimeoutMs = defaultUploadTimeoutMs;
    int m_addItemTimeoutMs = defaultAddItemTimeoutMs;
};
