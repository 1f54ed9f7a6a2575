/*
 * Runs requested uploads one at a time: a request puts a row in the document list and an entry in
 * m_waiting, and _startNext hands the first entry to _start, which makes the request. The
 * request's answer comes back through _onUploaded or _onAlreadyExists; both end the running entry
 * with _endRunning, settle the row and call _startNext again. Entries and rows are tied together
 * by uid alone, so a row may go at any moment and the code looks it up again before each use. An
 * abort does not end the running entry itself: that is left to the aborted request's answer.
 */
#include "hub/UploadQueue.h"

#include "app/Logging.h"
#include "hub/DocumentModelList.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/FileUploadEditableResponse.h"

#include <QDateTime>
#include <QUrl>
#include <QUuid>

using namespace Plovant;

namespace {

// The local folder of a folder URL ("file:///home/hub/Documents") or of a plain path.
QString localFolder(const QString& filePath)
{
    const QUrl url(filePath);
    if (url.isLocalFile())
        return url.toLocalFile();
    return filePath;
}

} // namespace

UploadQueue::UploadQueue(PlovantAPI* api, DocumentModelList* documents, QObject* parent)
    : QObject(parent)
    , m_api(api)
{
    // Goes through the setter rather than the initializer list, so that the first list is
    // connected in the same way as a later one.
    setDocumentModelList(documents);
}

// A running request answers to nobody once the queue is gone.
UploadQueue::~UploadQueue() = default;

void UploadQueue::setDocumentModelList(DocumentModelList* documents)
{
    // Without the disconnect, clearing a list no longer in use would still empty this queue, and
    // setting the same list twice would connect it twice. Waiting entries are kept; those whose
    // uid the new list lacks are skipped by _startNext.
    if (m_documents)
        disconnect(m_documents, nullptr, this, nullptr);
    m_documents = documents;
    if (documents)
        connect(documents, &DocumentModelList::documentsCleared, this, &UploadQueue::_onDocumentsCleared);
}

QString UploadQueue::runningUid() const
{
    // m_running may still hold an entry whose response was destroyed without an answer; the
    // QPointer is then null, so it decides whether anything runs.
    return m_runningResponse ? m_running.uid : QString();
}

QStringList UploadQueue::waitingUids() const
{
    QStringList uids;
    for (const Entry& entry : m_waiting)
        uids.append(entry.uid);
    return uids;
}

int UploadQueue::_waitingIndex(const QString& uid) const
{
    for (int i = 0; i < m_waiting.size(); ++i)
        if (m_waiting.at(i).uid == uid)
            return i;
    return -1;
}

void UploadQueue::uploadDocument(const QString& filePath, const QString& fileName, const QString& workspaceId, bool replace)
{
    if (!m_documents)
        return;
    // The name is refused here before a row or an entry exists. A name that only the service knows
    // is caught later, in _onAlreadyExists.
    if (!replace && m_documents->containsName(fileName)) {
        emit uploadDocumentAlreadyExist(fileName, filePath, workspaceId);
        return;
    }
    const QString localPath = localFolder(filePath) + QLatin1Char('/') + fileName;
    DocumentModel document;
    document.setFileUid(QUuid::createUuid().toString());
    document.setName(fileName);
    document.setCreationTs(QDateTime::currentMSecsSinceEpoch());
    document.setLocalFilePath(localPath);
    document.setMimeType(localPath.split(QLatin1Char('.')).last());
    document.setState(DocumentModel::DOCUMENT_STATE_WAITING);

    // A replace whose name has no row takes the path of a new document, but keeps its replace flag
    // for the service.
    DocumentModel* row = replace ? m_documents->documentByName(fileName) : nullptr;
    if (row) {
        // The entry must follow the row already in the list, so the row's uid is used from here
        // on, not the fresh uuid made above.
        const QString uid = row->fileUid();
        m_documents->updateDocument(document, uid);
        const int waiting = _waitingIndex(uid);
        if (waiting >= 0) {
            // Already waiting: it now goes as a replace.
            m_waiting[waiting].replace = true;
            m_waiting[waiting].workspaceId = workspaceId;
        } else {
            // Queued before the abort, so that the entry is already there when the aborted
            // request's answer calls _startNext.
            m_waiting.append({ uid, true, workspaceId });
            // The replacement starts once the running request of that row has ended.
            if (runningUid() == uid)
                _abortRunning();
        }
    } else {
        const QString uid = document.fileUid();
        // Remembers that the service does not have this file yet; _onUploaded uses it to tell a
        // failed new upload from a failed replace of an existing file.
        m_newUploads.append(uid);
        m_documents->addDocument(document, true);
        m_waiting.append({ uid, replace, workspaceId });
    }
    _startNext();
}

