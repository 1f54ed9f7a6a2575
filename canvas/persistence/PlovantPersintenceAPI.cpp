/*
 * Turns board operations into requests of the REST client and their answers into signals. Most
 * write methods take the next number from m_lastRequest, send, and connect a lambda to the
 * response; that lambda lets the response go through _release before it emits, and the number in
 * the signal lets the caller match the two. m_sent remembers tracked requests by canvas so that
 * closeCanvas can abort them, and m_uploads finds a picture upload by item id. A loaded board goes
 * through a second stage: its answer is given to a BoardItemsReader, queued in m_reading, and
 * reported from the front of that queue.
 */
#include "canvas/persistence/PlovantPersintenceAPI.h"

#include "app/Logging.h"
#include "canvas/models/CanvasModel.h"
#include "canvas/persistence/BoardItemsReader.h"
#include "canvas/persistence/PlovantHelper.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/records/JsonReading.h"
#include "network/rest/responses/AddItemResponse.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "network/rest/responses/DeleteItemResponse.h"
#include "network/rest/responses/DeleteItemsResponse.h"
#include "network/rest/responses/DeleteWorkspaceResponse.h"
#include "network/rest/responses/FileUploadEditableResponse.h"
#include "network/rest/responses/GetBoardResponse.h"
#include "network/rest/responses/GetWorkspaceResponse.h"
#include "network/rest/responses/LockResponse.h"
#include "network/rest/responses/RedoResponse.h"
#include "network/rest/responses/TimedUploadSecResponse.h"
#include "network/rest/responses/UndoResponse.h"
#include "network/rest/responses/UnlockResponse.h"
#include "network/rest/responses/UpdateItemResponse.h"
#include "network/rest/responses/UpdateItemsResponse.h"
#include "whiteboard/shapes/ImageModel.h"
#include "whiteboard/shapes/MoxelTypes.h"
#include "whiteboard/shapes/OfficeDocumentModel.h"

#include <QTimer>

using namespace Plovant;

namespace {
QString text(const QByteArray& id)
{
    return QString::fromUtf8(id);
}
} // namespace

// The client is a child of this object and so dies with it, unless setPlovantAPI lets it go
// earlier; m_ownsApi is what permits that.
PlovantPersintenceAPI::PlovantPersintenceAPI(const ClientSettings& settings, QObject* parent)
    : PersistenceAPI(parent)
    , m_api(new PlovantAPI(settings, this))
    , m_ownsApi(true)
{
}

PlovantPersintenceAPI::PlovantPersintenceAPI(PlovantAPI* api, QObject* parent)
    : PersistenceAPI(parent)
    , m_api(api)
{
}

// The disconnecting is done here and not left to QObject's own destructor, which runs only after
// m_sent, m_uploads and the other members are gone; the lambdas use those members.
PlovantPersintenceAPI::~PlovantPersintenceAPI()
{
    // Answers that come after this object are heard by nobody.
    for (const Sent& sent : qAsConst(m_sent))
        if (sent.response)
            disconnect(sent.response, nullptr, this, nullptr);
    // Boards still being read are dropped with what was read of them.
    qDeleteAll(m_reading);
    m_reading.clear();
}

void PlovantPersintenceAPI::setPlovantAPI(PlovantAPI* api)
{
    // Setting the present client again changes nothing. Without this return an owned client would
    // be scheduled for deletion and then kept as the one in use.
    if (api == m_api)
        return;
    // Only a client of its own is let go: the shared one belongs to main.
    if (m_ownsApi && m_api)
        m_api->deleteLater();
    m_api = api;
    m_ownsApi = false;
}

// Applies to requests sent from now on: a deadline already running was started with the value of
// its time.
void PlovantPersintenceAPI::setTimeouts(int uploadMs, int addItemMs)
{
    m_uploadTimeoutMs = uploadMs;
    m_addItemTimeoutMs = addItemMs;
}

int PlovantPersintenceAPI::requestsInProgress() const
{
    // An entry whose response was destroyed elsewhere reads as null and is not counted; such
    // entries stay in the list until the next _track sweeps them out.
    int count = 0;
    for (const Sent& sent : m_sent)
        if (sent.response)
            ++count;
    return count;
}

