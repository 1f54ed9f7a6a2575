/*
 * Turns document requests into REST calls and messenger sends, and writes their answers and the
 * hub server's file events into the document list. A REST method asks m_api for a response object,
 * takes null as an immediate failure, and otherwise connects a lambda that finds the row again by
 * its uid, since the row or the list may be gone by then. Previews run in two steps:
 * filePreviewInfo stores the page count and URLs, then pagePreview downloads one picture into the
 * temporary folder. Both keep their running requests in m_pendingPreviews, and a mark left behind
 * there would block that preview from being requested again.
 */
#include "hub/DocumentOperations.h"

#include "app/Logging.h"
#include "hub/DocumentModelList.h"
#include "network/rest/PlovantAPI.h"
#include "network/rest/responses/FileDeleteResponse.h"
#include "network/rest/responses/FileDownloadResponse.h"
#include "network/rest/responses/FilePagePreviewResponse.h"
#include "network/rest/responses/FilePreviewInfoResponse.h"
#include "network/rest/responses/FilesUploadResponse.h"
#include "xmpp/XMPPMessenger.h"

#include <QUuid>

using namespace Plovant;

namespace {

DocumentModelPresences presenceOf(const xmpp::iq::HubInfo& hub)
{
    return DocumentModelPresences(hub.id, hub.name);
}

} // namespace

DocumentOperations::DocumentOperations(PlovantAPI* api, XMPPMessenger* messenger, DocumentModelList* documents,
                                       const QString& hubId, const QString& hubName, const QString& temporaryFolder,
                                       QObject* parent)
    : QObject(parent)
    , m_api(api)
    , m_messenger(messenger)
    , m_documents(documents)
    , m_hubId(hubId)
    , m_hubName(hubName)
    , m_temporary(temporaryFolder)
    , m_uploads(api, documents)
{
    // The queue's signals are connected straight to signals of this class, so they pass on
    // unchanged.
    connect(&m_uploads, &UploadQueue::uploadDocumentFinished, this, &DocumentOperations::uploadDocumentFinished);
    connect(&m_uploads, &UploadQueue::uploadDocumentAlreadyExist, this, &DocumentOperations::uploadDocumentAlreadyExist);
    // A finished upload starts the preview chain at page 0.
    connect(&m_uploads, &UploadQueue::documentUploaded, this,
            [this](const QString& workspaceId, const QString& fileUid) { filePreviewInfo(workspaceId, fileUid, 0); });
    // Without a messenger the REST operations still work, but no file events arrive. The messenger
    // is given only here, so a null one stays null for the life of this object.
    if (!messenger)
        return;
    connect(messenger, &XMPPMessenger::fileCreated, this, &DocumentOperations::onFileCreated);
    connect(messenger, &XMPPMessenger::fileDeleted, this, &DocumentOperations::onFileDeleted);
    connect(messenger, &XMPPMessenger::fileReplaced, this, &DocumentOperations::onFileReplaced);
    // These two are the answers to this hub's own openFile and closeFile and add or remove
    // m_hubId; fileOpened and fileClosed below bring the hub in the event itself.
    connect(messenger, &XMPPMessenger::openFileResponse, this, &DocumentOperations::onFileOpened);
    connect(messenger, &XMPPMessenger::closeFileResponse, this, &DocumentOperations::onFileClosed);
    connect(messenger, &XMPPMessenger::fileOpened, this, &DocumentOperations::onFileOpenedReceived);
    connect(messenger, &XMPPMessenger::fileClosed, this, &DocumentOperations::onFileClosedReceived);
    connect(messenger, &XMPPMessenger::filePreviewUpdated, this, &DocumentOperations::onFilePreviewUpdated);
    connect(messenger, &XMPPMessenger::filePreviewFailed, this, &DocumentOperations::onFilePreviewFailed);
}

DocumentOperations::~DocumentOperations() = default;

// The queue keeps its own pointer to the list, so both must change together or uploads would go on
// writing to the former list. Callbacks read m_documents when they run, so an answer to an earlier
// request goes to the new list, where an unknown uid changes nothing.
void DocumentOperations::setDocumentModelList(DocumentModelList* documents)
{
    m_documents = documents;
    m_uploads.setDocumentModelList(documents);
}

