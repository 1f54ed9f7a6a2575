#include "network/rest/responses/DeleteWorkspaceResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

DeleteWorkspaceResponse::DeleteWorkspaceResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void DeleteWorkspaceResponse::treatResponseData(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << "Impossible to delete workspace:" << reply->error() << reply->errorString();
        emit workspaceDeleted(false);
        return;
    }
    emit workspaceDeleted(true);
}

} // namespace Plovant
