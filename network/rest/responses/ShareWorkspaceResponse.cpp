#include "network/rest/responses/ShareWorkspaceResponse.h"

#include <QtDebug>

namespace Plovant {

ShareWorkspaceResponse::ShareWorkspaceResponse(QObject* parent)
    : OutcomeResponse("Error when sharing workspace:", &ShareWorkspaceResponse::workspaceShared, parent)
{
}

void ShareWorkspaceResponse::logFailure(QNetworkReply* reply)
{
    const QByteArray function = answeringFunction();
    qWarning() << function.constData() << failureWords() << reply->error() << errorText(reply);
    qWarning() << function.constData() << "Body: " << reply->peek(reply->bytesAvailable());
}

void ShareWorkspaceResponse::onUploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
    emit uploadProgress(bytesSent, bytesTotal);
}

} // namespace Plovant
