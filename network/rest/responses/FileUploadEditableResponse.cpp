#include "network/rest/responses/FileUploadEditableResponse.h"

#include "network/rest/records/JsonReading.h"

#include <QJsonObject>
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
    QJsonObject object;
    if (!json::objectDocument(reply->readAll(), Q_FUNC_INFO, &object)) {
        qWarning("%s No object in file upload response", Q_FUNC_INFO);
        emit fileUploaded(false, FileUploadEditableResponseModel());
        return;
    }
    FileUploadEditableResponseModel model;
    const bool filled = model.fromJson(object);
    emit fileUploaded(filled, model);
}

void FileUploadEditableResponse::onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

} // namespace Plovant