void PlovantPersintenceAPI::_track(NetworkAPIResponse* response, const QByteArray& canvasId, int deadlineMs, const char* what)
{
    // Sweeps out entries whose response is gone, so that the list does not grow with requests that
    // ended without _release.
    m_sent.erase(std::remove_if(m_sent.begin(), m_sent.end(), [](const Sent& sent) { return !sent.response; }), m_sent.end());
    m_sent.append({ response, canvasId });
    if (deadlineMs <= 0)
        return;
    // The timer is the response's child and is deleted with it, so the raw response pointer in the
    // lambda cannot outlive its object. The pointer what is kept as it is, not copied, so it must
    // be a string literal or live as long.
    auto* deadline = new QTimer(response);
    deadline->setSingleShot(true);
    // Nothing is emitted here. The abort is meant to bring the response's own failure answer,
    // whose handler releases it and emits the error; a second signal from here would report one
    // request twice.
    connect(deadline, &QTimer::timeout, this, [this, response, what, deadlineMs]() {
        LOG_WARN << what << "gave no answer within" << deadlineMs << "ms: given up";
        if (m_api)
            m_api->abort(response);
    });
    deadline->start(deadlineMs);
}

// Ends this object's interest in a response, whether or not it was tracked: for an untracked one
// the loop finds nothing. It is called from within the response's own signals, hence deleteLater
// and not delete. Qt keeps a running lambda alive although its connection is cut here, so the
// handlers may go on using their captures afterwards.
void PlovantPersintenceAPI::_release(NetworkAPIResponse* response)
{
    for (int i = 0; i < m_sent.size(); ++i) {
        if (m_sent.at(i).response == response) {
            m_sent.removeAt(i);
            break;
        }
    }
    disconnect(response, nullptr, this, nullptr);
    response->deleteLater();
}

// Checks that both names are present, not what type their values have. For {"key": 1} the message
// ends in "Received keys: key": names may be logged, values may not.
QString PlovantPersintenceAPI::_keyValueProblem(const QByteArray& data)
{
    // The data hold a secret: their form is checked, their content never written to the log.
    QJsonObject object;
    if (!Plovant::json::objectDocument(data, Q_FUNC_INFO, &object))
        return QStringLiteral("is not a JSON Object (%1 bytes)").arg(data.size());
    if (!object.contains(QStringLiteral("key")) || !object.contains(QStringLiteral("value")))
        return QStringLiteral("Bad json received. Expected: {key: key, value: value}. Received keys: ")
            + object.keys().join(QLatin1Char(','));
    return QString();
}

// A wrong form gives a warning in the log and no signal, so the caller does not learn of it.
void PlovantPersintenceAPI::setAuthenticationData(const QByteArray& data)
{
    const QString problem = _keyValueProblem(data);
    if (!problem.isEmpty())
        LOG_WARN << "Authentication data" << problem;
}

void PlovantPersintenceAPI::setResourceClientData(const QByteArray& data)
{
    const QString problem = _keyValueProblem(data);
    if (!problem.isEmpty())
        LOG_WARN << "Resource Client data" << problem;
}

void PlovantPersintenceAPI::createCanvas(CanvasModel* canvas)
{
    if (!canvas || !m_api)
        return;
    LOG_INFO << canvas->name();
    CreateWorkspaceResponse* response = m_api->createWorkspace(canvas->name(), QString(), canvas->width(), canvas->height());
    // Tracked under an empty id, as the workspace has none yet; closeCanvas refuses an empty id
    // and so leaves this request running.
    _track(response, QByteArray());
    connect(response, &CreateWorkspaceResponse::workspaceCreated, this, [this, response](const HubWorkspaceInfo& info) {
        _release(response);
        emit workspaceCreated(info);
        // The model is new and without parent, and no pointer to it is kept here: the receiver of
        // the signal has to take it over.
        emit canvasCreated(Helper::canvasModelFromWorkspaceInfo(info));
    });
    connect(response, &CreateWorkspaceResponse::errorCreatingWorkspace, this, [this, response](int code) {
        _release(response);
        emit createCanvasError(code);
    });
}

