#include "network/rest/responses/GetWorkspaceResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

GetWorkspaceResponse::GetWorkspaceResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void GetWorkspaceResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << status << reply->error() << reply->errorString();
        emit errorRetrievingWorkspace(status);
        return;
    }
    const auto record = HubWorkspaceInfo::parseFromJson(reply->readAll());
    if (!record) {
        emit errorRetrievingWorkspace(600);
        return;
    }
    emit workspaceRetrieved(*record);
}

} // namespace Plovant
