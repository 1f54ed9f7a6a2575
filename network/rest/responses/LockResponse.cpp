#include "network/rest/responses/LockResponse.h"

#include <QNetworkReply>

namespace Plovant {

LockResponse::LockResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void LockResponse::treatResponseData(QNetworkReply* reply)
{
    emit locked(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 204);
}

} // namespace Plovant