void PlovantPersintenceAPI::retrieveCanvas(const QByteArray& canvasId)
{
    if (!m_api)
        return;
    GetWorkspaceResponse* response = m_api->getWorkspace(text(canvasId));
    _track(response, canvasId);
    connect(response, &GetWorkspaceResponse::workspaceRetrieved, this, [this, response](const HubWorkspaceInfo& info) {
        _release(response);
        emit workspaceRetrieved(info);
        emit canvasRetrieved(Helper::canvasModelFromWorkspaceInfo(info));
    });
    connect(response, &GetWorkspaceResponse::errorRetrievingWorkspace, this, [this, response, canvasId](int code) {
        _release(response);
        // This overload gives out no request number, so the error carries 0. Numbers begin at 1,
        // because m_lastRequest is raised before use, and 0 therefore cannot be taken for a
        // numbered request.
        emit retrieveCanvasError(canvasId, code, 0);
    });
}

quint64 PlovantPersintenceAPI::retrieveCanvas(const QByteArray& canvasId, const QByteArray& boardId)
{
    return _retrieve(canvasId, boardId, {});
}

// An empty set must stop here: _retrieve takes an empty set to mean the whole board, so passing it
// on would load everything where nothing was asked for.
quint64 PlovantPersintenceAPI::retrieveShapes(const QByteArray& canvasId, const QByteArray& boardId, const QSet<QUuid>& shapes)
{
    return shapes.isEmpty() ? 0 : _retrieve(canvasId, boardId, shapes);
}

// Control passes through three steps: the answer's text arrives, a reader takes it over, and
// _reportReadBoards hands out the items once the reader is done. An error before the text arrives
// is reported at once, as there is no reader yet.
quint64 PlovantPersintenceAPI::_retrieve(const QByteArray& canvasId, const QByteArray& boardId, const QSet<QUuid>& shapes)
{
    if (!m_api)
        return 0;
    const quint64 request = ++m_lastRequest;
    GetBoardResponse* response = m_api->getBoard(text(canvasId), text(boardId));
    // The answer is read on the workers, the board and then its items' shape JSON: a board of
    // thousands of items would hold the GUI thread for a good part of a second.
    response->setTextHandedOver(true);
    _track(response, canvasId);
    connect(response, &GetBoardResponse::boardTextRetrieved, this,
            [this, response, canvasId, boardId, request, shapes](const QByteArray& answer) {
        _release(response);
        auto* reader = new BoardItemsReader(canvasId, boardId, request, answer, this, shapes);
        // The place in the queue is given when the answer arrives, not when the request is sent.
        // If board A is asked for before board B but B answers first, B is reported first. The
        // reader's signals are connected only after this, so it must not emit from its
        // constructor.
        m_reading.append(reader);
        // Availability first: the receiver sets up undo and redo before the items arrive.
        connect(reader, &BoardItemsReader::boardRead, this, [this, canvasId, boardId, request](bool undoEnabled, bool redoEnabled) {
            emit undoRedoEnabled(canvasId, boardId, undoEnabled, redoEnabled, request);
        });
        connect(reader, &BoardItemsReader::notABoard, this, [this, reader] { _dropUnreadBoard(reader); });
        connect(reader, &BoardItemsReader::done, this, &PlovantPersintenceAPI::_reportReadBoards);
    });
    connect(response, &GetBoardResponse::errorRetrievingBoard, this, [this, response, boardId, request](int code) {
        _release(response);
        LOG_WARN << "Board" << boardId << "could not be loaded:" << code;
        emit retrieveCanvasError(boardId, code, request);
    });
    return request;
}

