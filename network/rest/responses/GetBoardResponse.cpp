#include "network/rest/responses/GetBoardResponse.h"

#include "app/Logging.h"

#include <QNetworkReply>

namespace Plovant {

GetBoardResponse::GetBoardResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void GetBoardResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        LOG_WARN << "Impossible to get Board:" << status << reply->error() << reply->errorString();
        emit errorRetrievingBoard(status);
        return;
    }
    const auto record = HubBoardInfo::parseFromJson(reply->readAll());
    if (!record) {
        emit errorRetrievingBoard(600);
        return;
    }
    emit boardRetrieved(*record);
}

} // namespace Plovant
