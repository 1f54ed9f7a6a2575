#pragma once

#include "network/NetworkAPI.h"
#include "network/rest/BoardLocks.h"
#include "network/rest/ClientSettings.h"
#include "network/rest/Transport.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class QFile;
class QNetworkReply;

namespace Plovant {

class AddItemResponse;
class CopyBoardResponse;
class CreateBoardResponse;
class CreateWorkspaceResponse;
class DeleteBoardResponse;
class DeleteItemResponse;
class DeleteItemsResponse;
class DeleteWorkspaceResponse;
class DuplicateWorkspaceResponse;
class FeedbackResponse;
class FileDeleteResponse;
class FileDownloadResponse;
class FilePagePreviewResponse;
class FilePreviewInfoResponse;
class FileUploadEditableResponse;
class FilesUploadResponse;
class GetBoardResponse;
class GetWorkspaceResponse;
class GrantAccessResponse;
class LeaveWorkspaceResponse;
class ListWorkspacesResponse;
class LockResponse;
class LoginResponse;
class MultipartBody;
class RedoResponse;
class RefreshLoginResponse;
class Request;
class SaveWorkspaceResponse;
class ShareWorkspaceResponse;
class ThumbnailDownloadResponse;
class ThumbnailUploadResponse;
class TimedUploadSecResponse;
class UndoResponse;
class UnlockResponse;
class UpdateBoardResponse;
class UpdateItemResponse;
class UpdateItemsResponse;
class UpdateWorkspaceResponse;

// The cloud service's REST client: one method per endpoint, each returning at once a new
// response object that answers once through its signals. The caller connects to it right after
// the call; the response is deleted after its answer unless the caller gives it a parent of its
// own. To give up early the caller aborts (abortAll, abortLogin, the cancel methods) and hears
// the failure answer. One client serves the whole program; it lives on the GUI thread.
class PlovantAPI : public NetworkAPI
{
    Q_OBJECT

public:
    explicit PlovantAPI(const ClientSettings& settings, QObject* parent = nullptr);
    ~PlovantAPI() override;

    void setApiToken(const QString& token);
    // The secure connection to the service, set up ahead of the sign-in.
    void openServiceConnection();
    QUrl serviceUrl() const { return m_transport.serviceUrl(); }

    // Sign-in and token refresh.
    LoginResponse* login(const QString& password, const QString& serialNumber);
    RefreshLoginResponse* refreshLogin(const QString& token);
    void abortLogin();

    // Workspaces. createWorkspace and getWorkspace release the board locks still held.
    ListWorkspacesResponse* listWorkspaces();
    CreateWorkspaceResponse* createWorkspace(const QString& title, const QString& description, int width, int height);
    GetWorkspaceResponse* getWorkspace(const QString& uuid);
    UpdateWorkspaceResponse* updateWorkspace(const QString& uuid, const QString& title, const QString& description);
    DeleteWorkspaceResponse* deleteWorkspace(const QString& uuid);
    GrantAccessResponse* grantAccess(const QString& workspaceUuid, const QString& hubId);
    LeaveWorkspaceResponse* leaveWorkspace(const QString& uuid);
    DuplicateWorkspaceResponse* duplicateWorkspace(const QString& sourceUuid, const QString& title, const QString& description);
    SaveWorkspaceResponse* saveWorkspace(const QString& uuid);

    // Items; the content is the shape's JSON text, passed through unchanged.
    AddItemResponse* addItem(const QString& workspaceUuid, const QString& boardUuid, const QString& content);
    UpdateItemResponse* updateItem(const QString& workspaceUuid, const QString& boardUuid, const QString& itemUuid,
                                   const QString& content);
    DeleteItemResponse* deleteItem(const QString& workspaceUuid, const QString& boardUuid, const QString& itemUuid);
    // contents[i] is the new content of itemUuids[i]; lists of different lengths are refused.
    UpdateItemsResponse* updateItems(const QString& workspaceUuid, const QString& boardUuid, const QStringList& itemUuids,
                                     const QStringList& contents);
    DeleteItemsResponse* deleteItems(const QString& workspaceUuid, const QString& boardUuid, const QStringList& itemUuids);

    // Boards. getBoard, createBoard, copyBoard and deleteBoard release the board locks still held.
    GetBoardResponse* getBoard(const QString& workspaceUuid, const QString& boardUuid);
    CreateBoardResponse* createBoard(const QString& workspaceUuid, const QString& title, const QString& description);
    CopyBoardResponse* copyBoard(const QString& workspaceUuid, const QString& sourceBoardUuid, const QString& title,
                                 const QString& description);
    UpdateBoardResponse* updateBoard(const QString& workspaceUuid, const QString& boardUuid, const QString& title, int pageOrder);
    DeleteBoardResponse* deleteBoard(const QString& workspaceUuid, const QString& boardUuid);

