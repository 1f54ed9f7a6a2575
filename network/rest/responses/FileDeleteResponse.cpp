#include "network/rest/responses/FileDeleteResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

FileDeleteResponse::FileDeleteResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void FileDeleteResponse::treatResponseData(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << "Impossible to Delete file:" << reply->error() << reply->errorString();
        emit fileDeleted(false);
        return;
    }
    emit fileDeleted(true);
}

} // namespace Plovant
