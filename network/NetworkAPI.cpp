#include "network/NetworkAPI.h"

#include "app/Logging.h"
#include "network/NetworkAccessManager.h"
#include "network/RefusedReply.h"
#include "network/UrlText.h"

#include <QNetworkReply>

NetworkAPI::NetworkAPI(QObject* parent)
    : QObject(parent)
    , m_networkAccessManager(NetworkAccessManager::acquire(this))
{
    connect(m_networkAccessManager, &NetworkAccessManager::finished, this, &NetworkAPI::onReplyFinished);
}

NetworkAPI::~NetworkAPI()
{
    // Deletes the manager and with it the replies in flight; their responses never answer and
    // go with this client, their parent.
    NetworkAccessManager::release(this);
}

void NetworkAPI::expectAnswer(QNetworkReply* reply, NetworkAPIResponse* response)
{
    m_pendingResponses.insert(reply, response);
}

void NetworkAPI::onReplyFinished(QNetworkReply* reply)
{
    if (!reply)
        return;
    auto entry = m_pendingResponses.find(reply);
    if (entry != m_pendingResponses.end()) {
        const QPointer<NetworkAPIResponse> response = entry.value();
        m_pendingResponses.erase(entry);
        if (response) {
            response->answer(reply);
            if (response && response->parent() == this)
                response->deleteLater();
        } else {
            LOG_WARN << "The response object of" << loggedUrl(reply->url()) << "was deleted before its answer";
        }
    }
    reply->deleteLater();
}

void NetworkAPI::refuse(const QNetworkRequest& request, QNetworkAccessManager::Operation operation,
                        const QString& reason, NetworkAPIResponse* response)
{
    LOG_WARN << "Request not sent:" << reason;
    auto* reply = new RefusedReply(request, operation, reason, this);
    connect(reply, &QNetworkReply::finished, this, [this, reply]() { onReplyFinished(reply); });
    m_pendingResponses.insert(reply, response);
}

QNetworkReply* NetworkAPI::replyOf(const NetworkAPIResponse* response) const
{
    for (auto entry = m_pendingResponses.cbegin(); entry != m_pendingResponses.cend(); ++entry)
        if (entry.value() == response)
            return entry.key();
    return nullptr;
}

void NetworkAPI::abortAll()
{
    const QList<QNetworkReply*> replies = m_pendingResponses.keys();
    for (QNetworkReply* reply : replies)
        reply->abort();
}

void NetworkAPI::abort(const NetworkAPIResponse* response)
{
    if (QNetworkReply* reply = replyOf(response))
        reply->abort();
}