// Stops what this object still has under way for one canvas: requests without an answer are
// aborted and report through their own handlers, while boards being read have no response left and
// are reported from here.
void PlovantPersintenceAPI::closeCanvas(const QByteArray& canvasId)
{
    LOG_INFO << canvasId;
    // No canvas, nothing of its own to stop (a workspace being created has no id yet).
    if (!m_api || canvasId.isEmpty())
        return;
    // This object's own requests of that canvas, and no other part's: the client is shared.
    QList<QPointer<NetworkAPIResponse>> ours;
    // Collected first and aborted afterwards: an abort that answers at once runs _release, which
    // removes entries from m_sent and would upset a loop over it. The copies are QPointers because
    // one abort's signals may lead to another response, or the client, being deleted.
    for (const Sent& sent : qAsConst(m_sent))
        if (sent.response && sent.canvasId == canvasId)
            ours.append(sent.response);
    for (const QPointer<NetworkAPIResponse>& response : ours)
        if (response && m_api)
            m_api->abort(response);
    // Its boards still being read end as an aborted load does.
    QList<BoardItemsReader*> dropped;
    for (BoardItemsReader* reader : qAsConst(m_reading))
        if (reader->canvasId() == canvasId)
            dropped.append(reader);
    for (BoardItemsReader* reader : qAsConst(dropped)) {
        // Taken off the queue before the signal, so that a slot calling back into this object does
        // not meet a deleted reader. The ids are copied because the signal is emitted after the
        // deletion.
        m_reading.removeOne(reader);
        const QByteArray boardId = reader->boardId();
        const quint64 request = reader->request();
        delete reader;
        emit retrieveCanvasError(boardId, 0, request);
    }
    // A board asked for later may have been read already: it waited only for those.
    if (!dropped.isEmpty())
        QMetaObject::invokeMethod(this, &PlovantPersintenceAPI::_reportReadBoards, Qt::QueuedConnection);
}

void PlovantPersintenceAPI::_dropUnreadBoard(BoardItemsReader* reader)
{
    // False means that the reader has already left the queue and its board's end is reported
    // elsewhere; going on would report it a second time.
    if (!m_reading.removeOne(reader))
        return;
    const QByteArray boardId = reader->boardId();
    // It is still telling why.
    reader->deleteLater();
    LOG_WARN << "Board" << boardId << "could not be loaded:" << int(NetworkAPIResponse::NotARecord);
    emit retrieveCanvasError(boardId, NetworkAPIResponse::NotARecord, reader->request());
    // A board asked for later may have been read already: it waited only for this one.
    QMetaObject::invokeMethod(this, &PlovantPersintenceAPI::_reportReadBoards, Qt::QueuedConnection);
}

// Only the front of the queue may be reported. With A and B queued and B done first, B's call
// stops at A; when A is done, its call reports A and then B. Since B's done signal has then long
// passed, any method that removes a reader must call this again, or B would wait for ever.
void PlovantPersintenceAPI::_reportReadBoards()
{
    while (!m_reading.isEmpty() && m_reading.first()->isDone()) {
        // Removed before the signals below, and the loop looks at m_reading afresh each time, so a
        // slot may close a canvas or load a board meanwhile. The reader is still read after
        // deleteLater, which only schedules the deletion.
        BoardItemsReader* reader = m_reading.takeFirst();
        const CanvasItemsMap items = reader->takeItems();
        reader->deleteLater();
        for (const BoardItemsReader::Repeated& record : reader->repeated())
            emit itemStoredTwice(reader->canvasId(), reader->boardId(), record.shape, record.externalId, record.creationTs);
        emit loadingCanvasItemsRetrieved(reader->canvasId(), reader->boardId(), items, reader->request());
    }
}

void PlovantPersintenceAPI::deleteCanvas(const QByteArray& canvasId)
{
    if (!m_api)
        return;
    DeleteWorkspaceResponse* response = m_api->deleteWorkspace(text(canvasId));
    _track(response, canvasId);
    connect(response, &DeleteWorkspaceResponse::workspaceDeleted, this, [this, response](bool) { _release(response); });
}

