#include "network/rest/responses/UndoResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

UndoResponse::UndoResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void UndoResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 204) {
        emit undoActionPerformed();
    } else if (status == 412) {
        emit noUndoCommands();
    } else {
        LOG_WARN << "Impossible to undo action: " << status;
        emit undoError();
    }
}

} // namespace Plovant
