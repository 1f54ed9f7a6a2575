#include "network/rest/responses/SaveWorkspaceResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

SaveWorkspaceResponse::SaveWorkspaceResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void SaveWorkspaceResponse::treatResponseData(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << "Impossible to save workspace:" << reply->error() << reply->errorString();
        emit workspaceSaved(false);
        return;
    }
    emit workspaceSaved(true);
}

} // namespace Plovant
