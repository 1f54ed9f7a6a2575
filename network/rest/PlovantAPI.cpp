#include "network/rest/PlovantAPI.h"

#include "app/Logging.h"
#include "network/NetworkAccessManager.h"
#include "network/rest/RecordTypes.h"
#include "network/rest/requests/AddItemRequest.h"
#include "network/rest/requests/CopyBoardRequest.h"
#include "network/rest/requests/CreateBoardRequest.h"
#include "network/rest/requests/CreateWorkspaceRequest.h"
#include "network/rest/requests/DeleteBoardRequest.h"
#include "network/rest/requests/DeleteFileRequest.h"
#include "network/rest/requests/DeleteItemRequest.h"
#include "network/rest/requests/DeleteItemsRequest.h"
#include "network/rest/requests/DeleteWorkspaceRequest.h"
#include "network/rest/requests/DownloadFileRequest.h"
#include "network/rest/requests/DownloadThumbnailRequest.h"
#include "network/rest/requests/DuplicateWorkspaceRequest.h"
#include "network/rest/requests/FeedbackRequest.h"
#include "network/rest/requests/FilePreviewInfoRequest.h"
#include "network/rest/requests/GetBoardRequest.h"
#include "network/rest/requests/GetFilesRequest.h"
#include "network/rest/requests/GetWorkspaceRequest.h"
#include "network/rest/requests/GrantAccessRequest.h"
#include "network/rest/requests/LeaveWorkspaceRequest.h"
#include "network/rest/requests/ListWorkspacesRequest.h"
#include "network/rest/requests/LockBoardRequest.h"
#include "network/rest/requests/LoginRequest.h"
#include "network/rest/requests/PagePreviewRequest.h"
#include "network/rest/requests/RedoRequest.h"
#include "network/rest/requests/RefreshLoginRequest.h"
#include "network/rest/requests/SaveWorkspaceRequest.h"
#include "network/rest/requests/ShareWorkspaceRequest.h"
#include "network/rest/requests/TimedUploadRequest.h"
#include "network/rest/requests/UndoRequest.h"
#include "network/rest/requests/UnlockBoardRequest.h"
#include "network/rest/requests/UpdateBoardRequest.h"
#include "network/rest/requests/UpdateItemRequest.h"
#include "network/rest/requests/UpdateItemsRequest.h"
#include "network/rest/requests/UpdateWorkspaceRequest.h"
#include "network/rest/requests/UploadEditableFileRequest.h"
#include "network/rest/requests/UploadThumbnailRequest.h"
#include "network/rest/responses/AddItemResponse.h"
#include "network/rest/responses/CopyBoardResponse.h"
#include "network/rest/responses/CreateBoardResponse.h"
#include "network/rest/responses/CreateWorkspaceResponse.h"
#include "network/rest/responses/DeleteBoardResponse.h"
#include "network/rest/responses/DeleteItemResponse.h"
#include "network/rest/responses/DeleteItemsResponse.h"
#include "network/rest/responses/DeleteWorkspaceResponse.h"
#include "network/rest/responses/DuplicateWorkspaceResponse.h"
#include "network/rest/responses/FeedbackResponse.h"
#include "network/rest/responses/FileDeleteResponse.h"
#include "network/rest/responses/FileDownloadResponse.h"
#include "network/rest/responses/FilePagePreviewResponse.h"
#include "network/rest/responses/FilePreviewInfoResponse.h"
#include "network/rest/responses/FileUploadEditableResponse.h"
#include "network/rest/responses/FilesUploadResponse.h"
#include "network/rest/responses/GetBoardResponse.h"
#include "network/rest/responses/GetWorkspaceResponse.h"
#include "network/rest/responses/GrantAccessResponse.h"
#include "network/rest/responses/LeaveWorkspaceResponse.h"
#include "network/rest/responses/ListWorkspacesResponse.h"
#include "network/rest/responses/LockResponse.h"
#include "network/rest/responses/LoginResponse.h"
#include "network/rest/responses/RedoResponse.h"
#include "network/rest/responses/RefreshLoginResponse.h"
#include "network/rest/responses/SaveWorkspaceResponse.h"
#include "network/rest/responses/ShareWorkspaceResponse.h"
#include "network/rest/responses/ThumbnailDownloadResponse.h"
#include "network/rest/responses/ThumbnailUploadResponse.h"
#include "network/rest/responses/TimedUploadSecResponse.h"
#include "network/rest/responses/UndoResponse.h"
#include "network/rest/responses/UnlockResponse.h"
#include "network/rest/responses/UpdateBoardResponse.h"
#include "network/rest/responses/UpdateItemResponse.h"
#include "network/rest/responses/UpdateItemsResponse.h"
#include "network/rest/responses/UpdateWorkspaceResponse.h"

