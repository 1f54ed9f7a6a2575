#include "network/rest/responses/UpdateItemsResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

UpdateItemsResponse::UpdateItemsResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void UpdateItemsResponse::treatResponseData(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << reply->error() << reply->errorString();
        emit itemsUpdated(false);
        return;
    }
    emit itemsUpdated(true);
}

} // namespace Plovant