// Takes effect for later open and close answers; the hubs already entered in the rows are not
// rewritten.
void DocumentOperations::setHubIdentity(const QString& hubId, const QString& hubName)
{
    m_hubId = hubId;
    m_hubName = hubName;
}

// ------------------------------------------------------------------ uploads

void DocumentOperations::uploadDocument(const QString& filePath, const QString& fileName, const QString& workspaceId, bool replace)
{
    m_uploads.uploadDocument(filePath, fileName, workspaceId, replace);
}

void DocumentOperations::retryUploadDocument(const QString& fileUid, const QString& workspaceId)
{
    m_uploads.retryUploadDocument(fileUid, workspaceId);
}

void DocumentOperations::cancelUploadDocument(const QString& fileUid)
{
    m_uploads.cancelUploadDocument(fileUid);
}

void DocumentOperations::cancelUploadDocumentQueue()
{
    m_uploads.cancelUploadDocumentQueue();
}

// ------------------------------------------------------------------ downloads, deletions, the list

void DocumentOperations::downloadDocument(const QUrl& filePath, const QString& fileUid, const QString& workspaceId)
{
    FileDownloadResponse* response = m_api->downloadFile(workspaceId, fileUid, filePath);
    // No request was started, so the error is emitted before this method returns; a failure during
    // the transfer comes later, through the callback.
    if (!response) {
        LOG_WARN << "Problems creating download request";
        emit downloadDocumentError(fileUid);
        return;
    }
    // Success emits nothing here. Passing this as the context ends the connection with this
    // object, so the lambda cannot run on a destroyed one.
    connect(response, &FileDownloadResponse::fileDownloaded, this, [this, fileUid](bool done) {
        if (!done)
            emit downloadDocumentError(fileUid);
    });
}

// The row stays listed as DELETING while the request runs; it is removed only when the service
// confirms, and otherwise becomes DELETE_FAILED.
void DocumentOperations::deleteDocument(const QString& fileUid, const QString& workspaceId)
{
    FileDeleteResponse* response = m_api->deleteFile(workspaceId, fileUid);
    if (!response) {
        LOG_WARN << "Problems creating download request";
        if (m_documents)
            m_documents->setDocumentState(fileUid, DocumentModel::DOCUMENT_STATE_DELETE_FAILED);
        return;
    }
    if (m_documents)
        m_documents->setDocumentState(fileUid, DocumentModel::DOCUMENT_STATE_DELETING);
    connect(response, &FileDeleteResponse::fileDeleted, this, [this, fileUid](bool done) {
        if (!m_documents)
            return;
        // If onFileDeleted has already taken the row out, the uid is unknown and neither call
        // changes anything.
        if (done)
            m_documents->removeDocument(fileUid);
        else
            m_documents->setDocumentState(fileUid, DocumentModel::DOCUMENT_STATE_DELETE_FAILED);
    });
}

void DocumentOperations::filesUploaded(const QString& workspaceId)
{
    if (!m_documents)
        return;
    // The list is emptied before the request is made, so it stays empty when the request cannot be
    // created or fails.
    m_documents->clearDocuments();
    FilesUploadResponse* response = m_api->getFiles(workspaceId);
    if (!response)
        return;
    connect(response, &FilesUploadResponse::filesUploaded, this, [this](bool done, const QList<FileUploadEditableResponseModel>& files) {
        if (!done || !m_documents)
            return;
        // Rows are appended without sorting and sorted once after the loop, which spares a sort
        // for each file.
        for (const FileUploadEditableResponseModel& file : files) {
            DocumentModel document;
            document.setFileUid(file.uuid());
            document.setName(file.name());
            document.setUrl(file.url());
            document.setMimeType(file.mimeType());
            document.setState(DocumentModel::DOCUMENT_STATE_UPLOADED);
            document.setSize(file.fileSize());
            document.setCreationTs(file.creationTs());
            // Each pair holds the hub's id first and its name second.
            for (const auto& hub : file.hubsInDocument())
                document.addHubOnDocument(DocumentModelPresences(hub.first, hub.second));
            m_documents->addDocument(document, false);
        }
        m_documents->sortView();
    });
}

