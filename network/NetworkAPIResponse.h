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

signals:
    void response(QNetworkReply::NetworkError error, QByteArray data);
};
