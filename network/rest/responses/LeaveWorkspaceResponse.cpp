#include "network/rest/responses/LeaveWorkspaceResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

LeaveWorkspaceResponse::LeaveWorkspaceResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void LeaveWorkspaceResponse::treatResponseData(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << "Impossible to leave workspace:" << reply->error() << reply->errorString();
        emit workspaceLeft(false);
        return;
    }
    emit workspaceLeft(true);
}

} // namespace Plovant