bool DocumentOperations::fileOpened(const QString& fileName) const
{
    // hubCount includes this hub once onFileOpened has entered it, so a file opened through the
    // hub server counts even when isOpen is false.
    const DocumentModel* document = m_documents ? m_documents->documentByName(fileName) : nullptr;
    return document && (document->isOpen() || document->hubCount() > 0);
}

// ------------------------------------------------------------------ previews

void DocumentOperations::_setNoPreview(const QString& fileUid)
{
    if (!m_documents)
        return;
    DocumentPreviewInfoModel none;
    // A count of -1 says there is no preview, while 0 says none is known yet; onFilePreviewUpdated
    // requests the info only for 0.
    none.setNumberOfPages(-1);
    m_documents->setDocumentPreviewInfo(fileUid, none);
}

void DocumentOperations::filePreviewInfo(const QString& workspaceId, const QString& fileUid, int pageNumber)
{
    // Page -1 marks the info request. A second call for the same file is dropped while one runs,
    // along with the page it asked for.
    if (m_pendingPreviews.contains(fileUid, -1))
        return;
    // Marked before the request is made, so both the null branch and the end of the callback have
    // to take the mark off.
    m_pendingPreviews.insert(fileUid, -1);
    FilePreviewInfoResponse* response = m_api->getFilePreviewInfo(workspaceId, fileUid);
    if (!response) {
        LOG_WARN << "Problems getting file preview Info";
        m_pendingPreviews.remove(fileUid, -1);
        _setNoPreview(fileUid);
        return;
    }
    connect(response, &FilePreviewInfoResponse::filePreviewInfo, this,
            [this, fileUid, pageNumber](bool done, const FilePreviewInfoResponseModel& record) {
                DocumentPreviewInfoModel info;
                info.setNumberOfPages(record.numberOfPages());
                const QList<QPair<QString, int>> pages = record.pagesInfo();
                // The page count is taken from the record either way; the URLs, the path slots and
                // the current page are filled only on success.
                if (done) {
                    QStringList urls;
                    for (const auto& page : pages)
                        urls.append(page.first);
                    info.setCurrentPage(pageNumber);
                    info.setPagesUrl(urls);
                    // Makes one empty path per URL. adoptPageFile refuses a page without a slot,
                    // so these must exist before a picture arrives: with 3 URLs, pages 0 to 2 are
                    // accepted and page 3 is not.
                    info.setPagesLocalPath(QVector<QString>(urls.size()).toList());
                }
                // Stored before pagePreview is called, because the finished download is written
                // into the info held by the listed document.
                if (m_documents)
                    m_documents->setDocumentPreviewInfo(fileUid, info);
                // The count and the page list are checked separately because they can differ: with
                // a count of 5 but 3 listed pages, page 3 passes the first test and is stopped by
                // the second, before at() could go out of range. A negative page fetches the info
                // alone.
                if (done && pageNumber >= 0 && record.numberOfPages() > pageNumber && pageNumber < pages.size())
                    pagePreview(fileUid, pageNumber, pages.at(pageNumber).first);
                m_pendingPreviews.remove(fileUid, -1);
            });
}

