#include "network/rest/responses/UpdateWorkspaceResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

UpdateWorkspaceResponse::UpdateWorkspaceResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void UpdateWorkspaceResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << status << reply->error() << reply->errorString();
        emit errorUpdatingBoard(status);
        return;
    }
    const auto record = HubWorkspaceInfo::parseFromJson(reply->readAll());
    if (!record) {
        emit errorUpdatingBoard(600);
        return;
    }
    emit boardUpdated(*record);
}

} // namespace Plovant
