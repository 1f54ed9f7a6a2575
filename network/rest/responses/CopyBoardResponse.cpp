#include "network/rest/responses/CopyBoardResponse.h"

#include <QNetworkReply>

namespace Plovant {

CopyBoardResponse::CopyBoardResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void CopyBoardResponse::treatResponseData(QNetworkReply* reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        emit errorCopyingBoard(status);
        return;
    }
    const auto record = HubBoardInfo::parseFromJson(reply->readAll());
    if (!record) {
        emit errorCopyingBoard(600);
        return;
    }
    emit boardCopied(*record);
}

} // namespace Plovant
