#include "network/rest/responses/RedoResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

RedoResponse::RedoResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void RedoResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 204) {
        emit redoActionPerformed();
    } else if (status == 412) {
        emit noRedoCommands();
    } else {
        LOG_WARN << "Impossible to redo action: " << status;
        emit redoError();
    }
}

} // namespace Plovant