void UploadQueue::retryUploadDocument(const QString& fileUid, const QString& workspaceId)
{
    if (!m_documents || !m_documents->documentByFileUid(fileUid) || fileUid.isEmpty()) {
        LOG_WARN << "No document" << fileUid << "to upload again";
        return;
    }
    if (runningUid() == fileUid || _waitingIndex(fileUid) >= 0) {
        LOG_WARN << "The document" << fileUid << "is being uploaded already";
        return;
    }
    m_documents->setDocumentState(fileUid, DocumentModel::DOCUMENT_STATE_WAITING);
    // Sent without replace, so a name that the workspace has got in the meantime ends in
    // _onAlreadyExists instead of overwriting that file.
    m_waiting.append({ fileUid, false, workspaceId });
    _startNext();
}

void UploadQueue::cancelUploadDocument(const QString& fileUid)
{
    if (fileUid.isEmpty())
        return;
    // Both can be true: a replace requested during the row's own upload waits behind it. Both are
    // read before the entries are removed.
    const bool running = runningUid() == fileUid;
    const bool waiting = _waitingIndex(fileUid) >= 0;
    if (!running && !waiting) {
        LOG_WARN << "No upload of" << fileUid << "to cancel";
        return;
    }
    for (int index = _waitingIndex(fileUid); index >= 0; index = _waitingIndex(fileUid))
        m_waiting.removeAt(index);
    if (running) {
        // The answer to the aborted request removes the row, or marks it failed.
        if (m_documents)
            m_documents->setDocumentState(fileUid, DocumentModel::DOCUMENT_STATE_CANCELLED);
        _abortRunning();
        return;
    }
    m_newUploads.removeAll(fileUid);
    if (m_documents)
        m_documents->removeDocument(fileUid);
}

void UploadQueue::cancelUploadDocumentQueue()
{
    const QList<Entry> waiting = m_waiting;
    // Emptied before any row is removed or the request aborted, so that the aborted request's
    // answer finds nothing to start.
    m_waiting.clear();
    for (const Entry& entry : waiting) {
        m_newUploads.removeAll(entry.uid);
        if (m_documents)
            m_documents->removeDocument(entry.uid);
    }
    if (m_runningResponse) {
        if (m_documents)
            m_documents->setDocumentState(m_running.uid, DocumentModel::DOCUMENT_STATE_CANCELLED);
        _abortRunning();
    }
    if (m_documents)
        m_documents->removeFailedDocuments();
    emit uploadDocumentFinished(QString());
}

void UploadQueue::_onDocumentsCleared()
{
    // The lists are emptied before the abort; the answer then finds neither a row nor a next
    // entry.
    m_waiting.clear();
    m_newUploads.clear();
    _abortRunning();
}

void UploadQueue::_abortRunning()
{
    // m_runningResponse stays set, so nothing else starts until _endRunning clears it or the
    // response is destroyed.
    if (m_runningResponse)
        m_api->cancelUploadEditableFile(m_runningResponse);
}

void UploadQueue::_startNext()
{
    while (!m_runningResponse && !m_waiting.isEmpty()) {
        const Entry entry = m_waiting.takeFirst();
        if (!m_documents || !m_documents->documentByFileUid(entry.uid) || entry.uid.isEmpty()) {
            LOG_WARN << "The upload of" << entry.uid << "has no document any more; the next one starts";
            m_newUploads.removeAll(entry.uid);
            continue;
        }
        // When _start fails no answer will come to move the queue on, so the loop itself goes to
        // the next entry.
        if (_start(entry))
            return;
    }
}

bool UploadQueue::_start(const Entry& entry)
{
    // The row must exist: _startNext has just checked it, and the pointer is not checked again
    // here.
    const DocumentModel* document = m_documents->documentByFileUid(entry.uid);
    const QString localPath = document->localFilePath();
    m_documents->setDocumentState(entry.uid, DocumentModel::DOCUMENT_STATE_UPLOADING);
    FileUploadEditableResponse* response = m_api->uploadEditableFile(localPath, entry.workspaceId, entry.replace);
    if (!response) {
        LOG_WARN << "The document" << localPath << "cannot be uploaded";
        m_documents->setDocumentState(entry.uid, DocumentModel::DOCUMENT_STATE_FAILED);
        m_newUploads.removeAll(entry.uid);
        return false;
    }
    m_running = entry;
    m_runningResponse = response;
    const QString uid = entry.uid;
    connect(response, &FileUploadEditableResponse::uploadProgress, this,
            [this, uid](qlonglong sent, qlonglong total) { _onProgress(uid, sent, total); });
    // The response is captured so that _endRunning can tell the running request's answer from
    // another one's.
    connect(response, &FileUploadEditableResponse::fileUploaded, this,
            [this, response](bool done, const FileUploadEditableResponseModel& record) { _onUploaded(response, done, record); });
    connect(response, &FileUploadEditableResponse::fileAlreadyExist, this, [this, response]() { _onAlreadyExists(response); });
    return true;
}

