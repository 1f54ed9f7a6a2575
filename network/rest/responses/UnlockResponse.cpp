#include "network/rest/responses/UnlockResponse.h"

#include <QNetworkReply>

namespace Plovant {

UnlockResponse::UnlockResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void UnlockResponse::treatResponseData(QNetworkReply* reply)
{
    emit unlocked(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 204);
}

} // namespace Plovant