// Copies all it needs from the item into a NewItem, so the requests that follow do not touch the
// item again. Without an item or model it returns 0 and emits nothing; after that it returns a
// number, and failures found here come later, from the event loop, when the caller already knows
// that number.
quint64 PlovantPersintenceAPI::createItem(CanvasItem* item)
{
    if (!item || !item->model())
        return 0;
    NewItem newItem;
    newItem.id = item->id();
    newItem.canvasId = item->canvasId();
    newItem.boardId = item->boardId();
    newItem.request = ++m_lastRequest;
    item->model()->toJson(newItem.shape);
    if (!m_api) {
        // For a picture the failure is imageUploadFailed, for other items createItemError; the
        // flag makes that choice.
        _failLater(newItem.id, item->type() == MoxelTypes::Image, newItem.request);
        return newItem.request;
    }
    // A picture or document uploaded already (its item's addition is tried again) is not
    // uploaded again: its item names the address the upload gave.
    switch (item->type()) {
    case MoxelTypes::Image:
        if (auto* picture = qobject_cast<ImageModel*>(item->model()); picture && !picture->url().isEmpty())
            _addUploaded(newItem, picture->url());
        else if (picture)
            _uploadPicture(newItem, picture->path());
        else
            _failLater(newItem.id, true, newItem.request);
        break;
    case MoxelTypes::OfficeDocument:
        if (auto* document = qobject_cast<OfficeDocumentModel*>(item->model()); document && !document->url().isEmpty())
            _addUploaded(newItem, document->url());
        else if (document)
            _uploadDocument(newItem, document->path());
        else
            _failLater(newItem.id, false, newItem.request);
        break;
    default:
        _addItem(newItem);
        break;
    }
    return newItem.request;
}

// The values are captured by copy since the item may be gone when the timer fires. With this
// object as context, the call is dropped if the object is destroyed first.
void PlovantPersintenceAPI::_failLater(const QByteArray& id, bool picture, quint64 request)
{
    QTimer::singleShot(0, this, [this, id, picture, request]() {
        if (picture)
            emit imageUploadFailed(id, request);
        else
            emit createItemError(id, request);
    });
}

void PlovantPersintenceAPI::_uploadPicture(const NewItem& item, const QString& path)
{
    TimedUploadSecResponse* response = m_api->secTimedUpload(path);
    if (!response) {
        LOG_WARN << "error when uploading an image: the picture cannot be read";
        _failLater(item.id, true, item.request);
        return;
    }
    // A second upload for the same item id replaces the entry of the first.
    m_uploads.insert(item.id, response);
    _track(response, item.canvasId.toUtf8(), m_uploadTimeoutMs, "A picture upload");
    const QByteArray id = item.id;
    const quint64 request = item.request;
    connect(response, &TimedUploadSecResponse::uploadProgress, this, [this, id, request](qlonglong sent, qlonglong total) {
        if (total == -1)
            return;
        // Whole percents, rounded down by the integer division: 1 of 3 gives 33, 999 of 1000 gives
        // 99, and 100 comes only when sent equals total. 1 of 200 gives 0 and is not reported. The
        // test for a total of 0 prevents a division by zero.
        double percent = 100.0;
        if (sent != total)
            percent = total == 0 ? 0.0 : double((sent * 100) / total);
        if (percent > 0)
            emit imageUploadProgress(id, percent, request);
    });
    connect(response, &TimedUploadSecResponse::timedUploaded, this, [this, response, item](bool done, const QString& url) {
        // Removes the entry only if it is still this upload's; a later upload of the same item may
        // have taken its place and must remain open to cancelUpload.
        if (m_uploads.value(item.id) == response)
            m_uploads.remove(item.id);
        _release(response);
        if (!done) {
            LOG_WARN << "error when uploading an image";
            emit imageUploadFailed(item.id, item.request);
            return;
        }
        // The address is announced before the item is added. If the receiver puts it into the
        // item's model and the addition then fails, the next createItem finds the url and goes
        // through _addUploaded, without a second upload.
        emit imageUploaded(item.id, url, item.request);
        NewItem uploaded = item;
        uploaded.shape.insert(QStringLiteral("url"), url);
        uploaded.shape.insert(QStringLiteral("path"), QString());
        _addItem(uploaded);
    });
}

