#include "network/rest/responses/AddItemResponse.h"

#include <QNetworkReply>
#include <QtDebug>

namespace Plovant {

AddItemResponse::AddItemResponse(QObject* parent)
    : NetworkAPIResponse(parent)
{
}

void AddItemResponse::treatResponseData(QNetworkReply* reply)
{
    if (!succeeded(reply)) {
        qWarning() << Q_FUNC_INFO << "Error when adding item:" << reply->error() << errorText(reply);
        emit itemAdded(false, BoardItemCreationResponse());
        return;
    }
    const auto record = BoardItemCreationResponse::parseFromJson(reply->readAll());
    if (record)
        emit itemAdded(true, *record);
    else
        emit itemAdded(false, BoardItemCreationResponse());
}

} // namespace Plovant
