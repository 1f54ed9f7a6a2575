#pragma once

#include "network/NetworkAPIResponse.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>

class NetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// Generic REST client: sends through its pooled NetworkAccessManager and hands every finished
// reply to the response object that was made for it. Lives on the GUI thread.
class NetworkAPI : public QObject
{
    Q_OBJECT

public:
    explicit NetworkAPI(QObject* parent = nullptr);
    ~NetworkAPI() override;

    // Aborts every request in flight; each response object gives its failure answer.
    void abortAll();
    // Aborts the request whose answer the response waits for, which then gives its failure
    // answer; nothing when it has answered already. Lets a caller stop its own requests only.
    void abort(const NetworkAPIResponse* response);

    int pendingCount() const { return m_pendingResponses.size(); }

protected:
    NetworkAccessManager* networkAccessManager() const { return m_networkAccessManager; }

    // The response receives the reply's answer. It answers once and is then deleted, unless its
    // caller has given it a parent other than this client.
    void expectAnswer(QNetworkReply* reply, NetworkAPIResponse* response);
    // The response answers from the event loop with the failure of a reply without HTTP status;
    // nothing is sent.
    void refuse(const QNetworkRequest& request, QNetworkAccessManager::Operation operation, const QString& reason,
                NetworkAPIResponse* response);
    // The reply whose answer the response waits for; null once it has been handled.
    QNetworkReply* replyOf(const NetworkAPIResponse* response) const;

private:
    void onReplyFinished(QNetworkReply* reply);

    // Gone when the pool is torn down at process exit before this client.
    QPointer<NetworkAccessManager> m_networkAccessManager;
    // A response deleted early by its caller is skipped rather than reached through a dangling pointer.
    QHash<QNetworkReply*, QPointer<NetworkAPIResponse>> m_pendingResponses;
};
