#include "network/rest/responses/ListWorkspacesResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

ListWorkspacesResponse::ListWorkspacesResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void ListWorkspacesResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << "Impossible to retrieve workspaces:" << status << reply->error() << reply->errorString();
        emit errorRetrievingWorkspaces(status);
        return;
    }
    emit workspacesRetrieved(HubWorkspaceInfo::parseListFromJson(reply->readAll()));
}

} // namespace Plovant