// Works as _uploadPicture does, but without progress, without an entry in m_uploads, so
// cancelUpload does not find it, and with createItemError for its failures.
void PlovantPersintenceAPI::_uploadDocument(const NewItem& item, const QString& path)
{
    FileUploadEditableResponse* response = m_api->uploadEditableFile(path, item.canvasId, false);
    if (!response) {
        LOG_WARN << "error when uploading an file: the document cannot be read";
        _failLater(item.id, false, item.request);
        return;
    }
    _track(response, item.canvasId.toUtf8(), m_uploadTimeoutMs, "A document upload");
    connect(response, &FileUploadEditableResponse::fileUploaded, this,
            [this, response, item](bool done, const FileUploadEditableResponseModel& file) {
                _release(response);
                if (!done) {
                    LOG_WARN << "error when uploading an file";
                    emit createItemError(item.id, item.request);
                    return;
                }
                emit officeDocumentUploaded(item.id, file.url(), item.request);
                NewItem uploaded = item;
                uploaded.shape.insert(QStringLiteral("url"), file.url());
                uploaded.shape.insert(QStringLiteral("path"), QString());
                _addItem(uploaded);
            });
    // A third way for the upload to end, apart from done or not done; it has to release the
    // response and report a failure as well, or the item's creation would stay open.
    connect(response, &FileUploadEditableResponse::fileAlreadyExist, this, [this, response, item]() {
        _release(response);
        LOG_WARN << "error when uploading an file: the workspace has a file of that name";
        emit createItemError(item.id, item.request);
    });
}

void PlovantPersintenceAPI::_addUploaded(NewItem item, const QString& url)
{
    item.shape.insert(QStringLiteral("url"), url);
    item.shape.insert(QStringLiteral("path"), QString());
    _addItem(item);
}

void PlovantPersintenceAPI::_addItem(const NewItem& item)
{
    // Checked again because an upload may lie between createItem and here, and the client, held by
    // a QPointer, may have gone meanwhile. The failure is createItemError even for a picture, as
    // its upload is not what failed.
    if (!m_api) {
        _failLater(item.id, false, item.request);
        return;
    }
    const QString content = CanvasItem::contentText(item.canvasId, item.boardId, item.shape);
    AddItemResponse* response = m_api->addItem(item.canvasId, item.boardId, content);
    _track(response, item.canvasId.toUtf8(), m_addItemTimeoutMs, "An item addition");
    const QByteArray id = item.id;
    const quint64 request = item.request;
    connect(response, &AddItemResponse::itemAdded, this, [this, response, id, request](bool done, const BoardItemCreationResponse& created) {
        const bool boardGone = !done && response->answerStatus() == 404;
        _release(response);
        // An answer without uuid counts as a failure although it says done: the uuid becomes the
        // item's external id, and updateItem and deleteItem send nothing without one.
        if (done && !created.uuid().isEmpty()) {
            emit itemCreated(id, created.uuid().toUtf8(), created.creationTs(), request);
        } else if (boardGone) {
            LOG_INFO << "Item" << id << "has no board to be stored on any more: its creation is dropped";
            emit itemBoardGone(id, request);
        } else {
            emit createItemError(id, request);
        }
    });
}

quint64 PlovantPersintenceAPI::updateItem(CanvasItem* item)
{
    if (!item || !item->model())
        return 0;
    // The number is taken before the checks so that the failures below can name it too.
    const quint64 request = ++m_lastRequest;
    const QByteArray externalId = item->externalId();
    if (!m_api || externalId.isEmpty()) {
        LOG_WARN << "No update sent for" << item->id() << (externalId.isEmpty() ? "without external id" : "without client");
        QTimer::singleShot(0, this, [this, externalId, request]() { emit updateItemError(externalId, request); });
        return request;
    }
    // The content is read from the item now; a change made while the request runs needs an update
    // of its own.
    UpdateItemResponse* response = m_api->updateItem(item->canvasId(), item->boardId(), text(externalId), item->toContent());
    _track(response, item->canvasId().toUtf8());
    connect(response, &UpdateItemResponse::itemUpdated, this,
            [this, response, externalId, request](bool done, const QByteArray& id, qlonglong lastModificationTs) {
                const bool gone = !done && response->answerStatus() == 404;
                _release(response);
                if (done) {
                    emit itemUpdated(id, lastModificationTs, request);
                } else if (gone) {
                    LOG_INFO << "Item" << externalId << "is no longer stored: its update is dropped";
                    emit itemGone(externalId, request);
                } else {
                    emit updateItemError(externalId, request);
                }
            });
    return request;
}