#include <QFile>
#include <QHttpMultiPart>
#include <QMutexLocker>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>
#include <QtDebug>

namespace Plovant {

PlovantAPI::PlovantAPI(QObject* parent)
    : PlovantAPI(ClientSettings::fromConfiguration(), parent)
{
}

PlovantAPI::PlovantAPI(const ClientSettings& settings, QObject* parent)
    : NetworkAPI(parent)
    , m_settings(settings)
{
    registerRecordTypes();
    baseUrl = m_settings.host;
    m_baseUrl = QUrl(baseUrl, QUrl::TolerantMode);
    // Runs after the dispatch, which was connected first.
    connect(networkAccessManager, &NetworkAccessManager::finished, this, [this](QNetworkReply* reply) {
        if (reply == pendingLogin)
            pendingLogin = nullptr;
    });
}

PlovantAPI::~PlovantAPI() = default;

void PlovantAPI::setApiToken(const QString& token)
{
    apiToken = token;
}

void PlovantAPI::replyFinished(QNetworkReply* reply)
{
    Q_UNUSED(reply)
}

LoginResponse* PlovantAPI::login(const QString& password, const QString& serialNumber)
{
    const QString userId = m_settings.userId ? m_settings.userId() : QString();
    LoginRequest request(m_baseUrl, password, serialNumber, userId);
    auto* response = new LoginResponse();
    pendingLogin = _sendWithToken(request, Verb::Post, request.body(), response, QString(), false);
    return response;
}

RefreshLoginResponse* PlovantAPI::refreshLogin(const QString& token)
{
    RefreshLoginRequest request(m_baseUrl, token);
    auto* response = new RefreshLoginResponse();
    _sendWithToken(request, Verb::Put, request.body(), response, token, true);
    return response;
}

void PlovantAPI::abortLogin()
{
    QNetworkReply* reply = pendingLogin;
    pendingLogin = nullptr;
    if (reply)
        reply->abort();
}

// ------------------------------------------------------------------ workspaces

ListWorkspacesResponse* PlovantAPI::listWorkspaces()
{
    ListWorkspacesRequest request(m_baseUrl);
    auto* response = new ListWorkspacesResponse();
    _send(request, Verb::Get, QByteArray(), response);
    return response;
}

CreateWorkspaceResponse* PlovantAPI::createWorkspace(const QString& title, const QString& description, int width, int height)
{
    _resetBoardLocks();
    CreateWorkspaceRequest request(m_baseUrl, title, description, width, height);
    auto* response = new CreateWorkspaceResponse();
    _send(request, Verb::Post, request.body(), response);
    return response;
}

GetWorkspaceResponse* PlovantAPI::getWorkspace(const QString& uuid)
{
    _resetBoardLocks();
    GetWorkspaceRequest request(m_baseUrl, uuid);
    auto* response = new GetWorkspaceResponse();
    _send(request, Verb::Get, QByteArray(), response);
    return response;
}

UpdateWorkspaceResponse* PlovantAPI::updateWorkspace(const QString& uuid, const QString& title, const QString& description)
{
    UpdateWorkspaceRequest request(m_baseUrl, uuid, title, description);
    auto* response = new UpdateWorkspaceResponse();
    _send(request, Verb::Put, request.body(), response);
    return response;
}

DeleteWorkspaceResponse* PlovantAPI::deleteWorkspace(const QString& uuid)
{
    DeleteWorkspaceRequest request(m_baseUrl, uuid);
    auto* response = new DeleteWorkspaceResponse();
    _send(request, Verb::Delete, QByteArray(), response);
    return response;
}

GrantAccessResponse* PlovantAPI::grantAccess(const QString& workspaceUuid, const QString& hubId)
{
    GrantAccessRequest request(m_baseUrl, workspaceUuid, hubId);
    auto* response = new GrantAccessResponse();
    _send(request, Verb::Put, request.body(), response);
    return response;
}

LeaveWorkspaceResponse* PlovantAPI::leaveWorkspace(const QString& uuid)
{
    LeaveWorkspaceRequest request(m_baseUrl, uuid);
    auto* response = new LeaveWorkspaceResponse();
    _send(request, Verb::Delete, QByteArray(), response);
    return response;
}

DuplicateWorkspaceResponse* PlovantAPI::duplicateWorkspace(const QString& sourceUuid, const QString& title, const QString& description)
{
    DuplicateWorkspaceRequest request(m_baseUrl, sourceUuid, title, description);
    auto* response = new DuplicateWorkspaceResponse();
    _send(request, Verb::Post, request.body(), response);
    return response;
}

SaveWorkspaceResponse* PlovantAPI::saveWorkspace(const QString& uuid)
{
    SaveWorkspaceRequest request(m_baseUrl, uuid);
    auto* response = new SaveWorkspaceResponse();
    _send(request, Verb::Put, QByteArray(), response);
    return response;
}

// ------------------------------------------------------------------ items

AddItemResponse* PlovantAPI::addItem(const QString& workspaceUuid, const QString& boardUuid, const QString& content)
{
    AddItemRequest request(m_baseUrl, workspaceUuid, boardUuid, content);
    auto* response = new AddItemResponse();
    _send(request, Verb::Post, request.body(), response);
    return response;
}

UpdateItemResponse* PlovantAPI::updateItem(const QString& workspaceUuid, const QString& boardUuid, const QString& itemUuid,
                                           const QString& content)
{
    UpdateItemRequest request(m_baseUrl, workspaceUuid, boardUuid, itemUuid, content);
    auto* response = new UpdateItemResponse();
    _send(request, Verb::Put, request.body(), response);
    return response;
}

DeleteItemResponse* PlovantAPI::deleteItem(const QString& workspaceUuid, const QString& boardUuid, const QString& itemUuid)
{
    DeleteItemRequest request(m_baseUrl, workspaceUuid, boardUuid, itemUuid);
    auto* response = new DeleteItemResponse();
    _send(request, Verb::Delete, QByteArray(), response);
    return response;
}

UpdateItemsResponse* PlovantAPI::updateItems(const QString& workspaceUuid, const QString& boardUuid,
                                             const QStringList& itemUuids, const QStringList& contents)
{
    UpdateItemsRequest request(m_baseUrl, workspaceUuid, boardUuid, itemUuids, contents);
    auto* response = new UpdateItemsResponse();
    _send(request, Verb::Put, request.body(), response);
    return response;
}

DeleteItemsResponse* PlovantAPI::deleteItems(const QString& workspaceUuid, const QString& boardUuid, const QStringList& itemUuids)
{
    DeleteItemsRequest request(m_baseUrl, workspaceUuid, boardUuid, itemUuids);
    auto* response = new DeleteItemsResponse();
    _send(request, Verb::DeleteWithBody, request.body(), response);
    return response;
}

// ------------------------------------------------------------------ boards

GetBoardResponse* PlovantAPI::getBoard(const QString& workspaceUuid, const QString& boardUuid)
{
    _resetBoardLocks();
    GetBoardRequest request(m_baseUrl, workspaceUuid, boardUuid);
    auto* response = new GetBoardResponse();
    _send(request, Verb::Get, QByteArray(), response);
    return response;
}

CreateBoardResponse* PlovantAPI::createBoard(const QString& workspaceUuid, const QString& title, const QString& description)
{
    _resetBoardLocks();
    CreateBoardRequest request(m_baseUrl, workspaceUuid, title, description);
    auto* response = new CreateBoardResponse();
    _send(request, Verb::Post, request.body(), response);
    return response;
}

CopyBoardResponse* PlovantAPI::copyBoard(const QString& workspaceUuid, const QString& sourceBoardUuid, const QString& title,
                                         const QString& description)
{
    _resetBoardLocks();
    CopyBoardRequest request(m_baseUrl, workspaceUuid, sourceBoardUuid, title, description);
    auto* response = new CopyBoardResponse();
    _send(request, Verb::Post, request.body(), response);
    return response;
}

UpdateBoardResponse* PlovantAPI::updateBoard(const QString& workspaceUuid, const QString& boardUuid, const QString& title, int pageOrder)
{
    UpdateBoardRequest request(m_baseUrl, workspaceUuid, boardUuid, title, pageOrder);
    auto* response = new UpdateBoardResponse();
    _send(request, Verb::Put, request.body(), response);
    return response;
}

DeleteBoardResponse* PlovantAPI::deleteBoard(const QString& workspaceUuid, const QString& boardUuid)
{
    _resetBoardLocks();
    DeleteBoardRequest request(m_baseUrl, workspaceUuid, boardUuid);
    auto* response = new DeleteBoardResponse();
    _send(request, Verb::Delete, QByteArray(), response);
    return response;
}

LockResponse* PlovantAPI::lockBoard(const QString& workspaceUuid, const QByteArray& boardUuid, bool& sent)
{
    QMutexLocker locker(&lockMutex);
    sent = false;
    BoardLock& lock = lockCount[boardUuid];
    LockResponse* response = nullptr;
    if (lock.count == 0) {
        sent = true;
        lock.workspaceUuid = workspaceUuid;
        lock.generation = ++m_lockGeneration;
        LockBoardRequest request(m_baseUrl, workspaceUuid, QString::fromUtf8(boardUuid));
        response = new LockResponse();
        // Connected before the caller can connect: the count is right when the caller hears.
        const quint64 generation = lock.generation;
        connect(response, &LockResponse::locked, this, [this, boardUuid, generation](bool done) {
            if (!done)
                _dropRefusedLock(boardUuid, generation);
        });
        _send(request, Verb::Put, QByteArray(), response);
    }
    ++lock.count;
    return response;
}

UnlockResponse* PlovantAPI::unlockBoard(const QString& workspaceUuid, const QByteArray& boardUuid, bool& sent)
{
    QMutexLocker locker(&lockMutex);
    sent = false;
    auto lock = lockCount.find(boardUuid);
    if (lock == lockCount.end() || lock->count == 0)
        return nullptr;
    if (--lock->count > 0)
        return nullptr;
    lockCount.erase(lock);
    sent = true;
    return _sendUnlock(workspaceUuid, boardUuid);
}

int PlovantAPI::lockCountOf(const QByteArray& boardUuid)
{
    QMutexLocker locker(&lockMutex);
    return lockCount.value(boardUuid).count;
}

UnlockResponse* PlovantAPI::_sendUnlock(const QString& workspaceUuid, const QByteArray& boardUuid)
{
    UnlockBoardRequest request(m_baseUrl, workspaceUuid, QString::fromUtf8(boardUuid));
    auto* response = new UnlockResponse();
    _send(request, Verb::Put, QByteArray(), response);
    return response;
}

void PlovantAPI::_resetBoardLocks()
{
    QMutexLocker locker(&lockMutex);
    const auto held = lockCount;
    lockCount.clear();
    for (auto lock = held.cbegin(); lock != held.cend(); ++lock) {
        if (lock->count <= 0)
            continue;
        LOG_INFO << "Releasing the lock of board" << lock.key();
        // Nobody waits for these answers: the client disposes of them.
        UnlockResponse* response = _sendUnlock(lock->workspaceUuid, lock.key());
        response->setParent(this);
        connect(response, &UnlockResponse::unlocked, response, &QObject::deleteLater);
    }
}

void PlovantAPI::_dropRefusedLock(const QByteArray& boardUuid, quint64 generation)
{
    QMutexLocker locker(&lockMutex);
    auto lock = lockCount.find(boardUuid);
    // Only the lock this request took: a reset and a new lock since then are left alone.
    if (lock != lockCount.end() && lock->generation == generation) {
        LOG_WARN << "The lock of board" << boardUuid << "was refused; it is not held";
        lockCount.erase(lock);
    }
}

UndoResponse* PlovantAPI::undo(const QString& workspaceUuid, const QByteArray& boardUuid)
{
    UndoRequest request(m_baseUrl, workspaceUuid, QString::fromUtf8(boardUuid));
    auto* response = new UndoResponse();
    _send(request, Verb::Post, request.body(), response);
    return response;
}

RedoResponse* PlovantAPI::redo(const QString& workspaceUuid, const QByteArray& boardUuid)
{
    RedoRequest request(m_baseUrl, workspaceUuid, QString::fromUtf8(boardUuid));
    auto* response = new RedoResponse();
    _send(request, Verb::Post, request.body(), response);
    return response;
}

// ------------------------------------------------------------------ files and previews

QFile* PlovantAPI::_openUpload(const QString& filePath, const char* function)
{
    auto* file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        qWarning("%s Impossible to open %s", function, qUtf8Printable(filePath));
        delete file;
        return nullptr;
    }
    return file;
}

