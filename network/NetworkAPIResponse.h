#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>

// Base of every REST response object: reads its finished reply and answers through its own
// signals, once. Made without a parent; the caller that asked for it deletes it after the answer.
class NetworkAPIResponse : public QObject
{
    Q_OBJECT

public:
    explicit NetworkAPIResponse(QObject* parent = nullptr);

    virtual void treatResponseData(QNetworkReply* reply) = 0;
    // Called once the request is on its way, with its reply (never for a refused request):
    // responses that follow the transfer (downloads to disk, uploads) attach to it here.
    virtual void replyStarted(QNetworkReply* reply);

signals:
    void response(QNetworkReply::NetworkError error, QByteArray data);
};