// One request covers one canvas and one board, those of the first usable item, so the caller must
// pass items of a single board. ids and contents are filled together and match by position: of
// three items with the second lacking an external id, two entries remain in each. With none left
// it returns 0 and emits nothing.
quint64 PlovantPersintenceAPI::updateItems(const QList<CanvasItem*>& items)
{
    QStringList ids;
    QStringList contents;
    QString canvasId;
    QString boardId;
    for (const CanvasItem* item : items) {
        if (!item || item->externalId().isEmpty()) {
            LOG_WARN << "An item without external id left out of a bulk update";
            continue;
        }
        if (ids.isEmpty()) {
            canvasId = item->canvasId();
            boardId = item->boardId();
        }
        ids.append(text(item->externalId()));
        contents.append(item->toContent());
    }
    if (ids.isEmpty())
        return 0;
    const quint64 request = ++m_lastRequest;
    if (!m_api) {
        QTimer::singleShot(0, this, [this, request]() { emit updateItemError(QByteArray(), request); });
        return request;
    }
    UpdateItemsResponse* response = m_api->updateItems(canvasId, boardId, ids, contents);
    _track(response, canvasId.toUtf8());
    // The signals for a bulk update carry an empty id, so receivers have to recognise it by its
    // request number.
    connect(response, &UpdateItemsResponse::itemsUpdated, this, [this, response, request](bool done) {
        // Not all of them are held any more (404): other hubs deleted some or all, and the answer
        // does not say which.
        const bool gone = !done && response->answerStatus() == 404;
        _release(response);
        if (done)
            emit itemUpdated(QByteArray(), 1, request);
        else if (gone)
            emit itemGone(QByteArray(), request);
        else
            emit updateItemError(QByteArray(), request);
    });
    return request;
}

quint64 PlovantPersintenceAPI::deleteItem(const QByteArray& canvasId, const QByteArray& boardId, const QByteArray& externalId)
{
    const quint64 request = ++m_lastRequest;
    // An empty id is answered with an error signal, unlike in deleteItems, where a list without
    // usable ids returns 0 and no signal follows.
    if (!m_api || externalId.isEmpty()) {
        QTimer::singleShot(0, this, [this, externalId, request]() { emit deleteItemError(externalId, request); });
        return request;
    }
    DeleteItemResponse* response = m_api->deleteItem(text(canvasId), text(boardId), text(externalId));
    _track(response, canvasId);
    connect(response, &DeleteItemResponse::itemDeleted, this, [this, response, externalId, request](bool done) {
        // No record of it (404): another hub deleted it first, which is what was asked.
        const bool gone = !done && response->answerStatus() == 404;
        _release(response);
        if (gone)
            LOG_INFO << "Item" << externalId << "was deleted already";
        if (done || gone)
            emit itemDeleted(externalId, request);
        else
            emit deleteItemError(externalId, request);
    });
    return request;
}

quint64 PlovantPersintenceAPI::deleteItems(const QByteArray& canvasId, const QString& boardId, const QStringList& externalIds)
{
    QStringList ids = externalIds;
    // Drops empty ids before the request is built: "a", "", "b" goes out as two ids.
    ids.removeAll(QString());
    if (ids.isEmpty())
        return 0;
    const quint64 request = ++m_lastRequest;
    if (!m_api) {
        QTimer::singleShot(0, this, [this, request]() { emit deleteItemError(QByteArray(), request); });
        return request;
    }
    DeleteItemsResponse* response = m_api->deleteItems(text(canvasId), boardId, ids);
    _track(response, canvasId);
    connect(response, &DeleteItemsResponse::itemsDeleted, this, [this, response, request](bool done) {
        // None of them is held any more (404): other hubs deleted them first, which is what was asked.
        const bool gone = !done && response->answerStatus() == 404;
        _release(response);
        if (gone)
            LOG_INFO << "Items of deletion" << request << "were deleted already";
        if (done || gone)
            emit itemDeleted(QByteArray(), request);
        else
            emit deleteItemError(QByteArray(), request);
    });
    return request;
}

