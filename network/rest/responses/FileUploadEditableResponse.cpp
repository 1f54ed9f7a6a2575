#include "network/rest/responses/FileUploadEditableResponse.h"

#include <QJsonDocument>
#include <QNetworkReply>
#include <QtDebug>

namespace Plovant {

FileUploadEditableResponse::FileUploadEditableResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void FileUploadEditableResponse::treatResponseData(QNetworkReply* reply)
{
    if (!succeeded(reply)) {
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 412)
            emit fileAlreadyExist();
        else
            emit fileUploaded(false, FileUploadEditableResponseModel());
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    if (!document.isObject()) {
        qWarning("%s No object in file upload response", Q_FUNC_INFO);
        emit fileUploaded(false, FileUploadEditableResponseModel());
        return;
    }
    FileUploadEditableResponseModel model;
    const bool filled = model.fromJson(document.object());
    emit fileUploaded(filled, model);
}

void FileUploadEditableResponse::onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

} // namespace Plovant
