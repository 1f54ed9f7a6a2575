// The files, previews, thumbnails, sharing and feedback endpoints of PlovantAPI, and the
// multipart bodies of its uploads.
#include "network/rest/PlovantAPI.h"

#include "app/Logging.h"
#include "network/rest/Endpoints.h"
#include "network/rest/UploadBody.h"
#include "network/rest/responses/FeedbackResponse.h"
#include "network/rest/responses/FileDeleteResponse.h"
#include "network/rest/responses/FileDownloadResponse.h"
#include "network/rest/responses/FilePagePreviewResponse.h"
#include "network/rest/responses/FilePreviewInfoResponse.h"
#include "network/rest/responses/FileUploadEditableResponse.h"
#include "network/rest/responses/FilesUploadResponse.h"
#include "network/rest/responses/ShareWorkspaceResponse.h"
#include "network/rest/responses/ThumbnailDownloadResponse.h"
#include "network/rest/responses/ThumbnailUploadResponse.h"
#include "network/rest/responses/TimedUploadSecResponse.h"

#include <QFile>
#include <QNetworkReply>
#include <QtDebug>

namespace Plovant {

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

MultipartBody* PlovantAPI::_fileBody(QFile* file)
{
    auto* body = new MultipartBody();
    _appendFile(body, file);
    return body;
}

void PlovantAPI::_appendFile(MultipartBody* body, QFile* file)
{
    body->appendPart({ { "Content-Type", "application/octet-stream" }, { "Content-Disposition", "form-data; name=\"file\"; filename=\"blob\"" } },
                     file);
}

void PlovantAPI::_appendText(MultipartBody* body, const QString& name, const QString& value)
{
    body->appendPart({ { "Content-Disposition", "form-data; name=\"" + name.toUtf8() + '"' }, { "Content-Type", "text/plain" } },
                     value.toUtf8());
}

void PlovantAPI::_appendInlineText(MultipartBody* body, const QString& name, const QString& value)
{
    body->appendPart({ { "Content-Type", "text/plain" }, { "Content-Disposition", "form-data; name=" + name.toUtf8() } }, value.toUtf8());
}

// ------------------------------------------------------------------ files and previews

FileUploadEditableResponse* PlovantAPI::uploadEditableFile(const QString& filePath, const QString& workspaceUuid, bool overrideFile)
{
    QFile* file = _openUpload(filePath, Q_FUNC_INFO);
    if (!file)
        return nullptr;
    UploadEditableFileRequest request(serviceUrl(), workspaceUuid);
    request.setFileNameHeader(Request::baseName(filePath), Request::FileNameEncoding::PercentEncoded);
    request.setRawHeader(QByteArrayLiteral("X-Override-File"), overrideFile ? QByteArrayLiteral("true") : QByteArrayLiteral("false"));
    return _upload(request, _fileBody(file), new FileUploadEditableResponse(this));
}

void PlovantAPI::cancelUploadEditableFile(FileUploadEditableResponse* response)
{
    if (QNetworkReply* reply = replyOf(response))
        reply->abort();
}

FilesUploadResponse* PlovantAPI::getFiles(const QString& workspaceUuid)
{
    GetFilesRequest request(serviceUrl(), workspaceUuid);
    return _call(request, new FilesUploadResponse(this));
}

FileDownloadResponse* PlovantAPI::downloadFile(const QString& workspaceUuid, const QString& fileUuid, const QUrl& localFile)
{
    DownloadFileRequest request(serviceUrl(), workspaceUuid, fileUuid);
    return _call(request, new FileDownloadResponse(localFile.toLocalFile(), this));
}

FileDeleteResponse* PlovantAPI::deleteFile(const QString& workspaceUuid, const QString& fileUuid)
{
    DeleteFileRequest request(serviceUrl(), workspaceUuid, fileUuid);
    return _call(request, new FileDeleteResponse(this));
}

FilePreviewInfoResponse* PlovantAPI::getFilePreviewInfo(const QString& workspaceUuid, const QString& fileUuid)
{
    FilePreviewInfoRequest request(serviceUrl(), workspaceUuid, fileUuid);
    return _call(request, new FilePreviewInfoResponse(fileUuid, this));
}

FilePagePreviewResponse* PlovantAPI::downloadPagePreview(const QString& pageUrl, const QString& localPath)
{
    PagePreviewRequest request(QUrl(pageUrl, QUrl::TolerantMode));
    // Only http and https addresses are fetched: anything else (a local file...) is refused.
    const QString scheme = request.url().scheme();
    if (!request.url().isValid() || request.url().host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        request.refuse(QStringLiteral("the page address is not an http or https URL"));
    return _call(request, new FilePagePreviewResponse(localPath, this));
}

TimedUploadSecResponse* PlovantAPI::secTimedUpload(const QString& filePath)
{
    QFile* file = _openUpload(filePath, Q_FUNC_INFO);
    if (!file)
        return nullptr;
    TimedUploadRequest request(serviceUrl());
    // The whole local path, as the service expects it here.
    request.setFileNameHeader(filePath, Request::FileNameEncoding::Local8Bit);
    request.setPriority(QNetworkRequest::HighPriority);
    auto* response = new TimedUploadSecResponse(nullptr, this);
    // The response follows the upload's progress itself.
    _sendMultipart(request, _fileBody(file), response);
    return response;
}

// ------------------------------------------------------------------ thumbnails, sharing, feedback

ThumbnailDownloadResponse* PlovantAPI::downloadThumbnail(const QString& workspaceUuid, const QString& boardUuid, const QUrl& localFile)
{
    DownloadThumbnailRequest request(serviceUrl(), workspaceUuid, boardUuid);
    return _call(request, new ThumbnailDownloadResponse(localFile.toLocalFile(), this));
}

ThumbnailUploadResponse* PlovantAPI::uploadThumbnail(const QString& filePath, const QString& workspaceUuid, const QString& boardUuid)
{
    QFile* file = _openUpload(filePath, Q_FUNC_INFO);
    if (!file)
        return nullptr;
    UploadThumbnailRequest request(serviceUrl(), workspaceUuid, boardUuid);
    request.setFileNameHeader(Request::baseName(filePath), Request::FileNameEncoding::Local8Bit);
    return _upload(request, _fileBody(file), new ThumbnailUploadResponse(this));
}

ShareWorkspaceResponse* PlovantAPI::shareWorkspace(const QString& workspaceUuid, const QString& destination, const QString& message,
                                                   const QString& filePath, const QString& fileName, const QString& senderName)
{
    QFile* file = _openUpload(filePath, Q_FUNC_INFO);
    if (!file)
        return nullptr;
    ShareWorkspaceRequest request(serviceUrl(), workspaceUuid);
    request.setFileNameHeader(Request::baseName(fileName), Request::FileNameEncoding::Local8Bit);
    MultipartBody* body = _fileBody(file);
    _appendInlineText(body, QStringLiteral("destination"), destination);
    _appendInlineText(body, QStringLiteral("message"), message);
    _appendInlineText(body, QStringLiteral("senderName"), senderName);
    return _upload(request, body, new ShareWorkspaceResponse(this));
}

void PlovantAPI::cancelShareWorkspace(ShareWorkspaceResponse* response)
{
    if (QNetworkReply* reply = replyOf(response))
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
    FeedbackRequest request(serviceUrl());
    auto* body = new MultipartBody();
    _appendText(body, QStringLiteral("firstName"), firstName);
    _appendText(body, QStringLiteral("lastName"), lastName);
    _appendText(body, QStringLiteral("email"), email);
    _appendText(body, QStringLiteral("comments"), comments);
    if (file)
        _appendFile(body, file);
    auto* response = new FeedbackResponse(this);
    _sendMultipart(request, body, response);
    return response;
}

} // namespace Plovant