QHttpPart PlovantAPI::_filePart(QFile* file)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArrayLiteral("form-data; name=\"file\"; filename=\"blob\""));
    part.setBodyDevice(file);
    return part;
}

QHttpPart PlovantAPI::createTextPart(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"" + name.toUtf8() + '"'));
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    part.setBody(value.toUtf8());
    return part;
}

QHttpPart PlovantAPI::_inlineTextPart(const QString& name, const QString& value)
{
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("text/plain"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=" + name.toUtf8()));
    part.setBody(value.toUtf8());
    return part;
}

FileUploadEditableResponse* PlovantAPI::uploadEditableFile(const QString& filePath, const QString& workspaceUuid, const bool overrideFile)
{
    QFile* file = _openUpload(filePath, Q_FUNC_INFO);
    if (!file)
        return nullptr;
    UploadEditableFileRequest request(m_baseUrl, workspaceUuid, filePath, overrideFile);
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multipart->append(_filePart(file));
    file->setParent(multipart);
    auto* response = new FileUploadEditableResponse();
    if (QNetworkReply* reply = _sendMultipart(request, Verb::Post, multipart, response))
        connect(reply, &QNetworkReply::uploadProgress, response, &FileUploadEditableResponse::onUploadProgress);
    return response;
}

void PlovantAPI::cancelUploadEditableFile(FileUploadEditableResponse* response)
{
    if (QNetworkReply* reply = pendingResponses.key(response, nullptr))
        reply->abort();
}

FilesUploadResponse* PlovantAPI::getFiles(const QString& workspaceUuid)
{
    GetFilesRequest request(m_baseUrl, workspaceUuid);
    auto* response = new FilesUploadResponse();
    _send(request, Verb::Get, QByteArray(), response);
    return response;
}

FileDownloadResponse* PlovantAPI::downloadFile(const QString& workspaceUuid, const QString& fileUuid, const QUrl& localFile)
{
    DownloadFileRequest request(m_baseUrl, workspaceUuid, fileUuid);
    auto* response = new FileDownloadResponse(localFile.toLocalFile());
    _send(request, Verb::Get, QByteArray(), response, Timing::Transfer);
    return response;
}

FileDeleteResponse* PlovantAPI::deleteFile(const QString& workspaceUuid, const QString& fileUuid)
{
    DeleteFileRequest request(m_baseUrl, workspaceUuid, fileUuid);
    auto* response = new FileDeleteResponse();
    _send(request, Verb::Delete, QByteArray(), response);
    return response;
}

FilePreviewInfoResponse* PlovantAPI::getFilePreviewInfo(const QString& workspaceUuid, const QString& fileUuid)
{
    FilePreviewInfoRequest request(m_baseUrl, workspaceUuid, fileUuid);
    auto* response = new FilePreviewInfoResponse(fileUuid);
    _send(request, Verb::Get, QByteArray(), response);
    return response;
}

FilePagePreviewResponse* PlovantAPI::downloadPagePreview(const QString& pageUrl, const QString& localPath)
{
    PagePreviewRequest request(pageUrl);
    auto* response = new FilePagePreviewResponse(localPath);
    _send(request, Verb::Get, QByteArray(), response, Timing::Transfer);
    return response;
}

TimedUploadSecResponse* PlovantAPI::secTimedUpload(const QString& filePath)
{
    QFile* file = _openUpload(filePath, Q_FUNC_INFO);
    if (!file)
        return nullptr;
    TimedUploadRequest request(m_baseUrl, filePath);
    request.setPriority(QNetworkRequest::HighPriority);
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multipart->append(_filePart(file));
    file->setParent(multipart);
    auto* response = new TimedUploadSecResponse();
    _sendMultipart(request, Verb::Post, multipart, response);
    return response;
}

// ------------------------------------------------------------------ thumbnails, sharing, feedback

ThumbnailDownloadResponse* PlovantAPI::downloadThumbnail(const QString& workspaceUuid, const QString& boardUuid, const QUrl& localFile)
{
    DownloadThumbnailRequest request(m_baseUrl, workspaceUuid, boardUuid);
    auto* response = new ThumbnailDownloadResponse(localFile.toLocalFile());
    _send(request, Verb::Get, QByteArray(), response, Timing::Transfer);
    return response;
}

ThumbnailUploadResponse* PlovantAPI::uploadThumbnail(const QString& filePath, const QString& workspaceUuid, const QString& boardUuid)
{
    QFile* file = _openUpload(filePath, Q_FUNC_INFO);
    if (!file)
        return nullptr;
    UploadThumbnailRequest request(m_baseUrl, workspaceUuid, boardUuid, filePath);
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multipart->append(_filePart(file));
    file->setParent(multipart);
    auto* response = new ThumbnailUploadResponse();
    if (QNetworkReply* reply = _sendMultipart(request, Verb::Put, multipart, response))
        connect(reply, &QNetworkReply::uploadProgress, response, &ThumbnailUploadResponse::onUploadProgress);
    return response;
}

ShareWorkspaceResponse* PlovantAPI::shareWorkspace(const QString& workspaceUuid, const QString& destination, const QString& message,
                                                   const QString& filePath, const QString& fileName, const QString& senderName)
{
    QFile* file = _openUpload(filePath, Q_FUNC_INFO);
    if (!file)
        return nullptr;
    ShareWorkspaceRequest request(m_baseUrl, workspaceUuid, fileName);
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multipart->append(_filePart(file));
    file->setParent(multipart);
    multipart->append(_inlineTextPart(QStringLiteral("destination"), destination));
    multipart->append(_inlineTextPart(QStringLiteral("message"), message));
    multipart->append(_inlineTextPart(QStringLiteral("senderName"), senderName));
    auto* response = new ShareWorkspaceResponse();
    if (QNetworkReply* reply = _sendMultipart(request, Verb::Post, multipart, response))
        connect(reply, &QNetworkReply::uploadProgress, response, &ShareWorkspaceResponse::onUploadProgress);
    return response;
}

void PlovantAPI::cancelShareWorkspace(ShareWorkspaceResponse* response)
{
    if (QNetworkReply* reply = pendingResponses.key(response, nullptr))
        reply->abort();
}

FeedbackResponse* PlovantAPI::submitFeedback(const QString& firstName, const QString& lastName, const QString& email,
                                             const QString& comments, const QString& logFilePath)
{
    QFile* file = nullptr;
    if (!logFilePath.isEmpty()) {
        file = new QFile(logFilePath);
        if (!file->open(QIODevice::ReadOnly)) {
            LOG_WARN << "Couldn't open file " << logFilePath;
            delete file;
            return nullptr;
        }
    }
    FeedbackRequest request(m_baseUrl);
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    multipart->append(createTextPart(QStringLiteral("firstName"), firstName));
    multipart->append(createTextPart(QStringLiteral("lastName"), lastName));
    multipart->append(createTextPart(QStringLiteral("email"), email));
    multipart->append(createTextPart(QStringLiteral("comments"), comments));
    if (file) {
        multipart->append(_filePart(file));
        file->setParent(multipart);
    }
    auto* response = new FeedbackResponse();
    _sendMultipart(request, Verb::Post, multipart, response);
    return response;
}

// ------------------------------------------------------------------ the frame

namespace {

QNetworkAccessManager::Operation operationOf(int verb)
{
    static const QNetworkAccessManager::Operation operations[] = {
        QNetworkAccessManager::GetOperation, QNetworkAccessManager::PostOperation, QNetworkAccessManager::PutOperation,
        QNetworkAccessManager::DeleteOperation, QNetworkAccessManager::CustomOperation
    };
    return operations[verb];
}

} // namespace

bool PlovantAPI::_prepare(Request& request, Verb verb, NetworkAPIResponse* response, const QString& token, bool withToken)
{
    if (!request.isValid()) {
        refuse(request, operationOf(int(verb)), request.refusal(), response);
        return false;
    }
    if (withToken)
        _setTokenHeader(request, token);
    applySslConfiguration(request);
    // No cookie of an earlier answer reaches a later request.
    _resetCookies();
    return true;
}

QNetworkReply* PlovantAPI::_send(Request& request, Verb verb, const QByteArray& body, NetworkAPIResponse* response, Timing timing)
{
    if (!_prepare(request, verb, response, apiToken, true))
        return nullptr;
    // Transfers are watched for progress instead of a time-out on the whole.
    const int timeout = timing == Timing::Ordinary ? m_settings.requestTimeoutMs : 0;
    QNetworkReply* reply = nullptr;
    switch (verb) {
    case Verb::Get:
        reply = networkAccessManager->get(request, timeout);
        break;
    case Verb::Post:
        reply = networkAccessManager->post(request, body, timeout);
        break;
    case Verb::Put:
        reply = networkAccessManager->put(request, body, timeout);
        break;
    case Verb::Delete:
        reply = networkAccessManager->deleteResource(request, timeout);
        break;
    case Verb::DeleteWithBody:
        reply = networkAccessManager->deleteResource(request, body, timeout);
        break;
    }
    return _enter(reply, request, verb, response, timing);
}

QNetworkReply* PlovantAPI::_sendWithToken(Request& request, Verb verb, const QByteArray& body, NetworkAPIResponse* response,
                                          const QString& token, bool withToken)
{
    if (!_prepare(request, verb, response, token, withToken))
        return pendingResponses.key(response, nullptr);
    const int timeout = m_settings.requestTimeoutMs;
    QNetworkReply* reply = verb == Verb::Post ? networkAccessManager->post(request, body, timeout)
                                              : networkAccessManager->put(request, body, timeout);
    return _enter(reply, request, verb, response, Timing::Ordinary);
}

QNetworkReply* PlovantAPI::_sendMultipart(Request& request, Verb verb, QHttpMultiPart* multipart, NetworkAPIResponse* response)
{
    if (!_prepare(request, verb, response, apiToken, true)) {
        delete multipart;
        return nullptr;
    }
    // The multipart body gives the length of what it sends; no other length is declared.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("multipart/form-data; boundary=" + multipart->boundary()));
    QNetworkReply* reply = verb == Verb::Put ? networkAccessManager->put(request, multipart, 0)
                                             : networkAccessManager->post(request, multipart, 0);
    if (reply)
        multipart->setParent(reply);
    else
        delete multipart;
    return _enter(reply, request, verb, response, Timing::Transfer);
}

QNetworkReply* PlovantAPI::_enter(QNetworkReply* reply, Request& request, Verb verb, NetworkAPIResponse* response, Timing timing)
{
    if (!reply) {
        refuse(request, operationOf(int(verb)), QStringLiteral("the network access layer is not available"), response);
        return nullptr;
    }
    pendingResponses.insert(reply, response);
    response->replyStarted(reply);
    if (timing == Timing::Transfer)
        _watchTransfer(reply);
    return reply;
}

void PlovantAPI::_watchTransfer(QNetworkReply* reply)
{
    auto* watchdog = new QTimer(reply);
    watchdog->setSingleShot(true);
    watchdog->setInterval(m_settings.transferTimeoutMs);
    connect(watchdog, &QTimer::timeout, reply, [reply]() {
        if (!reply->isFinished()) {
            LOG_WARN << "No progress on" << reply->url().toString(QUrl::RemoveQuery) << "for too long";
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::uploadProgress, watchdog, [watchdog]() { watchdog->start(); });
    connect(reply, &QNetworkReply::downloadProgress, watchdog, [watchdog]() { watchdog->start(); });
    connect(reply, &QNetworkReply::finished, watchdog, &QTimer::stop);
    watchdog->start();
}

bool PlovantAPI::_isServiceOrigin(const QUrl& url) const
{
    const auto defaultPort = [](const QUrl& u) { return u.scheme() == QLatin1String("https") ? 443 : 80; };
    return url.scheme() == m_baseUrl.scheme() && url.host() == m_baseUrl.host()
           && url.port(defaultPort(url)) == m_baseUrl.port(defaultPort(m_baseUrl));
}

void PlovantAPI::_setTokenHeader(Request& request, const QString& token)
{
    // The token opens the hub's account: it goes to the service and nowhere else.
    if (!_isServiceOrigin(request.url())) {
        LOG_WARN << "No API token sent to" << request.url().host() << ": it is not the service's origin";
        return;
    }
    // Before sign-in the header goes out empty (a null value would drop it).
    QByteArray value = token.toUtf8();
    if (value.isNull())
        value = QByteArrayLiteral("");
    request.setRawHeader(tokenHeaderName, value);
}

void PlovantAPI::_resetCookies()
{
    if (QNetworkCookieJar* old = networkAccessManager->cookieJar())
        old->deleteLater();
    networkAccessManager->setCookieJar(new QNetworkCookieJar());
}

void PlovantAPI::applySslConfiguration(QNetworkRequest& request)
{
    if (!m_sslConfigurationComplete) {
        // Qt's secure protocol default; the server must prove itself against the system's CAs or
        // the deployment's own.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        bool complete = true;

        if (!m_settings.caCertificatesFile.isEmpty()) {
            const auto authorities = QSslCertificate::fromPath(m_settings.caCertificatesFile, QSsl::Pem,
                                                               QSslCertificate::PatternSyntax::FixedString);
            if (authorities.isEmpty()) {
                LOG_WARN << "No CA certificate could be read from" << m_settings.caCertificatesFile;
                complete = false;
            }
            configuration.setCaCertificates(QSslConfiguration::systemCaCertificates() + authorities);
        }

        const auto chain = QSslCertificate::fromPath(m_settings.certificateFile, QSsl::Pem,
                                                     QSslCertificate::PatternSyntax::FixedString);
        if (chain.isEmpty()) {
            LOG_WARN << "No client certificate could be read from" << m_settings.certificateFile;
            complete = false;
        } else {
            configuration.setLocalCertificateChain(chain);
        }

        QFile keyFile(m_settings.privateKeyFile);
        if (keyFile.open(QIODevice::ReadOnly)) {
            const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem, QSsl::PrivateKey, m_settings.privateKeyPassphrase.toUtf8());
            keyFile.close();
            if (key.isNull()) {
                LOG_WARN << "The client key in" << m_settings.privateKeyFile << "cannot be read with the pass phrase set";
                complete = false;
            } else {
                configuration.setPrivateKey(key);
            }
        } else {
            LOG_WARN << "The client key file" << m_settings.privateKeyFile << "cannot be opened";
            complete = false;
        }

        m_sslConfiguration = configuration;
        // Incomplete material is read again next time (the service refuses the request meanwhile).
        m_sslConfigurationComplete = complete;
    }
    request.setSslConfiguration(m_sslConfiguration);
}

} // namespace Plovant
