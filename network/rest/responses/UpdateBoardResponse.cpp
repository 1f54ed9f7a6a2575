#include "network/rest/responses/UpdateBoardResponse.h"

#include <QNetworkReply>

namespace Plovant {

UpdateBoardResponse::UpdateBoardResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void UpdateBoardResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        emit errorUpdatingBoard(status);
        return;
    }
    const auto record = HubBoardInfo::parseFromJson(reply->readAll());
    if (!record) {
        emit errorUpdatingBoard(600);
        return;
    }
    emit boardUpdated(*record);
}

} // namespace Plovant
