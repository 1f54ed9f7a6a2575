#include "network/rest/responses/FilePreviewInfoResponse.h"

#include "app/Logging.h"
#include "network/rest/records/JsonReading.h"

#include <QJsonObject>
#include <QNetworkReply>
#include <QtDebug>

namespace Plovant {

FilePreviewInfoResponse::FilePreviewInfoResponse(const QString& fileUid, QObject* parent)
    : NetworkAPIResponse(parent)
    , m_fileUid(fileUid)
{
}

void FilePreviewInfoResponse::treatResponseData(QNetworkReply* reply)
{
    const FilePreviewInfoResponseModel failure(m_fileUid, -1);
    if (!succeeded(reply)) {
        LOG_WARN << "Impossible to get preview info:" << reply->error() << errorText(reply);
        emit filePreviewInfo(false, failure);
        return;
    }
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 204) {
        emit filePreviewInfo(true, FilePreviewInfoResponseModel(m_fileUid, 0));
        return;
    }
    QJsonObject object;
    if (!json::objectDocument(reply->readAll(), Q_FUNC_INFO, &object)) {
        qWarning("%s No object in file preview info response", Q_FUNC_INFO);
        emit filePreviewInfo(false, failure);
        return;
    }
    FilePreviewInfoResponseModel model(m_fileUid, 0);
    if (model.fromJson(object))
        emit filePreviewInfo(true, model);
    else
        emit filePreviewInfo(false, failure);
}

} // namespace Plovant