void PlovantPersintenceAPI::saveCanvas(CanvasModel*, HubWorkspaceModel*)
{
    // Every change is stored as it is made: there is nothing left to save.
}

void PlovantPersintenceAPI::saveBoard(CanvasModel*, HubBoardModel*)
{
}

// Returns 0 and emits nothing without a client. Otherwise the response ends in one of three ways,
// done, nothing to undo, or error, and each handler releases it and names the request.
quint64 PlovantPersintenceAPI::undo(const QByteArray& canvasId, const QByteArray& boardId)
{
    if (!m_api)
        return 0;
    const quint64 request = ++m_lastRequest;
    UndoResponse* response = m_api->undo(text(canvasId), boardId);
    connect(response, &UndoResponse::undoActionPerformed, this, [this, response, request]() {
        _release(response);
        emit undoActionPerformed(request);
    });
    connect(response, &UndoResponse::noUndoCommands, this, [this, response, request]() {
        _release(response);
        emit noUndoCommands(request);
    });
    connect(response, &UndoResponse::undoError, this, [this, response, request]() {
        _release(response);
        emit undoError(request);
    });
    return request;
}

quint64 PlovantPersintenceAPI::redo(const QByteArray& canvasId, const QByteArray& boardId)
{
    if (!m_api)
        return 0;
    const quint64 request = ++m_lastRequest;
    RedoResponse* response = m_api->redo(text(canvasId), boardId);
    connect(response, &RedoResponse::redoActionPerformed, this, [this, response, request]() {
        _release(response);
        emit redoActionPerformed(request);
    });
    connect(response, &RedoResponse::noRedoCommands, this, [this, response, request]() {
        _release(response);
        emit noRedoCommands(request);
    });
    connect(response, &RedoResponse::redoError, this, [this, response, request]() {
        _release(response);
        emit redoError(request);
    });
    return request;
}

// The result tells only whether the request was sent, a flag the client sets through the
// reference. Whether the board was then locked is known later, and a refusal shows only in the
// log.
bool PlovantPersintenceAPI::lock(const QByteArray& canvasId, const QByteArray& boardId)
{
    if (!m_api)
        return false;
    bool sent = false;
    if (LockResponse* response = m_api->lockBoard(text(canvasId), boardId, sent)) {
        connect(response, &LockResponse::locked, this, [this, response, boardId](bool done) {
            if (!done)
                LOG_WARN << "The lock of board" << boardId << "was refused";
            _release(response);
        });
    }
    return sent;
}

// As with lock, true means sent and not released; a failed release is only logged.
bool PlovantPersintenceAPI::unlock(const QByteArray& canvasId, const QByteArray& boardId)
{
    if (!m_api)
        return false;
    bool sent = false;
    if (UnlockResponse* response = m_api->unlockBoard(text(canvasId), boardId, sent)) {
        connect(response, &UnlockResponse::unlocked, this, [this, response, boardId](bool done) {
            if (!done)
                LOG_WARN << "The release of board" << boardId << "failed";
            _release(response);
        });
    }
    return sent;
}

// Reaches a picture upload only while it runs: once it has answered, its entry is gone from
// m_uploads and this returns false, even if the item's addition is still under way. An unknown id
// gives a null pointer from take and ends the same way.
bool PlovantPersintenceAPI::cancelUpload(const QByteArray& id)
{
    const QPointer<TimedUploadSecResponse> response = m_uploads.take(id);
    if (!response)
        return false;
    LOG_INFO << "Upload of" << id << "cancelled";
    // Nothing more is reported for a cancelled upload.
    disconnect(response, nullptr, this, nullptr);
    // Must follow the disconnect, or an answer given during the cancelling would come out as
    // imageUploadFailed. The pointer is tested again afterwards because cancel may have led to the
    // response's deletion; if it still exists, _release takes it out of m_sent.
    response->cancel();
    if (response)
        _release(response);
    return true;
}
