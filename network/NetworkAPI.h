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
// reply to the response object that was made for it.
class NetworkAPI : public QObject
{
    Q_OBJECT

public:
    explicit NetworkAPI(QObject* parent = nullptr);
    ~NetworkAPI() override;

    // Aborts every request in flight; each response object gives its failure answer.
    void abortAll();

    // Called with every finished reply before it is dispatched.
    virtual void replyFinished(QNetworkReply* reply) = 0;

    int pendingCount() const { return pendingResponses.size(); }

protected:
    void onReplyFinished(QNetworkReply* reply);

    // The response answers from the event loop with the failure of a reply without HTTP status;
    // nothing is sent.
    void refuse(const QNetworkRequest& request, QNetworkAccessManager::Operation operation, const QString& reason,
                NetworkAPIResponse* response);

    NetworkAccessManager* networkAccessManager = nullptr;
    QString baseUrl;
    // A response deleted early by its caller is skipped rather than reached through a dangling pointer.
    QHash<QNetworkReply*, QPointer<NetworkAPIResponse>> pendingResponses;
};
