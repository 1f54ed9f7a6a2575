#include "network/NetworkAPI.h"

#include "app/Logging.h"
#include "network/NetworkAccessManager.h"
#include "network/RefusedReply.h"

#include <QNetworkReply>

NetworkAPI::NetworkAPI(QObject* parent)
    : QObject(parent)
    , networkAccessManager(NetworkAccessManager::acquire(this))
{
    connect(networkAccessManager, &NetworkAccessManager::finished, this, &NetworkAPI::onReplyFinished);
}

NetworkAPI::~NetworkAPI()
{
    // Deletes the manager and with it the replies in flight; their responses never answer.
    NetworkAccessManager::release(this);
}

void NetworkAPI::onReplyFinished(QNetworkReply* reply)
{
    if (!reply)
        return;
    replyFinished(reply);
    auto entry = pendingResponses.find(reply);
    if (entry != pendingResponses.end()) {
        const QPointer<NetworkAPIResponse> response = entry.value();
        pendingResponses.erase(entry);
        if (response)
            response->treatResponseData(reply);
        else
            LOG_WARN << "The response object of" << reply->url() << "was deleted before its answer";
    }
    reply->deleteLater();
}

void NetworkAPI::refuse(const QNetworkRequest& request, QNetworkAccessManager::Operation operation,
                        const QString& reason, NetworkAPIResponse* response)
{
    LOG_WARN << "Request not sent:" << reason;
    auto* reply = new RefusedReply(request, operation, reason, this);
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { onReplyFinished(reply); });
    pendingResponses.insert(reply, response);
}

void NetworkAPI::abortAll()
{
    const QList<QNetworkReply*> replies = pendingResponses.keys();
    for (QNetworkReply* reply : replies)
        reply->abort();
}
