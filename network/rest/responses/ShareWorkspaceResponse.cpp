#include "network/rest/responses/ShareWorkspaceResponse.h"

#include <QNetworkReply>
#include <QtDebug>

namespace Plovant {

ShareWorkspaceResponse::ShareWorkspaceResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void ShareWorkspaceResponse::treatResponseData(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << Q_FUNC_INFO << "Error when sharing workspace:" << reply->error() << reply->errorString();
        // What the service said, left in the reply.
        qWarning() << Q_FUNC_INFO << "Body: " << reply->peek(reply->bytesAvailable());
        emit workspaceShared(false);
        return;
    }
    emit workspaceShared(true);
}

void ShareWorkspaceResponse::onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

} // namespace Plovant