void DocumentOperations::pagePreview(const QString& fileUid, int pageNumber, const QString& pagePreviewUrl)
{
    // A page already being downloaded is not requested twice; the second call ends without a
    // signal.
    if (m_pendingPreviews.contains(fileUid, pageNumber))
        return;
    // The file's id and the page name the picture's file.
    const QString path = TemporaryFolder::isUuid(fileUid) && pageNumber >= 0
        ? m_temporary.reserve(TemporaryFolder::picturePrefix(),
                              QStringLiteral("-%1-%2.png").arg(QUuid::fromString(fileUid).toString(QUuid::WithoutBraces)).arg(pageNumber))
        : QString();
    // The path is also empty when the uid is not a uuid or the page is negative, so such values
    // never become part of a file name.
    if (path.isEmpty()) {
        LOG_WARN << "Imposible to create temporary file for page" << pageNumber << "of" << fileUid;
        emit pagePreviewError(fileUid, pageNumber);
        return;
    }
    FilePagePreviewResponse* response = m_api->downloadPagePreview(pagePreviewUrl, path);
    if (!response) {
        LOG_WARN << "Problems downloading page preview";
        // The name was reserved before the request, so it has to be released when no download
        // starts.
        m_temporary.remove(path);
        emit pagePreviewError(fileUid, pageNumber);
        return;
    }
    // Marked only once a response exists, so the early returns above have no mark to take off.
    m_pendingPreviews.insert(fileUid, pageNumber);
    connect(response, &FilePagePreviewResponse::pagePreviewDownloaded, this, [this, fileUid, pageNumber, path](bool done) {
        m_pendingPreviews.remove(fileUid, pageNumber);
        // Looked up again by uid, because the document may have been removed during the download.
        DocumentModel* document = done && m_documents ? m_documents->documentByFileUid(fileUid) : nullptr;
        // The document's preview info owns the picture from now on and deletes it when replaced.
        if (document && document->previewInfoObject()->adoptPageFile(pageNumber, path)) {
            // adoptPageFile changes the preview info directly, past the list, so the list has to
            // announce the change to its views.
            m_documents->notifyPreviewInfoChanged(fileUid);
            return;
        }
        // Reached when the download failed, the document is gone or the picture was not adopted,
        // for instance because the info was reset and has no slot for the page. No one owns the
        // file then, so it is removed; only a failed download is reported as an error.
        m_temporary.remove(path);
        if (!done)
            emit pagePreviewError(fileUid, pageNumber);
    });
}

void DocumentOperations::onFilePreviewUpdated(const QString& workspaceId, const QString& uid)
{
    const DocumentModel* document = m_documents ? m_documents->documentByFileUid(uid) : nullptr;
    if (!document)
        return;
    // A known count, or -1, is reset to 0 and no request starts here; only a document already at 0
    // has its info fetched. A document with 4 pages therefore goes to 0 on the first event and is
    // fetched on the next, if nothing has filled it in between.
    if (document->numberOfPages() != 0)
        m_documents->resetPreviewInfo(uid);
    else
        filePreviewInfo(workspaceId, uid, 0);
}

void DocumentOperations::onFilePreviewFailed(const QString&, const QString& uid)
{
    DocumentModel* document = m_documents ? m_documents->documentByFileUid(uid) : nullptr;
    if (!document)
        return;
    // Set on the document itself, not through the list, so the change has to be announced
    // separately.
    document->setNumberOfPages(-1);
    m_documents->notifyPreviewInfoChanged(uid);
}

// ------------------------------------------------------------------ opening and closing

void DocumentOperations::openFile(const QString& fileUid, const QString& workspaceId)
{
    _fileRequest(FileRequest::Open, fileUid, workspaceId);
}

void DocumentOperations::closeFile(const QString& fileUid, const QString& workspaceId)
{
    _fileRequest(FileRequest::Close, fileUid, workspaceId);
}

void DocumentOperations::_fileRequest(FileRequest request, const QString& fileUid, const QString& workspaceId)
{
    const bool open = request == FileRequest::Open;
    LOG_INFO << (open ? "openFile" : "closeFile") << fileUid;
    // A request that names no file or workspace is the caller's error, not a lost connection.
    if (fileUid.isEmpty() || workspaceId.isEmpty() || !m_messenger) {
        LOG_WARN << (open ? "Open" : "Close") << "file" << fileUid << "of workspace" << workspaceId
                 << (m_messenger ? "without its ids" : "without a messenger");
        if (open)
            emit openFileError(fileUid, workspaceId);
        else
            emit closeFileError(fileUid, workspaceId);
        return;
    }
    // A successful send changes no row yet; the hubs change when the answer reaches onFileOpened
    // or onFileClosed.
    const bool sent = open ? m_messenger->openFile(workspaceId, fileUid) : m_messenger->closeFile(workspaceId, fileUid);
    if (!sent)
        emit sendFailed();
}

void DocumentOperations::onFileOpened(const QString&, const QString& uid, const QList<xmpp::iq::HubInfo>& presence)
{
    if (!m_documents)
        return;
    // The answer brings the hubs that have the file open; this hub is then added from its own
    // identity, whether or not the answer names it.
    for (const xmpp::iq::HubInfo& hub : presence)
        m_documents->addHubToDocument(uid, presenceOf(hub));
    m_documents->addHubToDocument(uid, DocumentModelPresences(m_hubId, m_hubName));
}

