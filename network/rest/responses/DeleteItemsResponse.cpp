#include "network/rest/responses/DeleteItemsResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

DeleteItemsResponse::DeleteItemsResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void DeleteItemsResponse::treatResponseData(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << "Impossible to delete items:" << reply->error() << reply->errorString();
        emit itemsDeleted(false);
        return;
    }
    emit itemsDeleted(true);
}

} // namespace Plovant
