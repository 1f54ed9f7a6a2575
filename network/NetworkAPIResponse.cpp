#include "network/NetworkAPIResponse.h"

NetworkAPIResponse::NetworkAPIResponse(QObject* parent)
    : QObject(parent)
{
}

void NetworkAPIResponse::replyStarted(QNetworkReply* reply)
{
    Q_UNUSED(reply)
}
