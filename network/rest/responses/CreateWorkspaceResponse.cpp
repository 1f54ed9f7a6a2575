#include "network/rest/responses/CreateWorkspaceResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

CreateWorkspaceResponse::CreateWorkspaceResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void CreateWorkspaceResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << status << reply->error() << reply->errorString();
        emit errorCreatingWorkspace(status);
        return;
    }
    const auto record = HubWorkspaceInfo::parseFromJson(reply->readAll());
    if (!record) {
        emit errorCreatingWorkspace(600);
        return;
    }
    emit workspaceCreated(*record);
}

} // namespace Plovant
