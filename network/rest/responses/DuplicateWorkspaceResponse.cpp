#include "network/rest/responses/DuplicateWorkspaceResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

DuplicateWorkspaceResponse::DuplicateWorkspaceResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void DuplicateWorkspaceResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << status << reply->error() << reply->errorString();
        emit errorDuplicatingWorkspace(status);
        return;
    }
    const auto record = HubWorkspaceInfo::parseFromJson(reply->readAll());
    if (!record) {
        emit errorDuplicatingWorkspace(600);
        return;
    }
    emit workspaceDuplicated(*record);
}

} // namespace Plovant