    // The board lock is counted per board: only the first lockBoard of a board and the
    // unlockBoard that brings its count back to 0 reach the service; sent tells whether this call
    // sent a request (the result is null otherwise). A lock the service refuses is not counted.
    LockResponse* lockBoard(const QString& workspaceUuid, const QByteArray& boardUuid, bool& sent);
    UnlockResponse* unlockBoard(const QString& workspaceUuid, const QByteArray& boardUuid, bool& sent);
    int lockCountOf(const QByteArray& boardUuid) const;

    UndoResponse* undo(const QString& workspaceUuid, const QByteArray& boardUuid);
    RedoResponse* redo(const QString& workspaceUuid, const QByteArray& boardUuid);

    // Files and previews. The uploads return null, sending nothing, when the file cannot be read.
    FileUploadEditableResponse* uploadEditableFile(const QString& filePath, const QString& workspaceUuid, bool overrideFile);
    void cancelUploadEditableFile(FileUploadEditableResponse* response);
    FilesUploadResponse* getFiles(const QString& workspaceUuid);
    FileDownloadResponse* downloadFile(const QString& workspaceUuid, const QString& fileUuid, const QUrl& localFile);
    FileDeleteResponse* deleteFile(const QString& workspaceUuid, const QString& fileUuid);
    FilePreviewInfoResponse* getFilePreviewInfo(const QString& workspaceUuid, const QString& fileUuid);
    // The page URL comes from the service and is fetched as it is; the API token goes with it only
    // when it is on the service's own origin.
    FilePagePreviewResponse* downloadPagePreview(const QString& pageUrl, const QString& localPath);
    TimedUploadSecResponse* secTimedUpload(const QString& filePath);

    // Thumbnails, sharing by e-mail and feedback.
    ThumbnailDownloadResponse* downloadThumbnail(const QString& workspaceUuid, const QString& boardUuid, const QUrl& localFile);
    ThumbnailUploadResponse* uploadThumbnail(const QString& filePath, const QString& workspaceUuid, const QString& boardUuid);
    ShareWorkspaceResponse* shareWorkspace(const QString& workspaceUuid, const QString& destination, const QString& message,
                                           const QString& filePath, const QString& fileName, const QString& senderName);
    void cancelShareWorkspace(ShareWorkspaceResponse* response);
    // An empty log path sends the feedback without a file.
    FeedbackResponse* submitFeedback(const QString& firstName, const QString& lastName, const QString& email,
                                     const QString& comments, const QString& logFilePath);

private:
    // Sends the request (or refuses it, when it is not valid) and enters the response; returns it.
    template <typename Response>
    Response* _call(Request& request, Response* response, const QByteArray& body = QByteArray())
    {
        _send(request, response, body);
        return response;
    }
    // The same with a multipart body (its parts appended); the response hears the upload's progress.
    template <typename Response>
    Response* _upload(Request& request, MultipartBody* body, Response* response)
    {
        if (QNetworkReply* reply = _sendMultipart(request, body, response))
            connect(reply, &QNetworkReply::uploadProgress, response, &Response::onUploadProgress);
        return response;
    }
    // Each returns the reply, or null when the request was refused.
    QNetworkReply* _send(Request& request, NetworkAPIResponse* response, const QByteArray& body);
    QNetworkReply* _sendMultipart(Request& request, MultipartBody* body, NetworkAPIResponse* response);
    QNetworkReply* _enter(QNetworkReply* reply, Request& request, NetworkAPIResponse* response);

    // Opens a file to upload; null, with the warning of the calling method, when it cannot be read.
    static QFile* _openUpload(const QString& filePath, const char* function);
    // A multipart body whose first part is the file.
    static MultipartBody* _fileBody(QFile* file);
    // The file part: its name is always "blob"; the file goes with the body.
    static void _appendFile(MultipartBody* body, QFile* file);
    // A text part with the field's name quoted (feedback), and one with it bare (sharing).
    static void _appendText(MultipartBody* body, const QString& name, const QString& value);
    static void _appendInlineText(MultipartBody* body, const QString& name, const QString& value);

    UnlockResponse* _sendUnlock(const QString& workspaceUuid, const QByteArray& boardUuid);
    // Releases, at the service too, every board lock still held.
    void _resetBoardLocks();

    ClientSettings m_settings;
    Transport m_transport;
    QPointer<QNetworkReply> m_pendingLogin;
    BoardLocks m_boardLocks;
};

} // namespace Plovant
