#include "network/rest/responses/CreateBoardResponse.h"

#include <QNetworkReply>

namespace Plovant {

CreateBoardResponse::CreateBoardResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void CreateBoardResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        emit errorCreatingBoard(status);
        return;
    }
    const auto record = HubBoardInfo::parseFromJson(reply->readAll());
    if (!record) {
        emit errorCreatingBoard(600);
        return;
    }
    emit boardCreated(*record);
}

} // namespace Plovant