void DocumentOperations::onFileClosed(const QString&, const QString& uid)
{
    // Only this hub is taken out; the others stay listed until their own close events arrive.
    if (m_documents)
        m_documents->removeHubFromDocument(uid, DocumentModelPresences(m_hubId, m_hubName));
}

void DocumentOperations::onFileOpenedReceived(const QString&, const QString& uid, const xmpp::iq::HubInfo& hubInfo)
{
    if (m_documents)
        m_documents->addHubToDocument(uid, presenceOf(hubInfo));
}

void DocumentOperations::onFileClosedReceived(const QString&, const QString& uid, const xmpp::iq::HubInfo& hubInfo)
{
    if (m_documents)
        m_documents->removeHubFromDocument(uid, presenceOf(hubInfo));
}

// ------------------------------------------------------------------ other hubs' files

void DocumentOperations::_fillAnnounced(DocumentModel& document, qlonglong creationTs, const QString& uid, const QString& name,
                                        const QString& url, const QString& mimeType, qlonglong size)
{
    // Writes only these seven fields, so it can fill a new document or overwrite a copy of a
    // listed one without losing the copy's hubs and previews.
    document.setFileUid(uid);
    // Shown as the file's name only; it never names a local file.
    document.setName(QUrl::fromPercentEncoding(name.toUtf8()));
    document.setUrl(url);
    document.setMimeType(mimeType);
    document.setSize(size);
    document.setCreationTs(creationTs);
    // Set regardless of the former state; a caller that needs to keep an uploading state must
    // restore it after this call.
    document.setState(DocumentModel::DOCUMENT_STATE_UPLOADED);
}

void DocumentOperations::onFileCreated(const QString&, qlonglong creationTs, const QString& uid, const QString& name,
                                       const QString& url, const QString& mimeType, qlonglong size, const QString&)
{
    if (!m_documents)
        return;
    const DocumentModel* listed = m_documents->documentByFileUid(uid);
    if (!listed) {
        DocumentModel document;
        _fillAnnounced(document, creationTs, uid, name, url, mimeType, size);
        m_documents->addDocument(document, true);
        return;
    }
    // Listed already (this hub's own upload, or an event heard twice): its row takes the
    // service's values and keeps its hubs, previews, whether it is open here and, while it is
    // being uploaded, its state.
    DocumentModel document(*listed);
    // Set explicitly, so the open flag does not depend on what the copy constructor takes over.
    document.setIsOpen(listed->isOpen());
    _fillAnnounced(document, creationTs, uid, name, url, mimeType, size);
    // Has to follow _fillAnnounced, which has just set UPLOADED. A row in PROCESSING goes back to
    // PROCESSING, so the upload's own flow decides when it ends; a row in DELETE_FAILED becomes
    // UPLOADED.
    if (DocumentModel::isUploadingState(listed->state()))
        document.setState(listed->state());
    m_documents->updateDocument(document);
}

void DocumentOperations::onFileReplaced(const QString&, qlonglong creationTs, const QString& uid, const QString& name,
                                        const QString& url, const QString& mimeType, qlonglong size, const QString& md5Sum)
{
    if (!m_documents)
        return;
    // Starts from an empty document instead of a copy of the row, since the old content's values
    // no longer apply.
    DocumentModel document;
    _fillAnnounced(document, creationTs, uid, name, url, mimeType, size);
    document.setMd5Sum(md5Sum);
    // A replaced file that is not listed is ignored, not added.
    if (!m_documents->updateDocument(document))
        return;
    // Lifts the mark of an info request made for the old content, so that a new one is not dropped
    // as a duplicate. Marks of single pages stay until their downloads end.
    m_pendingPreviews.remove(uid, -1);
    _setNoPreview(uid);
}

void DocumentOperations::onFileDeleted(const QString&, const QString& uid)
{
    // Also covers a file this hub deleted itself: whichever of this event and deleteDocument's
    // callback comes second finds no row.
    if (m_documents)
        m_documents->removeDocument(uid);
}
