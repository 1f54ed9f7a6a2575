#include "network/rest/responses/DeleteBoardResponse.h"

#include <QNetworkReply>

namespace Plovant {

DeleteBoardResponse::DeleteBoardResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void DeleteBoardResponse::treatResponseData(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError) {
        emit errorDeletingBoard(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt());
        return;
    }
    emit boardDeleted();
}

} // namespace Plovant