void UploadQueue::_onProgress(const QString& uid, qlonglong bytesSent, qlonglong bytesTotal)
{
    // A total of 0 gives no proportion to show, so the row keeps its last progress.
    if (m_documents && bytesTotal != 0)
        m_documents->setUploadProgress(uid, bytesSent, bytesTotal);
}

UploadQueue::Entry UploadQueue::_endRunning(FileUploadEditableResponse* response)
{
    // Disconnected first, so that each response is answered for once. An answer from a response
    // that is not the running one gives an empty entry, which matches no row.
    disconnect(response, nullptr, this, nullptr);
    if (m_runningResponse != response)
        return Entry();
    const Entry ended = m_running;
    m_running = Entry();
    m_runningResponse = nullptr;
    return ended;
}

void UploadQueue::_onUploaded(FileUploadEditableResponse* response, bool done, const FileUploadEditableResponseModel& record)
{
    const Entry ended = _endRunning(response);
    const QString uid = ended.uid;
    DocumentModel* row = m_documents && !uid.isEmpty() ? m_documents->documentByFileUid(uid) : nullptr;
    const QString serviceUid = record.uuid();
    // An answer that says done but carries no uuid is treated as a failure, as the row could not
    // be tied to the service's file.
    if (done && row && !serviceUid.isEmpty()) {
        // Three cases: the service's uid is unknown to the list and the row takes it over; it is
        // the row's own uid, as a replace may return, and nothing changes; or another row has it
        // and the local one is dropped.
        if (!m_documents->documentByFileUid(serviceUid))
            m_documents->changeFileUid(uid, serviceUid);
        else if (serviceUid != uid)
            // The hub server announced the file first: its row stands for it.
            m_documents->removeDocument(uid);
        DocumentModel uploaded;
        uploaded.setFileUid(serviceUid);
        uploaded.setName(record.name());
        uploaded.setUrl(record.url());
        uploaded.setMimeType(record.mimeType());
        uploaded.setSize(record.fileSize());
        uploaded.setCreationTs(record.creationTs());
        uploaded.setState(DocumentModel::DOCUMENT_STATE_UPLOADED);
        m_documents->updateDocument(uploaded);
        m_newUploads.removeAll(uid);
        emit documentUploaded(ended.workspaceId, serviceUid);
    } else if (row) {
        const int state = row->state();
        // A plain upload loses its row only when cancelled; otherwise it stays as FAILED and can
        // be retried. A replace loses it when the service never accepted the file, unless the row
        // is WAITING again, which means a newer replace has taken over. A failed replace of an
        // accepted file keeps its row.
        const bool gone = ended.replace ? m_newUploads.contains(uid) && state != DocumentModel::DOCUMENT_STATE_WAITING
                                        : state == DocumentModel::DOCUMENT_STATE_CANCELLED;
        if (gone) {
            m_documents->removeDocument(uid);
            m_newUploads.removeAll(uid);
        } else {
            m_documents->setDocumentState(uid, DocumentModel::DOCUMENT_STATE_FAILED);
        }
    } else {
        m_newUploads.removeAll(uid);
    }
    // The next upload is started before the signal, so listeners may already find another uid
    // running.
    _startNext();
    emit uploadDocumentFinished(ended.workspaceId);
}

void UploadQueue::_onAlreadyExists(FileUploadEditableResponse* response)
{
    const Entry ended = _endRunning(response);
    QString name;
    QString folder;
    if (const DocumentModel* row = m_documents && !ended.uid.isEmpty() ? m_documents->documentByFileUid(ended.uid) : nullptr) {
        name = row->name();
        const QString localPath = row->localFilePath();
        folder = QUrl::fromLocalFile(localPath.left(localPath.lastIndexOf(QLatin1Char('/')))).toString();
        m_documents->removeDocument(ended.uid);
    }
    m_newUploads.removeAll(ended.uid);
    // The queue moves on at once instead of waiting for the user's choice.
    _startNext();
    // The screen asks whether to replace it, and uploads it again from that folder if so.
    if (!name.isEmpty())
        emit uploadDocumentAlreadyExist(name, folder, ended.workspaceId);
    emit uploadDocumentFinished(ended.workspaceId);
}
