#include "network/rest/responses/ThumbnailUploadResponse.h"

#include "app/Logging.h"
#include "network/rest/records/JsonReading.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QtDebug>

namespace Plovant {

ThumbnailUploadResponse::ThumbnailUploadResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void ThumbnailUploadResponse::treatResponseData(QNetworkReply* reply)
{
    if (!succeeded(reply)) {
        LOG_WARN << "Impossible to upload thumbnail:" << reply->error() << errorText(reply);
        emit thumbnailUploaded(false, ThumbnailUploadResponseModel());
        return;
    }
    QJsonObject object;
    if (!json::objectDocument(reply->readAll(), Q_FUNC_INFO, &object)) {
        qWarning("%s No object in thumbnail upload response", Q_FUNC_INFO);
        emit thumbnailUploaded(false, ThumbnailUploadResponseModel());
        return;
    }
    ThumbnailUploadResponseModel model;
    const bool filled = model.fromJson(object);
    emit thumbnailUploaded(filled, filled ? model : ThumbnailUploadResponseModel());
}

void ThumbnailUploadResponse::onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

} // namespace Plovant
