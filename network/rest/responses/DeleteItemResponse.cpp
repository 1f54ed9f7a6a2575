#include "network/rest/responses/DeleteItemResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

DeleteItemResponse::DeleteItemResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void DeleteItemResponse::treatResponseData(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << "Impossible to delete item:" << reply->error() << reply->errorString();
        emit itemDeleted(false);
        return;
    }
    emit itemDeleted(true);
}

} // namespace Plovant
