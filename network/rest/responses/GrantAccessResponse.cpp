#include "network/rest/responses/GrantAccessResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

GrantAccessResponse::GrantAccessResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void GrantAccessResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << "Impossible to update board:" << status << reply->error() << reply->errorString();
        emit errorUpdatingBoard(status);
        return;
    }
    emit boardUpdated();
}

} // namespace Plovant
